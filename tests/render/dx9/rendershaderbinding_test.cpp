// Shaders and textures on the device: defines and predefined-constant
// handles of compiled shaders, the error-shader fallback, every texture format
// and the shared error texture, on the recording back end; two coarse pixel
// checks on OpenGL.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fixture.h"
#include "render/win32/dx9/win32dx9renderresourcecontainer.h"
#include "support/logcapture.h"
#include "testgeometry.h"
#include "testresources.h"

using namespace rendertest;

namespace {

// Compiles only with both extra defines set to 1, and with exactly one stage
// define at a time (two "main" would not compile).
const char* const DEFINED_SHADER = R"(
#if defined(FIRST) && defined(SECOND) && FIRST == 1 && SECOND == 1
#ifdef VERTEX_SHADER
float4x4 matWorld;
float4 main(float4 p : POSITION) : POSITION { return mul(p, matWorld); }
#endif
#ifdef PIXEL_SHADER
float fade;
float4 main() : COLOR { return float4(fade, 0, 0, 1); }
#endif
#endif
)";

// The matrix is declared outside both stage blocks and used by both programs, so it appears in
// both constant tables. A constant that one stage did not use would be missing from that stage's
// table.
const char* const BOTH_STAGES_SHADER = R"(
float4x4 screenPosToGrayCameraPosMatrix;
#ifdef VERTEX_SHADER
float4 main(float4 p : POSITION) : POSITION { return mul(p, screenPosToGrayCameraPosMatrix); }
#endif
#ifdef PIXEL_SHADER
float4 main() : COLOR { return screenPosToGrayCameraPosMatrix[0]; }
#endif
)";

// The vertex stage compiles and only the pixel stage fails, on an undeclared name. That shows what
// happens to the good half of a shader when the other half is broken.
const char* const BROKEN_PIXEL_SHADER = R"(
#ifdef VERTEX_SHADER
float4 main(float4 p : POSITION) : POSITION { return p; }
#endif
#ifdef PIXEL_SHADER
float4 main() : COLOR { return undeclaredValue; }
#endif
)";

// A predefined constant counts as declared when its handle is not null. The numbers come out in
// rising order, so tests can compare them with a plain list.
std::vector<uint32_t> declared(const tShaderRenderData* data)
{
    std::vector<uint32_t> out;
    for (uint32_t i = 0; i < NUM_PREDEFINED_CONSTANTS; ++i)
        if (data->handles[i]) out.push_back(i);
    return out;
}

// Both overloads only cast what the resource holds, so they return null for a resource that is not
// bound. Tests that read through the pointer check it first.
tShaderRenderData* recordOf(IShader& s) { return static_cast<tShaderRenderData*>(s.getRenderData()); }
cWin32DX9TextureRenderData* recordOf(ITexture& t)
{
    return static_cast<cWin32DX9TextureRenderData*>(t.getRenderData());
}

