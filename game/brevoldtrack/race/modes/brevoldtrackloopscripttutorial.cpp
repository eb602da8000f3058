/*
 * Runs the driving tutorial as a small state machine kept in the mode's record: tutorialID is the
 * step, waitingForMessage says a box is still due, and idleTimer and messageTimer pace boxes and
 * hints. stepGameMode runs each frame, advances the race clocks and hands over to lesson, which
 * shows boxes, switches scoring kinds on and off, and brings props or the opponent in. Car slot 0
 * is the player and slot 1 the opponent throughout. reset gives the state without props, opponent
 * or scoring that both init and restart start from, and the clocks stand still until startGameMode
 * is called. Most state is reached by field name through script environments, so the strings must
 * match the records' field names exactly.
 */
#include "game/brevoldtrack/race/modes/brevoldtrackloopscripttutorial.h"

#include <cfloat>
#include <cstdio>
#include <cstring>

#include "game/brevoldtrack/brevoldtrack.h"
#include "game/brevoldtrack/hud/brevoldtrackmessageboxscript.h"
#include "game/brevoldtrack/records/brevoldtrackeffectdata.h"
#include "game/brevoldtrack/records/brevoldtrackfields.h"
#include "game/brevoldtrack/race/brevoldtrackgps.h"
#include "game/brevoldtrack/records/brevoldtrackloopscriptmodedata.h"
#include "game/brevoldtrack/race/modes/brevoldtrackloopscripttimedmodes.h"
#include "game/brevoldtrack/race/brevoldtrackpause.h"
#include "game/brevoldtrack/profile/brevoldtrackprofile.h"
#include "game/brevoldtrack/records/brevoldtrackscriptdata.h"
#include "implementation/base/igraph.h"
#include "implementation/base/ilevel.h"
#include "implementation/base/iobject.h"
#include "implementation/base/irendercomponent.h"
#include "implementation/kernel/iinput.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/physics/icarphysicscomponent.h"
#include "implementation/physics/iphysics.h"
#include "implementation/physics/iphysicscomponent.h"
#include "implementation/render/irender.h"
#include "implementation/script/iscriptcomponent.h"

using namespace brevoldfields;
using namespace brevoldmodes;

