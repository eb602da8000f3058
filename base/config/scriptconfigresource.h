#pragma once
#include <cstdint>

#include "implementation/base/iconfigresource.h"
#include "implementation/kernel/countedarray.h"

class ICamera;
class IScriptEnvironment;
class cConfigReader;

// Fills a script environment's parameters from an ini file by parameter name:
// a fixed set of known keys, every "config_f_" and "config_i_" parameter, and
// the counted families (torque curve, gears, AI modifiers and the tables).
// For a car file whose caller also names the chassis, the camera container,
// the dependency graph and the follow cameras, it sets the follow cameras up
// and makes the car's attached and TV cameras, which it owns: they are reused
// by every reload and removed when the resource is deleted.
class cScriptConfigResource : public IConfigResource {
public:
    // Table counts read from a file above this are refused.
    static constexpr int32_t MAX_TABLE_COUNT = 4096;

    cScriptConfigResource() = default;
    ~cScriptConfigResource() override;
    cScriptConfigResource(const cScriptConfigResource&) = delete;
    cScriptConfigResource& operator=(const cScriptConfigResource&) = delete;

    void load() override;
    void setFilename(const char* name) override;
    void setBase(cBase* object) override;
    void addBaseNamed(const char* name, cBase* object) override;
    void removeBase(cBase* object) override;

    const char* getFilename() const { return fileName; }
    uint32_t getNumNamedBases() const { return namedBases.count; }
    const char* getNamedBaseName(uint32_t index) const;
    uint32_t getNumCreatedCameras() const { return createdCameras.count; }
    ICamera* getCreatedCamera(uint32_t index) const;

private:
    struct tNamedBase {
        char* name;
        cBase* object;
    };
    void readPlainKeys(IScriptEnvironment* environment, cConfigReader* reader);
    void readCountedFamilies(IScriptEnvironment* environment, cConfigReader* reader);
    void readTables(IScriptEnvironment* environment, cConfigReader* reader);
    void setUpCameras(IScriptEnvironment* environment, cConfigReader* reader);
    cBase* lastNamedBase(const char* name) const;

    // `entry` is the camera entry number of the file that made the camera.
    struct tCreatedCamera {
        ICamera* camera;
        char* type;
        int32_t entry;
    };
    int64_t findCreatedCamera(int32_t entry) const;

    char* fileName = nullptr;
    cBase* base = nullptr;
    tCountedArray<tNamedBase> namedBases;
    tCountedArray<tCreatedCamera> createdCameras;
};

IConfigResource* makeScriptConfigResource();
