#pragma once
#include <cstdint>
#include <vector>

class cBrevoldTrackGeometry;
class cDependencyGraph;
class IMaterial;
class IObject;
class IRenderComponent;
class IRenderTarget;

// The flat pictures the racing game's menu draws over everything in the
// view's target: the single image of the loadImage command (logos, the
// ending, the performance-test notice) and the animated loading screens of
// the menu, the game, a race and the simulator. Positions are screen
// fractions from the top left; a larger depth lies in front.
class cBrevoldTrackMenuScreens {
public:
    static constexpr uint8_t NUM_FLAME_FRAMES = 16;
    static constexpr uint8_t NUM_PICTURE_FRAMES = 3;
    static constexpr uint8_t NUM_TIPS = 13;

    // One drawn quad: its object, render component, geometry and material.
    struct tScreenObject {
        IObject* object = nullptr;
        IRenderComponent* render = nullptr;
        cBrevoldTrackGeometry* geometry = nullptr;
        IMaterial* material = nullptr;
        bool shown = false; // its render component is in the target
        bool ownsGeometry = true;
    };

    cBrevoldTrackMenuScreens() = default;
    ~cBrevoldTrackMenuScreens();
    cBrevoldTrackMenuScreens(const cBrevoldTrackMenuScreens&) = delete;
    cBrevoldTrackMenuScreens& operator=(const cBrevoldTrackMenuScreens&) = delete;

    void setRenderTarget(IRenderTarget* target) { renderTarget = target; }
    void setGraph(cDependencyGraph* newGraph) { graph = newGraph; }

    // The image of that material over the whole screen, in place of the one shown.
    void createImageObject(const char* materialName);
    void deleteImageObject();

    void createMenuLoadingScreen();
    void createGameLoadingScreen();
    // With a picture material the picture fills the screen and three frames
    // step down its strip; without one the race loading screen shows the
    // progress bar, one of thirteen tips and the flame.
    void createRaceLoadingScreen(const char* picture);
    void createSimulatorLoadingScreen(const char* picture);
    // Every loading screen shares the same objects: each delete takes them all.
    void deleteLoadingScreen();

    // While a page or a race waits: one flame frame a 1/16 s (the whole
    // animation once a second) and the progress bar at the progress, 0-1.
    void animateLoadingScreen(float frameTime, float progress);
    // The flames, the progress bar, the tip and the elements in the fade factor.
    void fadeLoadingScreen(float factor);

    bool hasImage() const { return image.object != nullptr; }
    bool hasLoadingScreen() const { return background.object || !frames.empty(); }
    const tScreenObject& getImage() const { return image; }
    const tScreenObject& getBackground() const { return background; }
    const tScreenObject& getProgressBar() const { return progressBar; }
    const tScreenObject& getTip() const { return tip; }
    const std::vector<tScreenObject>& getFrames() const { return frames; }
    int32_t getShownFrame() const { return shownFrame; }
    float getLoadingTime() const { return loadingTime; }
    // The tip strip the last race loading screen chose, -1 for none.
    int32_t getTipIndex() const { return tipIndex; }

private:
    // The object of that material on the quad at (x, y, depth); shown puts it in the target.
    tScreenObject make(const char* materialName, cBrevoldTrackGeometry* geometry, float x, float y, float z,
                       bool shown, bool ownsGeometry = true);
    void release(tScreenObject& screenObject);
    void show(tScreenObject& screenObject, bool on);
    void makeFlames(float x, float y, float width, float height, bool shown);
    void makeBarAndElements(float x, float y, bool shown);

    IRenderTarget* renderTarget = nullptr;
    cDependencyGraph* graph = nullptr;
    tScreenObject image;
    tScreenObject background;
    tScreenObject elements;
    tScreenObject progressBar;
    tScreenObject tip;
    tScreenObject picture; // the simulator screen's framed picture
    std::vector<tScreenObject> frames;
    float loadingTime = 0.0f;
    float progress = 0.0f;
    int32_t shownFrame = -1;
    int32_t tipIndex = -1;
};

// The quad of a screen picture: four corners at depth 0.1 from (0, 0) to
// the size, showing the texture from the near corner to the far one.
cBrevoldTrackGeometry* makeScreenQuad(float farU, float farV, float width, float height, float nearU, float nearV);
