/*
 * Checks how a menu is built from XML, loaded, shown and unloaded. Reading XML makes the pages,
 * items and labels; a later load fetches the levels, creates the scripts and texts and takes over
 * the input, and unload undoes that second step while the pages stay. The fixture's fake loader
 * and fake level record what the menu asks for, and a shared recording script lists the messages
 * it receives, so the tests compare counts, visibility and call order. Page switches go through
 * runCommand, as they would from a script.
 */
#include <cstring>

#include "base/defaultmenuscripts/defaultmenuscripts.h"
#include "menufixture.h"
#include "support/logcapture.h"

using namespace menutest;

namespace {

using Menu = MenuFixture;


} // namespace

TEST_F(Menu, LoadsTheSampleMenuWithTwoPagesSharingOneLevel)
{
    menu->loadXml("menu/menu.xml");
    // The menu file and its two page files make three documents.
    ASSERT_EQ(menu->getNPage(), 2);
    EXPECT_EQ(menu->getNDocument(), 3);
    EXPECT_NE(menu->findBlock("intro", true), nullptr);
    EXPECT_NE(menu->findBlock("toOptions", false), nullptr);

    menu->load();
    // The second page finds the level already loaded by the first, so the loader is asked once and
    // both pages share the pointer.
    ASSERT_EQ(loader.loaded.size(), 1u) << "both pages name levels/menu.klf";
    cFakeLevel* shared = level();
    EXPECT_EQ(menu->getPage(0)->level, shared);
    EXPECT_EQ(menu->getPage(1)->level, shared);
    EXPECT_EQ(shared->nLoadAll, 1);
    EXPECT_EQ(shared->objectFolder, "objects");
    EXPECT_EQ(shared->textureFolder, "objects");
    // Each page adds its own group to the shared level, in page order.
    EXPECT_EQ(shared->groups, (std::vector<std::string>{"main", "options"}));
    // Loading makes the menu the active input component of scope 0.
    EXPECT_EQ(input.getScope(0)->activeInputComponent, menu->getInputComponentIndex());

    // Every page is hidden after loading: its group's objects and its labels.
    EXPECT_TRUE(shared->hidden(shared->instances["buttonStart"]));
    EXPECT_TRUE(shared->hidden(shared->instances["buttonBack"]));

    cMenu::tPage* main = menu->getPage(0);
    EXPECT_EQ(main->initItem, item("start"));
    EXPECT_EQ(main->backItem, item("options"));
    EXPECT_EQ(main->nLabel, 1);
    // The item points into its page's label array, so the link holds only while that array stays
    // in place.
    EXPECT_EQ(item("start")->label, &main->labels[0]);
    ASSERT_NE(main->labels[0].text, nullptr);

    // The default scripts got their environments filled by member name.
    IScriptComponent* start = menu->findScriptComponentById("start");
    ASSERT_NE(start, nullptr);
    tDefaultButtonScriptRecord button;
    // The parameter is raw storage laid out like the record, so it is copied out and not cast.
    std::memcpy(&button, start->getEnvironment()->getParameter("cDefaultButtonScriptNativeStruct"), sizeof(button));
    EXPECT_EQ(button.object, shared->instances["buttonStart"]);
    EXPECT_EQ(button.level, shared);
    EXPECT_EQ(button.text, main->labels[0].text);
    EXPECT_EQ(button.node, item("start")->node);

    IScriptComponent* pageScript = menu->findScriptComponentById("main");
    ASSERT_EQ(pageScript, main->script);
    tDefaultPageScriptRecord page;
    std::memcpy(&page, pageScript->getEnvironment()->getParameter("cDefaultPageScriptNativeStruct"), sizeof(page));
    EXPECT_EQ(page.nLabel, 1);
    ASSERT_NE(page.labelTexts, nullptr);
    // The page script gets parallel arrays: entry i of the texts and of the nodes belong to label
    // i.
    EXPECT_EQ(page.labelTexts[0], main->labels[0].text);
    EXPECT_EQ(page.labelNodes[0], main->labels[0].node);

    menu->unload();
    // Two pages share the level, so releasing it per page would count 2 here.
    EXPECT_EQ(loader.nReleased, 1) << "the shared level is released once";
    EXPECT_EQ(menu->getNLevel(), 0);
    // The page is still reachable through the old pointer; unload clears its script and does not
    // destroy the page.
    EXPECT_EQ(main->script, nullptr);
    EXPECT_EQ(menu->getCurrentPage(), nullptr);
    // 255 stands for no active component, so the unloaded menu gets no more input.
    EXPECT_EQ(input.getScope(0)->activeInputComponent, 255);

    // Pages stay after an unload, so the menu can be built again.
    menu->load();
    // The loader keeps its earlier entry, so 2 means one fresh load for the second build.
    EXPECT_EQ(loader.loaded.size(), 2u);
    EXPECT_NE(menu->findScriptComponentById("start"), nullptr);
}

