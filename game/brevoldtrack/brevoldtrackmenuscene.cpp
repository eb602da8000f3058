/*
 * Menu objects are kept in place relative to a camera here, and the blink strength of menu labels
 * is worked out. saveInitialTransforms stores each object of a group in the space of a named
 * camera, and placeGroup later multiplies those stored matrices by another camera's matrix, so the
 * group looks the same from there. moveTransformGroupObjects needs no saved entry: it carries
 * objects from one camera's view to another's straight from where they stand. The saved entries
 * last until clear(), and menuLabelBlinkAlpha uses none of this state.
 */
#include "game/brevoldtrack/brevoldtrackmenuscene.h"

#include <cstring>

#include "base/scene/cameracontainer.h"
#include "implementation/base/ilevel.h"
#include "implementation/base/iobject.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/log.h"
#include "implementation/render/icamera.h"

namespace {

// Without a camera, or when it has no matrix, the identity comes back, so products built on it
// leave the other factor as it is.
Matrix4 cameraMatrixOf(ICamera* camera)
{
    Matrix4 matrix = Matrix4::identity();
    // The copy takes sixteen floats in the order the camera holds them, so Matrix4 has to keep its
    // elements as one contiguous block in that same order.
    if (const float* view = camera ? camera->getViewMatrix() : nullptr)
        std::memcpy(static_cast<void*>(matrix.data()), view, sizeof(float) * 16);
    return matrix;
}

ICamera* findCamera(cCameraContainer* cameras, const char* name)
{
    return cameras && name ? cameras->getCameraByName(name) : nullptr;
}

} // namespace

// Yields the identity for a null object or one without a transform, so callers can multiply the
// result without a check of their own.
Matrix4 menuWorldMatrixOf(IObject* object)
{
    alignas(16) Matrix4 world = Matrix4::identity();
    if (ITransform* transform = object ? object->getTransform() : nullptr) {
        // The transform writes its world matrix into a registered target at once.
        transform->registerUpdatePointer(&world, UPDATE_WORLD_MATRIX);
        // The target is a local variable: left registered, the transform would keep a pointer into
        // a stack frame that is gone after the return.
        transform->unRegisterUpdatePointer(&world);
    }
    return world;
}

// Only the translation and the upper 3x3 part are applied; nothing happens for a null object or
// one without a transform.
void menuPlaceObject(IObject* object, const Matrix4& placement)
{
    ITransform* transform = object ? object->getTransform() : nullptr;
    if (!transform) return;
    Vector4 position = placement.getTranslation();
    // The position is a point, so w is set to 1 whatever the matrix holds there.
    position.w = 1.0f;
    transform->setPosition(position);
    transform->setRotation(placement.getUpper3x3());
}

// Returns the index of the new entry, or -1 for NO_GROUP. Entries are appended and findEntry takes
// the first match, so a group saved anew is placed by its new matrices only if clear() ran in
// between.
int32_t cBrevoldTrackMenuTransforms::saveInitialTransforms(uint8_t group, const char* cameraName)
{
    static const char* method = "cBrevoldTrackMenuScript::saveInitialTransforms";
    if (group == NO_GROUP) return -1;
    ICamera* camera = findCamera(cameraContainer, cameraName);
    KASSERT(MODULE_GAME, method, camera != NULL);
    const Matrix4 toCamera = inverse(cameraMatrixOf(camera));
    tInitialTransforms entry;
    entry.groupId = group;
    // Without a level the count is 0 and an entry with no matrices is still stored, which
    // placeGroup later finds.
    const uint32_t n = level ? level->getNObjectInGroup(group) : 0;
    entry.matrices.resize(n);
    for (uint32_t i = 0; i < n; ++i) {
        IObject* object = level->getObjectFromGroup(group, i);
        const char* name = object ? object->getObjectName() : nullptr;
        if (name && std::strstr(name, "sideshot_frame")) {
            // The index is the object's place within its group, not within the level; when several
            // names match, the last one stays.
            mapSelectorTransformID = int32_t(i);
            mapSelectorCameraMatrix = toCamera;
        }
        // Takes the object from world space into the camera's space. With no rotation, a camera at
        // x = 10 and an object at x = 12 store an offset of 2, and placeGroup with a camera at x =
        // 30 then puts the object at 32.
        entry.matrices[i] = toCamera * menuWorldMatrixOf(object);
    }
    initialTransforms.push_back(std::move(entry));
    return int32_t(initialTransforms.size() - 1);
}

