#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/level/level.h"
#include "base/menu/menu.h"
#include "base/object/object.h"
#include "base/scene/transform.h"
#include "base/scene/uvanim.h"
#include "game/tarmol2/rules/tarmol2gamescript.h"
#include "game/tarmol2/menu/tarmol2menubirdscript.h"
#include "implementation/base/nodestate.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/sound/isound.h"
#include "kernel/kerneltimer.h"
#include "render/rendercomponent.h"
#include "script/nativestructcontainer.h"
#include "script/scriptenvironment.h"
#include "script/scriptsystem.h"
#include "support/logcapture.h"
#include "support/nullsound.h"

namespace {

using tRecord = cTarmol2MenuBirdScriptNativeStruct;

// Keeps the cue names in playing order, so a test can check the first, the last or the number of
// sounds.
class cCueRecorder : public cNullSound {
public:
    void playSound(const char* cue) override { played.push_back(cue); }
    std::vector<std::string> played;
};

class cStepTimer : public cWin32KernelTimer {
public:
    float getDeltaSeconds() override { return step; }
    // Seconds that each script step sees. Tests change it between steps to land on a chosen
    // moment.
    float step = 0.1f;
};

// Records the commands the bird sends instead of running menu sequences.
class cCommandMenu : public cMenu {
public:
    // Name and parameters are joined with one blank, so a test can compare the whole command as a
    // single string.
    int32_t runCommand(const char* name, const char* parameters) override
    {
        commands.push_back(std::string(name) + " " + parameters);
        return 1;
    }
    std::vector<std::string> commands;
};

// The menu level: one note instance and a record of what was hidden or shown.
class cNoteLevel : public cLevel {
public:
    // Answers to the name "menu_note" alone, and gives null for that too once a test clears note.
    IObject* getInstanceByName(const char* name) override
    {
        return note && std::string(name) == "menu_note" ? note : nullptr;
    }
    void hideObject(IObject* object, int32_t recursive) override
    {
        visible = false;
        EXPECT_EQ(object, note);
        EXPECT_EQ(recursive, 0);
    }
    void showObject(IObject* object, int32_t recursive) override
    {
        visible = true;
        EXPECT_EQ(object, note);
        EXPECT_EQ(recursive, 0);
    }
    IObject* note = nullptr;
    // Starts true so that the hiding done by init shows up as a change.
    bool visible = true;
};

class cFrameRecorder : public cUvAnimComponent {
public:
    // Recorded without calling the base class. An empty list therefore proves that the script set
    // no frame at all.
    void setActiveFrame(uint16_t frame) override { frames.push_back(frame); }
    std::vector<uint16_t> frames;
};

// The query is a plain function pointer and cannot carry state, hence a variable at this level. It
// outlives each test, so the fixture's constructor resets it.
bool zombieMode = false;
bool queryZombieMode() { return zombieMode; }

class Tarmol2MenuBird : public testing::Test {
protected:
    Tarmol2MenuBird()
    {
        // The order matters: context first, then factories and services, then registration, and
        // the environment last, since it is created from the registered script.
        createKernelContext();
        setKernelFactory(ClassID::SCRIPT_ENVIRONMENT, createScriptEnvironment);
        setKernelFactory(ClassID::TRANSFORM, createTransform);
        setKernelService(ClassID::NATIVE_STRUCT_CONTAINER, &structs);
        setKernelService(ClassID::SCRIPT_SYSTEM, &scripts);
        setKernelService(ClassID::KERNEL_TIMER, &timer);
        setKernelService(ClassID::SOUND, &sound);
        setKernelService(ClassID::MENU, &menu);
        zombieMode = false;
        cTarmol2GameScript::setZombieModeQuery(queryZombieMode);
        EXPECT_TRUE(registerTarmol2MenuBirdScript(&scripts, &structs));
        script = scripts.getScriptResource(cTarmol2MenuBirdScript::SCRIPT_NAME)->getScript();
        env = script->createEnvironment();
        r = static_cast<tRecord*>(env->getParameter(cTarmol2MenuBirdScript::RECORD_NAME));
        // Made once the transform factory is in place; they own their transforms.
        bird = new cObject();
        note = new cObject();
        note->setComponent(OBJECT_RENDER_COMPONENT, &noteRender);
        // Elements 12 to 14 are the matrix's translation. init reads the note's resting place from
        // here.
        float* world = noteRender.getWorldMatrix();
        world[12] = 100.0f;
        world[13] = 200.0f;
        world[14] = 3.0f;
        bird->setComponent(OBJECT_UVANIM_COMPONENT, &uv);
        level.note = note;
        // The record is filled by hand, and init is left to each test so that it can take parts
        // away beforehand.
        r->level = &level;
        r->object = bird;
    }
    ~Tarmol2MenuBird() override
    {
        // Both components are members of the fixture, not heap objects, so they are taken off
        // before the two objects are deleted.
        note->detachComponent(OBJECT_RENDER_COMPONENT);
        bird->detachComponent(OBJECT_UVANIM_COMPONENT);
        // The components must stop following the objects that go first.
        uv.setObject(nullptr);
        noteRender.setObject(nullptr);
        delete bird;
        delete note;
        script->destroyEnvironment(env);
        cTarmol2GameScript::setZombieModeQuery(nullptr);
        for (ClassID id : {ClassID::SOUND, ClassID::MENU, ClassID::KERNEL_TIMER, ClassID::SCRIPT_SYSTEM,
                           ClassID::NATIVE_STRUCT_CONTAINER})
            setKernelService(id, nullptr);
        destroyKernelContext();
    }
    // Reads the note's own transform, where the fade writes, and not the render component's world
    // matrix, where init found the resting place.
    Vector4 notePlace() { return static_cast<cTransform*>(note->getTransform())->getLocalMatrix().getTranslation(); }
    // Sends n hovers with no step between them, so no time passes while they are counted.
    void hover(uint32_t n)
    {
        for (uint32_t i = 0; i < n; ++i) EXPECT_EQ(script->callFunction(env, "mouseEnter", ""), 1);
    }

