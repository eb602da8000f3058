/*
 * Fills the replay viewer's camera lists from a config file. load() clears the lists, then reads
 * the names to record, the TV cameras, the free cameras and the switch flag, in that order.
 * tvCameras and freeCameras own the camera objects across reloads, while cameras only lists the
 * ones the last load placed, each with its name. setFilename has to come before load, and the
 * getters serve what the last load left.
 */
#include "base/config/replayconfigresource.h"

#include <cstdio>
#include <cstring>

#include "base/config/configreader.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/render/icamera.h"

namespace {

// Key names built with an index stay below 128 characters.
struct tKey {
    // Each call overwrites this text, so a key has to be used before the next one is built from
    // the same tKey.
    char text[128];
    const char* operator()(const char* format, int32_t i)
    {
        std::snprintf(text, sizeof(text), format, int(i));
        return text;
    }
};

// An out-of-range count is dropped whole rather than clamped: 1024 is accepted, while 1025 and -1
// both give 0.
int32_t readCount(cConfigReader* reader, const char* key, const char* method)
{
    int32_t n = reader->getInt(key, 0);
    if (n < 0 || n > cReplayConfigResource::MAX_CAMERAS) {
        KLOG_ERR(MODULE_BASE, method, "%s = %d is outside 0..%d: read as 0", key, int(n),
                 int(cReplayConfigResource::MAX_CAMERAS));
        return 0;
    }
    return n;
}

template <typename T>
T* makeCamera(ClassID id, const char* method)
{
    cBase* made = getKernelObject(id);
    if (!made) {
        KLOG_ERR(MODULE_BASE, method, "No camera of class %d could be made", int(toInt(id)));
        return nullptr;
    }
    auto* camera = dynamic_cast<T*>(made);
    if (!camera) {
        KLOG_ERR(MODULE_BASE, method, "The factory of class %d made no camera of that kind", int(toInt(id)));
        // The cast failed but the object exists, and nothing else holds it. camera is null here,
        // so the caller sees the same result as for a failed creation.
        releaseKernelObject(made);
    }
    return camera;
}

} // namespace

cReplayConfigResource::cReplayConfigResource()
{
    classId = ClassID::REPLAY_CONFIG_RESOURCE;
}

cReplayConfigResource::~cReplayConfigResource()
{
    // Frees names and list entries only. The cameras listed there are the same pointers as in the
    // two arrays below, which release each one once; a TV slot can still be null after a failed
    // creation.
    clearLists();
    for (uint32_t i = 0; i < tvCameras.count; ++i)
        if (tvCameras.items[i]) releaseKernelObject(tvCameras.items[i]);
    for (uint32_t i = 0; i < freeCameras.count; ++i)
        if (freeCameras.items[i]) releaseKernelObject(freeCameras.items[i]);
    delete[] fileName;
}

void cReplayConfigResource::setFilename(const char* name)
{
    delete[] fileName;
    fileName = duplicateString(name);
}

// Leaves the cameras alone, since tvCameras and freeCameras own them. Names handed out by the
// getters end here, so they last until the next load.
void cReplayConfigResource::clearLists()
{
    for (uint32_t i = 0; i < cameras.count; ++i) delete[] cameras.items[i].name;
    cameras.clear();
    for (uint32_t i = 0; i < camerasToRecord.count; ++i) delete[] camerasToRecord.items[i];
    camerasToRecord.clear();
}

