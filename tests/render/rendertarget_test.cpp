// The render target without a device: its draw list, the order of a pass and
// what it hands the renderer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/object/object.h"
#include "base/scene/transform.h"
#include "dx9/fakes.h"
#include "dx9/testgeometry.h"
#include "fakerender.h"
#include "implementation/base/iloddata.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/render/icamera.h"
#include "kernel/dependencygraph.h"
#include "render/rendercomponent.h"
#include "render/rendertarget.h"
#include "render/rendertargettexture.h"
#include "support/logcapture.h"
#include "support/stillcamera.h"

using namespace rendertest;

namespace {

// A shader that is loaded and bound, so materials that use it draw at once.
class cReadyShader : public cFakeShader {};

// Blend mode and material id stay public and writable, so a test can change them after an entry
// was filed and see how the target copes with a group that no longer matches.
class cTestMaterial : public cFakeMaterial {
public:
    cTestMaterial(uint32_t blend, uint8_t id) : blendMode(blend), materialId(id) {}
    uint32_t blendMode;
    uint8_t materialId;
    IShader* shader = nullptr;
    uint32_t getRenderState() override { return blendMode; }
    uint8_t getMaterialId() override { return materialId; }
    IShader* getShader() override { return shader; }
};

// One level for every positive key and, optionally, special levels by key.
class cTestLod : public ILodData {
public:
    // Borrowed pointers: the fixture owns the geometry and each piece owns its material, so
    // clearing one here destroys nothing.
    IGeometry* geometry = nullptr;
    IMaterial* material = nullptr;
    // getMaterial looks in here for negative keys alone; an entry under zero or a positive key
    // would never be returned.
    std::map<float, IMaterial*> specialMaterials;
    // Far beyond any distance the tests use, so nothing is culled unless a test lowers it.
    float maxDistance = 1e30f;
    std::vector<float> materialKeys;

    void setLevel(float, IGeometry*, IMaterial*) override {}
    void removeLevel(float) override {}
    void setMaxDistance(float distance) override { maxDistance = distance; }
    float getMaxDistance() override { return maxDistance; }
    // The conditional binds weaker than the ||, so this reads as (key is not negative, or is a
    // special key) ? geometry : nullptr. A negative key without a special material thus has no
    // geometry either.
    IGeometry* getGeometry(float key) override { return key >= 0.0f || specialMaterials.count(key) ? geometry : nullptr; }
    IMaterial* getMaterial(float key) override
    {
        // Noted before the lookup, so a key that finds no material is on record too.
        materialKeys.push_back(key);
        if (key >= 0.0f) return material;
        auto found = specialMaterials.find(key);
        return found == specialMaterials.end() ? nullptr : found->second;
    }
    IMaterial* getMaterialByIndex(uint8_t) override { return nullptr; }
    void preload() override {}
    void preloadGeometries() override {}
    void unbind() override {}
    void setLodModifier(float) override {}
    void setOffModifier(float) override {}
};

// A camera whose transform a test can move. It records each aspect ratio it is asked for and can
// refuse to give a projection.
class cTestCamera : public tStillCamera<> {
public:
    cTransform transform;
    bool answerNull = false;
    std::vector<float> aspects;

    cTestCamera()
    {
        // Element 11 copies z into w, and depth becomes (z - 0.1) / z: 0 at the near plane z =
        // 0.1, 0.99 at z = 10, and towards 1 without a far plane.
        const float perspective[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, -0.1f, 0};
        std::copy(std::begin(perspective), std::end(perspective), projection);
        fov = aspect = 0.0f;
    }
    ITransform* getTransform() override { return &transform; }
    // With no view matrix from here, the view of a pass has to be derived from getTransform.
    const float* getViewMatrix() override { return nullptr; }
    const float* getProjectionMatrix(float ratio, float, float, float) override
    {
        aspects.push_back(ratio);
        return answerNull ? nullptr : projection;
    }
};

// Each test gets a fresh kernel context, a recording renderer and one 64 by 32 target of type 1.
// The shader and geometry all pieces share start out loaded and bound, so a piece draws in the
// first pass unless the test prevents it.
class RenderTarget : public testing::Test {
protected:
    RenderTarget()
    {
        // The context comes first because the factory and the service below are registered in it,
        // and both must be there before the target and any piece are made.
        createKernelContext();
        setKernelFactory(ClassID::TRANSFORM, createTransform);
        setKernelService(ClassID::RENDER, &render);
        shader.flags = RESOURCE_LOADED | RESOURCE_BINDED;
        geometry.setStateFlags(RESOURCE_LOADED | RESOURCE_BINDED);
        // Serials count on across targets in one process. Restarting them gives the fixture's
        // target serial 0 and bit 1 whichever tests ran before.
        cRenderTarget::restartSerials();
        target.reset(new cRenderTarget());
        target->setType(1);
        target->setWidth(64);
        target->setHeight(32);
    }
    ~RenderTarget() override
    {
        // The target goes while the renderer is still registered and the context exists. The
        // pieces are members, so they are destroyed after this body, when the target is already
        // gone.
        target.reset();
        setKernelService(ClassID::RENDER, nullptr);
        destroyKernelContext();
    }

