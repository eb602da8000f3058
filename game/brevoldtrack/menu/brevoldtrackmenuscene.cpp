#include "game/brevoldtrack/menu/brevoldtrackmenuscene.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/scene/cameracontainer.h"
#include "game/brevoldtrack/menu/brevoldtrackmenudescription.h"
#include "implementation/base/ilevel.h"
#include "implementation/base/iobject.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/log.h"
#include "implementation/render/icamera.h"

namespace {

Matrix4 cameraMatrixOf(ICamera* camera)
{
    Matrix4 matrix = Matrix4::identity();
    if (const float* view = camera ? camera->getViewMatrix() : nullptr)
        std::memcpy(static_cast<void*>(matrix.data()), view, sizeof(float) * 16);
    return matrix;
}

ICamera* findCamera(cCameraContainer* cameras, const char* name)
{
    return cameras && name ? cameras->getCameraByName(name) : nullptr;
}

bool beginsWith(const char* name, const char* start)
{
    return std::strncmp(name, start, std::strlen(start)) == 0;
}

const char* const CAMPAIGN_BOX_PREFIXES[] = {"campaign_back.",  "track_shot.",     "header.01.",   "header_n.01.",
                                             "camp_lock_",      "camp_locktext_",  "levsel_done.", "levsel_award_1.",
                                             "levsel_award_2.", "levsel_award_3.", "award."};
const char* const RACE_INFO_BOX_NAMES[] = {
    "flippage_mesh", "envent_type_text.01", "envent_type.01", "laps_text.01",       "laps.01",      "best_time_text.01",
    "best_time.01",  "opponents_text.01",   "opponents.01",   "difficulty_text.01", "difficulty.01"};
const char* const UNLOCK_CARS[] = {"unlocked_car_shot.001", "unlocked_car_shot.002", "unlocked_car_shot.003",
                                   "car_unlock_text.001",   "car_unlock_text.002",   "car_unlock_text.003"};
const char* const UNLOCK_TRACKS[] = {"unlocked_shot_top.001", "unlocked_shot_top.002", "unlocked_shot_top.003",
                                     "unlocked_shot_top.004", "track_utext_top.001",   "track_utext_top.002",
                                     "track_utext_top.003",   "track_utext_top.004"};
const char* const UNLOCK_BACKS[] = {"unlock_background.003", "unlock_header.003",     "unlock_background(",
                                    "unlock_header.01",      "unlocked_back_top.001", "unlocked_back_top.002",
                                    "unlocked_back_top.003", "unlocked_back_top.004"};

// Keeps the matrix in the first free entry of the table that the name begins with; false when none does.
template <size_t N>
bool saveInTable(cBrevoldTrackMenuTransforms::tSavedElement (&table)[N], const char* const (&names)[N],
                 const char* name, Matrix4* matrix)
{
    for (size_t i = 0; i < N; ++i)
        if (beginsWith(name, names[i])) {
            if (table[i].matrix) continue;
            table[i].matrix = matrix;
            table[i].copy = *matrix;
            return true;
        }
    return false;
}

} // namespace

Matrix4 menuWorldMatrixOf(IObject* object)
{
    alignas(16) Matrix4 world = Matrix4::identity();
    if (ITransform* transform = object ? object->getTransform() : nullptr) {
        // The transform writes its world matrix into a registered target at once.
        transform->registerUpdatePointer(&world, UPDATE_WORLD_MATRIX);
        transform->unRegisterUpdatePointer(&world);
    }
    return world;
}

void menuPlaceObject(IObject* object, const Matrix4& placement)
{
    ITransform* transform = object ? object->getTransform() : nullptr;
    if (!transform) return;
    Vector4 position = placement.getTranslation();
    position.w = 1.0f;
    transform->setPosition(position);
    transform->setRotation(placement.getUpper3x3());
}

int32_t cBrevoldTrackMenuTransforms::saveInitialTransforms(uint8_t group, const char* cameraName)
{
    static const char* method = "cBrevoldTrackMenuScript::saveInitialTransforms";
    if (group == NO_GROUP) return -1;
    ICamera* camera = findCamera(cameraContainer, cameraName);
    KASSERT(MODULE_GAME, method, camera != NULL);
    const Matrix4 toCamera = inverse(cameraMatrixOf(camera));
    tInitialTransforms entry;
    entry.groupId = group;
    const uint32_t n = level ? level->getNObjectInGroup(group) : 0;
    entry.matrices.resize(n);
    for (uint32_t i = 0; i < n; ++i) {
        IObject* object = level->getObjectFromGroup(group, i);
        const char* name = object ? object->getObjectName() : nullptr;
        if (name && std::strstr(name, "sideshot_frame")) {
            mapSelectorTransformID = int32_t(i);
            mapSelectorCameraMatrix = toCamera;
        }
        entry.matrices[i] = toCamera * menuWorldMatrixOf(object);
        if (!name) continue;
        // The matrices stay where the entry's array holds them: the tables point into it.
        if (std::strcmp(cameraName, "menucam_unlocked") == 0) saveUnlockElement(name, &entry.matrices[i]);
        if (std::strcmp(cameraName, "menucam_newcampaign") == 0) saveCampaignElement(name, &entry.matrices[i]);
    }
    initialTransforms.push_back(std::move(entry));
    return int32_t(initialTransforms.size() - 1);
}

