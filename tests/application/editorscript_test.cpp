// The level editor's script on its record alone: the message table's guards
// and answers, the keys, the input component, link names and the
// "-loadLevel" value.

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "application/editor/editor.h"
#include "application/editor/editorscript.h"
#include "application/editor/editorscriptinputcomponent.h"
#include "implementation/kernel/iinput.h"
#include "support/logcapture.h"
#include "toolfixture.h"

namespace {

// Every test record starts with all bytes zero, so mode, mouse buttons, graph type and control
// state are 0 unless a test sets them. The fill runs in the constructor body, after the member is
// constructed, and so overwrites whatever the member started with.
struct tRecord {
    tRecord() { std::memset(static_cast<void*>(&record), 0, sizeof(record)); }
    cEditorScriptNativeStruct record;
};

} // namespace

// Answers come in three kinds: 1 for a message that was carried out, -1 for one a guard turned
// down, and 0 for a name the table does not know. A refusal must also leave the record as it was:
// mode "6" answers -1 with the mode still 0, and undo or redo answers -1 while a mouse button
// state is set.
TEST(EditorScript, MessagesAnswerAsTheTableSays)
{
    LogScope log;
    cEditorScript script;
    // The mode and buttons columns go into the record before the call; answer and modeAfter are
    // what must come out. The text may be null, as for "undo" and "newLevel".
    const struct {
        const char* message;
        const char* text;
        uint8_t mode;
        uint8_t buttons;
        int32_t answer;
        uint8_t modeAfter;
    } cases[] = {
        {"setEditorMode", "6", 0, 0, -1, 0},
        {"setEditorMode", "2", 0, 0, 1, 2},
        {"setEditorMode", "0", 0, 0, 1, 0},
        {"undo", nullptr, 0, 1, -1, 0},
        {"redo", nullptr, 0, 4, -1, 0},
        {"objectRotationChanged", "x", 0, 0, -1, 0},
        {"objectRotationChanged", "Y", 0, 0, -1, 0},
        {"setGraphType", "9", 4, 0, -1, 4},
        {"setGraphType", "3", 0, 0, 1, 0},
        {"saveMap", nullptr, 0, 0, -1, 0}, // nothing loaded: no background exported
        {"noSuchMessage", nullptr, 0, 0, 0, 0},
        {"newLevel", nullptr, 0, 0, 1, 0},
    };
    // Each row gets its own zeroed record while the script object is shared, so a mode set by one
    // row cannot reach the next through the record.
    for (const auto& c : cases) {
        tRecord r;
        r.record.mode = c.mode;
        r.record.prevMouseButtonState = c.buttons;
        EXPECT_EQ(script.handleMessage(&r.record, c.message, c.text), c.answer) << c.message << " " << (c.text ? c.text : "");
        EXPECT_EQ(r.record.mode, c.modeAfter) << c.message;
        // This holds for the two graph rows as well. Type "9" is refused in mode 4, and type "3"
        // in mode 0 answers 1 yet leaves the type at 0, so an answer of 1 does not prove that the
        // type changed.
        EXPECT_EQ(r.record.graphType, 0) << c.message;
    }
    EXPECT_EQ(log->count("TODO: implement NewLevel feature"), 1u);
    // The single line belongs to the row that goes from mode 0 to 2, the one row whose mode really
    // changes. The row that sets 0 over 0 answers 1 as well, but silently.
    EXPECT_EQ(log->count("Rotate mode"), 1u) << "setting the current mode logs nothing";

    // The counterpart to the "3" row above: with the record in graph mode the same message and the
    // same answer now do store the type.
    tRecord graph;
    graph.record.mode = cEditorScript::MODE_GRAPH;
    EXPECT_EQ(script.handleMessage(&graph.record, "setGraphType", "3"), 1);
    EXPECT_EQ(graph.record.graphType, 3);
    EXPECT_TRUE(log->contains("Graph type: wall"));
}

