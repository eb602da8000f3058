#pragma once
#include <cstdint>

#include "implementation/base/iconfigresource.h"
#include "implementation/kernel/countedarray.h"

class ICamera;

// The cameras of the replay viewer from "ini\replay*" files: TV cameras and
// still free cameras (the key layout the free camera's dumps to "cameras.txt"
// use), and the names of the cameras whose switches a replay records. The
// cameras belong to the resource.
class cReplayConfigResource : public IConfigResource {
public:
    // More cameras than any replay uses; a larger count in a file is refused.
    static constexpr int32_t MAX_CAMERAS = 1024;

    cReplayConfigResource();
    ~cReplayConfigResource() override;
    cReplayConfigResource(const cReplayConfigResource&) = delete;
    cReplayConfigResource& operator=(const cReplayConfigResource&) = delete;

    void load() override;
    void setFilename(const char* name) override;
    void setBase(cBase*) override {}
    void addBaseNamed(const char*, cBase*) override {}
    void removeBase(cBase*) override {}

    virtual bool getRecordCameraSwitch() { return recordCameraSwitch; }
    virtual uint32_t getNumCameraToRecord() { return camerasToRecord.count; }
    virtual uint32_t getNumCamera() { return cameras.count; }
    // Null, after logging, for an index not below the count.
    virtual const char* getCameraNameToRecord(uint32_t idx);
    virtual ICamera* getCamera(uint32_t idx);
    virtual const char* getCameraName(uint32_t idx);

    const char* getFilename() const { return fileName; }

private:
    struct tCameraEntry {
        char* name;
        ICamera* camera;
    };

    void clearLists();

    bool recordCameraSwitch = false;
    // TV cameras first, then the free cameras, as the last load read them.
    tCountedArray<tCameraEntry> cameras;
    tCountedArray<char*> camerasToRecord;
    // Every camera the resource made, each deleted once with the resource. A
    // reload places them again, so pointers handed out stay valid.
    tCountedArray<ICamera*> tvCameras;
    tCountedArray<ICamera*> freeCameras;
    char* fileName = nullptr;
};

cBase* createReplayConfigResource();
