/*
 * Plays the menu's load sequences, one command at a time, through calls on the host.
 * stepLoadSequence runs the current command, while sleeps and fades are only started there: they
 * are written into the shared record as the active event, which stepActiveEvent then carries
 * through over the following frames. stepLoadSequence does not look at the active event, so its
 * caller has to hold the sequence back until activeEventType is 0 again. Along the way the frame
 * rate is estimated once, to decide whether the program should restart in low graphics.
 */
#include "game/brevoldtrack/menu/brevoldtrackmenusequencer.h"

#include <cstdlib>
#include <string>

#include "game/brevoldtrack/records/brevoldtrackmenuscriptdata.h"
#include "implementation/kernel/log.h"

#define KLOG_TRG(module, method, ...) KLOG(trigger, module, method, __VA_ARGS__)

// Names just the four event types that take time, for the log line at an event's end.
const char* cBrevoldTrackMenuSequencer::eventName(int32_t type)
{
    switch (type) {
    case EVENT_SLEEP: return "EVENT_SLEEP";
    case EVENT_FADEOUT: return "EVENT_FADEOUT";
    case EVENT_FADEOUT_NITRO_FLAME: return "EVENT_FADEOUT_NITRO_FLAME";
    case EVENT_FADEIN: return "EVENT_FADEIN";
    default: return "EVENT_DO_NOTHING";
    }
}

// A known name replaces a running sequence at once and starts from its first command. An unknown
// name leaves the running one untouched.
bool cBrevoldTrackMenuSequencer::runLoadSequence(const char* name)
{
    tLoadSequence* sequence = description.findLoadSequence(name);
    if (!sequence) {
        KLOG_WRN(MODULE_GAME, "cBrevoldTrackMenuScript::runLoadSequence", "LoadSequence not found with name <%s>!",
                 name ? name : "(null)");
        return false;
    }
    activeLoadSequence = sequence;
    loadSequenceStep = 0;
    return true;
}

void cBrevoldTrackMenuSequencer::updateEstimate(float frameTime)
{
    // Each frame counts for half, so older frames fade out quickly: from 0, steady frames of 0.02
    // s give 25, 37.5, 43.75 and on towards 50. A frame time of 0 is left out because it would
    // divide by zero.
    if (performanceTestRunning && frameTime != 0.0f) frameRateEstimate = frameRateEstimate * 0.5f + 0.5f / frameTime;
}

void cBrevoldTrackMenuSequencer::stepLoadSequence(cBrevoldTrackMenuScriptNativeStruct* record, float frameTime)
{
    static const char* method = "cBrevoldTrackMenuScript::stepLoadSequence";
    if (!activeLoadSequence || !KCHECK(MODULE_GAME, method, record != nullptr)) return;
    tLoadSequence* sequence = activeLoadSequence;
    // The end is noticed one call after the last command, so a sequence counts as active until
    // then; an empty one ends on its first call.
    if (loadSequenceStep >= sequence->commands.size()) {
        KLOG_TRG(MODULE_GAME, method, "Load finished: %s", sequence->hasName ? sequence->name.c_str() : "(null)");
        if (const char* page = host.getActivePageName()) KLOG_TRG(MODULE_GAME, method, "Active page: %s", page);
        activeLoadSequence = nullptr;
        return;
    }
    const tLoadSequenceCommand& command = sequence->commands[loadSequenceStep];
    // A command may have made the host start another sequence. The step then belongs to the new
    // one, and raising it would skip its first command.
    if (runCommand(record, command, frameTime) && activeLoadSequence == sequence) ++loadSequenceStep;

    // The test starts with a sequence that has no name, after its command has run, and the host is
    // told at once so that it is not started again.
    if (!performanceTestRunning && !host.getPerformanceTestDone() && activeLoadSequence &&
        !activeLoadSequence->hasName) {
        frameRateEstimate = 0.0f;
        performanceTestRunning = true;
        host.setPerformanceTestDone();
    }
    // Drops keys pressed up to now, so that they cannot skip a sleep this command has just
    // started.
    record->keyPressed = 0;
    // The page goes back as soon as the sleep command has run, not when its time is up.
    if (activeLoadSequence && activeLoadSequence->hasName && activeLoadSequence->name == "mapFadeSeq" &&
        command.type == EVENT_SLEEP)
        host.returnToPreviousPage();
}

