// One draw's data on the recording back end: geometry streams, the light set
// and its constants, skin, damage, UV and history data, the mesh and debug-line
// draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/scene/history.h"
#include "fakes.h"
#include "fixture.h"
#include "render/intermediaterender.h"
#include "render/lightcomponent.h"
#include "render/rendercomponent.h"
#include "render/rendertarget.h"
#include "render/win32/dx9/win32dx9renderresourcecontainer.h"
#include "support/logcapture.h"
#include "testgeometry.h"
#include "testresources.h"

using namespace rendertest;

namespace {

// A light whose answers are plain fields. Apart from the specular flag, lights made here differ
// just in their colour, which the constructor fills with the tag, so a test can tell which light a
// constant came from.
class cTestLight : public cLightComponent {
public:
    float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    Vector4 colour = Vector4(1, 1, 1, 0);
    Vector4 attenuation = Vector4(0, 0, 1, 0);
    float energy = 1.0f;
    uint8_t specular = 0;

    explicit cTestLight(uint8_t isSpecularLight = 0, float tag = 0.0f) : specular(isSpecularLight)
    {
        colour = Vector4(tag, tag, tag, 0);
    }
    Vector4 getAttenuation() override { return attenuation; }
    void getColor(Vector4* out) override { *out = colour; }
    float getEnergy() override { return energy; }
    float* getWorldMatrix() override { return matrix; }
    uint8_t isSpecular() override { return specular; }
};

// A light set with room for three lights of each kind.
struct cTestLightSet : cNearData {
    ILightComponent* distant[3] = {};
    ILightComponent* point[3] = {};
    // Points the base class's lists at the arrays in this object. A copy would still point at the
    // original's arrays, so tests use the set in place. Unused slots are null and the counts are
    // set by each test.
    cTestLightSet()
    {
        lights = distant;
        pointLights = point;
    }
};

// A history component whose stencil id and matrices the test chooses.
class cTestHistory : public cHistoryComponent {
public:
    uint8_t stencil = 0;
    float recorded = 0.0f;
    uint8_t getStencilId() override { return stencil; }
    void getMotionMatrix(float* out, const float*, const float*, const float*) override
    {
        // Each element carries the stencil id, so a matrix can be traced to the component that
        // produced it.
        for (int i = 0; i < 16; ++i) out[i] = float(stencil);
    }
    void getRecordedMatrix(float* out) override
    {
        // One value in all sixteen places: checking a single element is enough to see that the
        // recorded matrix arrived.
        for (int i = 0; i < 16; ++i) out[i] = recorded;
    }
};

class RenderDraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fx.open(d3d9::eBackend::Recording, 64, 64));
        // The record comes from the renderer's own allocator and is reset before use, so its queue
        // starts out empty. It is attached to the shader here but becomes active only when a test
        // calls activate.
        record = allocRenderData<tShaderRenderData>();
        cWin32DX9Render::resetShaderRecord(record);
        shader.renderData = record;
    }
    void TearDown() override
    {
        // The renderer must drop the shader while its record is still allocated; the record is
        // freed after the renderer has gone.
        if (render()) render()->setShader(nullptr);
        fx.close();
        freeRenderData(record);
        // fx.close destroys a context it created itself. The service is cleared only where a
        // context survives, so no later test finds a geometry from this one.
        if (kernelContext) setKernelService(ClassID::ERROR_GEOMETRY, nullptr);
    }
    cWin32DX9Render* render() { return fx.render; }
    d3d9::cCallRecorder& rec() { return d3d9::recorder(); }

    // The active shader holds a record without handles: setters queue into it
    // and commit takes the queue off again without uploading.
    void activate() { render()->setShader(&shader); }
    // The queue as a set: order and repeats are lost, so tests that must see an empty queue look
    // at queueCount instead.
    std::set<uint32_t> queued() const { return std::set<uint32_t>(record->queue, record->queue + record->queueCount); }
    void drain() { render()->commit(); }

    // Both ends are included: range(56, 70) holds 15 numbers.
    static std::set<uint32_t> range(uint32_t first, uint32_t last)
    {
        std::set<uint32_t> out;
        for (uint32_t i = first; i <= last; ++i) out.insert(i);
        return out;
    }

    tRenderFixture fx;
    cFakeShader shader;
    tShaderRenderData* record = nullptr;
};

// Four corners of a unit square. All indices are 0 because the recording tests look at counts and
// calls, not at the picture.
void triangleList(cTestGeometry& g, uint32_t indexCount)
{
    g.vertexCount = 4;
    g.positions = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
    g.indices.assign(indexCount, 0);
}

} // namespace

