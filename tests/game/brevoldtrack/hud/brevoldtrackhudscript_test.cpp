/*
 * Runs the HUD script against a hand-made character set and a level that records which objects are
 * created, hidden and shown. Tests add labels whose text comes from a named field of the script's
 * record, call init, write the field, step the script and read back its pooled character items.
 * The label array stays with the fixture and the record only points at it, so a flag changed there
 * later still reaches the script. A timer with a set step lets the timed fade be checked at exact
 * values.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/object/object.h"
#include "base/object/objecttreecomponent.h"
#include "base/scene/scenetestsupport.h"
#include "base/scene/transform.h"
#include "game/brevoldtrack/hud/brevoldtrackhudscript.h"
#include "game/brevoldtrack/records/brevoldtrackscriptdata.h"
#include "game/brevoldtrack/racefakes.h"
#include "implementation/base/ilevel.h"
#include "implementation/kernel/kernelcontext.h"
#include "script/nativestructcontainer.h"
#include "script/scriptenvironment.h"
#include "support/logcapture.h"

namespace {

using tLoader = cBrevoldTrackHudLoader;

// Character objects: plain objects with a recording render component.
class cCharacterLevel : public ILevel {
public:
    void print() override {}
    void echo() override {}
    void hideObject(IObject* o, int32_t) override { shown[o] = false; }
    void showObject(IObject* o, int32_t) override { shown[o] = true; }
    // The object gets its render component before it is handed out, and counts as shown from the
    // start. Names and IDs are kept in creation order, so a test can see that no further object
    // was made.
    IObject* createInstance(int32_t objectId, const char* name, IObject*) override
    {
        auto* o = createKernelObject<cObject>(ClassID::OBJECT);
        o->setComponent(OBJECT_RENDER_COMPONENT, new cFakeRenderComponent());
        names.push_back(name);
        ids.push_back(objectId);
        shown[o] = true;
        objects.push_back(o);
        return o;
    }
    void releaseInstance(IObject* o) override { releaseKernelObject(o); }
    ~cCharacterLevel() override
    {
        for (IObject* o : objects) releaseKernelObject(o);
    }
    int visible() const
    {
        int n = 0;
        for (const auto& entry : shown) n += entry.second ? 1 : 0;
        return n;
    }
    std::vector<std::string> names;
    std::vector<int32_t> ids;
    std::vector<IObject*> objects;
    std::map<IObject*, bool> shown;
};

class BrevoldTrackHudScript : public testing::Test {
protected:
    void SetUp() override
    {
        racetest::startRaceScriptKernel(container);
        // The timer service is set after the kernel starts and taken out before it stops, because
        // the timer belongs to the fixture.
        setKernelService(ClassID::KERNEL_TIMER, &timer);
        environment = script.createEnvironment();
        record = cBrevoldTrackHudScript::getRecord(environment);

        set.name = "basic";
        // Every code starts without an object; only the characters listed below then get one, with
        // their own code as ID and a size of 1.
        for (uint32_t c = 0; c < tLoader::NUM_CODES; ++c) {
            set.characterObjectIDs[c] = tLoader::NO_CHARACTER;
            set.characterWidths[c] = set.characterHeights[c] = set.characterOffsets[c] = 0.0f;
        }
        for (char c : std::string("0123456789ABC:")) {
            set.characterObjectIDs[uint8_t(c)] = uint32_t(c);
            set.characterWidths[uint8_t(c)] = 1.0f;
            set.characterHeights[uint8_t(c)] = 1.0f;
        }
        // A narrower '1' makes alignment depend on real widths, which a plain character count
        // would get wrong.
        set.characterWidths['1'] = 0.5f;
        set.level = &level;
    }
    void TearDown() override
    {
        script.exit(environment);
        script.destroyEnvironment(environment);
        setKernelService(ClassID::KERNEL_TIMER, nullptr);
        racetest::stopRaceScriptKernel();
        delete container;
    }
    // refValue is the name of a record field, not a text. Growing the vector may move it, so the
    // record's pointer and count are set again on each call, and the returned reference holds only
    // until the next one.
    tLoader::tLabel& addLabel(const char* name, const char* refValue, int32_t align, float fixSize)
    {
        tLoader::tLabel label;
        label.name = name;
        label.value = refValue;
        label.refValueFromEnvironment = 1;
        label.align = align;
        label.fixSize = fixSize;
        labels.push_back(label);
        record->labels = labels.data();
        record->nLabel = int32_t(labels.size());
        record->characterSets = &set;
        record->nCharacterSet = 1;
        return labels.back();
    }
    // The x of every character in use, in creation order.
    std::vector<float> shownX(uint32_t labelIndex, const char* text)
    {
        std::vector<float> xs;
        // Counts repeats for each character, since items are numbered per label and code: "1A1"
        // asks for item 0 of '1', item 0 of 'A' and item 1 of '1'.
        std::map<uint8_t, uint32_t> next;
        for (const char* p = text; *p; ++p) {
            const cBrevoldTrackHudScript::tCharacterItem* item =
                script.getItem(labelIndex, uint8_t(*p), next[uint8_t(*p)]++);
            if (item && item->inUse) xs.push_back(item->x);
        }
        return xs;
    }

    cNativeStructContainer* container = new cNativeStructContainer();
    racetest::cStepTimer timer;
    cBrevoldTrackHudScript script;
    IScriptEnvironment* environment = nullptr;
    cBrevoldTrackHudScriptNativeStruct* record = nullptr;
    tLoader::tCharacterSet set;
    std::vector<tLoader::tLabel> labels;
    cCharacterLevel level;
    LogScope log;
};

TEST_F(BrevoldTrackHudScript, RecordLayoutAndStartValues)
{
    // Up to its first pointer the record is pointer-free and keeps the offsets of the file format tools.
    EXPECT_EQ(offsetof(cBrevoldTrackHudScriptNativeStruct, summaryBonus_0), 620u);
    EXPECT_EQ(offsetof(cBrevoldTrackHudScriptNativeStruct, infoText), 2180u);
    EXPECT_EQ(offsetof(cBrevoldTrackHudScriptNativeStruct, carSpeed), 2756u);
    EXPECT_EQ(offsetof(cBrevoldTrackHudScriptNativeStruct, scoreMovingTime), 2892u);
    EXPECT_EQ(offsetof(cBrevoldTrackHudScriptNativeStruct, scoreScale), 2936u);
    EXPECT_EQ(offsetof(cBrevoldTrackHudScriptNativeStruct, wrongWayVisibility) % alignof(float*), 0u);
    INativeStruct* description = container->getStruct(cBrevoldTrackHudScript::RECORD_NAME);
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(description->getStructSize(), sizeof(cBrevoldTrackHudScriptNativeStruct));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->hudEnabled, 1);
    EXPECT_EQ(record->hudGroupId, 255);
    EXPECT_FLOAT_EQ(record->totalScoreScale, 1.0f);
    EXPECT_FLOAT_EQ(record->scoreTextColor[2], 1.0f);
    // Every field is reachable by its own name.
    EXPECT_EQ(environment->getParameter("carSpeed"), static_cast<void*>(record->carSpeed));
    EXPECT_EQ(environment->getParameterSize("enteredName"), 32u);
}

TEST_F(BrevoldTrackHudScript, NitroMotionOnAFixedClock)
{
    // nitro, previous nitro, timer before, dt -> factor, timer after (on 2 s, off 4 s)
    struct tRow {
        float n, p, timer, dt, e, after;
    } rows[] = {
        {1.0f, 0.0f, 3.0f, 0.5f, 0.25f, 0.5f}, // switching on restarts at 0
        {1.0f, 1.0f, 1.5f, 1.0f, 1.0f, 2.0f},  // and reaches 1 after the on time
        {0.0f, 1.0f, 0.5f, 1.0f, 0.75f, 3.0f}, // switching off starts at the off time
        {0.0f, 0.0f, 0.5f, 1.0f, 0.0f, 0.0f},  // and falls back to 0
        {0.4f, 1.0f, 0.0f, 1.0f, 0.4f, 1.6f},  // a level in between is the factor at once
    };
    // Row by row: 0 + 0.5 over 2 gives 0.25; 1.5 + 1 is capped at 2 and gives 1; 4 - 1 = 3 over 4
    // gives 0.75; 0.5 - 1 is held at 0. For the level 0.4 the timer becomes 0.4 times the off time
    // 4, which is 1.6.
    for (const tRow& r : rows) {
        float m = r.timer;
        EXPECT_FLOAT_EQ(cBrevoldTrackHudScript::motionFactor(r.n, r.p, &m, r.dt, 2.0f, 4.0f), r.e);
        EXPECT_FLOAT_EQ(m, r.after);
    }
    // In this case x gets the same scale as y, divided once more by 1.1.
    const Vector3 k = cBrevoldTrackHudScript::cameraScale(1.0f, 0.0f, 2.0f);
    EXPECT_FLOAT_EQ(k.x, (1.0f - 0.46666664f) / 1.1f);
    EXPECT_FLOAT_EQ(k.y, 1.0f - 0.46666664f);
    EXPECT_FLOAT_EQ(cBrevoldTrackHudScript::cameraScale(0, 0, 1.0f).x, 1.0f);
}

TEST_F(BrevoldTrackHudScript, LabelsAlignAndSkipCharactersWithoutObjects)
{
    // A fixSize above 0 gives each character a cell of that width whatever its own: three cells of
    // 1.5 are 4.5, right alignment starts at -4.5, and the centres fall at -3.75, -2.25 and -0.75.
    // With fixSize 0 the character's own width counts.
    addLabel("speed", "carSpeed", tLoader::ALIGN_RIGHT, 1.5f);
    addLabel("laps", "laps", tLoader::ALIGN_MIDDLE, 0.0f);
    addLabel("gear", "gear", tLoader::ALIGN_LEFT, 0.0f);
    std::strcpy(record->carSpeed, "123");
    std::strcpy(record->laps, "1A1");
    std::strcpy(record->gear, "2x3"); // "x" has no object: it takes no room
    script.init(environment);
    script.step(environment);

    EXPECT_EQ(shownX(0, "123"), (std::vector<float>{-3.75f, -2.25f, -0.75f}));
    // Widths 0.5 + 1 + 0.5 = 2: middle alignment starts at -1.
    EXPECT_EQ(shownX(1, "1A1"), (std::vector<float>{-0.75f, 0.0f, 0.75f}));
    // Left alignment starts at 0, and x is a centre: 0.5 for '2', then 1.5 for '3', as the skipped
    // character leaves no gap.
    EXPECT_EQ(shownX(2, "23"), (std::vector<float>{0.5f, 1.5f}));
    EXPECT_EQ(script.getNInUse(2), 2u);
    EXPECT_EQ(level.names.front(), "basic_'1'.000 char");

    // An unchanged text costs nothing; a changed one reuses the pooled characters.
    const size_t made = level.names.size();
    script.step(environment);
    EXPECT_EQ(level.names.size(), made);
    // The same three characters in another order: the three positions stay, and no object is
    // created.
    std::strcpy(record->carSpeed, "321");
    script.step(environment);
    EXPECT_EQ(level.names.size(), made);
    EXPECT_EQ(shownX(0, "321"), (std::vector<float>{-3.75f, -2.25f, -0.75f}));
    std::strcpy(record->carSpeed, "");
    script.step(environment);
    EXPECT_EQ(script.getNInUse(0), 0u);
}

TEST_F(BrevoldTrackHudScript, RefValuesAreBoundedTextFields)
{
    addLabel("a", "carSpeed", tLoader::ALIGN_LEFT, 0.0f);
    addLabel("b", "nitroLevel", tLoader::ALIGN_LEFT, 0.0f); // a float is not shown as text
    addLabel("c", "noSuchField", tLoader::ALIGN_LEFT, 0.0f);
    // All 12 bytes are filled, so the script has to stop at the field's size, not at a terminator.
    std::memset(record->carSpeed, '1', sizeof(record->carSpeed)); // no terminator inside the field
    script.init(environment);
    script.step(environment);
    EXPECT_STREQ(script.getPreviousText(0), "111111111111"); // the field's 12 bytes, no further
    EXPECT_STREQ(script.getPreviousText(1), "");
    EXPECT_TRUE(log->contains("refValue <nitroLevel> is not a text field"));
    EXPECT_TRUE(log->contains("There is no refValue with name <noSuchField>!"));
}

TEST_F(BrevoldTrackHudScript, HidingTheHudReleasesEveryLabel)
{
    addLabel("speed", "carSpeed", tLoader::ALIGN_LEFT, 0.0f);
    std::strcpy(record->carSpeed, "88");
    script.init(environment);
    script.step(environment);
    EXPECT_EQ(level.visible(), 2);
    record->visible = 0;
    script.step(environment);
    // Placed on no instance of the "hud" group, the label shows again on the next step.
    EXPECT_STREQ(script.getPreviousText(0), "88");
    // The label's own flag keeps it hidden, so its objects are hidden and none of its characters
    // stays in use.
    labels[0].visible = 0;
    script.step(environment);
    EXPECT_EQ(level.visible(), 0);
    EXPECT_EQ(script.getNInUse(0), 0u);
}

TEST_F(BrevoldTrackHudScript, TimedLabelsFadeAndClearTheirSource)
{
    // Timed labels are dynamic, so they are rebuilt (and their timers run) every step.
    addLabel("info_output", "infoText", tLoader::ALIGN_LEFT, 0.0f).dynamic = 1;
    // The visibility rises from 0 to 1 over this many seconds; at half a second per step that is
    // 0.5 and then 1.
    record->hudInfoTextVisibleTime = 1.0f;
    record->incInfoTextVibility = 1;
    std::strcpy(record->infoText, "A");
    script.init(environment);
    timer.step = 0.5f;
    script.step(environment); // rises to 0.5
    EXPECT_FLOAT_EQ(record->infoTextVisible, 0.5f);
    script.step(environment); // 1.0
    script.step(environment); // peak passed: held at 1, then falls
    EXPECT_EQ(record->incInfoTextVibility, 0);
    // At most four more steps, ending early once the text is gone, so the test fixes that the fade
    // ends but not on which step.
    for (int i = 0; i < 4 && record->infoText[0]; ++i) script.step(environment);
    // The end of the fade empties the source field itself, which in turn leaves the label without
    // characters.
    EXPECT_STREQ(record->infoText, "");
    EXPECT_EQ(script.getNInUse(0), 0u);
}

TEST_F(BrevoldTrackHudScript, PositionSuffixFromTheFirstDigit)
{
    // No label is needed: the step works out the suffix from playerPos and writes it into the
    // record.
    script.init(environment);
    const char* rows[][2] = {{"1", "st"}, {"2", "nd"}, {"3", "rd"}, {"5", "th"}, {"6", "th"}};
    for (const auto& row : rows) {
        std::strcpy(record->playerPos, row[0]);
        script.step(environment);
        EXPECT_STREQ(record->positionPostfix, row[1]) << row[0];
    }
}

} // namespace