class RenderShaderBinding : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fx.open(d3d9::eBackend::Recording, 64, 64));
        // The error texture: a plain bound texture in the error slot.
        errorTexture.reset(cTestTexture::flat(ITexture::RGBA, 2, 2, 4));
        // Bound before it is registered as the error texture, because the fallback hands its
        // record to other textures and that record must exist by then.
        render()->bindTexture(errorTexture.get());
        ASSERT_NE(recordOf(*errorTexture), nullptr);
        setKernelService(ClassID::ERROR_TEXTURE, errorTexture.get());
    }
    void TearDown() override
    {
        // Closing comes first, while the error texture is still registered. The kernel context may
        // be gone afterwards, so it is tested before the slot is emptied.
        fx.close();
        if (kernelContext) setKernelService(ClassID::ERROR_TEXTURE, nullptr);
    }
    cWin32DX9Render* render() { return fx.render; }
    cWin32DX9RenderResourceContainer* container() { return fx.render->getResourceContainer(); }
    d3d9::cCallRecorder& rec() { return d3d9::recorder(); }

    // Kept until after the renderer is gone: the container touches them at shutdown.
    std::unique_ptr<cTestTexture> errorTexture;
    std::vector<std::unique_ptr<cTestTexture>> textures;
    std::vector<std::unique_ptr<cTestShader>> shaders;
    // Declared after the resources on purpose: members are destroyed in reverse order, so the
    // renderer goes before the textures and shaders it may still point to.
    tRenderFixture fx;

    cTestShader* shader(const char* source, std::vector<std::string> defines = {})
    {
        // The vector owns the shader through a unique_ptr, so the returned pointer stays valid
        // when the vector grows.
        shaders.emplace_back(new cTestShader());
        shaders.back()->source = source;
        shaders.back()->defineNames = std::move(defines);
        return shaders.back().get();
    }
    // Takes ownership of a texture made with new and hands the same pointer back, so it can be
    // used inside a table of cases.
    cTestTexture* keep(cTestTexture* t)
    {
        textures.emplace_back(t);
        return t;
    }
};

} // namespace

TEST_F(RenderShaderBinding, DefinesFollowTheStageDefineAndHandlesFollowTheDeclarations)
{
    cTestShader* s = shader(DEFINED_SHADER, {"FIRST", "SECOND"});
    // The renderer has device objects of its own, so the tests compare with a count taken just
    // before the bind and not with a fixed number.
    const uint32_t objects = container()->getDeviceObjectCount();
    render()->bindShader(s);
    tShaderRenderData* data = recordOf(*s);
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(s->messages.empty());
    EXPECT_TRUE(s->getStateFlags() & RESOURCE_BINDED);
    // The source declares just two constants, matWorld in the vertex stage and fade in the pixel
    // stage, and each gets its handle under its own number.
    EXPECT_EQ(declared(data), (std::vector<uint32_t>{5, 82}));
    // Both programs and both tables are the shader's own device objects.
    EXPECT_EQ(container()->getDeviceObjectCount(), objects + 4);

    // Queue all: exactly the two declared constants, each once.
    render()->setShader(s);
    // Making the shader current queues every constant it has a handle for. The size is asserted
    // first, because the next two lines read the entries by index.
    ASSERT_EQ(data->queueCount, 2u);
    EXPECT_EQ(data->queue[0], 5u);
    EXPECT_EQ(data->queue[1], 82u);
    render()->setShader(nullptr);

    // Without the shader's own defines it does not compile.
    cTestShader* plain = shader(DEFINED_SHADER, {"FIRST"});
    render()->bindShader(plain);
    ASSERT_FALSE(plain->messages.empty());
    EXPECT_EQ(plain->messages[0], "Failed to compile vertex shader!");
}

TEST_F(RenderShaderBinding, ConstantInBothStagesIsReportedForEachOfItsHandles)
{
    cTestShader* s = shader(BOTH_STAGES_SHADER);
    LogScope log;
    render()->bindShader(s);
    tShaderRenderData* data = recordOf(*s);
    ASSERT_NE(data, nullptr);
    // One name serves two constant numbers, 98 and 99, and the clash between the stages is
    // reported for each, which makes two messages.
    EXPECT_EQ(log->count("Shader constand defined in pixel and vertex shader too:<screenPosToGrayCameraPosMatrix>"),
              2u);
    // The vertex stage's handle stays for both numbers.
    D3DXHANDLE vertexHandle = data->vertexTable->GetConstantByName(nullptr, "screenPosToGrayCameraPosMatrix");
    EXPECT_EQ(data->handles[98], vertexHandle);
    // Where both stages have the constant, the vertex table's handle is the one kept. The
    // comparison works because a table gives the same handle for the same name.
    EXPECT_EQ(data->handles[99], vertexHandle);
}

