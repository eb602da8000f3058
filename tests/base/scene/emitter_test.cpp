/*
 * Exercises the emitters that turn control script data or added points into renderable geometry.
 * Two ways of feeding geometry are covered: the particle emitter copies a ring of particles out of
 * script-owned arrays on each resolve, while the smoke, spark and skid mark emitters hand the
 * script pointers straight into their buffers. The polygon emitter instead builds ribbons from its
 * own ring of points, where START and END markers delimit the strips. Tests read the script's
 * record and the geometry buffers directly to check both sides. The tests that insert an emitter
 * into a graph also check which links it makes.
 */
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/resource/particlegeometry.h"
#include "base/resource/polygonemittergeometry.h"
#include "base/resource/sparkgeometry.h"
#include "base/resource/spritegeometry.h"
#include "base/scene/particleemitter.h"
#include "base/scene/polygonemitter.h"
#include "emittertestsupport.h"
#include "support/logcapture.h"
#include "support/nullrendertarget.h"

namespace {

using Emitters = EmitterFixture;

// The particle centre of a slot (its first vertex) in the particle geometry.
const float* centreOf(cParticleGeometry* g, uint32_t slot)
{
    // Property buffer 1 holds three floats per vertex, and the vertices of a particle follow each
    // other. With three vertices per particle, slot 5 starts at float 5 * 3 * 3 = 45.
    const auto* centres = static_cast<const float*>(g->getBuffer(IGeometry::PROPERTY_BUFFER, 1));
    return centres + size_t(slot) * g->getVerticesPerParticle() * 3;
}

bool isMarker(const Vector4& p, float marker)
{
    // A marker fills all four components with the same value, so an ordinary point that shares
    // only x does not match. Called with 0 it tests for a cleared slot. Exact comparison is fine
    // because markers are stored, not computed.
    return p.x == marker && p.y == marker && p.z == marker && p.w == marker;
}

} // namespace

TEST_F(Emitters, ParticleEmitterCopiesTheLiveRingEveryPass)
{
    auto* emitter = createKernelObject<cParticleEmitter>(ClassID::PARTICLE_EMITTER);
    ASSERT_NE(emitter, nullptr);
    EXPECT_STREQ(emitter->getObject()->getObjectName(), "ParticleEmitter object");
    cKeepingRenderComponent* render = renderOf(emitter->getObject());
    ASSERT_NE(render, nullptr);
    EXPECT_STREQ(render->getName(), "ParticleEmitter renderComponent");
    cMaterial material;
    emitter->setMaterial(&material);
    // The geometry and the material both sit at the default level of detail, where the render
    // component finds them.
    EXPECT_EQ(render->lod->getGeometry(LOD_KEY_DEFAULT), emitter->getGeometry());
    EXPECT_EQ(render->lod->getMaterial(LOD_KEY_DEFAULT), &material);

    IScriptComponent* script = newControlScript();
    emitter->setControlScript(script);
    tEmitterControlRecord* data = recordOf(script);
    EXPECT_EQ(data->maxNumberOfParticles, 80);
    emitter->getObject()->getTransform()->setPosition(Vector4(1, 2, 3, 0));
    EXPECT_FLOAT_EQ(data->emitterPosition[2], 3.0f) << "the object's position reaches the script";

    // The record only points at these arrays, so they must stay alive for each resolve that has
    // particles to copy.
    Vector4 positions[80], scales[80], colors[80];
    float rotations[80] = {};
    // Each particle's x equals its slot number, so a centre read back shows which slot it was
    // copied from; an untouched slot reads 0.
    for (int i = 0; i < 80; ++i) positions[i] = Vector4(float(i), 0, 0, 0);
    data->particlePositions = positions;
    data->particleScales = scales;
    data->particleColors = colors;
    data->particleZRotations = rotations;

    // Start = end fills nothing.
    data->startIndex = data->endIndex = 5;
    // The position in slot 5 has x = 5, so reading 0 below proves that nothing was copied.
    EXPECT_TRUE(emitter->resolve());
    EXPECT_FLOAT_EQ(centreOf(emitter->getGeometry(), 5)[0], 0.0f);

    // End below start fills both ends of the ring.
    data->startIndex = 70;
    data->endIndex = 10;
    // The end is exclusive: 70 to 10 covers slots 70..79 and 0..9. The checks take the first and
    // last slot of both parts and the two slots just outside, 10 and 69.
    emitter->resolve();
    for (uint32_t slot : {0u, 9u, 70u, 79u}) EXPECT_FLOAT_EQ(centreOf(emitter->getGeometry(), slot)[0], float(slot));
    for (uint32_t slot : {10u, 69u}) EXPECT_FLOAT_EQ(centreOf(emitter->getGeometry(), slot)[0], 0.0f);

    emitter->setParticleMode(1);
    // 240 is 80 particles times three in this mode.
    EXPECT_EQ(emitter->getGeometry()->getBufferLength(IGeometry::POSITION_BUFFER), 240u);

    cRecordingGraph graph;
    emitter->insert(&graph, 1);
    // The emitter is linked ahead of its object and the script ahead of the emitter, so a pass
    // runs script, emitter, object and the emitter sees the data of the same pass.
    EXPECT_TRUE(graph.has(emitter, emitter->getObject()));
    EXPECT_TRUE(graph.has(script, emitter));
    emitter->remove(&graph);
    EXPECT_TRUE(graph.links.empty());

    render->lod->removeLevel(LOD_KEY_DEFAULT); // the material is the test's
    releaseKernelObject(emitter);
    // The qualifier is needed because the local render component hides the fixture's member of the
    // same name. Releasing the emitter must unbind its geometry exactly once.
    EXPECT_EQ(this->render.count("unbindGeometry"), 1u);
    // The script outlives the emitter; the object's transform no longer writes into it.
    EXPECT_FLOAT_EQ(data->emitterPosition[2], 3.0f);
}

