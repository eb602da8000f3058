/*
 * Runs the race's start sequence as a node of the dependency graph. The set-up function builds the
 * node, gives it the loop script's environment and the cars' environments, links it to the timer
 * node and arms it. From then on each resolve pass adds the frame time to a timer that begins at
 * -3 and derives the HUD text, the sounds and the moment of release from it. All results leave
 * through named script fields, in the loop, HUD, car, effect and scoring environments. Cars and
 * loop environment must be set before arming, because arming already writes to them.
 */
#include "game/brevoldtrack/race/brevoldtrackcountdown.h"

#include <cstdio>
#include <cstring>

#include "base/config/lockit.h"
#include "game/brevoldtrack/records/brevoldtrackfields.h"
#include "game/brevoldtrack/race/brevoldtrackpause.h"
#include "game/brevoldtrack/records/brevoldtrackscriptdata.h"
#include "game/common/optionalfield.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/script/iscriptcomponent.h"
#include "implementation/script/iscriptenvironment.h"
#include "implementation/sound/isound.h"
#include "kernel/dependencygraph.h"
#include "kernel/kerneltimer.h"
#include "sound/isoundinstance.h"

namespace {

// A missing environment or parameter gives false instead of an error, and the callers here ignore
// the result, so an absent field simply means no effect.
bool writeInt32(IScriptEnvironment* environment, const char* name, int32_t value)
{
    return environment && environment->hasParameter(name) && environment->writeField(name, value);
}

// Record members that hold pointers are untyped parameters, so they are read by size.
IScriptEnvironment* readEnvironmentField(IScriptEnvironment* environment, const char* name)
{
    IScriptEnvironment* pointer = nullptr;
    if (environment && environment->hasParameter(name)) environment->readField(name, &pointer);
    return pointer;
}

} // namespace

// The services are looked up once. Without a kernel timer the countdown stands still, as resolve
// then adds 0; without a sound service the two instances stay null and are skipped when their cue
// comes.
cBrevoldTrackCountdown::cBrevoldTrackCountdown()
{
    classId = ClassID::DEPENDENCYNODE;
    setName("");
    kernelTimer = kernelService<cWin32KernelTimer>(ClassID::KERNEL_TIMER);
    if (auto* sound = kernelService<ISound>(ClassID::SOUND)) {
        countSound = sound->createSoundInstance("countdown");
        goSound = sound->createSoundInstance("countdown_go");
    }
}

cBrevoldTrackCountdown::~cBrevoldTrackCountdown()
{
    auto* sound = kernelService<ISound>(ClassID::SOUND);
    if (sound) {
        if (countSound) sound->releaseSoundInstance(countSound);
        if (goSound) sound->releaseSoundInstance(goSound);
    }
}

// The value is narrowed to 8 bits for the link. When there is no timer node, nothing is linked and
// resolve will not be driven through it.
void cBrevoldTrackCountdown::insert(cDependencyGraph* graph, int32_t value)
{
    if (!KCHECK(MODULE_GAME, "cBrevoldTrackCountdown::insert", graph != NULL)) return;
    if (auto* timerNode = kernelService<IDependencyNode>(ClassID::TIMER))
        graph->addLink(timerNode, this, uint8_t(value), 0);
}

void cBrevoldTrackCountdown::remove(cDependencyGraph* graph)
{
    if (!KCHECK(MODULE_GAME, "cBrevoldTrackCountdown::remove", graph != NULL)) return;
    if (auto* timerNode = kernelService<IDependencyNode>(ClassID::TIMER)) graph->removeLink(timerNode, this);
}

cBrevoldTrackCountdown* cBrevoldTrackCountdown::setLoopScriptEnvironment(IScriptComponent* loopScriptComponent,
                                                                         IScriptEnvironment* const* carEnvironments,
                                                                         uint8_t nCar, cDependencyGraph* graph,
                                                                         cBrevoldTrackPause* pauseNode)
{
    static const char* method = "cBrevoldTrackCountdown::setLoopScriptEnvironment";
    auto* countdown = new cBrevoldTrackCountdown();
    IScriptEnvironment* environment = loopScriptComponent ? loopScriptComponent->getEnvironment() : nullptr;
    KASSERT(MODULE_GAME, method, environment != NULL);
    // The loop environment comes before start(), which reaches the HUD through it to empty the
    // number.
    countdown->setLoopEnvironment(environment);
    if (environment) {
        auto* race = optionalField<cBrevoldTrackLoopScriptStruct>(
            environment, cBrevoldTrackLoopScriptStructDescription::STRUCT_NAME, method);
        if (race) race->countdown = countdown;
    }
    // Cars are added before start(), since arming takes control only from the cars already in the
    // list; one added afterwards would keep its control during the countdown.
    for (uint8_t i = 0; carEnvironments && i < nCar; ++i) countdown->addCarEnvironment(carEnvironments[i]);
    if (graph) countdown->insert(graph, 1);
    // Arming does not make the time run: a new countdown begins paused, and resolve holds the
    // timer at -3 until setPaused(0) is called.
    countdown->start();
    if (pauseNode) pauseNode->setCountdown(countdown);
    return countdown;
}

bool cBrevoldTrackCountdown::addCarEnvironment(IScriptEnvironment* environment)
{
    // Refusing null here is what allows setHaveControl to use the list's entries without checking
    // them.
    if (!KCHECK(MODULE_GAME, "cBrevoldTrackCountdown::addCarEnvironment", environment != NULL)) return false;
    // The count is 8 bits wide.
    if (!KCHECK(MODULE_GAME, "cBrevoldTrackCountdown::addCarEnvironment", carEnvironments.append(environment)))
        return false;
    return true;
}