    cNativeStructContainer structs;
    cScriptSystem scripts;
    cStepTimer timer;
    cCueRecorder sound;
    cCommandMenu menu;
    cNoteLevel level;
    cRenderComponent noteRender;
    cFrameRecorder uv;
    cObject* bird = nullptr;
    cObject* note = nullptr;
    IScript* script = nullptr;
    IScriptEnvironment* env = nullptr;
    tRecord* r = nullptr;
};

TEST_F(Tarmol2MenuBird, RegistersItsStructAndResourceOnce)
{
    INativeStruct* description = structs.getStruct(cTarmol2MenuBirdScript::RECORD_NAME);
    ASSERT_NE(description, nullptr);
    // The record is reached by casting an untyped pointer, so the described size has to match the
    // C++ struct.
    EXPECT_EQ(description->getStructSize(), sizeof(tRecord));
    IScriptResource* resource = scripts.getScriptResource("tarmol2MenuBirdScript");
    EXPECT_EQ(resource->getResourceType(), 0);
    EXPECT_EQ(script->getNumBlockers(), 0u);
    EXPECT_EQ(script->getDependent(0), 4);
    EXPECT_FALSE(script->isDisabled());
    LogScope log;
    // A second registration is turned down and leaves the first resource and description in place,
    // so environments made from them keep working.
    EXPECT_FALSE(registerTarmol2MenuBirdScript(&scripts, &structs));
    EXPECT_EQ(scripts.getScriptResource("tarmol2MenuBirdScript"), resource);
    EXPECT_EQ(structs.getStruct(cTarmol2MenuBirdScript::RECORD_NAME), description);
    EXPECT_FALSE(registerTarmol2MenuBirdScript(nullptr, &structs));
}

TEST_F(Tarmol2MenuBird, InitHidesTheNoteAndHoverFadesItInFromTheOffset)
{
    script->init(env);
    EXPECT_EQ(r->noteObject, note);
    EXPECT_FALSE(level.visible);
    EXPECT_FLOAT_EQ(r->notePosition[0], 100.0f);
    EXPECT_FLOAT_EQ(r->notePosition[1], 200.0f);
    EXPECT_FLOAT_EQ(r->notePosition[2], 3.0f);
    // Frame 1 is the bird at rest and frame 0 the bird under the mouse. The assertion also guards
    // the back() calls below against an empty list.
    ASSERT_EQ(uv.frames, std::vector<uint16_t>{1});

    hover(1);
    EXPECT_TRUE(level.visible);
    EXPECT_EQ(uv.frames.back(), 0);
    EXPECT_FLOAT_EQ(r->scaleTimer, 0.25f);
    EXPECT_EQ(sound.played, std::vector<std::string>{"bird"});

    timer.step = 0.05f;
    script->step(env);
    // s = 0.2 / 0.25 = 0.8: 80 % of the way out, 20 % opaque.
    EXPECT_NEAR(noteRender.getColor()->w, 0.2f, 1e-5f);
    // The full offset is 8 to the right and 8 down in y, so at 0.8 it is 6.4 each way.
    EXPECT_NEAR(notePlace().x, 100.0f + 6.4f, 1e-4f);
    EXPECT_NEAR(notePlace().y, 200.0f - 6.4f, 1e-4f);
    EXPECT_FLOAT_EQ(notePlace().z, 3.0f);
    // Far longer than the 0.2 seconds left. The timer must stop at zero, or the note would slide
    // past its resting place.
    timer.step = 1.0f;
    script->step(env);
    EXPECT_FLOAT_EQ(r->scaleTimer, 0.0f);
    EXPECT_FLOAT_EQ(noteRender.getColor()->w, 1.0f);
    EXPECT_FLOAT_EQ(notePlace().x, 100.0f);
    EXPECT_FLOAT_EQ(notePlace().y, 200.0f);
}

TEST_F(Tarmol2MenuBird, LeavingHidesTheNoteAtOnceAndTheNextHoverRestartsTheFade)
{
    script->init(env);
    hover(1);
    timer.step = 0.1f;
    script->step(env);
    EXPECT_EQ(script->callFunction(env, "mouseLeave", ""), 1);
    EXPECT_FALSE(level.visible);
    EXPECT_FLOAT_EQ(r->scaleTimer, 0.0f);
    EXPECT_EQ(uv.frames.back(), 1);
    const Vector4 before = notePlace();
    script->step(env); // a stopped fade moves nothing
    EXPECT_FLOAT_EQ(notePlace().x, before.x);
    hover(1);
    // With no time passing the fade sits at its very start: full offset of 8 and alpha 0. A timer
    // left over from the first hover would give other numbers.
    timer.step = 0.0f;
    script->step(env);
    EXPECT_FLOAT_EQ(noteRender.getColor()->w, 0.0f);
    EXPECT_FLOAT_EQ(notePlace().x, 108.0f);
    EXPECT_FLOAT_EQ(notePlace().y, 192.0f);
}

TEST_F(Tarmol2MenuBird, TwentyHoversInAFourSecondWindowSwitchZombieModeNineteenDoNot)
{
    script->init(env);
    timer.step = 0.5f; // exact in binary: eight steps close the window at 4 s
    struct tCase {
        uint32_t hovers;
        bool switches;
    };
    // Both cases run on the same record, so the first also proves that closing a window clears the
    // count for the next.
    for (const tCase c : {tCase{19, false}, tCase{20, true}}) {
        menu.commands.clear();
        sound.played.clear();
        hover(c.hovers);
        // Seven steps reach 3.5 seconds, so the count must still stand; the eighth, below, closes
        // the window.
        for (int i = 0; i < 7; ++i) script->step(env);
        EXPECT_EQ(r->actionCounter, c.hovers) << c.hovers;
        script->step(env);
        EXPECT_EQ(r->actionCounter, 0u) << c.hovers;
        EXPECT_FLOAT_EQ(r->actionTimer, 0.0f);
        if (c.switches) {
            EXPECT_EQ(menu.commands, std::vector<std::string>{"runSequence 'switchZombieMode'"});
            EXPECT_EQ(sound.played.back(), "bird_zombie");
        } else {
            EXPECT_TRUE(menu.commands.empty());
            EXPECT_EQ(sound.played.back(), "bird");
        }
    }
    // Without hovers the window never opens.
    for (int i = 0; i < 20; ++i) script->step(env);
    EXPECT_FLOAT_EQ(r->actionTimer, 0.0f);
}

TEST_F(Tarmol2MenuBird, InZombieModeAHoverPlaysZombieAndTheSwitchBackStillSounds)
{
    zombieMode = true;
    script->init(env);
    timer.step = 0.5f;
    hover(20);
    // The hover sound depends on the mode: "Zombie" here, "bird" otherwise. The switch sound
    // "bird_zombie" is the same in both directions.
    EXPECT_EQ(sound.played.front(), "Zombie");
    EXPECT_EQ(sound.played.size(), 20u);
    for (int i = 0; i < 8; ++i) script->step(env);
    EXPECT_EQ(menu.commands.size(), 1u);
    EXPECT_EQ(sound.played.back(), "bird_zombie");
}

TEST_F(Tarmol2MenuBird, MissingNoteSoundAndUvAnimationAreSkippedButCountingGoesOn)
{
    // Taken away before init, because init is where the script looks the note up.
    level.note = nullptr;
    bird->detachComponent(OBJECT_UVANIM_COMPONENT);
    setKernelService(ClassID::SOUND, nullptr);
    script->init(env);
    EXPECT_EQ(r->noteObject, nullptr);
    timer.step = 0.5f;
    hover(20);
    // The fade timer starts even with no note to move, so the code that steps it has to cope with
    // a null noteObject.
    EXPECT_FLOAT_EQ(r->scaleTimer, 0.25f);
    EXPECT_EQ(script->callFunction(env, "mouseLeave", ""), 1);
    for (int i = 0; i < 8; ++i) script->step(env);
    EXPECT_EQ(menu.commands.size(), 1u);
    EXPECT_TRUE(uv.frames.empty());
    EXPECT_TRUE(sound.played.empty());
}

TEST_F(Tarmol2MenuBird, OtherNamesAnswerZeroAndChangeNothing)
{
    script->init(env);
    // Names must match exactly: another case or a trailing blank makes them unknown.
    for (const char* name : {"mouseClick", "MouseEnter", "mouseEnter ", ""})
        EXPECT_EQ(script->callFunction(env, name, "x"), 0) << name;
    EXPECT_EQ(r->actionCounter, 0u);
    EXPECT_FALSE(level.visible);
    EXPECT_TRUE(sound.played.empty());
}

} // namespace