    // A component at a position, drawing with a material of its own.
    struct tPiece {
        // The component is declared last and so destroyed first, before the level data, material
        // and object it was given as raw pointers.
        std::unique_ptr<cObject> object;
        std::unique_ptr<cTestMaterial> material;
        std::unique_ptr<cTestLod> lod;
        std::unique_ptr<cRenderComponent> component;
    };
    // Makes a component with its own object, material and level data, all kept alive by the pieces
    // list. It is not added to any target; that is left to the test.
    cRenderComponent* piece(uint32_t blend, uint8_t id, float x = 0.0f, float y = 0.0f, float z = 0.0f)
    {
        tPiece p;
        p.object.reset(new cObject());
        p.material.reset(new cTestMaterial(blend, id));
        p.material->shader = &shader;
        p.lod.reset(new cTestLod());
        p.lod->geometry = &geometry;
        p.lod->material = p.material.get();
        p.component.reset(new cRenderComponent());
        p.component->setLodData(p.lod.get());
        p.component->setObject(p.object.get());
        p.object->getTransform()->setPosition(Vector4(x, y, z, 0.0f));
        // Moving the piece moves just the owning pointers, so the component's address stays valid
        // however often the vector grows.
        pieces.push_back(std::move(p));
        return pieces.back().component.get();
    }
    // Finds the piece a component came from, so a test can alter its material or levels. The
    // component must be one made by piece(), as an unknown one yields the first piece. The
    // reference holds until the next piece() call, which may reallocate the vector.
    tPiece& of(cRenderComponent* component)
    {
        for (auto& p : pieces)
            if (p.component.get() == component) return p;
        return pieces.front();
    }
    // The components in the order the last pass drew them.
    std::vector<cRenderComponent*> drawOrder()
    {
        // The renderer records world matrices, so components are recognised by the address of
        // their matrix. A test that looks at a later pass empties render.drawn first, so that the
        // order covers that pass alone.
        std::vector<cRenderComponent*> order;
        for (const Matrix4* world : render.drawn)
            for (auto& p : pieces)
                if (p.component->getWorldMatrix4() == world) order.push_back(p.component.get());
        return order;
    }
    // The order of the target's own list, which can differ from the drawn order when an entry
    // moves during a pass.
    std::vector<cRenderComponent*> listOrder()
    {
        std::vector<cRenderComponent*> order;
        for (uint32_t i = 0; i < target->getRenderComponentCount(); ++i) order.push_back(target->getEntry(i).component);
        return order;
    }

    // Declared before the target and the pieces, so the renderer, shader and geometry outlive
    // everything that points at them.
    cRecordingRender render;
    cReadyShader shader;
    cTestGeometry geometry;
    std::unique_ptr<cRenderTarget> target;
    std::vector<tPiece> pieces;
};

} // namespace

TEST_F(RenderTarget, NewTargetDefaults)
{
    EXPECT_EQ(target->classId, ClassID::RENDER_TARGET);
    EXPECT_EQ(target->getStateFlags(), RESOURCE_LOADED);
    EXPECT_EQ(target->getRenderData(), nullptr);
    EXPECT_EQ(target->getFramePhase(), 255);
    EXPECT_TRUE(target->isValid());
    EXPECT_EQ(target->getId(), 0);
    EXPECT_EQ(target->getSerial(), 0u);
    // Serial 0 takes the lowest bit of the component masks.
    EXPECT_EQ(target->getRenderTargetBit(), 1u);
    auto second = std::make_unique<cRenderTarget>();
    EXPECT_EQ(second->getSerial(), target->getSerial() + 1);
}

// A renderer started again in one process makes all its targets anew: the
// component bits of the targets gone before must not run out under it.
TEST_F(RenderTarget, TargetsMadeAfterAllOthersWentStillHoldComponents)
{
    LogScope log;
    // Three runs of 40 make 120 targets, more than a 64-bit mask has bits, though no more than 40
    // live at once. Bits must therefore come back when their targets go.
    for (int run = 0; run < 3; ++run) {
        target.reset();
        std::vector<std::unique_ptr<cRenderTarget>> network;
        for (int i = 0; i < 40; ++i) network.emplace_back(new cRenderTarget());
        network.clear();
    }
    target.reset(new cRenderTarget());
    target->setType(1);
    // Shows that the serials did run past the mask width and were not quietly restarted, which
    // would leave the bit check below without meaning.
    EXPECT_GT(target->getSerial(), 64u);
    EXPECT_NE(target->getRenderTargetBit(), 0u);
    cRenderComponent* drawn = piece(0, 1);
    target->addRenderComponent(drawn);
    EXPECT_EQ(listOrder(), std::vector<cRenderComponent*>{drawn});
    EXPECT_FALSE(log->contains("no component bit left")) << log->all();
}

// The target keeps the size it was given while its three textures round up: 300 becomes 512, 256
// stays, 640 becomes 1024, and 0 becomes 1 so that no texture is empty.
TEST_F(RenderTarget, TexturesTakeThePowerOfTwoSize)
{
    struct tCase {
        uint16_t size, expected;
    } cases[] = {{300, 512}, {256, 256}, {0, 1}, {1, 1}, {640, 1024}};
    for (const auto& c : cases) {
        target->setWidth(c.size);
        target->setHeight(c.size);
        EXPECT_EQ(target->getWidth(), c.size);
        for (cRenderTargetTexture* t : {target->getColorTexture(), target->getDepthTexture(), target->getExtraTexture()}) {
            EXPECT_EQ(t->getWidth(), c.expected) << c.size;
            EXPECT_EQ(t->getHeight(), c.expected) << c.size;
        }
    }
}

// The five are added out of order. Blend mode decides first, then material id, and the two alike
// in both (3, 2) keep the order they were added in.
TEST_F(RenderTarget, ListIsGroupedByBlendModeThenMaterialInAdditionOrder)
{
    cRenderComponent* b4m1 = piece(4, 1);
    cRenderComponent* b3m9 = piece(3, 9);
    cRenderComponent* b4m0 = piece(4, 0);
    cRenderComponent* b3m2a = piece(3, 2);
    cRenderComponent* b3m2b = piece(3, 2);
    for (cRenderComponent* c : {b4m1, b3m9, b4m0, b3m2a, b3m2b}) target->addRenderComponent(c);

    const std::vector<cRenderComponent*> expected = {b3m2a, b3m2b, b3m9, b4m0, b4m1};
    EXPECT_EQ(listOrder(), expected);
    // Bucket bounds are half open: group (3, 2) covers places 0 and 1, so its end is 2 and its
    // count end minus start.
    EXPECT_EQ(target->getBucketStart(3, 2), 0u);
    EXPECT_EQ(target->getBucketEnd(3, 2), 2u);
    EXPECT_EQ(target->getBucketCount(3, 2), 2u);
    EXPECT_EQ(target->getBucketStart(4, 0), 3u);
    EXPECT_EQ(target->getBucketEnd(4, 1), 5u);

    target->resolve();
    EXPECT_EQ(drawOrder(), expected);
}

