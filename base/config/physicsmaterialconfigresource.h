#pragma once
#include "implementation/base/iconfigresource.h"

// Surface values of one physics material from its "ini\physics_material\"
// file: frictions, restitution, anisotropy and the two combine modes.
class cPhysicsMaterialConfigResource : public IConfigResource {
public:
    cPhysicsMaterialConfigResource() = default;
    ~cPhysicsMaterialConfigResource() override;
    cPhysicsMaterialConfigResource(const cPhysicsMaterialConfigResource&) = delete;
    cPhysicsMaterialConfigResource& operator=(const cPhysicsMaterialConfigResource&) = delete;

    void load() override;
    void setFilename(const char* name) override;
    // Any object is accepted; only a physics material is configured.
    void setBase(cBase* object) override { base = object; }
    void addBaseNamed(const char*, cBase*) override {}
    void removeBase(cBase*) override {}

    const char* getFilename() const { return fileName; }

private:
    char* fileName = nullptr;
    cBase* base = nullptr;
};

IConfigResource* makePhysicsMaterialConfigResource();
