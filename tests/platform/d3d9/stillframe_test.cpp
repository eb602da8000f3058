// Keeping a still frame: what reaches the back end, in what order, and when a
// frame counts as the same as the one shown.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/d3d9/d3d9layer.h"
#include "platform/d3d9/stillframegpu.h"
#include "platform/os/framepacer.h"

namespace {

struct tFrame {
    float cameraX = 0.0f;
    uint8_t vertexByte = 1;
    UINT secondDrawCount = 6;
};

class StillFrames : public ::testing::Test {
protected:
    void SetUp() override
    {
        d3d9::recorder().reset();
        gpu = std::make_unique<d3d9::cStillFrameGpu>(d3d9::createRecordingGpu());
        buffer = gpu->createBuffer(64, false);
        target.texture = gpu->createTexture(desc);
        target.desc = &desc;
        // Objects were made: the first frames are drawn whatever they hold.
        frame({});
        frame({});
    }
    void TearDown() override
    {
        gpu->destroyBuffer(buffer);
        gpu->destroyTexture(target.texture);
    }
    // A frame of two draws; true when it was shown. The back end's log of the
    // frame is left in `reached`.
    bool frame(const tFrame& f)
    {
        d3d9::recorder().clear();
        d3d9::tSurfaceRef colours[4] = {target, {}, {}, {}};
        gpu->targets(colours, {});
        gpu->clear(D3DCLEAR_TARGET, 0, 1.0f, 0);
        std::vector<float> vs(256 * 4, 0.0f);
        vs[3] = f.cameraX;
        gpu->constants(false, vs.data());
        std::vector<uint8_t> vertices(64, f.vertexByte);
        gpu->uploadBuffer(buffer, 0, 64, vertices.data());
        gpu->draw(D3DPT_TRIANGLELIST, 3, 0);
        vs[7] = 2.0f;
        gpu->constants(false, vs.data());
        gpu->draw(D3DPT_TRIANGLELIST, f.secondDrawCount, 0);
        const bool shown = gpu->presentIfChanged(nullptr, target);
        reached = d3d9::recorder().calls;
        return shown;
    }
    std::vector<std::string> drawnFrame(UINT secondDrawCount = 6)
    {
        return {"gpu TARGETS 1 nodepth",
                "gpu CLEAR 1 0x00000000",
                "gpu VSCONST",
                "gpu BUFFER 0 64",
                "gpu DRAW 4 3 0",
                "gpu VSCONST",
                "gpu DRAW 4 " + std::to_string(secondDrawCount) + " 0",
                "gpu PRESENT"};
    }

    d3d9::tTextureDesc desc{d3d9::eTextureKind::Flat, D3DFMT_A8R8G8B8, 64, 64, 1, 1, D3DUSAGE_RENDERTARGET};
    std::unique_ptr<d3d9::cStillFrameGpu> gpu;
    d3d9::tGpuBuffer* buffer = nullptr;
    d3d9::tSurfaceRef target;
    std::vector<std::string> reached;
};

TEST_F(StillFrames, RepeatedFrameIsKeptAndAChangeAnywhereDrawsAllOfItInOrder)
{
    EXPECT_EQ(reached, drawnFrame());
    EXPECT_FALSE(frame({}));
    EXPECT_TRUE(reached.empty());
    EXPECT_EQ(gpu->keptFrames(), 1u);

    // Each change, at the start, in the middle or at the end of the frame,
    // draws the whole frame as it was given.
    const struct {
        const char* what;
        tFrame changed;
    } cases[] = {
        {"a camera moved", {0.5f, 1, 6}},
        {"vertices rewritten", {0.0f, 7, 6}},
        {"the last draw", {0.0f, 1, 9}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(frame(c.changed)) << c.what;
        EXPECT_EQ(reached, drawnFrame(c.changed.secondDrawCount)) << c.what;
        // Held against the frame shown: the same change again stands still,
        // going back draws again.
        EXPECT_FALSE(frame(c.changed)) << c.what;
        EXPECT_TRUE(frame({})) << c.what;
    }
}

TEST_F(StillFrames, MovingPictureGoesStraightThroughAndStandsStillSoonAfterItStops)
{
    // Every frame of a moving picture reaches the back end whole and in order,
    // whether it is held against the last one or handed straight over.
    for (int i = 1; i <= 80; ++i) {
        ASSERT_TRUE(frame({float(i)})) << i;
        ASSERT_EQ(reached, drawnFrame()) << i;
    }
    // Stopped, it is kept again within about half a second of frames.
    int drawn = 0;
    while (drawn < 100 && frame({80.0f})) ++drawn;
    EXPECT_LE(drawn, 33);
    EXPECT_TRUE(reached.empty());
    EXPECT_FALSE(frame({80.0f}));
    // A change after the stop is drawn at once.
    EXPECT_TRUE(frame({81.0f}));
    EXPECT_EQ(reached, drawnFrame());
}

TEST_F(StillFrames, SettlingInTheLastDigitsStaysStillButCannotAddUp)
{
    ASSERT_TRUE(frame({100.0f}));
    // Steps far below a pixel keep the picture, step after step, until
    // together they move it from the frame shown.
    float x = 100.0f;
    int kept = 0;
    for (int i = 0; i < 100 && !frame({x += 0.00005f}); ++i) ++kept;
    EXPECT_GT(kept, 0);
    EXPECT_LT(kept, 100);
    EXPECT_EQ(reached, drawnFrame());
}

TEST_F(StillFrames, TextureChangedBetweenFramesDrawsTheNextOnes)
{
    ASSERT_FALSE(frame({}));
    // Between two frames, or in a frame after the draws that read the
    // texture: that frame and the next differ from the one shown.
    std::vector<uint8_t> texels(64 * 64 * 4, 9);
    gpu->uploadLevel(target.texture, 0, 0, texels.data());
    EXPECT_TRUE(frame({}));
    EXPECT_EQ(reached, drawnFrame());
    EXPECT_TRUE(frame({}));
    EXPECT_FALSE(frame({}));
}

TEST_F(StillFrames, WindowTheDisplayLostIsDrawnAgain)
{
    ASSERT_FALSE(frame({}));
    platform::requestRedraw();
    EXPECT_TRUE(frame({}));
    EXPECT_EQ(reached, drawnFrame());
    EXPECT_FALSE(frame({}));
}

TEST_F(StillFrames, ReadingATargetHandsOverTheCommandsBeforeIt)
{
    d3d9::recorder().clear();
    d3d9::tSurfaceRef colours[4] = {target, {}, {}, {}};
    gpu->targets(colours, {});
    gpu->clear(D3DCLEAR_TARGET, 0, 1.0f, 0);
    std::vector<uint8_t> out(64 * 64 * 4);
    gpu->readLevel(target.texture, 0, 0, out.data());
    EXPECT_EQ(d3d9::recorder().calls, (std::vector<std::string>{"gpu TARGETS 1 nodepth", "gpu CLEAR 1 0x00000000"}));
    // What was read was drawn: the frame is shown.
    EXPECT_TRUE(gpu->presentIfChanged(nullptr, target));
}

} // namespace