// Modes 5, 7 and 15 each form a run of their own, sorted by distance in the pass. Runs do not mix:
// run5 at distance 4 is drawn before far5 at 5, and text at 2 comes after near1 at 1.
TEST_F(RenderTarget, BlendedRunsDrawFarthestFirst)
{
    cRenderComponent* opaque = piece(3, 0, 0, 0, 9);
    cRenderComponent* near1 = piece(7, 0, 0, 0, 1);
    // A different material id from the other two of mode 7, to show that a run is ordered by
    // distance and not grouped by material.
    cRenderComponent* far5 = piece(7, 1, 0, 0, 5);
    cRenderComponent* mid3 = piece(7, 0, 0, 0, 3);
    cRenderComponent* text = piece(15, 0, 0, 0, 2);
    cRenderComponent* run5 = piece(5, 0, 0, 0, 4);
    for (cRenderComponent* c : {opaque, near1, far5, mid3, text, run5}) target->addRenderComponent(c);

    // In the list the runs stand in the order B, A, C, following blend modes 5, 7, 15; place 0 is
    // the opaque entry.
    EXPECT_EQ(target->getRunStart(cRenderTarget::RUN_B), 1u);
    EXPECT_EQ(target->getRunEnd(cRenderTarget::RUN_B), 2u);
    EXPECT_EQ(target->getRunStart(cRenderTarget::RUN_A), 2u);
    EXPECT_EQ(target->getRunEnd(cRenderTarget::RUN_A), 5u);
    EXPECT_EQ(target->getRunStart(cRenderTarget::RUN_C), 5u);
    EXPECT_EQ(target->getRunEnd(cRenderTarget::RUN_C), 6u);

    target->resolve();
    const std::vector<cRenderComponent*> expected = {opaque, run5, far5, mid3, near1, text};
    EXPECT_EQ(drawOrder(), expected);
    // The key is the squared distance: 5 units away gives 25. Place 2 is the first of RUN_A, so it
    // holds the farthest entry.
    EXPECT_FLOAT_EQ(target->getEntry(2).key, 25.0f);

    // By z only the depth difference counts, not the sideways offset.
    cRenderComponent* sideways = piece(7, 0, 10, 0, 2);
    target->addRenderComponent(sideways);
    render.drawn.clear();
    target->resolve();
    // At (10, 0, 2) the squared distance is 100 + 4 = 104, more than the 25 of far5, so it leads
    // the run at place 2.
    EXPECT_EQ(drawOrder()[2], sideways);
    // Now its depth of 2 counts, which puts it between mid3 at 3 and near1 at 1.
    target->setSortMode(IRenderTarget::SORT_BY_Z);
    render.drawn.clear();
    target->resolve();
    const std::vector<cRenderComponent*> byZ = {opaque, run5, far5, mid3, sideways, near1, text};
    EXPECT_EQ(drawOrder(), byZ);
}

namespace {

// A target whose draw list is filled with bare keys, each entry named by its
// place, to hold the pass's sort to the order of the plain partition sort.
class cSortProbe : public cRenderTarget {
public:
    void fill(const std::vector<float>& keys)
    {
        // The component pointers are made-up numbers, 64, 128 and so on, used as names and never
        // to be followed. A probe may be sorted and listed but must not run a pass.
        for (size_t i = 0; i < keys.size(); ++i)
            placeEntry(uint32_t(i), {keys[i], reinterpret_cast<cRenderComponent*>(uintptr_t(i + 1) * 64), 0});
    }
    std::vector<uintptr_t> order() const
    {
        std::vector<uintptr_t> names;
        for (uint32_t i = 0; i < getRenderComponentCount(); ++i)
            names.push_back(reinterpret_cast<uintptr_t>(getEntry(i).component) / 64);
        // Divides the made-up address by 64 again, giving the entry's original place plus one.
        return names;
    }
};

// The partition sort the draw list has always had: first entry as pivot,
// greater keys to the front.
void referenceSort(std::vector<std::pair<float, uintptr_t>>& list, size_t first, size_t end)
{
    // Sorts the half-open range [first, end) in descending order. Testing first + 1 < end ends the
    // loop for none or one entry and keeps end - 1 from wrapping below zero on an empty range.
    while (first + 1 < end) {
        // The pivot waits at the end while the rest is split. With keys 2, 3, 1 this gives 1, 3,
        // 2; the split then moves 3 to the front, and the last swap puts the pivot behind it: 3,
        // 2, 1.
        std::swap(list[first], list[end - 1]);
        const float pivot = list[end - 1].first;
        size_t store = first;
        // The comparison must stay strict. Keys equal to the pivot, and any comparison with a NaN,
        // count as not greater and stay behind, which decides the final order of ties.
        for (size_t idx = first; idx + 1 < end; ++idx)
            if (list[idx].first > pivot) std::swap(list[idx], list[store++]);
        std::swap(list[store], list[end - 1]);
        // The smaller part is sorted by recursion and the larger one by going round the loop,
        // which keeps the recursion depth logarithmic even for lists that split badly.
        if (store - first < end - (store + 1)) {
            referenceSort(list, first, store);
            first = store + 1;
        } else {
            referenceSort(list, store + 1, end);
            end = store;
        }
    }
}

} // namespace

