#pragma once
#include <cstdint>

#include "implementation/base/iconfigresource.h"
#include "implementation/kernel/countedarray.h"

// Names the time ranges of a skin animation from an "ini\anim_*" file.
// The component keeps the names without copying them, so the resource owns
// them until it is deleted.
class cAnimConfigResource : public IConfigResource {
public:
    static constexpr uint32_t NUM_DEFAULT_NAMES = 5;

    cAnimConfigResource() = default;
    ~cAnimConfigResource() override;
    cAnimConfigResource(const cAnimConfigResource&) = delete;
    cAnimConfigResource& operator=(const cAnimConfigResource&) = delete;

    void load() override;
    void setFilename(const char* name) override;
    // The skin-animation component.
    void setBase(cBase* object) override { base = object; }
    void addBaseNamed(const char* name, cBase* object) override;
    void removeBase(cBase*) override {}

    const char* getFilename() const { return fileName; }

private:
    // A copy of the name that lives as long as the resource; a name kept from
    // an earlier load is handed out again.
    const char* keepName(const char* name);

    char* fileName = nullptr;
    cBase* base = nullptr;
    tCountedArray<char*> names;
};

IConfigResource* makeAnimConfigResource();
