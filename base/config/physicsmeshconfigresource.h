#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "implementation/base/iconfigresource.h"

class IPhysicsComponent;

// Mass and physics material per mesh of a model group, from an "ini/physics"
// file that is read line by line (or from its scrambled cache). The first use
// of a physics material loads that material's own config resource.
class cPhysicsMeshConfigResource : public IConfigResource {
public:
    static constexpr size_t MAX_LINE = 1023;
    static constexpr size_t MAX_NAME = 127;

    cPhysicsMeshConfigResource() = default;
    ~cPhysicsMeshConfigResource() override;
    cPhysicsMeshConfigResource(const cPhysicsMeshConfigResource&) = delete;
    cPhysicsMeshConfigResource& operator=(const cPhysicsMeshConfigResource&) = delete;

    void load() override;
    void setFilename(const char* name) override;
    void setBase(cBase* object) override;
    void addBaseNamed(const char* meshName, cBase* component) override;
    void removeBase(cBase*) override {}

    const char* getFilename() const { return fileName.c_str(); }
    uint32_t getNBase() const { return uint32_t(entries.size()); }

    // The text without its comments, each kind removed in turn until none is
    // left: block comments, then "//" and "#" up to and with their line feed.
    static std::string removeComments(std::string text);
    // "ini\<name>dat" for the cache the loader reads, "ini_bin\<name>dat" for
    // the one it writes, <name> being the file name after its first separator
    // without its last three characters.
    static std::string cacheName(const std::string& fileName, const char* folder);

private:
    struct tEntry {
        std::string meshName;
        IPhysicsComponent* component;
        IConfigResource* materialResource;
    };
    void applyLine(const std::string& line);

    std::string fileName;
    std::vector<tEntry> entries;
};

IConfigResource* makePhysicsMeshConfigResource();
