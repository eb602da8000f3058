/*
 * Checks where menu text is placed and which part of the screen reacts to it, without loading a
 * real menu. A fake level supplies named anchors and makes letter objects on request, and a small
 * character set with round advances makes the positions easy to work out by hand. One test builds
 * labels and reads the letters' world positions back; the other has the scene turn a page's labels
 * into screen areas through the fake camera. Both give the scene a level that lives only as long
 * as the test, and take it away again at the end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/object/object.h"
#include "base/scene/transform.h"
#include "game/brevoldtrack/brevoldtrackmenulevel.h"
#include "game/brevoldtrack/brevoldtrackmenuscene.h"
#include "game/brevoldtrack/brevoldtrackmenuscriptdata.h"
#include "game/brevoldtrack/menufakes.h"
#include "implementation/base/ilevel.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/render/icamera.h"
#include "support/logcapture.h"

namespace {

// A menu camera at the origin whose projection leaves points as they are:
// a point (x, y) lands on the screen at (x / 2 + 0.5, 0.5 - y / 2).
using cOriginCamera = menufakes::cPlacedCamera;

// Named anchors in one group, and letters made on request.
class cAnchorLevel : public ILevel {
public:
    // This list is the owner: letters and anchors alike are entered in it by add(). The other two
    // lists point to the same objects and must not delete them.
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
    // Makes a letter whatever id is asked for, placed at the origin. It is kept out of the group,
    // so it cannot turn up among the anchors. The caller gets a borrowed pointer.
    IObject* createObjectInstance(uint32_t, const char* name, bool, IObject*) override
    {
        letters.push_back(add(name, false, Vector4(0, 0, 0, 1)));
        return letters.back();
    }
    IObject* getInstanceByName(const char*) override { return nullptr; }
    // Only "page" is known, as group 0; another name gives NO_GROUP, for which the two functions
    // below report no objects.
    uint8_t getActiveGroupIndex(const char* name) override { return std::strcmp(name, "page") == 0 ? 0 : NO_GROUP; }
    uint32_t getNObjectInGroup(uint8_t group) override { return group == 0 ? uint32_t(grouped.size()) : 0; }
    IObject* getObjectFromGroup(uint8_t group, uint32_t i) override
    {
        return group == 0 && i < grouped.size() ? grouped[i] : nullptr;
    }
    IObject* add(const char* name, bool inGroup, const Vector4& position)
    {
        auto* object = new cObject();
        object->setObjectName(name);
        // The position is followed by update() so that the transform is brought up to date before
        // a world matrix is read from it.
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

// Reads the world position instead of the local one, so the result counts whatever the letter may
// hang from.
float xOf(IObject* object)
{
    return menuWorldMatrixOf(object).getTranslation().x;
}

struct MenuLevel : testing::Test {
    void SetUp() override
    {
        // The kernel context has to exist before classes are registered in it, and the transform
        // factory before the tests create objects that want a transform.
        createKernelContext();
        using R = tRegistration;
        static const tKernelClassRow rows[] = {{ClassID::TRANSFORM, R::FACTORY, createTransform}};
        registerKernelClasses(rows);
        record = std::make_unique<cBrevoldTrackMenuScriptNativeStruct>();
        record->menuCamera = &camera;
        tMenuCharacterSet set;
        set.name = "menu";
        set.level = &letters;
        // Every code is first marked as having no model, with zero sizes, since a set covers far
        // more codes than the few given one below. A "?" in a text relies on this.
        for (uint32_t code = 0; code < MENU_NUM_CODES; ++code) {
            set.characterObjectIDs[code] = 0xFFFFFFFFu;
            set.advances[code] = set.heights[code] = set.shifts[code] = 0.0f;
        }
        // The cast to uint8_t keeps the index from going negative where char is signed. One model
        // id does for all seven characters because the fake level does not look at it. W is twice
        // as wide as the rest, which lets the cases tell real advances from equal spacing.
        for (char c : std::string("ABCDEW ")) {
            set.characterObjectIDs[uint8_t(c)] = 1;
            set.advances[uint8_t(c)] = c == 'W' ? 0.4f : 0.2f;
            set.heights[uint8_t(c)] = 0.1f;
        }
        description.getCharacterSets().push_back(set);
        scene.setRecord(record.get());
    }
    void TearDown() override
    {
        using R = tRegistration;
        static const tKernelShutdownRow rows[] = {{ClassID::TRANSFORM, R::FACTORY}};
        unregisterKernelClasses(rows);
        destroyKernelContext();
    }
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
    // The scene is built from the description, so the description has to be declared first:
    // members are constructed in the order they are written.
    cBrevoldTrackMenuLevel scene{description};
    std::unique_ptr<cBrevoldTrackMenuScriptNativeStruct> record;
};

} // namespace

TEST_F(MenuLevel, LettersAreLaidOutAlongTheAnchorByAlignmentAndSize)
{
    struct tCase {
        int32_t align;
        float fixSize;
        const char* text;
        float middles[5]; // of the letters, along the anchor's x from the anchor at x = 10
    };
    // Worked for "AW" in the middle: the advances add up to 0.6, so the text starts at -0.3, the A
    // covers 0.2 and has its middle at -0.2, and the W covers 0.4 and has its at 0.1. A fixSize of
    // 0 means the letters' own advances; 0.5 replaces them, so five letters take 2.5.
    const tCase cases[] = {
        {MENU_ALIGN_LEFT, 0.0f, "AW", {0.1f, 0.4f}},                                 // advances 0.2 and 0.4
        {MENU_ALIGN_RIGHT, 0.5f, "ABCDE", {-2.25f, -1.75f, -1.25f, -0.75f, -0.25f}}, // starts 2.5 back
        {MENU_ALIGN_MIDDLE, 0.0f, "AW", {-0.2f, 0.1f}},
        {MENU_ALIGN_LEFT, 0.0f, "A?B", {0.1f, 0.3f}}, // a letter without a model leaves no gap
    };
    cAnchorLevel menu;
    // The anchor is away from the origin so that letters placed without regard to it would be off
    // by 10.
    menu.add("caption", true, Vector4(10, 0, 0, 1));
    scene.setScene(&menu, {"page"});
    for (const tCase& c : cases) {
        tMenuLabel made = label("caption", c.align, c.fixSize);
        scene.buildLabel(made, c.text);
        std::vector<float> placed;
        // Letters are kept by character code and not in reading order, so the positions are
        // collected first and then sorted from left to right. Spare letters not in use are left
        // out.
        for (uint32_t code = 0; code < MENU_NUM_CODES; ++code)
            for (const tMenuLetter& letter : made.letters[code])
                if (letter.inUse) placed.push_back(xOf(letter.object) - 10.0f);
        std::sort(placed.begin(), placed.end());
        // Takes off one for the "?", which gets no letter object.
        const size_t n = std::strlen(c.text) - (std::strchr(c.text, '?') ? 1 : 0);
        ASSERT_EQ(placed.size(), n) << c.text;
        for (size_t i = 0; i < n; ++i) EXPECT_NEAR(placed[i], c.middles[i], 1e-4f) << c.text << " letter " << i;
    }
    // A label built again reuses the letters it has.
    tMenuLabel again = label("caption", MENU_ALIGN_LEFT, 0.0f);
    // Two A objects are made for "AA". The shorter text keeps both and leaves one unused, so the
    // list stays at 2 while a single letter is in use.
    scene.buildLabel(again, "AA");
    scene.buildLabel(again, "A");
    EXPECT_EQ(again.letters[uint8_t('A')].size(), 2u);
    EXPECT_EQ(again.letters[uint8_t('A')][0].inUse + again.letters[uint8_t('A')][1].inUse, 1);
    // The scene is a fixture member and outlives the local level, so it has to let go of it before
    // the level is destroyed.
    scene.setScene(nullptr, {});
}

TEST_F(MenuLevel, ALabelPointsAreaFollowsItsTextAndAModelPointsItsBox)
{
    cAnchorLevel menu;
    menu.add("caption", true, Vector4(0, 0, 0, 1));
    scene.setScene(&menu, {"page"});
    tMenuPage page;
    page.labels.push_back(label("caption", MENU_ALIGN_LEFT, 0.0f));
    page.points.resize(2);
    page.points[0].id = "first";
    // The point names the same object as the page's label, so its area is taken from the label's
    // text.
    page.points[0].objectName = "caption";
    page.points[1].id = "missing";
    page.points[1].objectName = "nothing";
    page.points[1].screenQuad[0][0] = 0.75f; // kept: its object is not in the level
    for (const char* text : {"AB", "ABWW"}) {
        // The text is put straight into the label without building it: the area is worked out from
        // shownText and the character set, and needs no letter objects.
        std::strcpy(page.labels[0].shownText, text);
        ASSERT_TRUE(scene.computePointScreenAreas(page));
        // Width 0.4 or 1.2 to the right of the anchor, height 0.1 about it.
        const float width = std::strlen(text) == 2 ? 0.4f : 1.2f;
        // The bounds start the wrong way round so that the first corners replace them. For "AB"
        // the text runs from 0 to 0.4, on screen from 0.5 to 0.7; for "ABWW" it runs to 1.2, which
        // is 1.1 on screen and past the right edge. The height of 0.1 gives 0.05 up and down, so
        // 0.475 to 0.525.
        float minX = 1, maxX = 0, minY = 1, maxY = 0;
        for (const auto& corner : page.points[0].screenQuad) {
            minX = std::min(minX, corner[0]), maxX = std::max(maxX, corner[0]);
            minY = std::min(minY, corner[1]), maxY = std::max(maxY, corner[1]);
        }
        EXPECT_NEAR(minX, 0.5f, 1e-4f) << text;
        EXPECT_NEAR(maxX, 0.5f + width / 2, 1e-4f) << text;
        EXPECT_NEAR(minY, 0.475f, 1e-4f) << text;
        EXPECT_NEAR(maxY, 0.525f, 1e-4f) << text;
        // One hundredth inside the right edge must hit and one hundredth outside must miss, so the
        // hit test is tied to the same edge as the quad.
        EXPECT_TRUE(menuPointContains(page.points[0], 0.5f + width / 2 - 0.01f, 0.5f)) << text;
        EXPECT_FALSE(menuPointContains(page.points[0], 0.5f + width / 2 + 0.01f, 0.5f)) << text;
    }
    EXPECT_FLOAT_EQ(page.points[1].screenQuad[0][0], 0.75f);
    // Without a menu camera no point has an area.
    record->menuCamera = nullptr;
    EXPECT_FALSE(scene.computePointScreenAreas(page));
    scene.setScene(nullptr, {});
}