namespace {

using tTutorial = tBrevoldTrackLoopScriptTutorialRecord;
// The name the mode's record is created under and looked up by; the race-mode table takes it from
// the same description, so both sides reach one record.
const char* const TUTORIAL = cBrevoldTrackLoopScriptTutorialNativeStructDescription::STRUCT_NAME;
const char* const METHOD = "cBrevoldTrackLoopScriptTutorial";
const char* const DYNAMIC_GROUP = "dynamic";
const char* const SIMBLOCK_STRUCT = cBrevoldTrackSimblockLightScriptNativeStruct::STRUCT_NAME;
const char* const DYNAMIC_OBJECT_STRUCT = cBrevoldTrackDynamicObjectControlScriptNativeStruct::STRUCT_NAME;
constexpr uint16_t GROUP_VISIBLE_PROP = 7;
constexpr uint16_t GROUP_PASS_THROUGH = 9;
constexpr uint16_t GROUP_OUT = 0;
constexpr uint16_t GROUP_AI_CAR = 3;
// Counted from the player's next map point, not from the car itself, so the opponent lands at the
// sixth node after that point.
constexpr uint32_t NODES_AHEAD = 6;
// These limits are compared with sums of frameTime(), or with the player's race time in the case
// of the first message.
constexpr float IDLE_BEFORE_MESSAGE = 1.0f;
constexpr float IDLE_BEFORE_HINT = 10.0f;
constexpr float MESSAGE_BEFORE_HINT = 5.0f;
constexpr float FIRST_MESSAGE_AFTER = 3.0f;

// The box's record is read as itself: its flags are single bytes, which the
// by-name int access would refuse.
cBrevoldTrackMessageBoxScriptNativeStruct* messageBox(const tTutorial* m)
{
    // Each link of the chain may be null, and a null result means there is no box, which callers
    // have to handle.
    IScriptEnvironment* environment =
        m && m->messageBoxScriptComponent ? m->messageBoxScriptComponent->getEnvironment() : nullptr;
    return environment ? cBrevoldTrackMessageBoxScript::getRecord(environment) : nullptr;
}

// No box counts as a closed one: the lessons go on without their texts.
bool boxClosed(const tTutorial* m)
{
    const cBrevoldTrackMessageBoxScriptNativeStruct* box = messageBox(m);
    return !box || box->visible == 0;
}

// Adds the running score to the banked one, so a lesson can pass in the middle of a drift: 400
// running and 600 accumulated make the 1000 needed. Steps without a score of their own give 0.
float lessonScore(IScriptEnvironment* scoring, uint8_t step)
{
    switch (step) {
    case 2: return getFloat(scoring, "tmpDriftScores") + getFloat(scoring, "accumulatedDriftingScore");
    case 4: return getFloat(scoring, "tmpItemScores") + getFloat(scoring, "accumulatedItemScore");
    case 6: return getFloat(scoring, "tmpDraftScore") + getFloat(scoring, "accumulatedDraftingScore");
    default: return 0.0f;
    }
}

const char* nitroKeyName(IScriptEnvironment* scoring)
{
    // The cast turns a negative code into a huge one, so the single test against 512 turns away
    // both ends before the code is narrowed to 16 bits.
    const uint32_t code = uint32_t(getInt(scoring, "nitroKeyCode"));
    const char* name = code < 512 ? IInput::getKeyName(uint16_t(code)) : nullptr;
    // Never null, because the result goes straight into a %s conversion.
    return name ? name : "";
}

// Takes only the even steps 2 to 8. Step 8 has its own text and returns early; the others pick
// their line with step / 2 - 1, so 2, 4 and 6 give 0, 1 and 2, and any other step would read
// outside the list.
void hint(char* out, uint32_t size, uint8_t step, IScriptEnvironment* scoring)
{
    static const char* const lessons[] = {"Try to drift at least %.0f scores total.",
                                          "Try to hit the objects on the road to score %.0f total points or more.",
                                          "Try to stay behind your opponent for at least %.0f total draft score."};
    if (step == 8) {
        char text[160];
        std::snprintf(text, sizeof(text), "Hold '%s' to use nitro!", nitroKeyName(scoring));
        // The localised text is printed through "%s" and not used as a format itself, so a percent
        // sign in it is copied as it is.
        std::snprintf(out, size, "%s", localised(text));
        return;
    }
    char text[160];
    std::snprintf(text, sizeof(text), localisedFormat(lessons[step / 2 - 1], "f"),
                  double(cBrevoldTrackLoopScriptTutorial::LESSON_SCORE));
    std::snprintf(out, size, "%s", localised(text));
}

void setScoring(IScriptEnvironment* scoring, const char* kind, int32_t on) { setInt(scoring, kind, on); }

// The yes/no window's callbacks live in a heap array its record points to.
void askYesNo(cBrevoldTrackLoopScriptStruct* race)
{
    // Without a window nothing is asked and nothing else is changed here.
    IScriptEnvironment* window =
        race->yesNoWindowScriptComponent ? race->yesNoWindowScriptComponent->getEnvironment() : nullptr;
    if (!window) return;
    using tCallback = void (*)(void*);
    if (auto* callbacks = static_cast<tCallback*>(getPointer(window, "buttonCallbacks"))) {
        callbacks[0] = onTutorialFinish;
        callbacks[1] = onPauseWindowResume;
    }
    // Both button ids are set to 1, the index at which the resume callback was stored above; index
    // 0 holds the one that finishes the tutorial.
    setInt(window, "activeButtonId", 1);
    setInt(window, "visible", 1);
    setInt(window, "escActiveButtonId", 1);
    setInt(window, "tutorialRaceQuestion", 1);
}

void emptyArray(IScript::tArray* array)
{
    // Only the count goes to zero; the storage and its capacity stay for the next entries.
    if (array) array->count = 0;
}

} // namespace