TEST_F(RenderShaderBinding, FailedStageDrawsWithTheErrorShaderInBothStages)
{
    cTestShader* s = shader(BROKEN_PIXEL_SHADER);
    const uint32_t objects = container()->getDeviceObjectCount();
    render()->bindShader(s);
    tShaderRenderData* data = recordOf(*s);
    ASSERT_NE(data, nullptr);
    ASSERT_GE(s->messages.size(), 2u);
    // The headline comes first and the compiler's own text second, which must name the undeclared
    // identifier. No vertex message precedes them, since that stage compiled.
    EXPECT_EQ(s->messages[0], "Failed to compile pixel shader!");
    EXPECT_NE(s->messages[1].find("undeclaredValue"), std::string::npos);
    EXPECT_TRUE(s->getStateFlags() & RESOURCE_BINDED);
    ASSERT_NE(data->vertexShader, nullptr);
    ASSERT_NE(data->pixelShader, nullptr);
    // Both stages share one table here, unlike a normal shader with a table for each. The good
    // vertex program is not kept: the error shader replaces both stages, so the pair always fits
    // together.
    EXPECT_EQ(data->vertexTable, data->pixelTable);
    // The error program's three matrices, nothing of the failed shader.
    EXPECT_EQ(declared(data), (std::vector<uint32_t>{0, 5, 49}));
    // The error programs are the renderer's: none entered, none released.
    EXPECT_EQ(container()->getDeviceObjectCount(), objects);
    IDirect3DVertexShader9* errorVS = data->vertexShader;
    render()->unbindShader(s);
    EXPECT_EQ(s->getRenderData(), nullptr);
    EXPECT_TRUE(render()->hasBuiltInShader(eBuiltInShader::ERROR));
    // The next failure still gets the same, living error programs.
    cTestShader* again = shader(BROKEN_PIXEL_SHADER);
    render()->bindShader(again);
    // The same pointer as before shows that unbinding the first failed shader left the shared
    // program alive and that no second one was created.
    EXPECT_EQ(recordOf(*again)->vertexShader, errorVS);
}

TEST_F(RenderShaderBinding, UnbindReleasesTheStagesAndFreesTheRecord)
{
    cTestShader* s = shader(DEFINED_SHADER, {"FIRST", "SECOND"});
    const uint32_t objects = container()->getDeviceObjectCount();
    const uint32_t resources = container()->getResourceCount();
    render()->bindShader(s);
    // A second bind replaces the first record instead of orphaning it.
    render()->bindShader(s);
    EXPECT_EQ(container()->getDeviceObjectCount(), objects + 4);
    EXPECT_EQ(container()->getResourceCount(), resources + 1);
    render()->unbindShader(s);
    EXPECT_EQ(s->getRenderData(), nullptr);
    // Compares all flags, not just the bound one: unbinding removes that bit and must leave the
    // loaded state, so the shader can be bound again.
    EXPECT_EQ(s->getStateFlags(), RESOURCE_LOADED);
    EXPECT_EQ(container()->getDeviceObjectCount(), objects);
    EXPECT_EQ(container()->getResourceCount(), resources);
    // The second unbind finds no record and must not release anything again, so the count stays at
    // the starting value.
    render()->unbindShader(s);
    EXPECT_EQ(container()->getDeviceObjectCount(), objects);
}

