/*
 * Device events become a camera placement in two steps. The input component's handlers write turns
 * and movement into the camera's pending fields; resolve then applies them once, clears them and
 * hands rotation and position to the transform, which was created with worldMatrix. The dependency
 * graph links input service, component, camera and space partition manager in that order.
 * Component and camera each keep an inserted flag, so a repeated insert or remove does nothing.
 */
#include "render/camera/freecamera.h"

#include <cmath>
#include <cstdio>
#include <new>

#include "implementation/base/itransform.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "kernel/dependencygraph.h"
#include "kernel/kerneltimer.h"
#include "render/camera/cameracommon.h"

namespace {

// Entries 0-23: move and look plain, with Ctrl (x10) and with Shift (x0.1);
// 28 Enter dumps the placement; 29-45 the game-pad controls.
const tCameraKeymapEntry freeKeymap[cFreeCameraInputComponent::KEYMAP_SIZE] = {
    {17, 0}, {30, 0}, {31, 0}, {32, 0}, {18, 0}, {46, 0}, {240, 0}, {241, 0}, // W A S D E C, mouse x/y
    {17, 1}, {30, 1}, {31, 1}, {32, 1}, {18, 1}, {46, 1}, {240, 1}, {241, 1}, // with Ctrl
    {17, 4}, {30, 4}, {31, 4}, {32, 4}, {18, 4}, {46, 4}, {240, 4}, {241, 4}, // with Shift
    {0, 0},   {0, 0},   {0, 0},   {0, 0},                                     // unused
    {28, 0},                                                                  // Enter
    {474, 0}, {476, 0},                                                       // roll input, second pad value
    {464, 0},                                                                 // look toggle
    {468, 0}, {469, 0}, {470, 0}, {471, 0}, {472, 0}, {473, 0},               // move, look, slow move
    {490, 0}, {491, 0},                                                       // look, second set
    {480, 0}, {483, 0}, {482, 0}, {481, 0}, {485, 0}, {484, 0},               // forward left back right up down
};

// Positions in freeKeymap that the handlers test by name; table and numbers must change together.
// ENTRY_PAD_BUTTONS starts six entries in the same order as the six movement keys, which lets both
// share one switch.
enum : uint16_t {
    ENTRY_DUMP = 28,
    ENTRY_PAD_ROLL = 29,
    ENTRY_PAD_SECOND = 30,
    ENTRY_LOOK_TOGGLE = 31,
    ENTRY_PAD_RIGHT = 32,
    ENTRY_PAD_FORWARD = 33,
    ENTRY_PAD_YAW = 34,
    ENTRY_PAD_PITCH = 35,
    ENTRY_PAD_SLOW_RIGHT = 36,
    ENTRY_PAD_SLOW_FORWARD = 37,
    ENTRY_PAD_YAW2 = 38,
    ENTRY_PAD_PITCH2 = 39,
    ENTRY_PAD_BUTTONS = 40,
};

constexpr float DEAD_ZONE = 0.1f;
constexpr float MOUSE_PAUSE = 0.5f;
// Radians per unit of mouse travel: a move of 100 turns the view by 0.1.
constexpr float MOUSE_TURN = 0.001f;

cWin32KernelTimer* kernelTimer()
{
    return kernelService<cWin32KernelTimer>(ClassID::KERNEL_TIMER);
}

} // namespace

cFreeCameraInputComponent::cFreeCameraInputComponent(cFreeCamera* owner)
    : cCameraInputComponent(owner, freeKeymap, KEYMAP_SIZE), freeCamera(owner)
{
    setName("Free Camera Input Component");
}

void cFreeCameraInputComponent::insert(cDependencyGraph* graph, int32_t value)
{
    (void)value;
    if (!graph || inserted) return;
    if (IDependencyNode* input = camera::inputService()) graph->addLink(input, this, 1, 0);
    inserted = 1;
}

