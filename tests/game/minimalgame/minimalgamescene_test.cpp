// The minimal game's box scene drawn for real on the OpenGL back end: the
// perspective's window, the main view's 3D target, the eight boxes with their
// material from the sample data, and frames as the main loop draws them, up to
// the pixels the window is handed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/baseinit.h"
#include "game/minimalgame/minimalgame.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/render/icamera.h"
#include "implementation/render/irendertarget.h"
#include "implementation/window/iview.h"
#include "kernel/kernelinit.h"
#include "platform/d3d9/d3d9layer.h"
#include "render/renderinit.h"
#include "render/win32/dx9/win32dx9render.h"
#include "script/scriptinit.h"
#include "support/logcapture.h"
#include "support/testfiles.h"
#include "window/perspective.h"
#include "window/windowinit.h"

namespace {

constexpr uint16_t WIDTH = 256, HEIGHT = 192;

// What a pixel should show, from a ray through its centre against the eight
// unit boxes: 1 a box, 0 the background, -1 too close to an edge to tell.
class cBoxScenePrediction {
public:
    cBoxScenePrediction(const Vector4& eye, float xScale, float yScale) : eye(eye), xScale(xScale), yScale(yScale) {}

    int at(int px, int py) const
    {
        // Pixels whose neighbours disagree lie on an outline: rasterisation may go either way.
        const bool centre = hit(float(px) + 0.5f, float(py) + 0.5f);
        for (float dx : {-1.5f, 1.5f})
            for (float dy : {-1.5f, 1.5f})
                if (hit(float(px) + 0.5f + dx, float(py) + 0.5f + dy) != centre) return -1;
        return centre ? 1 : 0;
    }

private:
    bool hit(float x, float y) const
    {
        const float ndcX = x / float(WIDTH) * 2.0f - 1.0f;
        const float ndcY = 1.0f - y / float(HEIGHT) * 2.0f;
        // The camera looks down +z without rotation (left-handed, as the game sets it up).
        const float dir[3] = {ndcX / xScale, ndcY / yScale, 1.0f};
        const float from[3] = {eye.x, eye.y, eye.z};
        for (float bx : {-4.0f, 0.0f})
            for (float by : {-4.0f, 0.0f})
                for (float bz : {-4.0f, 0.0f}) {
                    const float centre[3] = {bx, by, bz};
                    float enter = 0.0f, leave = 1e9f;
                    for (int k = 0; k < 3; ++k) {
                        float t0 = (centre[k] - 1.0f - from[k]) / dir[k];
                        float t1 = (centre[k] + 1.0f - from[k]) / dir[k];
                        if (t0 > t1) std::swap(t0, t1);
                        enter = std::max(enter, t0);
                        leave = std::min(leave, t1);
                    }
                    if (enter <= leave) return true;
                }
        return false;
    }

    Vector4 eye;
    float xScale, yScale;
};

class MinimalGameScene : public testing::Test {
protected:
    void SetUp() override
    {
        char here[4096];
        ASSERT_NE(getcwd(here, sizeof(here)), nullptr);
        before = here;
        // The game reads its material and shader from the sample data, as the program run from there does.
        ASSERT_EQ(chdir((sourceDir() + "/data").c_str()), 0);
        initKernel();
        initScript();
        initBase();
        initWindow();
        initRender();
        render = dynamic_cast<cWin32DX9Render*>(getKernelService(ClassID::RENDER));
        ASSERT_NE(render, nullptr);
        cWin32DX9Render::setResetSleep([](uint32_t) {});
        // What a window would show: the last presented frame.
        d3d9::setWindowPresenter([this](HWND, const uint32_t* pixels, uint32_t w, uint32_t h) {
            shown.assign(pixels, pixels + size_t(w) * h);
            shownWidth = w;
            shownHeight = h;
        });
        perspective = dynamic_cast<cPerspective*>(getKernelObject(ClassID::PERSPECTIVE));
        view = toView(getKernelObject(ClassID::VIEW3D));
        ASSERT_NE(perspective, nullptr);
        ASSERT_NE(view, nullptr);
        perspective->setView(0, view);
        // The window getting its size resets the device, as at start-up.
        perspective->setWindowSize(WIDTH, HEIGHT);
        view->setSize(WIDTH, HEIGHT);
        view->setPosition(0, 0);
        ASSERT_NE(render->getDevice(), nullptr);
        game = new cMinimalGame();
        game->init("", perspective, view);
        target = view->getRenderTarget();
        ASSERT_NE(target, nullptr);
    }
    void TearDown() override
    {
        if (game) {
            game->shutdown();
            delete game;
        }
        if (perspective) perspective->setView(0, nullptr);
        releaseKernelObject(dynamic_cast<cBase*>(view));
        releaseKernelObject(perspective);
        cWin32DX9Render::setResetSleep(nullptr);
        d3d9::setWindowPresenter(nullptr);
        shutdownWindow();
        shutdownRender();
        shutdownBase();
        shutdownScript();
        shutdownKernel();
        if (!before.empty()) {
            EXPECT_EQ(chdir(before.c_str()), 0);
        }
    }