TEST_F(RenderShaderBinding, EachFormatGetsItsDeviceTexture)
{
    struct tCase {
        const char* name;
        cTestTexture* texture;
        std::string creation;
        uint32_t type;
        uint32_t flags;
    };
    // Builds a block-compressed texture with data of the right size. The mips argument counts the
    // levels below the top one, so the loop runs from 0 to mips inclusive and 8 gives 9 levels.
    auto dxt = [](uint32_t fmt, uint16_t size, uint8_t mips, uint8_t surfaces, uint32_t blockBytes) {
        auto* t = new cTestTexture();
        t->format = fmt;
        t->width = t->height = size;
        t->mipMaps = mips;
        t->surfaces = surfaces;
        t->levels.resize(surfaces);
        for (auto& s : t->levels)
            for (uint32_t m = 0; m <= mips; ++m) {
                // Blocks cover 4 x 4 texels, rounded up: size 8 gives (8 + 3) / 4 = 2 blocks a
                // side, or 32 bytes at 8 bytes a block, and size 1 still gives one whole block. A
                // size shifted down to 0 would give none, hence the minimum of 1.
                uint32_t blocks = std::max(1u, (uint32_t(size >> m) + 3) / 4);
                s.push_back(std::vector<uint8_t>(size_t(blocks) * blocks * blockBytes, 0x11));
            }
        return t;
    };
    // In the creation strings of the two uncompressed 2D textures, 0 levels with usage 1024 asks
    // the device to generate the mip maps. The compressed ones bring their own levels, so their
    // exact number is passed and the usage is 0.
    const tCase cases[] = {
        {"rgb", keep(cTestTexture::flat(ITexture::RGB, 4, 2, 3)), "CreateTexture(4, 2, 0, 1024, A8R8G8B8, 0)", 0, 0},
        {"argb", keep(cTestTexture::flat(ITexture::RGBA, 4, 2, 4)), "CreateTexture(4, 2, 0, 1024, A8R8G8B8, 0)", 0, 0},
        // 256 x 256 with 8 mip maps: 9 levels, the last one loaded from 1 x 1.
        {"dxt1", keep(dxt(ITexture::DXT1, 256, 8, 1, 8)), "CreateTexture(256, 256, 9, 0, DXT1, 0)", 0, 0},
        {"dxt5", keep(dxt(ITexture::DXT5, 8, 1, 1, 16)), "CreateTexture(8, 8, 2, 0, DXT5, 0)", 0, 0},
        {"cube", keep(dxt(ITexture::DXT1_CUBE, 8, 1, 6, 8)), "CreateCubeTexture(8, 2, 0, DXT1, 0)", 1, 0},
        {"volume", keep(cTestTexture::flat(ITexture::VOLUME_RGB, 2, 2, 6)),
         "CreateVolumeTexture(2, 2, 2, 1, 0, X8R8G8B8, 1)", 2, cWin32DX9TextureRenderData::FLAG_CLAMP},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the record for each case keeps a creation call of an earlier texture from
        // satisfying this one; rgb and argb expect the same string.
        rec().clear();
        render()->bindTexture(c.texture);
        EXPECT_TRUE(rec().contains(c.creation)) << rec().calls.front();
        cWin32DX9TextureRenderData* data = recordOf(*c.texture);
        ASSERT_NE(data, nullptr);
        // A failed bind would also leave a record, the shared one of the error texture, so a
        // record that is not null proves nothing without this check.
        EXPECT_NE(data, recordOf(*errorTexture));
        EXPECT_NE(data->texture, nullptr);
        EXPECT_EQ(data->type, c.type);
        EXPECT_EQ(data->flags, c.flags);
        EXPECT_EQ(c.texture->messages, std::vector<std::string>{"Successfully binded!"});
        EXPECT_TRUE(c.texture->getStateFlags() & RESOURCE_BINDED);
    }
}