TEST_F(RenderDraw, StreamsFollowTheDeviceRecordAndTheErrorGeometryStandsIn)
{
    cTestGeometry a, b, unbound, errorGeometry;
    triangleList(a, 6);
    triangleList(b, 6);
    triangleList(unbound, 6);
    triangleList(errorGeometry, 3);
    render()->bindGeometry(&a);
    render()->bindGeometry(&b);
    render()->bindGeometry(&errorGeometry);
    setKernelService(ClassID::ERROR_GEOMETRY, &errorGeometry);

    rec().clear();
    render()->setGeometry(&a);
    EXPECT_EQ(rec().count("SetVertexDeclaration("), 1u);
    EXPECT_EQ(rec().count("SetIndices("), 1u);
    EXPECT_EQ(rec().count("SetStreamSource(0, "), 1u);
    // The current geometry again issues nothing and the other one issues its stream, so two calls
    // bring the count from 1 to 2.
    render()->setGeometry(&a);
    render()->setGeometry(&b);
    EXPECT_EQ(rec().count("SetStreamSource(0, "), 2u);

    // No record of its own: the error geometry's streams, not re-issued for the error geometry itself.
    render()->setGeometry(&unbound);
    // The unbound geometry made the renderer set the error geometry's stream: the third call.
    EXPECT_EQ(rec().count("SetStreamSource(0, "), 3u);
    render()->setGeometry(&errorGeometry);
    EXPECT_EQ(rec().count("SetStreamSource(0, "), 3u);
    render()->setGeometry(nullptr);
    render()->setGeometry(&errorGeometry);
    // Setting null in between made the renderer forget what was on the device, so the same
    // geometry is issued again.
    EXPECT_EQ(rec().count("SetStreamSource(0, "), 4u);

    // A changed dynamic geometry is uploaded before it becomes current.
    cTestGeometry dynamic;
    triangleList(dynamic, 6);
    dynamic.kind = IGeometry::KIND_DYNAMIC;
    render()->bindGeometry(&dynamic);
    // Marks the vertices as changed after binding. The flag being clear after setGeometry is the
    // sign that the upload took place there.
    dynamic.setStateFlags(uint8_t(dynamic.getStateFlags() | RESOURCE_DIRTY));
    render()->setGeometry(&dynamic);
    EXPECT_FALSE(dynamic.getStateFlags() & RESOURCE_DIRTY);
    // The geometries are locals, so both the renderer and the error service must let go of them
    // before they are unbound and destroyed. The one named unbound is left out below because it
    // was never bound.
    render()->setGeometry(nullptr);
    setKernelService(ClassID::ERROR_GEOMETRY, nullptr);
    for (cTestGeometry* g : {&a, &b, &errorGeometry, &dynamic}) render()->unbindGeometry(g);
}

TEST_F(RenderDraw, MeshDrawsByGeometryKind)
{
    struct tCase {
        const char* name;
        uint32_t kind;
        uint32_t indexCount;
        std::string expected; // empty: nothing drawn
    };
    // In the expected calls, 4 is the triangle list type. Six indices over four vertices give 6 /
    // 3 = 2 triangles, three vertices give 1, and two indices give 2 / 3 = 0, so no call is made.
    const tCase cases[] = {
        {"indexed", IGeometry::KIND_STATIC, 6, "DrawIndexedPrimitive(4, 0, 0, 4, 0, 2)"},
        {"two indices", IGeometry::KIND_STATIC, 2, ""},
        {"non-indexed", IGeometry::KIND_DYNAMIC, 3, "DrawPrimitive(4, 0, 1)"},
        // Four vertices in the buffer cannot hold two triangles of a list.
        {"past the vertex buffer", IGeometry::KIND_DYNAMIC, 6, ""},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.name);
        cTestGeometry g;
        triangleList(g, c.indexCount);
        g.kind = c.kind;
        render()->bindGeometry(&g);
        render()->setGeometry(&g);
        // Binding and setting make calls of their own; clearing here leaves just those of
        // renderMesh.
        rec().clear();
        render()->renderMesh();
        if (c.expected.empty()) {
            // The prefix matches both DrawPrimitive and DrawIndexedPrimitive.
            EXPECT_EQ(rec().count("Draw"), 0u);
        } else {
            EXPECT_TRUE(rec().contains(c.expected)) << (rec().calls.empty() ? "" : rec().calls.front());
        }
        render()->unbindGeometry(&g);
    }
    // Without any device record nothing is drawn.
    cTestGeometry unbound;
    triangleList(unbound, 6);
    render()->setGeometry(&unbound);
    rec().clear();
    render()->renderMesh();
    // There is no error geometry registered in this test, so nothing can stand in for the missing
    // record.
    EXPECT_EQ(rec().count("Draw"), 0u);
    render()->setGeometry(nullptr);
}