// This sort is not stable, so the order of ties depends on the exact sequence of swaps. Comparing
// names instead of keys catches a sort that orders the keys rightly but shuffles equal ones
// differently.
TEST_F(RenderTarget, BlendedRunsSortAsThePartitionSortDoesTiesIncluded)
{
    uint32_t seed = 12345;
    // A fixed seed and unsigned wrap-around give the same 15-bit numbers in every run, so a
    // failure can be repeated.
    auto next = [&] { return (seed = seed * 214013u + 2531011u) >> 16 & 0x7FFF; };
    const float nan = std::nanf("");
    struct tCase {
        const char* what;
        std::vector<float> keys;
    } cases[] = {{"distinct", {}}, {"ties", {}}, {"in order with ties", {}}, {"nearly in order with ties", {}},
                 {"rising", {}},   {"not numbers among ties", {}}, {"all alike", std::vector<float>(300, 2.0f)}};
    for (int i = 0; i < 300; ++i) {
        cases[0].keys.push_back(float(next()) + float(i) / 1000.0f);
        cases[1].keys.push_back(float(next() % 5));
        // Integer division makes groups of equal keys that already fall: the first seven entries
        // are all 42, the next seven 41.
        cases[2].keys.push_back(float((300 - i) / 7));
        // As above, but every fiftieth entry is raised by 20 and out of place: entry 50 gets 35 +
        // 20 = 55.
        cases[3].keys.push_back(float((300 - i) / 7 + (i % 50 == 0 ? 20 : 0)));
        // Rises in groups of three, the reverse of the order the sort produces.
        cases[4].keys.push_back(float(i / 3));
        // A NaN compares false with everything, so it has no place of its own; where it lands
        // follows from the swaps alone.
        cases[5].keys.push_back(i % 37 == 0 ? nan : float(next() % 4));
    }
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.what);
        cSortProbe probe;
        probe.fill(c.keys);
        std::vector<std::pair<float, uintptr_t>> reference;
        // Names start at 1, matching those the probe gives its entries.
        for (size_t i = 0; i < c.keys.size(); ++i) reference.push_back({c.keys[i], i + 1});
        // Twice: the second pass starts from the first one's order.
        for (int pass = 0; pass < 2; ++pass) {
            // The run covers places 10 to 289. The whole list is compared afterwards, so a sort
            // that touches the ten entries on either side fails as well.
            probe.sortRun(10, 290);
            referenceSort(reference, 10, 290);
            std::vector<uintptr_t> expected;
            for (const auto& entry : reference) expected.push_back(entry.second);
            ASSERT_EQ(probe.order(), expected) << pass;
        }
    }
}

TEST_F(RenderTarget, MembershipAndVisibility)
{
    cRenderComponent* a = piece(3, 0);
    cRenderComponent* b = piece(3, 1);
    target->addRenderComponent(a);
    // Adding a member a second time must not file a second entry.
    target->addRenderComponent(a);
    EXPECT_EQ(target->getRenderComponentCount(), 1u);

    target->addRenderComponent(b);
    const std::vector<cRenderComponent*> before = listOrder();
    // Hiding takes the entry out of the list but leaves the component a member, so showing it
    // again can file it back in its old group.
    target->setRenderComponentVisible(a, false, 1.0f);
    EXPECT_EQ(listOrder(), std::vector<cRenderComponent*>{b});
    target->setRenderComponentVisible(a, true, 1.0f);
    EXPECT_EQ(listOrder(), before);

    // Adding a hidden member only lists it again.
    target->setRenderComponentVisible(a, false, 1.0f);
    target->addRenderComponent(a);
    EXPECT_EQ(listOrder(), before);

    cRenderComponent* stranger = piece(3, 0);
    // Visibility alone does not make a member: a component never added stays unlisted, and its
    // listed mask stays empty.
    target->setRenderComponentVisible(stranger, true, 1.0f);
    EXPECT_EQ(target->getRenderComponentCount(), 2u);
    EXPECT_EQ(stranger->listedMask(), 0);

    target->removeRenderComponent(a);
    target->removeRenderComponent(stranger);
    EXPECT_EQ(listOrder(), std::vector<cRenderComponent*>{b});
    EXPECT_EQ(a->memberMask() & target->getRenderTargetBit(), 0u);
}

