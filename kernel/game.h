#pragma once
#include <cstdint>

#include "implementation/kernel/base.h"

class cPerspective;
class IView;
class ICamera;
class ICursor;
class ILevel;
class IRenderTarget;

// Base of every game: the application hands it the perspective and the view,
// then calls init with the command line; quit ends the main loop.
class cGame : public cBase {
public:
    cGame();
    virtual void init(const char* commandLine, cPerspective* perspective, IView* view) = 0;
    virtual void shutdown() = 0;
    virtual void quit();
    virtual void switchToFullscreen();
    virtual void switchToWindowed(uint16_t width, uint16_t height);
    // What the level editor borrows of a game it plays: its cursor, the
    // level in play, the render target the level draws into and its camera.
    virtual ICursor* getCursor() const { return nullptr; }
    virtual ILevel* getLevel() const { return nullptr; }
    virtual IRenderTarget* getRenderTarget() const { return nullptr; }
    virtual ICamera* getCamera() = 0;

    cPerspective* perspective = nullptr;
    IView* view = nullptr;
    // What the program returns once the main loop has stopped: not 0 when
    // the game ended because it could not go on.
    int exitCode = 0;
};

// Where a view of the given aspect goes on a desktop in full screen: as large
// as fits, centred.
struct tViewPlacement {
    int32_t x, y, width, height;
};
tViewPlacement fitViewToDesktop(int32_t width, int32_t height, int32_t desktopWidth, int32_t desktopHeight);

// The windowed main window: centred horizontally, a quarter of the free height down.
tViewPlacement placeWindowOnDesktop(int32_t width, int32_t height, int32_t desktopWidth, int32_t desktopHeight);

// The window, view and renderer steps of the display switches; installed by
// the subsystems that own them, so the game base stays free of them.
struct tDisplaySwitches {
    void (*toFullscreen)(cGame* game) = nullptr;
    void (*toWindowed)(cGame* game, uint16_t width, uint16_t height) = nullptr;
};
void setDisplaySwitches(const tDisplaySwitches& switches);
