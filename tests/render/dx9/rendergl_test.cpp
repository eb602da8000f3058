// The renderer on the OpenGL back end (llvmpipe headless): pixels of cleared
// frames, displayed textures and video frames.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "fixture.h"
#include "support/logcapture.h"
#include "support/testfiles.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb/stb_image.h>

using namespace rendertest;

namespace {

constexpr uint32_t BLACK = 0xFF000000, RED = 0xFFFF0000, GREEN = 0xFF00FF00, BLUE = 0xFF0000FF, WHITE = 0xFFFFFFFF;

// Fixture in which each test opens a back buffer of its own size. It owns the textures and vertex
// buffers that the two builders below hand out, so a test can pass them on without releasing them.
class RenderGl : public ::testing::Test {
protected:
    void open(uint16_t w, uint16_t h) { ASSERT_TRUE(fx.open(d3d9::eBackend::OpenGL, w, h)); }
    void TearDown() override {
        // The references are dropped before fx.close, while the device that made them is still
        // open.
        for (auto* t : textures) t->Release();
        for (auto* b : buffers) b->Release();
        fx.close();
    }
    IDirect3DDevice9* device() { return fx.device(); }

    // Reads the whole back buffer back for a single pixel, so a test that needs many pixels of one
    // frame calls readBackBuffer once itself. The result is 0 when the read gives nothing or the
    // point lies outside. Negative coordinates are rejected before the casts to UINT, which would
    // turn them into huge values.
    uint32_t pixel(int x, int y) {
        UINT w = 0, h = 0;
        std::vector<uint32_t> all = readBackBuffer(device(), w, h);
        if (all.empty() || x < 0 || y < 0 || UINT(x) >= w || UINT(y) >= h) return 0;
        return all[size_t(y) * w + size_t(x)];
    }

