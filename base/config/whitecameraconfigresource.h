#pragma once
#include "implementation/base/iconfigresource.h"

// Tunes the white camera from "ini\camera_white*" files: its grid of gray
// cameras, the depth it covers and each slice's split depth and bias.
class cWhiteCameraConfigResource : public IConfigResource {
public:
    cWhiteCameraConfigResource() = default;
    ~cWhiteCameraConfigResource() override;
    cWhiteCameraConfigResource(const cWhiteCameraConfigResource&) = delete;
    cWhiteCameraConfigResource& operator=(const cWhiteCameraConfigResource&) = delete;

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

IConfigResource* makeWhiteCameraConfigResource();