// Returns true when the sequence may move on and false to have the same command run again on the
// next call, which is how page loads and the game's start are waited for.
bool cBrevoldTrackMenuSequencer::runCommand(cBrevoldTrackMenuScriptNativeStruct* record,
                                            const tLoadSequenceCommand& command, float frameTime)
{
    static const char* method = "cBrevoldTrackMenuScript::stepLoadSequence";
    const char* text = command.hasText ? command.text.c_str() : nullptr;
    switch (command.type) {
    case EVENT_LOADIMAGE: {
        const char* image = text;
        // The first image after at least one measured frame ends the test. A rate that is too low
        // shows the failure picture here, and the next image command asks for the restart.
        if (performanceTestRunning && frameRateEstimate != 0.0f) {
            performanceTestRunning = false;
            if (frameRateEstimate < SLOW_FRAME_RATE) {
                performanceTestFailed = true;
                image = "performance_test_failed";
            }
        } else if (performanceTestFailed) {
            host.restartInLowGraphics();
        }
        host.loadImage(image);
        return true;
    }
    case EVENT_DELETEIMAGE: host.deleteImage(); return true;
    case EVENT_LOADPAGE: return host.loadPage(text, frameTime);
    case EVENT_KILLMENU: host.killMenu(); return true;
    case EVENT_INITGAME:
        if (record->gameInitStarted == 0) {
            // Without the game's callback no race would ever report back: go on at once.
            if (!KCHECK(MODULE_GAME, method, record->applicationInitGameFunctor != NULL)) return true;
            // Both flags are set before the call, so a game that reports back from inside it is
            // not overwritten and the wait ends in this same pass.
            record->gameInitStarted = 1;
            record->gameInitFinished = 0;
            (*record->applicationInitGameFunctor)(command.hasText ? int32_t(std::atoi(text)) : 0);
        }
        if (record->gameInitFinished) {
            record->gameInitStarted = 0;
            return true;
        }
        host.animateLoadingScreen(frameTime);
        return false;
    case EVENT_KILLGAME:
        if (KCHECK(MODULE_GAME, method, record->applicationKillGameFunctor != NULL))
            (*record->applicationKillGameFunctor)(0);
        return true;
    case EVENT_SLEEP: {
        const float time = command.timed.time;
        if (time != 0.0f) {
            // The current frame already counts: 0.5 s with a frame of 0.02 s leaves 0.48 s. A
            // sleep no longer than the frame starts no event.
            const float remaining = time - frameTime;
            if (remaining > 0.0f) {
                record->activeEventTime = remaining;
                record->activeEventCanSkip = command.timed.flag;
                record->activeEventType = EVENT_SLEEP;
            }
        } else {
            // A sleep of no time waits for a key, or for ever when it may not be skipped.
            record->activeEventTime = MENU_LARGEST_FLOAT;
            record->activeEventCanSkip = command.timed.flag;
            record->activeEventType = EVENT_SLEEP;
        }
        updateEstimate(frameTime);
        return true;
    }
    case EVENT_FADEOUT:
    case EVENT_FADEIN:
        host.updateTimer();
        record->activeEventTime = command.timed.time;
        record->activeEventVolumeChange = command.timed.flag;
        record->activeEventType = command.type;
        if (command.type == EVENT_FADEOUT) updateEstimate(frameTime);
        return true;
    case EVENT_FADEOUT_NITRO_FLAME:
        host.updateTimer();
        record->activeEventTime = 1.0f;
        record->activeEventType = EVENT_FADEOUT_NITRO_FLAME;
        return true;
    case EVENT_EXIT:
        host.exitProgram();
        // The step stays on this command, so nothing after it in the sequence runs while the
        // program is closing.
        return false;
    case EVENT_RESTART: host.restartProgram(); return true;
    case EVENT_VIDEOPLAY:
        KLOG_TRG(MODULE_GAME, method, "Video <%s> playing", text ? text : "");
        host.playVideo(text, command.timed.flag != 0);
        return true;
    case EVENT_PLAYMUSIC: host.playMusic(text); return true;
    case EVENT_PAUSEGAME: host.pauseRace(true); return true;
    case EVENT_UNPAUSEGAME:
        host.playRaceMusic();
        host.pauseRace(false);
        return true;
    case EVENT_SET_RACE: host.setRace(text); return true;
    case EVENT_CREATE_ANIMATED_RACE_LOADING_SCREEN:
    case EVENT_DELETE_ANIMATED_RACE_LOADING_SCREEN:
    case EVENT_CREATE_ANIMATED_GAME_LOADING_SCREEN:
    case EVENT_DELETE_ANIMATED_GAME_LOADING_SCREEN:
    case EVENT_CREATE_ANIMATED_MENU_LOADING_SCREEN:
    case EVENT_DELETE_ANIMATED_MENU_LOADING_SCREEN:
    case EVENT_CREATE_ANIMATED_SIMULATOR_LOADING_SCREEN:
    case EVENT_DELETE_ANIMATED_SIMULATOR_LOADING_SCREEN: host.loadingScreen(command.type, text); return true;
    // An unknown type still returns true, as the sequence would otherwise stay stuck on it.
    default: KASSERT_FAILED(MODULE_GAME, method); return true;
    }
}

