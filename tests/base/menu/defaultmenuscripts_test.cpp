/*
 * Checks the three scripts a menu registers by default: the page script, the button script and the
 * item animator. The fixture builds a level with a normal and a hover object, loads a one-item
 * menu for its XML node, and fills script environments by hand, so the scripts run without the
 * menu driving them. State lives in the environment and not in the script, so a test writes the
 * parameters, calls init, sends messages as text and reads the record back. In these tests the
 * answer 1 means handled, 0 means the message is unknown and -1 means refused or failed. The last
 * test goes through a whole menu to see how such refusals steer the selection.
 */
#include <cstddef>
#include <cstring>

#include "base/defaultmenuscripts/defaultmenuscripts.h"
#include "base/scene/uvanim.h"
#include "menufixture.h"
#include "script/nativestructcontainer.h"
#include "support/logcapture.h"

using namespace menutest;

namespace {

// One environment of a default script, filled the way the menu fills it.
class DefaultMenuScripts : public MenuFixture {
protected:
    void SetUp() override
    {
        // The base fixture runs first because the menu and the kernel services used below come
        // from it.
        MenuFixture::SetUp();
        scripts = kernelService<cScriptSystem>(ClassID::SCRIPT_SYSTEM);
        normal = testLevel.add("play");
        // The name is the normal object's name plus "Over". The button's init looks the hover
        // object up by that name; no test passes it in.
        hover = testLevel.add("playOver");
        const std::string page = write("p.xml", R"X(<page id="p"><item id="i" object="play"/></page>)X");
        menu->loadXml(write("menu.xml", "<menu><page source=\"" + page + "\"/></menu>").c_str());
        // Loading the XML is enough to get the node; menu->load() is not needed for it.
        node = menu->getPage(0)->items[0].node;
    }
    void TearDown() override
    {
        // An environment goes back to the script that created it, and this happens before the base
        // fixture is taken down.
        for (auto& [script, environment] : environments) script->destroyEnvironment(environment);
        MenuFixture::TearDown();
    }
    IScript* script(const char* name) { return scripts->getScriptResource(name)->getScript(); }
    IScriptEnvironment* environmentOf(IScript* s)
    {
        IScriptEnvironment* environment = s->createEnvironment();
        environments.push_back({s, environment});
        return environment;
    }
    // A button on `normal` with the given label text, initialised.
    IScriptEnvironment* button(cText* text = nullptr)
    {
        IScript* s = script("defaultButtonScript");
        IScriptEnvironment* environment = environmentOf(s);
        // Members not set here start as zero or null. The enabled flag and the objects array are
        // left for init to fill.
        tDefaultButtonScriptRecord record{};
        record.level = &testLevel;
        record.object = normal;
        record.text = text;
        record.node = node;
        // The parameter is raw storage laid out like the record, so it is filled by one copy. This
        // must come before init, which reads the level and the object from it.
        std::memcpy(environment->getParameter("cDefaultButtonScriptNativeStruct"), &record, sizeof(record));
        s->init(environment);
        return environment;
    }
    tDefaultButtonScriptRecord read(IScriptEnvironment* environment)
    {
        tDefaultButtonScriptRecord record;
        // This is a snapshot. A test has to read again after a call to see what the call changed.
        std::memcpy(&record, environment->getParameter("cDefaultButtonScriptNativeStruct"), sizeof(record));
        return record;
    }
    int32_t call(IScriptEnvironment* environment, const char* name, const char* text)
    {
        return script("defaultButtonScript")->callFunction(environment, name, text);
    }
    cUvAnimComponent* giveAnimation(IObject* object)
    {
        auto* uv = new cUvAnimComponent();
        // Frame i sits at time i, so the time of the animation can be read as a frame number: time
        // 2 is the third frame.
        for (int i = 0; i < 3; ++i) uv->addFrame(float(i), 0.1f * float(i), 0.0f);
        uv->addAnimation("(default)", 0, 3);
        object->setComponent(OBJECT_UVANIM_COMPONENT, uv);
        return uv;
    }

    cScriptSystem* scripts = nullptr;
    cFakeLevel testLevel;
    IObject* normal = nullptr;
    IObject* hover = nullptr;
    cMenu::tXmlNode* node = nullptr;
    // Each environment is stored with its script because destroying it needs both.
    std::vector<std::pair<IScript*, IScriptEnvironment*>> environments;
};

} // namespace