TEST_F(RenderDraw, DebugLinesAreDrawnInBatchesOfTheVertexBuffer)
{
    // 1,000 lines through a vertex buffer of 256 points: batches of 128.
    cTestGeometry g;
    g.kind = IGeometry::KIND_DYNAMIC;
    g.vertexCount = 256;
    // Counts lines, not points: 1,000 lines need the 2,000 positions allocated below, far more
    // than the 256 vertices of the device buffer.
    g.count0 = 1000;
    g.setFloats = {4};
    g.positions.resize(2000 * 3);
    // Each float holds its own index, so point n has x = 3n, y = 3n + 1 and z = 3n + 2, and a
    // vertex read back tells which point it was.
    for (size_t i = 0; i < g.positions.size(); ++i) g.positions[i] = float(i);
    g.sets = {std::vector<float>(256 * 4, 0.5f)};
    render()->bindGeometry(&g);
    auto* data = static_cast<tGeometryRenderData*>(g.getRenderData());
    ASSERT_NE(data, nullptr);
    // Three position floats and the one set of four colour floats: 7 x 4 = 28 bytes.
    ASSERT_EQ(data->stride, 28u);
    render()->setGeometry(&g);
    rec().clear();
    render()->doRenderIntermediate();
    // A buffer of 256 points holds 128 lines, and 1,000 = 7 x 128 + 104. Type 2 is the line list.
    // Each batch draws from vertex 0, since the buffer is refilled for each one.
    std::vector<std::string> expected(7, "DrawPrimitive(2, 0, 128)");
    expected.push_back("DrawPrimitive(2, 0, 104)");
    EXPECT_EQ(rec().matching("DrawPrimitive("), expected);

    // The last batch starts with point 1,792: x, y, z, then the colour.
    float vertex[7] = {};
    void* locked = nullptr;
    // Reads the buffer after the last draw, so it holds the eighth batch. Seven full batches of
    // 256 points came before it, hence point 1,792 and x = 5,376.
    ASSERT_EQ(data->vertexBuffer->Lock(0, 0, &locked, 0), D3D_OK);
    std::memcpy(vertex, locked, sizeof(vertex));
    data->vertexBuffer->Unlock();
    EXPECT_FLOAT_EQ(vertex[0], 1792.0f * 3);
    EXPECT_FLOAT_EQ(vertex[2], 1792.0f * 3 + 2);
    EXPECT_FLOAT_EQ(vertex[3], 0.5f);
    EXPECT_FLOAT_EQ(vertex[6], 0.5f);
    render()->setGeometry(nullptr);
    render()->unbindGeometry(&g);
}

TEST_F(RenderDraw, LightSetFillsTheSpecularAndDistantGroups)
{
    activate();
    // One specular light and three plain ones, each with its own grey. The first set uses the
    // specular light and two plain ones, the later set only plain ones.
    cTestLight specular(1, 0.1f), second(0, 0.2f), third(0, 0.3f), fourth(0, 0.4f);
    cTestLightSet set;
    set.distant[0] = &specular;
    set.distant[1] = &second;
    set.distant[2] = &third;
    set.nLight = 3;
    render()->setLightData(&set);
    // Constants 66 to 68 hold the specular light's direction, position and energy, as
    // LightValuesReachTheVertexRegisters reads them back. 44 is the visibility, which is queued
    // even with no set at all.
    std::set<uint32_t> expected = range(56, 70);
    expected.insert({1, 2, 44});
    EXPECT_EQ(queued(), expected);

    // The same set again does nothing.
    drain();
    render()->setLightData(&set);
    EXPECT_EQ(record->queueCount, 0u);

    // Three lights that are not specular: the third has no constants.
    cTestLightSet others;
    others.distant[0] = &second;
    others.distant[1] = &third;
    others.distant[2] = &fourth;
    others.nLight = 3;
    // Going through null makes the next set count as a first one. With a set current, only changed
    // values would be queued, and the check for missing constants would prove little.
    render()->setLightData(nullptr);
    drain();
    render()->setLightData(&others);
    // Without a specular light its direction, 66, must not be queued, while 65, just below it,
    // still is.
    EXPECT_EQ(queued().count(66), 0u);
    EXPECT_EQ(queued().count(65), 1u);

    // No set: visibility 1.
    drain();
    render()->setLightData(nullptr);
    // Only the visibility is left to write when the lights are taken away.
    EXPECT_EQ(queued(), std::set<uint32_t>{44});
}

