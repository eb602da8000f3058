/*
 * Animates the menu's bird and the note that appears beside it, and counts how often the mouse
 * comes over it. init finds and hides the note and remembers its resting place. mouseEnter and
 * mouseLeave, reached by name through callFunction, only set frames, visibility and timers; step
 * then does the fading, sliding and counting frame by frame. Enough hovers within the counting
 * window start the menu sequence that switches zombie mode.
 */
#include "game/tarmol2/menu/tarmol2menubirdscript.h"

#include <cstring>

#include "base/menu/menu.h"
#include "base/scene/uvanim.h"
#include "game/tarmol2/rules/tarmol2gamescript.h"
#include "implementation/base/ilevel.h"
#include "implementation/base/iobject.h"
#include "implementation/base/irendercomponent.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/helpers.h"
#include "implementation/sound/isound.h"
#include "kernel/kerneltimer.h"
#include "script/nativestructcontainer.h"
#include "script/scriptsystem.h"

namespace {

using tRecord = cTarmol2MenuBirdScriptNativeStruct;

// Frame 0 shows the bird looking at the mouse, frame 1 the idle bird.
constexpr uint16_t FRAME_HOVERED = 0;
constexpr uint16_t FRAME_IDLE = 1;
// How far (in layout pixels per unit of fade left) the note slides in.
constexpr float NOTE_SLIDE = 8.0f;

void showFrame(IObject* object, uint16_t frame)
{
    if (!object) return;
    if (auto* uv = static_cast<cUvAnimComponent*>(object->getComponent(OBJECT_UVANIM_COMPONENT)))
        uv->setActiveFrame(frame);
}

IRenderComponent* renderOf(IObject* object)
{
    return object ? static_cast<IRenderComponent*>(object->getComponent(OBJECT_RENDER_COMPONENT)) : nullptr;
}

void playCue(const char* cue)
{
    if (ISound* sounds = kernelService<ISound>(ClassID::SOUND)) sounds->playSound(cue);
}

// Without a timer service the time step is zero, so the fade and the hover count stand still.
float frameTime()
{
    auto* timer = kernelService<cWin32KernelTimer>(ClassID::KERNEL_TIMER);
    return timer ? timer->getDeltaSeconds() : 0.0f;
}

} // namespace

cTarmol2MenuBirdScriptNativeStructDescription::cTarmol2MenuBirdScriptNativeStructDescription()
{
#define BIRD_MEMBER(field, type) NATIVE_STRUCT_MEMBER(cTarmol2MenuBirdScriptNativeStruct, field, type)
    BIRD_MEMBER(level, "ILevel*");
    BIRD_MEMBER(object, "IObject*");
    BIRD_MEMBER(noteObject, "IObject*");
    BIRD_MEMBER(achievementScriptComponent, "IScriptComponent*");
    BIRD_MEMBER(scaleTimer, "float");
    BIRD_MEMBER(noteScale, "float");
    BIRD_MEMBER(notePosition, "float[3]");
    BIRD_MEMBER(actionTimer, "float");
    BIRD_MEMBER(actionCounter, "uint32");
#undef BIRD_MEMBER
    // Accounts for any bytes the compiler adds after the last field, so the described size equals
    // sizeof.
    addTailPadding(sizeof(cTarmol2MenuBirdScriptNativeStruct));
}

void cTarmol2MenuBirdScript::init(IScriptEnvironment* environment)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!KCHECK(MODULE_GAME, "cTarmol2MenuBirdScript::init", stmp != NULL)) return;
    showFrame(stmp->object, FRAME_IDLE);
    // Stays null when there is no level or no such instance; the other methods test for that, and
    // the bird then works without a note.
    stmp->noteObject = stmp->level ? stmp->level->getInstanceByName("menu_note") : nullptr;
    if (!stmp->noteObject) return;
    stmp->level->hideObject(stmp->noteObject, 0);
    if (IRenderComponent* render = renderOf(stmp->noteObject)) {
        // The position is taken once, before any slide has moved the note. step sets each position
        // from this stored value, so offsets do not add up over repeated hovers.
        const float* world = render->getWorldMatrix();
        // Column-major: the translation is the fourth column.
        if (world) std::memcpy(stmp->notePosition, world + 12, sizeof(stmp->notePosition));
    }
}