TEST_F(Menu, AFileIsLoadedOnce)
{
    menu->loadXml("menu/menu.xml");
    menu->loadXml("menu/menu.xml");
    // The second call adds neither pages nor documents; otherwise the counts would be 4 and 6.
    EXPECT_EQ(menu->getNPage(), 2);
    EXPECT_EQ(menu->getNDocument(), 3);
}

TEST_F(Menu, BrokenOrMissingMenuFilesMakeNoPage)
{
    LogScope log;
    // The closing tag lacks its final bracket, so the file yields no menu and its page is not
    // created.
    menu->loadXml(write("broken.xml", "<menu><page source=\"x.xml\"></menu").c_str());
    menu->loadXml(folder.file("missing.xml").c_str());
    // Here the menu file is well formed but the page file breaks off inside a tag, which brings up
    // the other log message.
    const std::string page = write("page.xml", "<page id=\"p\"><item id=\"a\"");
    menu->loadXml(write("menu.xml", "<menu><page source=\"" + page + "\"/></menu>").c_str());
    EXPECT_EQ(menu->getNPage(), 0);
    EXPECT_TRUE(log->contains("No menu in <"));
    EXPECT_TRUE(log->contains("No page in <"));
    // Loading a menu without pages must be harmless, and a later setPage just fails.
    menu->load();
    EXPECT_EQ(menu->runCommand("setPage", "'p'"), -1);
}

TEST_F(Menu, APageWhoseLevelFailsHasNoScriptsOrTexts)
{
    // This has to be set before the sample is loaded, because the loader is asked during load.
    loader.failing = true;
    LogScope log;
    loadSample();
    EXPECT_TRUE(log->contains("Failed to load level <levels/menu.klf>, skip loading of page <main>!"));
    EXPECT_TRUE(log->contains("skip loading of page <options>!"));
    EXPECT_EQ(menu->findScriptComponentById("start"), nullptr);
    // The label itself comes from the XML and remains; its text object is missing because the page
    // was skipped.
    EXPECT_EQ(menu->getPage(0)->labels[0].text, nullptr);
    EXPECT_EQ(menu->getNLevel(), 0);
}

TEST_F(Menu, TabLinksDefaultToNeighboursAndNamedLinksMustExist)
{
    const std::string page = write("tabs.xml", R"X(<page id="tabs">
        <item id="a" script="recordingScript"/>
        <item id="b" script="recordingScript" tabNext="nowhere" tabPrev="c"/>
        <item id="c" script="recordingScript" tabNext="a"/>
    </page>)X");
    const std::string empty = write("empty.xml", R"X(<page id="empty"><label>TEXT</label></page>)X");
    menu->loadXml(write("menu.xml", "<menu><page source=\"" + page + "\"/><page source=\"" + empty + "\"/></menu>").c_str());
    ASSERT_EQ(menu->getNPage(), 2);
    cMenu::tPage* tabs = menu->getPage(0);
    // Links are item indices: a is 0, b is 1, c is 2, and 255 means no link. Item b names c as its
    // previous item and gets 2, where the default would be 0.
    struct {
        const char* id;
        uint8_t prev, next;
    } const expected[] = {
        {"a", 2, 1},   // first item wraps back to the last
        {"b", 2, 255}, // a name that matches no item leaves the link empty
        {"c", 1, 0},
    };
    for (const auto& row : expected) {
        SCOPED_TRACE(row.id);
        EXPECT_EQ(item(row.id)->tabPrev, row.prev);
        EXPECT_EQ(item(row.id)->tabNext, row.next);
    }
    // With nothing named in the XML, the first item becomes the initial one and the last item the
    // back item.
    EXPECT_EQ(tabs->initItem, item("a"));
    EXPECT_EQ(tabs->backItem, item("c"));

    cMenu::tPage* bare = menu->getPage(1);
    EXPECT_EQ(bare->nItem, 0);
    EXPECT_EQ(bare->nLabel, 1);
    EXPECT_EQ(bare->initItem, nullptr);
    EXPECT_EQ(bare->backItem, nullptr);
    menu->load();
    // A page without items can still be shown; the keys below then find no item to act on.
    EXPECT_EQ(menu->runCommand("setPage", "'empty'"), 1);
    menu->handleKeyevent(208, KEY_PRESSED); // down: nothing to move to
    menu->handleKeyevent(28, KEY_PRESSED);
    EXPECT_EQ(bare->activeItem, nullptr);
}