    // One pass as the main loop draws it: the view's target, then the window showing it.
    void frame()
    {
        target->resolve();
        perspective->resolve();
    }

    void moveCamera(const Vector4& eye)
    {
        auto* camera = dynamic_cast<ICameraFree*>(game->getCamera());
        ASSERT_NE(camera, nullptr);
        camera->setPosition(&eye);
    }

    // Samples a grid of pixels of the last presented frame against what the
    // camera at `eye` should see; returns how many sampled pixels show a box.
    int expectPicture(const Vector4& eye, const char* what)
    {
        EXPECT_EQ(shownWidth, WIDTH);
        EXPECT_EQ(shownHeight, HEIGHT);
        const std::vector<uint32_t>& pixels = shown;
        if (pixels.size() != size_t(WIDTH) * HEIGHT) return 0;
        const D3DMATRIX& projection = render->getProjection();
        const cBoxScenePrediction predict(eye, projection.m[0][0], projection.m[1][1]);
        int boxes = 0, wrong = 0;
        for (int py = 4; py < HEIGHT; py += 8)
            for (int px = 4; px < WIDTH; px += 8) {
                const int expected = predict.at(px, py);
                if (expected < 0) continue;
                const uint32_t c = pixels[size_t(py) * WIDTH + size_t(px)];
                // A window that blends by alpha would keep the frames before this one.
                if ((c >> 24) != 0xFF && ++wrong <= 5)
                    ADD_FAILURE() << what << ": pixel " << px << "," << py << " is not opaque" << std::hex << " (0x"
                                  << c << ")";
                // The boxes are lit grey, never darker than their ambient share; the background is black.
                const int brightest = int(std::max({(c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF}));
                const bool box = brightest > 24;
                if (box != (expected == 1) && ++wrong <= 5)
                    ADD_FAILURE() << what << ": pixel " << px << "," << py << " shows " << (box ? "a box" : "nothing")
                                  << std::hex << " (0x" << c << ")";
                if (box) ++boxes;
            }
        EXPECT_EQ(wrong, 0) << what;
        return boxes;
    }

    // Sampled pixels whose content the move from `a` to `b` should change.
    int changedSamples(const Vector4& a, const Vector4& b)
    {
        const D3DMATRIX& projection = render->getProjection();
        const cBoxScenePrediction first(a, projection.m[0][0], projection.m[1][1]);
        const cBoxScenePrediction second(b, projection.m[0][0], projection.m[1][1]);
        int changed = 0;
        for (int py = 4; py < HEIGHT; py += 8)
            for (int px = 4; px < WIDTH; px += 8) {
                const int x = first.at(px, py), y = second.at(px, py);
                if (x >= 0 && y >= 0 && x != y) ++changed;
            }
        return changed;
    }

    std::string before;
    std::vector<uint32_t> shown;
    uint32_t shownWidth = 0, shownHeight = 0;
    cWin32DX9Render* render = nullptr;
    cPerspective* perspective = nullptr;
    IView* view = nullptr;
    IRenderTarget* target = nullptr;
    cMinimalGame* game = nullptr;
};

} // namespace

// Every pass after the first draws what the camera sees: the picture follows
// a move of the camera, and again after a device reset.
TEST_F(MinimalGameScene, TheBoxesFollowTheCameraFromFrameToFrameAndThroughAReset)
{
    LogScope log;
    const Vector4 start(0.0f, 0.0f, -10.0f, 0.0f);
    const Vector4 right(3.0f, 1.0f, -12.0f, 0.0f);
    // The first passes load and bind the box's material and geometry.
    for (int i = 0; i < 4; ++i) frame();
    const int atStart = expectPicture(start, "at the start");
    EXPECT_GT(atStart, 20);

    moveCamera(right);
    frame();
    frame();
    EXPECT_GT(expectPicture(right, "after the move"), 20);
    // Both pictures match their predictions, which differ widely.
    EXPECT_GT(changedSamples(start, right), 50);

    // A reset rebinds every device object; the frames after it still follow the camera.
    render->reset();
    frame();
    moveCamera(start);
    frame();
    frame();
    EXPECT_EQ(expectPicture(start, "back at the start after a reset"), atStart);
    EXPECT_FALSE(log->contains("ASSERT FAILED")) << log->all();
}
