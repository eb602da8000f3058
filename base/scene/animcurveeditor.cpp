/*
 * Lets the user edit the keys of a cAnimCurve with mouse and keyboard while a replay runs, and
 * draws the tools as lines over the picture. Input events arrive through the two handlers; a press
 * goes through pick(), which records what was grabbed, and later events with the button down
 * continue that gesture until release(). The results go straight into the curve, the zoom window
 * or the replay position. resolve() runs once per pass: it takes the replay time, counts down the
 * click timers and redraws from the current state. Mouse positions, picking and drawing share one
 * space, fractions of the screen with y pointing down.
 */
#include "base/scene/animcurveeditor.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/config/options.h"
#include "base/scene/animcurve.h"
#include "implementation/base/ireplaysystem.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/render/ianimatedcamera.h"
#include "implementation/render/iintermediaterender.h"
#include "kernel/kerneltimer.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"

namespace {

// The position in keymap is the binding number that both event handlers switch on, so inserting or
// reordering rows changes what the case labels mean.
struct tBinding {
    uint16_t code;
    uint8_t mask;
};

// Mouse x 240, mouse y 241, mouse button 243; modifier bits Ctrl 1, Shift 4.
const tBinding keymap[cAnimCurveEditor::KEYMAP_SIZE] = {
    {240, 0}, {241, 0}, {243, 0}, {243, 1}, {243, 4}, {16, 0},  {17, 0},  {31, 0},
    {240, 1}, {241, 1}, {240, 4}, {241, 4}, {44, 1},  {205, 0}, {203, 0}, {18, 0},
};

// The channels a key keeps: position and quaternion (the angle channels are unused).
const int32_t keyChannels[7] = {0, 1, 2, 6, 7, 8, 9};

// Both bars run from 0.2 to 0.8 of the screen width; timelineFraction() and timelineX() are
// inverses within that range and must share these numbers.
const float TIMELINE_LEFT = 0.2f;
const float TIMELINE_WIDTH = 0.6f;

// Both ends are exclusive, and NaN fails both tests.
bool between(float value, float low, float high) { return value > low && value < high; }

// A fraction on the timeline from a mouse x; NaN counts as the left end.
float timelineFraction(float x)
{
    // std::clamp would pass NaN through, because its comparisons with NaN are false, and the NaN
    // would then reach key times and the replay.
    if (std::isnan(x)) x = TIMELINE_LEFT;
    // For example x = 0.5 gives 0.5, while 0.1 gives 0 and 0.95 gives 1, so a drag past the bar
    // stops at its end.
    return (std::clamp(x, TIMELINE_LEFT, TIMELINE_LEFT + TIMELINE_WIDTH) - TIMELINE_LEFT) / TIMELINE_WIDTH;
}

// Hamilton product a * b: the combined rotation applies b first, then a. Swapping the arguments in
// dragAxis() would turn a key about the world axes instead of its own.
Quat multiply(const Quat& a, const Quat& b)
{
    return Quat(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}

// The negated test also catches a NaN length, so zero and NaN quaternions both become the identity
// instead of being divided.
Quat normalized(const Quat& q)
{
    const float n = length(q);
    if (!(n > 0.0f)) return Quat::identity();
    return Quat(q.x / n, q.y / n, q.z / n, q.w / n);
}

// The rotation whose axes are the columns (the rows of the engine's row-order matrices).
Quat fromAxes(const Vector3& c0, const Vector3& c1, const Vector3& c2)
{
    // The first digit is the row and the second the column, so c0 fills m00, m10 and m20.
    const float m00 = c0.x, m10 = c0.y, m20 = c0.z;
    const float m01 = c1.x, m11 = c1.y, m21 = c1.z;
    const float m02 = c2.x, m12 = c2.y, m22 = c2.z;
    const float trace = m00 + m11 + m22;
    Quat q;
    // The branches pick a component that is large enough to divide by. Identity axes have trace 3,
    // so s is 0.25 and w is 1. A half turn about x has the diagonal 1, -1, -1 and trace -1; the
    // next branch then gets s = 4 and x = 1.
    if (trace > 0.0f) {
        const float s = 0.5f / std::sqrt(trace + 1.0f);
        q = Quat((m21 - m12) * s, (m02 - m20) * s, (m10 - m01) * s, 0.25f / s);
    } else if (m00 > m11 && m00 > m22) {
        const float s = 2.0f * std::sqrt(1.0f + m00 - m11 - m22);
        q = Quat(0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s);
    } else if (m11 > m22) {
        const float s = 2.0f * std::sqrt(1.0f + m11 - m00 - m22);
        q = Quat((m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s);
    } else {
        const float s = 2.0f * std::sqrt(1.0f + m22 - m00 - m11);
        q = Quat((m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s);
    }
    // Removes the length error that rounding or slightly uneven axes leave behind.
    return normalized(q);
}

} // namespace

cAnimCurveEditor::cAnimCurveEditor()
{
    classId = ClassID::ANIM_CURVE_EDITOR;
    setName("animCurveEditor");
    // Without a replay system, or with a length of 0, timelineLength keeps its initial value.
    if (IReplaySystem* r = replay()) {
        r->stop();
        r->start();
        r->setMode(1);
        const float length = r->getLength();
        if (length != 0.0f) timelineLength = length;
    }
    windowEnd = timelineLength;
    std::snprintf(statusText, sizeof(statusText), "Move");

    auto* manager = dynamic_cast<IIntermediateRenderManager*>(getKernelService(ClassID::INTERMEDIATE_RENDER_MANAGER));
    if (manager && (lineRender = manager->createIntermediateRender()) != nullptr) {
        lineRender->setName("AnimCurveEditorIntermediateRender");
        // One colour row per list index, so the rows must stay in the order of the LIST_
        // constants.
        static const float colors[LIST_COUNT][4] = {
            {0, 0, 1, 1}, {1, 0, 0, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
        for (int i = 0; i < LIST_COUNT; ++i) {
            lists[i] = i == 0 ? lineRender->getLineObject() : lineRender->addLineObject();
            // The key frames keep the line object's own colour.
            if (lists[i] && i != LIST_FRAMES) lists[i]->setColor(colors[i][0], colors[i][1], colors[i][2], colors[i][3]);
        }
    }
}

// The line renderer goes back to the manager that created it. The curve and the cameras are not
// freed here: the editor just borrows them.
cAnimCurveEditor::~cAnimCurveEditor()
{
    auto* manager = dynamic_cast<IIntermediateRenderManager*>(getKernelService(ClassID::INTERMEDIATE_RENDER_MANAGER));
    if (manager && lineRender) manager->releaseIntermediateRender(lineRender);
}

// Looked up anew at each call and null when the service is absent, so callers test the result.
IReplaySystem* cAnimCurveEditor::replay() const
{
    return dynamic_cast<IReplaySystem*>(getKernelService(ClassID::REPLAY_SYSTEM));
}

// Binding numbers past the end of the table give code 0.
uint16_t cAnimCurveEditor::getKeymapCode(uint16_t binding)
{
    return binding < KEYMAP_SIZE ? keymap[binding].code : 0;
}

uint8_t cAnimCurveEditor::getControlState(uint16_t binding)
{
    return binding < KEYMAP_SIZE ? keymap[binding].mask : 0;
}

// The editor reads and writes rotation in channels 6-9, so the curve has to evaluate those and not
// the angles. A null curve is allowed and switches key editing off.
void cAnimCurveEditor::setCurve(cAnimCurve* c)
{
    curve = c;
    if (curve) curve->setRotationMode(cAnimCurve::ROTATION_QUATERNION);
}

void cAnimCurveEditor::setAnimatedObject(IAnimatedCamera* camera)
{
    animatedObject = camera;
    if (IReplaySystem* r = replay()) r->attach(camera);
    if (camera) camera->setPaused(false);
}

void cAnimCurveEditor::setViewCamera(ICamera* camera) { viewCamera = camera; }

void cAnimCurveEditor::setStatus(const char* text) { std::snprintf(statusText, sizeof(statusText), "%s", text); }

// ---- events ----

void cAnimCurveEditor::handleKeyevent(uint16_t binding, uint8_t keyState)
{
    // Acts on the press alone; other key states are ignored, so holding or releasing a key does
    // not repeat the command.
    if (keyState != 1) return;
    switch (binding) {
    case 5:
        mode = MODE_MOVE;
        setStatus("Move");
        break;
    case 6:
        mode = MODE_ROTATE;
        setStatus("Rotate");
        break;
    case 7: save(); break;
    case 12: revert(); break;
    case 13: step(1); break;
    case 14: step(-1); break;
    case 15: toggleStepping(); break;
    default: break;
    }
}

// The axis bindings store the new position and keep the last one for dragAxis() and the
// double-click test. The button bindings go on to start, continue or end a gesture.
void cAnimCurveEditor::handleMouseevent(uint16_t binding, float value)
{
    switch (binding) {
    case 0:
    case 8:
    case 10:
        previousMouseX = mouseX;
        mouseX = value;
        return;
    case 1:
    case 9:
    case 11:
        previousMouseY = mouseY;
        mouseY = value;
        return;
    case 2:
    case 3:
    case 4: break;
    default: return;
    }
    // The modifier sets the drag speed: with Ctrl (binding 3) three times as fast, with Shift
    // (binding 4) a tenth.
    speed = binding == 3 ? 3.0f : binding == 4 ? 0.1f : 1.0f;
    // Value 1 means the button is down. A double click needs a press within the time left from the
    // last one, with the button up at the last resolve().
    if (value != 1.0f) {
        release();
    } else if (doubleClickTime > 0.0f && previousButton == 0) {
        doubleClick();
    } else {
        // button still holds the state before this event, so 0 marks a fresh press; it must be
        // updated after this call, not before.
        pressOrHold(button == 0);
    }
    button = value == 1.0f ? 1 : 0;
}

// Drops whatever is grabbed. As pickedKey is cleared too, revert() has an effect only while an
// axis is held.
void cAnimCurveEditor::release()
{
    dragKey = -1;
    pickedKey = -1;
    axis = NONE;
    timeHandle = NONE;
    windowHandle = NONE;
}

// Inserts a key at the clicked time from the pose of the view camera, then treats the click as a
// fresh press.
void cAnimCurveEditor::doubleClick()
{
    const float x = mouseFractionX(), y = mouseFractionY();
    const bool still = mouseX == previousMouseX && mouseY == previousMouseY;
    // The mouse must have rested between its last two readings, the guard time must be over and
    // the click must hit the zoom bar. The area is a little wider than the bar, so x = 0.17
    // inserts at windowStart.
    if (curve && viewCamera && still && !(insertGuard > 0.0f) && between(x, 0.15f, 0.95f) && between(y, 0.88f, 0.92f)) {
        const float t = windowStart + timelineFraction(x) * (windowEnd - windowStart);
        const float* view = viewCamera->getViewMatrix();
        // The matrix is camera-to-world, as toScreen() inverts it: entries 0-2, 4-6 and 8-10 are
        // the camera axes, 12-14 its position.
        const Quat q = fromAxes(Vector3(view[0], view[1], view[2]), Vector3(view[4], view[5], view[6]),
                                Vector3(view[8], view[9], view[10]));
        const float values[7] = {view[12], view[13], view[14], q.x, q.y, q.z, q.w};
        // The seven channels get the same time, which keeps one key at one index in all of them.
        for (int i = 0; i < 7; ++i) curve->addControlPoint(keyChannels[i], t, values[i]);
        // Blocks another insertion for two seconds, so a burst of clicks does not stack keys at
        // one time.
        insertGuard = 2.0f;
    }
    release();
    pressOrHold(true);
}

// Continues the gesture that is held and looks for a new target only when there is none. The order
// of the branches matters little to pick(), which grabs one thing per call.
void cAnimCurveEditor::pressOrHold(bool fresh)
{
    // Restarted by hold events too, so the 0.4 seconds count from the last event with the button
    // down.
    doubleClickTime = 0.4f;
    const float x = mouseFractionX();
    if (pickedKey >= 0 && axis != NONE) {
        dragAxis();
    } else if (dragKey >= 0) {
        if (!curve) return;
        const float t = windowStart + timelineFraction(x) * (windowEnd - windowStart);
        uint32_t followed = uint32_t(dragKey);
        // Each channel is sorted on its own when its point moves, so the others still have the key
        // at the old index. That is why each call starts from dragKey and not from the index just
        // returned. With times 0, 1, 2, moving key 2 to 0.5 returns 1 for each channel, and
        // dragKey becomes 1 after the loop.
        for (int32_t channel : keyChannels) {
            uint32_t index = uint32_t(dragKey);
            curve->setControlPointTime(channel, &index, t);
            followed = index;
        }
        dragKey = int32_t(followed);
    } else if (windowHandle != NONE) {
        const float t = timelineFraction(x) * timelineLength;
        (windowHandle == 0 ? windowStart : windowEnd) = t;
        // When the handles cross, the end is put just behind the start, whichever was dragged;
        // with a timeline of 60 the gap is 0.001.
        if (windowStart > windowEnd) windowEnd = windowStart + 0.06f / timelineLength;
    } else if (timeHandle != NONE) {
        // Handle 0 is the cursor on the overview, which spans the full length; handle 1 is the one
        // on the zoom bar and covers the window alone.
        cursorTime = timeHandle == 0 ? timelineFraction(x) * timelineLength
                                     : windowStart + timelineFraction(x) * (windowEnd - windowStart);
        if (IReplaySystem* r = replay()) r->seek(cursorTime);
    } else {
        pick(x, mouseFractionY(), fresh);
    }
}

// Takes the first hit in a fixed order: cursors, keys on the zoom bar, window handles, play
// button, then the axis tips in the scene. Controls therefore win over a key frame drawn behind
// them. Returns false when nothing was hit.
bool cAnimCurveEditor::pick(float x, float y, bool fresh)
{
    // The cursor triangles of the overview and the zoom bar.
    if (std::fabs(x - timelineX(cursorTime, 0.0f, timelineLength)) < 0.005f && between(y, 0.76f, 0.77f)) {
        timeHandle = 0;
        return true;
    }
    if (std::fabs(x - timelineX(cursorTime, windowStart, windowEnd)) < 0.005f && between(y, 0.86f, 0.87f)) {
        timeHandle = 1;
        return true;
    }
    const uint32_t nKeys = curve ? curve->getNumControlPoints() : 0;
    if (between(x, 0.15f, 0.95f) && between(y, 0.88f, 0.92f)) {
        for (uint32_t k = 0; k < nKeys; ++k) {
            if (!keyInWindow(k)) continue;
            // Ten pixels of tolerance as a fraction of the width: at 1000 pixels, 0.01.
            if (std::fabs(timelineX(curve->getControlPointTime(k), windowStart, windowEnd) - x) < 10.0f / windowWidth()) {
                dragKey = int32_t(k);
                return true;
            }
        }
    }
    if (between(y, 0.75f, 0.85f)) {
        for (uint8_t handle = 0; handle < 2; ++handle) {
            const float at = timelineX(handle == 0 ? windowStart : windowEnd, 0.0f, timelineLength);
            if (std::fabs(x - at) < 0.001f) {
                windowHandle = handle;
                return true;
            }
        }
    }
    // The button leaves nothing grabbed, so hold events come back here; without the fresh test,
    // playback would flip with each of them.
    if (fresh && x >= 0.9f && x <= 0.92f && y >= 0.05f && y <= 0.1f) {
        togglePlayback();
        return true;
    }
    for (uint32_t k = 0; k < nKeys; ++k) {
        if (!keyInWindow(k)) continue;
        Vector4 origin, axes[3];
        keyFrame(k, &origin, axes);
        float ox, oy;
        if (!toScreen(origin, &ox, &oy)) continue;
        for (uint8_t a = 0; a < 3; ++a) {
            float ex, ey;
            if (!toScreen(axes[a], &ex, &ey)) continue;
            // Within 40 pixels horizontally; the distance mixes fractions of width and height, so
            // the vertical reach in pixels is smaller on a wide screen.
            if (std::hypot(ex - x, ey - y) >= 40.0f / windowWidth()) continue;
            pickedKey = int32_t(k);
            axis = uint8_t(AXIS_X + a);
            const float dx = ex - ox, dy = ey - oy;
            // Remembers how the axis lies on the screen at the moment of picking: more across than
            // up and down, and whether its tip is right of or below the key. dragAxis() uses both
            // for the whole drag.
            dragHorizontal = std::fabs(dx) > std::fabs(dy) ? 1 : 0;
            dragPositive = (dragHorizontal ? dx : dy) >= 0.0f ? 1 : 0;
            // The snapshot that revert() writes back. Position and rotation are kept, the time is
            // not.
            for (int i = 0; i < 7; ++i) curve->getControlPointValue(keyChannels[i], k, &revertValues[i]);
            return true;
        }
    }
    return false;
}

// Applies the latest mouse movement to the picked key, along or about the key's own axis. The
// index is checked again because the curve may have changed since the pick.
void cAnimCurveEditor::dragAxis()
{
    if (!curve || pickedKey < 0 || uint32_t(pickedKey) >= curve->getNumControlPoints()) return;
    // A previous position of exactly 0, 0 counts as no earlier reading; otherwise the first drag
    // would jump by the full distance from the corner.
    const bool fromOrigin = previousMouseX == 0.0f && previousMouseY == 0.0f;
    const float dx = fromOrigin ? 0.0f : mouseX - previousMouseX;
    const float dy = fromOrigin ? 0.0f : mouseY - previousMouseY;
    const float component = mode == MODE_MOVE ? (dragHorizontal ? dy : dx) : (dragHorizontal ? dx : dy);
    // A movement of 10 pixels in a frame of 0.02 seconds gives 0.1 at normal speed and 0.3 with
    // Ctrl.
    float amount = cWin32KernelTimer::frameSeconds() * speed * component * 0.5f;
    if (!dragPositive) amount = -amount;

    const uint32_t key = uint32_t(pickedKey);
    const Quat q = keyRotation(key);
    const int a = axis - AXIS_X;
    if (mode == MODE_MOVE) {
        const Vector3 along = Matrix3(q).col[a];
        const Vector4 p = keyPosition(key);
        curve->setControlPointValue(0, key, p.x + along.x * amount);
        curve->setControlPointValue(1, key, p.y + along.y * amount);
        curve->setControlPointValue(2, key, p.z + along.z * amount);
    } else {
        Vector3 unit(0, 0, 0);
        unit[a] = 1.0f;
        // keyRotation() returns a unit quaternion, so repeated small turns do not let the length
        // drift.
        const Quat turned = multiply(q, Quat::rotation(amount, unit));
        curve->setControlPointValue(6, key, turned.x);
        curve->setControlPointValue(7, key, turned.y);
        curve->setControlPointValue(8, key, turned.z);
        curve->setControlPointValue(9, key, turned.w);
    }
}

// Both directions seek to cursorTime, so playback stops and resumes at the cursor. Starting
// attaches the camera again, since toggleStepping() may have detached it.
void cAnimCurveEditor::togglePlayback()
{
    IReplaySystem* r = replay();
    if (playing) {
        if (animatedObject) animatedObject->setPaused(true);
        if (r) {
            r->seek(cursorTime);
            r->stop();
        }
        playing = 0;
    } else {
        if (r) r->attach(animatedObject);
        if (animatedObject) animatedObject->setPaused(false);
        if (r) {
            r->seek(cursorTime);
            r->start();
        }
        playing = 1;
    }
}

void cAnimCurveEditor::save()
{
    if (!curve) return;
    char name[64] = {};
    // Finds the first unused number: with 0 and 1 present, the name is anims/2.crv. If 0 to 254
    // all exist, the loop ends with 254 in name and that file is written.
    for (int32_t n = 0; n <= 254; ++n) {
        std::snprintf(name, sizeof(name), "anims/%d.crv", n);
        if (!platform::fileExists(platform::resolvePath(name).c_str())) break;
    }
    if (!curve->save(name)) return;
    char status[sizeof(statusText)];
    std::snprintf(status, sizeof(status), "Anim saved to <%s>!", name);
    setStatus(status);
}

void cAnimCurveEditor::revert()
{
    if (!curve || pickedKey < 0 || uint32_t(pickedKey) >= curve->getNumControlPoints()) return;
    for (int i = 0; i < 7; ++i) curve->setControlPointValue(keyChannels[i], uint32_t(pickedKey), revertValues[i]);
}

void cAnimCurveEditor::toggleStepping()
{
    stepping = stepping ? 0 : 1;
    stepKey = 0;
    IReplaySystem* r = replay();
    if (stepping) {
        // Detached, the camera is no longer driven by the replay and can stay on the chosen key.
        if (r) r->detach(animatedObject);
        showStepKey();
    } else if (r) {
        r->attach(animatedObject);
    }
}

// Walks through the keys in a ring: with four keys, a step forward from 3 leads to 0, and a step
// back from 0 to 3.
void cAnimCurveEditor::step(int32_t direction)
{
    const uint32_t nKeys = curve ? curve->getNumControlPoints() : 0;
    if (!stepping || nKeys == 0) return;
    if (direction > 0) {
        // From -1, goes to the first key at or after the cursor: times 0, 1, 2, 3 and a cursor at
        // 1.5 give key 2. Past the last key it stays on the last.
        if (stepKey == -1) {
            stepKey = 0;
            while (uint32_t(stepKey) + 1 < nKeys && curve->getControlPointTime(uint32_t(stepKey)) < cursorTime) ++stepKey;
        } else {
            stepKey = int32_t((uint32_t(stepKey) + 1) % nKeys);
        }
    } else {
        stepKey = stepKey <= 0 ? int32_t(nKeys) - 1 : stepKey - 1;
    }
    showStepKey();
}

void cAnimCurveEditor::showStepKey()
{
    if (!animatedObject || !curve || stepKey < 0 || uint32_t(stepKey) >= curve->getNumControlPoints()) return;
    animatedObject->setTime(curve->getControlPointTime(uint32_t(stepKey)));
}

// ---- geometry of keys and the timeline ----

bool cAnimCurveEditor::keyInWindow(uint32_t key) const
{
    const float t = curve->getControlPointTime(key);
    return t >= windowStart && t <= windowEnd;
}

// Maps a time linearly onto the bar, so 5 in a range of 0 to 10 gives 0.5. An empty range gives
// the left end instead of a division by zero. The result is not clamped: times outside the range
// land beside the bar.
float cAnimCurveEditor::timelineX(float time, float from, float to) const
{
    const float span = to - from;
    return TIMELINE_LEFT + TIMELINE_WIDTH * (span != 0.0f ? (time - from) / span : 0.0f);
}

Vector4 cAnimCurveEditor::keyPosition(uint32_t key) const
{
    Vector4 p(0, 0, 0, 1);
    for (int i = 0; i < 3; ++i) curve->getControlPointValue(i, key, &p[i]);
    return p;
}

// Normalised because Matrix3 is built from it and its columns serve as unit axes.
Quat cAnimCurveEditor::keyRotation(uint32_t key) const
{
    Quat q;
    curve->getControlPointValue(6, key, &q.x);
    curve->getControlPointValue(7, key, &q.y);
    curve->getControlPointValue(8, key, &q.z);
    curve->getControlPointValue(9, key, &q.w);
    return normalized(q);
}

// Gives the key's position and the end points of its three axes, not their directions. pick() and
// drawKeys() both use it, so what is drawn is what can be grabbed.
void cAnimCurveEditor::keyFrame(uint32_t key, Vector4* origin, Vector4 axes[3]) const
{
    const Matrix3 rows(keyRotation(key));
    Vector4 p = keyPosition(key);
    float scale = 1.0f;
    if (stepping) {
        // Shown in front of the animated camera, which stands on the key.
        p = p - Vector4(rows.col[0], 0) * 0.3f - Vector4(rows.col[1], 0) * 0.2f + Vector4(rows.col[2], 0) * 0.5f;
        scale = 0.5f;
    }
    *origin = p;
    for (int a = 0; a < 3; ++a) axes[a] = p + Vector4(rows.col[a], 0) * scale;
}

bool cAnimCurveEditor::toScreen(const Vector4& world, float* x, float* y) const
{
    // While stepping, the picture comes from the animated camera, so the projection has to use it
    // as well.
    ICamera* camera = stepping && animatedObject ? static_cast<ICamera*>(animatedObject) : viewCamera;
    if (!camera) return false;
    const Matrix4 view = loadMatrix4(camera->getViewMatrix());
    const Matrix4 projection = loadMatrix4(camera->getProjectionMatrix(FLT_MAX, FLT_MAX, FLT_MAX, FLT_MAX));
    Vector4 c = projection * (inverse(view) * Vector4(world.x, world.y, world.z, 1.0f));
    // After the division, the range -1 to 1 becomes 0 to 1 with y flipped: (-1, 1) is the top left
    // corner 0, 0. With w = 0 the division is skipped.
    if (c.w != 0.0f) c = c * (1.0f / c.w);
    *x = c.x / 2.0f + 0.5f;
    *y = -c.y / 2.0f + 0.5f;
    return true;
}

float cAnimCurveEditor::windowWidth() const
{
    uint16_t width = 0, height = 0;
    if (auto* options = kernelService<cOptions>(ClassID::OPTIONS)) options->getResolution(&width, &height);
    // Stands in when there are no options or the width is 0, so callers can divide by the result.
    return width ? float(width) : 1024.0f;
}

float cAnimCurveEditor::mouseFractionX() const { return mouseX / windowWidth(); }

float cAnimCurveEditor::mouseFractionY() const
{
    uint16_t width = 0, height = 0;
    if (auto* options = kernelService<cOptions>(ClassID::OPTIONS)) options->getResolution(&width, &height);
    return mouseY / (height ? float(height) : 768.0f);
}

// ---- the pass ----

bool cAnimCurveEditor::resolve()
{
    IReplaySystem* r = replay();
    // With the button down, the cursor belongs to the user; following the replay then would pull
    // it away during a drag.
    if (!button && r) cursorTime = r->getCurrentTime();
    // Taken once per pass, so the double-click test compares a press with the state at the last
    // pass, not with the last event.
    previousButton = button;
    const float dt = cWin32KernelTimer::frameSeconds();
    insertGuard -= dt;
    doubleClickTime -= dt;
    if (lineRender) draw();
    // Logs a status text once, when it differs from the last one logged.
    if (std::strcmp(statusText, shownStatus) != 0) {
        KLOG_DBG(MODULE_BASE, "cAnimCurveEditor::resolve", DBG_1, "%s", statusText);
        std::memcpy(shownStatus, statusText, sizeof(shownStatus));
    }
    valid = 1;
    return true;
}

void cAnimCurveEditor::line(int list, float x0, float y0, float x1, float y1)
{
    if (lists[list]) lists[list]->addLine(Vector4(x0, y0, 0, 0), Vector4(x1, y1, 0, 0));
}

void cAnimCurveEditor::draw()
{
    // The lists are rebuilt in full each pass; without clearing, old lines would pile up.
    for (IIntermediateLineObject* list : lists)
        if (list) list->clear();
    drawTimeline();
    // The play button: a triangle when stopped, two bars when playing.
    if (playing) {
        // Both shapes fill the area 0.9 to 0.92 by 0.05 to 0.1 that pick() tests; move them
        // together.
        line(LIST_TIMELINE, 0.903f, 0.05f, 0.903f, 0.1f);
        line(LIST_TIMELINE, 0.917f, 0.05f, 0.917f, 0.1f);
    } else {
        line(LIST_TIMELINE, 0.9f, 0.05f, 0.9f, 0.1f);
        line(LIST_TIMELINE, 0.9f, 0.05f, 0.92f, 0.075f);
        line(LIST_TIMELINE, 0.92f, 0.075f, 0.9f, 0.1f);
    }
    drawKeys();
}

void cAnimCurveEditor::drawTimeline()
{
    const float left = TIMELINE_LEFT, right = TIMELINE_LEFT + TIMELINE_WIDTH;
    line(LIST_TIMELINE, left, 0.8f, right, 0.8f);
    for (float t = 0.0f; t <= timelineLength; t += 2.0f) {
        const float x = timelineX(t, 0.0f, timelineLength);
        line(LIST_TIMELINE, x, 0.793f, x, 0.807f);
    }
    for (float t : {windowStart, windowEnd}) {
        const float x = timelineX(t, 0.0f, timelineLength);
        line(LIST_TIMELINE, x, 0.77f, x, 0.83f);
    }
    // A small triangle with its tip towards the bar. Its height and half width of 0.005 match the
    // area in which pick() grabs a cursor.
    const auto cursor = [this](float x, float tip, float base) {
        line(LIST_TIMELINE, x, tip, x - 0.005f, base);
        line(LIST_TIMELINE, x - 0.005f, base, x + 0.005f, base);
        line(LIST_TIMELINE, x + 0.005f, base, x, tip);
    };
    cursor(timelineX(cursorTime, 0.0f, timelineLength), 0.77f, 0.76f);

    line(LIST_TIMELINE, left, 0.9f, right, 0.9f);
    if (windowEnd > windowStart) {
        // Ticks start at the next whole number after windowStart and go on in steps of 2: a window
        // from 2.5 to 8 gets 3, 5 and 7.
        for (float t = std::floor(windowStart) + 1.0f; t <= windowEnd; t += 2.0f) {
            const float x = timelineX(t, windowStart, windowEnd);
            line(LIST_TIMELINE, x, 0.893f, x, 0.907f);
        }
    }
    cursor(timelineX(cursorTime, windowStart, windowEnd), 0.87f, 0.86f);

    const uint32_t nKeys = curve ? curve->getNumControlPoints() : 0;
    for (uint32_t k = 0; k < nKeys; ++k) {
        if (!keyInWindow(k)) continue;
        const float x = timelineX(curve->getControlPointTime(k), windowStart, windowEnd);
        const bool selected = int32_t(k) == dragKey || int32_t(k) == pickedKey;
        if (selected)
            line(LIST_SELECTED, x, 0.88f, x, 0.92f);
        else
            line(LIST_KEYS, x, 0.89f, x, 0.91f);
    }
}

// Draws a camera-like frame for each key, also for keys outside the zoom window, which pick()
// leaves out. The picked key gets its axes as arrows in addition.
void cAnimCurveEditor::drawKeys()
{
    const uint32_t nKeys = curve ? curve->getNumControlPoints() : 0;
    for (uint32_t k = 0; k < nKeys; ++k) {
        const Matrix3 rows(keyRotation(k));
        Vector4 origin, axes[3];
        keyFrame(k, &origin, axes);
        const float scale = stepping ? 0.5f : 1.0f;
        const bool highlighted = int32_t(k) == dragKey || int32_t(k) == pickedKey;
        IIntermediateLineObject* list = lists[highlighted ? LIST_HIGHLIGHT : LIST_FRAMES];
        if (!list) continue;
        // The frame: lines from the key to a rectangle 0.2 x (+-1, +-0.5, 1.5) in key space.
        Vector4 corners[4];
        const float signs[4][2] = {{-1, -0.5f}, {1, -0.5f}, {1, 0.5f}, {-1, 0.5f}};
        for (int c = 0; c < 4; ++c) {
            // With scale 1, the first corner lies at -0.2, -0.1, 0.3 along the key's axes;
            // stepping halves this.
            const Vector3 local(0.2f * signs[c][0], 0.2f * signs[c][1], 0.2f * 1.5f);
            corners[c] = origin + Vector4(rows * local, 0) * scale;
            list->addLine(origin, corners[c]);
        }
        // The modulo joins the last corner to the first.
        for (int c = 0; c < 4; ++c) list->addLine(corners[c], corners[(c + 1) % 4]);
        if (int32_t(k) != pickedKey) continue;
        static const int axisLists[3] = {LIST_HIGHLIGHT, LIST_Y, LIST_Z};
        for (int a = 0; a < 3; ++a) {
            IIntermediateLineObject* axisList = lists[axisLists[a]];
            if (!axisList) continue;
            const Vector4 along = axes[a] - origin;
            // The next axis in the cycle x, y, z is at right angles to this one, so the two
            // strokes form an even arrowhead.
            const Vector4 side = Vector4(rows.col[(a + 1) % 3], 0) * (0.1f * scale);
            const Vector4 tip = origin + along * 0.9f;
            axisList->addLine(origin, axes[a]);
            axisList->addLine(axes[a], tip + side);
            axisList->addLine(axes[a], tip - side);
        }
    }
}

cBase* createAnimCurveEditor()
{
    return new cAnimCurveEditor();
}
