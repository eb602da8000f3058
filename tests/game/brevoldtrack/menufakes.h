#pragma once
// The menu's scene, sequence host and camera with nothing behind them: tests derive
// from the scene to record what they look at.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "game/brevoldtrack/menu/brevoldtrackmenuoptions.h"
#include "game/brevoldtrack/menu/brevoldtrackmenupages.h"
#include "game/brevoldtrack/menu/brevoldtrackmenusequencer.h"
#include "game/brevoldtrack/records/brevoldtrackmenuscriptdata.h"
#include "implementation/render/icamera.h"
#include "platform/math/vectormath.h"
#include "support/logcapture.h"

namespace menufakes {

struct tQuietScene : IBrevoldTrackMenuScene {
    void setGroupVisible(const char*, bool) override {}
    void fadeGroup(const char*, float) override {}
    void setObjectVisible(const char*, bool) override {}
    void setObjectColour(const char*, const float*) override {}
    void setCameraTarget(const char*) override {}
    void placeArrow(int32_t, const char*) override {}
    void buildLabel(tMenuLabel&, const char*) override {}
    void playSound(const char*) override {}
    tMenuControlKeys getControlKeys() override { return {}; }
};

struct tNoHost : IBrevoldTrackMenuSequenceHost {
    void loadImage(const char*) override {}
    void deleteImage() override {}
    bool loadPage(const char*, float) override { return true; }
    void killMenu() override {}
    void exitProgram() override {}
    void restartProgram() override {}
    void restartInLowGraphics() override {}
    void playVideo(const char*, bool) override {}
    void playMusic(const char*) override {}
    void playRaceMusic() override {}
    void pauseRace(bool) override {}
    void setRace(const char*) override {}
    void loadingScreen(int32_t, const char*) override {}
    void animateLoadingScreen(float) override {}
    void fadeLoadingScreen(float) override {}
    void setFadeFactor(float) override {}
    bool setGlobalVolume(float) override { return true; }
    void fadeMainMenuBackplanes(float) override {}
    void updateTimer() override {}
    void returnToPreviousPage() override {}
    const char* getActivePageName() override { return nullptr; }
    bool getPerformanceTestDone() override { return true; }
    void setPerformanceTestDone() override {}
};

// A menu camera that stands where the test puts it (by default its view and
// projection leave points as they are).
class cPlacedCamera : public ICameraMenu {
public:
    void insert(cDependencyGraph*, int32_t) override {}
    void remove(cDependencyGraph*) override {}
    bool resolve() override { return true; }
    tGraphNodeData* getGraphNodeData() override { return nullptr; }
    void setGraphNodeData(tGraphNodeData*) override {}
    bool isValid() override { return true; }
    void invalidate() override {}
    void validate() override {}
    IInputComponent* getInputComponent() override { return nullptr; }
    ITransform* getTransform() override { return nullptr; }
    const float* getViewMatrix() override { return placement.data(); }
    const float* getProjectionMatrix(float, float, float, float) override { return placement.data(); }
    void setTimer(ITimer*) override {}
    void setFov(float) override {}
    float getFov() override { return 1.0f; }
    float getAspectRatio() override { return 1.0f; }
    void setNextCamera(ICamera*) override {}
    void addCameraToQueue(ICamera*) override {}
    void finishBlend() override {}
    bool isBlendFinished() override { return true; }
    void setIdleMovement(float, float, float) override {}
    Matrix4 placement = Matrix4::identity();
};

// Every point of the page as a box of the screen, one beside the other along
// the top; counts how often the points are measured.
struct tRowAreas : IBrevoldTrackMenuPointAreas {
    int measured = 0;
    bool computePointScreenAreas(tMenuPage& page) override
    {
        ++measured;
        float left = 0.1f;
        for (tMenuPoint& point : page.points) {
            const float quad[4][2] = {{left, 0.1f}, {left + 0.2f, 0.1f}, {left + 0.2f, 0.2f}, {left, 0.2f}};
            std::memcpy(point.screenQuad, quad, sizeof(quad));
            left += 0.3f;
        }
        return true;
    }
};

// A menu.xml around the given pages and sequences, with the one character set
// their labels name.
inline std::string menuText(const std::string& body)
{
    return "<?xml version=\"1.0\"?>\n<menu version=\"1\">\n<characterSet name=\"f\" objectDir=\"font\">\n"
           "</characterSet>\n" +
           body + "</menu>\n";
}

// The question box: "yes" leads back to the main menu, as does "no".
const char* const kAreYouSureBox = R"(<page name="AreYouSureBox" groupName="yesno">
  <init>
    <setPoint>yes</setPoint>
  </init>
  <point id="yes" objectName="yes_text">
  </point>
  <point id="no" objectName="no_text">
  </point>
  <action key="right" pointId="yes">
    <nextPoint>no</nextPoint>
  </action>
  <action key="enter" pointId="yes">
    <nextPage>MainMenu</nextPage>
  </action>
  <action key="enter" pointId="no">
    <nextPage>MainMenu</nextPage>
  </action>
</page>
)";

// The menu read from `pagesText` with its pages over a scene the test records; a
// test fixture derives from it and adds the page under test.
template <class tScene, class tPages>
struct tParsedMenu {
    explicit tParsedMenu(const std::string& pagesText)
    {
        const std::string text = menuText(pagesText);
        description.parse(text.data(), text.size());
        pages.setRecord(record.get());
    }
    LogScope log;
    cBrevoldTrackMenuDescription description;
    tNoHost host;
    cBrevoldTrackMenuSequencer sequencer{description, host};
    tScene scene;
    tPages pages{description, sequencer, scene};
    std::unique_ptr<cBrevoldTrackMenuScriptNativeStruct> record{new cBrevoldTrackMenuScriptNativeStruct()};
};

} // namespace menufakes