TEST_F(Menu, SwitchingPagesSendsShowHideAndItemEvents)
{
    const std::string first = write("first.xml", R"X(<page id="first" script="recordingScript">
        <item id="one" script="recordingScript" onMouseEnter="enter('one')" onMouseLeave="leave('one')"/>
    </page>)X");
    const std::string second = write("second.xml", R"X(<page id="second" script="recordingScript">
        <item id="two" script="recordingScript" onMouseEnter="enter('two')"/>
    </page>)X");
    menu->loadXml(write("menu.xml", "<menu><page source=\"" + first + "\"/><page source=\"" + second + "\"/></menu>").c_str());
    menu->load();
    recording->answers = {{"enter", 1}, {"leave", 1}}; // the item's script takes its own events
    // Calls made while loading are dropped so that the lists below hold only the effects of each
    // switch.
    recording->calls.clear();

    EXPECT_EQ(menu->runCommand("setPage", "'first'"), 1);
    // Page and item use the same recording script, so onShow appears twice, once for each. The
    // initial item is then entered.
    EXPECT_EQ(recording->calls, (std::vector<std::string>{"onShow()", "onShow()", "enter('one')"}));
    recording->calls.clear();

    // The word false keeps the old page visible, so no onHide is recorded, but its selected item
    // is still left.
    EXPECT_EQ(menu->runCommand("setPage", "'second', false"), 1);
    EXPECT_EQ(recording->calls, (std::vector<std::string>{"leave('one')", "onShow()", "onShow()", "enter('two')"}))
        << "the previous page is left but not hidden";
    recording->calls.clear();

    EXPECT_EQ(menu->runCommand("setPage", "'first', true"), 1);
    // No leave call appears because item "two" has no onMouseLeave text. Both scripts of the
    // second page get onHide before the first page is shown.
    EXPECT_EQ(recording->calls, (std::vector<std::string>{"onHide()", "onHide()", "onShow()", "onShow()", "enter('one')"}))
        << "the selected item is entered again";
    EXPECT_EQ(menu->runCommand("setPage", "'first'"), 1) << "the current page: nothing happens";

    LogScope log;
    // The second parameter must be true or false; another word fails the command before any
    // switch.
    EXPECT_EQ(menu->runCommand("setPage", "'second', maybe"), -1);
    EXPECT_TRUE(log->contains("Bad parameters: setPage('second', maybe);"));
    EXPECT_EQ(menu->runCommand("setPage", "'third'"), -1);
    EXPECT_TRUE(log->contains("Page not found: third"));
}

TEST_F(Menu, PageGroupsAreShownAndHiddenWithTheirPage)
{
    loadSample();
    cFakeLevel* shared = level();
    // The sample starts on the first page, so that page's group is visible and the other one is
    // not.
    EXPECT_FALSE(shared->hidden(shared->instances["buttonStart"]));
    EXPECT_TRUE(shared->hidden(shared->instances["buttonBack"]));
    menu->runCommand("setPage", "'options'");
    EXPECT_TRUE(shared->hidden(shared->instances["buttonStart"]));
    EXPECT_FALSE(shared->hidden(shared->instances["buttonBack"]));
}