// The HUD's environment is read from the loop environment at each use and not kept, so a HUD set
// or replaced later is picked up.
IScriptEnvironment* cBrevoldTrackCountdown::hudEnvironment()
{
    return readEnvironmentField(loopEnvironment, "hudEnvironment");
}

void cBrevoldTrackCountdown::setStartCount(const char* text)
{
    // The HUD's text may be shorter than the full buffer; it is cut to its own size.
    char count[START_COUNT_LENGTH];
    // At most 15 bytes and the terminator fit, so a longer translation of "START" is cut here.
    std::snprintf(count, sizeof(count), "%s", text);
    brevoldfields::setText(hudEnvironment(), "startCount", count);
}

void cBrevoldTrackCountdown::setStartCountTime(float value)
{
    IScriptEnvironment* hud = hudEnvironment();
    if (hud && hud->hasParameter("startCountTime")) hud->writeField("startCountTime", value);
}

// Goes through two levels: each car's environment holds a pointer to a further environment, such
// as its scoring one, and the value is written there. Cars lacking either the pointer or the field
// are passed over.
void cBrevoldTrackCountdown::setCarsValue(const char* environmentField, const char* name, int32_t value)
{
    for (uint8_t i = 0; i < carEnvironments.count; ++i) {
        writeInt32(readEnvironmentField(carEnvironments.items[i], environmentField), name, value);
    }
}

// Writes straight to each car's own environment without asking hasParameter first, unlike the
// other writers here.
void cBrevoldTrackCountdown::setHaveControl(int32_t value)
{
    for (uint8_t i = 0; i < carEnvironments.count; ++i) {
        carEnvironments.items[i]->writeField("haveControl", value, "cBrevoldTrackCountdown::start");
    }
}

void cBrevoldTrackCountdown::start()
{
    state = STATE_ARMED;
    timer = -3.0f;
    // Re-arming after a restart must tell the engines to start again.
    started = 0;
    setHaveControl(0);
    setStartCount("");
}

// Advances the sequence by one frame. The timer alone decides which second it is, while state
// remembers what was last shown, so texts and sounds fire on a change and startCountTime is
// written on each pass.
bool cBrevoldTrackCountdown::resolve()
{
    static const char* method = "cBrevoldTrackCountdown::resolve";
    // Idle and paused passes still report success, but leave the timer alone, so a pause resumes
    // at the same fraction of a second.
    if (state == STATE_IDLE || paused) {
        valid = 1;
        return true;
    }
    timer += kernelTimer ? kernelTimer->getDeltaSeconds() : 0.0f;
    // Happens on the first pass that is not paused, while the timer is still in its silent
    // seconds. The flyingStart flag stays up until the cars are released.
    if (!started) {
        setCarsValue("effectScriptEnvironment", "startEngineSound", 1);
        setCarsValue("scoringEnvironment", "flyingStart", 1);
        started = 1;
    }
    if (timer >= 0.0f) {
        const float t = timer;
        int32_t number = 0;
        int32_t numberState = STATE_IDLE;
        if (t < 1.0f) {
            number = 3, numberState = STATE_THREE;
            // The HUD gets the time within the current second, from 0 up to 1. A timer of 1.4
            // shows "2" with 0.4, and 3.25 shows "START" with 0.25.
            setStartCountTime(t);
        } else if (t < 2.0f) {
            number = 2, numberState = STATE_TWO;
            setStartCountTime(t - 1.0f);
        } else if (t < 3.0f) {
            number = 1, numberState = STATE_ONE;
            setStartCountTime(t - 2.0f);
        }
        if (number) {
            // Only a change of number gets in here; without the test the sound would restart on
            // each frame of the second.
            if (state != numberState) {
                state = numberState;
                char text[START_COUNT_LENGTH];
                std::snprintf(text, sizeof(text), "%d", number);
                setStartCount(text);
                if (countSound) countSound->play();
                KLOG(trigger, MODULE_GAME, method, "Countdown: %d", int(number));
            }
        } else if (t < 4.0f) {
            setStartCountTime(t - 3.0f);
            // Tied to the state rather than to a crossed time, so a long frame
            // that jumps past "1" still starts the race exactly once.
            if (state != STATE_START) {
                state = STATE_START;
                auto* locKit = kernelService<cLocKit>(ClassID::LOC_KIT);
                setStartCount(locKit ? locKit->getLocText("START") : "START");
                if (goSound) goSound->play();
                KLOG(trigger, MODULE_GAME, method, "Countdown: START");
                IScriptEnvironment* loopScriptEnvironment = loopEnvironment;
                KASSERT(MODULE_GAME, method, loopScriptEnvironment != NULL);
                writeInt32(loopScriptEnvironment, "startRace", 1);
                // Control is handed over when "START" appears, not when it disappears a second
                // later.
                setHaveControl(1);
                setCarsValue("scoringEnvironment", "flyingStart", 0);
            }
        } else {
            // A frame long enough to skip "START" entirely must still release the cars.
            if (state != STATE_START) {
                writeInt32(loopEnvironment, "startRace", 1);
                setHaveControl(1);
                setCarsValue("scoringEnvironment", "flyingStart", 0);
            }
            // Idle stops all further passes at the check on top until start() arms the countdown
            // again.
            state = STATE_IDLE;
            setStartCount("");
        }
    }
    valid = 1;
    return true;
}