void cFreeCameraInputComponent::remove(cDependencyGraph* graph)
{
    if (!graph || !inserted) return;
    if (IDependencyNode* input = camera::inputService()) graph->removeLink(input, this);
    inserted = 0;
}

// The look toggle and the dump react to state 1 alone, while the movement entries accept states 1
// and 2 and add one step per event. The steps are summed until the next resolve, so W and D
// together move diagonally.
void cFreeCameraInputComponent::handleKeyevent(uint16_t index, uint8_t state)
{
    if (!freeCamera->isInputEnabled() || index >= KEYMAP_SIZE) return;
    if (index == ENTRY_LOOK_TOGGLE) {
        if (state == 1) {
            look = look ? 0 : 1;
            // While look is on, handleAxisevent no longer updates padRoll, so a tilt left over
            // here would stay in the view.
            freeCamera->padRoll = 0.0f;
        }
        return;
    }
    if (index == ENTRY_DUMP) {
        if (state == 1) dump();
        return;
    }
    if (state != 1 && state != 2) return;

    uint16_t key;
    float step = freeCamera->speed;
    if (index < 24) {
        // Entries 0-7 are plain, 8-15 times 10, 16-23 times 0.1. With a speed of 0.1, index 17
        // gives a step of 0.01 and key 17 % 8 = 1, a move to the left.
        if (index >= 16) step *= 0.1f;
        else if (index >= 8) step *= 10.0f;
        key = index % 8;
    } else if (index >= ENTRY_PAD_BUTTONS) {
        key = index - ENTRY_PAD_BUTTONS;
    } else {
        return;
    }
    switch (key) {
    case 0: freeCamera->moveForward += step; break;
    case 1: freeCamera->moveRight -= step; break;
    case 2: freeCamera->moveForward -= step; break;
    case 3: freeCamera->moveRight += step; break;
    case 4: freeCamera->moveUp += step; break;
    case 5: freeCamera->moveUp -= step; break;
    default: break; // the mouse entries
    }
}

void cFreeCameraInputComponent::handleMouseevent(uint16_t index, float value)
{
    if (!freeCamera->isInputEnabled() || index >= 24) return;
    const int axis = index % 8;
    if (axis != 6 && axis != 7) return;
    cWin32KernelTimer* timer = kernelTimer();
    const float t = timer ? timer->getTimeSeconds() : 0.0f;
    // After a pause the first position only re-bases, so the view does not jump.
    if (t - lastMouseTime > MOUSE_PAUSE) {
        if (axis == 6) {
            lastMouseX = value;
        } else {
            lastMouseY = value;
            // Only y stamps the time. An x event that comes first must leave the pause in force,
            // or the y after it would be measured from the old position.
            lastMouseTime = t;
        }
        return;
    }
    lastMouseTime = t;
    if (!look) return;
    if (axis == 6) {
        freeCamera->pendingYaw = (value - lastMouseX) * MOUSE_TURN;
        lastMouseX = value;
    } else {
        freeCamera->pendingPitch = (value - lastMouseY) * MOUSE_TURN;
        lastMouseY = value;
    }
}

