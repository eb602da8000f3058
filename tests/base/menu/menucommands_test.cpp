/*
 * Checks the menu's script language and the commands it understands. Script text is cut into named
 * blocks of statements; a sequence is stepped by resolve and can pause, while a function runs all
 * its statements at once. Commands answer 1 when done, 2 when they must be called again on a later
 * pass, and -1 on failure; names the menu does not know are passed to the scripts, where 0 means
 * nobody answered. The tests use fakes for time, sound, rendering and materials, so waits, fades
 * and images can be followed call by call.
 */
#include "base/object/object.h"
#include "base/resource/geometry.h"
#include "base/resource/loddata.h"
#include "base/resource/materialmanager.h"
#include "menufixture.h"
#include "support/logcapture.h"

using namespace menutest;

namespace {

using MenuCommands = MenuFixture;

// Owns the blocks that parseScript puts into the two arrays, which no menu would free here.
struct tBlocks {
    tCountedArray<cMenu::tBlock*, uint8_t> sequences, functions;
    ~tBlocks()
    {
        for (uint8_t i = 0; i < sequences.count; ++i) cMenu::freeBlock(sequences[i]);
        for (uint8_t i = 0; i < functions.count; ++i) cMenu::freeBlock(functions[i]);
    }
};

// Joins each statement as name|parameters, so blanks kept on either side of the cut show up in the
// comparison.
std::vector<std::string> statements(const cMenu::tBlock* block)
{
    std::vector<std::string> out;
    for (uint32_t i = 0; i < block->nStatement; ++i)
        out.push_back(std::string(block->statementNames[i]) + "|" + block->statementParameters[i]);
    return out;
}

} // namespace

TEST(MenuScriptText, BlocksAndStatementsAreCutAsWritten)
{
    LogScope log;
    tBlocks blocks;
    // The literals join into one text with no line breaks between blocks, so a block has to be
    // recognised right after the closing brace of the one before. The last block ends the text
    // without braces.
    cMenu::parseScript("sequence intro() { fadeIn(1.0, false);\n\tsetPage('main'); }"
                       "sequence  spaced() { a(); }"
                       "function f() { call (x); b(1, 2) ; }"
                       "function broken() { good(); (oops); never(); }"
                       "function bare()",
                       &blocks.sequences, &blocks.functions);
    // Sequences and functions go to separate arrays, each in the order of the text.
    ASSERT_EQ(blocks.sequences.count, 2);
    EXPECT_STREQ(blocks.sequences[0]->name, "intro");
    EXPECT_EQ(statements(blocks.sequences[0]), (std::vector<std::string>{"fadeIn|1.0, false", "setPage|'main'"}));
    EXPECT_STREQ(blocks.sequences[1]->name, " spaced") << "a second separator becomes part of the name";

    ASSERT_EQ(blocks.functions.count, 3);
    // A blank before "(" stays in the name; ")" must be followed by ";" at once.
    EXPECT_EQ(statements(blocks.functions[0]), (std::vector<std::string>{"call |x"}));
    EXPECT_TRUE(log->contains("Missing ';' after ')' in script"));
    // A statement without a name ends its block: good() is kept, never() is dropped, and parsing
    // goes on with the next block.
    EXPECT_EQ(statements(blocks.functions[1]), (std::vector<std::string>{"good|"}));
    EXPECT_STREQ(blocks.functions[2]->name, "bare");
    EXPECT_EQ(blocks.functions[2]->nStatement, 0u) << "a block without braces has no statements";
    EXPECT_TRUE(log->contains("Bad function name in script"));

    tBlocks unterminated;
    // The parameter list is never closed, which is reported; the sequence itself is still kept.
    cMenu::parseScript("sequence s() { x(1; }", &unterminated.sequences, &unterminated.functions);
    EXPECT_TRUE(log->contains("Missing ')' after function parameters in script"));
    cMenu::parseScript("sequence without parentheses", &unterminated.sequences, &unterminated.functions);
    // The one block is from the text before; a header without parentheses adds nothing.
    EXPECT_EQ(unterminated.sequences.count, 1);
}

