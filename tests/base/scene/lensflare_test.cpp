/*
 * Covers two ways of showing a sun flare: an emitter whose four flares are placed and faded by a
 * native script, and a sun object that fades its own flare billboard. The emitter tests run the
 * script by hand: init, fill in the record shared with the script, step, then read the geometry
 * and draw record. The sun tests call resolve instead. In both, the clock step sets how far a fade
 * moves per call, render.visible gives the answer of the visibility query, and the recorded render
 * calls show when the query vertex is added, moved or removed.
 */
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/resource/spritegeometry.h"
#include "base/scene/lensflare.h"
#include "base/scene/sunobject.h"
#include "emittertestsupport.h"
#include "implementation/render/icamera.h"
#include "support/logcapture.h"
#include "support/nullrendertarget.h"
#include "support/stillcamera.h"

namespace {

using cStillCamera = tStillCamera<>;

class LensFlare : public EmitterFixture {
protected:
    // The record is looked up by the name of its registered struct, and the cast does not check
    // the type. The layout therefore has to agree with the description, which
    // StructDescriptionMatchesTheRecord compares member by member.
    tLensFlareScriptRecord* recordOf(cLensFlareParticleEmitter* emitter)
    {
        return static_cast<tLensFlareScriptRecord*>(
            emitter->getScriptComponent()->getEnvironment()->getParameter("cLensFlareScriptNativeStruct"));
    }
    IScript* scriptOf(cLensFlareParticleEmitter* emitter)
    {
        return emitter->getScriptComponent()->getResource()->getScript();
    }
    IScriptEnvironment* environmentOf(cLensFlareParticleEmitter* emitter)
    {
        return emitter->getScriptComponent()->getEnvironment();
    }
};

} // namespace

TEST_F(LensFlare, StructDescriptionMatchesTheRecord)
{
    cLensFlareParticleEmitter first, second;
    auto* structs = kernelService<cNativeStructContainer>(ClassID::NATIVE_STRUCT_CONTAINER);
    INativeStruct* description = structs->getStruct("cLensFlareScriptNativeStruct");
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(description->getStructSize(), sizeof(tLensFlareScriptRecord));
    // Registered once: three test structs and this one.
    EXPECT_EQ(structs->getCount(), 3u);
    // The members before the first pointer keep their places.
    EXPECT_STREQ(description->getMemberName(0), "queryID");
    EXPECT_EQ(description->getMemberOffset(0), 0u);
    // offsetof and sizeof take the expected values from the compiler, so the pointer members hold
    // at any pointer width. The 16 bytes of each scale are four floats, one per flare.
    const struct {
        const char* name;
        size_t offset, size;
    } members[] = {
        {"sunWorldMatrix", offsetof(tLensFlareScriptRecord, sunWorldMatrix), sizeof(float*)},
        {"numParticlesPtr", offsetof(tLensFlareScriptRecord, numParticlesPtr), sizeof(uint32_t*)},
        {"imageScale", offsetof(tLensFlareScriptRecord, imageScale), 16},
        {"lengthScale", offsetof(tLensFlareScriptRecord, lengthScale), 16},
    };
    // Members are searched by name, so their index is free to change. Without the found flag a
    // missing name would pass, because no comparison would run for it.
    for (const auto& m : members) {
        bool found = false;
        for (uint16_t i = 0; i < description->getNMember(); ++i) {
            if (std::strcmp(description->getMemberName(i), m.name) != 0) continue;
            found = true;
            EXPECT_EQ(description->getMemberOffset(i), m.offset) << m.name;
            EXPECT_EQ(description->getMemberSize(i), m.size) << m.name;
        }
        EXPECT_TRUE(found) << m.name;
    }
}