TEST_F(DefaultMenuScripts, TheMenuRegistersTheScriptsAndDescriptionsOnce)
{
    for (const char* name : {"defaultPageScript", "defaultButtonScript", "defaultItemAnimatorScript"}) {
        IScriptResource* resource = scripts->getScriptResource(name);
        ASSERT_NE(resource, nullptr) << name;
        EXPECT_EQ(resource->getResourceType(), 0);
        IScript* s = resource->getScript();
        EXPECT_EQ(s->getNumBlockers(), 0u);
        EXPECT_EQ(s->getNumDependents(), 0u);
        EXPECT_FALSE(s->isDisabled());
    }
    const uint32_t nResource = scripts->getNScriptResource();
    // A second menu registers its scripts into the same script system and is deleted again. The
    // count must not move, which shows that names already present are not added twice.
    delete static_cast<cMenu*>(static_cast<tNodeState<IInputComponent>*>(createMenu()));
    EXPECT_EQ(scripts->getNScriptResource(), nResource);

    auto* structs = kernelService<cNativeStructContainer>(ClassID::NATIVE_STRUCT_CONTAINER);
    INativeStruct* page = structs->getStruct("cDefaultPageScriptNativeStruct");
    INativeStruct* button = structs->getStruct("cDefaultButtonScriptNativeStruct");
    ASSERT_NE(page, nullptr);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(page->getStructSize(), sizeof(tDefaultPageScriptRecord));
    EXPECT_EQ(button->getStructSize(), sizeof(tDefaultButtonScriptRecord));
    EXPECT_STREQ(page->getMemberName(1), "nLabel");
    // The struct description and the C++ record must agree on sizes and offsets: values are stored
    // by member name on one side and read through the record on the other.
    EXPECT_EQ(page->getMemberOffset(1), offsetof(tDefaultPageScriptRecord, nLabel));
    EXPECT_EQ(button->getMemberSize(2), 2 * sizeof(void*)) << "objects: NUM_DEFAULT_BUTTON_STATE pointers";
}

TEST_F(DefaultMenuScripts, EnvironmentsStartZeroed)
{
    IScriptEnvironment* page = environmentOf(script("defaultPageScript"));
    tDefaultPageScriptRecord zeroPage{};
    EXPECT_EQ(std::memcmp(page->getParameter("cDefaultPageScriptNativeStruct"), &zeroPage, sizeof(zeroPage)), 0);
    // The page script answers 0 to a message it does not know.
    EXPECT_EQ(script("defaultPageScript")->callFunction(page, "anything", "x"), 0);

    IScriptEnvironment* animator = environmentOf(script("defaultItemAnimatorScript"));
    // The animator has no record; its level and object are separate pointer parameters, null until
    // someone sets them.
    EXPECT_EQ(animator->getPointer("level"), nullptr);
    EXPECT_EQ(animator->getPointer("object"), nullptr);
}

TEST_F(DefaultMenuScripts, InitFindsAndHidesTheHoverObject)
{
    IScriptEnvironment* environment = button();
    tDefaultButtonScriptRecord record = read(environment);
    EXPECT_EQ(record.enabled, 1);
    // Only record.object was passed in. Init copies it to slot 0, finds "playOver" for slot 1 and
    // hides that one, so the button starts in its normal look.
    EXPECT_EQ(record.objects[0], normal);
    EXPECT_EQ(record.objects[1], hover);
    EXPECT_FALSE(testLevel.shown[hover]);
}

TEST_F(DefaultMenuScripts, ADisabledButtonRefusesTheMouse)
{
    IScriptEnvironment* environment = button();
    EXPECT_EQ(call(environment, "onMouseEnter", "0, 0"), 1);
    EXPECT_EQ(call(environment, "setEnabled", "false"), 1);
    EXPECT_EQ(call(environment, "onMouseEnter", "0, 0"), -1);
    // Null text is accepted with 1, and the button is still disabled afterwards.
    EXPECT_EQ(call(environment, "setEnabled", nullptr), 1);
    EXPECT_EQ(read(environment).enabled, 0);
    EXPECT_EQ(call(environment, "setEnabled", "true"), 1);
    EXPECT_EQ(call(environment, "onMouseEnter", "0, 0"), 1);
    EXPECT_EQ(call(environment, "unknown", ""), 0);
}

TEST_F(DefaultMenuScripts, ButtonStateSwitchesObjectsOrAnimationFrames)
{
    IScriptEnvironment* environment = button();
    // Without a UV animation the state is an index into the two objects: 1 shows the hover object
    // and hides the normal one, 0 swaps them back.
    EXPECT_EQ(call(environment, "setButtonState", "1"), 1);
    EXPECT_TRUE(testLevel.shown[hover]);
    EXPECT_FALSE(testLevel.shown[normal]);
    EXPECT_EQ(call(environment, "setButtonState", "0"), 1);
    EXPECT_FALSE(testLevel.shown[hover]);
    EXPECT_TRUE(testLevel.shown[normal]);
    LogScope log;
    EXPECT_EQ(call(environment, "setButtonState", "2"), -1) << "there is no third object to show";
    EXPECT_EQ(call(environment, "setButtonState", "hover"), -1);

    cUvAnimComponent* uv = giveAnimation(normal);
    // Now that the normal object has a UV animation the state selects a frame instead, so the 2
    // that failed above is valid.
    EXPECT_EQ(call(environment, "setButtonState", "2"), 1);
    EXPECT_FLOAT_EQ(uv->getTime(), 2.0f) << "frame 2 of the UV animation";

    call(environment, "setEnabled", "false");
    // The call still reports 1 although nothing changes, so the return value alone does not tell
    // whether the look was switched.
    EXPECT_EQ(call(environment, "setButtonState", "0"), 1);
    EXPECT_FLOAT_EQ(uv->getTime(), 2.0f) << "a disabled button keeps its look";
}