// The list files entries at the places the bucket tables and run bounds
// name, and a removal closes the gap: a long run of adds, removals, re-adds
// and visibility changes over a few hundred components must leave the list
// where one flat array, changed at those same places, would have it.
TEST_F(RenderTarget, ListKeepsTheOrderOfAFlatArrayFiledAtTheTablesPlaces)
{
    // Fixed seed again, so a failing step number means the same sequence in the next run.
    uint32_t seed = 777;
    auto next = [&](uint32_t range) { return ((seed = seed * 214013u + 2531011u) >> 16 & 0x7FFF) % range; };
    const uint32_t modes[] = {0, 2, 3, 5, 7, 9, 15, 21};
    std::vector<cRenderComponent*> all;
    // Eight blend modes, three of them sorted runs, and six material ids from 0 to 100 give many
    // small groups with several members each.
    for (int i = 0; i < 400; ++i) all.push_back(piece(modes[next(8)], uint8_t(next(6) * 20), 0, 0, float(next(50))));

    std::vector<cRenderComponent*> flat;
    // Tells where the target will file a component: at the end of its bucket, or at the start of
    // the run for modes 7, 5 and 15, where new entries go in front. It reads the target's tables,
    // so it must be asked before the target changes.
    auto placeOf = [&](cRenderComponent* c) {
        const cTestMaterial& material = *of(c).material;
        const uint32_t m = material.blendMode, k = material.materialId;
        uint32_t p = target->getBucketEnd(m, k);
        if (m == 7) p = target->getRunStart(cRenderTarget::RUN_A);
        if (m == 5) p = target->getRunStart(cRenderTarget::RUN_B);
        if (m == 15) p = target->getRunStart(cRenderTarget::RUN_C);
        // Keeps the insertion place within the flat array.
        return std::min<size_t>(p, flat.size());
    };
    auto listed = [&](cRenderComponent* c) { return std::find(flat.begin(), flat.end(), c) != flat.end(); };
    auto unlist = [&](cRenderComponent* c) { flat.erase(std::find(flat.begin(), flat.end(), c)); };

    for (int step = 0; step < 6000; ++step) {
        cRenderComponent* c = all[next(uint32_t(all.size()))];
        // Read before the step acts, since adding and removing change the mask.
        const bool member = (c->memberMask() & target->getRenderTargetBit()) != 0;
        switch (next(4)) {
        case 0:
        case 1:
            // The flat array goes first: once the target has filed the component, its bounds have
            // moved and placeOf would answer one place too far.
            if (!listed(c)) flat.insert(flat.begin() + ptrdiff_t(placeOf(c)), c);
            target->addRenderComponent(c);
            break;
        case 2:
            if (listed(c)) unlist(c);
            // Also called for components that are not members, which must leave the list as it is.
            target->removeRenderComponent(c);
            break;
        default: {
            const bool visible = next(2) != 0;
            // Showing files an entry just for a member that is not listed; for a non-member or one
            // already listed the flat array stays unchanged.
            if (member && visible && !listed(c) && (c->listedMask() & target->getRenderTargetBit()) == 0)
                flat.insert(flat.begin() + ptrdiff_t(placeOf(c)), c);
            if (member && !visible && listed(c)) unlist(c);
            target->setRenderComponentVisible(c, visible, 1.0f);
            break;
        }
        }
        ASSERT_EQ(listOrder(), flat) << "step " << step;
        // A pass now and then sorts the runs, which the flat array follows;
        // the entries it moved must still be found by later removals.
        if (step % 500 == 499) {
            target->resolve();
            std::vector<cRenderComponent*> sorted = listOrder(), before = flat;
            std::sort(sorted.begin(), sorted.end());
            std::sort(before.begin(), before.end());
            // A sort may reorder entries but not lose or double any, so both lists are compared as
            // sets, ordered by address. After that the flat array takes over the new order.
            ASSERT_EQ(sorted, before);
            flat = listOrder();
        }
    }
    // Emptying from the back checks every intermediate list. At the end the bounds of the last run
    // must have come down to zero.
    while (!flat.empty()) {
        target->removeRenderComponent(flat.back());
        flat.pop_back();
        ASSERT_EQ(listOrder(), flat);
    }
    EXPECT_EQ(target->getRunEnd(cRenderTarget::RUN_C), 0u);
}

// A renderer may change the list while the pass draws it: the pass goes on by
// place, so an entry taken out ahead is not drawn and one filed in ahead is.
TEST_F(RenderTarget, ListChangedWhileThePassDrawsIt)
{
    struct cChangingRender : cRecordingRender {
        std::function<void()> onFirstMesh;
        void renderMesh() override
        {
            cRecordingRender::renderMesh();
            // The exchange clears the callback before running it, so the list is changed once,
            // during the first mesh.
            if (onFirstMesh) std::exchange(onFirstMesh, nullptr)();
        }
    } changing;
    // Registered before the new target is made and replaced by the fixture's renderer at the end,
    // because this one lives just as long as the test.
    setKernelService(ClassID::RENDER, &changing);
    auto drawing = std::make_unique<cRenderTarget>();
    drawing->setType(1);
    cRenderComponent* a = piece(3, 0);
    cRenderComponent* b = piece(3, 0);
    cRenderComponent* c = piece(3, 0);
    cRenderComponent* d = piece(3, 0);
    cRenderComponent* late = piece(3, 0);
    for (cRenderComponent* x : {a, b, c, d}) drawing->addRenderComponent(x);
    // Runs while a is drawn at place 0. The list a, b, c, d becomes a, b, d, late, so places 1 to
    // 3 give b, d and late.
    changing.onFirstMesh = [&] {
        drawing->removeRenderComponent(c);
        drawing->addRenderComponent(late);
    };
    drawing->resolve();
    std::vector<cRenderComponent*> drawn;
    for (const Matrix4* world : changing.drawn)
        for (cRenderComponent* x : {a, b, c, d, late})
            if (x->getWorldMatrix4() == world) drawn.push_back(x);
    EXPECT_EQ(drawn, (std::vector<cRenderComponent*>{a, b, d, late}));
    ASSERT_EQ(drawing->getRenderComponentCount(), 4u);
    EXPECT_EQ(drawing->getEntry(3).component, late);
    for (cRenderComponent* x : {a, b, d, late}) drawing->removeRenderComponent(x);
    EXPECT_EQ(drawing->getRenderComponentCount(), 0u);
    setKernelService(ClassID::RENDER, &render);
}

// Removes in another order than it added, so the bounds have to shrink from the middle, the front
// and the end.
TEST_F(RenderTarget, RemovingTheLastComponentResetsEveryTable)
{
    cRenderComponent* a = piece(3, 4);
    cRenderComponent* b = piece(7, 2);
    cRenderComponent* c = piece(15, 1);
    for (cRenderComponent* x : {a, b, c}) target->addRenderComponent(x);
    for (cRenderComponent* x : {b, a, c}) target->removeRenderComponent(x);
    EXPECT_EQ(target->getRenderComponentCount(), 0u);
    for (uint32_t m = 0; m < cRenderTarget::NUM_BLEND_MODES; ++m)
        for (uint32_t k = 0; k < cRenderTarget::MAX_NUM_MATERIAL; ++k)
            ASSERT_EQ(target->getBucketStart(m, k) | target->getBucketEnd(m, k) | target->getBucketCount(m, k), 0u)
                << m << " " << k;
    for (uint32_t r = 0; r < 3; ++r) EXPECT_EQ(target->getRunStart(r) | target->getRunEnd(r), 0u);
}