TEST_F(RenderShaderBinding, VolumeTexelsBecomeRedGreenBlueWords)
{
    // Four texels a slice with 6 bytes each make 24 bytes, which is 2 x 2 x 2 texels of 3 bytes.
    // Every byte then gets its own index as its value, so a swapped channel, row or slice shows.
    cTestTexture* t = keep(cTestTexture::flat(ITexture::VOLUME_RGB, 2, 2, 6));
    for (size_t i = 0; i < t->levels[0][0].size(); ++i) t->levels[0][0][i] = uint8_t(i);
    render()->bindTexture(t);
    auto* volume = static_cast<IDirect3DVolumeTexture9*>(recordOf(*t)->texture);
    D3DLOCKED_BOX box{};
    ASSERT_EQ(volume->LockBox(0, &box, nullptr, D3DLOCK_READONLY), D3D_OK);
    // Texel k = x + 2y + 4z holds red 3k, green 3k + 1, blue 3k + 2.
    for (uint32_t z = 0; z < 2; ++z)
        for (uint32_t y = 0; y < 2; ++y)
            for (uint32_t x = 0; x < 2; ++x) {
                uint32_t k = x + 2 * y + 4 * z, value = 0;
                // Slice and row are found by the pitches of the locked box, which need not equal
                // the packed sizes. For the last texel k = 7 the bytes are 21, 22 and 23, so the
                // word is 0x151617; the top byte means nothing in X8R8G8B8 and is masked off.
                std::memcpy(&value, static_cast<uint8_t*>(box.pBits) + z * box.SlicePitch + y * box.RowPitch + x * 4,
                            4);
                EXPECT_EQ(value & 0x00FFFFFFu, ((3 * k) << 16) | ((3 * k + 1) << 8) | (3 * k + 2)) << k;
            }
    volume->UnlockBox(0);
}

TEST_F(RenderShaderBinding, CubeWithoutSixSurfacesLoadsWhatItHas)
{
    auto* t = keep(new cTestTexture());
    t->format = ITexture::DXT1_CUBE;
    t->width = t->height = 4;
    t->surfaces = 5;
    // Five faces of one 4 x 4 block, 8 bytes each. The face count is reported, but the bind goes
    // on and the texture keeps a cube record of its own instead of taking the error record.
    t->levels.assign(5, {std::vector<uint8_t>(8, 0)});
    LogScope log;
    render()->bindTexture(t);
    EXPECT_TRUE(log->contains("nSurface == 6"));
    ASSERT_NE(recordOf(*t), nullptr);
    EXPECT_EQ(recordOf(*t)->type, cWin32DX9TextureRenderData::CUBE);
}

TEST_F(RenderShaderBinding, TexturesWithoutDeviceFormShareTheErrorRecord)
{
    cWin32DX9TextureRenderData* errorRecord = recordOf(*errorTexture);
    // Kept as a plain pointer for the last check, to show that the shared device texture is still
    // the same one after all the unbinds.
    IDirect3DBaseTexture9* errorDeviceTexture = errorRecord->texture;
    struct tCase {
        const char* name;
        cTestTexture* texture;
    };
    auto* shortData = cTestTexture::flat(ITexture::RGBA, 4, 4, 4);
    // Ten bytes are claimed for an image of 4 x 4 x 4 = 64.
    shortData->dataSize = 10;
    // The total holds the image, the one level it is read from does not.
    auto* shortLevel = cTestTexture::flat(ITexture::RGBA, 4, 4, 4);
    // The claimed total is exactly 64 but the level holds one byte, so checking the total alone
    // would let the read run past the end of the level.
    shortLevel->levels[0][0].resize(1);
    shortLevel->dataSize = 64;
    // 8 x 8 DXT1 with one mip: 32 + 8 bytes; level 0 is given 8, level 1 32.
    auto* shortDxtLevel = cTestTexture::flat(ITexture::DXT1, 8, 8, 0);
    shortDxtLevel->mipMaps = 1;
    // The two sizes are swapped, so the sum is still the 40 bytes the texture needs. Only a check
    // of each level by itself finds that level 0 lacks 24 bytes.
    shortDxtLevel->levels = {{std::vector<uint8_t>(8), std::vector<uint8_t>(32)}};
    const tCase cases[] = {
        {"swizzled", keep(cTestTexture::flat(ITexture::SWIZZLED, 4, 4, 4))},
        {"undefined", keep(cTestTexture::flat(ITexture::UNDEFINED, 4, 4, 4))},
        {"format 5", keep(cTestTexture::flat(5, 4, 4, 4))},
        {"render target", keep(cTestTexture::flat(ITexture::RENDER_TARGET, 4, 4, 4))},
        // Data that cannot hold the image is never read.
        {"short data", keep(shortData)},
        {"short level", keep(shortLevel)},
        {"short DXT level", keep(shortDxtLevel)},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.name);
        render()->bindTexture(c.texture);
        // The texture points to the same record as the error texture and counts as bound, although
        // its message says that the bind failed. Drawing with it therefore works and shows the
        // error texture.
        EXPECT_EQ(recordOf(*c.texture), errorRecord);
        EXPECT_EQ(c.texture->messages, std::vector<std::string>{"Failed to bind!"});
        EXPECT_TRUE(c.texture->getStateFlags() & RESOURCE_BINDED);
        // Unbinding only takes the texture's pointer and flag away. If it freed the record, the
        // next case would be given a dead one.
        render()->unbindTexture(c.texture);
        EXPECT_EQ(recordOf(*c.texture), nullptr);
        EXPECT_FALSE(c.texture->getStateFlags() & RESOURCE_BINDED);
    }
    // The shared record and its device texture outlive every unbind, also the error texture's own.
    render()->unbindTexture(errorTexture.get());
    // The error texture is treated differently from its borrowers: even its own unbind is refused,
    // so it keeps both record and device texture.
    EXPECT_EQ(recordOf(*errorTexture), errorRecord);
    EXPECT_EQ(errorRecord->texture, errorDeviceTexture);
}

