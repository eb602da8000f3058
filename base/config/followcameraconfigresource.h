#pragma once
#include "implementation/base/iconfigresource.h"

// Tunes one follow camera from "ini\camera_follow*" files. The car files
// carry the displacement, view offset, lag and turn of the car cameras, so
// this file sets them only for the minimap's camera.
class cFollowCameraConfigResource : public IConfigResource {
public:
    cFollowCameraConfigResource() = default;
    ~cFollowCameraConfigResource() override;
    cFollowCameraConfigResource(const cFollowCameraConfigResource&) = delete;
    cFollowCameraConfigResource& operator=(const cFollowCameraConfigResource&) = delete;

    void load() override;
    void setFilename(const char* name) override;
    void setBase(cBase* object) override;
    void addBaseNamed(const char* name, cBase* object) override;
    void removeBase(cBase*) override {}

    const char* getFilename() const { return fileName; }

private:
    char* fileName = nullptr;
    cBase* base = nullptr;
};

IConfigResource* makeFollowCameraConfigResource();
