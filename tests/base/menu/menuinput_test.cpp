/*
 * Sends keys, mouse moves, stick values and cheat words into a loaded menu and checks the outcome
 * in two places: the calls the recording script has noted, and the active and selected item of the
 * current page. Keyboard and stick tests mostly use loadRow, whose items have no objects, while
 * mouse tests need items tied to level objects with boxes. Tests clear the recorded calls before
 * the step they examine, so that expected lists hold that step alone.
 */
#include "implementation/render/iintermediaterender.h"
#include "menufixture.h"
#include "support/logcapture.h"

using namespace menutest;

namespace {

class MenuInput : public MenuFixture {
protected:
    // Three recording items in a row; "c" is the back item, "b" reacts to keys.
    void loadRow()
    {
        const std::string page = write("row.xml", R"X(<page id="row">
            <item id="a" script="recordingScript" onMouseEnter="enter('a')" onMouseLeave="leave('a')" onClick="clicked('a')"/>
            <item id="b" script="recordingScript" onMouseEnter="enter('b')" onMouseLeave="leave('b')" onClick="clicked('b')" onKey="key(x)"/>
            <item id="c" script="recordingScript" backItem onMouseEnter="enter('c')" onMouseLeave="leave('c')" onClick="clicked('c')"/>
        </page>)X");
        const std::string other = write("other.xml", R"X(<page id="other"/>)X");
        // The page files are written first because the menu file names them by the paths that
        // write() returned. The hold sequence waits five frames, which gives a test time to send
        // input while it runs.
        menu->loadXml(write("menu.xml", "<menu><page source=\"" + page + "\"/><page source=\"" + other +
                                            "\"/><script>sequence hold() { waitFrame(5); }</script></menu>")
                          .c_str());
        menu->load();
        // Set before the page is shown, so that handlers run by setPage already get these answers.
        recording->answers = {{"enter", 1}, {"leave", 1}, {"clicked", 1}};
        menu->runCommand("setPage", "'row'");
        // Drops whatever loading and showing the page recorded, so tests start from an empty list
        // with "a" active.
        recording->calls.clear();
    }
    // Runs the item scripts' init, as the graph does on the pass after loading.
    void initItemScripts()
    {
        for (uint8_t p = 0; p < menu->getNPage(); ++p)
            for (uint8_t i = 0; i < menu->getPage(p)->nItem; ++i)
                if (IScriptComponent* s = menu->getPage(p)->items[i].script) s->resolve();
    }
    void press(uint16_t key) { menu->handleKeyevent(key, KEY_PRESSED); }
    // Window pixels of the 100 x 100 view, y downwards.
    void moveTo(float x, float y)
    {
        // Event 1 carries x and event 2 carries y, so the new position is complete only after the
        // second call.
        menu->handleMouseevent(1, x);
        menu->handleMouseevent(2, y);
    }
    void click()
    {
        // A click is a press followed by a release of the same button event.
        menu->handleMouseevent(3, 1.0f);
        menu->handleMouseevent(3, 0.0f);
    }
};

// Adds up arguments instead of counting calls. The cheats use 1, 10, 100 and 1000, so the sum
// tells which words fired: 11 means the first and the third.
int fired = 0;
void countCheat(int32_t argument)
{
    fired += argument;
}

} // namespace

TEST_F(MenuInput, KeymapListsKeysMouseAndJoystick)
{
    ASSERT_EQ(menu->getNKeymap(), 6);
    const uint16_t codes[] = {255, 240, 241, 243, 244, 299};
    const uint8_t states[] = {0, 255, 255, 255, 255, 0};
    for (uint16_t i = 0; i < 6; ++i) {
        EXPECT_EQ(menu->getKeymapCode(i), codes[i]);
        EXPECT_EQ(menu->getControlState(i), states[i]);
    }
    LogScope log;
    // Six entries make 5 the last index; index 6 must return 0 and log the failed condition
    // instead of reading past the table.
    EXPECT_EQ(menu->getKeymapCode(6), 0);
    EXPECT_TRUE(log->contains("index < nKeymap"));
}