TEST_F(RenderShaderBinding, FailedCreationIsReportedAndFallsBack)
{
    struct tCase {
        HRESULT result;
        const char* assertion;
    };
    const tCase cases[] = {
        {D3DERR_INVALIDCALL, "hr != D3DERR_INVALIDCALL"},
        {D3DERR_OUTOFVIDEOMEMORY, "hr != D3DERR_OUTOFVIDEOMEMORY"},
        {E_OUTOFMEMORY, "hr != E_OUTOFMEMORY"},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.assertion);
        cTestTexture* t = keep(cTestTexture::flat(ITexture::RGBA, 4, 4, 4));
        // Makes the device refuse the creation with this case's result. The error texture was
        // already bound in SetUp, so its record is there to fall back on.
        rec().answer("CreateTexture", c.result);
        LogScope log;
        render()->bindTexture(t);
        EXPECT_TRUE(log->contains(c.assertion));
        EXPECT_TRUE(log->contains("Available texture mem"));
        EXPECT_EQ(recordOf(*t), recordOf(*errorTexture));
    }
}

TEST_F(RenderShaderBinding, BindingABoundTextureOnlyLogsTheTiming)
{
    cTestTexture* t = keep(cTestTexture::flat(ITexture::RGBA, 4, 4, 4));
    render()->bindTexture(t);
    cWin32DX9TextureRenderData* data = recordOf(*t);
    rec().clear();
    LogScope log;
    render()->bindTexture(t);
    EXPECT_EQ(rec().count("CreateTexture("), 0u);
    EXPECT_EQ(recordOf(*t), data);
    // One line in all: the timing. A warning or a second creation message would raise the count,
    // and the unchanged record shows that nothing was rebuilt.
    EXPECT_EQ(log->lines().size(), 1u);
    // The placeholders are never unbound.
    ITexture* placeholder = render()->getPlaceholder(0);
    // A placeholder may be missing, in which case there is nothing to check. Otherwise its record
    // must survive the unbind.
    if (placeholder) {
        void* before = placeholder->getRenderData();
        render()->unbindTexture(placeholder);
        EXPECT_EQ(placeholder->getRenderData(), before);
    }
}

