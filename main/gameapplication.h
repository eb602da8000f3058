#pragma once
#include <cstdint>

#include "implementation/kernel/base.h"

class cGame;
class cGameDescriptor;
class cPerspective;
class IView;

// Runs one game from start to end: brings every service up in a fixed order,
// builds the display, runs the main loop, and tears down in reverse order.
class cGameApplication : public cBase {
public:
    explicit cGameApplication(int32_t gameNumber);
    ~cGameApplication() override;
    void print() override {}

    void setCommandLine(const char* text);
    // The process exit code.
    int run();
    void initDisplay();
    void shutdownDisplay();

    int32_t getGameNumber() const { return gameNumber; }
    cGameDescriptor* getDescriptor() const { return descriptor; }
    IView* getView() const { return view; }
    cPerspective* getPerspective() const { return perspective; }

private:
    int32_t gameNumber;
    char* commandLine = nullptr;
    IView* view = nullptr;
    cPerspective* perspective = nullptr;
    cGame* game = nullptr;
    cGameDescriptor* descriptor = nullptr;
};

// The game object for the application's game number, or null for a number
// no game class answers to.
cGame* createGame(cGameApplication* application);