TEST_F(MenuInput, KeysClassifyIntoNavigationActions)
{
    struct {
        std::vector<uint16_t> codes;
        int32_t action;
    } const rows[] = {
        {{200, 450, 457, 480}, cMenu::NAV_UP},
        {{203, 452, 454, 483}, cMenu::NAV_LEFT},
        {{205, 451, 456, 481}, cMenu::NAV_RIGHT},
        {{208, 453, 455, 482}, cMenu::NAV_DOWN},
        {{28, 156, 400, 461, 463, 478, 488}, cMenu::NAV_SELECT},
        {{1, 401, 464, 487}, cMenu::NAV_BACK},
        {{0, 57, 402, 999}, cMenu::NAV_NONE},
    };
    // The code is printed on failure, since one line checks the whole table.
    for (const auto& row : rows)
        for (uint16_t code : row.codes) EXPECT_EQ(menu->classifyKey(code), row.action) << code;
}

TEST_F(MenuInput, ArrowsWalkTheTabLinksAndSkipItemsThatRefuse)
{
    loadRow();
    cMenu::tPage* page = menu->getCurrentPage();
    EXPECT_EQ(page->activeItem, item("a"));
    press(208);
    EXPECT_EQ(page->activeItem, item("b"));
    // The order matters: the old item is left, the new item's script is asked through
    // onMouseEnter, and only then does the enter handler from the XML run. An answer of 0 accepts
    // the focus.
    EXPECT_EQ(recording->calls, (std::vector<std::string>{"leave('a')", "onMouseEnter(0.000000, 0.000000)", "enter('b')"}));

    // With -1 from every item, going right from b tries c and a and arrives back at b. The walk
    // must end there instead of circling for ever.
    recording->answers["onMouseEnter"] = -1; // every item refuses the focus now
    recording->calls.clear();
    press(205);
    EXPECT_EQ(page->activeItem, item("b")) << "the walk came back round without a change";
    press(200);
    EXPECT_EQ(page->activeItem, item("b"));

    // Without an entry the script answers 0 again, so items accept the focus.
    recording->answers.erase("onMouseEnter");
    press(200);
    EXPECT_EQ(page->activeItem, item("a"));
    press(200);
    EXPECT_EQ(page->activeItem, item("c")) << "up from the first item wraps to the last";
}

TEST_F(MenuInput, SelectClicksTheActiveItemAndBackClicksTheBackItem)
{
    loadRow();
    cMenu::tPage* page = menu->getCurrentPage();
    press(28);
    EXPECT_EQ(recording->calls.back(), "clicked('a')");
    moveTo(10, 10); // the items have no objects: the mouse is over none
    EXPECT_EQ(page->activeItem, nullptr);
    recording->calls.clear();
    // Back works with no active item: it finds c by its backItem mark and clicks it, and the list
    // shows that no enter handler runs first.
    press(1);
    EXPECT_EQ(recording->calls, (std::vector<std::string>{"clicked('c')"}));
    EXPECT_EQ(page->activeItem, item("c"));
    EXPECT_EQ(page->selectedItem, item("a")) << "the init item is selected after a back";
}

TEST_F(MenuInput, OnKeyGetsTheKeyStateAndModifiersAndMayConsumeTheKey)
{
    loadRow();
    press(208); // b is selected
    recording->calls.clear();
    recording->answers["key"] = 1;
    // Modifiers sit above the low 12 bits of the code: 208 + 4096 * 4 is 16592, which splits into
    // key 208 and modifiers 4. The handler gets them as separate values, with the state 1 between
    // them.
    menu->handleKeyevent(208 + 4096 * 4, KEY_PRESSED);
    EXPECT_EQ(recording->calls, (std::vector<std::string>{"key(208, 1, 4)"}));
    EXPECT_EQ(menu->getCurrentPage()->activeItem, item("b")) << "consumed: no navigation";
    // An answer of 0 leaves the key to the menu, so the same key now moves from b to c.
    recording->answers["key"] = 0;
    press(208);
    EXPECT_EQ(menu->getCurrentPage()->activeItem, item("c"));
}

TEST_F(MenuInput, KeysAreIgnoredWhileASequenceRuns)
{
    loadRow();
    menu->runCommand("runSequence", "'hold'");
    // One resolve is far short of the five frames that hold waits, so the sequence is still
    // running when the keys arrive.
    menu->resolve();
    press(208);
    press(28);
    EXPECT_TRUE(recording->calls.empty());
    EXPECT_EQ(menu->getCurrentPage()->activeItem, item("a"));
    EXPECT_FALSE(menu->getSkipFlag()) << "no wait in progress";
}