void cTarmol2MenuBirdScript::step(IScriptEnvironment* environment)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!stmp) return;
    const float dt = frameTime();
    // A zero count means that no window is open, so time between visits to the bird is not
    // measured.
    if (stmp->actionCounter != 0) checkZombieSwitch(stmp, dt);
    if (stmp->scaleTimer > 0.0f && stmp->noteObject) {
        stmp->scaleTimer -= dt;
        // Clamping makes the last step use exactly s = 0, which leaves the note opaque and at its
        // resting place; after that this block no longer runs.
        if (stmp->scaleTimer < 0.0f) stmp->scaleTimer = 0.0f;
        // Runs from 1 down to 0. Halfway, at s = 0.5, the note has alpha 0.5 and sits 4 to the
        // side in x and 4 lower in y value than its resting place.
        const float s = stmp->scaleTimer / NOTE_FADE_TIME;
        if (IRenderComponent* render = renderOf(stmp->noteObject)) render->setColor(1.0f, 1.0f, 1.0f, 1.0f - s);
        if (ITransform* transform = stmp->noteObject->getTransform())
            transform->setPosition(Vector4(stmp->notePosition[0] + NOTE_SLIDE * s, stmp->notePosition[1] - NOTE_SLIDE * s,
                                           stmp->notePosition[2], 0.0f));
    }
}

int32_t cTarmol2MenuBirdScript::callFunction(IScriptEnvironment* environment, const char* name, const char* text)
{
    (void)text;
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!stmp || !name) return 0;
    if (std::strcmp(name, "mouseEnter") == 0) {
        mouseEnter(stmp);
        return 1;
    }
    if (std::strcmp(name, "mouseLeave") == 0) {
        mouseLeave(stmp);
        return 1;
    }
    return 0;
}

void cTarmol2MenuBirdScript::mouseEnter(tRecord* stmp)
{
    showFrame(stmp->object, FRAME_HOVERED);
    if (stmp->noteObject && stmp->level) stmp->level->showObject(stmp->noteObject, 0);
    // The first hover also opens the counting window, since step adds time only while this is not
    // zero.
    ++stmp->actionCounter;
    // Entering again restarts the fade from the beginning, even if the last one had not finished.
    stmp->scaleTimer = NOTE_FADE_TIME;
    playCue(cTarmol2GameScript::isZombieMode() ? "Zombie" : "bird");
}

void cTarmol2MenuBirdScript::mouseLeave(tRecord* stmp)
{
    showFrame(stmp->object, FRAME_IDLE);
    if (!stmp->noteObject) return;
    if (stmp->level) stmp->level->hideObject(stmp->noteObject, 0);
    // Ends a running fade, so step stops moving the hidden note.
    stmp->scaleTimer = 0.0f;
}

// Judges the hover rate once per window. The window starts with the first hover, and both counters
// are cleared whatever the result, so hovers never carry over into the next one.
void cTarmol2MenuBirdScript::checkZombieSwitch(tRecord* stmp, float dt)
{
    stmp->actionTimer += dt;
    if (stmp->actionTimer < COUNTING_WINDOW) return;
    // Uses the time really passed, which can exceed the window by part of a frame: 6 hovers in 4
    // seconds count as 90 per minute.
    if (float(stmp->actionCounter) / stmp->actionTimer * 60.0f >= HOVERS_PER_MINUTE) {
        if (auto* menu = kernelService<cMenu>(ClassID::MENU)) menu->runCommand("runSequence", "'switchZombieMode'");
        playCue("bird_zombie");
    }
    stmp->actionCounter = 0;
    stmp->actionTimer = 0.0f;
}

// Returns true only if both the record and the script were newly registered. A record name already
// in use makes the result false, but the script is still registered.
bool registerTarmol2MenuBirdScript(cScriptSystem* scripts, cNativeStructContainer* structs)
{
    const char* method = "registerTarmol2MenuBirdScript";
    if (!KCHECK(MODULE_GAME, method, scripts != NULL && structs != NULL)) return false;
    bool complete = true;
    if (!structs->getStruct(cTarmol2MenuBirdScript::RECORD_NAME)) {
        auto* description = new (std::nothrow) cTarmol2MenuBirdScriptNativeStructDescription();
        if (description) structs->registerStruct(description, cTarmol2MenuBirdScript::RECORD_NAME);
        // Looking the name up again shows whether the container took the description. If not, it
        // still belongs to this function and is deleted here.
        if (!description || structs->getStruct(cTarmol2MenuBirdScript::RECORD_NAME) != description) {
            delete description;
            complete = false;
        }
    } else {
        complete = false;
    }
    auto* resource = new (std::nothrow) cTarmol2MenuBirdScriptResource();
    // A resource without a script counts as a failed allocation too. A record registered above
    // stays registered in that case.
    if (!resource || !resource->getScript()) {
        delete resource;
        KLOG_ERR(MODULE_GAME, method, "out of memory for <%s>", cTarmol2MenuBirdScript::SCRIPT_NAME);
        return false;
    }
    scripts->registerScriptResource(resource, cTarmol2MenuBirdScript::SCRIPT_NAME);
    // A name taken by another resource leaves ours unowned.
    if (scripts->getScriptResource(cTarmol2MenuBirdScript::SCRIPT_NAME) != resource) {
        delete resource;
        complete = false;
    }
    return complete;
}