TEST_F(Emitters, ParticleEmitterRunsOnAScriptWithoutTheOptionalFields)
{
    auto* emitter = createKernelObject<cParticleEmitter>(ClassID::PARTICLE_EMITTER);
    IScriptComponent* script = newControlScript("tBareControlRecord");
    LogScope log;
    emitter->setControlScript(script);
    // Missing optional fields must pass silently, unlike the missing required fields of the spark
    // emitter in a later test.
    EXPECT_TRUE(log->lines().empty()) << log->all();
    auto* data = recordOf<tBareControlRecord>(script, "tBareControlRecord");
    Vector4 positions[80], scales[80], colors[80];
    float rotations[80] = {};
    positions[3] = Vector4(4, 5, 6, 0);
    *data = tBareControlRecord{3, 4, positions, scales, colors, rotations};
    // The record's range is 3 to 4 with an exclusive end, so slot 3 alone is copied; its y of 5 is
    // what the next check reads.
    emitter->resolve();
    EXPECT_FLOAT_EQ(centreOf(emitter->getGeometry(), 3)[1], 5.0f);
    releaseKernelObject(emitter);
}

TEST_F(Emitters, SmokeAndSparkEmittersHandTheirBuffersToTheScript)
{
    auto* smoke = createKernelObject<cParticleEmitterOld>(ClassID::PARTICLE_EMITTER_OLD);
    ASSERT_NE(smoke, nullptr);
    EXPECT_EQ(smoke->classId, ClassID::PARTICLE_EMITTER_OLD);
    EXPECT_STREQ(shaderNameOf(smoke->getMaterial()), "particle");
    ASSERT_EQ(smoke->getMaterial()->getNTexture(), 1);
    EXPECT_EQ(renderOf(smoke->getObject())->lod->getGeometry(LOD_KEY_DEFAULT), smoke->getGeometry());

    IScriptComponent* script = newControlScript();
    smoke->setControlScript(script);
    tEmitterControlRecord* data = recordOf(script);
    EXPECT_EQ(smoke->getObject()->getComponent(OBJECT_SCRIPT_COMPONENT), script);
    // The script gets the geometry's own arrays and count, so what it writes is in the buffers
    // without a copying step. These pointers are valid only as long as the geometry lives.
    EXPECT_EQ(data->particlePos, smoke->getGeometry()->positions);
    EXPECT_EQ(data->particleColor, smoke->getGeometry()->getBuffer(IGeometry::PROPERTY_BUFFER, 1));
    EXPECT_EQ(data->particleRotSize, smoke->getGeometry()->getBuffer(IGeometry::PROPERTY_BUFFER, 2));
    EXPECT_EQ(data->nParticle, smoke->getGeometry()->getSpriteCountPointer());
    smoke->getObject()->getTransform()->setPosition(Vector4(7, 0, 0, 0));
    // Element 12 is the x of the translation in the object's matrix.
    EXPECT_FLOAT_EQ(data->objectMatrix[12], 7.0f);

    LogScope log;
    smoke->setDepthRenderTarget(nullptr);
    EXPECT_TRUE(log->contains("depthRenderTarget != NULL"));
    // A target without a depth texture is a separate case from a null target: each has its own
    // message, and neither may add a second texture to the material.
    cNullRenderTarget noDepth;
    smoke->setDepthRenderTarget(&noDepth);
    EXPECT_TRUE(log->contains("depthTexture != NULL"));
    EXPECT_EQ(smoke->getMaterial()->getNTexture(), 1);
    releaseKernelObject(smoke);
    EXPECT_EQ(render.count("unbindGeometry"), 1u);

    auto* spark = createKernelObject<cSparkEmitter>(ClassID::SPARK_EMITTER);
    ASSERT_NE(spark, nullptr);
    // The spark emitter's render component carries the polygon emitter's name, so a lookup by this
    // name does not tell the two kinds apart.
    EXPECT_STREQ(spark->getRenderComponent()->getName(), "PolygonEmitter renderComponent");
    auto* sparkRender = dynamic_cast<cKeepingRenderComponent*>(spark->getRenderComponent());
    EXPECT_STREQ(shaderNameOf(sparkRender->lod->getMaterial(LOD_KEY_DEFAULT)), "sparkemitter");
    IScriptComponent* sparkScript = newControlScript();
    spark->setControlScript(sparkScript);
    tEmitterControlRecord* sparkData = recordOf(sparkScript);
    EXPECT_EQ(sparkData->particlePos, spark->getGeometry()->getBuffer(IGeometry::POSITION_BUFFER, 0));
    EXPECT_EQ(sparkData->particleSize, spark->getGeometry()->getBuffer(IGeometry::PROPERTY_BUFFER, 2));
    // The count is handed over as a pointer too, so the script sets how many trail points there
    // are by writing through it.
    EXPECT_EQ(sparkData->particleNum, spark->getGeometry()->getTrailPointCountPointer());
    releaseKernelObject(spark);
}