TEST_F(DefaultMenuScripts, SetColorNeedsThreeNumbersAndALabel)
{
    // The test owns this text and deletes it at the end; the button's record just borrows the
    // pointer.
    cText* text = static_cast<cText*>(createText());
    IScriptEnvironment* environment = button(text);
    EXPECT_EQ(call(environment, "setColor", "0.5, 0.25, 1"), 1);
    EXPECT_FLOAT_EQ(text->getColor()[0], 0.5f);
    EXPECT_FLOAT_EQ(text->getColor()[1], 0.25f);
    // Three numbers were given, and the fourth component reads 1.
    EXPECT_FLOAT_EQ(text->getColor()[3], 1.0f);
    {
        LogScope log;
        EXPECT_EQ(call(environment, "setColor", "0.5, 0.25"), -1);
        EXPECT_TRUE(log->contains("Unable to parse parameters from (0.5, 0.25)"));
    }
    // This is a second button with its own environment on the same object; its record has a null
    // text.
    EXPECT_EQ(call(button(), "setColor", "1, 1, 1"), -1) << "no label text";
    call(environment, "setEnabled", "false");
    // As with the button state, a disabled button answers 1 and keeps the old colour.
    EXPECT_EQ(call(environment, "setColor", "0, 0, 0"), 1);
    EXPECT_FLOAT_EQ(text->getColor()[0], 0.5f);
    delete text;
}

TEST_F(DefaultMenuScripts, SetVisibleShowsOnlyTheNormalObject)
{
    IScriptEnvironment* environment = button();
    EXPECT_EQ(call(environment, "setVisible", "true"), 1);
    EXPECT_TRUE(testLevel.shown[normal]);
    EXPECT_FALSE(testLevel.shown[hover]);
    // A word other than "true", here "no", hides the object and is not an error. Null text is one,
    // unlike for setEnabled.
    EXPECT_EQ(call(environment, "setVisible", "no"), 1);
    EXPECT_FALSE(testLevel.shown[normal]);
    EXPECT_EQ(call(environment, "setVisible", nullptr), -1);
}

TEST_F(DefaultMenuScripts, TheItemAnimatorPlaysPausedAndNeverTakesFocus)
{
    IScript* animator = script("defaultItemAnimatorScript");
    IScriptEnvironment* environment = environmentOf(animator);
    environment->setPointer("level", &testLevel);
    environment->setPointer("object", normal);
    // The call is made before init and before the object has an animation, so there is nothing to
    // play.
    EXPECT_EQ(animator->callFunction(environment, "setEnabled", "true"), -1) << "no UV animation yet";

    cUvAnimComponent* uv = giveAnimation(normal);
    animator->init(environment);
    // Init selects the first animation and leaves it paused; enabling the item starts it.
    EXPECT_EQ(uv->getActiveAnimation(), 0);
    EXPECT_FALSE(uv->isPlaying());
    // The -1 is what keeps the item from being selected; the next test shows the effect in a menu.
    EXPECT_EQ(animator->callFunction(environment, "onMouseEnter", "0, 0"), -1);
    EXPECT_EQ(animator->callFunction(environment, "setEnabled", "true"), 1);
    EXPECT_TRUE(uv->isPlaying());
    EXPECT_EQ(animator->callFunction(environment, "setVisible", "false"), 1);
    // Hiding also pauses the animation, and showing resumes it.
    EXPECT_FALSE(uv->isPlaying());
    EXPECT_FALSE(testLevel.shown[normal]);
    EXPECT_EQ(animator->callFunction(environment, "setVisible", "true"), 1);
    EXPECT_TRUE(uv->isPlaying());
    EXPECT_TRUE(testLevel.shown[normal]);
}

TEST_F(DefaultMenuScripts, AnAnimatorItemIsNeverSelected)
{
    const std::string page = write("q.xml", R"X(<page id="q">
        <item id="deco" script="defaultItemAnimatorScript"/>
        <item id="real" script="recordingScript"/>
    </page>)X");
    menu->loadXml(write("menu2.xml", "<menu><page source=\"" + page + "\"/></menu>").c_str());
    menu->load();
    menu->runCommand("setPage", "'q'");
    menu->handleKeyevent(208, KEY_PRESSED);
    // The animator turns down the mouse-enter message, so the selection ends on the recording
    // item.
    EXPECT_EQ(menu->getCurrentPage()->activeItem, item("real"));
    menu->handleKeyevent(208, KEY_PRESSED);
    EXPECT_EQ(menu->getCurrentPage()->activeItem, item("real")) << "the walk skips the animator and comes back";
}