// One record runs through all the keys, so a row starts in the mode the previous row left. The
// order matters for the last row: key 16 has set mode 5, and key 17 with control state 2 must
// leave it at 5, whereas without a modifier it picked mode 1 in the first row.
TEST(EditorScript, KeysPickModesAndToggles)
{
    LogScope log;
    cEditorScript script;
    tRecord r;
    r.record.mode = cEditorScript::MODE_QUICK_TRANSFORM;
    const struct {
        uint16_t code;
        uint8_t control;
        uint8_t mode;
    } keys[] = {{17, 0, 1}, {19, 0, 2}, {18, 0, 3}, {34, 0, 4}, {47, 0, 0}, {16, 0, 5}, {17, 2, 5}};
    for (const auto& k : keys) {
        r.record.controlState = k.control;
        script.handleKey(&r.record, k.code);
        EXPECT_EQ(r.record.mode, k.mode) << k.code << " with " << int(k.control);
    }
    // The last row left control state 2 in the record, which made key 17 do nothing. It is cleared
    // so that the toggle keys are tried without a modifier.
    r.record.controlState = 0;
    script.handleKey(&r.record, 25);
    // The flag started at 0 in the zeroed record, so one press of the toggle has to turn it on.
    EXPECT_TRUE(r.record.collectivePivotEnabled);
    EXPECT_TRUE(log->contains("Collective pivot is enabled."));
    script.handleKey(&r.record, 49);
    EXPECT_TRUE(log->contains("Selection during quick transform is enabled."));
    script.handleKey(&r.record, 35);
    EXPECT_TRUE(log->contains("Ctrl + Shift + S - Save as..."));
}

// An event carries its modifier above the low twelve bits: 1 * 4096 + 31 = 4127 splits into key
// code 31 and control value 1. Codes are appended to the target array and the modifier goes to the
// control byte, both owned by the caller, so both must stay alive while the component can still
// receive events.
TEST(EditorScriptInputComponent, CollectsPressedKeysAndHeldModifiersOnly)
{
    LogScope log;
    cEditorScriptInputComponent input;
    EXPECT_EQ(input.getNKeymap(), 2);
    EXPECT_EQ(input.getKeymapCode(0), 255);
    EXPECT_EQ(input.getKeymapCode(1), 299);
    uint16_t buffer[3] = {};
    // The array starts empty over the three slots of the buffer. Three accepted keys fill it
    // exactly, which the last event of the test relies on.
    IScript::tArray codes{buffer, 0, 3, 2, 0};
    // No event below carries the modifier value 9, so a write to this byte before the targets are
    // set would show.
    uint8_t control = 9;
    input.handleKeyevent(30, KEY_PRESSED);
    EXPECT_EQ(control, 9) << "no targets yet: dropped";
    input.setTargets(&codes, &control);
    input.handleKeyevent(uint16_t(1 * 4096 + 31), KEY_PRESSED); // Ctrl+S
    EXPECT_EQ(control, 1);
    input.handleKeyevent(31, KEY_HELD);                         // a held letter
    input.handleKeyevent(uint16_t(4096 + 29), KEY_HELD);        // held Ctrl
    input.handleKeyevent(uint16_t(4096 + 29), KEY_HELD);
    EXPECT_EQ(control, 1);
    ASSERT_EQ(codes.count, 3u);
    // Of the four events since the targets were set, the held letter is the one missing. Held Ctrl
    // is entered once per event, so 29 appears twice: repeats are not merged.
    EXPECT_EQ(std::vector<uint16_t>(buffer, buffer + 3), (std::vector<uint16_t>{31, 29, 29}));
    input.handleKeyevent(32, KEY_PRESSED);
    EXPECT_EQ(codes.count, 3u) << "a full array drops the key";
    EXPECT_TRUE(log->contains("ASSERT"));
}

// The second argument names the part of the first object's name after which its counter stands.
// That number replaces the one in the third argument, whose own base name and bracketed path are
// kept: 005 from the gate turns "key.012(/key)" into "key.005(/key)".
TEST(EditorScript, LinkedNamesTakeTheFirstObjectsCounter)
{
    LogScope log;
    char name[cEditorScriptNativeStruct::MAX_PATH_TEXT];
    ASSERT_TRUE(cEditorScript::buildLinkedName("gate.005(/gate)", "gate", "key.012(/key)", name, sizeof(name)));
    EXPECT_STREQ(name, "key.005(/key)");
    ASSERT_TRUE(cEditorScript::buildLinkedName("graphNode.graph.path.0003.0001(/editor/box)", "graph.path",
                                               "patrol.001(/patrol)", name, sizeof(name)));
    // Two numbers follow "graph.path"; the nearer one, 0003, is taken and 0001 is ignored. The
    // counter is written anew with three digits, so 0003 becomes 003.
    EXPECT_STREQ(name, "patrol.003(/patrol)");
    // Without a counter in the first name there is nothing to pass on, and a second name without
    // its bracketed path, as in the next line, cannot be rebuilt. Both give false.
    EXPECT_FALSE(cEditorScript::buildLinkedName("gate(/gate)", "gate", "key.012(/key)", name, sizeof(name)));
    EXPECT_FALSE(cEditorScript::buildLinkedName("gate.005(/gate)", "gate", "key.012", name, sizeof(name)));
    // A name longer than the buffer is refused, not cut or overrun.
    const std::string longName = "key.012(/" + std::string(300, 'k') + ")";
    EXPECT_FALSE(cEditorScript::buildLinkedName("gate.005(/gate)", "gate", longName.c_str(), name, sizeof(name)));
}