TEST_F(RenderTarget, HidingWithoutMaterialKeepsTheEntryAndShowingDoesNotFileItTwice)
{
    cRenderComponent* a = piece(3, 0);
    target->addRenderComponent(a);
    // Kept so it can be put back; the piece still owns the material while the level data has none.
    cTestMaterial* material = of(a).material.get();
    of(a).lod->material = nullptr;
    // Without a material the group of the entry cannot be told, so it stays in the list although
    // the component is now hidden.
    target->setRenderComponentVisible(a, false, 1.0f);
    EXPECT_EQ(target->getRenderComponentCount(), 1u);
    of(a).lod->material = material;
    // The entry is still there from before, so showing must recognise it and the count must stay
    // at 1.
    target->setRenderComponentVisible(a, true, 1.0f);
    EXPECT_EQ(target->getRenderComponentCount(), 1u);
    target->removeRenderComponent(a);
    EXPECT_EQ(target->getRenderComponentCount(), 0u);
}

TEST_F(RenderTarget, BatchVisibilityStopsAtAComponentWithoutMaterial)
{
    cRenderComponent* a = piece(3, 0);
    cRenderComponent* none = piece(3, 0);
    cRenderComponent* c = piece(3, 0);
    of(none).lod->material = nullptr;
    const tRenderVisibilityRecord records[] = {{a, 1}, {none, 1}, {c, 1}};
    // None of the three was added before. The batch lists a all the same, unlike the call for a
    // single component, which ignores a stranger.
    target->setRenderComponentsVisible(records, 3);
    EXPECT_EQ(listOrder(), std::vector<cRenderComponent*>{a});
    // The component that stopped the batch is marked as listed although it has no entry; c, behind
    // it, was not reached and its mask is untouched.
    EXPECT_NE(none->listedMask() & target->getRenderTargetBit(), 0u);
    EXPECT_EQ(c->listedMask(), 0);
}

TEST_F(RenderTarget, ChangedMaterialMovesTheEntryToItsNewGroup)
{
    cRenderComponent* a = piece(3, 1);
    cRenderComponent* b = piece(3, 1);
    cRenderComponent* c = piece(3, 5);
    for (cRenderComponent* x : {a, b, c}) target->addRenderComponent(x);
    of(a).material->materialId = 7;
    // The pass notices that the material id went from 1 to 7 and refiles the entry behind c, whose
    // id is 5. As a leaves place 0 before it is drawn, the loop meets b there and reaches a last.
    target->resolve();
    EXPECT_EQ(listOrder(), (std::vector<cRenderComponent*>{b, c, a}));
    EXPECT_EQ(drawOrder(), (std::vector<cRenderComponent*>{b, c, a}));
    EXPECT_EQ(target->getBucketCount(3, 1), 1u);
    EXPECT_EQ(target->getBucketCount(3, 7), 1u);
    EXPECT_EQ(target->getBucketStart(3, 7), 2u);

    // Moved forward, the entry is drawn where the loop found it, and in its
    // new place from the next pass on.
    of(a).material->materialId = 0;
    render.drawn.clear();
    target->resolve();
    // The list already has a in front, but the pass had drawn b and c by the time it came to a at
    // place 2.
    EXPECT_EQ(listOrder(), (std::vector<cRenderComponent*>{a, b, c}));
    EXPECT_EQ(drawOrder(), (std::vector<cRenderComponent*>{b, c, a}));
    render.drawn.clear();
    target->resolve();
    EXPECT_EQ(drawOrder(), (std::vector<cRenderComponent*>{a, b, c}));
}

// Each target keeps its own list: a removal from one leaves the other's, also
// when the material changed since the entry was filed, and a target taking
// a gone target's serial files the gone target's components afresh.
TEST_F(RenderTarget, ListsOfSeveralTargetsStayApartThroughMaterialChanges)
{
    auto other = std::make_unique<cRenderTarget>();
    other->setType(1);
    cRenderComponent* a = piece(3, 1);
    cRenderComponent* b = piece(7, 2, 0, 0, 4);
    cRenderComponent* c = piece(3, 5);
    for (cRenderComponent* x : {a, b, c}) {
        target->addRenderComponent(x);
        other->addRenderComponent(x);
    }
    // Both entries are now filed under values their materials no longer have, so a removal has to
    // go by where the entry was filed, not by the current material.
    of(a).material->materialId = 9;
    of(b).material->blendMode = 3;
    target->removeRenderComponent(a);
    target->removeRenderComponent(b);
    EXPECT_EQ(listOrder(), (std::vector<cRenderComponent*>{c}));
    // The other target still holds all three, whatever was taken out of the first.
    ASSERT_EQ(other->getRenderComponentCount(), 3u);
    target->addRenderComponent(a);
    target->addRenderComponent(a);
    EXPECT_EQ(target->getRenderComponentCount(), 2u);

    // Both gone with their entries; the next target takes the first one's
    // bit and lists the components once each.
    const uint64_t bit = target->getRenderTargetBit();
    other.reset();
    target.reset();
    // Both targets must be gone before the serials restart, otherwise two living targets could
    // share a bit.
    cRenderTarget::restartSerials();
    target.reset(new cRenderTarget());
    target->setType(1);
    ASSERT_EQ(target->getRenderTargetBit(), bit);
    for (cRenderComponent* x : {a, b, c, a}) {
        // The masks still may carry the old target's bits, which the new one reuses. The last a
        // comes round with cleared masks too, so the target has to see from its own entries that
        // it is already listed.
        x->memberMask() = x->listedMask() = 0;
        target->addRenderComponent(x);
    }
    EXPECT_EQ(target->getRenderComponentCount(), 3u);
    target->removeRenderComponent(c);
    // Blend mode 3 now holds for both, so b with material 2 stands before a with material 9.
    EXPECT_EQ(listOrder(), (std::vector<cRenderComponent*>{b, a}));
}

