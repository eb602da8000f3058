/*
 * Tests loading in steps: progress, work held back until completion, the queue of levels,
 * failures, and the building of real level files. Direct tests take a level from levelFrom() and
 * drive it with loadStep() or loadAll(). Queued tests call queue() and then pass(), which resolves
 * the loader first and the queued levels after it. Several expectations rest on one rule: a step
 * handles ten elements, so the size of a test level decides in which step it completes. Finished
 * queued levels are appended to completions, which shows both that the callback came and in what
 * order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/level/levelloaderproxies.h"
#include "base/scene/graph.h"
#include "implementation/base/igraph.h"
#include "levelfixture.h"
#include "support/logcapture.h"

namespace {

using namespace klftext;
using namespace leveltest;

// A node standing for a service by its class ID.
class cServiceNode : public tNodeState<IDependencyNode> {
public:
    // Sets the inherited class ID, which is what the level's graph proxy goes by when it decides
    // whether to hold a link.
    explicit cServiceNode(ClassID id) { classId = id; }
    void print() override {}
    void echo() override {}
    void insert(cDependencyGraph*, int32_t) override {}
    void remove(cDependencyGraph*) override {}
    bool resolve() override { return true; }
};

// Adds queued loading to the base fixture. Levels from queue() are kept apart from the base
// class's list because they are given back through the loader, not deleted by the fixture.
class LevelLoading : public LevelFixture {
protected:
    // One scheduler pass as the solver runs it: the loader, then each queued
    // level linked after it.
    void pass()
    {
        // The loader goes first so that a level it parses in this pass also builds its first ten
        // elements in the same pass. In the reverse order building would start one pass later.
        loader.resolve();
        for (cLevel* level : queued) level->resolve();
    }
    cLevel* queue(const std::string& name, const std::string& text)
    {
        write(name, text);
        // The fixture travels along as the user pointer and comes back in loaded(). The level
        // stays NOT_LOADING until a pass reaches it.
        auto* level = static_cast<cLevel*>(loader.loadKlfAnimated(name.c_str(), &LevelLoading::loaded, this, "extra"));
        if (level) queued.push_back(level);
        return level;
    }
    void TearDown() override
    {
        // Queued levels are released before the base class withdraws the services and destroys the
        // context. A test that unloads a level itself must take it out of queued, or it would be
        // unloaded here a second time.
        for (cLevel* level : queued) loader.unloadLevel(level);
        LevelFixture::TearDown();
    }
    // Static because the loader takes a plain function with a user pointer, which is cast back to
    // the fixture that queue() passed.
    static void loaded(ILevel* level, void* user)
    {
        auto* self = static_cast<LevelLoading*>(user);
        self->completions.push_back(static_cast<cLevel*>(level));
    }

    std::vector<cLevel*> queued;
    std::vector<cLevel*> completions;
};

// Progress is the number of elements done divided by the total less one per section. For 3
// properties and 100 instances the divisor is 103 - 2 = 101, and each step adds ten, giving
// 10/101, 20/101 and so on to 100/101. The last three elements fall into the eleventh step, which
// completes the level.
TEST_F(LevelLoading, ReportsProgressPerSectionAndCompletesSilently)
{
    struct {
        const char* what;
        int nProperty, nInstance;
        // Empty when both elements fit into the first step. The last case shows the upper limit:
        // the divisor is 101 - 2 = 99, so after ten steps 100/99 would pass one, and 1.0 is
        // expected instead.
        std::vector<float> progress; // after each step that does not complete
    } const cases[] = {
        {"one element per section completes at once", 1, 1, {}},
        {"3 properties, 100 instances", 3, 100,
         {10.0f / 101, 20.0f / 101, 30.0f / 101, 40.0f / 101, 50.0f / 101, 60.0f / 101, 70.0f / 101, 80.0f / 101,
          90.0f / 101, 100.0f / 101}},
        {"25 elements complete in the third step", 5, 20, {10.0f / 23, 20.0f / 23}},
        {"5 properties, 96 instances", 5, 96,
         {10.0f / 99, 20.0f / 99, 30.0f / 99, 40.0f / 99, 50.0f / 99, 60.0f / 99, 70.0f / 99, 80.0f / 99, 90.0f / 99,
          1.0f}},
    };
    for (const auto& c : cases) {
        cLevel* level = levelFrom(klf(properties(c.nProperty) + placeholders(c.nInstance)));
        ASSERT_NE(level, nullptr);
        int calls = 0;
        level->setLoadedCallback([](ILevel*, void* user) { ++*static_cast<int*>(user); }, &calls);
        // Loading never yields -1, so reading 0 below proves that setProgressTarget() itself
        // writes to the target.
        float progress = -1.0f;
        level->setProgressTarget(&progress);
        EXPECT_EQ(progress, 0.0f);
        for (float expected : c.progress) {
            level->loadStep();
            ASSERT_EQ(level->getLoadState(), cLevel::LOADING) << c.what;
            EXPECT_FLOAT_EQ(progress, expected) << c.what;
        }
        // The completing step must leave progress at its previous value, which is still 0 in the
        // first case. The end is announced by the callback alone.
        const float last = progress;
        level->loadStep();
        EXPECT_EQ(level->getLoadState(), cLevel::LOADED) << c.what;
        EXPECT_EQ(progress, last) << c.what;
        EXPECT_EQ(calls, 1) << c.what;
    }
}

TEST_F(LevelLoading, EmptySectionsCountOneStepAndNoSectionsNeverLoad)
{
    cLevel* level = levelFrom(klf("<properties></properties>\n<cameras></cameras>\n<lights></lights>\n" + placeholders(20)));
    int calls = 0;
    level->setLoadedCallback([](ILevel*, void* user) { ++*static_cast<int*>(user); }, &calls);
    level->loadStep(); // three empty sections and seven placeholders
    EXPECT_EQ(level->getLoadingSection(), cLevel::SECTION_INSTANCES);
    // Thirteen placeholders are left: ten go into this step and three into the next, which
    // completes the level.
    level->loadStep();
    level->loadStep();
    EXPECT_EQ(level->getLoadState(), cLevel::LOADED);
    EXPECT_EQ(calls, 1);

    // The root holds no section the loader builds from, so there is nothing to start. The level
    // stays NOT_LOADING, its callback does not run, and the shared counter keeps the 1 from the
    // level above.
    cLevel* empty = levelFrom(klf("<other></other>\n"));
    empty->setLoadedCallback([](ILevel*, void* user) { ++*static_cast<int*>(user); }, &calls);
    empty->loadAll();
    EXPECT_TRUE(empty->resolve());
    EXPECT_EQ(empty->getLoadState(), cLevel::NOT_LOADING);
    EXPECT_EQ(calls, 1);
}

TEST_F(LevelLoading, HoldsLinksOfDrivingServicesUntilComplete)
{
    // Eleven placeholders leave one for the second step, so the level is still loading when the
    // links are added.
    cLevel* level = levelFrom(klf(placeholders(11)));
    cServiceNode physics(ClassID::PHYSICS), timerNode(ClassID::TIMER), plain(ClassID::OBJECT), other(ClassID::OBJECT);
    level->loadStep();
    // Counting starts from here and not from zero, so links that are already pending do not
    // disturb the comparison.
    const uint32_t before = graph.getPendingLinkCount();
    // The proxy holds a link when PHYSICS or TIMER stands at either end, tried here once as the
    // first node and once as the second. The link between two OBJECT nodes passes straight
    // through, hence one more pending and two held.
    level->getGraphProxy()->addLink(&physics, &plain, 1, 0);
    level->getGraphProxy()->addLink(&plain, &timerNode, 1, 0);
    level->getGraphProxy()->addLink(&plain, &other, 1, 0);
    EXPECT_EQ(graph.getPendingLinkCount(), before + 1);
    EXPECT_EQ(level->getGraphProxy()->getHeldLinks().size(), 2u);
    level->loadStep();
    EXPECT_EQ(level->getLoadState(), cLevel::LOADED);
    EXPECT_EQ(graph.getPendingLinkCount(), before + 3);
    EXPECT_TRUE(level->getGraphProxy()->getHeldLinks().empty());
    // The nodes are locals while the graph belongs to the fixture and outlives them, so their
    // links have to go before the test returns.
    graph.removeLink(&physics, &plain);
    graph.removeLink(&plain, &timerNode);
    graph.removeLink(&plain, &other);
}

TEST_F(LevelLoading, HandsRenderComponentsToTheTargetOnlyAtCompletion)
{
    write("objects/set/box.kmf", readWholeFile(sourceDir() + "/data/objects/sample_box.kmf"));
    std::string body;
    // Ten boxes are built in the first step and two in the second, so box0 exists while the level
    // is still loading.
    for (int i = 0; i < 12; ++i) body += model("box" + std::to_string(i), "/set", "box.kmf");
    cLevel* level = levelFrom(klf("<instances>\n" + body + "</instances>\n"));
    cLevelTestTarget target;
    target.kind = 5;
    // The list ends with a null pointer.
    IRenderTarget* targets[] = {&target, nullptr};
    level->setRenderTargets(targets);
    EXPECT_EQ(level->getRenderTargetKinds(), 1u << 5);
    level->loadStep();
    EXPECT_TRUE(target.added.empty());
    // Hidden before completion: never reaches the real target.
    IObject* first = level->getInstanceByName("box0");
    level->hideObject(first, 0);
    EXPECT_TRUE(target.removed.empty());
    level->loadStep();
    EXPECT_EQ(level->getLoadState(), cLevel::LOADED);
    // Twelve boxes less the hidden one. The loop below checks that the one left out is indeed the
    // component of box0.
    ASSERT_EQ(target.added.size(), 11u);
    auto* hidden = dynamic_cast<IRenderComponent*>(first->getComponent(OBJECT_RENDER_COMPONENT));
    ASSERT_NE(hidden, nullptr);
    for (IRenderComponent* c : target.added) EXPECT_NE(c, hidden);
    // Outside loading a shown object reaches the target at once.
    level->showObject(first, 0);
    EXPECT_EQ(target.added.size(), 12u);
    level->hideObject(first, 0);
    EXPECT_EQ(target.removed.size(), 1u);
    // The target is a local of this test, whereas TearDown() unloads the level only after the test
    // body has ended.
    level->unload(); // before the target goes
}

TEST_F(LevelLoading, HoldsSpacePartitionWorkUntilCompletion)
{
    // The real manager here records through another proxy's lists: what it holds is what it received.
    cLevelLoaderSpacePartitionManager real(nullptr);
    cLevelLoaderSpacePartitionManager proxy(&real);
    // Invented addresses that serve as identities only. There is no object behind them, so the
    // proxy may store and compare them but must not read through them.
    auto* a = reinterpret_cast<cSpacePartitionComponent*>(0x10);
    auto* b = reinterpret_cast<cSpacePartitionComponent*>(0x20);
    proxy.addSpacePartitionComponent(a, false);
    proxy.addSpacePartitionComponent(b, true);
    proxy.addSpacePartitionComponent(a, true);
    // Although a was added twice, this one removal leaves only b, so the commit passes on a single
    // component.
    proxy.removeSpacePartitionComponent(a);
    proxy.setDistanceLimit(50.0f);
    EXPECT_EQ(real.getNHeldComponent(), 0u);
    proxy.commitChanges();
    EXPECT_EQ(real.getNHeldComponent(), 1u);
    EXPECT_EQ(proxy.getNHeldComponent(), 0u);
}

TEST_F(LevelLoading, QueuedLevelsLoadOneAfterAnother)
{
    // Fifteen placeholders need two steps, ten and five, while the three of the second level fit
    // into one.
    cLevel* first = queue("levels/a.klf", klf(placeholders(15)));
    cLevel* second = queue("levels/b.klf", klf(placeholders(3)));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(loader.getState(), cLevelLoader::READY);
    EXPECT_EQ(loader.getNQueued(), 2u);
    EXPECT_EQ(loader.getNLevel(), 2u);
    // One pending link for each queued level.
    EXPECT_EQ(graph.getPendingLinkCount(), 2u);

    pass(); // parses a, builds 10
    EXPECT_EQ(loader.getCurrent(), first);
    EXPECT_EQ(first->getLoadState(), cLevel::LOADING);
    EXPECT_EQ(second->getLoadState(), cLevel::NOT_LOADING);
    pass(); // a completes
    EXPECT_EQ(completions, std::vector<cLevel*>{first});
    pass(); // the loader sees a is done
    EXPECT_EQ(loader.getState(), cLevelLoader::READY);
    EXPECT_EQ(second->getLoadState(), cLevel::NOT_LOADING);
    pass(); // parses b, which completes in the same pass
    EXPECT_EQ(completions, (std::vector<cLevel*>{first, second}));
    // Two further passes, after which the loader has seen the second level finish and has nothing
    // left to do.
    pass();
    pass();
    EXPECT_EQ(loader.getState(), cLevelLoader::IDLE);
}

// A level that cannot be built says so, with the file and the reason, to
// the log and to whoever waits for it; the queue goes on.
TEST_F(LevelLoading, AQueuedLevelThatCannotBeBuiltReportsItsFailure)
{
    struct {
        const char* what;
        const char* file;
        std::string text; // empty: no file at all
        const char* reason;
    } const cases[] = {
        {"missing", "levels/missing.klf", "", "missing, unreadable or not XML"},
        {"not XML", "levels/garbage.klf", "\x01\x02 no markup", "missing, unreadable or not XML"},
        {"another root", "levels/other.klf", "<other><properties></properties></other>", "root element is <other>"},
        {"no section", "levels/empty.klf", "<level version=\"1.0\"></level>", "no properties, cameras"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LogScope log;
        std::vector<std::pair<cLevel*, std::string>> failures;
        cLevel* broken = nullptr;
        // The missing file bypasses queue(), which would write it first. The level is therefore
        // not in queued and pass() does not resolve it directly, so its failure has to come out of
        // the loader's own work.
        if (c.text.empty())
            broken = static_cast<cLevel*>(loader.loadKlfAnimated(c.file, &LevelLoading::loaded, this, nullptr));
        else
            broken = queue(c.file, c.text);
        ASSERT_NE(broken, nullptr);
        // Setting this after queueing is early enough, because the failure is found only in the
        // passes below.
        broken->setLoadFailedCallback(
            [](ILevel* level, void* user) {
                auto* list = static_cast<std::vector<std::pair<cLevel*, std::string>>*>(user);
                // The reason is copied into a string during the callback, so the checks further
                // down read the list's own copy.
                list->push_back({static_cast<cLevel*>(level), static_cast<cLevel*>(level)->getLoadFailure()});
            },
            &failures);
        cLevel* good = queue("levels/good.klf", klf(placeholders(2)));
        // Enough passes for the broken level to fail and for the good one behind it, with its two
        // placeholders, to be built.
        for (int i = 0; i < 5; ++i) pass();
        EXPECT_EQ(broken->getLoadState(), cLevel::LOAD_FAILED);
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(failures[0].first, broken);
        EXPECT_NE(failures[0].second.find(c.reason), std::string::npos) << failures[0].second;
        EXPECT_TRUE(log->contains(c.file)) << log->all();
        EXPECT_TRUE(log->contains(c.reason)) << log->all();
        // Only the good level arrives here: a failed one does not run the loaded callback.
        EXPECT_EQ(completions, std::vector<cLevel*>{good});
        completions.clear();
        // Both levels are released before the next case reuses good.klf, and erased so that
        // TearDown() does not unload them again. In the missing case the erase finds no entry for
        // broken and changes nothing.
        for (cLevel* level : {broken, good}) {
            loader.unloadLevel(level);
            queued.erase(std::remove(queued.begin(), queued.end(), level), queued.end());
        }
    }
    EXPECT_EQ(loader.getNLevel(), 0u);
}

TEST_F(LevelLoading, ALevelUnloadedWhileQueuedIsNeverStarted)
{
    cLevel* first = queue("levels/a.klf", klf(placeholders(2)));
    cLevel* second = queue("levels/b.klf", klf(placeholders(2)));
    // Unloading must also take the waiting level out of the loader's queue, so the count falls
    // from two to one.
    loader.unloadLevel(second);
    // The second level was added last, so this drops exactly that one from later passes and from
    // TearDown().
    queued.pop_back();
    EXPECT_EQ(loader.getNQueued(), 1u);
    for (int i = 0; i < 5; ++i) pass();
    EXPECT_EQ(completions, std::vector<cLevel*>{first});
    EXPECT_EQ(loader.getState(), cLevelLoader::IDLE);
}

TEST_F(LevelLoading, BuildsTheSampleLevelStepByStep)
{
    // From here on relative names resolve in the source tree's data folder, where the models are.
    // queue() still writes its copy of the text into the temporary folder.
    files.setRootDirectory((sourceDir() + "/data").c_str());
    cLevel* level = queue("levels/sample_ground.klf", readWholeFile(sourceDir() + "/data/levels/sample_ground.klf"));
    ASSERT_NE(level, nullptr);
    pass();
    EXPECT_EQ(level->getLoadState(), cLevel::LOADED);
    EXPECT_EQ(level->getNDistantLight(), 1);
    // The placeholder "start" does not count as an instance, so only the ground is left. Its
    // position is read separately below.
    ASSERT_EQ(level->getNInstance(), 1u);
    IObject* ground = level->getInstanceByName("ground");
    ASSERT_NE(ground, nullptr);
    // The object's name is the instance name followed by the model's key in brackets.
    EXPECT_STREQ(ground->getObjectName(), "ground(/sample_box)");
    Vector4 start;
    Matrix3 rotation;
    EXPECT_TRUE(level->getPlaceholderTransform("start", &start, &rotation));
    EXPECT_FLOAT_EQ(start.y, 1.0f);
    EXPECT_EQ(completions, std::vector<cLevel*>{level});
}

} // namespace

namespace {

// The racing game's first track: everything a race reads of the level is
// there under the names the race set-up looks for.
TEST_F(LevelLoading, BuildsTheRacingTrackWithItsRaceMarkers)
{
    files.setRootDirectory((sourceDir() + "/data").c_str());
    // The base fixture registers no graph loader. This one is a local, so the service is cleared
    // at the end of the test before the object goes.
    cGraphLoader graphs;
    setKernelService(ClassID::GRAPH_LOADER, &graphs);
    cLevel* level = queue("levels/level_01.klf", readWholeFile(sourceDir() + "/data/levels/level_01.klf"));
    ASSERT_NE(level, nullptr);
    // The list ends with a null pointer and is set before the first pass, so the groups are known
    // when the instances are built.
    const char* groups[] = {"dynamic", "hit_the_poles", nullptr};
    level->setActiveGroups(groups);
    // The limit of ten passes makes a level that never completes fail at the assertion below and
    // not loop forever.
    for (int i = 0; i < 10 && level->getLoadState() != cLevel::LOADED; ++i) pass();
    ASSERT_EQ(level->getLoadState(), cLevel::LOADED);

    for (const char* name : {"road", "barriers", "trackside_01", "sky"})
        EXPECT_NE(level->getInstanceByName(name), nullptr) << name;
    Vector4 position;
    Matrix3 rotation;
    for (const char* name : {"startline", "startpoint.0", "startpoint.1", "startpoint.2", "startpoint.3",
                             "startpoint.4", "checkpoint.01", "checkpoint.02", "checkpoint.03", "race_midpoint_01"})
        EXPECT_TRUE(level->getPlaceholderTransform(name, &position, &rotation)) << name;
    // Two cones, two road blocks and the tutorial's fourteen poles.
    EXPECT_EQ(level->getNObjectInGroup(level->getActiveGroupID("dynamic")), 18u);
    EXPECT_EQ(level->getNObjectInGroup(level->getActiveGroupID("hit_the_poles")), 3u);

    // The AI route is one closed ring: every point has exactly one successor.
    IGraph* route = level->getGraph("ai_path");
    ASSERT_NE(route, nullptr);
    ASSERT_EQ(route->getNNodes(), 16u);
    for (uint32_t i = 0; i < route->getNNodes(); ++i) EXPECT_EQ(route->getNodes()[i]->getNLinks(), 1u) << i;

    // The car models sit where the car loader looks for them.
    for (const char* key : {"/cars/01/car_01", "/cars/01/car_01_coll", "/cars/wheels/wheel_01_left",
                            "/cars/wheels/wheel_01_right"})
        EXPECT_NE(level->loadObject(key), cLevel::NO_OBJECT) << key;
    setKernelService(ClassID::GRAPH_LOADER, nullptr);
}

} // namespace

namespace {

// A level's graphs are saved beside its models, in a folder named after the
// level's own folder, which a castle level's deep folder does not have yet:
// the save makes it, and the saved level reads its graph back.
TEST_F(LevelLoading, SavesAGraphIntoAFolderItMakesAndReadsItBack)
{
    cGraphLoader graphs;
    setKernelService(ClassID::GRAPH_LOADER, &graphs);
    write("objects/route.kgf", readWholeFile(sourceDir() + "/data/objects/level_01_ai_path.kgf"));
    cLevel* level = levelFrom(klftext::klf("<instances>\n<instance iid=\"1\" name=\"route\">"
                                           "<graphref set=\"\" filename=\"route.kgf\"/></instance>\n</instances>\n"));
    ASSERT_NE(level, nullptr);
    level->loadAll();
    ASSERT_NE(level->getGraph("route"), nullptr);
    // The level's own folder is repeated under objects: saving to levels/orc/02 puts the graph
    // into objects/levels/orc/02.
    EXPECT_TRUE(level->saveToKlf("levels/orc/02/saved.klf", nullptr));
    EXPECT_TRUE(std::filesystem::exists(folder.path() + "/objects/levels/orc/02/route.kgf"));

    // The saved text is loaded under a second name in the same folder. levelFrom() does not fit
    // here because it writes to levels/test.klf.
    write("levels/orc/02/again.klf", readWholeFile(folder.path() + "/levels/orc/02/saved.klf"));
    auto* again = static_cast<cLevel*>(loader.loadKlf("levels/orc/02/again.klf", nullptr, nullptr));
    ASSERT_NE(again, nullptr);
    // Loaded without levelFrom(), so it is added by hand for TearDown() to unload and delete.
    levels.push_back(again);
    again->loadAll();
    IGraph* route = again->getGraph("route");
    ASSERT_NE(route, nullptr);
    // The graph was first copied from the racing track's route file, and that track's ai_path has
    // sixteen nodes too, so no node was lost on the way through saving and loading.
    EXPECT_EQ(route->getNNodes(), 16u);
    setKernelService(ClassID::GRAPH_LOADER, nullptr);
}

} // namespace