TEST_F(RenderDraw, ChangedFirstPointLightRefreshesOnlyTheSharedColour)
{
    activate();
    // The two lights have the same matrix, attenuation and energy, and differ in colour alone.
    cTestLight p1(0, 0.1f), p2(0, 0.2f);
    cTestLightSet first, second;
    first.point[0] = &p1;
    first.nPointLight = 1;
    second.point[0] = &p2;
    second.nPointLight = 1;
    render()->setLightData(&first);
    // The first set has nothing to compare with, so all the point light's constants and the
    // visibility are queued.
    EXPECT_EQ(queued(), (std::set<uint32_t>{6, 9, 10, 11, 18, 44}));
    drain();
    // With a set current, only values that change are stored and queued.
    render()->setLightData(&second);
    // Attenuation, position and visibility are equal in both sets and stay out of the queue; the
    // single entry left is 18.
    EXPECT_EQ(queued(), std::set<uint32_t>{18});
}

TEST_F(RenderDraw, LightValuesReachTheVertexRegisters)
{
    cTestShader lit;
    // A real shader, compiled for the test, because the fake one has no handles and nothing would
    // reach the device. The vertex code uses all four constants, since the compiler drops those
    // that do not affect the output.
    lit.source = R"(
float4 specularLightVector;
float4 specularLightPosition;
float specularLightEnergy;
float4 pointLight1Color;
#ifdef VERTEX_SHADER
float4 main(float4 p : POSITION) : POSITION
{
    return p * specularLightEnergy + specularLightVector + specularLightPosition + pointLight1Color;
}
#endif
#ifdef PIXEL_SHADER
float4 main() : COLOR { return float4(1, 1, 1, 1); }
#endif
)";
    render()->bindShader(&lit);
    auto* data = static_cast<tShaderRenderData*>(lit.getRenderData());
    ASSERT_NE(data, nullptr);
    // A handle shows that the constant was found in the compiled shader; the lookups below would
    // fail without it.
    ASSERT_NE(data->handles[66], nullptr);
    render()->setShader(&lit);
    cTestLight sun(1), lamp(0, 0.75f);
    // Each element equals its index, so a row can be read from the result: row 1 is 4, 5, 6 and
    // row 3 is 12, 13, 14. Their last elements, 7 and 15, are replaced by 0 in the constants.
    for (int i = 0; i < 16; ++i) sun.matrix[i] = float(i);
    sun.energy = 3.0f;
    cTestLightSet set;
    set.distant[0] = &sun;
    set.nLight = 1;
    set.point[0] = &lamp;
    set.nPointLight = 1;
    render()->setLightData(&set);
    // setLightData only queues the values; commit writes them to the device's registers.
    render()->commit();
    // Looks up the register the compiler chose for a constant and reads it from the device, so the
    // test does not depend on how registers are assigned.
    auto registerOf = [&](uint32_t constant) {
        D3DXCONSTANT_DESC desc{};
        UINT count = 1;
        data->vertexTable->GetConstantDesc(data->handles[constant], &desc, &count);
        float v[4] = {};
        fx.device()->GetVertexShaderConstantF(desc.RegisterIndex, v, 1);
        return std::vector<float>(v, v + 4);
    };
    // Direction: the second row; position: the fourth.
    EXPECT_EQ(registerOf(66), (std::vector<float>{4, 5, 6, 0}));
    EXPECT_EQ(registerOf(67), (std::vector<float>{12, 13, 14, 0}));
    // Energy is a single float, so just the first component of its register has a meaning.
    EXPECT_FLOAT_EQ(registerOf(68)[0], 3.0f);
    EXPECT_FLOAT_EQ(registerOf(10)[0], 0.75f);
    // The shader is a local: it is taken off the renderer before its device data is released.
    render()->setShader(nullptr);
    render()->unbindShader(&lit);
}

TEST_F(RenderDraw, ShaderOnlyDataWithoutAShaderIsReported)
{
    ISkinData skin;
    IDamageData damage;
    IUvData uv;
    cTestHistory history;
    LogScope log;
    render()->setSkinData(&skin);
    render()->setDamageData(&damage);
    render()->setUvData(&uv);
    render()->setHistoryComponent(&history);
    // One report for each of the four setters. The count is taken before the calls with null that
    // follow.
    EXPECT_EQ(log->count("activeMaterialData.shader != NULL"), 4u);
    // The renderer outlives the data in this test body, so its pointers to the locals are cleared.
    render()->setSkinData(nullptr);
    render()->setDamageData(nullptr);
    render()->setUvData(nullptr);
    render()->setHistoryComponent(nullptr);
}