TEST_F(RenderTarget, HostileMaterialValuesStayInBounds)
{
    LogScope log;
    cRenderComponent* wild = piece(40, 200);
    // An ordinary entry beside the wild one, to show that filing, drawing and removing it still
    // work.
    cRenderComponent* plain = piece(3, 0);
    target->addRenderComponent(wild);
    target->addRenderComponent(plain);
    // The failed assertion is logged and the call goes on, so the entry must still be filed
    // somewhere and be removable later.
    EXPECT_TRUE(log->contains("matID < MAX_NUM_MATERIAL"));
    target->resolve();
    target->removeRenderComponent(wild);
    target->removeRenderComponent(plain);
    EXPECT_EQ(target->getRenderComponentCount(), 0u);
}

TEST_F(RenderTarget, FarCullingAndPassLevelsByType)
{
    cRenderComponent* far = piece(3, 0, 0, 0, 10);
    // The limit is held against the squared distance: 10 units away gives 100, over 50, so the
    // piece is culled.
    of(far).lod->maxDistance = 50.0f;
    cTestMaterial shadow(3, 0);
    shadow.shader = &shader;
    of(far).lod->specialMaterials[LOD_KEY_SHADOW] = &shadow;
    target->addRenderComponent(far);
    target->resolve();
    EXPECT_TRUE(render.drawn.empty());

    // For this type the pass takes the shadow level instead of the one for the distance, and the
    // same far piece is drawn.
    target->setType(RENDER_TARGET_GRAY_BUFFER);
    // Forgets the keys of the first pass, so that the last key below belongs to this one.
    of(far).lod->materialKeys.clear();
    target->resolve();
    EXPECT_EQ(render.drawn.size(), 1u);
    EXPECT_EQ(of(far).lod->materialKeys.back(), LOD_KEY_SHADOW);

    LogScope log;
    // Types 16 and 17 have no level of their own here: one is asked for a material, the other for
    // geometry, and each answers null.
    target->setType(16);
    EXPECT_EQ(target->getActiveMaterial(of(far).lod.get(), 1.0f), nullptr);
    EXPECT_TRUE(log->contains("ASSERT FAILED"));
    target->setType(17);
    EXPECT_EQ(target->getActiveGeometry(of(far).lod.get(), 1.0f), nullptr);
}

// A world matrix that folds a mesh onto a line or a point leaves no triangle
// with area: the pass skips it (the slipstream lines while nobody drafts).
TEST_F(RenderTarget, MeshFoldedOntoALineOrAPointIsNotDrawn)
{
    // One zero scale still leaves a flat face with area, two leave a line and three a point. The
    // scale of 1e-6 makes sure that a very thin mesh does not count as folded.
    const struct {
        const char* what;
        uint32_t blend;
        float x, y, z;
        bool drawn;
    } cases[] = {
        {"whole", 3, 1.0f, 1.0f, 1.0f, true},
        {"flattened onto a plane, seen face on", 3, 1.0f, 0.0f, 1.0f, true},
        {"merely thin", 3, 1e-6f, 1e-6f, 1.0f, true},
        {"narrowed onto a line", 3, 1.0f, 0.0f, 0.0f, false},
        {"shrunk to a point", 3, 0.0f, 0.0f, 0.0f, false},
        {"an emitter, whose vertices the renderer makes", 4, 0.0f, 0.0f, 0.0f, true},
    };
    for (const auto& c : cases) {
        cRenderComponent* p = piece(c.blend, 0);
        float* m = p->getWorldMatrix();
        // Elements 0, 5 and 10 are the diagonal of the matrix, the scale along x, y and z.
        m[0] = c.x, m[5] = c.y, m[10] = c.z;
        target->addRenderComponent(p);
        render.drawn.clear();
        target->resolve();
        EXPECT_EQ(render.drawn.size(), c.drawn ? 1u : 0u) << c.what;
        // Taken out again so that the next case finds an empty list and its count is 0 or 1.
        target->removeRenderComponent(p);
    }
}

TEST_F(RenderTarget, UnreadyResourcesAreLoadedThenBound)
{
    cRenderComponent* a = piece(3, 0);
    target->addRenderComponent(a);
    geometry.setStateFlags(0);
    // Geometry that is not loaded yet is passed over, and the component is not drawn in this pass.
    target->resolve();
    EXPECT_TRUE(render.drawn.empty());
    // Loaded but not bound: the pass binds the geometry and draws with it at once.
    geometry.setStateFlags(RESOURCE_LOADED);
    target->resolve();
    EXPECT_EQ(render.count("bindGeometry"), 1u);
    EXPECT_EQ(render.drawn.size(), 1u);

    // A material whose shader is not even loaded is skipped.
    shader.flags = 0;
    render.drawn.clear();
    target->resolve();
    EXPECT_TRUE(render.drawn.empty());
}

TEST_F(RenderTarget, PassHandsOverCameraAndAdvancesThePhase)
{
    cTestCamera camera;
    camera.transform.setPosition(Vector4(0, 0, -5, 0));
    target->setCamera(&camera);
    target->setFramePhaseStopped(false);
    // Drops calls made during setup, so that the first four belong to the pass.
    render.calls.clear();
    target->resolve();
    const std::vector<std::string> start(render.calls.begin(), render.calls.begin() + 4);
    EXPECT_EQ(start, (std::vector<std::string>{"setRenderTarget", "setInputTexture", "setProjectionMatrix",
                                               "setViewMatrix"}));
    EXPECT_EQ(render.currentTarget, target.get());
    // The camera is asked for the renderer's aspect ratio, not for one worked out from the size of
    // the target.
    EXPECT_EQ(camera.aspects.back(), render.aspect);
    EXPECT_EQ(target->getFramePhase(), 2);
    for (int i = 0; i < 5; ++i) target->resolve();
    // The phase wraps: five more passes take it from 2 to 1, not on to 7.
    EXPECT_EQ(target->getFramePhase(), 1);

    // The view follows the camera's transform: the world origin is 5 ahead.
    Vector4 origin(0, 0, 0, 1);
    EXPECT_NEAR((target->getViewMatrix() * origin).z, 5.0f, 1e-5f);

    target->setWidth(2);
    target->setHeight(2);
    target->resolve();
    // A target of 2 by 2 is treated apart and asks for a ratio of exactly 1.
    EXPECT_EQ(camera.aspects.back(), 1.0f);

    LogScope log;
    camera.answerNull = true;
    target->resolve();
    EXPECT_TRUE(log->contains("proj != NULL"));
    // The camera is local to the test and the target outlives it, so the pointer must be taken
    // back first.
    target->setCamera(nullptr);
}