TEST_F(Emitters, ControlScriptWithoutARequiredFieldIsReported)
{
    auto* spark = createKernelObject<cSparkEmitter>(ClassID::SPARK_EMITTER);
    IScriptComponent* script = newControlScript("tBareControlRecord");
    LogScope log;
    spark->setControlScript(script);
    // Each missing field gets its own message; the first one does not end the search for the
    // others.
    EXPECT_TRUE(log->contains("Control script has no field particlePos"));
    EXPECT_TRUE(log->contains("Control script has no field particleNum"));
    releaseKernelObject(spark);
}

TEST_F(Emitters, PolygonEmitterRingMarkersAndRibbons)
{
    auto* emitter = createKernelObject<cPolygonEmitter>(ClassID::POLYGON_EMITTER);
    ASSERT_NE(emitter, nullptr);
    EXPECT_EQ(emitter->getMaxIndex(), 500u);
    EXPECT_STREQ(emitter->getObject()->getObjectName(), "PolygonEmitter object");
    EXPECT_STREQ(renderOf(emitter->getObject())->getName(), "PolygonEmitter renderComponent");
    cPolygonEmitterGeometry* g = emitter->getGeometry();

    // The first point opens a strip: START at 0, the point at 1, END at 2.
    const Vector4 up(0, 1, 0, 0), white(1, 1, 1, 1);
    // The returned number is the slot of the point, not a count of points. It is 1 for the first
    // because START takes slot 0.
    EXPECT_EQ(emitter->addPoint(Vector4(0, 0, 0, 0), up, white), 1);
    EXPECT_TRUE(isMarker(g->ringPositions[0], cPolygonEmitterGeometry::START));
    EXPECT_TRUE(isMarker(g->ringPositions[2], cPolygonEmitterGeometry::END));
    // A further point takes over the slot of END, and END moves one on. After the three points the
    // ring holds START at 0, points at 1 to 3 and END at 4.
    EXPECT_EQ(emitter->addPoint(Vector4(1, 0, 0, 0), up, white), 2);
    EXPECT_EQ(emitter->addPoint(Vector4(2, 0, 0, 0), up, white), 3);

    // Width 2: one unit to each side of the points.
    emitter->setWidth(2.0f);
    EXPECT_TRUE(emitter->resolve());
    // Three points make two segments, each of two triangles with three indices: 2 * 2 * 3 = 12.
    ASSERT_EQ(g->getBufferLength(IGeometry::INDEX_BUFFER), 12u);
    // The strip runs along x with up along y, so it widens along z. Only the distance is checked,
    // not which side comes first.
    EXPECT_NEAR(std::abs(g->positions[2]), 1.0f, 1e-3f);
    EXPECT_TRUE(g->getStateFlags() & RESOURCE_DIRTY);

    // A second strip starts after the first one's END.
    emitter->beginStrip();
    EXPECT_TRUE(isMarker(g->ringPositions[4], cPolygonEmitterGeometry::END)) << "the first strip stays closed";
    EXPECT_TRUE(isMarker(g->ringPositions[5], cPolygonEmitterGeometry::START));
    // START at 5 leaves the index on 6, the slot right after it.
    EXPECT_EQ(emitter->getCurrentIndex(), 6);

    // Clearing the last point of a strip (END after it) removes both; another point becomes a START.
    emitter->clearPoint(3);
    EXPECT_TRUE(isMarker(g->ringPositions[3], 0.0f));
    EXPECT_TRUE(isMarker(g->ringPositions[4], 0.0f));
    // The slot before the cleared point is emptied as well, so clearing 3 leaves slots 2, 3 and 4
    // all zero.
    EXPECT_TRUE(isMarker(g->ringPositions[2], 0.0f));
    emitter->clearPoint(1);
    // Slot 0 held the old START. It is emptied and slot 1 becomes the START in its place, so the
    // strip begins one slot later.
    EXPECT_TRUE(isMarker(g->ringPositions[0], 0.0f));
    EXPECT_TRUE(isMarker(g->ringPositions[1], cPolygonEmitterGeometry::START));

    LogScope log;
    // Valid slots are 0 to 499. One past the end and a negative index are both refused with the
    // same message, hence the count of two.
    emitter->setPointColor(500, white);
    emitter->clearPoint(-1);
    EXPECT_EQ(log->count("pointIdx < maxIndex"), 2u);
    // A slot can be written directly even though no point was ever added there.
    emitter->setPointPosition(7, Vector4(9, 9, 9, 0));
    EXPECT_FLOAT_EQ(g->ringPositions[7].y, 9.0f);

    cRecordingGraph graph;
    IScriptComponent* script = newControlScript();
    emitter->setControlScript(script);
    emitter->insert(&graph, 1);
    EXPECT_TRUE(graph.has(emitter, emitter->getObject()));
    EXPECT_TRUE(graph.has(script, emitter));
    emitter->remove(&graph);
    EXPECT_TRUE(graph.links.empty());
    releaseKernelObject(emitter);
}