TEST_F(MenuInput, TheMouseEntersAndClicksItemsUnderIt)
{
    loadSample();
    initItemScripts();
    cMenu::tPage* page = menu->getCurrentPage();
    ASSERT_TRUE(item("start")->hitAreaValid);
    // The start box spans -1..0 in the world, which is view 0..0.5 on both axes: x 0.25 is inside
    // and x 0.75 is outside.
    EXPECT_TRUE(menu->isOverItem(item("start"), 0.25f, 0.25f));
    EXPECT_FALSE(menu->isOverItem(item("start"), 0.75f, 0.25f));

    moveTo(75, 25); // view (0.75, 0.75): the options button
    EXPECT_EQ(page->activeItem, item("options"));
    moveTo(75, 60); // view (0.75, 0.4): over nothing
    // Leaving an item clears activeItem, while selectedItem still remembers the last one entered.
    EXPECT_EQ(page->activeItem, nullptr);
    EXPECT_EQ(page->selectedItem, item("options"));

    // A disabled button lets the mouse pass over it.
    kernelService<cScriptSystem>(ClassID::SCRIPT_SYSTEM)->callFunction(item("start")->script, "setEnabled", "false");
    // Pixel (25, 75) is view (0.25, 0.25), inside the start box, so only the disabled state can
    // keep the item from becoming active.
    moveTo(25, 75);
    EXPECT_EQ(page->activeItem, nullptr);

    moveTo(75, 25);
    click(); // options: onClick="runFunction('toOptions')"
    EXPECT_EQ(menu->getCurrentPage(), menu->findPage("options"));
}

TEST_F(MenuInput, AClickOnAnItemRefusingTheClickSendsNothing)
{
    const std::string page = write("p.xml", R"X(<page id="p" source="levels/menu.klf">
        <item id="opt" object="buttonOptions" script="recordingScript" onClick="clicked('opt')"/>
    </page>)X");
    menu->loadXml(write("menu.xml", "<menu><page source=\"" + page + "\"/></menu>").c_str());
    menu->load();
    menu->runCommand("setPage", "'p'");
    // onMouseEnter has no entry and answers 0, so the mouse can enter the item; only the click
    // itself is refused.
    recording->answers = {{"clicked", 1}, {"onMouseClick", -1}};
    moveTo(75, 25);
    click();
    // Counts this one call instead of comparing the whole list, because entering and asking the
    // item are recorded as well.
    EXPECT_EQ(std::count(recording->calls.begin(), recording->calls.end(), "clicked('opt')"), 0);
    recording->answers["onMouseClick"] = 0;
    click();
    EXPECT_EQ(recording->calls.back(), "clicked('opt')");
}

TEST_F(MenuInput, AHeldStickRepeatsEveryFifthOfASecond)
{
    loadRow();
    cMenu::tPage* page = menu->getCurrentPage();
    // The non-zero answer also consumes the keys, so the stick does not move the focus away from
    // b.
    recording->answers["key"] = 1; // b's onKey records every state the stick produces
    press(208);
    recording->calls.clear();
    timer.now = 10.0f;
    menu->handleAxisevent(300, 1.0f);
    timer.now = 10.1f;
    menu->handleAxisevent(300, 1.0f);
    // At 10.1 only 0.1 seconds have passed since the press, so the key is reported as held, state
    // 2. At 10.25 it is 0.25 seconds, more than a fifth, and state 1 comes again.
    timer.now = 10.25f;
    menu->handleAxisevent(300, 0.95f);
    // Dropping to 0.5 ends the deflection and sends state 4 for both directions of the axis, 452
    // first and then 451.
    menu->handleAxisevent(300, 0.5f);
    EXPECT_EQ(recording->calls, (std::vector<std::string>{"key(451, 1, 0)", "key(451, 2, 0)", "key(451, 1, 0)",
                                                          "key(452, 4, 0)", "key(451, 4, 0)"}));
    EXPECT_EQ(page->activeItem, item("b"));
    menu->handleAxisevent(305, 1.0f); // not a navigation axis
    EXPECT_EQ(recording->calls.size(), 5u);
}

