/*
 * Exercises the button and the input field with a real scene object but a scripted keyboard, clock
 * and parent. A widget takes its rectangle from the object it shows, reacts to mouse and key
 * events sent to it directly, and reports through script callbacks that are recorded as text. Time
 * passes only when a test calls resolve, by the step set on the timer, which makes key repeat and
 * cursor blinking repeatable. The fixture's members serve as the kernel services, so they are
 * registered after the context is created and withdrawn before it is destroyed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/object/object.h"
#include "base/resource/geometry.h"
#include "base/resource/loddata.h"
#include "base/scene/transform.h"
#include "base/scene/uvanim.h"
#include "base/text/fontmanager.h"
#include "base/text/text.h"
#include "implementation/base/ilevel.h"
#include "implementation/kernel/kernelcontext.h"
#include "kernel/kerneltimer.h"
#include "render/rendercomponent.h"
#include "support/bareinput.h"
#include "support/logcapture.h"
#include "window/widgets.h"
#include "windowtestsupport.h"

namespace {

using windowtest::cRecordingScriptSystem;

// Types 'a', 'b', 'c' ... for the key codes 30, 48, 46 and nothing else.
class cTypingInput : public cBareInput {
public:
    // 0 stands for a key without a character, which the field must ignore.
    char characterOfKey(uint8_t code) override
    {
        switch (code) {
        case 30: return 'a';
        case 48: return 'b';
        case 46: return 'c';
        case 32: return 'd';
        default: return 0;
        }
    }
};

// Answers a fixed step instead of measured time, so a test decides how much time each resolve
// sees.
class cStepTimer : public cWin32KernelTimer {
public:
    float getDeltaSeconds() override { return step; }
    float step = 0.1f;
};

// A parent that records focus requests the way a view routes them.
class cFocusParent : public IWindowParent {
public:
    bool handleKeyevent(uint16_t, uint8_t, uint8_t) override { return false; }
    bool handleMouseevent(int16_t, int16_t, int32_t, uint8_t, uint8_t) override { return false; }
    void killFocus() override {}
    void setFocus(IWindowComponent* child) override
    {
        // The previous holder is told before the new one is stored, so a field can end its
        // editing. A repeated request from the same child does not take its focus away, and null
        // clears the focus after telling the holder.
        if (focus && focus != child) focus->killFocus();
        focus = child;
    }
    void setMouseCapture(IWindowComponent*) override {}
    IWindowComponent* focus = nullptr;
};

// Has no objects to give: createInstance answers null. The field must still end up with a text
// object when its font is set up with this level.
class cEmptyLevel : public ILevel {
public:
    void print() override {}
    void echo() override {}
    void hideObject(IObject*, int32_t) override {}
    void showObject(IObject*, int32_t) override {}
    IObject* createInstance(int32_t, const char*, IObject*) override { return nullptr; }
    void releaseInstance(IObject*) override {}
};

class Widgets : public testing::Test {
protected:
    // Factories come first, so that makeObject can create its parts through the kernel. The
    // services are members and are already constructed when this body runs.
    Widgets()
    {
        createKernelContext();
        using R = tRegistration;
        static const tKernelClassRow rows[] = {
            {ClassID::TRANSFORM, R::FACTORY, createTransform},
            {ClassID::RENDER_COMPONENT, R::FACTORY, createRenderComponent},
            {ClassID::UV_ANIM_COMPONENT, R::FACTORY, createUvAnimComponent},
            {ClassID::OBJECT, R::FACTORY, createObject},
            {ClassID::TEXT, R::FACTORY, createText},
        };
        registerKernelClasses(rows);
        setKernelService(ClassID::SCRIPT_SYSTEM, &scripts);
        setKernelService(ClassID::INPUT, &input);
        setKernelService(ClassID::KERNEL_TIMER, &timer);
        setKernelService(ClassID::FONT_MANAGER, &fonts);
    }
    ~Widgets() override
    {
        for (ClassID id : {ClassID::SCRIPT_SYSTEM, ClassID::INPUT, ClassID::KERNEL_TIMER, ClassID::FONT_MANAGER})
            setKernelService(id, nullptr);
        // Released while the kernel context, the geometry and the level-of-detail data still
        // exist: members are destroyed only after this body. The pointer stays null in tests that
        // never call makeObject.
        releaseKernelObject(object);
        destroyKernelContext();
    }

    // A 40 x 20 quad centred on (100, 50) with three UV frames.
    IObject* makeObject()
    {
        object = createKernelObject<IObject>(ClassID::OBJECT);
        // Two opposite corners are enough, since only the extent matters: -20 to 20 across and -10
        // to 10 down give 40 x 20.
        geometry.addVertex(Vector4(-20, -10, 0, 0));
        geometry.addVertex(Vector4(20, 10, 0, 0));
        lod.setLevel(LOD_KEY_DEFAULT, &geometry, nullptr);
        auto* render = createKernelObject<IRenderComponent>(ClassID::RENDER_COMPONENT);
        render->setLodData(&lod);
        object->setComponent(OBJECT_RENDER_COMPONENT, render);
        object->getTransform()->setPosition(Vector4(100, 50, 0, 0));
        object->getTransform()->update();
        uv = createKernelObject<cUvAnimComponent>(ClassID::UV_ANIM_COMPONENT);
        // The start times let a test tell the frame from the animation time: 0 is the normal look,
        // 1 hover and 2 pressed.
        for (int f = 0; f < 3; ++f) uv->addFrame(float(f), 0.1f * f, 0.0f); // frame f starts at f seconds
        object->setComponent(OBJECT_UVANIM_COMPONENT, uv);
        return object;
    }

    cRecordingScriptSystem scripts;
    cTypingInput input;
    cStepTimer timer;
    cFontManager fonts;
    cGeometry geometry;
    cLodData lod;
    IObject* object = nullptr;
    cUvAnimComponent* uv = nullptr;
    cFocusParent parent;
    cEmptyLevel level;
    IScriptComponent* script = reinterpret_cast<IScriptComponent*>(&parent); // only compared, never called
};

} // namespace

TEST_F(Widgets, ButtonFitsItsObjectAndKeepsItCentred)
{
    cButton button;
    // The rectangle is the object's extent around its centre: 100 - 20 = 80 and 50 - 10 = 40 for
    // the corner.
    button.setObject(makeObject());
    int16_t x, y;
    uint16_t w, h;
    button.getPosition(x, y);
    button.getSize(w, h);
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 20);
    EXPECT_EQ(x, 80);
    EXPECT_EQ(y, 40);

    button.setPosition(10, 10);
    // The layout step carries the new corner back to the object, as a centre: 10 + 20 = 30 and 10
    // + 10 = 20. The transform has to be updated before the world matrix shows it.
    button.updateLayout();
    object->getTransform()->update();
    const float* world = dynamic_cast<IRenderComponent*>(object->getComponent(OBJECT_RENDER_COMPONENT))->getWorldMatrix();
    EXPECT_FLOAT_EQ(world[12], 30.0f);
    EXPECT_FLOAT_EQ(world[13], 20.0f);
    // The object was placed at depth 0, so the 1 comes from the button's layout.
    EXPECT_FLOAT_EQ(world[14], 1.0f);
}

TEST_F(Widgets, ButtonClicksOnlyWhenReleasedInside)
{
    cButton button;
    button.setParent(&parent);
    button.setObject(makeObject());
    button.setCallback(0, script, "onClick", "play");

    struct Step {
        int16_t x, y;
        uint8_t buttons;
        int32_t look;
    } pressOutside[] = {
        {100, 50, 0, cButton::LOOK_HOVER},
        {100, 50, 1, cButton::LOOK_PRESSED},
        {300, 50, 1, cButton::LOOK_NORMAL}, // dragged out: the press keeps the mouse
        {300, 50, 0, cButton::LOOK_NORMAL},
    };
    // The press begins inside and ends at x 300, well outside the range 80 to 120. The look
    // follows the pointer while the button is held, and the release out there must not count as a
    // click.
    for (const Step& s : pressOutside) {
        button.handleMouseevent(s.x, s.y, 0, s.buttons, 0);
        EXPECT_EQ(button.getLook(), s.look) << s.x << " " << int(s.buttons);
    }
    EXPECT_TRUE(scripts.calls.empty());

    // Brings the mouse back in with no button down, so the next event is a fresh press inside.
    // Only press and release both inside call the script, once.
    button.handleMouseevent(100, 50, 0, 0, 0);
    button.handleMouseevent(100, 50, 0, 1, 0);
    EXPECT_FLOAT_EQ(uv->getTime(), 2.0f); // the pressed frame
    button.handleMouseevent(100, 50, 0, 0, 0);
    EXPECT_EQ(scripts.calls, (std::vector<std::string>{"onClick play"}));
    EXPECT_EQ(button.getLook(), cButton::LOOK_HOVER);
    // Back on the hover frame and not the normal one, because the mouse is still over the button.
    EXPECT_FLOAT_EQ(uv->getTime(), 1.0f);
}

TEST_F(Widgets, FieldTypesUpToItsMaximumAndFiresItsCallbacks)
{
    cInputField field;
    field.setParent(&parent);
    field.setObject(makeObject());
    const float white[4] = {1, 1, 1, 1};
    // A limit of 3 with "ab" already in place leaves room for one more character.
    field.initFont(&level, "basic", 3, 0, 2.0f, 1.0f, white, "ab");
    field.setCallback(IInputField::CALLBACK_ENTER, script, "onEnter", "name");
    field.setCallback(IInputField::CALLBACK_CHANGE, script, "onChange", "typed");
    ASSERT_NE(field.getTextObject(), nullptr);
    EXPECT_STREQ(field.getTextObject()->getText(), "ab");

    field.handleMouseevent(100, 50, 0, 1, 0); // click inside: editing with the focus
    EXPECT_TRUE(field.isEditing());
    EXPECT_EQ(parent.focus, &field);

    field.handleKeyevent(46, 1, 0);
    // The shown buffer has the cursor character added at the end; it is not part of the text and
    // does not count towards the limit.
    EXPECT_STREQ(field.getShownBuffer(), "abc|");
    // The last state value tells the field what happened to the key: 1 is a press, 4 a release and
    // 2, used further below, a key still held.
    field.handleKeyevent(46, 4, 0);
    // Key 32 does give a character, so only the limit can refuse it. A refused character must not
    // fire the change callback either, hence the single call recorded.
    field.handleKeyevent(32, 1, 0); // full: ignored
    EXPECT_STREQ(field.getShownBuffer(), "abc|");
    EXPECT_EQ(scripts.calls, (std::vector<std::string>{"onChange typed"}));
    // Deletes the last character. The cursor moves back with it.
    field.handleKeyevent(14, 1, 0);
    EXPECT_STREQ(field.getShownBuffer(), "ab|");
    field.handleKeyevent(59, 1, 0); // a key without a character
    EXPECT_STREQ(field.getShownBuffer(), "ab|");

    // Ends editing, gives the focus back to the parent and fires the enter callback.
    field.handleKeyevent(28, 1, 0);
    EXPECT_FALSE(field.isEditing());
    EXPECT_EQ(parent.focus, nullptr);
    EXPECT_EQ(scripts.calls.back(), "onEnter name"); // the registered text, not the field's
    // The caller gets its own copy and has to free it with delete[].
    char* text = field.getText();
    EXPECT_STREQ(text, "ab");
    delete[] text;
    EXPECT_STREQ(field.getTextObject()->getText(), "ab");

    LogScope log;
    // A second set-up is refused and logged, and a field keeps its first font.
    field.initFont(nullptr, "basic", 3, 0, 0, 1, white, nullptr);
    EXPECT_TRUE(log->contains("InputField already initialized"));
    // Changing the limit also empties the text, even though "ab" would fit within 8.
    field.setMaxTextLength(8);
    char* emptied = field.getText();
    EXPECT_STREQ(emptied, "");
    delete[] emptied;
}

TEST_F(Widgets, HeldKeyRepeatsAfterHalfASecondThenEveryTwentiethSecond)
{
    cInputField field;
    field.setParent(&parent);
    field.setObject(makeObject());
    const float white[4] = {1, 1, 1, 1};
    field.initFont(&level, "basic", 100, 0, 0, 1, white, nullptr);
    field.handleMouseevent(100, 50, 0, 1, 0);
    timer.step = 0.01f;

    // Counts the characters typed so far and frees the copy it was given, so it can be called
    // repeatedly.
    auto typed = [&] {
        char* t = field.getText();
        const size_t n = std::strlen(t);
        delete[] t;
        return n;
    };
    // The press itself types one character at once. Whatever comes after it is repetition.
    field.handleKeyevent(30, 1, 0);
    EXPECT_EQ(typed(), 1u);
    // 100 passes of 10 ms with the key held: the first repeat at about 0.5 s,
    // then one per 0.05 s for the remaining half second.
    size_t atHalf = 0;
    for (int pass = 1; pass <= 100; ++pass) {
        // Time is added by resolve and the repeat is decided on the held event, so both are needed
        // in each pass.
        field.resolve();
        field.handleKeyevent(30, 2, 0);
        // After 49 passes 0.49 s have gone by, just short of the first repeat.
        if (pass == 49) atHalf = typed();
    }
    EXPECT_EQ(atHalf, 1u);
    // Ideally 1 from the press, 1 at 0.5 s and 10 more at 0.05 s apart, 12 in all. The range
    // allows for rounding in the summed steps and for repeats that fall a pass late.
    EXPECT_GE(typed(), 9u);
    EXPECT_LE(typed(), 12u);
    field.handleKeyevent(30, 4, 0);
    const size_t released = typed();
    // Over a second has been held in total, but the release resets it, so 0.01 s is far from a
    // repeat.
    field.resolve();
    field.handleKeyevent(30, 2, 0);
    EXPECT_EQ(typed(), released); // the hold starts over after a release
}

TEST_F(Widgets, BlinkShowsTheCursorForHalfOfEachCycle)
{
    cInputField field;
    field.setParent(&parent);
    field.setObject(makeObject());
    const float white[4] = {1, 1, 1, 1};
    field.initFont(&level, "basic", 10, 0, 0, 1, white, "x");
    field.setCursorCharacter('_');
    field.handleMouseevent(100, 50, 0, 1, 0);
    // Half a second per resolve lands the two calls in opposite halves of a blink cycle.
    timer.step = 0.5f;
    field.resolve();
    EXPECT_STREQ(field.getShownBuffer(), "x_");
    field.resolve();
    // In the hidden half a space takes the place of the cursor character. Only losing the focus
    // removes that position altogether, as the next check shows.
    EXPECT_STREQ(field.getShownBuffer(), "x ");
    field.killFocus();
    EXPECT_STREQ(field.getShownBuffer(), "x");
    EXPECT_FALSE(field.isEditing());
}

// The factories answer the base part of each widget. toWindowComponent has to find the window part
// of the same object, from which the button and field interfaces can be reached. Deleting through
// the base pointer frees the whole widget.
TEST(WidgetFactories, AnswerTheNodePartAndTheWindowPartIsReachable)
{
    cBase* button = createButton();
    cBase* field = createInputField();
    EXPECT_EQ(button->classId, ClassID::WINDOW_BUTTON);
    EXPECT_EQ(int32_t(field->classId), 30);
    EXPECT_NE(dynamic_cast<IButton*>(toWindowComponent(button)), nullptr);
    EXPECT_NE(dynamic_cast<IInputField*>(toWindowComponent(field)), nullptr);
    delete button;
    delete field;
}