TEST_F(RenderDraw, SkinDamageAndUvAreQueuedOnChange)
{
    activate();
    ISkinData skin;
    IDamageData damage;
    IUvData uv;
    render()->setSkinData(&skin);
    render()->setDamageData(&damage);
    render()->setUvData(&uv);
    // One constant for each kind of data: 46 for skin, 88 for the damage weights, 95 for the UV
    // offset.
    EXPECT_EQ(queued(), (std::set<uint32_t>{46, 88, 95}));
    drain();
    render()->setSkinData(&skin);
    render()->setDamageData(&damage);
    // The same pointers again queue nothing. UV data is left out of this repeat.
    EXPECT_EQ(record->queueCount, 0u);
    // Null: nothing for skin and damage, zeros for the UV offset.
    render()->setSkinData(nullptr);
    render()->setDamageData(nullptr);
    render()->setUvData(nullptr);
    // Clearing the UV data must write zeros, or the next draw would keep the old offset. Skin and
    // damage leave their constants as they are.
    EXPECT_EQ(queued(), std::set<uint32_t>{95});
}

TEST_F(RenderDraw, DamageCountBeyondItsWeightsUploadsOnlyTheWeights)
{
    cTestShader damaged;
    // Using element 39 makes the compiler keep the array up to its last element, so the final
    // weight has a register to read.
    damaged.source = R"(
float damageWeights[40];
#ifdef VERTEX_SHADER
float4 main(float4 p : POSITION) : POSITION { return p * damageWeights[0] * damageWeights[39]; }
#endif
#ifdef PIXEL_SHADER
float4 main() : COLOR { return float4(1, 1, 1, 1); }
#endif
)";
    render()->bindShader(&damaged);
    auto* data = static_cast<tShaderRenderData*>(damaged.getRenderData());
    ASSERT_NE(data, nullptr);
    ASSERT_NE(data->handles[88], nullptr);
    render()->setShader(&damaged);
    IDamageData damage;
    // Weight i is i + 1, so the last one, at index 39, is 40.
    for (int i = 0; i < 40; ++i) damage.weights[i] = float(i + 1);
    // Far more than the 40 weights that exist. The upload has to be cut to 40, or it would read
    // past the array.
    damage.nWeight = 255;
    render()->setDamageData(&damage);
    render()->commit();
    D3DXCONSTANT_DESC desc{};
    UINT count = 1;
    data->vertexTable->GetConstantDesc(data->handles[88], &desc, &count);
    float v[4] = {};
    // Each element of a float array takes a whole register, so element 39 is 39 registers after
    // the first, with its value in the first component.
    fx.device()->GetVertexShaderConstantF(desc.RegisterIndex + 39, v, 1);
    EXPECT_FLOAT_EQ(v[0], 40.0f);
    render()->setDamageData(nullptr);
    render()->setShader(nullptr);
    render()->unbindShader(&damaged);
}

TEST_F(RenderDraw, HistoryComponentSetsStencilPreviousWorldAndMatrices)
{
    activate();
    cTestHistory history;
    history.stencil = 5;
    history.recorded = 2.0f;
    render()->setHistoryComponent(&history);
    // The count is the highest id used plus one: id 5 needs matrices 0 to 5, which makes 6.
    EXPECT_EQ(render()->getMotionBlurMatricesInUse(), 6u);
    EXPECT_FLOAT_EQ(render()->getStencilValue(), 5.0f);
    EXPECT_FLOAT_EQ(render()->getPreviousWorld().m[2][1], 2.0f);
    // The two constants this component changes: the stencil value and the previous world matrix.
    EXPECT_EQ(queued(), (std::set<uint32_t>{47, 85}));
    // A smaller id keeps the count.
    history.stencil = 2;
    render()->setHistoryComponent(&history);
    // Id 2 would need just 3 matrices. The count must not shrink, because matrices up to id 5 are
    // already in use.
    EXPECT_EQ(render()->getMotionBlurMatricesInUse(), 6u);

    // Ids from 30 on have no matrix.
    history.stencil = 30;
    {
        LogScope log;
        render()->setHistoryComponent(&history);
        EXPECT_TRUE(log->contains("stencilID < MAX_MOTION_BLUR_MATRICES"));
    }
    // The refused id leaves the count at 6; taking 30 would have raised it to 31, beyond the
    // matrices there are.
    EXPECT_EQ(render()->getMotionBlurMatricesInUse(), 6u);

    // None: the previous world is this draw's world, stencil 0.
    Matrix4 placed = Matrix4::translation(Vector3(1, 2, 3));
    // The world matrix must be set before the history is cleared, because that call copies it as
    // the previous world. Translation is in row 3, so m[3][1] is the y of 2.
    render()->setWorldMatrix(&placed);
    render()->setHistoryComponent(nullptr);
    EXPECT_FLOAT_EQ(render()->getPreviousWorld().m[3][1], 2.0f);
    EXPECT_FLOAT_EQ(render()->getStencilValue(), 0.0f);
    // A null world matrix is the identity.
    render()->setWorldMatrix(nullptr);
    EXPECT_FLOAT_EQ(render()->getWorld().m[3][1], 0.0f);
    // The diagonal is checked as well, since an all-zero matrix would pass the translation check
    // alone.
    EXPECT_FLOAT_EQ(render()->getWorld().m[1][1], 1.0f);
}