TEST_F(MenuInput, CheatWordsMustBeTypedExactly)
{
    loadRow();
    fired = 0;
    menu->addCheat("ABC", nullptr, countCheat, 1);
    menu->addCheat("AB", "other", countCheat, 100);
    LogScope log;
    menu->addCheat("Q1", "nowhere", countCheat, 10);
    EXPECT_TRUE(log->contains("Page name not found: nowhere"));
    menu->addCheat(std::string(30, 'A').c_str(), nullptr, countCheat, 1000);
    EXPECT_EQ(menu->getNCheat(), 3) << "a word longer than 29 characters is refused";

    const uint16_t A = 30, B = 48, C = 46, X = 45, Q = 16, ONE = 2;
    // X throws away the progress made by A, and B and C cannot start the word ABC, so nothing
    // fires.
    for (uint16_t key : {A, X, B, C}) press(key); // a wrong letter in the middle
    EXPECT_EQ(fired, 0);
    for (uint16_t key : {A, B, C}) press(key);
    EXPECT_EQ(fired, 1);
    // After A and B the word AB was complete but did not fire on this page; C does not continue
    // it, so its progress falls back to 0.
    EXPECT_EQ(menu->getCheat(1)->progress, 0) << "C reset the other page's word";
    for (uint16_t key : {A, B}) press(key);
    EXPECT_EQ(fired, 1) << "bound to another page";
    EXPECT_EQ(menu->getCheat(1)->progress, 2);
    press(200); // not a letter: no progress changes
    EXPECT_EQ(menu->getCheat(1)->progress, 2);
    // Q1 adds 10 to the earlier 1. Its letters also break the finished AB, whose progress returns
    // to 0.
    for (uint16_t key : {Q, ONE}) press(key);
    EXPECT_EQ(fired, 11) << "a page that does not exist: every page";
    EXPECT_EQ(menu->getCheat(1)->progress, 0);

    menu->addCheat("ABC", nullptr, countCheat, 5); // the same word is reused
    EXPECT_EQ(menu->getNCheat(), 3);
}

namespace {

class cLines : public IIntermediateLineObject {
public:
    void setColor(float r, float g, float b, float a) override { color = {r, g, b, a}; }
    void addLine(const Vector4& from, const Vector4& to) override { lines.push_back({from, to}); }
    // Empties the lines but leaves the colour, so a colour set once stays readable after the
    // outlines are redrawn.
    void clear() override { lines.clear(); }
    std::vector<float> color;
    std::vector<std::pair<Vector4, Vector4>> lines;
};

class cOutlineRender : public IIntermediateRender {
public:
    void setName(const char* n) override { name = n; }
    IIntermediateLineObject* getLineObject() override { return &lines; }
    IIntermediateLineObject* addLineObject() override { return nullptr; }
    std::string name;
    cLines lines;
};

class cOutlineManager : public IIntermediateRenderManager {
public:
    void print() override {}
    void echo() override {}
    // Hands out its own member, so the release below only notes the pointer and must not delete
    // it.
    IIntermediateRender* createIntermediateRender() override { return &render; }
    void releaseIntermediateRender(IIntermediateRender* r) override { released = r; }
    cOutlineRender render;
    IIntermediateRender* released = nullptr;
};

} // namespace

TEST_F(MenuInput, HitAreaOutlinesAreDrawnWhenAnIntermediateRenderExists)
{
    // SetUp inserted the menu while no manager was registered, so it has to leave the graph and
    // enter again to pick this one up.
    menu->remove(&graph);
    cOutlineManager manager;
    setKernelService(ClassID::INTERMEDIATE_RENDER_MANAGER, &manager);
    menu->insert(&graph, 0);
    EXPECT_EQ(manager.render.name, "MenuIntermediateRender");
    EXPECT_EQ(manager.render.lines.color, (std::vector<float>{1, 0, 0, 1}));
    loadSample();
    // Two items with objects on the main page, four edges each; y is drawn flipped.
    ASSERT_EQ(manager.render.lines.lines.size(), 8u);
    // The start box begins at view (0, 0). With y flipped, that corner is drawn at (0, 1), and the
    // first edge runs along x to 0.5.
    EXPECT_FLOAT_EQ(manager.render.lines.lines[0].first.x, 0.0f);
    EXPECT_FLOAT_EQ(manager.render.lines.lines[0].first.y, 1.0f);
    EXPECT_FLOAT_EQ(manager.render.lines.lines[0].second.x, 0.5f);
    menu->unload();
    // The manager is a local object, so the menu must let go of it before the test ends; remove is
    // where the render is given back.
    menu->remove(&graph);
    EXPECT_EQ(manager.released, &manager.render);
    setKernelService(ClassID::INTERMEDIATE_RENDER_MANAGER, nullptr);
    // Puts the menu back in the graph, now without a manager, so that the remove in TearDown has
    // an insert to match.
    menu->insert(&graph, 0);
}