// Stick turning and moving are rates, multiplied by the frame time and summed. At 0.6 on
// ENTRY_PAD_RIGHT with a frame of 0.02 s, live is 0.5 and moveRight grows by 0.5 * 0.02 * 100 = 1.
// Without a timer dt is 0 and these sums stay as they are.
void cFreeCameraInputComponent::handleAxisevent(uint16_t index, float value)
{
    if (!freeCamera->isInputEnabled()) return;
    cWin32KernelTimer* timer = kernelTimer();
    const float dt = timer ? timer->getDeltaSeconds() : 0.0f;
    const bool beyondDeadZone = std::fabs(value) > DEAD_ZONE;
    const float live = value - DEAD_ZONE;

    // Look decides what the sticks do: on, four entries turn the view; off, the roll entry tilts
    // it. The movement switch below runs in both cases.
    if (look) {
        if (beyondDeadZone) {
            switch (index) {
            case ENTRY_PAD_YAW: freeCamera->pendingYaw += live * dt * 5.5f; break;
            case ENTRY_PAD_PITCH: freeCamera->pendingPitch += live * dt * 5.5f; break;
            case ENTRY_PAD_YAW2: freeCamera->pendingYaw += value * dt * 2.0f; break;
            case ENTRY_PAD_PITCH2: freeCamera->pendingPitch += value * dt * 2.0f; break;
            default: break;
            }
        }
    } else if (index == ENTRY_PAD_ROLL) {
        // An absolute tilt, not a rate: each event overwrites it, and falling into the dead zone
        // takes it away again.
        freeCamera->padRoll = beyondDeadZone ? live : 0.0f;
    } else if (index == ENTRY_PAD_SECOND && beyondDeadZone) {
        freeCamera->padSecond = live;
    }

    if (!beyondDeadZone) return;
    switch (index) {
    case ENTRY_PAD_RIGHT: freeCamera->moveRight += live * dt * 100.0f; break;
    case ENTRY_PAD_FORWARD: freeCamera->moveForward -= live * dt * 100.0f; break;
    case ENTRY_PAD_SLOW_RIGHT: freeCamera->moveRight += live * dt * 50.0f; break;
    case ENTRY_PAD_SLOW_FORWARD: freeCamera->moveForward -= live * dt * 50.0f; break;
    default: break;
    }
}

// The block pastes into a replay configuration as it stands; the numbering
// restarts at 0 with every run.
void cFreeCameraInputComponent::dump()
{
    static const char* method = "cFreeCameraInputComponent::dump";
    std::FILE* file = std::fopen(DUMP_FILE_NAME, "a");
    if (!file) {
        KLOG_WRN(MODULE_RENDER, method, "Cannot open <%s> for appending", DUMP_FILE_NAME);
        return;
    }
    // Read from the matrix rather than from position and the angles, so the block also holds the
    // pad tilt, which is in neither. Elements 12 to 14 are the translation; the rotation is the
    // upper 3x3 part, four floats to a row.
    const float* m = freeCamera->getViewMatrix();
    const float x = m[12], y = m[13], z = m[14];
    KLOG_ECHO(MODULE_RENDER, method, "%6.1f %6.1f %6.1f", double(x), double(y), double(z));

    const unsigned n = dumpCounter;
    std::fprintf(file, "tvCam%uName=tvCameara%u\n", n, n);
    std::fprintf(file, "tvCam%uPosX=%f\n", n, double(x));
    std::fprintf(file, "tvCam%uPosY=%f\n", n, double(y));
    std::fprintf(file, "tvCam%uPosZ=%f\n", n, double(z));
    std::fprintf(file, "freeCamera%uName=freeCamera%u\n", n, n);
    std::fprintf(file, "freeCamera%uPosX=%f\n", n, double(x));
    std::fprintf(file, "freeCamera%uPosY=%f\n", n, double(y));
    std::fprintf(file, "freeCamera%uPosZ=%f\n", n, double(z));
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            const bool last = r == 2 && c == 2;
            // The last cell ends with an empty line, which separates this block from the next one
            // appended.
            std::fprintf(file, last ? "freeCamera%uRot%d%d=%f\n\n" : "freeCamera%uRot%d%d=%f\n", n, r, c,
                         double(m[r * 4 + c]));
        }
    }
    ++dumpCounter;
    // Buffered text may reach the disk only here, so a full disk can first show up in the result
    // of fclose.
    if (std::fclose(file) != 0) KLOG_WRN(MODULE_RENDER, method, "Writing <%s> failed", DUMP_FILE_NAME);
}

cFreeCamera::cFreeCamera()
{
    classId = ClassID::CAMERA_FREE;
    setName("Simple Free Camera");
    inputComponent = new (std::nothrow) cFreeCameraInputComponent(this);
    transform = camera::createCameraTransform(worldMatrix, "cFreeCamera::cFreeCamera");
    if (transform) {
        transform->setPosition(position);
        transform->setRotation(Matrix3::identity());
    }
}

