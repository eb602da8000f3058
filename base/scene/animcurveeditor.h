/*
 * Holds the state of an interactive curve editor from one input event to the next. Key and mouse
 * events come in through the IInputComponent handlers, while picking, dragging, stepping, playback
 * and drawing are private steps that share the mouse, button, selection and time window fields.
 * The animated camera, the curve and the view camera are plain pointers that start as null and are
 * supplied by the setters. The public getters read single fields and change nothing, and the
 * dependency graph hooks insert and remove are empty.
 */
#pragma once
#include <cstdint>

#include "implementation/base/nodestate.h"
#include "implementation/kernel/iinputcomponent.h"
#include "platform/math/vectormath.h"

class cAnimCurve;
class IAnimatedCamera;
class ICamera;
class IIntermediateLineObject;
class IIntermediateRender;
class IReplaySystem;

// Edits a camera flight with the mouse: a timeline of the curve's keys, each
// key drawn as a small camera frame whose axes can be dragged to move or turn
// it, keys dragged in time or inserted from the view camera, key stepping,
// playback through the replay service, and saving as "anims/%d.crv".
// Screen positions are fractions of the window, y downwards.
class alignas(16) cAnimCurveEditor : public tNodeState<IInputComponent> {
public:
    // NONE is the start value of axis, timeHandle and windowHandle; 255 lies clear of the axis
    // numbers 3 to 5, so a test against NONE can't hit a real axis.
    enum : uint8_t { NONE = 255, AXIS_X = 3, AXIS_Y = 4, AXIS_Z = 5 };
    enum : int32_t { MODE_MOVE = 0, MODE_ROTATE = 1 };
    static constexpr uint16_t KEYMAP_SIZE = 16;

    cAnimCurveEditor();
    ~cAnimCurveEditor() override;
    cAnimCurveEditor(const cAnimCurveEditor&) = delete;
    cAnimCurveEditor& operator=(const cAnimCurveEditor&) = delete;

    void print() override {}
    void insert(cDependencyGraph*, int32_t) override {}
    void remove(cDependencyGraph*) override {}
    bool resolve() override;

    void setObject(cObject*) override {}
    uint16_t getNKeymap() override { return KEYMAP_SIZE; }
    uint16_t getKeymapCode(uint16_t binding) override;
    uint8_t getControlState(uint16_t binding) override;
    void handleKeyevent(uint16_t binding, uint8_t keyState) override;
    void handleMouseevent(uint16_t binding, float value) override;
    void handleAxisevent(uint16_t, float) override {}

    virtual void setAnimatedObject(IAnimatedCamera* camera);
    virtual void setCurve(cAnimCurve* curve);
    // Empty, but as a virtual it takes a place between setCurve and setViewCamera; removing it
    // would shift the later entry for callers built against this order.
    virtual void reservedSetter(int32_t, int32_t) {}
    virtual void setViewCamera(ICamera* camera);

    // What the tests and the tool read back.
    int32_t getMode() const { return mode; }
    int32_t getDragKey() const { return dragKey; }
    int32_t getPickedKey() const { return pickedKey; }
    uint8_t getAxis() const { return axis; }
    float getWindowStart() const { return windowStart; }
    float getWindowEnd() const { return windowEnd; }
    float getCursorTime() const { return cursorTime; }
    int32_t getStepKey() const { return stepKey; }
    bool isStepping() const { return stepping != 0; }
    bool isPlaying() const { return playing != 0; }
    // Points into the editor itself: the text changes when the status does and is gone with the
    // editor.
    const char* getStatusText() const { return statusText; }

private:
    // LIST_COUNT sizes the lists array, so a new list goes in before it.
    enum { LIST_TIMELINE, LIST_SELECTED, LIST_KEYS, LIST_FRAMES, LIST_HIGHLIGHT, LIST_Y, LIST_Z, LIST_COUNT };

    void pressOrHold(bool fresh);
    void doubleClick();
    void release();
    bool pick(float x, float y, bool fresh);
    void dragAxis();
    void togglePlayback();
    void save();
    void revert();
    void step(int32_t direction);
    void toggleStepping();
    void showStepKey();

    bool keyInWindow(uint32_t key) const;
    float timelineX(float time, float from, float to) const;
    Vector4 keyPosition(uint32_t key) const;
    Quat keyRotation(uint32_t key) const;
    // The key's frame origin and axis ends, as they are drawn.
    void keyFrame(uint32_t key, Vector4* origin, Vector4 axes[3]) const;
    bool toScreen(const Vector4& world, float* x, float* y) const;
    float mouseFractionX() const;
    float mouseFractionY() const;
    float windowWidth() const;
    void setStatus(const char* text);

    void draw();
    void drawTimeline();
    void drawKeys();
    void line(int list, float x0, float y0, float x1, float y1);

    IReplaySystem* replay() const;

    IAnimatedCamera* animatedObject = nullptr;
    cAnimCurve* curve = nullptr;
    ICamera* viewCamera = nullptr;

    // Both indices start at -1 because 0 is a valid key index. The key helpers take uint32_t,
    // where -1 would turn into 4294967295, so test the sign before passing either on.
    int32_t dragKey = -1;
    int32_t pickedKey = -1;
    uint8_t axis = NONE;
    uint8_t timeHandle = NONE;
    uint8_t windowHandle = NONE;

    float mouseX = 0.0f, mouseY = 0.0f;
    float previousMouseX = 0.0f, previousMouseY = 0.0f;
    uint8_t button = 0;
    uint8_t previousButton = 0;
    uint8_t dragHorizontal = 0;
    uint8_t dragPositive = 0;
    float speed = 1.0f;
    float insertGuard = 0.0f;
    float doubleClickTime = 0.0f;
    int32_t mode = MODE_MOVE;

    float cursorTime = 0.0f;
    // The window starts as the whole timeline, 0 to 20; change this length and the default of
    // windowEnd together to keep it so.
    float timelineLength = 20.0f;
    float windowStart = 0.0f;
    float windowEnd = 20.0f;

    uint8_t stepping = 0;
    int32_t stepKey = 0;
    int32_t playing = 0;

    char statusText[256] = {};
    char shownStatus[256] = {};

    float revertValues[7] = {};

    IIntermediateRender* lineRender = nullptr;
    IIntermediateLineObject* lists[LIST_COUNT] = {};
};

cBase* createAnimCurveEditor();