// The path is divided where its "levels" folder begins: what lies before becomes the root, without
// the separating slash, and the name starts with "levels/". Quotes are dropped, backslashes become
// slashes, and options after the value are not taken in. A path without that folder, a lone quote
// and a missing value all fail.
TEST(Editor, LoadLevelValueSplitsIntoRootAndLevelName)
{
    const struct {
        const char* commandLine;
        bool ok;
        const char* root;
        const char* name;
    } cases[] = {
        {"korvane -loadLevel ./levels/green/01/green_level_01.klf", true, ".", "levels/green/01/green_level_01.klf"},
        {"korvane -loadLevel \"C:\\Games\\Data\\levels\\l1.klf\" -dbg", true, "C:/Games/Data", "levels/l1.klf"},
        {"korvane -loadLevel /data/maps/l1.klf", false, "", ""},
        {"korvane -loadLevel \"", false, "", ""},
        {"korvane -loadLevel", false, "", ""},
        {"korvane", false, "", ""},
    };
    for (const auto& c : cases) {
        // Both buffers start uninitialised, so the empty strings expected on failure must be
        // written by splitLevelPath itself.
        char root[256], name[256];
        EXPECT_EQ(cEditor::splitLevelPath(c.commandLine, root, sizeof(root), name, sizeof(name)), c.ok) << c.commandLine;
        EXPECT_STREQ(root, c.root) << c.commandLine;
        EXPECT_STREQ(name, c.name) << c.commandLine;
    }
}

// The "script" property picks the game a level is played in: the first one
// counts, one without a value and a file without properties name none.
class EditorLevelScript : public ToolFixture {};

// Two results have to be told apart by the return value, since both leave an empty name: a script
// property without a value is found (true), while a level without that property is not (false). In
// the first file two script properties compete and the earlier one wins.
TEST_F(EditorLevelScript, TheFirstScriptPropertyNamesTheGame)
{
    auto level = [](const std::string& properties) {
        return "<?xml version=\"1.0\"?>\n<level version=\"0.1\">\n\t<properties>\n" + properties +
               "\t</properties>\n\t<instances>\n\t</instances>\n</level>\n";
    };
    const struct {
        const char* file;
        std::string text;
        bool found;
        const char* script;
    } cases[] = {
        {"levels/a.klf",
         level("\t\t<property key=\"name\" value=\"a\" />\n\t\t<property key=\"script\" value=\"tarmol2LevelScript\" />\n"
               "\t\t<property key=\"script\" value=\"tarmol3GameScript\" />\n"),
         true, "tarmol2LevelScript"},
        {"levels/b.klf", level("\t\t<property key=\"script\" />\n"), true, ""},
        {"levels/c.klf", level("\t\t<property key=\"name\" value=\"c\" />\n"), false, ""},
        {"levels/d.klf", "<level", false, ""},
    };
    for (const auto& c : cases) {
        folder.write(c.file, c.text);
        // The buffer starts as "x", so an empty result shows that the reader cleared it, also
        // where it returns false.
        char script[64] = "x";
        EXPECT_EQ(cEditor::readLevelScript(c.file, script, sizeof(script)), c.found) << c.file;
        EXPECT_STREQ(script, c.script) << c.file;
    }
    char script[64] = "x";
    // A file that does not exist behaves like broken XML: false, with the buffer emptied.
    EXPECT_FALSE(cEditor::readLevelScript("levels/missing.klf", script, sizeof(script)));
    EXPECT_STREQ(script, "");
}