void cBrevoldTrackMenuTransforms::saveUnlockElement(const char* name, Matrix4* matrix)
{
    if (saveInTable(unlockCars, UNLOCK_CARS, name, matrix)) return;
    if (saveInTable(unlockTracks, UNLOCK_TRACKS, name, matrix)) return;
    if (beginsWith(name, "unlock_background.002")) {
        unlockBackground.matrix = matrix;
        unlockBackground.copy = *matrix;
        return;
    }
    saveInTable(unlockBacks, UNLOCK_BACKS, name, matrix);
}

void cBrevoldTrackMenuTransforms::saveCampaignElement(const char* name, Matrix4* matrix)
{
    static const char* method = "cBrevoldTrackMenuScript::saveInitialTransforms";
    int32_t box = 0, element = -1;
    for (size_t p = 0; p < sizeof(CAMPAIGN_BOX_PREFIXES) / sizeof(CAMPAIGN_BOX_PREFIXES[0]); ++p)
        if (beginsWith(name, CAMPAIGN_BOX_PREFIXES[p])) {
            if (std::sscanf(name + std::strlen(CAMPAIGN_BOX_PREFIXES[p]), "%d", &box) != 1) return;
            element = int32_t(p);
            break;
        }
    int32_t icon = 0;
    if (element < 0 && std::sscanf(name, "iii%d_%d", &box, &icon) == 2 && box >= 1 && icon >= 1) {
        // The type icons follow the eleven parts; a box holds no more than fourteen.
        if (10 + icon >= int32_t(NUM_CAMPAIGN_BOX_ELEMENT)) return;
        element = 10 + icon;
    }
    if (element < 0) {
        saveInTable(raceInfoBoxElements, RACE_INFO_BOX_NAMES, name, matrix);
        return;
    }
    const uint32_t boxId = uint32_t(box);
    if (box < 1) return;
    KASSERT(MODULE_GAME, method, boxId <= NUM_CAMPAIGN_BOX);
    // A box past the fifth is not kept: it would be written outside the table.
    if (boxId > NUM_CAMPAIGN_BOX) return;
    tSavedElement& saved = campaignBoxStartMatrices[boxId - 1][uint32_t(element)];
    saved.matrix = matrix;
    saved.copy = *matrix;
}

void cBrevoldTrackMenuTransforms::moveTransformGroupObjects(uint8_t group, const char* cameraName,
                                                            const char* startCameraName)
{
    static const char* method = "cBrevoldTrackMenuScript::moveTransformGroupObjects";
    ICamera* cam = findCamera(cameraContainer, cameraName);
    ICamera* camStart = findCamera(cameraContainer, startCameraName);
    KASSERT(MODULE_GAME, method, cam != NULL);
    KASSERT(MODULE_GAME, method, camStart != NULL);
    if (!level || group == NO_GROUP) return;
    const Matrix4 move = cameraMatrixOf(cam) * inverse(cameraMatrixOf(camStart));
    const uint32_t n = level->getNObjectInGroup(group);
    for (uint32_t i = 0; i < n; ++i) {
        IObject* object = level->getObjectFromGroup(group, i);
        menuPlaceObject(object, move * menuWorldMatrixOf(object));
    }
}

void cBrevoldTrackMenuTransforms::stepCampaignCarousel(float& timer, const uint8_t order[NUM_CAMPAIGN_BOX],
                                                       float frameTime)
{
    if (!order || !(timer < 1.0f)) return;
    if (timer <= 0.0f)
        for (uint32_t b = 0; b < NUM_CAMPAIGN_BOX; ++b)
            for (uint32_t e = 0; e < NUM_CAMPAIGN_BOX_ELEMENT; ++e)
                if (const Matrix4* matrix = campaignBoxStartMatrices[b][e].matrix) campaignBoxMatrices[b][e] = *matrix;
    timer = std::min(1.0f, timer + 2.0f * frameTime);
    const float t = timer * timer;
    for (uint32_t b = 0; b < NUM_CAMPAIGN_BOX; ++b) {
        const uint32_t position = order[b] % NUM_CAMPAIGN_BOX;
        for (uint32_t e = 0; e < NUM_CAMPAIGN_BOX_ELEMENT; ++e) {
            Matrix4* matrix = campaignBoxStartMatrices[b][e].matrix;
            if (!matrix) continue;
            // A part the box at that position lacks stays where it is.
            if (!campaignBoxStartMatrices[position][e].matrix) continue;
            const float* start = campaignBoxMatrices[b][e].data();
            const float* target = campaignBoxStartMatrices[position][e].copy.data();
            float* out = matrix->data();
            for (int i = 0; i < 16; ++i) out[i] = start[i] + (target[i] - start[i]) * t;
        }
    }
}

