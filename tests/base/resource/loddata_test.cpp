/*
 * Tests how cLodData picks a geometry and a material for a squared distance or a negative pass
 * key, and how the container drives loading and binding for the LOD data registered with it.
 * Levels are set with plain distances but stored squared, and the LOD modifier scales the stored
 * key at lookup. The counting resources show what was loaded, the recording manager what was
 * released, and the fake renderer what was bound. The container and the material manager are
 * reached through the kernel, so the fixture registers both before a test body creates LOD data.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <memory>

#include "base/resource/loddata.h"
#include "base/resource/loddatacontainer.h"
#include "lodtestsupport.h"
#include "resourcefixture.h"
#include "support/logcapture.h"

namespace {

// Member order matters: services comes first, so the kernel context exists before the other
// members are built and is destroyed after them.
class LodData : public testing::Test {
protected:
    LodData()
    {
        setKernelService(ClassID::LOD_DATA_CONTAINER, &container);
        setKernelService(ClassID::MATERIAL_MANAGER, &manager);
    }
    ~LodData() override
    {
        // Both services are taken out of the kernel before the members behind them are destroyed.
        // LOD data local to a test body is gone by then, so it could still reach the container.
        setKernelService(ClassID::LOD_DATA_CONTAINER, nullptr);
        setKernelService(ClassID::MATERIAL_MANAGER, nullptr);
    }

    cResourceServices services;
    cLodDataContainer container;
    cRecordingMaterialManager manager;
    cCountingGeometry a, b, c;
    cCountingMaterial ma, mb, mc;
};

} // namespace

TEST_F(LodData, DistanceKeysAreSquaredAndScaledByTheLodModifier)
{
    cLodData lod;
    lod.setLevel(-1.0f, &a, &ma);
    lod.setLevel(100.0f, &b, &mb);
    // The distance 100 is stored as 100 * 100, which lets lookups compare squared distances
    // without a square root.
    EXPECT_EQ(lod.getLevelKey(1), 10000.0f);
    const struct {
        float lodModifier;
        float squaredDistance;
        IGeometry* geometry;
        IMaterial* material;
    } cases[] = {
        {1.0f, 0.0f, &a, &ma},
        {1.0f, 9999.0f, &a, &ma},
        {1.0f, 10000.0f, &b, &mb},
        {4.0f, 39999.0f, &a, &ma}, // the modifier moves the switch by its square root
        {4.0f, 40000.0f, &b, &mb},
    };
    // With modifier 4 the key 10000 acts as 40000, so the switch moves from distance 100 to 200. A
    // squared distance equal to the scaled key already takes the farther level.
    for (const auto& t : cases) {
        SCOPED_TRACE(t.squaredDistance);
        lod.setLodModifier(t.lodModifier);
        EXPECT_EQ(lod.getGeometry(t.squaredDistance), t.geometry);
        EXPECT_EQ(lod.getMaterial(t.squaredDistance), t.material);
    }
}

TEST_F(LodData, PassKeysMatchTheirOwnLevelAndTheDefaultOnlyUnderALargeModifier)
{
    cLodData lod;
    EXPECT_EQ(lod.getGeometry(LOD_KEY_DEFAULT), nullptr); // no levels at all
    lod.setLevel(LOD_KEY_DEFAULT, &a, &ma);
    lod.setLevel(50.0f, &b, &mb);
    // The shadow key lies below the default key of -1, so the default level does not reach it at
    // modifier 1. At modifier 4 the default acts as -4, which is low enough.
    EXPECT_EQ(lod.getGeometry(LOD_KEY_SHADOW), nullptr);
    EXPECT_EQ(lod.getMaterial(LOD_KEY_SHADOW), nullptr);
    lod.setLodModifier(4.0f);
    EXPECT_EQ(lod.getGeometry(LOD_KEY_SHADOW), &a);
    EXPECT_EQ(lod.getGeometry(LOD_KEY_DEPTH), nullptr); // -7 is below -4

    // The material looks for the pass's own level first; the geometry takes
    // the last level that matches.
    cLodData passFirst;
    passFirst.setLevel(LOD_KEY_SHADOW, &c, &mc);
    passFirst.setLevel(LOD_KEY_DEFAULT, &a, &ma);
    passFirst.setLodModifier(4.0f);
    // At modifier 4 both levels match the shadow key and the default was added last, so geometry
    // and material come from different levels. At modifier 1 the default no longer matches and
    // both come from the shadow level.
    EXPECT_EQ(passFirst.getGeometry(LOD_KEY_SHADOW), &a);
    EXPECT_EQ(passFirst.getMaterial(LOD_KEY_SHADOW), &mc);
    passFirst.setLodModifier(1.0f);
    EXPECT_EQ(passFirst.getGeometry(LOD_KEY_SHADOW), &c);
    EXPECT_EQ(passFirst.getMaterial(LOD_KEY_DEFAULT), &ma);
}

TEST_F(LodData, SetLevelReplacesAndReleasesTheOldMaterialRemoveLevelTakesEveryMatch)
{
    cLodData lod;
    lod.setLevel(-1.0f, &a, &ma);
    lod.setLevel(10.0f, &b, &mb);
    lod.setLevel(10.0f, &c, &mb); // same material: nothing released
    EXPECT_TRUE(manager.released.empty());
    // The level at distance 10 is replaced, not added, and since its material changes from mb to
    // mc, mb goes back to the manager.
    lod.setLevel(10.0f, &c, &mc);
    EXPECT_EQ(lod.getNLodLevel(), 2u);
    EXPECT_EQ(manager.released, std::vector<IMaterial*>{&mb});
    EXPECT_EQ(lod.getGeometry(100.0f), &c);

    // Neither value equals a stored key: 11 becomes 121, and no level was set for -3.
    lod.removeLevel(11.0f);
    lod.removeLevel(-3.0f);
    EXPECT_EQ(lod.getNLodLevel(), 2u);
    lod.removeLevel(10.0f); // the given distance, squared like the stored key
    EXPECT_EQ(lod.getNLodLevel(), 1u);
    // Squared distance 100 belonged to the removed level and now falls back to the default one.
    EXPECT_EQ(lod.getGeometry(100.0f), &a);
    EXPECT_EQ(manager.released.size(), 1u); // removing releases nothing
}

TEST_F(LodData, MaxDistanceIsSquaredAndScaledByTheOffModifier)
{
    cLodData lod;
    EXPECT_EQ(lod.getMaxDistance(), FLT_MAX);
    lod.setMaxDistance(10.0f);
    EXPECT_EQ(lod.getMaxDistance(), 100.0f);
    lod.setOffModifier(2.0f);
    // The modifier multiplies the squared value, 100 * 2, so the distance itself grows by the
    // square root of 2, to about 14.1.
    EXPECT_EQ(lod.getMaxDistance(), 200.0f);
}

TEST_F(LodData, MissingPartsAndBadIndicesAreLogged)
{
    cLodData lod;
    lod.setLevel(-1.0f, nullptr, nullptr);
    LogScope log;
    // The level exists and matches, but its parts are null: the lookup logs this and returns null.
    // Index 1 fails differently, as there is just one level.
    EXPECT_EQ(lod.getGeometry(5.0f), nullptr);
    EXPECT_EQ(lod.getMaterial(5.0f), nullptr);
    EXPECT_EQ(lod.getMaterialByIndex(1), nullptr);
    EXPECT_TRUE(log->contains("geometry[distIdx] != NULL")) << log->all();
    EXPECT_TRUE(log->contains("material[distIdx] != NULL"));
    EXPECT_TRUE(log->contains("lodLevelIdx < nLodLevel"));
    lod.preload(); // null parts are skipped
}

TEST_F(LodData, LevelCountStopsAtItsByte)
{
    cLodData lod;
    // Distinct distances give distinct keys, so each call adds a level instead of replacing one.
    for (int i = 1; i <= 255; ++i) lod.setLevel(float(i), &a, nullptr);
    LogScope log;
    lod.setLevel(1000.0f, &b, nullptr);
    EXPECT_EQ(lod.getNLodLevel(), 255u);
    // A level at distance 1000 would have the key 1000000 and win here. Getting a shows that the
    // refused level left nothing behind.
    EXPECT_EQ(lod.getGeometry(2000000.0f), &a);
    EXPECT_TRUE(log->contains("ASSERT")) << log->all();
}

TEST_F(LodData, EveryLodDataIsInTheContainerWhileItLives)
{
    // Heap objects let the test choose the order of destruction. Deleting the first moves the
    // second down to index 0, so an index from addLodData does not stay valid.
    auto* first = new cLodData();
    auto* second = new cLodData();
    EXPECT_EQ(container.getNLodData(), 2u);
    EXPECT_EQ(container.addLodData(second), 1u); // already held: its index
    EXPECT_EQ(container.getNLodData(), 2u);
    delete first;
    EXPECT_EQ(container.getNLodData(), 1u);
    EXPECT_EQ(container.getLodData(0), second);
    delete second;
    EXPECT_EQ(container.getNLodData(), 0u);

    LogScope log;
    // 0 is also a valid index, so the log entry is what tells a refused null from a first entry.
    EXPECT_EQ(container.addLodData(nullptr), 0u);
    container.removeLodData(nullptr);
    container.unbindLodData(nullptr);
    EXPECT_EQ(log->count("lodData != NULL"), 3u) << log->all();
}

TEST_F(LodData, PreloadHandsOnTheModifiersAndLoadsOnlyWhatIsNotLoaded)
{
    cCountingShader shader;
    cCountingTexture texture;
    ma.setShader(&shader);
    ma.addTexture(&texture, 0);
    cLodData first;
    first.setLevel(-1.0f, &a, &ma);
    container.setLodModifier(4.0f);
    container.setOffModifier(2.0f);
    container.preload();
    EXPECT_EQ(first.getLodModifier(), 4.0f);
    EXPECT_EQ(first.getOffModifier(), 2.0f);
    EXPECT_EQ(a.nPreload, 1);
    EXPECT_EQ(ma.nPreload, 1);
    EXPECT_TRUE(texture.getStateFlags() & RESOURCE_LOADED);

    // A LOD data made later is loaded by the next preload; the first one's
    // parts are not loaded again.
    cLodData second;
    second.setLevel(-1.0f, &b, &mb);
    // RESOURCE_BINDED is set without RESOURCE_LOADED, to show that the bound flag alone is enough
    // to skip the load.
    b.setStateFlags(RESOURCE_BINDED);
    container.preload();
    EXPECT_EQ(a.nPreload, 1);
    EXPECT_EQ(ma.nPreload, 1);
    EXPECT_EQ(b.nPreload, 0); // bound counts as loaded
    EXPECT_EQ(mb.nPreload, 1); // no shader: never counts as loaded

    // One texture left unloaded makes the material load again.
    texture.setStateFlags(0);
    // The geometry pass leaves materials alone even when one needs loading; the full preload then
    // picks it up.
    container.preloadGeometries();
    EXPECT_EQ(ma.nPreload, 1);
    container.preload();
    EXPECT_EQ(ma.nPreload, 2);
}

TEST_F(LodData, BindAllBindsTheLoadedDefaultLevelsUnbindReleasesEveryLevel)
{
    services.useRenderer();
    cCountingShader shader;
    cCountingTexture texture;
    ma.setShader(&shader);
    ma.addTexture(&texture, 0);
    mc.setShader(&shader);
    cLodData lod;
    lod.setLevel(-1.0f, &a, &ma);
    lod.setLevel(20.0f, &b, &mc);
    a.setStateFlags(RESOURCE_LOADED);
    b.setStateFlags(RESOURCE_LOADED);
    shader.setStateFlags(RESOURCE_LOADED);

    container.bindAll(); // the texture is not loaded: the material waits
    // The list is not cleared between the two bindAll calls. The second adds just bindMaterial,
    // because the fake renderer has marked the geometry as bound.
    EXPECT_EQ(services.renderer.calls, (std::vector<std::string>{"bindGeometry"}));
    texture.setStateFlags(RESOURCE_LOADED);
    container.bindAll();
    EXPECT_EQ(services.renderer.calls, (std::vector<std::string>{"bindGeometry", "bindMaterial"}));
    EXPECT_FALSE(b.getStateFlags() & RESOURCE_BINDED); // only the default level

    services.renderer.calls.clear();
    container.unbindLodData(&lod);
    // The fake renderer records a call even for an unbound geometry, so the single unbindGeometry
    // shows that b was skipped. Materials are handed over for both levels, though mc was not
    // bound.
    EXPECT_EQ(services.renderer.calls,
              (std::vector<std::string>{"unbindGeometry", "unbindMaterial", "unbindMaterial"}));
    EXPECT_FALSE(a.getStateFlags() & RESOURCE_BINDED);
}