TEST_F(RenderShaderBinding, ResetUnbindsShadersAndTextures)
{
    cTestShader* s = shader(DEFINED_SHADER, {"FIRST", "SECOND"});
    cTestTexture* t = keep(cTestTexture::flat(ITexture::RGBA, 4, 4, 4));
    render()->bindShader(s);
    render()->bindTexture(t);
    render()->reset();
    // Reset drops both the records and the bound flags of shaders and textures. The two have to go
    // together: a flag left behind would make a resource without a record look ready.
    EXPECT_EQ(s->getRenderData(), nullptr);
    EXPECT_EQ(t->getRenderData(), nullptr);
    EXPECT_FALSE(s->getStateFlags() & RESOURCE_BINDED);
    EXPECT_FALSE(t->getStateFlags() & RESOURCE_BINDED);
    // Bound again on the next use.
    render()->bindShader(s);
    EXPECT_NE(recordOf(*s), nullptr);
}

// Pixels: a full-screen quad through a shader that samples tex0.
namespace {

// The vertex stage passes positions through without a matrix, so the quad's coordinates are clip
// coordinates and the pixel shows just what tex0 returns.
const char* const TEXTURED_SHADER = R"(
struct VS_OUT { float4 pos : POSITION; float2 uv : TEXCOORD0; };
#ifdef VERTEX_SHADER
VS_OUT main(float4 p : POSITION, float2 uv : TEXCOORD0) { VS_OUT o; o.pos = p; o.uv = uv; return o; }
#endif
#ifdef PIXEL_SHADER
sampler2D tex0;
float4 main(float2 uv : TEXCOORD0) : COLOR { return tex2D(tex0, uv); }
#endif
)";

// Uses the world, view and projection matrices as a normal shader would, but its pixel stage
// cannot compile, so the quad is drawn by the error shader instead.
const char* const MATRIX_SHADER_WITH_BROKEN_PIXEL_STAGE = R"(
float4x4 matWorld;
float4x4 matView;
float4x4 matProj;
#ifdef VERTEX_SHADER
float4 main(float4 p : POSITION) : POSITION { return mul(mul(mul(p, matWorld), matView), matProj); }
#endif
#ifdef PIXEL_SHADER
float4 main() : COLOR { return missing; }
#endif
)";

class RenderShaderBindingGl : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fx.open(d3d9::eBackend::OpenGL, 32, 32));
        // A blue error texture.
        errorTexture.reset(cTestTexture::flat(ITexture::RGBA, 2, 2, 4));
        // Texels are stored blue, green, red, alpha. Plain blue differs from the white texels, the
        // magenta and the red the tests use, so the colour read back tells which path drew.
        for (size_t i = 0; i < errorTexture->levels[0][0].size(); i += 4) {
            auto& p = errorTexture->levels[0][0];
            p[i] = 0xFF;     // blue
            p[i + 1] = 0;    // green
            p[i + 2] = 0;    // red
            p[i + 3] = 0xFF; // alpha
        }
        fx.render->bindTexture(errorTexture.get());
        setKernelService(ClassID::ERROR_TEXTURE, errorTexture.get());

        quad.vertexCount = 4;
        // Four corners at clip depth 0.5, joined by two triangles that cover the whole view. The
        // single extra set has two floats per vertex, the texture coordinates; v is 1 at the
        // bottom and 0 at the top, as Direct3D counts it.
        quad.positions = {-1, -1, 0.5f, 1, -1, 0.5f, -1, 1, 0.5f, 1, 1, 0.5f};
        quad.indices = {0, 2, 1, 1, 2, 3};
        quad.setFloats = {2};
        quad.sets = {{0, 1, 1, 1, 0, 0, 1, 0}};
        fx.render->bindGeometry(&quad);
    }
    void TearDown() override
    {
        // Same order as in the other fixture: the renderer closes while the error texture is still
        // registered, and the context is tested before the slot is emptied.
        fx.close();
        if (kernelContext) setKernelService(ClassID::ERROR_TEXTURE, nullptr);
    }
    uint32_t centre()
    {
        UINT w = 0, h = 0;
        std::vector<uint32_t> all = readBackBuffer(fx.device(), w, h);
        // In a 32 x 32 buffer this is element 16 * 32 + 16 = 528. A failed read gives 0, which is
        // black and matches none of the expected colours.
        return all.empty() ? 0 : all[size_t(h / 2) * w + w / 2];
    }
    void draw(IShader* s, ITexture* t)
    {
        cWin32DX9Render* r = fx.render;
        r->setCullMode(2);
        r->setZEnable(false);
        // The shader is made current before the matrices, since the setters queue into the current
        // shader. commit() then sends the queued constants, so it has to come after the setters
        // and before renderMesh().
        r->setShader(s);
        r->setWorldMatrix(nullptr);
        Matrix4 identity = Matrix4::identity();
        r->setViewMatrix(&identity);
        r->setProjectionMatrix(&identity);
        r->setGeometry(&quad);
        // Without a texture the channel is left as it is, which suits the shader test, where
        // nothing is sampled.
        if (t) r->setChannelTexture(0, t);
        r->commit();
        r->renderMesh();
    }

    std::unique_ptr<cTestTexture> errorTexture;
    cTestTexture swizzled;
    cTestShader shader;
    cTestGeometry quad;
    // Last member again, so it is destroyed first, while the geometry, shader and textures it was
    // given still exist.
    tRenderFixture fx;
};

} // namespace