TEST_F(Menu, LabelFormatsExpandPageParameters)
{
    const std::string page = write("labels.xml", R"X(<page id="labels" script="recordingScript">
        <label font="none">TEXT</label>
    </page>)X");
    menu->loadXml(write("menu.xml", "<menu><page source=\"" + page + "\"/></menu>").c_str());
    menu->load();
    cMenu::tPage* labels = menu->getPage(0);
    IScriptEnvironment* environment = labels->script->getEnvironment();
    // The values are set in the environment of the page's script, which is where labels look up
    // the names in their formats.
    environment->setInt32("score", 42);
    environment->setFloat("speed", 1.5f);
    environment->setText("name", "Kai");
    cMenu::tLabel* label = &labels->labels[0];
    ASSERT_NE(label->text, nullptr);
    menu->runCommand("setPage", "'labels'");

    // A placeholder is a printf conversion directly followed by $(name). For example %5d with 42
    // pads to five columns, so three blanks precede the number in addition to the one already in
    // the text. "keep" is the text set before each pass and shows that a bad format leaves the
    // label alone.
    struct {
        const char* format;
        const char* shown;
    } const cases[] = {
        {"Score: %5d$(score)", "Score:    42"},
        {"%.2f$(speed) km/h", "1.50 km/h"},
        {"Hi %s$(name)!", "Hi Kai!"},
        {"100%% %d$(missing)done", "100% done"}, // an unknown parameter prints nothing
        {"%x$(score)", "keep"},                  // not d, f or s: the old text stays
        {"%ld$(score)", "keep"},                 // a length modifier would read past the value
        {"%d no parameter", "keep"},             // no "$(": abandoned
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.format);
        LogScope log;
        // The format belongs in the XML node, not in the text object: resolve reads it from there
        // and writes the result to the text.
        label->node->setText(row.format);
        label->text->setText("keep");
        menu->resolve();
        EXPECT_STREQ(label->text->getText(), row.shown);
    }
}

TEST_F(Menu, ScriptsAndParametersFromTheGame)
{
    LogScope log;
    const std::string page = write("p.xml", R"X(<page id="p" script="noSuchScript"><item id="i" script="recordingScript"/></page>)X");
    menu->loadXml(write("menu.xml", "<menu><page source=\"" + page + "\"/></menu>").c_str());
    IScriptComponent* game = makeGameScript();
    // The game script is set before load because the item environments receive it while they are
    // created.
    menu->setMenuScriptComponent(game);
    int marker = 0;
    menu->addCommonScriptParameterVoid("level", &marker); // overwritten below by the item's own level
    menu->addCommonScriptParameterVoid("node", nullptr);
    menu->load();
    EXPECT_TRUE(log->contains("Script not found: noSuchScript"));
    IScriptComponent* itemScript = menu->findScriptComponentById("i");
    ASSERT_NE(itemScript, nullptr);
    EXPECT_EQ(itemScript->getEnvironment()->getPointer("menuScriptComponent"), game);
    EXPECT_EQ(itemScript->getEnvironment()->getPointer("level"), &marker) << "common parameters come last";
    // The page's script was not found, so there is no component under its id, while the item on
    // the same page got its own.
    EXPECT_EQ(menu->findScriptComponentById("p"), nullptr);
    EXPECT_EQ(menu->findScriptComponentById("nobody"), nullptr);
}

TEST_F(Menu, RenderTargetsAreAddedOnce)
{
    cNullRenderTarget a, b;
    LogScope log;
    // The targets are added before the sample is loaded, since the level receives the list at that
    // point.
    menu->addRenderTarget(&a);
    menu->addRenderTarget(&b);
    menu->addRenderTarget(&a);
    EXPECT_TRUE(log->contains("RenderTarget already added!"));
    loadSample();
    IRenderTarget** targets = level()->targets;
    ASSERT_NE(targets, nullptr);
    EXPECT_EQ(targets[0], &a);
    EXPECT_EQ(targets[1], &b);
    // The list ends with a null pointer. The repeated target did not take a third place.
    EXPECT_EQ(targets[2], nullptr);
}
