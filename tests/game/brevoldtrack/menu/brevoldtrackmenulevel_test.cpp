/*
 * Checks how menu captions become rows of letter objects, how the clickable screen area of a menu
 * point is worked out, and how the menu camera travels between pages. The MenuLevel tests drive a
 * cBrevoldTrackMenuLevel with a hand-made level, character set and camera, while the camera and
 * sample level tests read the data files of the source tree. Objects with transforms need a kernel
 * context with a transform factory, so that is set up before anything is built. The scene of the
 * fixture outlives the level local to a test, which is why such tests end with setScene(nullptr,
 * {}).
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/object/object.h"
#include "base/scene/cameracontainer.h"
#include "base/scene/transform.h"
#include "game/brevoldtrack/menu/brevoldtrackmenulevel.h"
#include "game/brevoldtrack/menu/brevoldtrackmenupages.h"
#include "game/brevoldtrack/menu/brevoldtrackmenuscene.h"
#include "game/brevoldtrack/records/brevoldtrackmenuscriptdata.h"
#include "game/brevoldtrack/menu/brevoldtrackmenusequencer.h"
#include "game/brevoldtrack/menufakes.h"
#include "implementation/base/ilevel.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/render/icamera.h"
#include "kernel/kerneltimer.h"
#include "render/camera/fixedcamera.h"
#include "render/camera/menucamera.h"
#include "support/logcapture.h"
#include "support/testfiles.h"

namespace {

// A menu camera at the origin whose projection leaves points as they are:
// a point (x, y) lands on the screen at (x / 2 + 0.5, 0.5 - y / 2).
using cOriginCamera = menufakes::cPlacedCamera;

// Named anchors in one group, and letters made on request.
class cAnchorLevel : public ILevel {
public:
    // The objects list owns what add() makes; grouped and letters repeat some of the same
    // pointers, so deleting through them as well would free an object twice.
    ~cAnchorLevel() override
    {
        for (IObject* object : objects) delete object;
    }
    void print() override {}
    void echo() override {}
    void hideObject(IObject*, int32_t) override {}
    void showObject(IObject*, int32_t) override {}
    IObject* createInstance(int32_t, const char*, IObject*) override { return nullptr; }
    void releaseInstance(IObject*) override {}
    // A letter starts at the origin and outside the group, so getObjectFromGroup does not offer it
    // as an anchor. The object ID is ignored: one kind of object serves for every character.
    IObject* createObjectInstance(uint32_t, const char* name, bool, IObject*) override
    {
        letters.push_back(add(name, false, Vector4(0, 0, 0, 1)));
        return letters.back();
    }
    IObject* getInstanceByName(const char*) override { return nullptr; }
    // The single group "page" has index 0. Another name gives NO_GROUP, for which the two methods
    // below answer with a count of 0 and a null object.
    uint8_t getActiveGroupIndex(const char* name) override { return std::strcmp(name, "page") == 0 ? 0 : NO_GROUP; }
    uint32_t getNObjectInGroup(uint8_t group) override { return group == 0 ? uint32_t(grouped.size()) : 0; }
    IObject* getObjectFromGroup(uint8_t group, uint32_t i) override
    {
        return group == 0 && i < grouped.size() ? grouped[i] : nullptr;
    }
    // Makes an object, places it and keeps it until the level is destroyed. The position is
    // dropped without a message when the object has no transform, so the transform factory must be
    // registered before the first call.
    IObject* add(const char* name, bool inGroup, const Vector4& position)
    {
        auto* object = new cObject();
        object->setObjectName(name);
        if (ITransform* transform = object->getTransform()) {
            transform->setPosition(position);
            transform->update();
        }
        objects.push_back(object);
        if (inGroup) grouped.push_back(object);
        return object;
    }
    std::vector<IObject*> objects, grouped, letters;
};

// Reads the place in the world, not the offset from an anchor; the layout test subtracts the
// anchor's x of 10 itself.
float xOf(IObject* object)
{
    return menuWorldMatrixOf(object).getTranslation().x;
}

struct MenuLevel : testing::Test {
    // The context comes first because the factory is registered in it. The record gets its camera
    // before it is handed to the scene, and the character set refers to the fixture's letters
    // level, where the letter objects are then created.
    void SetUp() override
    {
        createKernelContext();
        using R = tRegistration;
        static const tKernelClassRow rows[] = {{ClassID::TRANSFORM, R::FACTORY, createTransform}};
        registerKernelClasses(rows);
        record = std::make_unique<cBrevoldTrackMenuScriptNativeStruct>();
        record->menuCamera = &camera;
        tMenuCharacterSet set;
        set.name = "menu";
        set.level = &letters;
        // Codes that the next loop does not name keep this ID and an advance of zero. The "A?B"
        // case relies on that for its question mark.
        for (uint32_t code = 0; code < MENU_NUM_CODES; ++code) {
            set.characterObjectIDs[code] = 0xFFFFFFFFu;
            set.advances[code] = set.heights[code] = set.shifts[code] = 0.0f;
        }
        // W is twice as wide as the other characters, so a layout that took one width for all of
        // them would miss the expected middles. The cast to uint8_t keeps the index from going
        // negative where char is signed.
        for (char c : std::string("ABCDEW ")) {
            set.characterObjectIDs[uint8_t(c)] = 1;
            set.advances[uint8_t(c)] = c == 'W' ? 0.4f : 0.2f;
            set.heights[uint8_t(c)] = 0.1f;
        }
        description.getCharacterSets().push_back(set);
        scene.setRecord(record.get());
    }
    // Takes out the row that SetUp registered and then ends the context. The members of the
    // fixture are destroyed after this, so their destructors run without a kernel context.
    void TearDown() override
    {
        using R = tRegistration;
        static const tKernelShutdownRow rows[] = {{ClassID::TRANSFORM, R::FACTORY}};
        unregisterKernelClasses(rows);
        destroyKernelContext();
    }
    // A fixSize of 0 lets each letter take its own advance; another value is the distance from one
    // letter to the next, whatever the character.
    tMenuLabel label(const char* name, int32_t align, float fixSize)
    {
        tMenuLabel made;
        made.name = name;
        made.align = align;
        made.fixSize = fixSize;
        return made;
    }
    LogScope log;
    cOriginCamera camera;
    cAnchorLevel letters;
    cBrevoldTrackMenuDescription description;
    // Declared after the description because it is constructed from it; members end in reverse
    // order, so the description is still there when the scene goes.
    cBrevoldTrackMenuLevel scene{description};
    std::unique_ptr<cBrevoldTrackMenuScriptNativeStruct> record;
};

} // namespace

// Letters stand in the middle of their advances. "AW" is 0.2 + 0.4 = 0.6 wide: aligned left, A
// covers 0 to 0.2 and W covers 0.2 to 0.6, which gives 0.1 and 0.4; aligned to the middle, the row
// starts at -0.3, which gives -0.2 and 0.1. Five letters at a fixed 0.5 are 2.5 wide, so aligned
// right the first middle is -2.5 + 0.25 = -2.25.
TEST_F(MenuLevel, LettersAreLaidOutAlongTheAnchorByAlignmentAndSize)
{
    struct tCase {
        int32_t align;
        float fixSize;
        const char* text;
        // Must be listed in rising order, since the measured values are sorted before the
        // comparison. Entries past the number of placed letters are not read.
        float middles[5]; // of the letters, along the anchor's x from the anchor at x = 10
    };
    const tCase cases[] = {
        {MENU_ALIGN_LEFT, 0.0f, "AW", {0.1f, 0.4f}},                                 // advances 0.2 and 0.4
        {MENU_ALIGN_RIGHT, 0.5f, "ABCDE", {-2.25f, -1.75f, -1.25f, -0.75f, -0.25f}}, // starts 2.5 back
        {MENU_ALIGN_MIDDLE, 0.0f, "AW", {-0.2f, 0.1f}},
        {MENU_ALIGN_LEFT, 0.0f, "A?B", {0.1f, 0.3f}}, // a letter without a model leaves no gap
    };
    cAnchorLevel menu;
    menu.add("caption", true, Vector4(10, 0, 0, 1));
    scene.setScene(&menu, {"page"});
    for (const tCase& c : cases) {
        // A new label per case starts without letters, so what an earlier case placed cannot be
        // counted here.
        tMenuLabel made = label("caption", c.align, c.fixSize);
        scene.buildLabel(made, c.text);
        std::vector<float> placed;
        // A label keeps its letters by character code and not in reading order, so their x values
        // are collected first and sorted afterwards. Letters kept for reuse are passed over
        // through inUse.
        for (uint32_t code = 0; code < MENU_NUM_CODES; ++code)
            for (const tMenuLetter& letter : made.letters[code])
                if (letter.inUse) placed.push_back(xOf(letter.object) - 10.0f);
        std::sort(placed.begin(), placed.end());
        // The question mark has no model and places nothing. One such character is taken off the
        // length, as many as a case holds.
        const size_t n = std::strlen(c.text) - (std::strchr(c.text, '?') ? 1 : 0);
        // Stops the test on a wrong count, because the loop below would otherwise read past the
        // end of placed.
        ASSERT_EQ(placed.size(), n) << c.text;
        for (size_t i = 0; i < n; ++i) EXPECT_NEAR(placed[i], c.middles[i], 1e-4f) << c.text << " letter " << i;
    }
    // A label built again reuses the letters it has.
    tMenuLabel again = label("caption", MENU_ALIGN_LEFT, 0.0f);
    scene.buildLabel(again, "AA");
    scene.buildLabel(again, "A");
    // The letter that the shorter text no longer needs stays in the list with inUse cleared: two
    // objects are kept and one is in use.
    EXPECT_EQ(again.letters[uint8_t('A')].size(), 2u);
    EXPECT_EQ(again.letters[uint8_t('A')][0].inUse + again.letters[uint8_t('A')][1].inUse, 1);
    // The menu level is local to this test and the scene is not, so the scene must let go of it
    // here.
    scene.setScene(nullptr, {});
}

// One name ties three things together: the object in the group, the label, and the objectName of
// the point. The point then gets the rectangle of the text that the label shows, worked out anew
// on each call.
TEST_F(MenuLevel, ALabelPointsAreaFollowsItsTextAndAModelPointsItsBox)
{
    cAnchorLevel menu;
    menu.add("caption", true, Vector4(0, 0, 0, 1));
    scene.setScene(&menu, {"page"});
    tMenuPage page;
    page.labels.push_back(label("caption", MENU_ALIGN_LEFT, 0.0f));
    page.points.resize(2);
    page.points[0].id = "first";
    page.points[0].objectName = "caption";
    page.points[1].id = "missing";
    page.points[1].objectName = "nothing";
    page.points[1].screenQuad[0][0] = 0.75f; // kept: its object is not in the level
    for (const char* text : {"AB", "ABWW"}) {
        // The text is written straight into shownText, so the area has to follow what is on the
        // screen and not a value from the menu file.
        std::strcpy(page.labels[0].shownText, text);
        // A point whose object is missing does not make the call fail; the second point is such a
        // one.
        ASSERT_TRUE(scene.computePointScreenAreas(page));
        // Width 0.4 or 1.2 to the right of the anchor, height 0.1 about it.
        const float width = std::strlen(text) == 2 ? 0.4f : 1.2f;
        // The extremes are taken over the corners, so the test does not depend on the order in
        // which the quad lists them.
        float minX = 1, maxX = 0, minY = 1, maxY = 0;
        for (const auto& corner : page.points[0].screenQuad) {
            minX = std::min(minX, corner[0]), maxX = std::max(maxX, corner[0]);
            minY = std::min(minY, corner[1]), maxY = std::max(maxY, corner[1]);
        }
        EXPECT_NEAR(minX, 0.5f, 1e-4f) << text;
        EXPECT_NEAR(maxX, 0.5f + width / 2, 1e-4f) << text;
        // A height of 0.1 centred on the anchor reaches 0.05 up and down, which is 0.025 on the
        // screen: 0.475 to 0.525.
        EXPECT_NEAR(minY, 0.475f, 1e-4f) << text;
        EXPECT_NEAR(maxY, 0.525f, 1e-4f) << text;
        EXPECT_TRUE(menuPointContains(page.points[0], 0.5f + width / 2 - 0.01f, 0.5f)) << text;
        EXPECT_FALSE(menuPointContains(page.points[0], 0.5f + width / 2 + 0.01f, 0.5f)) << text;
    }
    EXPECT_FLOAT_EQ(page.points[1].screenQuad[0][0], 0.75f);
    // Without a menu camera no point has an area.
    record->menuCamera = nullptr;
    EXPECT_FALSE(scene.computePointScreenAreas(page));
    scene.setScene(nullptr, {});
}

namespace {

// Lets a test decide how much time passes between two frames; the same step is returned until the
// test sets another.
class cSteppedTimer : public cWin32KernelTimer {
public:
    float step = 0.0f;
    float getDeltaSeconds() override { return step; }
};

// The fixed cameras of the sample menu level by name, from its text: name, then position.
std::map<std::string, Vector3> sampleMenuCameras()
{
    std::map<std::string, Vector3> cameras;
    const std::string level = readWholeFile(sourceDir() + "/data/levels/menu/menu.klf");
    // The number after `key` at or after `from`, and where it ends.
    auto number = [&level](const char* key, size_t& from) {
        from = level.find(key, from);
        if (from == std::string::npos) return 0.0f;
        from += std::strlen(key);
        return std::strtof(level.c_str() + from, nullptr);
    };
    const std::string start = "<camera type=\"fixed\" name=\"";
    for (size_t at = level.find(start); at != std::string::npos; at = level.find(start, at)) {
        at += start.size();
        const size_t end = level.find('"', at);
        const size_t next = level.find("<camera", at);
        size_t pos = level.find("<position ", at);
        // A position found behind the next camera belongs to that camera. For the last camera
        // `next` is npos, which no found position exceeds.
        if (end == std::string::npos || pos == std::string::npos || pos > next) continue;
        // The three searches share pos and run from left to right, so x, y and z must follow each
        // other in the element.
        const float x = number("x=\"", pos), y = number("y=\"", pos), z = number("z=\"", pos);
        if (pos != std::string::npos) cameras[level.substr(at, end - at)] = Vector3(x, y, z);
    }
    return cameras;
}

// Forwards the pages' camera moves to the menu level; the rest is quiet.
struct tCameraScene : menufakes::tQuietScene {
    cBrevoldTrackMenuLevel* level = nullptr;
    void setCameraTarget(const char* name) override { level->setCameraTarget(name); }
};

} // namespace

// Compares the sample menu with the sample level: a camera target named in one must exist in the
// other, a page must keep to one camera, and the cameras of two pages must stand well apart.
TEST(MenuCameraMoves, EveryPageOfTheSampleMenuHasACameraOfItsOwn)
{
    const std::map<std::string, Vector3> cameras = sampleMenuCameras();
    ASSERT_FALSE(cameras.empty());
    cBrevoldTrackMenuDescription description;
    const std::string text = readWholeFile(sourceDir() + "/data/menu.xml");
    ASSERT_TRUE(description.parse(text.data(), text.size()));
    std::map<std::string, std::string> cameraOfPage;
    for (const tMenuPage& page : description.getPages())
        for (const tMenuPoint& point : page.points) {
            // A point without a target leaves the camera alone. A page made only of such points
            // gets no entry in cameraOfPage.
            if (point.moveCameraTarget.empty()) continue;
            EXPECT_TRUE(cameras.count(point.moveCameraTarget)) << page.name << ": " << point.moveCameraTarget;
            // Every point of a page keeps the camera where the page is, however the page was reached.
            auto [entry, fresh] = cameraOfPage.emplace(page.name, point.moveCameraTarget);
            // emplace keeps the camera of the page's first point and ignores later ones, so each
            // further point is compared with the first.
            EXPECT_EQ(entry->second, point.moveCameraTarget) << page.name << " " << point.id;
        }
    // The loop above says nothing of a page that is missing or names no camera, so the expected
    // pages are listed by name.
    for (const char* page : {"MainMenu", "CarSelect", "Options", "Video", "Audio", "Controls", "Profile",
                             "TrophyRoom", "Achivements", "Credits", "Multiplayer", "GameSettings"})
        EXPECT_TRUE(cameraOfPage.count(page)) << page;
    // Pages apart by more than a page's width, so that a move from one to the other shows.
    for (const auto& [a, cameraA] : cameraOfPage)
        for (const auto& [b, cameraB] : cameraOfPage)
            if (a < b) {
                // Comparing names with a < b takes each pair once and leaves out a page paired
                // with itself. at() throws if a page's camera is not in the level, which the check
                // further up reports but does not stop on.
                EXPECT_GT(length(cameras.at(cameraA) - cameras.at(cameraB)), 12.0f) << a << " " << b;
            }
    // A map change flies through the map cameras of both race pages.
    for (const char* map : {"mapcam.002", "mapcam.010", "mapcam.003"})
        for (const std::string& name : {std::string(map), std::string(map) + "_hi", "c_" + std::string(map),
                                        "c_" + std::string(map) + "_hi"})
            EXPECT_TRUE(cameras.count(name)) << name;
}

// Runs a page change from the menu file down to a real menu camera: the page names a target, the
// scene forwards it to the level, and resolve() moves the camera by the time the stepped timer
// reports.
TEST(MenuCameraMoves, DuringAPageChangeTheMenuCameraStandsBetweenThePagesCameras)
{
    createKernelContext();
    setKernelFactory(ClassID::TRANSFORM, createTransform);
    cSteppedTimer timer;
    setKernelService(ClassID::KERNEL_TIMER, &timer);
    {
        // The block ends before the timer service and the kernel context are taken down, so the
        // cameras and pages are destroyed while both are still there.
        const std::map<std::string, Vector3> placed = sampleMenuCameras();
        cBrevoldTrackMenuDescription description;
        const std::string text = readWholeFile(sourceDir() + "/data/menu.xml");
        ASSERT_TRUE(description.parse(text.data(), text.size()));
        // The fixed cameras of the two pages, where the sample level stands them.
        cCameraContainer container;
        std::vector<std::unique_ptr<cFixedCamera>> fixed;
        // These names must be the targets that the MainMenu and Options pages have in the menu
        // file, because the container is asked for them by name.
        for (const char* name : {"menucam_mainmenu", "menucam_options"}) {
            ASSERT_TRUE(placed.count(name)) << name;
            fixed.push_back(std::make_unique<cFixedCamera>());
            Vector4 at(placed.at(name), 0.0f);
            fixed.back()->setPosition(&at);
            const Vector3 degrees(90.0f, 0.0f, 0.0f);
            fixed.back()->setRotationAngles(&degrees);
            container.registerCamera(fixed.back().get(), 0, name);
        }
        cMenuCamera menuCamera;
        auto record = std::make_unique<cBrevoldTrackMenuScriptNativeStruct>();
        record->menuCamera = &menuCamera;
        record->cameraContainer = &container;
        cBrevoldTrackMenuLevel level{description};
        level.setRecord(record.get());
        tCameraScene scene;
        scene.level = &level;
        menufakes::tNoHost host;
        cBrevoldTrackMenuSequencer sequencer{description, host};
        cBrevoldTrackMenuPages pages{description, sequencer, scene};
        pages.setRecord(record.get());

        const Vector3 from = placed.at("menucam_mainmenu"), to = placed.at("menucam_options");
        auto x = [&]() { return menuCamera.getViewMatrix()[12]; };
        ASSERT_TRUE(pages.setActivePage("MainMenu"));
        // With no time passing, the camera can reach the first target only by being put there at
        // once.
        timer.step = 0.0f;
        menuCamera.resolve();
        EXPECT_NEAR(x(), from.x, 1e-3f); // the first camera is taken at once
        ASSERT_TRUE(pages.setActivePage("Options"));
        timer.step = 0.25f;
        // One quarter of a second starts the move. The margin of 0.5 on both sides shows that the
        // camera has left the first place and has not reached the second.
        menuCamera.resolve();
        // On the way: strictly between the two, and not yet there.
        const float lo = std::min(from.x, to.x), hi = std::max(from.x, to.x);
        EXPECT_GT(x(), lo + 0.5f);
        EXPECT_LT(x(), hi - 0.5f);
        // Together with the step above this makes five steps, 1.25 seconds, within which the move
        // must be finished.
        for (int i = 0; i < 4; ++i) menuCamera.resolve();
        EXPECT_NEAR(x(), to.x, 1e-3f);
        // The container holds plain pointers and was declared before the owners, so it outlives
        // the cameras and has to drop them first.
        for (auto& camera : fixed) container.unregisterCamera(camera.get());
    }
    // The timer is a local object; the service entry must not outlast it.
    setKernelService(ClassID::KERNEL_TIMER, nullptr);
    destroyKernelContext();
}

// The objects the menu shows, hides and fades by its own rules stand in the
// sample menu level as models of the pages they belong to, so that hiding a
// page takes them with it.
TEST(SampleMenuLevel, HoldsTheObjectsThePageRulesShowAndHide)
{
    const std::string level = readWholeFile(sourceDir() + "/data/levels/menu/menu.klf");
    ASSERT_FALSE(level.empty());
    std::vector<std::pair<std::string, std::string>> wanted = {
        {"menubackplane.065", "mainmenu"}, {"menubackplane.066", "mainmenu"},   {"menubackplane.082", "carsel"},
        {"multiplayer_up", "multiplayer"}, {"multiplayer_down", "multiplayer"}, {"icon.001s_u", "icons"},
        {"icon.000s_d", "icons"}};
    char name[32];
    // Gives fourteen names, lobby_l.001 to lobby_r.007. These rows count from 1, while the boxes
    // below count from 0, multichbox.000 to multichbox.005.
    for (int row = 1; row <= 7; ++row)
        for (char side : {'l', 'r'}) {
            std::snprintf(name, sizeof(name), "lobby_%c.%03d", side, row);
            wanted.push_back({name, "lobby"});
        }
    for (int row = 0; row < 6; ++row) {
        std::snprintf(name, sizeof(name), "multichbox.%03d", row);
        wanted.push_back({name, "multiplayer"});
    }
    for (const auto& [object, group] : wanted) {
        const std::string head = "<instance iid=\"";
        const std::string tail = "\" name=\"" + object + "\" group=\"" + group + "\">";
        // The text starts with the quote that closes the iid and includes the quotes round the
        // name, so a longer name with the same ending does not match. It also fixes the order of
        // the attributes: iid, name, group.
        const size_t at = level.find(tail);
        ASSERT_NE(at, std::string::npos) << object << " in " << group;
        EXPECT_EQ(level.find(tail, at + 1), std::string::npos) << object << " is named twice";
        // A model, not an anchor: the player sees it.
        const size_t end = level.find("</instance>", at);
        // The search is held to the text up to this instance's end tag, or the objectref of a
        // later instance would count for this one.
        EXPECT_NE(level.substr(at, end - at).find("<objectref "), std::string::npos) << object;
    }
}
