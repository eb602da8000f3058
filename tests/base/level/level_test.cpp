/*
 * Checks how a level is read from its text form, queried, changed, saved and unloaded. A test
 * builds the text with small helpers, turns it into a level with levelFrom, finishes the reading
 * with loadAll and then asks the level what it holds. Whatever shapes the reading, such as active
 * groups, a camera container or a kernel factory, is set before loadAll. The fixture shares its
 * folder, model pool, loader and list of levels with the tests, so model files are written before
 * the level that names them is loaded. The save tests load the written file into a second level
 * and compare the two.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/level/kbfloader.h"
#include "base/scene/history.h"
#include "base/scene/cameracontainer.h"
#include "implementation/render/icamera.h"
#include "base/scene/particleemitter.h"
#include "implementation/base/iparticleemitter.h"
#include "base/level/levelloaderproxies.h"
#include "levelfixture.h"
#include "modelfixture.h"
#include "support/logcapture.h"
#include "support/stillcamera.h"

namespace {

using namespace klftext;
using namespace leveltest;

// The test framework makes a new fixture object for each test and runs SetUp on it, so what one
// test writes into its members does not reach the next.
class Level : public LevelFixture {
protected:
    void SetUp() override
    {
        // The base goes first: write below puts its file into the folder that the base class looks
        // after.
        LevelFixture::SetUp();
        // Puts a real model where the key /set/box leads: the folder "/set" and the file "box.kmf"
        // are looked up under objects/.
        write("objects/set/box.kmf", readWholeFile(sourceDir() + "/data/objects/sample_box.kmf"));
    }
    // Takes the place from elements 12, 13 and 14 of the 16-float world matrix. The cast is
    // unchecked, so the object must have a render component and it must be the fixture's own kind;
    // a null or another kind is not caught here.
    static Vector4 positionOf(IObject* o)
    {
        auto* render = static_cast<cLevelTestRender*>(o->getComponent(OBJECT_RENDER_COMPONENT));
        return Vector4(render->world[12], render->world[13], render->world[14], 1.0f);
    }
};

TEST_F(Level, ReadsPropertiesFirstWhateverTheirPlaceInTheFile)
{
    // The placeholders stand before the properties in this text, so a reader that simply followed
    // the file would begin with the instances.
    cLevel* level = levelFrom(klf(placeholders(2) + properties(2)));
    ASSERT_NE(level, nullptr);
    // levelFrom leaves the level part way: the state is LOADING with the properties as the section
    // in hand, and loadAll carries it to LOADED. This gap is where other tests set groups or a
    // camera container.
    EXPECT_EQ(level->getLoadState(), cLevel::LOADING);
    EXPECT_EQ(level->getLoadingSection(), cLevel::SECTION_PROPERTIES);
    level->loadAll();
    EXPECT_EQ(level->getLoadState(), cLevel::LOADED);
    ASSERT_EQ(level->getNProperty(), 2u);
    EXPECT_STREQ(level->getPropertyKey(1), "k1");
    EXPECT_STREQ(level->getPropertyValue(1), "1");
    Vector4 position;
    Matrix3 rotation;
    EXPECT_TRUE(level->getPlaceholderTransform("p1", &position, &rotation));
    EXPECT_FLOAT_EQ(position.x, 1.0f);
    // A lookup that fails still writes its outputs: x was 1 from "p1" and is 0 afterwards. A
    // caller cannot put a default into position beforehand and expect to keep it.
    EXPECT_FALSE(level->getPlaceholderTransform("nobody", &position, &rotation));
    EXPECT_FLOAT_EQ(position.x, 0.0f);
}

// A place is found by its whole name before one whose name only begins so;
// a beginning alone still finds the first place it begins.
TEST_F(Level, APlaceholderIsFoundByItsWholeNameBeforeALongerOne)
{
    // The longer name comes first on purpose. A search that took the first name beginning with
    // "yes" would stop at "yesno_question" and give 1 instead of 2.
    cLevel* level = levelFrom(klf("<instances>\n" + placeholder("yesno_question", 1.0f) + placeholder("yes", 2.0f) +
                                  placeholder("yesno_answer", 3.0f) + "</instances>\n"));
    ASSERT_NE(level, nullptr);
    level->loadAll();
    Vector4 position;
    Matrix3 rotation;
    const struct {
        const char* name;
        float x;
    } cases[] = {{"yes", 2.0f}, {"yesno_question", 1.0f}, {"yesno", 1.0f}, {"yesno_answer", 3.0f}};
    // "yesno" is nobody's whole name, so it falls back to beginnings. Both "yesno_question" and
    // "yesno_answer" begin so, and the earlier one in the file wins: x is 1, not 3.
    for (const auto& c : cases) {
        EXPECT_TRUE(level->getPlaceholderTransform(c.name, &position, &rotation)) << c.name;
        EXPECT_FLOAT_EQ(position.x, c.x) << c.name;
    }
}

TEST_F(Level, ReadsTheRotationNamesOfItsVersion)
{
    // Both spellings in one file: only the version's own names are looked at.
    const std::string frame = "<frame time=\"0\"><position x=\"1\" y=\"2\" z=\"3\"/>"
                              "<rotation 11=\"0\" 12=\"1\" 13=\"0\" 21=\"-1\" 22=\"0\" 23=\"0\" 31=\"0\" 32=\"0\" 33=\"1\" "
                              "_11=\"1\" _12=\"0\" _13=\"0\" _21=\"0\" _22=\"1\" _23=\"0\" _31=\"0\" _32=\"0\" _33=\"1\"/>"
                              "</frame>\n";
    // For "0.01a" the names without an underscore count, for "0.1" those with one. The first row
    // is 0 1 0 in the old spelling and 1 0 0 in the new, so world[0] and world[1] swap between the
    // two passes, while the position is read alike in both.
    for (const char* version : {"0.01a", "0.1"}) {
        cLevel* level = levelFrom(klf("<instances>\n" + model("box", "/set", "box.kmf", "", frame) + "</instances>\n",
                                        version));
        ASSERT_NE(level, nullptr);
        level->loadAll();
        ASSERT_EQ(level->getNInstance(), 1u);
        auto* render = static_cast<cLevelTestRender*>(level->getInstance(0)->getComponent(OBJECT_RENDER_COMPONENT));
        const bool old = std::string(version) == "0.01a";
        EXPECT_FLOAT_EQ(render->world[0], old ? 0.0f : 1.0f) << version;
        EXPECT_FLOAT_EQ(render->world[1], old ? 1.0f : 0.0f) << version;
        EXPECT_FLOAT_EQ(render->world[13], 2.0f) << version;
    }
}

TEST_F(Level, PlacesOnlyByFramesAtTimeZeroAndFlipsTheFirstVector)
{
    // Two frames with different x values: 4 at time 0 and 9 at time 0.5. An x of 9 after loading
    // would mean that the later frame had been applied too.
    const std::string frames = "<frame time=\"0\"><position x=\"4\" y=\"0\" z=\"0\"/></frame>\n"
                               "<frame time=\"0.5\"><position x=\"9\" y=\"0\" z=\"0\"/></frame>\n";
    cLevel* level = levelFrom(klf("<instances>\n" + model("a", "/set", "box.kmf", "", frames) +
                                    model("b", "/set", "box.kmf", " flipped=\"true\"", frames) + "</instances>\n"));
    level->loadAll();
    ASSERT_EQ(level->getNInstance(), 2u);
    EXPECT_FLOAT_EQ(positionOf(level->getInstance(0)).x, 4.0f);
    auto* flipped = static_cast<cLevelTestRender*>(level->getInstance(1)->getComponent(OBJECT_RENDER_COMPONENT));
    // Without a rotation in the frame the axes stay unturned, so flipping shows as -1 in world[0]
    // while world[5] keeps its 1. Negating a single vector mirrors the model; negating two would
    // merely turn it.
    EXPECT_FLOAT_EQ(flipped->world[0], -1.0f);
    EXPECT_FLOAT_EQ(flipped->world[5], 1.0f);
    // Two instances, one model: loaded once, whatever the case of its name.
    EXPECT_EQ(level->loadObject("BOX.kmf", "/SET"), level->loadObject("box", "/set"));
    EXPECT_EQ(level->getNLoadedObject(), 1u);
    EXPECT_EQ(pool.getNPooledObject(), 1u);
}

TEST_F(Level, SkipsInstancesOfInactiveGroupsUnlessTheJokerIsActive)
{
    // Two placeholders in red, one in blue and one without a group. Both blocks below load this
    // same text and differ in the active groups alone.
    const std::string text =
        klf("<instances>\n" + placeholder("a", 0, "red") + placeholder("b", 0, "blue") + placeholder("c", 0, "red") +
              placeholder("free") + "</instances>\n");
    {
        cLevel* level = levelFrom(text);
        // The list of names carries no count; the null pointer ends it, so it must not be left
        // out.
        const char* names[] = {"red", nullptr};
        // Groups are set after levelFrom and before loadAll. The level is still at its properties
        // then, so the choice is in place when the instances are read.
        level->setActiveGroups(names);
        level->loadAll();
        EXPECT_EQ(level->getNActiveGroup(), 1);
        // "a" and "c" make the 2. "b" is left out because blue is not active, and "free" is there
        // because an instance without a group does not depend on the active ones.
        EXPECT_EQ(level->getNObjectInGroup(0), 2u);
        Vector4 p;
        Matrix3 r;
        EXPECT_FALSE(level->getPlaceholderTransform("b", &p, &r));
        EXPECT_TRUE(level->getPlaceholderTransform("free", &p, &r));
    }
    {
        cLevel* level = levelFrom(text);
        // The joker lets in groups that are not listed. It takes no number itself: blue, the
        // second entry, becomes group 0, and red, which the file brings along, becomes group 1.
        // That makes 2 active groups.
        const char* names[] = {"__JOKER__", "blue", nullptr};
        level->setActiveGroups(names);
        level->loadAll();
        ASSERT_EQ(level->getNActiveGroup(), 2);
        EXPECT_EQ(level->getActiveGroupID("blue"), 0);
        EXPECT_EQ(level->getActiveGroupID("red"), 1);
        // Group names are compared with their case, unlike model names: "Red" is not "red".
        EXPECT_EQ(level->getActiveGroupID("Red"), ILevel::NO_GROUP);
        EXPECT_EQ(level->getNObjectInGroup(1), 2u);
        // A group number out of range counts as an empty group; it is not an error.
        EXPECT_EQ(level->getNObjectInGroup(7), 0u);
        // Starts at 0 so that the 1 checked below must have been written by the lookup.
        uint8_t group = 0;
        Vector4 p;
        Matrix3 r;
        EXPECT_TRUE(level->getPlaceholderTransform("c", &p, &r, &group));
        EXPECT_EQ(group, 1);
    }
}

TEST_F(Level, FindsInstancesByNameExactlyThenBeforeTheModelKeyThenByPrefix)
{
    // "carpet" stands before "car" so that the order of the three searches matters. By prefix
    // alone, "car" would find the carpet.
    cLevel* level = levelFrom(klf("<instances>\n" + model("carpet", "/set", "box.kmf") +
                                    model("car", "/set", "box.kmf") + "</instances>\n"));
    level->loadAll();
    IObject* car = level->getInstanceByName("car");
    ASSERT_NE(car, nullptr);
    // The object's full name is the instance name followed by its model key in brackets. "car" is
    // therefore not an exact match; it is found in the second step, which compares the part before
    // the bracket.
    EXPECT_STREQ(car->getObjectName(), "car(/set/box)");
    EXPECT_EQ(level->getInstanceByName("car(/set/box)"), car);
    // "carp" is neither a full name nor the whole part before a bracket, so it is the last step,
    // the prefix, that finds the carpet.
    EXPECT_STREQ(level->getInstanceByName("carp")->getObjectName(), "carpet(/set/box)");
    EXPECT_EQ(level->getInstanceByName("truck"), nullptr);
}

TEST_F(Level, MakesUniqueNamesAfterTheHighestNumberInUse)
{
    // The numbers 0 and 4 are in use with a gap between them. The next name counts on from the
    // highest, giving 005, and does not fill the gap with 001.
    cLevel* level = levelFrom(klf("<instances>\n" + model("box.000", "/set", "box.kmf") +
                                    model("box.004", "/set", "box.kmf") + "</instances>\n"));
    level->loadAll();
    // With a null name the level makes one itself from the model's file name. The model may be
    // given with its ending here.
    IObject* copy = level->duplicateInstance("/set/box.kmf", nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->getObjectName(), "box.005(/set/box)");
    // The other way to make an instance takes names from the same count: 005 now belongs to the
    // copy, so this one gets 006.
    IObject* other = level->createObjectInstance(level->loadObject("box", "/set"), nullptr, false, nullptr);
    EXPECT_STREQ(other->getObjectName(), "box.006(/set/box)");
    // Numbers start at 0 and the file's two instances hold 0 and 1, so the first one made
    // afterwards is 2.
    EXPECT_EQ(level->getInstanceById(2), copy);

    LogScope log;
    EXPECT_EQ(level->duplicateInstance("/set/crate", "c"), nullptr);
    EXPECT_TRUE(log->contains("Object not found: /set/crate"));
    // A path of 130 characters does not fit the buffer used for it. The call is refused with a
    // message and a null result, so a shortened path is never looked up as if it were the one
    // asked for.
    EXPECT_EQ(level->duplicateInstance(std::string(130, 'x').c_str(), nullptr), nullptr);
    EXPECT_TRUE(log->contains("Buffer too small!"));
}

TEST_F(Level, MissingModelShowsTheErrorGeometry)
{
    // Opened before the level is made, so that messages from any stage of the loading are caught.
    LogScope log;
    cLevel* level = levelFrom(klf("<instances>\n" + model("ghost", "/set", "ghost.kmf") + "</instances>\n"));
    level->loadAll();
    EXPECT_TRUE(log->contains("Failed to load geometry from </set/ghost>!"));
    EXPECT_TRUE(log->contains("Failed to load material from <objects/set/ghost.kmf>!"));
    // A missing model does not cost the level its instance: it is still counted and shows the
    // error geometry for its surface 0. Code that walks the instances therefore still finds this
    // one.
    ASSERT_EQ(level->getNInstance(), 1u);
    EXPECT_EQ(level->getGeometry(level->loadObject("ghost", "/set"), 0), &errorGeometry);
}

TEST_F(Level, PrefersAKbfFileAsNewAsItsKmf)
{
    // The kbf holds a model of two surfaces, the kmf one of one surface.
    cKmfLoader kmf;
    using namespace kmftext;
    // Six vertices and two triangles, one for each material, make the two surfaces. The surface
    // count is what tells later which of the two files was read.
    write("two.kmf", object(material(0, "a") + material(1, "b") +
                            mesh(row(0, 6), triangle(0, 0, 1, 2) + triangle(1, 3, 4, 5))));
    cKmfLoader::tObject* two = kmf.load("two.kmf");
    ASSERT_NE(two, nullptr);
    cKbfLoader kbf;
    ASSERT_TRUE(kbf.saveLoadedKmf(two, (folder.path() + "/objects/set/box.kbf").c_str(), ""));
    // Two steps are needed: destroyKmfObject is given the object first, and the object itself,
    // which belongs to the caller after load, is then deleted.
    destroyKmfObject(two);
    delete two;

    namespace fs = std::filesystem;
    const fs::path kmfPath = folder.path() + "/objects/set/box.kmf", kbfPath = folder.path() + "/objects/set/box.kbf";
    // Taken from the kmf file and not from the clock, so that the first case has exactly equal
    // times. That is the edge of the rule: equal still counts as new enough.
    const auto now = fs::last_write_time(kmfPath);
    struct {
        fs::file_time_type kbfTime;
        uint8_t nSurface;
    } const cases[] = {
        {now, 2},                          // as new: the kbf
        {now - std::chrono::hours(1), 1},  // older: the kmf
    };
    for (const auto& c : cases) {
        // The time is set before the level is made, because the choice between the two files falls
        // while the model is loaded.
        fs::last_write_time(kbfPath, c.kbfTime);
        cLevel* level = levelFrom(klf("<instances>\n" + model("box", "/set", "box.kmf") + "</instances>\n"));
        level->loadAll();
        EXPECT_EQ(level->getNSurface(level->loadObject("box", "/set")), c.nSurface);
    }
}

TEST_F(Level, PassesPropertiesToTheLevelScriptInFileOrder)
{
    LogScope log;
    // "volume" stands before the script element and still reaches the script, so properties read
    // early must be kept until the script exists. The script elements themselves are not handed on
    // as properties.
    cLevel* level = levelFrom(klf("<properties>\n" + property("volume", "1") + property("script", "recorder") +
                                    property("speed", "2") + property("script", "recorder") +
                                    property("other", "missing") + "</properties>\n"));
    level->loadAll();
    ASSERT_NE(level->getLevelScript(), nullptr);
    // The second script element is refused, not passed on.
    EXPECT_EQ(script->calls,
              (std::vector<std::string>{"setProperty:volume 1", "setProperty:speed 2", "setProperty:other missing"}));
    EXPECT_TRUE(log->contains("Level script component already created, <recorder> ignored!"));
    // The pointer is compared as an ILevel. In a class with several bases, a base pointer may hold
    // another address than the pointer to the whole object.
    EXPECT_EQ(level->getLevelScript()->getEnvironment()->getPointer("level"), static_cast<ILevel*>(level));

    // An unknown script name is logged and leaves the level without a script, so getLevelScript
    // can be null even where the file names one.
    cLevel* broken = levelFrom(klf("<properties>\n" + property("script", "nothing") + "</properties>\n"));
    broken->loadAll();
    EXPECT_TRUE(log->contains("Script not found with name <nothing>"));
    EXPECT_EQ(broken->getLevelScript(), nullptr);
}

TEST_F(Level, RefusesBrokenFilesWithoutCrashing)
{
    LogScope log;
    struct {
        const char* text;
        bool made;
    } const cases[] = {
        {"", false},                                                        // empty
        {"<?xml version=\"1.0\"?>\n<lev", true},                            // cut in the root: nothing to build
        {"<?xml version=\"1.0\"?>\n<scene version=\"0.1\"></scene>", true}, // another root: a level with nothing
        {"<?xml version=\"1.0\"?>\n<level version=\"0.1\"><instances><instance name=\"a\"><objectref", true},
        {"<?xml version=\"1.0\"?>\n<level version=\"9\"></level>", true},   // no sections
    };
    for (const auto& c : cases) {
        write("levels/bad.klf", c.text);
        // Calls the loader directly because a null result is one of the expected outcomes here.
        ILevel* made = loader.loadKlf("levels/bad.klf", nullptr, nullptr);
        EXPECT_EQ(made != nullptr, c.made) << c.text;
        if (!made) continue;
        auto* level = static_cast<cLevel*>(made);
        level->loadAll();
        // What matters is that loading comes to an end, whether well or badly. A level stuck in
        // LOADING would keep anyone who waits for it waiting for good.
        EXPECT_NE(level->getLoadState(), cLevel::LOADING);
        // Each pass unloads its own level before the next one writes another text to the same
        // path.
        loader.unloadLevel(level);
    }
    EXPECT_EQ(loader.loadKlf("levels/none.klf", nullptr, nullptr), nullptr);
    EXPECT_TRUE(log->contains("Failed to read level file <levels/none.klf>"));
}

TEST_F(Level, SavesPropertiesAndInstancesAndReadsThemBack)
{
    const std::string frame = "<frame time=\"0\"><position x=\"1\" y=\"2\" z=\"3\"/></frame>\n";
    // One of each kind is put in: a property, a camera, a light, a plain instance, a flipped one
    // and a placeholder.
    cLevel* level = levelFrom(klf(properties(1) +
                                    "<cameras><camera type=\"fixed\" name=\"c\" fov=\"60\"/></cameras>\n"
                                    "<lights><light type=\"Point\"/></lights>\n<instances>\n" +
                                    model("box", "/set", "box.kmf", "", frame) +
                                    model("mirror", "/set", "box.kmf", " flipped=\"true\"", frame) +
                                    placeholder("spot", 5) + "</instances>\n"));
    level->loadAll();
    EXPECT_EQ(level->getNPointLight(), 1);
    ASSERT_TRUE(level->saveToKlf("levels/saved.klf", nullptr));
    const std::string saved = readWholeFile(folder.path() + "/levels/saved.klf");

    write("levels/test.klf", saved);
    auto* again = static_cast<cLevel*>(loader.loadKlf("levels/test.klf", nullptr, nullptr));
    ASSERT_NE(again, nullptr);
    levels.push_back(again);
    again->loadAll();
    EXPECT_EQ(again->getLevelVersion(), 1u);
    EXPECT_EQ(again->getNProperty(), 1u);
    ASSERT_EQ(again->getNInstance(), 2u);
    EXPECT_STREQ(again->getInstance(1)->getObjectName(), "mirror(/set/box)");
    for (uint32_t i = 0; i < 2; ++i) {
        const float* a = static_cast<cLevelTestRender*>(level->getInstance(i)->getComponent(OBJECT_RENDER_COMPONENT))->world;
        const float* b = static_cast<cLevelTestRender*>(again->getInstance(i)->getComponent(OBJECT_RENDER_COMPONENT))->world;
        // All 16 elements are compared, so the flipped instance must come back with its first
        // vector still negated, and both with the place they had.
        for (int k = 0; k < 16; ++k) EXPECT_FLOAT_EQ(a[k], b[k]) << i << " " << k;
    }
    Vector4 p;
    Matrix3 r;
    EXPECT_TRUE(again->getPlaceholderTransform("spot", &p, &r));
    EXPECT_FLOAT_EQ(p.x, 5.0f);

    // Models to leave out are named by key, in a list ended by null. Both instances use /set/box,
    // so this single entry removes both and no objectref is left in the file.
    const char* excluded[] = {"/set/box", nullptr};
    ASSERT_TRUE(level->saveToKlf("levels/saved.klf", excluded));
    EXPECT_EQ(readWholeFile(folder.path() + "/levels/saved.klf").find("objectref"), std::string::npos);
}

// An instance whose object name has no model key in it (one renamed in the
// editor) is still saved, with its model and where it stands.
TEST_F(Level, SavesInstancesWhoseObjectNameCarriesNoModel)
{
    // Gives the instance that will be renamed a place of its own, so the check at the end can tell
    // a restored place from a default one.
    const std::string at7 = "<frame time=\"0\"><position x=\"7\" y=\"8\" z=\"9\"/></frame>\n";
    cLevel* level = levelFrom(klf("<instances>\n" + model("box", "/set", "box.kmf", "", at7) +
                                  model("other", "/set", "box.kmf") + "</instances>\n"));
    level->loadAll();
    ASSERT_EQ(level->getNInstance(), 2u);
    // The full name was "box(/set/box)". Now the bracketed key is gone, and a save that cut the
    // model out of the name would find none.
    level->getInstance(0)->setObjectName("renamed");
    ASSERT_TRUE(level->saveToKlf("levels/saved.klf", nullptr));

    write("levels/test.klf", readWholeFile(folder.path() + "/levels/saved.klf"));
    auto* again = static_cast<cLevel*>(loader.loadKlf("levels/test.klf", nullptr, nullptr));
    ASSERT_NE(again, nullptr);
    levels.push_back(again);
    again->loadAll();
    ASSERT_EQ(again->getNInstance(), 2u);
    // Reading the file adds the key to the name again: "renamed" comes back as
    // "renamed(/set/box)". The model must therefore have been saved from the instance and not from
    // its name.
    EXPECT_STREQ(again->getInstance(0)->getObjectName(), "renamed(/set/box)");
    EXPECT_STREQ(again->getInstance(1)->getObjectName(), "other(/set/box)");
    const Vector4 p = positionOf(again->getInstance(0));
    EXPECT_FLOAT_EQ(p.x, 7.0f);
    EXPECT_FLOAT_EQ(p.z, 9.0f);
}

TEST_F(Level, FindObjectLoadsAModelWhoseFileIsThereAndMakesNoStandIn)
{
    cLevel* level = levelFrom(klf(placeholders(1)));
    level->loadAll();
    // Opened after the level has loaded, so the check at the end of the test covers the findObject
    // calls alone.
    LogScope log;
    // The level has only placeholders and so no model yet; this call loads one. The count of 1
    // below shows that the second call, with the ending added, found the same model.
    const uint32_t box = level->findObject("/set/box");
    ASSERT_NE(box, ILevel::NO_OBJECT);
    EXPECT_EQ(level->findObject("/set/box.kmf"), box);
    EXPECT_EQ(level->getNLoadedObject(), 1u);
    // The second path leads to a model file that does exist, so it is the ".." that is turned
    // down. Unlike loadObject, findObject gives NO_OBJECT for a missing model, logs no failed load
    // and adds no entry with the error geometry.
    for (const char* missing : {"/set/none", "/../objects/set/box", ""})
        EXPECT_EQ(level->findObject(missing), ILevel::NO_OBJECT) << missing;
    EXPECT_EQ(level->findObject(nullptr), ILevel::NO_OBJECT);
    EXPECT_EQ(level->getNLoadedObject(), 1u);
    EXPECT_FALSE(log->contains("Failed to load")) << log->all();
}

TEST_F(Level, DestroyedInstancesLeaveTheLevelAndUnusedModelsGo)
{
    cLevel* level = levelFrom(klf("<instances>\n" + model("a", "/set", "box.kmf") + "</instances>\n"));
    level->loadAll();
    IObject* a = level->getInstanceByName("a");
    ASSERT_NE(a, nullptr);
    // The order counts: the instance uses the model, so it has to go before releaseUnusedObjects
    // can find the model unused. The model then leaves both the level and the pool.
    level->destroyInstance(a);
    EXPECT_EQ(level->getNInstance(), 0u);
    EXPECT_EQ(level->getInstanceByName("a"), nullptr);
    level->releaseUnusedObjects();
    EXPECT_EQ(level->getNLoadedObject(), 0u);
    EXPECT_EQ(pool.getNPooledObject(), 0u);
}

} // namespace

namespace {

TEST_F(Level, EmittersRunTheirScriptAndLeaveTheLevelOnce)
{
    // Must come before the emitter is created, since the level gets the emitter object through
    // this factory.
    setKernelFactory(ClassID::PARTICLE_EMITTER, createParticleEmitter);
    cLevel* level = levelFrom(klf(placeholders(1)));
    level->loadAll();
    LogScope log;
    EXPECT_EQ(level->createParticleEmitter("nothing"), nullptr);
    EXPECT_TRUE(log->contains("Script not found with name <nothing>"));
    IParticleEmitter* emitter = level->createParticleEmitter("recorder");
    ASSERT_NE(emitter, nullptr);
    EXPECT_EQ(level->getNParticleEmitter(), 1u);
    auto* component = dynamic_cast<IScriptComponent*>(emitter->getObject()->getComponent(OBJECT_SCRIPT_COMPONENT));
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->getEnvironment()->getPointer("level"), static_cast<ILevel*>(level));

    // Asked twice before the task runs: destroyed once.
    level->delayedDestroyParticleEmitter(emitter);
    level->delayedDestroyParticleEmitter(emitter);
    // The test calls the task's function by hand, with the level as its argument, instead of
    // waiting for a task to run.
    cLevel::delayedDestroyParticleEmitterCallback(0, level);
    EXPECT_EQ(level->getNParticleEmitter(), 0u);
    // Had the emitter been queued twice, the second removal would have failed with this message.
    // It has to be checked before the direct call below, which brings the message about on
    // purpose.
    EXPECT_FALSE(log->contains("ParticleEmitter not found in level!"));
    level->destroyParticleEmitter(emitter);
    EXPECT_TRUE(log->contains("ParticleEmitter not found in level!"));
}

TEST_F(Level, DelayedDestroyTakesEachInstanceOnce)
{
    write("objects/set/box.kmf", readWholeFile(sourceDir() + "/data/objects/sample_box.kmf"));
    cLevel* level = levelFrom(klf("<instances>\n" + model("a", "/set", "box.kmf") + model("b", "/set", "box.kmf") +
                                  "</instances>\n"));
    level->loadAll();
    IObject* a = level->getInstanceByName("a");
    level->delayedDestroyObject(a);
    level->delayedDestroyObject(a);
    // A delayed request changes nothing yet: both instances are still counted until the callback
    // runs. Code that asks for it can go on using the object for the rest of its step.
    EXPECT_EQ(level->getNInstance(), 2u);
    cLevel::delayedDestroyObjectCallback(0, level);
    EXPECT_EQ(level->getNInstance(), 1u);
    EXPECT_EQ(level->getInstanceByName("a"), nullptr);
    // The other instance of the same model is untouched. A queue holding "a" twice could have
    // taken one instance too many.
    EXPECT_NE(level->getInstanceByName("b"), nullptr);
}

} // namespace

namespace {

// A fixed camera that keeps what the level sets.
class cRecordingFixedCamera : public tStillCamera<ICameraFixed> {
public:
    // Starts the angle at 0, so a value seen later must have come through setFov.
    cRecordingFixedCamera() { fov = 0.0f; }
    // Counts the calls and leaves the graph alone, which lets a test see that a camera is put in
    // once.
    void insert(cDependencyGraph*, int32_t) override { ++inserted; }
    void setFov(float radians) override { fov = radians; }
    // Copies the value, so what is kept does not depend on the caller's vector living on. The
    // pointer must not be null.
    void setPosition(const Vector4* p) override { position = *p; }
    void setDirection(const Vector4*) override {}
    void setRotationAngles(const Vector3* degrees) override { angles = *degrees; }
    // Leaves the caller's vector as it was. The angles still survive a save in the tests below, so
    // saving cannot depend on what this gives back.
    void getRotationAngles(Vector4*) override {}

    Vector4 position;
    Vector3 angles;
    int inserted = 0;
};

// Has the shape that setKernelFactory takes. Each call makes a new camera and hands it to the
// caller.
cBase* createRecordingFixedCamera()
{
    return new cRecordingFixedCamera();
}

TEST_F(Level, MakesFixedCamerasAndSkipsUnknownKinds)
{
    setKernelFactory(ClassID::CAMERA_FIXED, createRecordingFixedCamera);
    // The first frame has a position and a rotation, the second a position alone, and the last
    // camera is of a kind the level does not make.
    cLevel* level = levelFrom(klf("<cameras>\n"
                                  "<camera type=\"fixed\" name=\"gate\" fov=\"90\">\n"
                                  "<frame><position x=\"1\" y=\"2\" z=\"3\"/><rotation x=\"10\" y=\"20\" z=\"30\"/></frame>\n"
                                  "<frame><position x=\"4\" y=\"5\" z=\"6\"/></frame>\n"
                                  "</camera>\n"
                                  "<camera type=\"orbit\" name=\"x\" fov=\"60\"></camera>\n"
                                  "</cameras>\n"));
    cCameraContainer container;
    // Set before loadAll, so that the camera can be entered by its name while the level is read.
    level->setCameraContainer(&container);
    level->loadAll();
    ASSERT_EQ(level->getNCamera(), 1u);
    auto* camera = static_cast<cRecordingFixedCamera*>(level->getCamera(0));
    // The file gives 90 degrees and the camera takes radians: 90 * pi / 180 is about 1.5707963.
    EXPECT_NEAR(camera->fov, 1.5707963f, 1e-6f);
    EXPECT_FLOAT_EQ(camera->position.x, 4.0f); // the last frame wins
    // The second frame has no rotation, so the 30 from the first stays. A later frame replaces
    // what it contains and does not reset the rest.
    EXPECT_FLOAT_EQ(camera->angles.z, 30.0f);
    // One insertion for the camera, not one for each of its two frames.
    EXPECT_EQ(camera->inserted, 1);
    EXPECT_EQ(container.getCameraByName("gate"), camera);
    // The container is a local and ends with the test body, before the fixture is torn down.
    // Unloading takes the level's camera out of it while it still exists.
    level->unload();
    EXPECT_EQ(container.getNCamera(), 0);
}

// A saved level keeps its cameras and lights: each reads back as it was, and
// a second save writes the same file. Kinds the level does not take are not
// written.
TEST_F(Level, SavesCamerasAndLightsAndReadsThemBack)
{
    setKernelFactory(ClassID::CAMERA_FIXED, createRecordingFixedCamera);
    const std::string lightFrame =
        "<frame><position x=\"0\" y=\"50\" z=\"0\"/><direction x=\"0.3\" y=\"-1\" z=\"0.2\"/>"
        "<color r=\"1\" g=\"1\" b=\"0.95\"/><energy value=\"1\"/>"
        "<attenuation value=\"0\"/></frame>";
    // Three lights and two cameras go in, but the level keeps a distant light, a point light and
    // the fixed camera. The spot light and the orbit camera are there to be dropped.
    cLevel* level =
        levelFrom(klf("<lights>\n<light type=\"Distant\">" + lightFrame + "</light>\n" + "<light type=\"Point\">" +
                      lightFrame + "</light>\n" + "<light type=\"Spot\">" + lightFrame + "</light>\n</lights>\n" +
                      "<cameras>\n<camera type=\"fixed\" name=\"gate\" fov=\"90\">\n"
                      "<frame time=\"0\"><position x=\"1\" y=\"2\" z=\"3\"/>"
                      "<rotation x=\"10\" y=\"20\" z=\"30\"/></frame>\n</camera>\n"
                      "<camera type=\"orbit\" name=\"x\" fov=\"60\"></camera>\n</cameras>\n"));
    level->loadAll();
    ASSERT_TRUE(level->saveToKlf("levels/saved.klf", nullptr));
    const std::string saved = readWholeFile(folder.path() + "/levels/saved.klf");
    // Numbers are written in their short form: 0.3 must not turn into the longer decimal that the
    // nearest float really has, and -1 gets no decimals.
    EXPECT_NE(saved.find("<direction x=\"0.3\" y=\"-1\" z=\"0.2\""), std::string::npos) << saved;
    EXPECT_EQ(saved.find("Spot"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("orbit"), std::string::npos) << saved;

    write("levels/test.klf", saved);
    auto* again = static_cast<cLevel*>(loader.loadKlf("levels/test.klf", nullptr, nullptr));
    ASSERT_NE(again, nullptr);
    levels.push_back(again);
    again->loadAll();
    EXPECT_EQ(again->getNPointLight(), 1);
    EXPECT_EQ(again->getNDistantLight(), 1);
    ASSERT_EQ(again->getNCamera(), 1u);
    auto* camera = static_cast<cRecordingFixedCamera*>(again->getCamera(0));
    EXPECT_NEAR(camera->fov, 1.5707963f, 1e-6f);
    EXPECT_FLOAT_EQ(camera->position.y, 2.0f);
    EXPECT_FLOAT_EQ(camera->angles.z, 30.0f);
    ASSERT_TRUE(again->saveToKlf("levels/again.klf", nullptr));
    // The whole text is compared, so any drift shows: a rounded angle after degrees to radians and
    // back, another order of elements, or one more digit.
    EXPECT_EQ(readWholeFile(folder.path() + "/levels/again.klf"), saved);

    // An unloaded level has nothing of them left to write.
    level->unload();
    // Saving still succeeds after unload; the file is written without a lights section.
    ASSERT_TRUE(level->saveToKlf("levels/empty.klf", nullptr));
    EXPECT_EQ(readWholeFile(folder.path() + "/levels/empty.klf").find("<lights"), std::string::npos);
}

} // namespace

namespace {

TEST_F(Level, RefusesReferencesThatLeaveTheModelFolder)
{
    // Lies next to the objects folder, not in it. The file really exists, so the refusals below
    // cannot come from a file that was not found.
    write("secret.kmf", readWholeFile(sourceDir() + "/data/objects/sample_box.kmf"));
    LogScope log;
    // From objects/, "/.." goes up one step, and "/x" with "..\\..\\" goes down one and up two;
    // both end at secret.kmf. The second hides the steps in the file name and uses backslashes, so
    // both parts of a reference and both separators have to be looked at.
    cLevel* level = levelFrom(klf("<instances>\n" + model("a", "/..", "secret.kmf") +
                                  model("b", "/x", "..\\..\\secret.kmf") + model("c", "/x..y", "box.kmf") +
                                  "</instances>\n"));
    level->loadAll();
    EXPECT_EQ(log->count("Model reference outside the model folder refused"), 2u);
    // Refused references make no instance at all, while "c" is kept although no model file was
    // written for it. Two dots inside a longer name do not climb, so a plain search for ".." would
    // refuse too much.
    ASSERT_EQ(level->getNInstance(), 1u); // "x..y" is a plain name
    EXPECT_STREQ(level->getInstance(0)->getObjectName(), "c(/x..y/box)");
}

} // namespace

namespace {

TEST_F(Level, DynamicInstancesLoadTheirCollisionModelAndRecordTheirPlacement)
{
    // Has to be in place before loadAll, which is when the dynamic instance gets its history
    // component.
    setKernelFactory(ClassID::HISTORY_COMPONENT, createHistoryComponent);
    const std::string frame = "<frame time=\"0\"><position x=\"7\" y=\"0\" z=\"0\"/></frame>\n";
    cLevel* level = levelFrom(klf("<instances>\n" + model("crate", "/set", "box.kmf", " dynamic=\"true\"", frame) +
                                  "</instances>\n"));
    LogScope log;
    level->loadAll();
    // The collision model is looked up first; it is missing here and stands in as the error geometry.
    ASSERT_EQ(level->getNLoadedObject(), 2u);
    // The key is the model's own with "_coll" added. Being looked up first, it takes number 0, so
    // the visible model of a dynamic instance is not necessarily the first one loaded.
    EXPECT_STREQ(level->getLoadedObject(0)->name, "/set/box_coll");
    // Most models need no collision file of their own, so its absence is not reported as a failed
    // load, unlike that of a visible model.
    EXPECT_FALSE(log->contains("Failed to load geometry from </set/box_coll>!"));
    IObject* crate = level->getInstanceByName("crate");
    ASSERT_NE(crate, nullptr);
    auto* history = dynamic_cast<cHistoryComponent*>(crate->getComponent(OBJECT_HISTORY_COMPONENT));
    ASSERT_NE(history, nullptr);
    float aux[16];
    history->getAuxMatrix(aux);
    // Element 12 is the x of the place: the 7 from the frame must already be in the history once
    // loading ends, not just after a first move.
    EXPECT_FLOAT_EQ(aux[12], 7.0f);
}

} // namespace

// A model of two surfaces is a dummy with an object a surface under it: the
// surfaces are drawn where the level places the instance, as a one-surface
// model is, without waiting for the scene's tree to be solved.
TEST_F(Level, EachSurfaceOfAPlacedModelIsDrawnWhereTheInstanceStands)
{
    using namespace kmftext;
    write("objects/set/one.kmf", object(material(0, "a") + mesh(row(0, 3), triangle(0, 0, 1, 2))));
    write("objects/set/two.kmf",
          object(material(0, "a") + material(1, "b") + mesh(row(0, 6), triangle(0, 0, 1, 2) + triangle(1, 3, 4, 5))));
    const std::string at = "<frame time=\"0\"><position x=\"640\" y=\"96\" z=\"89\"/></frame>\n";
    // Both instances get the same frame, so the one-surface model serves as the yardstick for the
    // other.
    cLevel* level = levelFrom(klf("<instances>\n" + model("single", "/set", "one.kmf", "", at) +
                                  model("double", "/set", "two.kmf", "", at) + "</instances>\n"));
    level->loadAll();
    // Where the renderer draws a surface: its component's world matrix.
    const auto drawnAt = [](IObject* object) -> const float* {
        auto* render =
            object ? dynamic_cast<IRenderComponent*>(object->getComponent(OBJECT_RENDER_COMPONENT)) : nullptr;
        return render ? render->getWorldMatrix() + 12 : nullptr;
    };
    const float* single = drawnAt(level->getInstanceByName("single"));
    ASSERT_NE(single, nullptr);
    EXPECT_FLOAT_EQ(single[0], 640.0f);
    IObject* dummy = level->getInstanceByName("double");
    ASSERT_NE(dummy, nullptr);
    auto* tree = dynamic_cast<cObjectTreeComponent*>(dummy->getComponent(OBJECT_TREE_COMPONENT));
    ASSERT_NE(tree, nullptr);
    // Checked with an assert because the loop below asks for children 0 and 1 by number.
    ASSERT_EQ(tree->getNChild(), 2u);
    for (uint16_t s = 0; s < 2; ++s) {
        // Adds the surface's number to a failure message, since the checks in the loop read the
        // same for both surfaces.
        SCOPED_TRACE(s);
        const float* surface = drawnAt(tree->getChild(s));
        ASSERT_NE(surface, nullptr);
        EXPECT_FLOAT_EQ(surface[0], 640.0f);
        EXPECT_FLOAT_EQ(surface[1], 96.0f);
        EXPECT_FLOAT_EQ(surface[2], 89.0f);
    }
}
