/*
 * Runs a camera that either tracks a target from where it stands or flies freely, steered by its
 * own input component. Key events add to the three move values and mouse events to yaw and pitch;
 * resolve() turns these into a placement, writes it to the transform and clears the moves. The
 * target's world matrix arrives in targetMatrix, which setTarget() registers with the target's
 * transform. Graph links run from the input service to the component and from there to the camera.
 */
#include "render/camera/cameratv.h"

#include <new>

#include "implementation/base/itransform.h"
#include "implementation/kernel/log.h"
#include "kernel/dependencygraph.h"
#include "render/camera/cameracommon.h"

namespace {

constexpr uint16_t KEY_SPACE = 57;

// The place in this table carries the meaning: index / 8 is the speed group and index % 8 the
// action in handleKeyevent(). Entry 11 (Ctrl+D) is group 1, action 3: to the right, ten times as
// fast. The groups of eight must stay whole, with Space after them.
const tCameraKeymapEntry tvKeymap[cCameraTVInputComponent::KEYMAP_SIZE] = {
    {17, 0}, {30, 0}, {31, 0}, {32, 0}, {18, 0}, {46, 0}, {240, 0}, {241, 0}, // W A S D E C, mouse x/y
    {17, 1}, {30, 1}, {31, 1}, {32, 1}, {18, 1}, {46, 1}, {240, 1}, {241, 1}, // with Ctrl
    {17, 4}, {30, 4}, {31, 4}, {32, 4}, {18, 4}, {46, 4}, {240, 4}, {241, 4}, // with Shift
    {KEY_SPACE, 0}, {KEY_SPACE, 4}, {KEY_SPACE, 1},
};

} // namespace

cCameraTVInputComponent::cCameraTVInputComponent(cCameraTV* owner)
    : cCameraInputComponent(owner, tvKeymap, KEYMAP_SIZE), tvCamera(owner)
{
    setName("TV camera Input Component");
}

void cCameraTVInputComponent::insert(cDependencyGraph* graph, int32_t value)
{
    (void)value;
    // The flag keeps a second call from adding the links twice, and remove() from taking away
    // links that were not made.
    if (!graph || inserted) return;
    if (IDependencyNode* input = camera::inputService()) graph->addLink(input, this, 1, 0);
    if (IDependencyNode* spm = camera::spacePartitionManager()) graph->addLink(this, spm, 1, 0);
    inserted = 1;
}

void cCameraTVInputComponent::remove(cDependencyGraph* graph)
{
    if (!graph || !inserted) return;
    if (IDependencyNode* input = camera::inputService()) graph->removeLink(input, this);
    if (IDependencyNode* spm = camera::spacePartitionManager()) graph->removeLink(this, spm);
    inserted = 0;
}

void cCameraTVInputComponent::handleKeyevent(uint16_t index, uint8_t state)
{
    if (index >= KEYMAP_SIZE) return;
    // Space is told by its code before the modulo below, because its entries 24 to 26 would
    // otherwise count as actions 0 to 2 and move the camera. State 2 is swallowed here; state 1
    // alone flips the mode.
    if (keyCodes && keyCodes[index] == KEY_SPACE) {
        if (state == 1) tvCamera->freeMode = tvCamera->freeMode ? 0 : 1;
        return;
    }
    if (state != 1 && state != 2) return;
    // With the default speed of 0.4 a step is 0.4 plain, 4.0 with Ctrl and 0.04 with Shift.
    float step = tvCamera->speed;
    if (index >= 8 && index < 16) step *= 10.0f;
    else if (index >= 16) step *= 0.1f;
    switch (index % 8) {
    case 0: tvCamera->moveForward += step; break;
    case 1: tvCamera->moveRight -= step; break;
    case 2: tvCamera->moveForward -= step; break;
    case 3: tvCamera->moveRight += step; break;
    case 4: tvCamera->moveUp += step; break;
    case 5: tvCamera->moveUp -= step; break;
    default: break;
    }
}