cFreeCamera::~cFreeCamera()
{
    // The component goes first because it holds a pointer back to this camera. The transform is
    // released while worldMatrix, which it was given at creation, still exists.
    delete inputComponent;
    camera::releaseCameraTransform(transform, worldMatrix);
}

void cFreeCamera::insert(cDependencyGraph* graph, int32_t value)
{
    if (!graph || inserted) return;
    if (inputComponent) {
        graph->addLink(inputComponent, this, 1, 0);
        inputComponent->insert(graph, value);
    }
    if (IDependencyNode* spm = camera::spacePartitionManager()) graph->addLink(this, spm, 1, 0);
    inserted = 1;
}

void cFreeCamera::remove(cDependencyGraph* graph)
{
    if (!graph || !inserted) return;
    if (inputComponent) {
        graph->removeLink(inputComponent, this);
        inputComponent->remove(graph);
    }
    if (IDependencyNode* spm = camera::spacePartitionManager()) graph->removeLink(this, spm);
    inserted = 0;
}

// Angles come first, then the rotation built from them, then the movement along the new axes, so a
// turn and a step in the same pass go in the new direction. Without clearing the sums, one key
// press would move the camera in every later pass.
bool cFreeCamera::resolve()
{
    yaw = camera::wrapAngle(yaw + pendingYaw);
    pitch = camera::wrapAngle(pitch + pendingPitch);
    roll = camera::wrapAngle(roll + pendingRoll);
    pendingYaw = pendingPitch = pendingRoll = 0.0f;

    // The pad's roll input tilts the view on top of the steered angles: R1 first, then R2.
    Matrix3 tilt = Matrix3::rotationZYX(Vector3(0.0f, 0.0f, padRoll * -(camera::PI * 0.5f)));
    Matrix3 steered = Matrix3::rotationZYX(Vector3(pitch, yaw, roll));
    // Multiplied from the right, the tilt turns about the view's own z axis. padRoll is neither
    // cleared nor added to roll, so the tilt lasts until a stick event or the look toggle changes
    // it. A padRoll of 1 is a quarter turn.
    Matrix3 rotation = steered * tilt;
    Vector3 move = rotation.col[2] * moveForward + rotation.col[0] * moveRight + rotation.col[1] * moveUp;
    position = position + Vector4(move, 0.0f);
    if (transform) {
        transform->setRotation(rotation);
        transform->setPosition(position);
    }
    moveRight = moveUp = moveForward = 0.0f;
    valid = 1;
    return true;
}

// A call with every argument unset just reads the last matrix built. Otherwise the matrix is
// rebuilt, but the field of view sticks: after a first call with 1.0, a later 1.5 has no effect,
// and setFov is the way to change it.
const float* cFreeCamera::getProjectionMatrix(float aspect, float fovArgument, float nearZ, float farZ)
{
    if (camera::allUnset(aspect, fovArgument, nearZ, farZ)) return projection;
    // The first real argument becomes the camera's own field of view.
    if (fov == UNSET_FLOAT) fov = fovArgument;
    aspectRatio = aspect;
    camera::buildPerspective(projection, fov, aspect, nearZ, farZ);
    return projection;
}

void cFreeCamera::setPosition(const Vector4* newPosition)
{
    if (!KCHECK(MODULE_RENDER, "cFreeCamera::setPosition", newPosition != NULL)) return;
    // Stored as well as passed on, because resolve adds the movement to position and writes the
    // sum back.
    position = *newPosition;
    if (transform) transform->setPosition(position);
}

void cFreeCamera::setRotation(const Matrix3* rotation)
{
    if (!KCHECK(MODULE_RENDER, "cFreeCamera::setRotation", rotation != NULL)) return;
    if (transform) transform->setRotation(*rotation);
}

cBase* createFreeCamera()
{
    return new (std::nothrow) cFreeCamera();
}