namespace brevoldmodes {

// Goes through the race's collided objects, clears each one's touched flag in the scoring of every
// car, and only then empties the lists. With showAgain false the objects' render state is left
// alone, which setDynamicGroupVisible relies on when it has just hidden them.
void clearCollidedObjects(cBrevoldTrackLoopScriptStruct* race, bool showAgain)
{
    if (!race) return;
    IScript::tArray& collided = race->collidedObjectArray;
    // The walk stops at the smaller of count and capacity, and does not start when the elements
    // are too small to hold an object pointer.
    for (uint32_t i = 0;
         collided.data && collided.elementSize >= sizeof(IObject*) && i < collided.count && i < collided.capacity;
         ++i) {
        IObject* object = nullptr;
        // The stride is known only at run time, so the pointer is copied out of the element's
        // first bytes instead of indexing a typed array.
        std::memcpy(&object, static_cast<const uint8_t*>(collided.data) + size_t(i) * collided.elementSize,
                    sizeof(object));
        if (!object) continue;
        if (showAgain)
            if (auto* render = dynamic_cast<IRenderComponent*>(object->getComponent(OBJECT_RENDER_COMPONENT)))
                render->setHidden(false);
        for (void* record : race->carControlScriptNativeStructs) {
            tCar car{record};
            IScriptEnvironment* scoring = car ? car.scoring() : nullptr;
            if (!scoring) continue;
            // The item tables are two-level: nItem kinds, with counts[j] instances of kind j. With
            // counts of 3 and 2, the second kind's flags are touched[1][0] and touched[1][1].
            // Objects are matched by address.
            const int32_t nItem = getInt(scoring, "nItem");
            auto* counts = static_cast<int32_t*>(getPointer(scoring, "nItemInstances"));
            auto** lists = static_cast<IObject***>(getPointer(scoring, "itemInstances"));
            auto** touched = static_cast<bool**>(getPointer(scoring, "itemTouched"));
            for (int32_t j = 0; counts && lists && touched && j < nItem; ++j)
                for (int32_t k = 0; k < counts[j]; ++k)
                    if (lists[j][k] == object) touched[j][k] = false;
        }
    }
    // This has to follow the walk, which reads the first of these lists.
    emptyArray(&race->collidedObjectArray);
    emptyArray(&race->objectCollisionTimeArray);
    for (const char* name : {"collidedObjectArray", "objectCollisionTimeArray", "objectPathModifyTimeArray"}) {
        // The member is treated as an array only when the record has it and it is large enough, so
        // a record without one of these names is passed over.
        uint32_t size = 0;
        void* at = memberAddress(DYNAMIC_OBJECT_STRUCT, race->dynamicObjectNativeStruct, name, &size);
        if (at && size >= sizeof(IScript::tArray)) emptyArray(static_cast<IScript::tArray*>(at));
    }
}

} // namespace brevoldmodes

void cBrevoldTrackLoopScriptTutorial::createGameModeNativeStruct(IScriptEnvironment* environment)
{
    createModeRecord(environment, TUTORIAL, sizeof(tTutorial));
}

// Leaves tutorialID and the two timers alone. Restart sets the step itself, step 0 looks only at
// the race time, and the idle timer is zeroed when that step ends.
void cBrevoldTrackLoopScriptTutorial::reset(IScriptEnvironment* environment)
{
    cBrevoldTrackLoopScriptStruct* race = getRaceState(environment);
    auto* m = modeRecord<tTutorial>(environment, TUTORIAL);
    if (!race || !m) return;
    for (float& time : race->raceTimes) time = 0.0f;
    for (void* record : m->carControlScriptNativeStructs) {
        tCar car{record};
        IScriptEnvironment* scoring = car ? car.scoring() : nullptr;
        for (const char* kind : {"isSpeedScoreEnabled", "isDriftScoreEnabled", "isDraftScoreEnabled", "isItemScoreEnabled"})
            setScoring(scoring, kind, 0);
        // Set to 1 here and back to 0 when step 7 shows its box, so the nitro test of step 8 sees
        // only nitro used after that point.
        setInt(scoring, "nitroUsed", 1);
    }
    for (const char* field : {"visible", "nPlayerEntry", "calculateFinalTimeState", "timeBonusAdded"})
        setMemberInt(SUMMARY_STRUCT, race->summaryScreenData, field, 0);
    // Hiding the props also clears the collided-object lists, so a restart in the middle of the
    // item lesson keeps no touched flags for the objects on them.
    setDynamicGroupVisible(environment, false);
    setAIVisible(environment, false);
    m->waitingForMessage = 1;
}