void cBrevoldTrackMenuSequencer::stepActiveEvent(cBrevoldTrackMenuScriptNativeStruct* record, float frameTime)
{
    static const char* method = "cBrevoldTrackMenuScript::stepActiveEvent";
    if (!record || record->activeEventType == 0) return;
    record->eventTimer += frameTime;
    const float length = record->activeEventTime;
    const float timer = record->eventTimer;
    switch (record->activeEventType) {
    case EVENT_SLEEP:
        // A skip moves the timer to the end, so the common check below finishes the event. An
        // endless sleep has its timer set back to 0 each frame and can end only this way.
        if (record->activeEventCanSkip && record->keyPressed)
            record->eventTimer = length;
        else if (length == MENU_LARGEST_FLOAT)
            record->eventTimer = 0.0f;
        updateEstimate(frameTime);
        break;
    case EVENT_FADEOUT:
    case EVENT_FADEIN: {
        const bool out = record->activeEventType == EVENT_FADEOUT;
        float l = out ? 0.0f : 1.0f;
        // Half a second into a fade of 2 s gives 0.75 going out and 0.25 coming in. Once the time
        // is up the end value set above stands, which also keeps a length of 0 from dividing.
        if (length > timer) l = out ? 1.0f - timer / length : timer / length;
        host.setFadeFactor(l);
        if (record->activeEventVolumeChange) host.setGlobalVolume(record->origGlobalVolume * l);
        if (!out) {
            const char* page = host.getActivePageName();
            if (page && std::string(page) == "MainMenu") host.fadeMainMenuBackplanes(l);
        }
        break;
    }
    case EVENT_FADEOUT_NITRO_FLAME: host.fadeLoadingScreen(length > timer ? 1.0f - timer / length : 0.0f); break;
    default: break;
    }
    // Reads the record again instead of the local copy, since the sleep case may have moved the
    // timer. The reset to 0 matters too: runCommand does not clear the timer when it starts an
    // event.
    if (record->eventTimer >= record->activeEventTime) {
        KLOG_TRG(MODULE_GAME, method, "Event <%s> finished", eventName(record->activeEventType));
        record->activeEventType = 0;
        record->eventTimer = 0.0f;
    }
    record->keyPressed = 0;
}