// The value is a position, not a movement: going from 100 to 150 adds 0.05 to the angle. Angles go
// on adding up while the camera tracks and show once free mode is on.
void cCameraTVInputComponent::handleMouseevent(uint16_t index, float value)
{
    if (index % 8 == 6) {
        tvCamera->yaw += (value - lastMouseX) * 0.001f;
        lastMouseX = value;
    } else if (index % 8 == 7) {
        tvCamera->pitch += (value - lastMouseY) * 0.001f;
        lastMouseY = value;
    }
}

void cCameraTVInputComponent::handleAxisevent(uint16_t index, float value)
{
    (void)index, (void)value;
}

cCameraTV::cCameraTV()
{
    classId = ClassID::CAMERA_TV;
    setName("TV Camera");
    transform = camera::createCameraTransform(worldMatrix, "cCameraTV::cCameraTV");
    if (transform) {
        transform->setPosition(position);
        transform->setRotation(Matrix3::identity());
    }
    inputComponent = new (std::nothrow) cCameraTVInputComponent(this);
}

cCameraTV::~cCameraTV()
{
    // The target's transform was given a pointer to targetMatrix, which lies inside this object
    // and ends with it.
    if (targetTransform) targetTransform->unRegisterUpdatePointer(targetMatrix);
    delete inputComponent;
    camera::releaseCameraTransform(transform, worldMatrix);
}

void cCameraTV::insert(cDependencyGraph* graph, int32_t value)
{
    if (!graph || inserted) return;
    if (inputComponent) {
        graph->addLink(inputComponent, this, 1, 0);
        inputComponent->insert(graph, value);
    }
    inserted = 1;
}

void cCameraTV::remove(cDependencyGraph* graph)
{
    if (!graph || !inserted) return;
    if (inputComponent) {
        graph->removeLink(inputComponent, this);
        inputComponent->remove(graph);
    }
    inserted = 0;
}

bool cCameraTV::resolve()
{
    yaw = camera::wrapAngle(yaw);
    pitch = camera::wrapAngle(pitch);
    Matrix3 r = Matrix3::rotationZYX(Vector3(pitch, yaw, 0.0f));
    Matrix3 rotation = r;
    bool haveRotation = true;
    if (freeMode) {
        // The moves run along the camera's own rotated axes, not the world's.
        Vector3 move = r.col[2] * moveForward + r.col[0] * moveRight + r.col[1] * moveUp;
        position = position + Vector4(move, 0.0f);
    } else {
        Vector3 toTarget = camera::matrixRow(targetMatrix, 3) - position.getXYZ();
        // Standing on the target gives no direction: keep the current rotation.
        if (dot(toTarget, toTarget) > 0.0f) rotation = camera::lookAtFrame(normalizeApprox(toTarget));
        else haveRotation = false;
    }
    if (transform) {
        transform->setPosition(position);
        if (haveRotation) transform->setRotation(rotation);
    }
    valid = 1;
    // Cleared in tracking mode too, so keys pressed there do not add up to a jump when free mode
    // starts.
    moveRight = moveUp = moveForward = 0.0f;
    return true;
}

const float* cCameraTV::getProjectionMatrix(float aspect, float fovArgument, float nearZ, float farZ)
{
    return camera::projectionOrStored(projection, fov, aspect, fovArgument, nearZ, farZ);
}

void cCameraTV::setTarget(IObject* object)
{
    ITransform* next = camera::transformOf(object);
    // An object that yields no transform is refused before anything changes, so the former target
    // stays in use.
    if (!KCHECK(MODULE_RENDER, "cCameraTV::setTarget", next != NULL)) return;
    if (targetTransform) targetTransform->unRegisterUpdatePointer(targetMatrix);
    targetTransform = next;
    targetTransform->registerUpdatePointer(targetMatrix, UPDATE_WORLD_MATRIX_FLOATS);
}

void cCameraTV::setPosition(const Vector4* newPosition)
{
    if (!KCHECK(MODULE_RENDER, "cCameraTV::setPosition", newPosition != NULL)) return;
    position = *newPosition;
}

void cCameraTV::getPosition(Vector4* out)
{
    if (!KCHECK(MODULE_RENDER, "cCameraTV::getPosition", out != NULL)) return;
    *out = position;
}

cBase* createCameraTV()
{
    return new (std::nothrow) cCameraTV();
}