void cBrevoldTrackLoopScriptTutorial::initGameMode(IScriptEnvironment* environment)
{
    // Cleared here but not on restart, which keeps the missing-box message to one for each
    // initialisation.
    noBoxLogged = false;
    loggedHundreds = 0;
    reset(environment);
}

void cBrevoldTrackLoopScriptTutorial::startGameMode(IScriptEnvironment* environment)
{
    // Opens the gate for the race clocks in stepGameMode. Step 0 waits for the player's clock to
    // pass 3, so no lesson begins before this call.
    if (auto* m = modeRecord<tTutorial>(environment, TUTORIAL)) m->raceStarted = 1;
}

void cBrevoldTrackLoopScriptTutorial::restartGameMode(IScriptEnvironment* environment)
{
    auto* m = modeRecord<tTutorial>(environment, TUTORIAL);
    if (!m) return;
    // The cars first, then the reset that hides the opponent again: the other
    // way round would wake the hidden opponent as an unfinished car.
    for (uint32_t i = 0; i < NUM_LOOP_MODE_CARS; ++i) {
        tCar car{m->carControlScriptNativeStructs[i]};
        if (!car) continue;
        // The opponent's aiControl is not touched in this loop, as reset switches it off when it
        // hides that car; only the player's needs clearing here.
        car.setI("aiDrive", 0);
        // A car whose finished value is 100 keeps it; any other value goes back to 0.
        if (car.i("finished") != 100) car.setI("finished", 0);
        setInt(car.effect(), "damageCar", 2);
        if (i == 0) car.setI("aiControl", 0);
    }
    reset(environment);
    // Stops the clocks that reset has just zeroed until startGameMode is called again.
    m->raceStarted = 0;
    setText(m->hudScriptEnvironment, "infoText", "");
    setText(m->hudScriptEnvironment, "encourageText", "");
    m->tutorialID = 0;
    loggedHundreds = 0;
    KLOG(trigger, MODULE_GAME, METHOD, "Tutorial restarted: from its first lesson");
}