TEST_F(MenuCommands, ASequenceStartingAnotherGoesOnWithItInTheSamePass)
{
    menu->loadXml(write("menu.xml", R"X(<menu><script>
        sequence first() { one(); runSequence('second'); never(); }
        sequence second() { two(); waitFrame(1); three(); }
        sequence  blank() { four(); }
    </script></menu>)X").c_str());
    IScriptComponent* game = makeGameScript();
    menu->setMenuScriptComponent(game);
    // The command only starts the sequence. Its statements run in resolve, so nothing is recorded
    // yet.
    EXPECT_EQ(menu->runCommand("runSequence", "'first'"), 1);
    menu->resolve();
    // In the first pass, one() runs, the second sequence replaces the first, two() runs and
    // waitFrame(1) stops the pass. The statement never() is lost because a replaced sequence is
    // not returned to.
    EXPECT_EQ(recording->calls, (std::vector<std::string>{"one()", "two()"}));
    menu->resolve();
    // The wait is over in this pass, so three() runs and the finished sequence is cleared.
    EXPECT_EQ(recording->calls, (std::vector<std::string>{"one()", "two()", "three()"}));
    EXPECT_EQ(menu->getRunningSequence(), nullptr);

    LogScope log;
    // There are two blanks before the name in the script, so it is stored with one of them and the
    // plain name does not match.
    EXPECT_EQ(menu->runCommand("runSequence", "'blank'"), -1) << "its name begins with a blank";
    EXPECT_TRUE(log->contains("Sequence not found with name: blank"));
}

TEST_F(MenuCommands, ASequenceThatRestartsItselfDoesNotHangThePass)
{
    menu->loadXml(write("menu.xml", "<menu><script>sequence loop() { runSequence('loop'); }</script></menu>").c_str());
    EXPECT_EQ(menu->runCommand("runSequence", "'loop'"), 1);
    menu->resolve(); // returns after a bounded number of starts
    // The sequence is still marked as running, so later passes would go on restarting it.
    EXPECT_NE(menu->getRunningSequence(), nullptr);
}

TEST_F(MenuCommands, FunctionsRunAllTheirStatementsAndCannotRecurseForever)
{
    menu->loadXml(write("menu.xml", R"X(<menu><script>
        function both() { a(1); b(2); }
        function self() { c(); runFunction('self'); }
    </script></menu>)X").c_str());
    menu->setMenuScriptComponent(makeGameScript());
    // The first statement fails, yet the second still runs and the function answers 1.
    recording->answers["a"] = -1;
    EXPECT_EQ(menu->runCommand("runFunction", "'both'"), 1);
    EXPECT_EQ(recording->calls, (std::vector<std::string>{"a(1)", "b(2)"})) << "results are ignored";

    LogScope log;
    recording->calls.clear();
    EXPECT_EQ(menu->runCommand("runFunction", "'self'"), 1);
    // Each level calls c() once and then itself. Sixteen levels run; the next one is refused and
    // logged, and the outer call still returns 1.
    EXPECT_EQ(recording->calls.size(), 16u);
    EXPECT_TRUE(log->contains("Functions nested too deeply at: self"));
    EXPECT_EQ(menu->runCommand("runFunction", "'none'"), -1);
    EXPECT_TRUE(log->contains("Function not found with name: none"));
}

TEST_F(MenuCommands, MessagesGoToItemThenPageThenGame)
{
    EXPECT_EQ(menu->runCommand("anything", ""), 0) << "nobody to answer";
    menu->setMenuScriptComponent(makeGameScript());
    recording->answers["hello"] = 2;
    // No page is current, so the message falls through to the game script, and its answer comes
    // back unchanged. The parameter text keeps its quotes.
    EXPECT_EQ(menu->runCommand("hello", "'x'"), 2);
    EXPECT_EQ(recording->calls, (std::vector<std::string>{"hello('x')"}));
}

TEST_F(MenuCommands, QuotedNamesAreBounded)
{
    LogScope log;
    // Forty characters are more than the name buffer holds. The command fails and does not go on
    // with a shortened name.
    const std::string longName = "'" + std::string(40, 'n') + "'";
    EXPECT_EQ(menu->runCommand("runSequence", longName.c_str()), -1);
    EXPECT_TRUE(log->contains("Buffer too small!"));
    EXPECT_EQ(menu->runCommand("runSequence", "'half"), -1) << "a single apostrophe";
    const std::string tooLong = "'" + std::string(64, 'c') + "'";
    EXPECT_EQ(menu->runCommand("playSound", tooLong.c_str()), -1);
}

TEST_F(MenuCommands, WaitsEndAfterTheirTimeOrOnAKeyWhenSkippable)
{
    // Each wait call adds one time step of 0.25, so a wait of 1.0 answers 2 three times and 1 on
    // the fourth call. The clock then returns to zero for the next wait.
    timer.delta = 0.25f;
    EXPECT_EQ(menu->runCommand("wait", "1.0"), 2);
    // The key arrives in the middle of the plain wait. It sets the skip flag but does not shorten
    // that wait.
    menu->handleKeyevent(57, KEY_PRESSED);
    EXPECT_TRUE(menu->getSkipFlag());
    EXPECT_EQ(menu->runCommand("wait", "1.0"), 2) << "a plain wait cannot be skipped";
    EXPECT_EQ(menu->runCommand("wait", "1.0"), 2);
    EXPECT_EQ(menu->runCommand("wait", "1.0"), 1);
    EXPECT_EQ(menu->getWaitClock(), 0.0f);

    EXPECT_TRUE(menu->getSkipFlag()) << "only a skippable wait clears it";
    EXPECT_EQ(menu->runCommand("wait", "1.0, true"), 1) << "the key pressed before is used up here";
    EXPECT_FALSE(menu->getSkipFlag());
    // Input is taken away from the menu here to show that a skippable wait makes it active again;
    // without that, no key could reach it.
    input.setActiveInputComponent(0, 255);
    EXPECT_EQ(menu->runCommand("wait", "1.0, true"), 2);
    EXPECT_EQ(input.getScope(0)->activeInputComponent, menu->getInputComponentIndex());
    menu->handleMouseevent(3, 1.0f);
    EXPECT_EQ(menu->runCommand("wait", "1.0, true"), 1) << "a click skips too";
    EXPECT_EQ(menu->runCommand("wait", "soon"), -1);

    EXPECT_EQ(menu->runCommand("waitFrame", "0"), 1);
    // The count is in passes: 0 is done at once, 1 answers 2 first and ends on the next call.
    EXPECT_EQ(menu->runCommand("waitFrame", "1"), 2);
    EXPECT_EQ(menu->runCommand("waitFrame", "1"), 1);
}

TEST_F(MenuCommands, FadesDriveTheRendererAndTheGlobalVolume)
{
    cFadeRender render;
    cFakeSound sound;
    setKernelService(ClassID::RENDER, &render);
    setKernelService(ClassID::SOUND, &sound);
    // Half a second per call makes a one-second fade take two calls, with the renderer at 0.5 and
    // then 0.
    timer.delta = 0.5f;
    EXPECT_EQ(menu->runCommand("fadeOut", "1.0, true"), 2);
    EXPECT_EQ(menu->runCommand("fadeOut", "1.0, true"), 1);
    EXPECT_EQ(render.fades, (std::vector<float>{0.5f, 0.0f}));
    EXPECT_FLOAT_EQ(sound.global, 0.0f);

    EXPECT_EQ(menu->runCommand("fadeIn", "1.0, true"), 2);
    // The fade-out remembered the volume it started from, 0.8, and the fade-in scales that value:
    // 0.5 * 0.8 = 0.4.
    EXPECT_FLOAT_EQ(sound.global, 0.4f) << "half of the volume saved by the fade-out";
    EXPECT_EQ(menu->runCommand("fadeIn", "1.0, true"), 1);
    EXPECT_FLOAT_EQ(sound.global, 0.8f);

    render.fades.clear();
    // A zero duration must not be used as a divisor. The fade goes straight to its end value, 0
    // for out and 1 for in, and finishes in one call.
    EXPECT_EQ(menu->runCommand("fadeOut", "0, false"), 1);
    EXPECT_EQ(menu->runCommand("fadeIn", "0, false"), 1);
    EXPECT_EQ(render.fades, (std::vector<float>{0.0f, 1.0f})) << "a fade of 0 seconds ends at once";
    EXPECT_EQ(menu->runCommand("fadeIn", "1.0"), -1) << "the word is required";
}

TEST_F(MenuCommands, SoundCommandsNeedTheSoundService)
{
    // Without a sound service the command reports failure; with one, the name arrives without its
    // quotes.
    EXPECT_EQ(menu->runCommand("playSound", "'click'"), -1);
    cFakeSound sound;
    setKernelService(ClassID::SOUND, &sound);
    EXPECT_EQ(menu->runCommand("playSound", "'click'"), 1);
    EXPECT_EQ(menu->runCommand("playMusic", "'theme'"), 1);
    EXPECT_EQ(sound.played, (std::vector<std::string>{"click"}));
    EXPECT_EQ(sound.music, (std::vector<std::string>{"theme"}));
}

TEST_F(MenuCommands, GameTasksRunThroughTheSchedulerAndWaitOnePass)
{
    EXPECT_EQ(menu->runCommand("initGame", "'race', 2"), -1) << "no menu script component";
    menu->setMenuScriptComponent(makeGameScript());
    std::string parameters = "'race', 2";
    // The first call queues a task and answers 2. The task runs in the scheduler's tick, and the
    // repeated call then finds it done and answers 1.
    EXPECT_EQ(menu->runCommand("initGame", parameters.c_str()), 2);
    parameters = "changed"; // the menu keeps its own copy for the task
    EXPECT_EQ(scheduler.getTaskCount(), 1u);
    scheduler.tick(nullptr);
    EXPECT_EQ(recording->calls, (std::vector<std::string>{"initGame('race', 2)"}));
    EXPECT_EQ(menu->runCommand("initGame", "'race', 2"), 1);

    // Follows the same two-step pattern, which shows that the finished task before it left nothing
    // behind.
    EXPECT_EQ(menu->runCommand("killMenu", ""), 2);
    scheduler.tick(nullptr);
    EXPECT_EQ(menu->runCommand("killMenu", ""), 1);
    EXPECT_EQ(recording->calls.back(), "killMenu()");
}

TEST_F(MenuCommands, ObjectsAreShownAndHiddenInEveryLevel)
{
    loadSample();
    cFakeLevel* shared = level();
    IObject* back = shared->instances["buttonBack"];
    // The object belongs to the page not on display; the command changes its own shown state
    // whatever page is current.
    EXPECT_EQ(menu->runCommand("hideObject", "'buttonBack'"), 1);
    EXPECT_FALSE(shared->shown[back]);
    EXPECT_EQ(menu->runCommand("showObject", "'buttonBack'"), 1);
    EXPECT_TRUE(shared->shown[back]);
    // A name that no level knows is a failure.
    EXPECT_EQ(menu->runCommand("showObject", "'ghost'"), -1);
}

TEST_F(MenuCommands, ExitStopsTheMainLoop)
{
    EXPECT_EQ(menu->runCommand("exit", ""), 1);
    // The command only asks the scheduler to stop and returns normally itself.
    EXPECT_FALSE(scheduler.isRunning());
}

TEST_F(MenuCommands, ImagesNeedAViewWithARenderTarget)
{
    // The fixture's view starts without a render target, so there is nowhere to put an image and
    // none is created.
    EXPECT_EQ(menu->runCommand("loadImage", "'menu/background'"), -1);
    EXPECT_EQ(menu->getImage(), nullptr);
    // Deleting with no image present counts as done.
    EXPECT_EQ(menu->runCommand("deleteImage", ""), 1);
}

namespace {

// Notes components as they are added and removed, without owning them.
class cImageTarget : public cNullRenderTarget {
public:
    void addRenderComponent(IRenderComponent* c) override { added.push_back(c); }
    void removeRenderComponent(IRenderComponent* c) override { removed.push_back(c); }
    std::vector<IRenderComponent*> added, removed;
};

// Hands out one stand-in material and counts how often it comes back.
class cCountingMaterials : public cMaterialManager {
public:
    IMaterial* getMaterial(const char* name, float) override
    {
        names.push_back(name);
        // The address only serves as a handle; the token is no real material, so nothing may call
        // through the pointer.
        return reinterpret_cast<IMaterial*>(&token);
    }
    // The comma expression counts the call and then returns 0.
    uint32_t releaseMaterial(IMaterial*) override { return ++released, 0; }
    std::vector<std::string> names;
    int released = 0;
    int token = 0;
};

} // namespace

TEST_F(MenuCommands, AnImageIsAQuadInTheViewsTargetAndIsTakenDownWhole)
{
    cImageTarget target;
    cCountingMaterials materials;
    // The target must be in place before loadImage, which fails without one.
    view.target = &target;
    setKernelService(ClassID::MATERIAL_MANAGER, &materials);
    setKernelFactory(ClassID::OBJECT, createObject);
    setKernelFactory(ClassID::LOD_DATA, createLodData);
    setKernelFactory(ClassID::GEOMETRY, createGeometry);
    // The kernel factory is replaced by one that makes a recording component, so the image is
    // built without a real renderer. The cast is needed because factories return cBase pointers.
    setKernelFactory(ClassID::RENDER_COMPONENT, [] { return static_cast<cBase*>(new cHideRecorder()); });

    EXPECT_EQ(menu->runCommand("loadImage", "'menu/background'"), 1);
    graph.applyPendingLinks(); // the next pass of the main loop
    IObject* first = menu->getImage();
    ASSERT_NE(first, nullptr);
    auto* render = first->getComponent(OBJECT_RENDER_COMPONENT);
    ASSERT_EQ(target.added.size(), 1u);
    // The two pointers have different static types, so both are turned into plain addresses to
    // check that it is the same component.
    EXPECT_EQ(static_cast<void*>(target.added[0]), static_cast<void*>(render));
    EXPECT_EQ(materials.names, (std::vector<std::string>{"menu/background"}));

    // Loading over an existing image takes the old component out of the target and releases its
    // material, so both counts below are 1 and rise to 2 with the final delete.
    EXPECT_EQ(menu->runCommand("loadImage", "'menu/other'"), 1) << "the old image goes first";
    graph.applyPendingLinks();
    EXPECT_EQ(target.removed.size(), 1u);
    EXPECT_EQ(materials.released, 1);
    EXPECT_EQ(menu->runCommand("deleteImage", ""), 1);
    EXPECT_EQ(menu->getImage(), nullptr);
    EXPECT_EQ(target.removed.size(), 2u);
    EXPECT_EQ(materials.released, 2);
    // The material manager is a local of this test, so the kernel must forget it before it goes
    // out of scope and the fixture is torn down.
    setKernelService(ClassID::MATERIAL_MANAGER, nullptr);
}