TEST_F(LensFlare, EmitterWiresScriptSpritesAndDrawRecord)
{
    cLensFlareParticleEmitter emitter;
    EXPECT_EQ(emitter.classId, ClassID::PARTICLE_EMITTER_OLD);
    cKeepingRenderComponent* renderComponent = renderOf(emitter.getObject());
    ASSERT_NE(renderComponent, nullptr);
    EXPECT_STREQ(renderComponent->getName(), "lensFlareParticleEmitter renderComponent");
    EXPECT_EQ(renderComponent->draw, emitter.getDrawRecord());
    EXPECT_FLOAT_EQ(emitter.getDrawRecord()->visibility, 1.0f);
    EXPECT_STREQ(shaderNameOf(emitter.getMaterial()), "flare");
    EXPECT_EQ(emitter.getMaterial()->getRenderState(), 16u);
    EXPECT_EQ(renderComponent->lod->getGeometry(LOD_KEY_DEFAULT), emitter.getGeometry());
    EXPECT_EQ(emitter.getObject()->getComponent(OBJECT_SCRIPT_COMPONENT), emitter.getScriptComponent());
    EXPECT_STREQ(emitter.getScriptComponent()->getName(), "LensFlare ScriptComponent");

    tLensFlareScriptRecord* s = recordOf(&emitter);
    // 255 stands for no query: WithoutAQueryTheFlaresReadAsHidden leaves it in place and expects
    // no render call.
    EXPECT_EQ(s->queryID, 255);
    // The record points into the draw record and the geometry instead of holding copies, so what
    // the script writes in a step is what the render component draws.
    EXPECT_EQ(s->visibility, &emitter.getDrawRecord()->visibility);
    EXPECT_EQ(static_cast<void*>(s->particlePos), emitter.getGeometry()->positions);
    EXPECT_EQ(s->numParticlesPtr, emitter.getGeometry()->getSpriteCountPointer());

    // Four sprites, one quarter of the texture each, left to right.
    scriptOf(&emitter)->init(environmentOf(&emitter));
    EXPECT_EQ(emitter.getGeometry()->nSprite, 4u);
    for (int i = 0; i < 4; ++i) {
        const float* uv = emitter.getGeometry()->uvs + i * 8;
        // Eight floats are four corners of u and v, the right edge before the left and v 1 before
        // v 0. Sprite 1 reads 0.5 1, 0.5 0, 0.25 1, 0.25 0.
        const float expected[8] = {0.25f * float(i + 1), 1, 0.25f * float(i + 1), 0, 0.25f * float(i), 1,
                                   0.25f * float(i), 0};
        for (int k = 0; k < 8; ++k) EXPECT_FLOAT_EQ(uv[k], expected[k]) << "sprite " << i << " value " << k;
    }

    // A failed assert is logged and the test runs on, so a refused call is recognised by the text
    // it leaves here.
    LogScope log;
    emitter.setTexture(nullptr);
    EXPECT_TRUE(log->contains("textureName != NULL"));
    emitter.setTexture("flare.tga");
    ASSERT_EQ(emitter.getMaterial()->getNTexture(), 1);
    // The material takes one texture through this setter; a second call is refused and the count
    // stays at 1.
    emitter.setTexture("other.tga");
    EXPECT_TRUE(log->contains("material->getTextureNumber() == 0"));
    EXPECT_EQ(emitter.getMaterial()->getNTexture(), 1);
    // Cleared so that the count below covers just the two null calls.
    log->clear();
    emitter.setControlScript(nullptr);
    emitter.setDepthRenderTarget(nullptr);
    EXPECT_EQ(log->count("ASSERT FAILED"), 2u);
    EXPECT_EQ(scriptOf(&emitter)->getBlocker(0), SCRIPT_DEPENDENCY_TIMER);
    EXPECT_EQ(scriptOf(&emitter)->getDependent(0), SCRIPT_DEPENDENCY_OWNER);
    scriptOf(&emitter)->getBlocker(1);
    scriptOf(&emitter)->getDependent(1);
    EXPECT_TRUE(log->contains("nBlocker >= index"));
    EXPECT_TRUE(log->contains("nDependent >= index"));
}