// Fills the box for the current tutorialID, so it must be called before the step is moved on. It
// also clears waitingForMessage, which next() sets again afterwards; in the other order the next
// box would never become due.
void cBrevoldTrackLoopScriptTutorial::displayTutorialMessages(IScriptEnvironment* environment)
{
    auto* m = modeRecord<tTutorial>(environment, TUTORIAL);
    if (!m) return;
    cBrevoldTrackMessageBoxScriptNativeStruct* box = messageBox(m);
    if (!KCHECK(MODULE_GAME, METHOD, box != NULL)) {
        // The lesson goes on without its texts.
        m->waitingForMessage = 0;
        setText(m->hudScriptEnvironment, "encourageText", "");
        return;
    }
    box->visible = 1;
    static_assert(sizeof(box->messageText[0]) == MESSAGE_LINE_LENGTH && NUM_MESSAGE_LINES == NUM_MESSAGEBOX_LINES,
                  "the tutorial fills the box's lines as they are");
    IScriptEnvironment* scoring = tCar{m->carControlScriptNativeStructs[0]}.scoring();
    KLOG_MSG(MODULE_GAME, METHOD, "Tutorial step %u: message box shown", unsigned(m->tutorialID));
    // The automated user test follows the lessons by the trigger lines.
    KLOG(trigger, MODULE_GAME, METHOD, "Tutorial step %u: lesson box open", unsigned(m->tutorialID));
    for (uint32_t line = 0; line < NUM_MESSAGE_LINES; ++line) {
        char reference[32];
        // Builds one text key per line, so step 2 uses tutorial_2_0 to tutorial_2_6.
        std::snprintf(reference, sizeof(reference), "tutorial_%u_%u", unsigned(m->tutorialID), unsigned(line));
        char* out = box->messageText[line];
        if (m->tutorialID == 8 && line == 4) {
            // The line names the nitro key; a translation that asks for anything but one text is not used as a format.
            const char* text = localised(reference);
            if (formatConversionsAre(text, "s"))
                std::snprintf(out, MESSAGE_LINE_LENGTH, text, nitroKeyName(scoring));
            else
                std::snprintf(out, MESSAGE_LINE_LENGTH, "%s", text);
        } else {
            std::snprintf(out, MESSAGE_LINE_LENGTH, "%s", localised(reference));
        }
    }
    m->waitingForMessage = 0;
    setText(m->hudScriptEnvironment, "encourageText", "");
}

// Switches collision group, visibility and block lights together. Level and group may be missing;
// the object loop is then skipped, while the lights and the final reset or clearing still run.
void cBrevoldTrackLoopScriptTutorial::setDynamicGroupVisible(IScriptEnvironment* environment, bool visible)
{
    cBrevoldTrackLoopScriptStruct* race = getRaceState(environment);
    if (!race) return;
    ILevel* level = race->level;
    const uint8_t group = level ? level->getActiveGroupIndex(DYNAMIC_GROUP) : ILevel::NO_GROUP;
    for (uint32_t i = 0; group != ILevel::NO_GROUP && i < level->getNObjectInGroup(group); ++i) {
        IObject* object = level->getObjectFromGroup(group, i);
        if (!object) continue;
        if (auto* physics = dynamic_cast<IPhysicsComponent*>(object->getComponent(OBJECT_PHYSICS_COMPONENT)))
            physics->setCollisionGroup(visible ? GROUP_VISIBLE_PROP : GROUP_PASS_THROUGH);
        auto* render = dynamic_cast<IRenderComponent*>(object->getComponent(OBJECT_RENDER_COMPONENT));
        if (KCHECK(MODULE_GAME, METHOD, render != NULL)) render->setHidden(!visible);
    }
    if (void* lights = race->simblockLightScriptData) {
        const int32_t n = getMemberInt(SIMBLOCK_STRUCT, lights, "nSimblock");
        // The array holds one int per block, nSimblock of them, and is written in place.
        if (auto* active = static_cast<int32_t*>(getMemberPointer(SIMBLOCK_STRUCT, lights, "simblockLightActive")))
            for (int32_t k = 0; k < n; ++k) active[k] = visible ? 1 : 0;
    }
    if (visible) {
        if (auto* physics = kernelService<IPhysics>(ClassID::PHYSICS)) physics->resetDynamicObjects();
    } else {
        // Passing true here would show the knocked props again just after the loop hid them.
        clearCollidedObjects(race, false);
    }
}