namespace {

// A turn by `radians` about `axis` through `pivot`.
Matrix4 turnAbout(const Vector3& axis, const Vector3& pivot, float radians)
{
    const Matrix3 rotation(Quat::rotation(radians, axis));
    return Matrix4::translation(pivot) * Matrix4::fromRotation(rotation, Vector3()) *
           Matrix4::translation(Vector3() - pivot);
}

constexpr float PI = 3.14159265f;
constexpr uint32_t CAROUSEL_MIDDLE = 2;

} // namespace

cBrevoldTrackMenuTransforms::tFlipStep cBrevoldTrackMenuTransforms::stepRaceInfoFlip(float& timer, bool showing,
                                                                                     uint32_t selectedBox,
                                                                                     float frameTime)
{
    tFlipStep step;
    if (!(timer < 1.0f)) return step;
    const float before = timer;
    timer = std::min(1.0f, timer + 2.0f * frameTime);
    step.moved = true;
    step.passedEdge = before < 0.5f && timer >= 0.5f;
    step.arrived = timer >= 1.0f;
    const tSavedElement& first = raceInfoBoxElements[0];
    if (!first.matrix) return step;
    Vector3 axis = first.copy.col[0].getXYZ();
    const float size = length(axis);
    if (!(size > 0.0f)) return step;
    axis = axis * (1.0f / size);
    const float t = timer;
    const float edgeOn = PI / 2.0f - (t - 0.5f) * PI, flat = -t * PI;
    const Matrix4 info = turnAbout(axis, first.copy.getTranslation().getXYZ(), showing ? edgeOn : flat);
    for (tSavedElement& element : raceInfoBoxElements)
        if (element.matrix) *element.matrix = info * element.copy;
    const tSavedElement* middle = campaignBoxStartMatrices[CAROUSEL_MIDDLE];
    if (selectedBox >= NUM_CAMPAIGN_BOX || !middle[0].matrix) return step;
    const Matrix4 box = turnAbout(axis, middle[0].copy.getTranslation().getXYZ(), showing ? flat : edgeOn);
    for (uint32_t e = 0; e < NUM_CAMPAIGN_BOX_ELEMENT; ++e)
        if (Matrix4* matrix = campaignBoxStartMatrices[selectedBox][e].matrix)
            if (middle[e].matrix) *matrix = box * middle[e].copy;
    return step;
}

void cBrevoldTrackMenuTransforms::alignRaceInfoBox()
{
    const tSavedElement& target = campaignBoxStartMatrices[CAROUSEL_MIDDLE][0];
    if (!raceInfoBoxElements[0].matrix || !target.matrix) return;
    const Vector4 shift = target.copy.getTranslation() - raceInfoBoxElements[0].copy.getTranslation();
    for (tSavedElement& element : raceInfoBoxElements) {
        if (!element.matrix) continue;
        element.copy.col[3].x += shift.x;
        element.copy.col[3].y += shift.y;
        element.copy.col[3].z += shift.z;
        *element.matrix = element.copy;
    }
}

const cBrevoldTrackMenuTransforms::tInitialTransforms* cBrevoldTrackMenuTransforms::findEntry(uint8_t group) const
{
    for (const tInitialTransforms& entry : initialTransforms)
        if (entry.groupId == group) return &entry;
    return nullptr;
}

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
    for (auto& box : campaignBoxStartMatrices)
        for (tSavedElement& element : box) element = {};
    for (tSavedElement& element : raceInfoBoxElements) element = {};
    for (tSavedElement& element : unlockCars) element = {};
    for (tSavedElement& element : unlockTracks) element = {};
    for (tSavedElement& element : unlockBacks) element = {};
    unlockBackground = {};
    initialTransforms.clear();
    mapSelectorTransformID = -1;
    mapSelectorCameraMatrix = Matrix4::identity();
}

void setMenuPointEnabled(std::vector<tMenuPage>& pages, const char* pageName, const char* pointId, bool enabled)
{
    if (!pageName || !pointId) return;
    for (tMenuPage& page : pages) {
        if (page.name != pageName) continue;
        for (tMenuPoint& point : page.points)
            if (point.id == pointId) {
                point.disabled = enabled ? 0 : 1;
                break;
            }
    }
}

float menuLabelBlinkAlpha(const tMenuLabelBlinkInput& label)
{
    if (label.lobbyBlink) {
        if (!label.refValueName || std::strncmp(label.refValueName, "lobbyPlayer", 11) != 0) return -1.0f;
        const float f = label.lobbyPlayerFlashTime;
        const float n = label.lobbyPlayerNameVisibleTime;
        const float v = label.lobbyPlayerCarVisibleTime;
        float t;
        if (f <= n) {
            t = f <= 0.5f ? 2.0f * f : 2.0f * (n - f);
        } else {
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
            return time <= 1.0f ? time : 2.0f - time;
        }
    return -1.0f;
}
