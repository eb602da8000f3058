#pragma once
#include "implementation/base/iconfigresource.h"

// Reads the options file into the options service and pushes the settings
// that take effect at once to the renderer and the window.
class cOptionsConfigResource : public IConfigResource {
public:
    cOptionsConfigResource() = default;
    ~cOptionsConfigResource() override;
    cOptionsConfigResource(const cOptionsConfigResource&) = delete;
    cOptionsConfigResource& operator=(const cOptionsConfigResource&) = delete;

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

IConfigResource* makeOptionsConfigResource();