// Hiding only flags the opponent and takes it out of play. Showing it also gives it the player's
// lap count, sets it down on the route ahead and refreshes the GPS, so the distance between the
// cars is current before its lap is judged.
void cBrevoldTrackLoopScriptTutorial::setAIVisible(IScriptEnvironment* environment, bool visible)
{
    cBrevoldTrackLoopScriptStruct* race = getRaceState(environment);
    auto* m = modeRecord<tTutorial>(environment, TUTORIAL);
    if (!race || !m) return;
    tCar opponent{m->carControlScriptNativeStructs[1]};
    if (!KCHECK(MODULE_GAME, METHOD, opponent.record != NULL)) return;
    // Index 1 is the same car as slot 1 of the mode's record, reached here for its physics
    // component.
    tBrevoldTrackCarRecord* record = globalBrevoldTrack ? globalBrevoldTrack->getCar(1) : nullptr;
    ICarPhysicsComponent* physics = record ? record->carPhysics : nullptr;
    // The body and the wheels go together, and the minimap's cursor with them.
    setCarVisible(environment, 1, visible, true);
    opponent.setI("hideCar", visible ? 0 : 1);
    opponent.setI("aiControl", visible ? 1 : 0);
    // A hidden opponent counts as finished, which also stops its clock in stepGameMode.
    opponent.setI("finished", visible ? 0 : 1);
    if (!visible) {
        if (physics) physics->setCollisionGroup(GROUP_OUT);
        return;
    }
    setInt(opponent.effect(), "carFlashingVisible", 1);
    tCar player{m->carControlScriptNativeStructs[0]};
    opponent.setI("laps", player.i("laps"));
    if (physics) physics->setCollisionGroup(GROUP_AI_CAR);
    opponent.setI("resetCar", 1);
    // Six route nodes ahead of the player, along each node's first successor.
    auto* node = static_cast<IGraphNode*>(player.p("nextMapPoint"));
    for (uint32_t step = 0; node && step < NODES_AHEAD; ++step) {
        // A node without successors ends the walk early, and the opponent is placed at the last
        // node reached.
        if (!KCHECK(MODULE_GAME, METHOD, node->getNLinkedNodes() > 0)) break;
        node = node->getLinkedNodes()[0];
    }
    // With no node the opponent is already visible and flagged for a reset, but it is not moved.
    if (!node) return;
    Vector4 position;
    node->getPosition(position);
    if (physics) {
        Vector4 rows[3];
        // The car's current rotation is read and handed back with the new position, so it keeps
        // the heading it had.
        physics->getRotation(rows);
        // Placed and at rest, still driven by its own script: a plain pose
        // would hand the car to outside control, and it would stand there.
        physics->setStartPose(position, rows);
    }
    uint32_t size = 0;
    // The record's own position is written as well, before the GPS update below; the copy is made
    // only if the field can hold three floats.
    if (void* at = memberAddress(CAR_STRUCT, opponent.record, "worldPosition", &size); at && size >= 3 * sizeof(float)) {
        const float xyz[3] = {position.x, position.y, position.z};
        std::memcpy(at, xyz, sizeof(xyz));
    }
    opponent.setI("resetGPS", 1);
    if (race->gps) race->gps->update();
    // A node past the start line counts from the lap's beginning: with the
    // player's lap count the opponent would be taken for a lap behind, and
    // its driver would race off to catch up instead of waiting ahead.
    if (race->gps && opponent.f("distanceFromPlayerCar") < 0.0f) {
        // If the player is on lap 2 and the node lies beyond the line, the distance comes out
        // negative and the opponent gets lap 3. The second update is needed because the first one
        // ran with the old lap count.
        opponent.setI("laps", player.i("laps") + 1);
        race->gps->update();
    }
    KLOG(trigger, MODULE_GAME, METHOD, "Tutorial opponent joins on the route at (%.0f, %.0f), %.0f ahead",
         double(position.x), double(position.z), double(opponent.f("distanceFromPlayerCar")));
}

void cBrevoldTrackLoopScriptTutorial::stepGameMode(IScriptEnvironment* environment)
{
    cBrevoldTrackLoopScriptStruct* race = getRaceState(environment);
    auto* m = modeRecord<tTutorial>(environment, TUTORIAL);
    if (!race || !m) return;
    const float dt = frameTime();
    for (uint32_t i = 0; i < NUM_LOOP_MODE_CARS; ++i) {
        tCar car{m->carControlScriptNativeStructs[i]};
        // A car's clock runs only between the start and its finish, each car on its own index of
        // raceTimes.
        if (!car || !m->raceStarted || car.i("finished")) continue;
        race->raceTimes[i] += dt;
    }
    // Called even before the start, when only the step logic that depends on race time is held
    // back.
    if (m->carControlScriptNativeStructs[0]) lesson(environment, dt);
    setHudText(m->hudScriptEnvironment, false, "laps", "-/-");
    setHudText(m->hudScriptEnvironment, false, "playerPos", "-");
    char clock[16];
    formatRaceTime(clock, sizeof(clock), race->raceTimes[0]);
    setHudText(m->hudScriptEnvironment, false, "raceTime", clock);
}

