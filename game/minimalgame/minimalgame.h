#pragma once
#include <cstdint>

#include "implementation/kernel/countedarray.h"
#include "kernel/game.h"
#include "platform/math/vectormath.h"

class cBoxDisplay;
class cCameraContainer;
class cDependencyGraph;
class IConfigResource;
class ICameraFree;
class IRenderTarget;

// A test scene: eight boxes seen through a free camera, with the reload hotkeys.
class cMinimalGame : public cGame {
public:
    cMinimalGame();
    ~cMinimalGame() override;
    cMinimalGame(const cMinimalGame&) = delete;
    cMinimalGame& operator=(const cMinimalGame&) = delete;

    void print() override {}
    void init(const char* commandLine, cPerspective* perspective, IView* view) override;
    void shutdown() override;
    ICamera* getCamera() override;

    uint32_t getNBoxes() const { return boxes.count; }
    cBoxDisplay* getBox(uint32_t index) const { return index < boxes.count ? boxes.items[index] : nullptr; }

private:
    void registerHotkeys();
    void unregisterHotkeys();
    void createCamera();
    void destroyCamera();
    void createBoxGrid();
    void createBox(const Vector4& position);
    void destroyBoxes();

    IRenderTarget* renderTarget = nullptr;
    ICameraFree* freeCamera = nullptr;
    cDependencyGraph* graph = nullptr;
    IConfigResource* environment = nullptr;
    tCountedArray<cBoxDisplay*> boxes;
    uint8_t inputIndex = 0xFF;
};

// The running minimal game, or null.
extern cMinimalGame* minimalApplication;
// The camera container the minimal game makes at init; it stays for the process.
extern cCameraContainer* minimalGameCameraContainer;

// Hotkey callback: quits the running minimal game, if any.
void minimalGameQuit(void* userArgument);
