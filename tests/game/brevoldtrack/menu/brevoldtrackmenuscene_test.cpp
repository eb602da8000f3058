/*
 * Tests how the menu's 3D objects are placed in front of its cameras, how labels blink and how
 * menu points are switched on and off. The transform tests put real objects in a fake level, save
 * a group relative to a camera, then move the camera, turn the carousel or flip the info box and
 * compare positions. The updater test loads the menu description and runs the same placement
 * through the scripts' init, step and exit. Transforms come from kernel factories, so the objects
 * must be created after these are registered and deleted before they are removed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/config/configreader.h"
#include "base/object/object.h"
#include "base/scene/cameracontainer.h"
#include "base/scene/transform.h"
#include "game/brevoldtrack/menu/brevoldtrackmenuscene.h"
#include "game/brevoldtrack/menu/brevoldtrackmenuscript.h"
#include "game/brevoldtrack/records/brevoldtrackmenuscriptdata.h"
#include "game/brevoldtrack/menu/brevoldtrackmenuupdaterscript.h"
#include "game/brevoldtrack/records/brevoldtrackscriptdata.h"
#include "game/brevoldtrack/menufakes.h"
#include "game/brevoldtrack/racefakes.h"
#include "implementation/base/ilevel.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/render/icamera.h"
#include "kernel/filefixture.h"
#include "script/nativestructcontainer.h"
#include "script/scriptenvironment.h"
#include "support/logcapture.h"
#include "support/testfiles.h"

namespace {

using menufakes::cPlacedCamera;

// Objects with real transforms in named groups.
class cGroupLevel : public ILevel {
public:
    // The level owns its objects through the objects list; the groups hold plain pointers to the
    // same ones. Fixtures clear the level early, and this second call then finds the lists empty.
    ~cGroupLevel() override { clear(); }
    void clear()
    {
        for (IObject* object : objects) delete object; // with its transform
        objects.clear();
        groups.clear();
        groupNames.clear();
    }
    void print() override {}
    void echo() override {}
    void hideObject(IObject*, int32_t) override {}
    void showObject(IObject*, int32_t) override {}
    IObject* createInstance(int32_t, const char*, IObject*) override { return nullptr; }
    void releaseInstance(IObject*) override {}
    // A group's index is the order in which its name was first added, so tests can use 0 and 1
    // directly for their first and second group.
    uint8_t getActiveGroupIndex(const char* name) override
    {
        for (size_t i = 0; i < groupNames.size(); ++i)
            if (groupNames[i] == name) return uint8_t(i);
        return NO_GROUP;
    }
    // An index past the groups is treated as an empty group, and getObjectFromGroup answers null
    // for it.
    uint32_t getNObjectInGroup(uint8_t group) override
    {
        return group < groups.size() ? uint32_t(groups[group].size()) : 0;
    }
    IObject* getObjectFromGroup(uint8_t group, uint32_t i) override
    {
        return group < groups.size() && i < groups[group].size() ? groups[group][i] : nullptr;
    }
    // With a null group the object is owned by the level but belongs to no group, so placing a
    // group cannot move it. A new group name is added to both lists together, which keeps the name
    // and its objects under one index.
    IObject* add(const char* name, const char* group, const Vector4& position)
    {
        auto* object = new cObject(); // its transform comes from the kernel
        ITransform* transform = object->getTransform();
        object->setObjectName(name);
        if (transform) transform->setPosition(position);
        objects.push_back(object);
        if (group) {
            uint8_t index = getActiveGroupIndex(group);
            if (index == NO_GROUP) {
                groupNames.push_back(group);
                groups.emplace_back();
                index = uint8_t(groups.size() - 1);
            }
            groups[index].push_back(object);
        }
        return object;
    }
    std::vector<std::string> groupNames;
    std::vector<std::vector<IObject*>> groups;
    std::vector<IObject*> objects;
};

Vector4 positionOf(IObject* object) { return menuWorldMatrixOf(object).getTranslation(); }

// Compares world positions, within a tolerance that leaves room for the rounding of turned
// matrices.
void expectAt(IObject* object, float x, float y, float z, const char* what)
{
    const Vector4 p = positionOf(object);
    EXPECT_NEAR(p.x, x, 1e-4f) << what;
    EXPECT_NEAR(p.y, y, 1e-4f) << what;
    EXPECT_NEAR(p.z, z, 1e-4f) << what;
}

// Builds a camera's placement in the world: a turn about y in radians, then the position.
Matrix4 cameraAt(float x, float y, float z, float turnY = 0.0f)
{
    return Matrix4::fromRotation(Matrix3::rotationY(turnY), Vector3(x, y, z));
}

// Needs a kernel context, and must run before the first object is added, since each object asks
// the kernel for its transform.
void registerTransforms()
{
    using R = tRegistration;
    static const tKernelClassRow rows[] = {{ClassID::TRANSFORM, R::FACTORY, createTransform}};
    registerKernelClasses(rows);
}

void unregisterTransforms()
{
    using R = tRegistration;
    static const tKernelShutdownRow rows[] = {{ClassID::TRANSFORM, R::FACTORY}};
    unregisterKernelClasses(rows);
}

struct MenuTransforms : testing::Test {
    // The cameras are registered by name because the transforms find them by name; the placements
    // are set later by each test.
    void SetUp() override
    {
        createKernelContext();
        registerTransforms();
        cameras.registerCamera(&start, 0, "menucam_mainmenu");
        cameras.registerCamera(&target, 0, "ccam_mainmenu_t1");
        transforms.setScene(&level, &cameras);
    }
    // Undoes SetUp with the dependents first: the level is emptied while the transform class is
    // still registered, and the kernel context goes last.
    void TearDown() override
    {
        cameras.unregisterCamera(&start);
        cameras.unregisterCamera(&target);
        level.clear();
        unregisterTransforms();
        destroyKernelContext();
    }
    LogScope log;
    cGroupLevel level;
    cCameraContainer cameras;
    cPlacedCamera start, target;
    cBrevoldTrackMenuTransforms transforms;
};

TEST_F(MenuTransforms, SavedGroupFollowsTheCamera)
{
    IObject* a = level.add("campaign_back.1", "campaing_map_select", Vector4(1, 2, 3, 1));
    IObject* frame = level.add("map_sideshot_frame.001", "campaing_map_select", Vector4(0, 0, 5, 1));
    start.placement = cameraAt(0, 0, -10);
    // A group that does not exist is refused with -1, and nothing is stored for it.
    EXPECT_EQ(transforms.saveInitialTransforms(ILevel::NO_GROUP, "menucam_mainmenu"), -1);
    ASSERT_EQ(transforms.saveInitialTransforms(0, "menucam_mainmenu"), 0);
    // The selector is recognised by its name: map_sideshot_frame.001 is the second object of the
    // group, index 1.
    EXPECT_EQ(transforms.getMapSelectorTransformID(), 1);
    // The saved matrix is the inverse of the camera's placement: a camera at z -10 gives a
    // translation of +10.
    EXPECT_NEAR(transforms.getMapSelectorCameraMatrix().getTranslation().z, 10.0f, 1e-5f);

    // The camera where it was saved: every object stays exactly where it was.
    ASSERT_TRUE(transforms.placeGroup(0, start.placement));
    expectAt(a, 1, 2, 3, "unchanged camera");
    expectAt(frame, 0, 0, 5, "unchanged camera");
    // A camera moved and turned half round: the group keeps its place in front of it.
    ASSERT_TRUE(transforms.placeGroup(0, cameraAt(100, 0, 0, float(M_PI))));
    expectAt(a, 99, 2, -13, "moved camera");
    expectAt(frame, 100, 0, -15, "moved camera");
    EXPECT_FALSE(log->contains("ASSERT")) << log->all();

    // A group that was never saved is reported and left where it is.
    level.add("other", "mainmenu", Vector4(7, 7, 7, 1));
    EXPECT_FALSE(transforms.placeGroup(1, cameraAt(5, 5, 5)));
    EXPECT_TRUE(log->contains("initTransforms != NULL"));
    expectAt(level.groups[1][0], 7, 7, 7, "unsaved group");
    // Clearing forgets the saved entries and resets the selector's index to -1, so an old index
    // cannot be taken for a valid one.
    transforms.clear();
    EXPECT_EQ(transforms.getNEntry(), 0u);
    EXPECT_EQ(transforms.getMapSelectorTransformID(), -1);
}

TEST_F(MenuTransforms, GroupMovesFromTheStartCameraToTheCamera)
{
    IObject* a = level.add("main_campaign", "mainmenu", Vector4(1, 2, 3, 1));
    start.placement = cameraAt(0, 0, 0);
    target.placement = cameraAt(10, 0, 0, float(M_PI) / 2);
    // The camera to move to comes first and the one to start from second. Nothing has been saved
    // before, so the move is worked out from the two cameras and the objects' present places
    // alone.
    transforms.moveTransformGroupObjects(0, "ccam_mainmenu_t1", "menucam_mainmenu");
    // (1, 2, 3) turned a quarter round y is (3, 2, -1), then moved by 10 along x.
    expectAt(a, 13, 2, -1, "moved group");
    EXPECT_FALSE(log->contains("ASSERT")) << log->all();

    // A missing camera is reported; the group moves by what is known.
    transforms.moveTransformGroupObjects(0, "no_such_camera", "menucam_mainmenu");
    EXPECT_TRUE(log->contains("cam != NULL"));
    // The start camera is looked up and reported even though there is no group to move.
    transforms.moveTransformGroupObjects(ILevel::NO_GROUP, "ccam_mainmenu_t1", "no_such_camera");
    EXPECT_TRUE(log->contains("camStart != NULL"));
}

TEST(MenuLabelBlink, AlphaByLabel)
{
    struct tCase {
        const char* what;
        tMenuLabelBlinkInput label;
        float alpha; // negative: the label keeps its own
    };
    // The name is shown for 3 seconds and then the car for 2, each with a fade of half a second at
    // both ends. At 2.75 the name has 0.25 seconds left, 0.25 / 0.5 = 0.5; at 3.25 the car phase
    // is 0.25 seconds old and gives 0.5 again. After 5 seconds alpha stays 0.
    auto lobby = [](float flash) {
        tMenuLabelBlinkInput l;
        l.labelName = "lobby_03";
        l.refValueName = "lobbyPlayerName1";
        l.lobbyBlink = true;
        l.lobbyPlayerFlashTime = flash;
        l.lobbyPlayerNameVisibleTime = 3.0f;
        l.lobbyPlayerCarVisibleTime = 2.0f;
        return l;
    };
    // For the car labels alpha follows the timer up to 1 and then falls as 2 minus the timer, so
    // 1.5 gives 0.5. The label's name decides whether this applies.
    auto named = [](const char* name, float timer) {
        tMenuLabelBlinkInput l;
        l.labelName = name;
        l.carLabelBlinkTimer = timer;
        return l;
    };
    // Shows that the lobbyBlink flag is not enough: the label must also show one of the lobby's
    // player values, or its alpha is left alone.
    tMenuLabelBlinkInput otherLobby = lobby(1.0f);
    otherLobby.refValueName = "lobbyChatLine1";
    const tCase cases[] = {
        {"name fades in", lobby(0.25f), 0.5f},
        {"name fully shown", lobby(1.5f), 1.0f},
        {"name fades out", lobby(2.75f), 0.5f},
        {"car phase fades in", lobby(3.25f), 0.5f},
        {"car phase fades out", lobby(4.75f), 0.5f},
        {"past the car phase stays hidden", lobby(6.0f), 0.0f},
        {"a lobby blink label of another value", otherLobby, -1.0f},
        {"car label rising", named("carsel_13", 0.25f), 0.25f},
        {"car label falling", named("freeplay_17", 1.5f), 0.5f},
        {"any other label", named("carsel_14", 0.5f), -1.0f},
    };
    for (const tCase& c : cases) EXPECT_NEAR(menuLabelBlinkAlpha(c.label), c.alpha, 1e-5f) << c.what;
}

TEST(MenuUpdaterRecord, ThreeMembersInOrder)
{
    cBrevoldTrackMenuUpdaterScriptNativeStructDescription record;
    EXPECT_EQ(record.getStructSize(), sizeof(cBrevoldTrackMenuUpdaterScriptNativeStruct));
    // Fatal, since the loop below asks for members 0 to 2 by index. Further members would be
    // accepted.
    ASSERT_GE(record.getNMember(), 3);
    const struct {
        const char* name;
        size_t offset;
        const char* type;
    } members[] = {
        {"menuScript", offsetof(cBrevoldTrackMenuUpdaterScriptNativeStruct, menuScript),
         "class cBrevoldTrackMenuScript *"},
        {"menuScriptEnvironment", offsetof(cBrevoldTrackMenuUpdaterScriptNativeStruct, menuScriptEnvironment),
         "class IScriptEnvironment *"},
        {"menuCamera", offsetof(cBrevoldTrackMenuUpdaterScriptNativeStruct, menuCamera), "class ICameraMenu *"},
    };
    for (uint32_t m = 0; m < 3; ++m) {
        EXPECT_STREQ(record.getMemberName(m), members[m].name);
        EXPECT_EQ(record.getMemberOffset(m), members[m].offset);
        EXPECT_EQ(record.getMemberSize(m), sizeof(void*));
        EXPECT_STREQ(record.getMemberType(m), members[m].type);
    }
}

// The shipped menu description on a small level: the updater keeps the
// following pages in front of the menu camera.
struct MenuUpdater : FileServiceTest {
    // The order matters: the services come first, then the script data, then the environments
    // whose records are fetched. The menu's level and camera are put into its record after init,
    // and the updater is not yet started, so that a test can fill in its record first.
    void SetUp() override
    {
        FileServiceTest::SetUp();
        using R = tRegistration;
        static const tKernelClassRow rows[] = {
            {ClassID::SCRIPT_ENVIRONMENT, R::FACTORY, createScriptEnvironment},
            {ClassID::CONFIG_READER, R::FACTORY, createConfigReader},
        };
        registerKernelClasses(rows);
        registerTransforms();
        setKernelService(ClassID::NATIVE_STRUCT_CONTAINER, container);
        setKernelService(ClassID::KERNEL_TIMER, &timer);
        registerBrevoldTrackScriptData();
        // Makes the test read the real menu description from the source tree's data directory.
        files->setRootDirectory((sourceDir() + "/data").c_str());
        menuEnvironment = menu.createEnvironment();
        record = cBrevoldTrackMenuScript::getRecord(menuEnvironment);
        menu.init(menuEnvironment);
        record->level = &level;
        record->menuCamera = &camera;
        updaterEnvironment = updater.createEnvironment();
        updaterRecord = cBrevoldTrackMenuUpdaterScript::getRecord(updaterEnvironment);
    }
    // The updater goes before the menu, because its record points at the menu's script and
    // environment. The exit here may be the second one, after a test that has already called it,
    // or come without any init.
    void TearDown() override
    {
        updater.exit(updaterEnvironment);
        updater.destroyEnvironment(updaterEnvironment);
        // The record lets go of the level before its objects are deleted, so the menu's exit does
        // not meet them.
        record->level = nullptr;
        level.clear();
        menu.exit(menuEnvironment);
        menu.destroyEnvironment(menuEnvironment);
        unregisterBrevoldTrackScriptData();
        setKernelService(ClassID::NATIVE_STRUCT_CONTAINER, nullptr);
        setKernelService(ClassID::KERNEL_TIMER, nullptr);
        // The container is owned by the fixture and deleted by hand, after the kernel no longer
        // refers to it.
        delete container;
        using R = tRegistration;
        static const tKernelShutdownRow rows[] = {{ClassID::CONFIG_READER, R::FACTORY},
                                                  {ClassID::SCRIPT_ENVIRONMENT, R::FACTORY}};
        unregisterKernelClasses(rows);
        unregisterTransforms();
        FileServiceTest::TearDown();
    }

    cNativeStructContainer* container = new cNativeStructContainer();
    racetest::cStepTimer timer;
    cGroupLevel level;
    cCameraContainer cameras;
    cPlacedCamera camera;
    cBrevoldTrackMenuScript menu;
    cBrevoldTrackMenuUpdaterScript updater;
    IScriptEnvironment* menuEnvironment = nullptr;
    IScriptEnvironment* updaterEnvironment = nullptr;
    cBrevoldTrackMenuScriptNativeStruct* record = nullptr;
    cBrevoldTrackMenuUpdaterScriptNativeStruct* updaterRecord = nullptr;
};

TEST_F(MenuUpdater, FollowingPagesStayInFrontOfTheMenuCamera)
{
    LogScope log;
    ASSERT_NE(updaterRecord, nullptr);
    EXPECT_EQ(updaterRecord->menuScript, nullptr);
    EXPECT_EQ(updaterRecord->menuCamera, nullptr);
    IObject* box = level.add("campaign_back.1", "campaing_map_select", Vector4(0, 0, 4, 1));
    IObject* button = level.add("main_campaign", "mainmenu", Vector4(1, 0, 4, 1));
    // Belongs to no group, so any movement of it comes from the arrow entries in the record.
    IObject* arrow = level.add("icon.001s", nullptr, Vector4(0, 0, 0, 1));
    cameras.registerCamera(&camera, 0, "menucam_newcampaign");
    menu.getTransforms().setScene(&level, &cameras);
    // Only the campaign group is saved. The mainmenu group is left out, and an attempt to place it
    // would be logged as a failed check, which the last line of the test would notice.
    ASSERT_EQ(menu.getTransforms().saveInitialTransforms(0, "menucam_newcampaign"), 0);
    ASSERT_TRUE(menu.load(nullptr)) << log->all();

    updaterRecord->menuScript = &menu;
    updaterRecord->menuScriptEnvironment = menuEnvironment;
    // Init takes the camera from the menu's record, so the menu script and its environment must be
    // set before it.
    updater.init(updaterEnvironment);
    EXPECT_EQ(updaterRecord->menuCamera, &camera);

    // No page yet: nothing moves.
    camera.placement = cameraAt(0, 0, 10);
    updater.step(updaterEnvironment);
    expectAt(box, 0, 0, 4, "no page");

    ASSERT_TRUE(menu.getPages().setActivePage("MainMenu"));
    updater.step(updaterEnvironment);
    expectAt(box, 0, 0, 4, "the main menu stays where it is put");
    expectAt(button, 1, 0, 4, "the main menu stays where it is put");

    ASSERT_TRUE(menu.getPages().setActivePage("Campaign"));
    record->activeEventType = EVENT_SLEEP;
    updater.step(updaterEnvironment);
    // The camera already stands at z 10, but a sleeping menu leaves the group where it was until
    // the event is over.
    expectAt(box, 0, 0, 4, "asleep");
    record->activeEventType = 0;
    updater.step(updaterEnvironment);
    expectAt(box, 0, 0, 14, "in front of the moved camera");

    // An arrow follows its target; without one it keeps its last place.
    record->arrowObjects[0] = arrow;
    record->arrowObjectTargets[0] = box;
    // The camera has not moved since the last step and the box stays at 14: its place is worked
    // out anew from the saved one, not added to the current one.
    updater.step(updaterEnvironment);
    expectAt(arrow, 0, 0, 14, "arrow on its target");
    record->arrowObjectTargets[0] = nullptr;
    camera.placement = cameraAt(0, 0, 20);
    updater.step(updaterEnvironment);
    // The saved distance of 4 in front of the camera at 20.
    expectAt(box, 0, 0, 24, "the camera moved on");
    expectAt(arrow, 0, 0, 14, "arrow without a target");
    // Takes the arrow out of the record before the level deletes it.
    record->arrowObjects[0] = nullptr;

    // Exit must drop the camera pointer, since the camera belongs to the test and not to the
    // updater.
    updater.exit(updaterEnvironment);
    EXPECT_EQ(updaterRecord->menuCamera, nullptr);
    cameras.unregisterCamera(&camera);
    EXPECT_FALSE(log->contains("ASSERT")) << log->all();
}

} // namespace

TEST_F(MenuTransforms, CampaignAndUnlockPartsAreFoundByTheirNames)
{
    cPlacedCamera campaign, unlocked;
    cameras.registerCamera(&campaign, 0, "menucam_newcampaign");
    cameras.registerCamera(&unlocked, 0, "menucam_unlocked");
    // The text in brackets after the number is ignored. Box numbers in names count from 1 and in
    // the lookup from 0, so this is element 1 of box 2.
    level.add("track_shot.3(/levels/menu/shot)", "campaing_map_select", Vector4(3, 0, 0, 1));
    // The first number is the box and the second the picture: the third picture is part 13, the
    // last of a box's fourteen.
    level.add("iii2_3", "campaing_map_select", Vector4(2, 3, 0, 1));
    level.add("iii2_4", "campaing_map_select", Vector4(9, 9, 9, 1));          // past a box's fourteen parts
    level.add("campaign_back.7", "campaing_map_select", Vector4(7, 0, 0, 1)); // past the fifth box
    level.add("campaign_back.0", "campaing_map_select", Vector4(8, 0, 0, 1)); // no box
    level.add("laps.01", "campaing_map_select", Vector4(0, 4, 0, 1));
    level.add("unlock_background.002", "unlock", Vector4(0, 0, 2, 1));
    // The two background names differ in their ending alone, yet they go to different places: the
    // one with .002 is the background itself and this one is back element 2.
    level.add("unlock_background(x)", "unlock", Vector4(0, 0, 3, 1));
    level.add("track_utext_top.002", "unlock", Vector4(0, 0, 4, 1));
    ASSERT_EQ(transforms.saveInitialTransforms(0, "menucam_newcampaign"), 0);
    ASSERT_EQ(transforms.saveInitialTransforms(1, "menucam_unlocked"), 1);

    using T = cBrevoldTrackMenuTransforms;
    // An element holds a pointer to the object's live matrix and a copy of the saved one. A part
    // that was not found has a null pointer, so it must be checked before use.
    ASSERT_NE(transforms.getCampaignBoxElement(2, 1).matrix, nullptr);
    EXPECT_NEAR(transforms.getCampaignBoxElement(2, 1).copy.getTranslation().x, 3.0f, 1e-5f);
    ASSERT_NE(transforms.getCampaignBoxElement(1, 13).matrix, nullptr);
    EXPECT_NEAR(transforms.getCampaignBoxElement(1, 13).matrix->getTranslation().y, 3.0f, 1e-5f);
    // Numbers 7 and 0 both fall outside boxes 1 to 5, so no box gets a background and the bad
    // number is logged.
    for (uint32_t box = 0; box < T::NUM_CAMPAIGN_BOX; ++box)
        EXPECT_EQ(transforms.getCampaignBoxElement(box, 0).matrix, nullptr) << box;
    EXPECT_TRUE(log->contains("boxId <= NUM_CAMPAIGN_BOX")) << log->all();
    EXPECT_NEAR(transforms.getRaceInfoBoxElement(4).copy.getTranslation().y, 4.0f, 1e-5f);
    EXPECT_EQ(transforms.getRaceInfoBoxElement(3).matrix, nullptr);
    EXPECT_NEAR(transforms.getUnlockBackground().copy.getTranslation().z, 2.0f, 1e-5f);
    EXPECT_NEAR(transforms.getUnlockBackElement(2).copy.getTranslation().z, 3.0f, 1e-5f);
    EXPECT_NEAR(transforms.getUnlockTrackElement(5).copy.getTranslation().z, 4.0f, 1e-5f);
    // The matrix pointers must go with the saved entries, or they would outlast the objects they
    // point into.
    transforms.clear();
    EXPECT_EQ(transforms.getCampaignBoxElement(2, 1).matrix, nullptr);
    EXPECT_EQ(transforms.getUnlockBackground().matrix, nullptr);
    // The cameras are local to the test, so they leave the container before they go out of scope.
    cameras.unregisterCamera(&campaign);
    cameras.unregisterCamera(&unlocked);
}

TEST(MenuPointEnabled, OnlyTheFirstPointWithTheIdOnEveryPageOfTheNameChanges)
{
    std::vector<tMenuPage> pages(3);
    pages[0].name = pages[2].name = "MultiplayerLobby";
    pages[1].name = "Other";
    for (tMenuPage& page : pages) page.points.resize(2);
    // Two points on a page share the id, to show that the search stops at the first one on that
    // page but still goes on to the next page of the same name.
    for (tMenuPage& page : pages) page.points[0].id = page.points[1].id = "start";
    setMenuPointEnabled(pages, "MultiplayerLobby", "start", false);
    EXPECT_EQ(pages[0].points[0].disabled, 1);
    EXPECT_EQ(pages[0].points[1].disabled, 0);
    EXPECT_EQ(pages[1].points[0].disabled, 0);
    EXPECT_EQ(pages[2].points[0].disabled, 1);
    setMenuPointEnabled(pages, "MultiplayerLobby", "start", true);
    EXPECT_EQ(pages[2].points[0].disabled, 0);
    // A null page name matches no page, so the point enabled just before stays enabled.
    setMenuPointEnabled(pages, nullptr, "start", false);
    EXPECT_EQ(pages[0].points[0].disabled, 0);
}

TEST_F(MenuTransforms, TheCarouselMovesEachBoxToItsPositionOnASquaredCurve)
{
    cPlacedCamera campaign;
    cameras.registerCamera(&campaign, 0, "menucam_newcampaign");
    for (int k = 1; k <= 5; ++k) {
        char name[32];
        std::snprintf(name, sizeof(name), "campaign_back.%03d", k);
        level.add(name, "campaing_map_select", Vector4(float(k), 0, 0, 1));
    }
    ASSERT_EQ(transforms.saveInitialTransforms(0, "menucam_newcampaign"), 0);
    // Reads the live matrix of a box's background, which is what the carousel moves.
    auto x = [&](uint32_t box) { return transforms.getCampaignBoxElement(box, 0).matrix->getTranslation().x; };
    // Box 0 goes to position 2 (x 3), box 4 to position 0 (x 1); the others stay.
    const uint8_t order[5] = {2, 1, 2, 3, 0};
    float timer = 0.0f;
    // The timer runs at twice the elapsed time, so 0.25 seconds bring it to 0.5. The squared curve
    // makes that a quarter of the way: box 0 goes from 1 to 1.5 and box 4 from 5 to 4.
    transforms.stepCampaignCarousel(timer, order, 0.25f);
    EXPECT_FLOAT_EQ(timer, 0.5f);
    EXPECT_NEAR(x(0), 1.0f + 2.0f * 0.25f, 1e-5f);
    EXPECT_NEAR(x(4), 5.0f - 4.0f * 0.25f, 1e-5f);
    EXPECT_NEAR(x(1), 2.0f, 1e-5f);
    // The step is far longer than what remains; the timer is held at 1, so no box overshoots its
    // position.
    transforms.stepCampaignCarousel(timer, order, 1.0f);
    EXPECT_FLOAT_EQ(timer, 1.0f);
    EXPECT_NEAR(x(0), 3.0f, 1e-5f);
    EXPECT_NEAR(x(4), 1.0f, 1e-5f);
    // A finished turn leaves the boxes alone.
    transforms.stepCampaignCarousel(timer, order, 0.1f);
    EXPECT_NEAR(x(0), 3.0f, 1e-5f);
    cameras.unregisterCamera(&campaign);
}

TEST_F(MenuTransforms, TheRaceInfoBoxFlipsAboutItsXAxisAgainstTheSelectedRaceBox)
{
    cPlacedCamera campaign;
    cameras.registerCamera(&campaign, 0, "menucam_newcampaign");
    for (int k = 1; k <= 5; ++k) {
        char name[32];
        std::snprintf(name, sizeof(name), "campaign_back.%03d", k);
        level.add(name, "campaing_map_select", Vector4(float(k), 0, 0, 1));
        std::snprintf(name, sizeof(name), "track_shot.%03d", k);
        level.add(name, "campaing_map_select", Vector4(float(k), 1, 0, 1)); // one unit above its back
    }
    // The info box is saved away from the race boxes, with laps.01 one unit above its page, the
    // same height as a track shot above its back. Aligning it moves both parts together and keeps
    // that distance.
    level.add("flippage_mesh", "campaing_map_select", Vector4(10, 5, 0, 1));
    level.add("laps.01", "campaing_map_select", Vector4(10, 6, 0, 1));
    ASSERT_EQ(transforms.saveInitialTransforms(0, "menucam_newcampaign"), 0);
    // At load the info box comes to stand on the middle box (box 3 at x 3).
    transforms.alignRaceInfoBox();
    const auto at = [](const cBrevoldTrackMenuTransforms::tSavedElement& e) { return e.matrix->getTranslation(); };
    EXPECT_NEAR(at(transforms.getRaceInfoBoxElement(0)).x, 3.0f, 1e-5f);
    EXPECT_NEAR(at(transforms.getRaceInfoBoxElement(4)).y, 1.0f, 1e-5f);

    // Opening for race slot 4: the race box turns away, the info box comes round from behind.
    float timer = 0.0001f;
    // The timer covers a half turn from 0 to 1 at twice the elapsed time, so this step reaches
    // 0.2001. The next adds 0.3 and passes 0.5, where both boxes are edge-on; passedEdge reports
    // it in that one step.
    auto step = transforms.stepRaceInfoFlip(timer, true, 4, 0.1f);
    EXPECT_TRUE(step.moved);
    EXPECT_FALSE(step.passedEdge);
    step = transforms.stepRaceInfoFlip(timer, true, 4, 0.15f); // to 0.5: both edge-on
    EXPECT_TRUE(step.passedEdge);
    EXPECT_NEAR(timer, 0.5001f, 1e-4f);
    // Edge-on about x: the part one unit above the pivot stands one unit along z (either way).
    EXPECT_NEAR(std::fabs(at(transforms.getRaceInfoBoxElement(4)).z), 1.0f, 1e-3f);
    EXPECT_NEAR(at(transforms.getRaceInfoBoxElement(4)).y, 0.0f, 1e-3f);
    EXPECT_NEAR(std::fabs(at(transforms.getCampaignBoxElement(4, 1)).z), 1.0f, 1e-3f);
    // The race box turns at the middle position, whatever box it is.
    EXPECT_NEAR(at(transforms.getCampaignBoxElement(4, 1)).x, 3.0f, 1e-3f);
    step = transforms.stepRaceInfoFlip(timer, true, 4, 1.0f);
    EXPECT_TRUE(step.arrived);
    EXPECT_FLOAT_EQ(timer, 1.0f);
    EXPECT_NEAR(at(transforms.getRaceInfoBoxElement(4)).y, 1.0f, 1e-4f); // facing again
    EXPECT_NEAR(at(transforms.getCampaignBoxElement(4, 1)).y, -1.0f, 1e-4f); // turned over
    // Once arrived, a further step does nothing and says so.
    EXPECT_FALSE(transforms.stepRaceInfoFlip(timer, true, 4, 0.1f).moved);

    // Closing from 0 turns both back: the race box stands as the middle box again.
    timer = 0.0f;
    // One long step can pass the edge and arrive together, so a caller must handle both flags in
    // the same frame.
    step = transforms.stepRaceInfoFlip(timer, false, 4, 1.0f);
    EXPECT_TRUE(step.passedEdge && step.arrived);
    EXPECT_NEAR(at(transforms.getCampaignBoxElement(4, 1)).y, 1.0f, 1e-4f);
    EXPECT_NEAR(at(transforms.getCampaignBoxElement(4, 0)).x, 3.0f, 1e-4f);
    // A slot past the boxes turns only the info box.
    timer = 0.0f;
    // Slot 7 has no box. No position is checked afterwards; the call just has to get by without a
    // race box to turn.
    transforms.stepRaceInfoFlip(timer, false, 7, 0.25f);
    cameras.unregisterCamera(&campaign);
}