// The move starts from where the objects stand now, so calling it twice moves them twice.
void cBrevoldTrackMenuTransforms::moveTransformGroupObjects(uint8_t group, const char* cameraName,
                                                            const char* startCameraName)
{
    static const char* method = "cBrevoldTrackMenuScript::moveTransformGroupObjects";
    ICamera* cam = findCamera(cameraContainer, cameraName);
    ICamera* camStart = findCamera(cameraContainer, startCameraName);
    KASSERT(MODULE_GAME, method, cam != NULL);
    KASSERT(MODULE_GAME, method, camStart != NULL);
    if (!level || group == NO_GROUP) return;
    // Read from the right: undo the start camera, then apply the target one. Unrotated cameras at
    // x = 2 and x = 5 give a shift of +3.
    const Matrix4 move = cameraMatrixOf(cam) * inverse(cameraMatrixOf(camStart));
    const uint32_t n = level->getNObjectInGroup(group);
    for (uint32_t i = 0; i < n; ++i) {
        IObject* object = level->getObjectFromGroup(group, i);
        menuPlaceObject(object, move * menuWorldMatrixOf(object));
    }
}

// The pointer leads into the vector and holds only until the next save or clear().
const cBrevoldTrackMenuTransforms::tInitialTransforms* cBrevoldTrackMenuTransforms::findEntry(uint8_t group) const
{
    for (const tInitialTransforms& entry : initialTransforms)
        if (entry.groupId == group) return &entry;
    return nullptr;
}

// Objects and matrices are paired by index, so the group has to list its objects in the order it
// had when they were saved. False means nothing was placed.
bool cBrevoldTrackMenuTransforms::placeGroup(uint8_t group, const Matrix4& camera)
{
    const tInitialTransforms* initTransforms = findEntry(group);
    KASSERT(MODULE_GAME, "cBrevoldTrackMenuUpdaterScript::step", initTransforms != NULL);
    if (!initTransforms || !level) return false;
    // The level may hold fewer objects than were saved when it changed since; never read past either.
    const uint32_t n = level->getNObjectInGroup(group);
    for (uint32_t i = 0; i < n && i < initTransforms->matrices.size(); ++i)
        menuPlaceObject(level->getObjectFromGroup(group, i), camera * initTransforms->matrices[i]);
    return true;
}

void cBrevoldTrackMenuTransforms::clear()
{
    initialTransforms.clear();
    mapSelectorTransformID = -1;
    mapSelectorCameraMatrix = Matrix4::identity();
}

// A result of -1 says that the label does not blink, and values from 0 to 1 are the alpha to draw
// it with.
float menuLabelBlinkAlpha(const tMenuLabelBlinkInput& label)
{
    if (label.lobbyBlink) {
        // Eleven characters are the length of the prefix, so "lobbyPlayer3" passes as well as the
        // bare word.
        if (!label.refValueName || std::strncmp(label.refValueName, "lobbyPlayer", 11) != 0) return -1.0f;
        const float f = label.lobbyPlayerFlashTime;
        const float n = label.lobbyPlayerNameVisibleTime;
        const float v = label.lobbyPlayerCarVisibleTime;
        float t;
        // The name phase fades in over half a second and out over its last half, with the clamp
        // below holding 1 in between. With n = 2, f = 0.25 gives 0.5, f = 1 gives 2 and is cut to
        // 1, and f = 1.75 gives 0.5 again.
        if (f <= n) {
            t = f <= 0.5f ? 2.0f * f : 2.0f * (n - f);
        } else {
            // The car phase repeats the same shape, counted from the end of the name phase. With n
            // = 2 and v = 3, f = 2.25 gives 0.5 and so does f = 4.75.
            float d = f - n;
            if (d > 0.5f) d = v + n - f;
            t = 2.0f * d;
        }
        // Past the car phase the formula goes below zero: the name stays hidden there.
        return t > 1.0f ? 1.0f : t < 0.0f ? 0.0f : t;
    }
    static const char* const BLINKING[] = {"campaign_04new", "campaign_15",  "carsel_02new",   "carsel_09new",
                                           "carsel_13",      "freeplay_17", "gamesettings_17"};
    if (!label.labelName) return -1.0f;
    for (const char* name : BLINKING)
        if (std::strcmp(label.labelName, name) == 0) {
            const float time = label.carLabelBlinkTimer;
            // A triangle over two seconds: 0.5 gives 0.5, 1 gives 1 and 1.5 gives 0.5. There is no
            // clamp here, so the timer has to stay between 0 and 2.
            return time <= 1.0f ? time : 2.0f - time;
        }
    return -1.0f;
}