TEST_F(RenderTarget, ScreenAndWorldRoundTrip)
{
    cTestCamera camera;
    // A left-handed perspective, near 0.1, far 4000, 90 degrees.
    const float n = 0.1f, f = 4000.0f;
    // Depth is f / (f - n) * (z - n) / z, which gives 0 at the near plane and 1 at the far one.
    const float proj[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, f / (f - n), 1, 0, 0, -n * f / (f - n), 0};
    std::copy(proj, proj + 16, camera.projection);
    camera.transform.setPosition(Vector4(1, 2, 3, 0));
    target->setCamera(&camera);
    target->resolve();

    // Ten units straight ahead of the camera at (1, 2, 3), so it must land in the middle of the
    // screen, 0.5 by 0.5.
    Vector4 point(1, 2, 13, 1);
    target->worldToScreen(&point);
    EXPECT_NEAR(point.x, 0.5f, 1e-6f);
    EXPECT_NEAR(point.y, 0.5f, 1e-6f);
    // Needs the depth worldToScreen left in z, about 0.99002 here, to find the way back to the
    // same distance.
    target->screenToWorld(&point);
    EXPECT_NEAR(point.x, 1.0f, 1e-3f);
    EXPECT_NEAR(point.y, 2.0f, 1e-3f);
    // Looser than for x and y: at 10 units depth changes by about 0.001 per unit, so a rounding
    // error in it grows about a thousandfold on the way back.
    EXPECT_NEAR(point.z, 13.0f, 1e-2f);
    target->setCamera(nullptr);
}

TEST_F(RenderTarget, SubTargetsAndTheirPasses)
{
    LogScope log;
    auto sub = std::make_unique<cRenderTarget>();
    sub->setType(1);
    target->addSubRenderTarget(sub.get());
    // A null sub-target is refused with a logged assertion, and the count below stays at 1.
    target->addSubRenderTarget(nullptr);
    EXPECT_TRUE(log->contains("subRenderTarget != NULL"));
    EXPECT_EQ(target->getNumSubRenderTargets(), 1);
    EXPECT_EQ(target->getSubRenderTarget(0), sub.get());
    EXPECT_EQ(target->getSubRenderTarget(1), nullptr);
    EXPECT_TRUE(log->contains("idx < nSubRenderTarget"));
    EXPECT_TRUE(sub->isSubRenderTarget());
    EXPECT_EQ(sub->getParentRenderTarget(), target.get());
    EXPECT_EQ(sub->getIndexInParent(), 0);

    cRenderComponent* a = piece(3, 0);
    of(a).lod->specialMaterials[LOD_KEY_CUBE] = of(a).material.get();
    sub->addRenderComponent(a);
    render.calls.clear();
    // A sub-target of type 1 reports success without a single call to the renderer; it draws once
    // its type is a cube face.
    EXPECT_TRUE(sub->resolve());
    EXPECT_TRUE(render.calls.empty());
    sub->setType(RENDER_TARGET_CUBE_FACE);
    sub->resolve();
    EXPECT_EQ(render.drawn.size(), 1u);
}

TEST_F(RenderTarget, GraphLinksAndQueries)
{
    // Records the links instead of building a graph, so that their ends and order can be compared.
    struct cLinks : cDependencyGraph {
        std::vector<std::pair<IDependencyNode*, IDependencyNode*>> links, removed;
        void addLink(IDependencyNode* b, IDependencyNode* d, uint8_t, int32_t) override { links.push_back({b, d}); }
        void removeLink(IDependencyNode* b, IDependencyNode* d) override { removed.push_back({b, d}); }
    };
    auto graph = std::make_unique<cLinks>();
    auto sub = std::make_unique<cRenderTarget>();
    target->addSubRenderTarget(sub.get());
    cRenderComponent* a = piece(3, 0);
    target->addRenderComponent(a);
    target->insert(graph.get(), 1);
    // The third link is the component's own, below its object.
    ASSERT_EQ(graph->links.size(), 3u);
    // The sub-target hangs below the target, and the target below each component it draws.
    EXPECT_EQ(graph->links[0].first, target.get());
    EXPECT_EQ(graph->links[0].second, sub.get());
    EXPECT_EQ(graph->links[1].first, a);
    EXPECT_EQ(graph->links[1].second, target.get());
    target->remove(graph.get());
    // The component put in the last link itself, so the target's remove does not take it out; the
    // other two must come out in the order they went in.
    graph->links.pop_back();
    EXPECT_EQ(graph->removed, graph->links);

    target->addQueryId(4);
    target->addQueryId(9);
    target->removeQueryId(4);
    target->resolve();
    // The pass hands over the ids still registered; 4 was removed before it ran.
    EXPECT_EQ(render.queries, std::vector<uint8_t>{9});
}

TEST_F(RenderTarget, PrintSavesTheColourTextureUnderTheUserFolder)
{
    LogScope log;
    setUserFolder("/tmp/user/");
    target->setName("mirror");
    target->print();
    EXPECT_TRUE(log->contains("RenderTarget name: mirror"));
    EXPECT_TRUE(log->contains("width: 64 height: 32"));
    // The path is the user folder, the target's name and the .tga ending, so the folder has to end
    // in a slash.
    EXPECT_EQ(render.count("save /tmp/user/mirror.tga"), 1u);
    target->echo();
    EXPECT_TRUE(log->contains("number of render components: 0"));
}