TEST_F(LensFlare, StepPlacesFlaresAlongTheSunAxisAndFades)
{
    cLensFlareParticleEmitter emitter;
    IScript* script = scriptOf(&emitter);
    IScriptEnvironment* environment = environmentOf(&emitter);
    script->init(environment);
    tLensFlareScriptRecord* s = recordOf(&emitter);
    float sun[16];
    // The sun is 5 units from the origin, so the axis towards it is (3/5, 4/5), the 0.6 and 0.8
    // expected below.
    storeMatrix4(Matrix4::translation(Vector3(3, 4, 0)), sun);
    cStillCamera camera, hud;
    // The record keeps the address of the matrix, so a later write to sun moves the sun without
    // setting this again.
    s->sunWorldMatrix = sun;
    s->camera = &camera;
    s->queryID = 7;
    // lengthScale is the distance along the axis and imageScale the size. Flare 2 lands at 20 *
    // 0.6 = 12 and 20 * 0.8 = 16 with size 3.
    for (int i = 0; i < 4; ++i) {
        s->imageScale[i] = float(i + 1);
        s->lengthScale[i] = 10.0f * float(i);
    }
    clock->step = 0.1f;

    // Without a HUD camera nothing moves and nothing fades.
    script->step(environment);
    EXPECT_FLOAT_EQ(emitter.getDrawRecord()->visibility, 1.0f);
    // Index 4 is the x of the second flare. The first has length scale 0, so its x would be 0 even
    // if it had been placed.
    EXPECT_FLOAT_EQ(emitter.getGeometry()->positions[4], 0.0f);
    EXPECT_EQ(render.count("refreshQueryVertex 7 3 4 0"), 0u);

    // Identity cameras: the HUD lies one unit ahead of the origin and the axis points at the sun.
    s->hudCamera = &hud;
    script->step(environment);
    // The fade runs at 2 per second, so a step of 0.1 takes 0.2 off the starting 1.
    EXPECT_NEAR(emitter.getDrawRecord()->visibility, 0.8f, 1e-5f) << "hidden: fades out";
    const float* p = emitter.getGeometry()->positions;
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(p[i * 4 + 0], 10.0f * float(i) * 0.6f, 1e-2f) << i;
        EXPECT_NEAR(p[i * 4 + 1], 10.0f * float(i) * 0.8f, 1e-2f) << i;
        EXPECT_NEAR(p[i * 4 + 2], 1.0f, 1e-5f) << i;
        // Rotation comes first, then the two sizes, both taken from imageScale.
        const float* rotSize = emitter.getGeometry()->rotationSizes + i * 4;
        EXPECT_FLOAT_EQ(rotSize[0], 0.0f);
        EXPECT_FLOAT_EQ(rotSize[1], float(i + 1));
        EXPECT_FLOAT_EQ(rotSize[2], float(i + 1));
    }
    EXPECT_EQ(render.count("refreshQueryVertex 7 3 4 0"), 1u);

    // The query moves only when the sun does.
    render.visible = true;
    script->step(environment);
    // One visible step gives back the 0.2 lost before, from 0.8 to 1.
    EXPECT_NEAR(emitter.getDrawRecord()->visibility, 1.0f, 1e-5f);
    EXPECT_EQ(render.count("refreshQueryVertex 7 3 4 0"), 1u);
    // Element 14 is the z of the translation, so the sun moves from (3, 4, 0) to (3, 4, 2).
    sun[14] = 2.0f;
    script->step(environment);
    EXPECT_EQ(render.count("refreshQueryVertex 7 3 4 2"), 1u);
    // The fade already stood at 1, so without an upper limit this step would have reached 1.2.
    EXPECT_LE(emitter.getDrawRecord()->visibility, 1.0f);

    // A script count beyond the four flares reaches no further than the scales do.
    *s->numParticlesPtr = 1000;
    script->step(environment);
    // This is the z of a fifth sprite. A placed flare would have z 1 there, so 0 shows that the
    // step left it alone.
    EXPECT_FLOAT_EQ(emitter.getGeometry()->positions[4 * 4 + 2], 0.0f);
    *s->numParticlesPtr = 4;
}

TEST_F(LensFlare, SunFadesItsFlareWithTheQuery)
{
    // Allocated with new because the test releases the sun itself and then checks the calls made
    // by its destruction.
    auto* sun = new cSunObject();
    EXPECT_STREQ(sun->getName(), "Sun Object");
    // Child, draw record, billboard and material go by one index: 0 is the glow, 1 the flare. Each
    // billboard is a quad of 4 vertices and 6 indices.
    for (uint8_t i = 0; i < cSunObject::NUM_CHILDS; ++i) {
        IObject* child = sun->getChild(i);
        ASSERT_NE(child, nullptr);
        cKeepingRenderComponent* r = renderOf(child);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->draw, sun->getDrawRecord(i));
        EXPECT_EQ(r->lod->getGeometry(LOD_KEY_DEFAULT), sun->getBillboard(i));
        EXPECT_EQ(r->lod->getMaterial(LOD_KEY_DEFAULT), sun->getMaterial(i));
        EXPECT_EQ(sun->getBillboard(i)->getBufferLength(IGeometry::POSITION_BUFFER), 4u);
        EXPECT_EQ(sun->getBillboard(i)->getBufferLength(IGeometry::INDEX_BUFFER), 6u);
    }
    EXPECT_STREQ(shaderNameOf(sun->getMaterial(0)), "additive");
    EXPECT_STREQ(shaderNameOf(sun->getMaterial(1)), "flare");

    // Without a query render target the flare never fades.
    clock->step = 0.1f;
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(sun->resolve());
    EXPECT_FLOAT_EQ(sun->getVisibility(), 1.0f);
    // There is no vertex to refresh yet, but the position is kept: setting a target below adds the
    // vertex at 1 2 3.
    sun->setPosition(Vector4(1, 2, 3, 0));
    EXPECT_EQ(render.count("refreshQueryVertex 7 1 2 3"), 0u);

    cNullRenderTarget target, other;
    sun->setQueryRenderTarget(&target);
    EXPECT_EQ(render.count("addVertexToQuery 1 2 3"), 1u);
    EXPECT_EQ(sun->getQueryId(), 7);
    sun->setQueryRenderTarget(&target);
    EXPECT_EQ(render.count("addVertexToQuery 1 2 3"), 1u) << "the same target again changes nothing";

    // Hidden: from 1 to 0 in half a second, and no further.
    std::vector<float> seen;
    for (int i = 0; i < 6; ++i) {
        sun->resolve();
        seen.push_back(sun->getVisibility());
    }
    // Each resolve takes off 0.2, giving 0.8, 0.6, 0.4, 0.2 and 0; the sixth value shows that the
    // fade stops there.
    EXPECT_NEAR(seen[4], 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(seen[5], 0.0f);
    EXPECT_FLOAT_EQ(sun->getDrawRecord(0)->visibility, 1.0f) << "the glow does not fade";
    render.visible = true;
    // Five resolves are enough to climb back to 1, and the other three must not carry it higher.
    for (int i = 0; i < 8; ++i) sun->resolve();
    EXPECT_FLOAT_EQ(sun->getVisibility(), 1.0f);

    sun->setPosition(Vector4(4, 5, 6, 0));
    EXPECT_EQ(render.count("refreshQueryVertex 7 4 5 6"), 1u);
    // A different target gives up the old query and makes a new one, so one removal is counted and
    // lastTarget changes.
    sun->setQueryRenderTarget(&other);
    EXPECT_EQ(render.count("removeQueryVertex 7"), 1u);
    EXPECT_EQ(render.lastTarget, &other);
    sun->setQueryRenderTarget(nullptr);
    EXPECT_EQ(render.count("removeQueryVertex 7"), 2u);
    EXPECT_EQ(sun->getQueryId(), cSunObject::NO_QUERY);

    // A query is attached again so that the release has one to remove.
    sun->setQueryRenderTarget(&target);
    releaseKernelObject(sun);
    EXPECT_EQ(render.count("removeQueryVertex 7"), 3u) << "the sun lets go of its query";
    EXPECT_EQ(render.count("unbindGeometry"), 2u);
}