void cReplayConfigResource::load()
{
    static const char* method = "cReplayConfigResource::load";
    cConfigReader* configReader = createKernelObject<cConfigReader>(ClassID::CONFIG_READER);
    if (!KCHECK(MODULE_BASE, method, configReader != NULL)) return;
    configReader->load(fileName, false);
    cConfigReader* r = configReader;
    tKey key;

    // A reload describes the lists anew; the cameras made before are placed again.
    clearLists();

    const int32_t nToRecord = readCount(r, "nCameraToRecord", method);
    for (int32_t i = 0; i < nToRecord; ++i) {
        char* name = r->getString(key("cameraToRecord%d", i), "null");
        // append takes over the name on success. A missing key reads as "null" and is dropped, so
        // the list can end up shorter than nCameraToRecord.
        if (name && std::strcmp(name, "null") != 0 && camerasToRecord.append(name)) continue;
        delete[] name;
    }

    // The slots are laid out once: after a first load with three TV cameras, a later file asking
    // for five still fills three. Empty slots keep index i tied to the tvCam<i> keys, and a failed
    // creation is tried again on the next load.
    if (tvCameras.count == 0) {
        const int32_t nTv = readCount(r, "nTVCamera", method);
        for (int32_t i = 0; i < nTv; ++i)
            if (!tvCameras.append(nullptr)) break;
    }
    for (uint32_t i = 0; i < tvCameras.count; ++i) {
        const int32_t n = int32_t(i);
        char* name = r->getString(key("tvCam%dName", n), "null");
        Vector4 position(r->getFloat(key("tvCam%dPosX", n), 0.0f), r->getFloat(key("tvCam%dPosY", n), 0.0f),
                         r->getFloat(key("tvCam%dPosZ", n), 0.0f), 0.0f);
        if (!tvCameras.items[i]) tvCameras.items[i] = makeCamera<ICameraTV>(ClassID::CAMERA_TV, method);
        auto* tv = static_cast<ICameraTV*>(tvCameras.items[i]);
        if (!tv || !cameras.append(tCameraEntry{name, tv})) {
            delete[] name;
            continue;
        }
        tv->setPosition(&position);
    }

    const int32_t nFree = readCount(r, "nFreeCamera", method);
    for (int32_t i = 0; i < nFree; ++i) {
        ICameraFree* freeCamera = nullptr;
        // Reuses the cameras of earlier loads by position. Going from five to two lists two and
        // keeps the other three in freeCameras for a later load or the destructor.
        if (uint32_t(i) < freeCameras.count) {
            freeCamera = static_cast<ICameraFree*>(freeCameras.items[i]);
        } else {
            freeCamera = makeCamera<ICameraFree>(ClassID::CAMERA_FREE, method);
            if (!freeCamera) continue;
            if (!freeCameras.append(freeCamera)) {
                releaseKernelObject(freeCamera);
                continue;
            }
        }
        char* name = r->getString(key("freeCamera%dName", i), "null");
        if (!cameras.append(tCameraEntry{name, freeCamera})) {
            delete[] name;
            continue;
        }
        Vector4 position(r->getFloat(key("freeCamera%dPosX", i), 0.0f), r->getFloat(key("freeCamera%dPosY", i), 0.0f),
                         r->getFloat(key("freeCamera%dPosZ", i), 0.0f), 0.0f);
        Vector3 rows[3];
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column) {
                char rotationKey[128];
                std::snprintf(rotationKey, sizeof(rotationKey), "freeCamera%dRot%d%d", int(i), row, column);
                // The key is row, then column: freeCamera0Rot12 lands in rows[1][2].
                rows[row][column] = r->getFloat(rotationKey, 0.0f);
            }
        }
        // The rows in row-vector order are the matrix's columns.
        Matrix3 rotation(rows[0], rows[1], rows[2]);
        freeCamera->setPosition(&position);
        freeCamera->setRotation(&rotation);
        // It stays where the file puts it.
        freeCamera->setInputEnabled(false);
    }

    recordCameraSwitch = r->getInt("recordCameraSwitch", 0) == 1;
    releaseKernelObject(configReader);
}

const char* cReplayConfigResource::getCameraNameToRecord(uint32_t idx)
{
    const uint32_t nCameraToRecord = camerasToRecord.count;
    if (!KCHECK(MODULE_BASE, "cReplayConfigResource::getCameraNameToRecord", idx < nCameraToRecord)) return nullptr;
    return camerasToRecord.items[idx];
}

// The resource keeps ownership, so a caller must not release the camera.
ICamera* cReplayConfigResource::getCamera(uint32_t idx)
{
    const uint32_t nCamera = cameras.count;
    if (!KCHECK(MODULE_BASE, "cReplayConfigResource::getCamera", idx < nCamera)) return nullptr;
    return cameras.items[idx].camera;
}

const char* cReplayConfigResource::getCameraName(uint32_t idx)
{
    const uint32_t nCamera = cameras.count;
    if (!KCHECK(MODULE_BASE, "cReplayConfigResource::getCameraName", idx < nCamera)) return nullptr;
    return cameras.items[idx].name;
}

cBase* createReplayConfigResource()
{
    return new cReplayConfigResource();
}