TEST_F(RenderDraw, QueryPassSetsItsStreamOnceUntilItEnds)
{
    rec().clear();
    // Two calls with the same query: the first sets up the pass, the second finds it running and
    // leaves the stream alone.
    render()->setQuery(5);
    render()->setQuery(5);
    EXPECT_EQ(rec().count("SetStreamSource(0, "), 1u);
    EXPECT_TRUE(rec().contains("SetVertexShader(null)"));
    // Ending the pass forgets its stream, so starting the same query again must issue it a second
    // time.
    render()->setQuery(IRender::NO_QUERY);
    render()->setQuery(5);
    EXPECT_EQ(rec().count("SetStreamSource(0, "), 2u);
    render()->setQuery(IRender::NO_QUERY);
}

TEST_F(RenderDraw, GradientTableIsUploadedWhole)
{
    cTestShader noise;
    // Naming the first and the last entry keeps all 24 in the compiled shader.
    noise.source = R"(
float4 gradTable[24];
#ifdef VERTEX_SHADER
float4 main(float4 p : POSITION) : POSITION { return p + gradTable[0] + gradTable[23]; }
#endif
#ifdef PIXEL_SHADER
float4 main() : COLOR { return float4(1, 1, 1, 1); }
#endif
)";
    render()->bindShader(&noise);
    auto* data = static_cast<tShaderRenderData*>(noise.getRenderData());
    ASSERT_NE(data, nullptr);
    // This 23 is the number of the constant; the 23 added to the register further down is the last
    // row of the table. They are equal by chance.
    ASSERT_NE(data->handles[23], nullptr);
    render()->setShader(&noise);
    // The test sets no value itself: making the shader active is enough to have the table queued
    // for this commit.
    render()->commit();
    D3DXCONSTANT_DESC desc{};
    UINT count = 1;
    data->vertexTable->GetConstantDesc(data->handles[23], &desc, &count);
    float last[4] = {};
    fx.device()->GetVertexShaderConstantF(desc.RegisterIndex + 23, last, 1);
    // The last of the 24 rows. A table cut short would leave other values in this register.
    EXPECT_EQ(std::vector<float>(last, last + 4), (std::vector<float>{0.2519f, 0.3711f, 0.8351f, 0.4061f}));
    render()->setShader(nullptr);
    render()->unbindShader(&noise);
}