TEST_F(Emitters, PolygonRingWrapsAfterFiveHundredPoints)
{
    auto* emitter = createKernelObject<cPolygonEmitter>(ClassID::POLYGON_EMITTER);
    cPolygonEmitterGeometry* g = emitter->getGeometry();
    // START takes slot 0 and the first 499 calls fill slots 1 to 499. The 500th wraps to slot 0
    // and overwrites START, which pushes END onto slot 1, over the oldest point.
    for (int i = 0; i < 500; ++i) emitter->addPoint(Vector4(float(i), 0, 0, 0), Vector4(0, 1, 0, 0), Vector4());
    // The newest point took the START's slot, and the END the oldest point's.
    EXPECT_FLOAT_EQ(g->ringPositions[0].x, 499.0f);
    EXPECT_TRUE(isMarker(g->ringPositions[1], cPolygonEmitterGeometry::END));
    for (uint32_t i = 0; i < 500; ++i) EXPECT_FALSE(isMarker(g->ringPositions[i], cPolygonEmitterGeometry::START));
    emitter->resolve();
    EXPECT_EQ(g->nVertexUsed, 0u) << "without a START nothing is built";

    // A strip open at the end of the ring meets the next START on the way round.
    emitter->beginStrip(); // START at 2, END at 3
    // Plants a second START by its x value alone, in the middle of the old points.
    emitter->setPointPosition(200, Vector4(cPolygonEmitterGeometry::START, 0, 0, 0));
    // Overwrites the END in slot 1, which would otherwise close the strip before it reached slot
    // 2.
    emitter->setPointPosition(1, Vector4(1, 0, 0, 0));
    LogScope log;
    // The strip from 200 runs through 499, wraps to 0 and 1, and meets the START at 2 where an END
    // was due.
    emitter->resolve();
    EXPECT_TRUE(log->contains("endIndex expected, but startIndex found at 2!")) << log->all();
    EXPECT_FALSE(log->contains("nStartIndex is not equal to nEndIndex!")) << "counted as the missing end";
    releaseKernelObject(emitter);
}

