/*
 * Drives the character control script with fakes for the skin animation and the character physics.
 * Each test sets the current clip, the wall values and the keys, calls resolve, and compares the
 * requested clip, the step offset and the velocity that come out. Nothing advances by itself
 * between two resolve calls, so a test moves the state on by hand.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/object/object.h"
#include "base/scene/skinanim.h"
#include "game/plof/plofcharactercontrolscriptscomponent.h"
#include "game/plof/plofscripts.h"
#include "implementation/kernel/iinput.h"
#include "implementation/kernel/kernelcontext.h"
#include "physics/physx/ncharacterphysicscomponent.h"
#include "script/scriptenvironment.h"

namespace {

// current is what the script is told is playing, played is what it asked for. playAnimation leaves
// current alone, so a request does not take effect until the test copies it over.
class cFakeSkin : public cSkinAnimComponent {
public:
    const char* getActiveAnimation(uint8_t* end) override
    {
        if (end) *end = atEnd;
        // An empty name is reported as null, meaning no active clip.
        return current.empty() ? nullptr : current.c_str();
    }
    void playAnimation(const char* name, float queue, uint8_t loopOn) override
    {
        played = name;
        switchValue = queue;
        loop = loopOn;
    }
    float getRootVelocity(uint8_t) override { return rootSpeed; }

    std::string current, played;
    // loop starts at 9, which is neither of the expected values 0 and 1, so a missing
    // playAnimation call cannot pass unnoticed.
    uint8_t atEnd = 0, loop = 9;
    float switchValue = 9.0f, rootSpeed = 2.0f;
};

class cFakeWalker : public cNCharacterPhysicsComponent {
public:
    void move(const Vector3& velocity) override { moved = velocity; }
    // Starts at -1 so that an expected velocity of 0 proves move was really called.
    Vector3 moved{-1, -1, -1};
};

class CharacterControl : public testing::Test {
protected:
    CharacterControl()
    {
        createKernelContext();
        // Registered before the component is wired up, because its script environment is made
        // through this factory.
        setKernelFactory(ClassID::SCRIPT_ENVIRONMENT, createScriptEnvironment);
        object.setComponent(OBJECT_SKINANIM_COMPONENT, skin);
        component.setResource(&resource);
        component.setObject(&object);
        component.setCharacterPhysics(&walker);
    }
    ~CharacterControl() override
    {
        // The skin is deleted here while object is destroyed only after this body, so it is
        // detached first to leave no dangling component.
        object.detachComponent(OBJECT_SKINANIM_COMPONENT);
        delete skin;
        destroyKernelContext();
    }
    // Refers to the live script parameter, so it serves both to set inputs and to read results.
    // The name must exist and hold a float.
    float& f(const char* name) { return *static_cast<float*>(component.getEnvironment()->getParameter(name)); }
    // Goes straight to the script's input component. A key stays down over later resolve calls
    // until its up event is sent.
    void key(uint16_t index, bool down)
    {
        static_cast<cPlofCharacterControlScript*>(resource.getScript())
            ->getInputComponent()
            ->handleKeyevent(index, down ? KEY_PRESSED : KEY_UP);
    }

    cObject object;
    cPlofCharacterControlScriptResource resource;
    cFakeSkin* skin = new cFakeSkin();
    cFakeWalker walker;
    cCharacterControlScriptComponent component;
};

// The values are the key indexes passed to handleKeyevent, W being 0 and E being 7, so the order
// must not change.
enum { W, S, A, D, MOUSE_X, MOUSE_Y, SPACE, E };

} // namespace

TEST_F(CharacterControl, AcceleratingWalksThroughTheRunStates)
{
    // Far enough from a wall that walking is not replaced by a jump or climb.
    f("distanceToWall") = 50.0f;
    struct Case {
        const char* current;
        const char* requested;
        uint8_t loop;
    } cases[] = {
        {"idle", "idle-to-run", 0},
        {"idle-to-run", "run-start", 0},
        {"run-start", "move-forward", 0},
        {"move-forward", "move-forward", 1},
    };
    key(W, true);
    for (const Case& c : cases) {
        // Feeds the previous request back as the current clip: idle asks for idle-to-run, which
        // the next row then reports as playing. Only move-forward following itself is looped.
        skin->current = c.current;
        component.resolve();
        EXPECT_EQ(skin->played, c.requested) << c.current;
        EXPECT_EQ(skin->loop, c.loop) << c.current;
    }
    // The camera looks along +z: the character goes there at the root speed.
    EXPECT_NEAR(walker.moved.z, 2.0f, 1e-3f); // normalised by the approximate reciprocal root
    EXPECT_FLOAT_EQ(walker.moved.x, 0.0f);
    EXPECT_FLOAT_EQ(f("stepOffset"), 0.1f);
}

TEST_F(CharacterControl, WallProbesStartJumpsClimbsAndKneels)
{
    skin->current = "idle";
    f("distanceToWall") = 3.0f;
    f("wallHeight") = 0.5f;
    component.resolve();
    EXPECT_EQ(skin->played, "jump");
    EXPECT_FLOAT_EQ(f("stepOffset"), 0.8f);

    key(E, true); // kneeling instead of jumping, since the wall is close
    component.resolve();
    EXPECT_EQ(skin->played, "kneel");
    EXPECT_FLOAT_EQ(f("stepOffset"), 0.0f);
    // Released so that the next case depends on the wall values alone.
    key(E, false);

    f("distanceToWall") = 5.0f;
    f("wallHeight") = 2.0f;
    component.resolve();
    EXPECT_EQ(skin->played, "climb");
    EXPECT_FLOAT_EQ(f("stepOffset"), 2.1f);

    skin->current = "kneel";
    // The clip has finished, so kneel passes into the looping on-kneel although the wall values
    // are still those of the climb.
    skin->atEnd = 1;
    component.resolve();
    EXPECT_EQ(skin->played, "on-kneel");
    EXPECT_EQ(skin->loop, 1);
}

TEST_F(CharacterControl, BrokenRootMotionMovesNothing)
{
    skin->current = "move-backward";
    f("distanceToWall") = 50.0f;
    key(S, true);
    // At -150 the clip is still requested but the velocity is zeroed, whereas the -3 below is used
    // by its size and gives 3.
    skin->rootSpeed = -150.0f;
    component.resolve();
    EXPECT_EQ(skin->played, "move-backward");
    EXPECT_FLOAT_EQ(walker.moved.z, 0.0f);
    skin->rootSpeed = -3.0f;
    component.resolve();
    EXPECT_NEAR(walker.moved.z, 3.0f, 1e-3f); // along the camera's forward even when walking back
}