TEST_F(LensFlare, SunDirectionScaleAndTextures)
{
    cSunObject sun;
    // The glow child faces along the direction: its z axis becomes the direction.
    float world[16];
    IObject* glow = sun.getChild(0);
    glow->getTransform()->registerUpdatePointer(world, UPDATE_WORLD_MATRIX_FLOATS);
    // The direction has length 2 but the resulting axis, elements 8 to 10, has length 1, so it is
    // normalised.
    sun.setDirection(Vector4(2, 0, 0, 0));
    EXPECT_NEAR(world[8], 1.0f, 1e-5f);
    EXPECT_NEAR(world[0] * world[0] + world[1] * world[1] + world[2] * world[2], 1.0f, 1e-5f);
    // Straight overhead there is no cross product with the up axis; the rotation stays a rotation.
    sun.setDirection(Vector4(0, 1, 0, 0));
    EXPECT_NEAR(world[9], 1.0f, 1e-5f);
    for (float v : world) EXPECT_FALSE(std::isnan(v));
    // world is declared after sun and so goes out of scope first; the transform must drop its
    // address before that.
    glow->getTransform()->unRegisterUpdatePointer(world);

    sun.scaleFlare(1, 3.0f);
    const auto* flare = static_cast<const float*>(sun.getBillboard(1)->getBuffer(IGeometry::POSITION_BUFFER, 0));
    EXPECT_FLOAT_EQ(flare[0], -3.0f);
    EXPECT_FLOAT_EQ(flare[4], 3.0f);
    const auto* glowQuad = static_cast<const float*>(sun.getBillboard(0)->getBuffer(IGeometry::POSITION_BUFFER, 0));
    // Scaling the flare leaves the glow quad at its own size.
    EXPECT_FLOAT_EQ(glowQuad[0], -1.0f);

    LogScope log;
    sun.addTexture(nullptr, 0);
    EXPECT_TRUE(log->contains("texture != NULL"));
    sun.scaleFlare(2, 2.0f);
    EXPECT_TRUE(log->contains("i < NUM_CHILDS"));
}

TEST_F(LensFlare, WithoutAQueryTheFlaresReadAsHidden)
{
    cLensFlareParticleEmitter emitter;
    scriptOf(&emitter)->init(environmentOf(&emitter));
    tLensFlareScriptRecord* s = recordOf(&emitter);
    float sun[16];
    storeMatrix4(Matrix4::translation(Vector3(1, 0, 0)), sun);
    cStillCamera camera, hud;
    s->sunWorldMatrix = sun;
    s->camera = &camera;
    s->hudCamera = &hud;
    render.visible = true; // would answer for any query it were asked about
    clock->step = 0.25f;
    scriptOf(&emitter)->step(environmentOf(&emitter));
    // A step of 0.25 at 2 per second takes off 0.5. Had the query been asked, visible would have
    // kept the value at 1.
    EXPECT_NEAR(emitter.getDrawRecord()->visibility, 0.5f, 1e-5f);
    // The streamed message is evaluated on failure only, so front() is not called on an empty
    // list.
    EXPECT_TRUE(render.calls.empty()) << render.calls.front();
}