TEST_F(Emitters, SkidMarkFactoryReplacesEveryLevelPolygonEmitter)
{
    // Whoever creates a polygon emitter through the kernel now gets the skid mark kind, with the
    // same class id and names, so callers using the interface notice no difference in type.
    setKernelFactory(ClassID::POLYGON_EMITTER, createSkidMarkEmitter);
    auto* made = createKernelObject<IPolygonEmitter>(ClassID::POLYGON_EMITTER);
    auto* skid = dynamic_cast<cSkidMarkEmitter*>(made);
    ASSERT_NE(skid, nullptr);
    EXPECT_EQ(skid->classId, ClassID::POLYGON_EMITTER);
    EXPECT_STREQ(skid->getObject()->getObjectName(), "PolygonEmitter object");
    cKeepingRenderComponent* render = renderOf(skid->getObject());
    EXPECT_STREQ(render->getName(), "PolygonEmitter renderComponent");
    EXPECT_EQ(render->lod->getGeometry(LOD_KEY_DEFAULT), skid->getGeometry());
    EXPECT_STREQ(shaderNameOf(render->lod->getMaterial(LOD_KEY_DEFAULT)), "polygonemitter");

    // The ribbon operations have no effect.
    EXPECT_EQ(skid->addPoint(Vector4(1, 2, 3, 0), Vector4(), Vector4()), 0);
    skid->beginStrip();
    skid->setPointPosition(3, Vector4(1, 1, 1, 1));
    skid->setWidth(5.0f);
    // None of the calls above may leave a sprite behind; the sprite count is written by the
    // control script through the pointer checked below.
    EXPECT_EQ(skid->getGeometry()->nSprite, 0u);
    EXPECT_FLOAT_EQ(skid->getGeometry()->positions[12], 0.0f);
    EXPECT_TRUE(skid->resolve());
    EXPECT_TRUE(skid->isValid());
    EXPECT_EQ(skid->getGraphNodeData(), nullptr);
    cRecordingGraph graph;
    skid->insert(&graph, 1);
    // Unlike the other emitters, this one adds no links of its own to the graph.
    EXPECT_TRUE(graph.links.empty());

    IScriptComponent* script = newControlScript();
    skid->setControlScript(script);
    EXPECT_EQ(skid->getObject()->getComponent(OBJECT_SCRIPT_COMPONENT), script);
    tEmitterControlRecord* data = recordOf(script);
    EXPECT_EQ(data->particlePos, skid->getGeometry()->positions);
    EXPECT_EQ(data->particleColor, skid->getGeometry()->getBuffer(IGeometry::PROPERTY_BUFFER, 1));
    EXPECT_EQ(data->nParticle, skid->getGeometry()->getSpriteCountPointer());

    releaseKernelObject(skid);
    EXPECT_EQ(this->render.count("unbindGeometry"), 1u);
    // Takes the replacement factory out again, after the one object it made has been released.
    setKernelFactory(ClassID::POLYGON_EMITTER, nullptr);
}