// One frame of the step machine. Steps 0 and 1 introduce, steps 2, 4, 6 and 8 are lessons that
// first show a box and then wait for a goal, steps 3, 5, 7 and 9 follow a passed lesson with a
// box, and step 10 ends with the question.
void cBrevoldTrackLoopScriptTutorial::lesson(IScriptEnvironment* environment, float dt)
{
    cBrevoldTrackLoopScriptStruct* race = getRaceState(environment);
    auto* m = modeRecord<tTutorial>(environment, TUTORIAL);
    tCar player{m->carControlScriptNativeStructs[0]};
    tCar opponent{m->carControlScriptNativeStructs[1]};
    IScriptEnvironment* scoring = player.scoring();
    IScriptEnvironment* hud = m->hudScriptEnvironment;

    if (player.f("wrongWayTime") > race->wrongWayReplaceTime) {
        player.setI("resetCar", 1);
        setFloat(player.effect(), "carFlashingTime", 0.0f);
    }
    // idleTimer counts from the last step change, hint or scoring; messageTimer counts from the
    // last hint or wall warning.
    m->idleTimer += dt;
    m->messageTimer += dt;
    // Said once a race: the lessons go on without their boxes.
    if (!m->messageBoxScriptComponent && !noBoxLogged)
        noBoxLogged = !KCHECK(MODULE_GAME, METHOD, m->messageBoxScriptComponent != NULL);
    // With a restart pending no step may advance, though the timers above have already moved.
    if (race->restartRace) return;

    // Moves on with a box due. A passed lesson does not come through here, so waitingForMessage
    // stays 0 in the odd steps after it, and those test the idle timer alone.
    auto next = [m](uint8_t step) {
        m->tutorialID = step;
        m->waitingForMessage = 1;
        m->idleTimer = 0.0f;
    };
    const bool ready = m->waitingForMessage && m->idleTimer > IDLE_BEFORE_MESSAGE;
    // Kept as a copy because next() changes tutorialID while the code after it still needs the
    // step this frame began with.
    const uint8_t step = m->tutorialID;
    // How far a lesson has come, a line per hundred points: the one record of
    // a player's progress that the screen does not keep.
    if (step == 2 || step == 4 || step == 6) {
        // Rounds down, so 250 points log as 200, and a line appears only when the hundred changes.
        const int32_t hundreds = int32_t(lessonScore(scoring, step) / 100.0f);
        if (hundreds != loggedHundreds) {
            loggedHundreds = hundreds;
            KLOG(trigger, MODULE_GAME, METHOD, "Tutorial step %u: %d points", unsigned(step), int(hundreds) * 100);
        }
    }
    switch (step) {
    case 0:
        if (race->raceTimes[0] > FIRST_MESSAGE_AFTER) {
            displayTutorialMessages(environment);
            next(1);
        }
        break;
    case 1:
        if (ready) {
            displayTutorialMessages(environment);
            next(2);
        }
        break;
    case 3:
    case 5:
    case 7:
    case 9:
        if (m->idleTimer > IDLE_BEFORE_MESSAGE) {
            displayTutorialMessages(environment);
            next(uint8_t(step + 1));
            // Arms the nitro test for step 8, which starts with this same call to next().
            if (step == 7) setInt(scoring, "nitroUsed", 0);
        }
        break;
    case 2:
    case 4:
    case 6:
    case 8:
        // The previous step's box must be closed first, or its text would be overwritten while
        // still being read. Once shown, waitingForMessage is 0, so this branch runs once per
        // lesson and later frames fall through to the goal, hint and scoring branches.
        if (ready && boxClosed(m)) {
            displayTutorialMessages(environment);
            if (step == 2) setScoring(scoring, "isDriftScoreEnabled", 1);
            if (step == 4) {
                // Each lesson turns off the scoring kind of the one before, so that only its own
                // points build up.
                setScoring(scoring, "isDriftScoreEnabled", 0);
                setScoring(scoring, "isItemScoreEnabled", 1);
                setDynamicGroupVisible(environment, true);
            }
            if (step == 6) {
                setScoring(scoring, "isItemScoreEnabled", 0);
                setScoring(scoring, "isDraftScoreEnabled", 1);
                setDynamicGroupVisible(environment, false);
                // The opponent comes in as the props go out, giving the player a car to draft
                // behind.
                setAIVisible(environment, true);
            }
            if (step == 8) {
                // Draft scoring is still on from step 6, so all three kinds count during the nitro
                // lesson.
                setScoring(scoring, "isDriftScoreEnabled", 1);
                setScoring(scoring, "isItemScoreEnabled", 1);
                opponent.setF("newDriveModifier", 1.0f);
            }
        } else if (step == 8 ? player.i("playerPos") == 1 && getInt(scoring, "nitroUsed") != 0
                             : lessonScore(scoring, step) >= LESSON_SCORE) {
            // Reached with 1000 points or more, or in step 8 when the player is in first place and
            // nitro has been used.
            KLOG(trigger, MODULE_GAME, METHOD, "Tutorial step %u: lesson passed", unsigned(step));
            m->tutorialID = uint8_t(step + 1);
            m->idleTimer = 0.0f;
            // Left at 10 after a 1000-point lesson, this would make the next scored lesson open
            // with a log line for 0 points.
            loggedHundreds = 0;
        } else if (m->idleTimer > IDLE_BEFORE_HINT && m->messageTimer > MESSAGE_BEFORE_HINT && hud) {
            char text[256];
            hint(text, sizeof(text), step, scoring);
            setText(hud, "infoText", text);
            // Zeroing both timers spaces the hints out: the next one needs more than 10 on the
            // idle timer again.
            m->idleTimer = m->messageTimer = 0.0f;
        } else if ((step == 2 && getFloat(scoring, "scoringDrift") > 0.0f) ||
                   (step == 4 && getFloat(scoring, "tmpItemScores") > 0.0f) ||
                   (step == 6 && getFloat(scoring, "scoringDraft") > 0.0f)) {
            // Scoring holds the idle timer at zero, so no hint interrupts a player who is making
            // progress.
            m->idleTimer = 0.0f;
        }
        break;
    case 10:
        if (ready) {
            if (globalBrevoldTrackProfile) globalBrevoldTrackProfile->setCampaignRaceCompleted(0);
            setText(hud, "encourageText", "");
            // Takes back the modifier of 1 that step 8 gave the opponent.
            opponent.setF("newDriveModifier", FLT_MAX);
            setDynamicGroupVisible(environment, true);
            // This step has no successor, so clearing the flag is what keeps the ending from
            // running again every frame.
            m->waitingForMessage = 0;
            setInt(hud, "visible", 0);
            if (auto* render = kernelService<IRender>(ClassID::RENDER)) render->setMotionBlurFrozen(true);
            if (race->pauseNode) race->pauseNode->setRequest(1);
            askYesNo(race);
        }
        break;
    default:
        break;
    }
    // Comes after the switch, so in a shared frame the wall warning replaces a hint. Zeroing
    // messageTimer then keeps the next hint off for more than 5.
    if (getInt(scoring, "carCollidedWithWall")) {
        setText(hud, "infoText", localised("Try to avoid collission with the wall."));
        m->messageTimer = 0.0f;
    }
}

// Returns a new object that the caller owns.
cBrevoldTrackLoopScript* makeBrevoldTrackLoopScriptTutorial() { return new cBrevoldTrackLoopScriptTutorial(); }
