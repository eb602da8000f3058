/*
 * Turns an engine speed fraction into the "load" and "rpm" variables of a pair of sound cues, and
 * draws both values on a debug overlay. The constructor fetches the cues and the overlay, and
 * whatever it cannot get stays null and is skipped later. A pass of update takes the load from the
 * gap between the new speed and the filtered one, and only then moves the filter, so that order
 * matters. The filtered speed, the load and the last frame time carry over from one update to the
 * next.
 */
#include "game/brevoldtrack/car/brevoldtrackcarenginesound.h"

#include <cmath>
#include <initializer_list>

#include "implementation/kernel/kernelcontext.h"
#include "implementation/render/iintermediaterender.h"
#include "implementation/sound/isound.h"
#include "kernel/kerneltimer.h"
#include "sound/isoundinstance.h"

namespace {

constexpr float OVERLAY_DEPTH = 0.1f;

Vector4 overlayPoint(float x, float y) { return Vector4(x, y, OVERLAY_DEPTH, 0.0f); }

} // namespace

cBrevoldTrackCarEngineSound::cBrevoldTrackCarEngineSound(const char* onCueName, const char* offCueName)
{
    soundService = kernelService<ISound>(ClassID::SOUND);
    if (soundService) {
        onCue = onCueName ? soundService->createSoundInstance(onCueName) : nullptr;
        offCue = offCueName ? soundService->createSoundInstance(offCueName) : nullptr;
        if (onCue) {
            // Both indices come from the on cue alone and stay 0 without it, so update addresses
            // the two cues by variable name instead.
            rpmVariableIndex = onCue->getVariableIndex("rpm");
            loadVariableIndex = onCue->getVariableIndex("load");
        }
    }

    auto* manager = kernelService<IIntermediateRenderManager>(ClassID::INTERMEDIATE_RENDER_MANAGER);
    if (manager && (debugRender = manager->createIntermediateRender()) != nullptr) {
        debugRender->setName("CarEngineSoundIntermediateRender");
        // The two scales: rpm between 0.02 and 0.07, load between 0.1 and 0.15
        // with its zero in the middle.
        if (IIntermediateLineObject* scale = debugRender->getLineObject()) {
            scale->setColor(0.0f, 0.0f, 1.0f, 1.0f);
            scale->addLine(overlayPoint(0.0f, 0.02f), overlayPoint(1.0f, 0.02f));
            scale->addLine(overlayPoint(0.0f, 0.07f), overlayPoint(1.0f, 0.07f));
            scale->addLine(overlayPoint(0.0f, 0.1f), overlayPoint(1.0f, 0.1f));
            scale->addLine(overlayPoint(0.0f, 0.15f), overlayPoint(1.0f, 0.15f));
            scale->addLine(overlayPoint(0.5f, 0.15f), overlayPoint(0.5f, 0.1f));
        }
        // The markers get a line object of their own, so that update can clear them while the
        // scales stay.
        debugMarkers = debugRender->addLineObject();
        if (debugMarkers) debugMarkers->setColor(1.0f, 0.0f, 0.0f, 1.0f);
    }
}

cBrevoldTrackCarEngineSound::~cBrevoldTrackCarEngineSound()
{
    // The service may have gone since; only the one that made the cues takes them back.
    if (soundService && soundService == kernelService<ISound>(ClassID::SOUND)) {
        if (onCue) soundService->releaseSoundInstance(onCue);
        if (offCue) soundService->releaseSoundInstance(offCue);
    }
    onCue = offCue = nullptr;
    auto* manager = kernelService<IIntermediateRenderManager>(ClassID::INTERMEDIATE_RENDER_MANAGER);
    if (manager && debugRender) manager->releaseIntermediateRender(debugRender);
    debugRender = nullptr;
    debugMarkers = nullptr;
}

void cBrevoldTrackCarEngineSound::update(float x)
{
    // Measured before smoothedRpm moves below. With x 0.6, smoothedRpm 0.5 and loadScale 10, a is
    // 1, and a load of 0 rises to 0.05 at the default smoothing.
    const float a = (x - smoothedRpm) * loadScale;
    if (a > 0.0f || throttle != 0.0f) {
        load = (a - load) * loadSmooth + load;
        // An engine slowing under throttle still works against a load.
        if (throttle != 0.0f && load < 0.0f) load = std::fabs(load);
    } else {
        load = (a - load) * negLoadSmooth + load;
    }

    // Weighted by the previous frame time over the last two, so one long
    // frame does not make the filter jump.
    auto* timer = kernelService<cWin32KernelTimer>(ClassID::KERNEL_TIMER);
    const float t = timer ? timer->getDeltaSeconds() : 0.0f;
    float s = prevFrameTime + t;
    // Two zero frame times would divide zero by zero; with this floor the weight is 0 and the
    // filter holds still.
    if (s == 0.0f) s = 0.00001f;
    // Equal frames weigh 0.5, so the default rpmSmooth closes 5% of the gap. A 30 ms frame after a
    // 10 ms one weighs 0.25. The first update weighs 0 and leaves smoothedRpm as it was.
    smoothedRpm = (x - smoothedRpm) * (prevFrameTime / s) * rpmSmooth + smoothedRpm;
    prevFrameTime = t;

    if (debugMarkers) {
        debugMarkers->clear();
        debugMarkers->addLine(overlayPoint(smoothedRpm, 0.02f), overlayPoint(smoothedRpm, 0.07f));
        // Maps load from -1..1 onto the scale's 0..1, so 0.5 lands at 0.75. Load is not clamped,
        // and a larger one puts the marker outside the scale.
        const float loadX = (load + 1.0f) * 0.5f;
        debugMarkers->addLine(overlayPoint(loadX, 0.1f), overlayPoint(loadX, 0.15f));
    }

    const float r = (rpmMax - rpmMin) * smoothedRpm + rpmMin;
    for (ISoundInstance* cue : {onCue, offCue}) {
        if (!cue) continue;
        cue->setVariableByName("load", load);
        cue->setVariableByName("rpm", r);
    }
}

void cBrevoldTrackCarEngineSound::play()
{
    if (onCue) onCue->play();
    if (offCue) offCue->play();
}

void cBrevoldTrackCarEngineSound::stop()
{
    if (onCue) onCue->stop();
    if (offCue) offCue->stop();
}

void cBrevoldTrackCarEngineSound::pause(bool flag)
{
    if (onCue) onCue->pause(flag);
    if (offCue) offCue->pause(flag);
}

void cBrevoldTrackCarEngineSound::setVolume(float value)
{
    if (onCue) onCue->setVolume(value);
    if (offCue) offCue->setVolume(value);
}

void cBrevoldTrackCarEngineSound::setPosition(const Vector3& position)
{
    if (onCue) onCue->setPosition(position);
    if (offCue) offCue->setPosition(position);
}
