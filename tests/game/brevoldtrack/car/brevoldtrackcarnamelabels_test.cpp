/*
 * Tests the driver names that float above the cars as rows of glyph objects. The fixture fills a
 * race state by hand with three cars, a fake level that supplies glyph copies, and a HUD record
 * whose character sets give the glyph widths. The loop script creates the labels from that state,
 * its update places, hides or rebuilds the glyphs, and its exit releases them. A label refers to
 * its glyphs by instance id, which the fake level turns back into the copy and its recorded
 * matrix. Each fixture test ends with a check that no copy is left in the level.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/object/object.h"
#include "base/object/objecttreecomponent.h"
#include "base/scene/scenetestsupport.h"
#include "base/scene/transform.h"
#include "game/brevoldtrack/records/brevoldtrackcarcontrolscriptdata.h"
#include "game/brevoldtrack/car/brevoldtrackcarnamelabels.h"
#include "game/brevoldtrack/records/brevoldtrackhuddata.h"
#include "game/brevoldtrack/hud/brevoldtrackhudscript.h"
#include "game/brevoldtrack/race/brevoldtrackloopscript.h"
#include "game/brevoldtrack/records/brevoldtrackscriptdata.h"
#include "game/brevoldtrack/racefakes.h"
#include "implementation/base/ilevel.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/kernelcontext.h"
#include "script/nativestructcontainer.h"
#include "script/scriptenvironment.h"
#include "support/logcapture.h"
#include "support/nullcarphysics.h"

namespace {

using tLoader = cBrevoldTrackHudLoader;
using tCar = cBrevoldTrackCarControlScriptNativeStruct::tStruct;

// Remembers the last hide request so that a test can ask whether a glyph is visible.
class cHidingRender : public cFakeRenderComponent {
public:
    bool hidden = false;
    void setHidden(bool h) override { hidden = h; }
};

// A track that holds glyph objects for some code points; its copies are
// plain objects whose world matrix the test reads.
class cGlyphLevel : public ILevel {
public:
    // The object's transform writes its world matrix straight into world, so a copy must stay at
    // one address while it is registered. That is why the map below holds copies by pointer.
    struct tCopy {
        IObject* object;
        cHidingRender* render;
        uint32_t codePoint;
        alignas(16) float world[16];
    };
    std::set<uint32_t> codePoints;
    std::vector<std::string> lookedUp;
    std::map<uint32_t, std::unique_ptr<tCopy>> copies; // by instance id
    std::vector<std::string> names;
    int released = 0;
    // The next instance id. It is stored as the object's user value as well as the map key, so a
    // release can find the entry from the object alone.
    int32_t nextId = 100;

    ~cGlyphLevel() override
    {
        for (auto& entry : copies) release(*entry.second);
    }
    void print() override {}
    void echo() override {}
    void hideObject(IObject*, int32_t) override {}
    void showObject(IObject*, int32_t) override {}
    IObject* createInstance(int32_t, const char*, IObject*) override { return nullptr; }
    // Serves the code point itself as the object id, which lets createObjectInstance note which
    // character was asked for. A code that is not in the set gives NO_OBJECT.
    uint32_t findObject(const char* key) override
    {
        lookedUp.push_back(key);
        const char* number = std::strrchr(key, '_');
        // Base 10 is given explicitly: the names are padded with zeros, and "065" would be read as
        // octal if the base were left open.
        const uint32_t code = number ? uint32_t(std::strtoul(number + 1, nullptr, 10)) : 0;
        // rfind from position 0 compares the start of the key only, so this is a prefix check.
        EXPECT_EQ(std::string(key).rfind("/levels/characterset_DEX_LAR/char_", 0), 0u) << key;
        return codePoints.count(code) ? code : NO_OBJECT;
    }
    IObject* createObjectInstance(uint32_t objectId, const char* name, bool, IObject*) override
    {
        auto copy = std::make_unique<tCopy>();
        copy->object = createKernelObject<cObject>(ClassID::OBJECT);
        copy->render = new cHidingRender();
        copy->object->setComponent(OBJECT_RENDER_COMPONENT, copy->render);
        copy->object->setUserValue(nextId);
        // From here on the transform reports its world matrix to the copy, so the tests can read a
        // placement without asking the object.
        copy->object->getTransform()->registerUpdatePointer(copy->world, UPDATE_WORLD_MATRIX_FLOATS);
        copy->codePoint = objectId;
        names.push_back(name);
        // Taken before the copy is moved into the map, after which the local pointer is empty.
        IObject* object = copy->object;
        copies[uint32_t(nextId++)] = std::move(copy);
        return object;
    }
    IObject* getInstanceById(uint32_t id) override
    {
        auto it = copies.find(id);
        return it == copies.end() ? nullptr : it->second->object;
    }
    void releaseInstance(IObject* object) override
    {
        const uint32_t id = uint32_t(object->getUserValue());
        // Uses at, so releasing an object that is no longer in the map throws and fails the test
        // rather than passing unnoticed.
        release(*copies.at(id));
        copies.erase(id);
        ++released;
    }
    // The label must still own glyph k; an id that was released throws.
    const tCopy& copy(const tCarNameLabel* label, uint8_t k) { return *copies.at(label->glyphInstances[k]); }

private:
    void release(tCopy& copy)
    {
        // Unregistered first, so the transform has no pointer to the matrix when the copy's memory
        // goes.
        copy.object->getTransform()->unRegisterUpdatePointer(copy.world);
        releaseKernelObject(copy.object);
    }
};

// The labels need nothing but a position from the physics, so the rest stays with the null car.
class cPlacedCar : public cNullCarPhysics {
public:
    Vector4 position{0.0f, 0.0f, 0.0f, 1.0f};
    void getPosition(Vector4& p) override { p = position; }
};

class BrevoldTrackCarNameLabels : public testing::Test {
protected:
    void SetUp() override
    {
        // The kernel comes first, since the script resource and the environments are made on top
        // of it. TearDown takes them down in the opposite sense and stops the kernel last.
        racetest::startRaceScriptKernel(&structs);
        resource = std::make_unique<cBrevoldTrackLoopScriptResource>(3);
        script = resource->getLoopScript();
        environment = script->createEnvironment();
        hudEnvironment = hudScript.createEnvironment();

        // The second character set measures the names: 'A' 1 wide, 'B' 2, code 214 3 with a shift.
        for (tLoader::tCharacterSet& set : sets)
            for (uint32_t c = 0; c < tLoader::NUM_CODES; ++c)
                set.characterWidths[c] = set.characterHeights[c] = set.characterOffsets[c] = 0.0f;
        // The first set keeps zeros throughout, so widths read from the wrong set would show up as
        // 0.
        sets[1].characterWidths['A'] = 1.0f;
        sets[1].characterWidths['B'] = 2.0f;
        sets[1].characterWidths[214] = 3.0f;
        sets[1].characterOffsets[214] = 0.5f;
        sets[1].characterHeights['A'] = 1.5f;
        cBrevoldTrackHudScriptNativeStruct* hud = cBrevoldTrackHudScript::getRecord(hudEnvironment);
        hud->characterSets = sets;
        hud->nCharacterSet = 2;

        // The link by which the labels reach the character widths: race state, HUD environment,
        // HUD record, character sets.
        race()->hudEnvironment = hudEnvironment;
        race()->level = &level;
        level.codePoints = {'A', 'B', 214};
        // Three slots are filled, and the tests expect one label for each. Slot 0 is the player's.
        for (uint32_t i = 0; i < 3; ++i) {
            cars[i].car = &physics[i];
            race()->carControlScriptNativeStructs[i] = &cars[i];
        }
        race()->playerNames[0] = "PLAYER";
        race()->playerNames[1] = "AB";
        race()->playerNames[2] = "";
        // The camera at the origin looks along +x: its first axis is +z.
        float camera[16] = {0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 0, 1};
        // The rows are the camera's axes: the second is +y and the third -x, so the view runs
        // against the third axis.
        std::memcpy(race()->activeCameraMatrix, camera, sizeof(camera));
    }
    void TearDown() override
    {
        // Exit has to release the glyphs while the environment and the level still exist; the
        // check after it catches a leak in any fixture test.
        script->exit(environment);
        EXPECT_TRUE(level.copies.empty()) << "glyph copies left in the level";
        script->destroyEnvironment(environment);
        hudScript.destroyEnvironment(hudEnvironment);
        resource.reset();
        racetest::stopRaceScriptKernel();
    }
    // Looks the state up from the environment on each call, so it is valid only between SetUp and
    // TearDown.
    cBrevoldTrackLoopScriptStruct* race() { return cBrevoldTrackLoopScript::getRaceState(environment); }

    LogScope log;
    cNativeStructContainer structs;
    cBrevoldTrackHudScript hudScript;
    IScriptEnvironment* hudEnvironment = nullptr;
    tLoader::tCharacterSet sets[2];
    cGlyphLevel level;
    cPlacedCar physics[3];
    tCar cars[3] = {};
    std::unique_ptr<cBrevoldTrackLoopScriptResource> resource;
    cBrevoldTrackLoopScript* script = nullptr;
    IScriptEnvironment* environment = nullptr;
};

} // namespace

TEST(BrevoldTrackCarNameLabelRules, CodePointsScaleAndLayout)
{
    // Bytes below 127 and from 190 on stand for themselves; 127-189 go through the table.
    EXPECT_EQ(brevoldTrackLabelCodePoint('A'), uint32_t('A'));
    // 127 is the lowest byte that is translated and 189 the highest, so these checks and those for
    // 190 and 255 pin both ends of the table range.
    EXPECT_EQ(brevoldTrackLabelCodePoint(127), 214u);
    // A result above 255 shows why code points are wider than a byte.
    EXPECT_EQ(brevoldTrackLabelCodePoint(173), 8230u);
    EXPECT_EQ(brevoldTrackLabelCodePoint(189), 377u);
    EXPECT_EQ(brevoldTrackLabelCodePoint(190), 190u);
    EXPECT_EQ(brevoldTrackLabelCodePoint(255), 255u);
    char name[64];
    // Codes are padded to three digits, and longer ones such as 8230 are written in full.
    brevoldTrackGlyphObjectName(name, sizeof(name), 65);
    EXPECT_STREQ(name, "/levels/characterset_DEX_LAR/char_065");
    brevoldTrackGlyphObjectName(name, sizeof(name), 8230);
    EXPECT_STREQ(name, "/levels/characterset_DEX_LAR/char_8230");

    struct tCase {
        bool summary, leaderboard;
        float expected;
    } cases[] = {
        {true, false, 0.5f},  // the race's summary data: a fixed size
        {false, false, 5.0f}, // none: growing with the distance (9)
        {true, true, 1.0f},   // the leaderboard's small labels grow too
    };
    // At distance 9 the growing scale is (9 + 1) * 0.5 = 5; the leaderboard's 1.0 fits the same
    // growth with a factor of 0.1.
    for (const tCase& c : cases) EXPECT_FLOAT_EQ(brevoldTrackLabelScale(c.summary, c.leaderboard, 9.0f), c.expected);

    // Centred on the car: the name is 6 wide, so it starts at -3.
    const float widths[] = {1.0f, 2.0f, 3.0f}, offsets[] = {0.0f, 0.0f, 0.5f};
    // A glyph sits at the start, plus the widths before it, plus half its own width, plus its
    // shift. The third is -3 + 3 + 1.5 + 0.5 = 2; the shift moves that glyph alone and does not
    // count towards the total width.
    EXPECT_FLOAT_EQ(brevoldTrackGlyphOffset(widths, offsets, 3, 0), -2.5f);
    EXPECT_FLOAT_EQ(brevoldTrackGlyphOffset(widths, offsets, 3, 1), -1.0f);
    EXPECT_FLOAT_EQ(brevoldTrackGlyphOffset(widths, offsets, 3, 2), 2.0f);
}

TEST_F(BrevoldTrackCarNameLabels, GlyphsAreBuiltThroughTheCharacterTable)
{
    struct tCase {
        // Letters after a hex escape are written as escapes too: \x42 is 'B' and \x41 is 'A'.
        // Written plainly they would be taken as further hex digits of the escape before them.
        const char* name;
        std::set<uint32_t> levelCodes;
        std::vector<uint32_t> glyphs;
    } cases[] = {
        // Byte 127 is code 214; byte 190 has no glyph object and is skipped.
        {"A\x7f\xbe\x42", {'A', 'B', 214}, {'A', 214, 'B'}},
        // A level with a glyph for 190 shows it.
        {"\xbe\x41", {'A', 190}, {190, 'A'}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Must be set before the labels are created, because that is when the glyph objects are
        // looked up.
        level.codePoints = c.levelCodes;
        race()->playerNames[1] = c.name;
        script->createCarNameLabels(environment);
        // One label per car with car data, the player's and an empty name without glyphs.
        ASSERT_EQ(script->getNumCarNameLabels(), 3u);
        EXPECT_STREQ(script->getCarNameLabel(0)->name, "PLAYER");
        EXPECT_EQ(script->getCarNameLabel(0)->nGlyph, 0u);
        EXPECT_EQ(script->getCarNameLabel(2)->nGlyph, 0u);
        const tCarNameLabel* label = script->getCarNameLabel(1);
        EXPECT_STREQ(label->name, c.name);
        // Stops the test here on a wrong count, as the loop below indexes the expected glyphs by
        // k.
        ASSERT_EQ(label->nGlyph, c.glyphs.size());
        for (uint8_t k = 0; k < label->nGlyph; ++k) {
            EXPECT_EQ(level.copy(label, k).codePoint, c.glyphs[k]);
            const uint32_t code = c.glyphs[k];
            // Widths go by code point, not by the byte in the name: byte 127 gets the 3.0 stored
            // for code 214. Code 190 has a glyph but no measured width, so 0 is expected for it.
            EXPECT_FLOAT_EQ(label->widths[k], code < 256 ? sets[1].characterWidths[code] : 0.0f);
            EXPECT_FLOAT_EQ(label->offsets[k], code < 256 ? sets[1].characterOffsets[code] : 0.0f);
        }
        for (const std::string& name : level.names) EXPECT_EQ(name, "Newname");
        // Clears the labels so that the next case starts empty. TearDown runs exit once more,
        // which must do no harm with no labels left.
        script->exit(environment);
        EXPECT_EQ(script->getNumCarNameLabels(), 0u);
        EXPECT_TRUE(level.copies.empty());
    }
}

TEST_F(BrevoldTrackCarNameLabels, GlyphsFaceTheCameraAboveTheirCarAndHideOnceItFinished)
{
    race()->playerNames[1] = "A\x7f";
    script->createCarNameLabels(environment);
    // Moved after the labels were created: the update, not the creation, reads the position.
    physics[1].position = Vector4(10.0f, 0.0f, 0.0f, 1.0f);
    // Null instead of a car updates the labels of all cars.
    script->updateCarNameLabels(race(), nullptr);

    // No summary data: the scale grows with the distance, (10 + 1) * 0.5.
    const float scale = 5.5f;
    // The pointer is used across the later updates, which change no name and so do not rebuild
    // this label.
    const tCarNameLabel* label = script->getCarNameLabel(1);
    ASSERT_EQ(label->nGlyph, 2u);
    // Widths 1 and 3 (the second shifted by 0.5) from -2: the glyphs sit at -1.5 and 1.0 along +z.
    const float along[2] = {-1.5f, 1.0f};
    for (uint8_t k = 0; k < 2; ++k) {
        const float* world = level.copy(label, k).world;
        EXPECT_NEAR(world[12], 10.0f, 1e-4f);
        // The car is at height 0, so this is the lift above it.
        EXPECT_NEAR(world[13], 0.8f, 1e-4f);
        // The offsets along the name are scaled like the glyphs, which keeps the spacing in
        // proportion: -1.5 * 5.5 = -8.25 and 1.0 * 5.5 = 5.5.
        EXPECT_NEAR(world[14], along[k] * scale, 1e-4f);
        // The camera's axes, scaled.
        EXPECT_NEAR(world[2], scale, 1e-4f);
        // The second row is the camera's up axis and the third its -x axis, each stretched by the
        // scale, so the glyphs turn with the camera.
        EXPECT_NEAR(world[5], scale, 1e-4f);
        EXPECT_NEAR(world[8], -scale, 1e-4f);
        EXPECT_FALSE(level.copy(label, k).render->hidden);
    }

    // The car's own update touches only its label.
    cars[1].finished = 1;
    // Car 1 has finished already, but an update for car 0 must leave its glyphs visible.
    script->updateCarNameLabels(race(), &cars[0]);
    EXPECT_FALSE(level.copy(label, 0).render->hidden);
    script->updateCarNameLabels(race(), &cars[1]);
    EXPECT_TRUE(level.copy(label, 0).render->hidden);
    EXPECT_TRUE(level.copy(label, 1).render->hidden);
}

TEST_F(BrevoldTrackCarNameLabels, ANewDriverNameRebuildsTheGlyphs)
{
    script->createCarNameLabels(environment);
    ASSERT_EQ(script->getCarNameLabel(1)->nGlyph, 2u);
    // No create call follows; the update has to notice by itself that the name differs from the
    // one in the label.
    race()->playerNames[1] = "B";
    race()->playerNames[2] = "AB";
    script->updateCarNameLabels(race(), nullptr);
    // The 'A' and 'B' of the old name are both released, even though the new name also contains a
    // 'B'.
    EXPECT_EQ(level.released, 2);
    EXPECT_STREQ(script->getCarNameLabel(1)->name, "B");
    ASSERT_EQ(script->getCarNameLabel(1)->nGlyph, 1u);
    EXPECT_EQ(level.copy(script->getCarNameLabel(1), 0).codePoint, uint32_t('B'));
    // A label that was built empty gains glyphs in the same way once its driver has a name.
    EXPECT_EQ(script->getCarNameLabel(2)->nGlyph, 2u);
    // One glyph for "B" and two for "AB"; a higher count would mean old copies were left behind.
    EXPECT_EQ(level.copies.size(), 3u);
    // The player's label never gets glyphs, whatever its name.
    race()->playerNames[0] = "AB";
    // The new name has glyph objects in the level, so a count of 0 comes from the label being the
    // player's.
    script->updateCarNameLabels(race(), nullptr);
    EXPECT_EQ(script->getCarNameLabel(0)->nGlyph, 0u);
}