    // A texture in four quadrants: red top left, green top right, blue bottom
    // left, white bottom right.
    IDirect3DTexture9* quadrantTexture(UINT w, UINT h) {
        IDirect3DTexture9* t = nullptr;
        EXPECT_EQ(device()->CreateTexture(w, h, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
        if (!t) return nullptr;
        // Recorded before the fill, so TearDown releases the texture however the rest goes.
        textures.push_back(t);
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(t->LockRect(0, &locked, nullptr, 0), D3D_OK);
        for (UINT y = 0; y < h; ++y) {
            // Pitch counts bytes and may be larger than w * 4, so the row is found with byte
            // arithmetic and only then viewed as 32-bit pixels.
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + size_t(y) * locked.Pitch);
            for (UINT x = 0; x < w; ++x) row[x] = y < h / 2 ? (x < w / 2 ? RED : GREEN) : (x < w / 2 ? BLUE : WHITE);
        }
        t->UnlockRect(0);
        return t;
    }

    // Takes four vertices of five floats each, a position and one texture coordinate pair: 4 * 5 *
    // 4 bytes = 80, the size used for both the buffer and the copy.
    IDirect3DVertexBuffer9* quadBuffer(const float vertices[20]) {
        IDirect3DVertexBuffer9* b = nullptr;
        EXPECT_EQ(device()->CreateVertexBuffer(80, D3DUSAGE_WRITEONLY, D3DFVF_XYZ | D3DFVF_TEX1, D3DPOOL_MANAGED, &b,
                                               nullptr),
                  D3D_OK);
        if (!b) return nullptr;
        buffers.push_back(b);
        void* data = nullptr;
        // A size of 0 locks the whole buffer.
        b->Lock(0, 0, &data, 0);
        std::memcpy(data, vertices, 80);
        b->Unlock();
        return b;
    }

    tRenderFixture fx;
    std::vector<IDirect3DTexture9*> textures;
    std::vector<IDirect3DVertexBuffer9*> buffers;
};

} // namespace

TEST_F(RenderGl, BeginRenderWindowClearsTheBackBufferToOpaqueBlack)
{
    open(64, 48);
    // The buffer is made red and checked first, so black afterwards can only come from
    // beginRenderWindow.
    device()->Clear(0, nullptr, D3DCLEAR_TARGET, RED, 1.0f, 0);
    ASSERT_TRUE(rgbNear(pixel(10, 10), RED));
    fx.render->beginRenderWindow(&fx.window);
    for (auto [x, y] : {std::pair{0, 0}, std::pair{63, 47}, std::pair{31, 20}}) EXPECT_TRUE(rgbNear(pixel(x, y), BLACK));
}

TEST_F(RenderGl, DisplayedTextureLandsOnTheQuadUpright)
{
    open(64, 48);
    fx.render->beginRenderWindow(&fx.window);
    // A 20 x 10 target at (8, 4) whose texture is 32 x 16: the quad samples
    // the texture's top-left 20 x 10 texels.
    IDirect3DTexture9* texture = quadrantTexture(40, 20);
    cWin32DX9TextureRenderData data{texture, cWin32DX9TextureRenderData::NORMAL, 0};
    float quad[20];
    // The target covers columns 8 to 27 and rows 4 to 13. The red quadrant of a 40 x 20 texture is
    // 20 x 10 texels, exactly the part sampled, so all four corners must be red; sampling too far
    // would bring in green or blue.
    cWin32DX9Render::buildScreenQuad(quad, 8, 4, 20, 10, 40, 20);
    fx.render->displayTexture(&data, quadBuffer(quad));
    UINT w = 0, h = 0;
    std::vector<uint32_t> all = readBackBuffer(device(), w, h);
    ASSERT_EQ(w, 64u);
    ASSERT_EQ(h, 48u);
    // Captures by reference, so after the second read back below it looks into the new pixels.
    auto at = [&](int x, int y) { return all[size_t(y) * w + size_t(x)]; };
    // Corners exactly on the target's pixels; everything around stays black.
    EXPECT_TRUE(rgbNear(at(8, 4), RED));
    EXPECT_TRUE(rgbNear(at(27, 4), RED));
    EXPECT_TRUE(rgbNear(at(8, 13), RED));
    EXPECT_TRUE(rgbNear(at(27, 13), RED));
    // One pixel outside each edge: left, right, top and bottom.
    for (auto [x, y] : {std::pair{7, 4}, std::pair{28, 4}, std::pair{8, 3}, std::pair{8, 14}})
        EXPECT_TRUE(rgbNear(at(x, y), BLACK)) << x << "," << y;

    // The whole texture on the whole window: quadrants upright, one texel per pixel.
    cWin32DX9Render::buildScreenQuad(quad, 0, 0, 64, 48, 64, 48);
    IDirect3DTexture9* full = quadrantTexture(64, 48);
    cWin32DX9TextureRenderData fullData{full, cWin32DX9TextureRenderData::NORMAL, 0};
    // No clear is needed between the two draws, because this quad covers every pixel of the
    // window.
    fx.render->displayTexture(&fullData, quadBuffer(quad));
    all = readBackBuffer(device(), w, h);
    EXPECT_TRUE(rgbNear(at(0, 0), RED));
    // With 64 x 48 the halves meet between columns 31 and 32 and between rows 23 and 24. Checking
    // both sides of the seam catches a shift of a single texel, and the order of the colours
    // catches a flip.
    EXPECT_TRUE(rgbNear(at(31, 23), RED));
    EXPECT_TRUE(rgbNear(at(32, 23), GREEN));
    EXPECT_TRUE(rgbNear(at(31, 24), BLUE));
    EXPECT_TRUE(rgbNear(at(63, 47), WHITE));
}

TEST_F(RenderGl, FadeScalesTheVideoFrame)
{
    open(64, 48);
    ASSERT_EQ(fx.render->createVideoTexture(64, 48), D3D_OK);
    std::vector<uint32_t> frame(64 * 48, 0xFF4080C0);
    struct tCase {
        float fade;
        uint32_t expected;
    };
    // At 0.5 each colour channel is halved: 40 becomes 20, 80 becomes 40 and C0 becomes 60 in hex.
    // Fade 1 leaves the frame as it is and fade 0 gives black.
    for (tCase c : {tCase{0.0f, BLACK}, tCase{1.0f, 0xFF4080C0}, tCase{0.5f, 0xFF204060}}) {
        // The fade is set before the frame is rendered, since it takes effect in that draw.
        fx.render->setFade(c.fade);
        ASSERT_EQ(fx.render->renderVideoFrame(frame.data()), D3D_OK);
        EXPECT_TRUE(rgbNear(pixel(32, 24), c.expected)) << c.fade;
        EXPECT_TRUE(rgbNear(pixel(3, 40), c.expected)) << c.fade;
    }
}

TEST_F(RenderGl, WideVideoIsLetterboxed)
{
    // 16:9 on a 4:3 back buffer of 128 x 96: quad height 72 from row 12.
    open(128, 96);
    // The width fills the window, so the height is 128 * 90 / 160 = 72 and the bars are (96 - 72)
    // / 2 = 12 rows each. The picture covers rows 12 to 83; the points below keep about two rows
    // away from both edges.
    ASSERT_EQ(fx.render->createVideoTexture(160, 90), D3D_OK);
    std::vector<uint32_t> frame(160 * 90, GREEN);
    ASSERT_EQ(fx.render->renderVideoFrame(frame.data()), D3D_OK);
    EXPECT_TRUE(rgbNear(pixel(64, 5), BLACK));
    EXPECT_TRUE(rgbNear(pixel(64, 10), BLACK));
    EXPECT_TRUE(rgbNear(pixel(64, 14), GREEN, 8));
    EXPECT_TRUE(rgbNear(pixel(2, 48), GREEN, 8));
    EXPECT_TRUE(rgbNear(pixel(64, 81), GREEN, 8));
    EXPECT_TRUE(rgbNear(pixel(64, 86), BLACK));
    EXPECT_TRUE(rgbNear(pixel(64, 92), BLACK));
}

TEST_F(RenderGl, ScreenshotHoldsTheBackBuffer)
{
    open(48, 32);
    fx.render->beginRenderWindow(&fx.window);
    IDirect3DTexture9* texture = quadrantTexture(48, 32);
    cWin32DX9TextureRenderData data{texture, cWin32DX9TextureRenderData::NORMAL, 0};
    float quad[20];
    cWin32DX9Render::buildScreenQuad(quad, 0, 0, 48, 32, 48, 32);
    fx.render->displayTexture(&data, quadBuffer(quad));

    cTempFolder folder;
    // The name is passed without an extension, and the renderer adds ".bmp", as the load below
    // shows.
    fx.render->takeScreenshot(folder.file("shot").c_str());
    int w = 0, h = 0, channels = 0;
    // The final 3 asks stb for three bytes per pixel whatever the file holds; channels only
    // receives the file's own count.
    unsigned char* image = stbi_load(folder.file("shot.bmp").c_str(), &w, &h, &channels, 3);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(w, 48);
    EXPECT_EQ(h, 32);
    // Packs stb's red, green, blue bytes into the 0xFFRRGGBB layout of the constants. The rows are
    // tightly packed from the top down, so no pitch is involved.
    auto rgb = [&](int x, int y) {
        const unsigned char* p = image + (size_t(y) * size_t(w) + size_t(x)) * 3;
        return 0xFF000000u | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | uint32_t(p[2]);
    };
    EXPECT_TRUE(rgbNear(rgb(2, 2), RED));
    EXPECT_TRUE(rgbNear(rgb(45, 2), GREEN));
    EXPECT_TRUE(rgbNear(rgb(2, 29), BLUE));
    EXPECT_TRUE(rgbNear(rgb(45, 29), WHITE));
    stbi_image_free(image);
}