TEST_F(RenderShaderBindingGl, TextureWithoutDeviceFormDrawsTheErrorTexture)
{
    shader.source = TEXTURED_SHADER;
    fx.render->bindShader(&shader);
    swizzled.format = ITexture::SWIZZLED;
    swizzled.width = swizzled.height = 2;
    // Sixteen bytes of 0xFF are a white 2 x 2 image. If the swizzled texels were used after all,
    // the centre would be white instead of the error texture's blue.
    swizzled.levels = {{std::vector<uint8_t>(16, 0xFF)}};
    fx.render->bindTexture(&swizzled);
    draw(&shader, &swizzled);
    EXPECT_TRUE(rgbNear(centre(), 0xFF0000FF));
    fx.render->setShader(nullptr);
}

TEST_F(RenderShaderBindingGl, ShaderThatFailsToCompileDrawsMagenta)
{
    shader.source = MATRIX_SHADER_WITH_BROKEN_PIXEL_STAGE;
    fx.render->bindShader(&shader);
    draw(&shader, nullptr);
    // Opaque magenta, the error shader's colour. The test passes no texture, so the colour can
    // only come from the program.
    EXPECT_TRUE(rgbNear(centre(), 0xFFFF00FF));
    fx.render->setShader(nullptr);
}

TEST_F(RenderShaderBindingGl, RgbTexelsDrawInTheirOwnColour)
{
    shader.source = TEXTURED_SHADER;
    fx.render->bindShader(&shader);
    // Blue, green, red per texel: pure red.
    std::unique_ptr<cTestTexture> red(cTestTexture::flat(ITexture::RGB, 2, 2, 3, 0));
    // Starts at byte 2 and steps by 3, so bytes 2, 5, 8 and 11, the red ones, are set and the rest
    // stay 0.
    for (size_t i = 2; i < red->levels[0][0].size(); i += 3) red->levels[0][0][i] = 0xFF;
    fx.render->bindTexture(red.get());
    // Red and blue swapped would give blue, the very colour of the error texture. Ruling out the
    // shared record first tells a wrong byte order from a failed bind.
    ASSERT_NE(recordOf(*red), recordOf(*errorTexture));
    draw(&shader, red.get());
    EXPECT_TRUE(rgbNear(centre(), 0xFFFF0000));
    fx.render->setShader(nullptr);
    // The texture is local and dies at the end of the test, before TearDown closes the renderer,
    // so it must be unbound here. The shader is a fixture member and can wait.
    fx.render->unbindTexture(red.get());
}