// Screen quads and the query pass point stream 0 at buffers of their own; the
// mesh drawn next must set its streams again even when it is the mesh drawn
// before them, or it draws from the quad's vertices.
TEST_F(RenderDraw, AMeshSetsItsStreamsAgainAfterEveryOtherUseOfThem)
{
    cTestGeometry mesh;
    triangleList(mesh, 6);
    render()->bindGeometry(&mesh);
    // Needed before createRenderTarget, which obtains its objects through the kernel's factory.
    setKernelFactory(ClassID::RENDER_TARGET, createGenericRenderTarget);
    // A multi-target whose second target fades runs the fade pass when it becomes current.
    std::vector<IRenderTarget*> targets;
    // The first target is the one the others are added to; the last, of type 15, is the fading
    // one. The order in the vector matters for the two addSubRenderTarget calls.
    for (int32_t type : {12, 0, 15}) {
        targets.push_back(render()->createRenderTarget(32, 32, 0, 0, type));
        ASSERT_NE(targets.back(), nullptr);
    }
    targets[0]->addSubRenderTarget(targets[1]);
    targets[0]->addSubRenderTarget(targets[2]);
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(fx.device()->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    // Room for four vertices of a quad: position (3 floats) and one texture coordinate pair (2
    // floats) make 20 bytes, and 4 x 20 = 80.
    IDirect3DVertexBuffer9* quad = nullptr;
    ASSERT_EQ(fx.device()->CreateVertexBuffer(80, D3DUSAGE_WRITEONLY, D3DFVF_XYZ | D3DFVF_TEX1, D3DPOOL_MANAGED, &quad,
                                              nullptr),
              D3D_OK);
    ASSERT_EQ(render()->createVideoTexture(16, 16), D3D_OK);
    std::vector<uint32_t> frame(16 * 16, 0xFF808080);
    const Matrix4 world = Matrix4::identity();
    const Vector4 white(1, 1, 1, 1);
    // The same mesh and world for each draw, so a repeated stream call can come only from what
    // happened in between.
    auto drawMesh = [&] { render()->drawMesh(&world, &white, nullptr, nullptr, nullptr, nullptr, nullptr, &mesh, nullptr); };

    struct tCase {
        const char* name;
        std::function<void()> between;
    };
    const tCase cases[] = {
        {"displayed texture",
         [&] {
             cWin32DX9TextureRenderData data{texture, cWin32DX9TextureRenderData::NORMAL, 0};
             render()->displayTexture(&data, quad);
         }},
        {"video frame", [&] { EXPECT_EQ(render()->renderVideoFrame(frame.data()), D3D_OK); }},
        {"fade pass", [&] { render()->setRenderTarget(targets[0]); }},
        {"occlusion query",
         [&] {
             render()->setQuery(5);
             render()->setQuery(IRender::NO_QUERY);
         }},
    };
    // The first draw makes the mesh current, the step in the middle takes over stream 0, and the
    // second draw must set its streams again.
    for (const tCase& c : cases) {
        drawMesh();
        rec().clear();
        c.between();
        // Makes sure the step really touched stream 0. If it did not, the check after the second
        // draw would be testing nothing.
        ASSERT_GE(rec().count("SetStreamSource(0, "), 1u) << c.name;
        rec().clear();
        drawMesh();
        EXPECT_EQ(rec().count("SetStreamSource(0, "), 1u) << c.name;
        EXPECT_EQ(rec().count("SetVertexDeclaration("), 1u) << c.name;
        EXPECT_EQ(rec().count("DrawIndexedPrimitive("), 1u) << c.name;
    }
    // With nothing between, the device keeps what it has.
    rec().clear();
    drawMesh();
    // The counterpart to the loop: it shows that the renderer does not simply set the streams on
    // each draw.
    EXPECT_EQ(rec().count("SetStreamSource(0, "), 0u);

    // Everything is taken off the renderer before it is destroyed: the mesh before it is unbound,
    // and the current target before the loop destroys the targets.
    render()->setGeometry(nullptr);
    render()->unbindGeometry(&mesh);
    render()->setRenderTarget(nullptr);
    for (IRenderTarget* t : targets) render()->destroyRenderTarget(t);
    quad->Release();
    texture->Release();
}

TEST_F(RenderDraw, ABrightnessRecordGivesTheDrawItsVisibility)
{
    cTestShader flare;
    // The visibility is declared and used in the pixel shader alone, so its register is looked up
    // in the pixel table, not in the vertex table.
    flare.source = R"(
#ifdef VERTEX_SHADER
float4 main(float4 p : POSITION) : POSITION { return p; }
#endif
#ifdef PIXEL_SHADER
float visibility;
float4 main() : COLOR { return float4(1, 1, 1, 1) * visibility; }
#endif
)";
    render()->bindShader(&flare);
    auto* data = static_cast<tShaderRenderData*>(flare.getRenderData());
    ASSERT_NE(data, nullptr);
    ASSERT_NE(data->handles[CONST_VISIBILITY], nullptr);
    D3DXCONSTANT_DESC desc{};
    UINT count = 1;
    ASSERT_EQ(data->pixelTable->GetConstantDesc(data->handles[CONST_VISIBILITY], &desc, &count), D3D_OK);
    // Reads the value the device would use for the next draw, after the commit has written it.
    auto drawnVisibility = [&] {
        float v[4] = {};
        fx.device()->GetPixelShaderConstantF(desc.RegisterIndex, v, 1);
        return v[0];
    };
    render()->setShader(&flare);

    // A flare's component: lights of its own, and the brightness record its
    // owner fades as the sun is hidden. The record wins.
    cTestLightSet lights;
    lights.visibility = 1.0f;
    tDrawParameters brightness;
    cRenderComponent component;
    component.setLightData(&lights);
    // With no brightness record, the component hands out its own lights.
    EXPECT_EQ(component.getDrawLightData(), &lights);
    component.setDrawParameters(&brightness);
    // The record is changed in place and not set again, as its owner would do while fading. The
    // lights stay at 1, so any lower value read back must come from the record.
    for (float visibility : {1.0f, 0.5f, 0.0f}) {
        brightness.visibility = visibility;
        // Each pass starts without a light set (the target's set-up).
        render()->setLightData(nullptr);
        // Commits the visibility of 1 that goes with no light set, so the register does not
        // already hold the previous round's value.
        render()->commit();
        render()->setLightData(component.getDrawLightData());
        render()->commit();
        EXPECT_FLOAT_EQ(drawnVisibility(), visibility);
    }
    // Without the record the lights' visibility holds again.
    component.setDrawParameters(nullptr);
    render()->setLightData(component.getDrawLightData());
    render()->commit();
    // The last round left the register at 0, so reading 1 shows that the lights' own value was
    // written again.
    EXPECT_FLOAT_EQ(drawnVisibility(), 1.0f);
    render()->setShader(nullptr);
    render()->unbindShader(&flare);
}

