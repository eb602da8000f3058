/*
 * Declares the resource that binds one config file name to one free camera until load is called.
 */
#pragma once
#include "implementation/base/iconfigresource.h"

// Tunes one free camera from "ini\camera_free*" files: its movement step.
class cFreeCameraConfigResource : public IConfigResource {
public:
    cFreeCameraConfigResource() = default;
    ~cFreeCameraConfigResource() override;
    cFreeCameraConfigResource(const cFreeCameraConfigResource&) = delete;
    cFreeCameraConfigResource& operator=(const cFreeCameraConfigResource&) = delete;

    void load() override;
    void setFilename(const char* name) override;
    void setBase(cBase* object) override;
    void addBaseNamed(const char* name, cBase* object) override;
    void removeBase(cBase*) override {}

    const char* getFilename() const { return fileName; }

private:
    // An owned copy, freed on replacement and on destruction, which is why copying the resource is
    // deleted.
    char* fileName = nullptr;
    // Borrowed: the destructor does not release it.
    cBase* base = nullptr;
};

IConfigResource* makeFreeCameraConfigResource();