TEST_F(RenderDraw, QueuedDebugLinesOfAnIntermediateRenderReachTheDevice)
{
    cIntermediateRenderManager manager;
    IIntermediateRender* debug = manager.createIntermediateRender();
    ASSERT_NE(debug, nullptr);
    debug->setName("PhysicsInteremdiateRender");
    IIntermediateLineObject* lines = debug->getLineObject();
    // The line object is created once and handed out again on later calls; a fresh one each time
    // would lose the queued lines.
    ASSERT_EQ(lines, debug->getLineObject());
    lines->setColor(1.0f, 1.0f, 0.0f, 1.0f);
    // More lines than one vertex buffer holds: the last batch carries the rest.
    for (int i = 0; i < 130; ++i) lines->addLine(Vector4(float(i), 0, 0, 1), Vector4(float(i), 1, 2, 1));
    auto* geometry = static_cast<cIntermediateLineObject*>(lines);
    render()->bindGeometry(geometry);
    ASSERT_NE(geometry->getRenderData(), nullptr);
    render()->setGeometry(geometry);
    rec().clear();
    render()->doRenderIntermediate();
    // 130 lines make one full batch of 128 and a rest of 2, both drawn from vertex 0 of the same
    // buffer.
    EXPECT_EQ(rec().matching("DrawPrimitive("),
              (std::vector<std::string>{"DrawPrimitive(2, 0, 128)", "DrawPrimitive(2, 0, 2)"}));

    // The second batch starts with line 128: its first point, then the colour.
    auto* data = static_cast<tGeometryRenderData*>(geometry->getRenderData());
    // Three position floats followed by four colour floats.
    float vertex[7] = {};
    void* locked = nullptr;
    ASSERT_EQ(data->vertexBuffer->Lock(0, 0, &locked, 0), D3D_OK);
    std::memcpy(vertex, locked, sizeof(vertex));
    data->vertexBuffer->Unlock();
    // x was set to the line's number, so 128 is the first line after the full batch. Floats 3 and
    // 5 are red and blue of the yellow set before the lines were added.
    EXPECT_FLOAT_EQ(vertex[0], 128.0f);
    EXPECT_FLOAT_EQ(vertex[3], 1.0f);
    EXPECT_FLOAT_EQ(vertex[5], 0.0f);

    // A cleared list draws nothing until lines are queued again.
    lines->clear();
    rec().clear();
    render()->doRenderIntermediate();
    EXPECT_EQ(rec().count("DrawPrimitive("), 0u);
    // The geometry belongs to the intermediate render, so the renderer lets go of it before the
    // manager releases its owner.
    render()->setGeometry(nullptr);
    render()->unbindGeometry(geometry);

    EXPECT_EQ(manager.getNIntermediateRender(), 1u);
    EXPECT_STREQ(manager.getIntermediateRender(0)->getName(), "PhysicsInteremdiateRender");
    manager.releaseIntermediateRender(debug);
    // A second release of the same pointer must find nothing to remove and leave the count at 0.
    manager.releaseIntermediateRender(debug);
    EXPECT_EQ(manager.getNIntermediateRender(), 0u);
}
