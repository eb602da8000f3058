#pragma once
#include <cstdint>

#include "implementation/base/iconfigresource.h"
#include "implementation/kernel/countedarray.h"

// A model loaded as a level of detail: its surfaces' material names and geometries.
struct tLodLevelDesc;

// What a LOD description changes in the instance pool (INSTANCE_POOL). The
// pool implements it beside its own interface; while the slot is empty, or
// its service does not implement it, those steps are skipped.
class ILodPoolTarget {
public:
    virtual ~ILodPoolTarget() = default;
    // Every LOD data of every surface of the pooled object gets the distance.
    virtual void setMaxDistance(uint32_t pooledId, float distance) = 0;
    // A null level switches the level at that distance off.
    virtual void setLodLevel(uint32_t pooledId, tLodLevelDesc* level, float distance) = 0;
};

// What it asks of the level (the resource's base): one model of the folder
// loaded as the level at a distance of a pooled object.
class ILodLevelLoader {
public:
    virtual ~ILodLevelLoader() = default;
    virtual void loadLodLevel(const char* modelFolder, const char* levelName, uint32_t pooledId, float distance) = 0;
};

// Reads the LOD description of one model folder ("ini\lod<folder>.ini") and
// adds the distance, shadow and reflection levels it names to the pooled
// models registered with it. Each load first undoes what the previous one did.
class cLodConfigResource : public IConfigResource {
public:
    static constexpr uint32_t MAX_DISTANCES = 6;
    static constexpr uint32_t MAX_KEY_VALUE = 255;

    struct tLevel {
        char* name; // null: the pass is switched off for the object
        float key;
    };
    struct tDescription {
        char* name;
        tLevel* levels;
        float offDistance; // 0: none
        uint8_t nLodLevel;
    };

    cLodConfigResource() = default;
    ~cLodConfigResource() override;
    cLodConfigResource(const cLodConfigResource&) = delete;
    cLodConfigResource& operator=(const cLodConfigResource&) = delete;

    void load() override;
    void setFilename(const char* name) override;
    void setBase(cBase* level) override { base = level; }
    // Pooled models register by id (the overload below); an object pointer
    // carries no id, so nothing is registered through this form.
    void addBaseNamed(const char* name, cBase* object) override;
    void removeBase(cBase*) override {}
    // Nothing is applied to the model until the next load.
    void addBaseNamed(const char* fileName, uint32_t pooledId);

    const char* getFilename() const { return fileName; }
    const char* getModelFolder() const { return modelFolder; }
    float getLodModifier() const { return lod_modifier; }
    float getOffModifier() const { return off_modifier; }
    uint32_t getNDescription() const { return descriptions.count; }
    const tDescription* getDescription(uint32_t index) const
    {
        return index < descriptions.count ? &descriptions[index] : nullptr;
    }
    uint32_t getNRegisteredName() const { return registeredNames.count; }

    // One line of a description file, comments already removed; the result
    // holds no name when the line names no object.
    static tDescription parseDescription(const char* line);
    static void freeDescription(tDescription& description);

private:
    struct tRegisteredName {
        char* fileName;
        uint32_t pooledId;
    };

    char* readText(bool* scrambled);
    void writeCache(const char* text);
    void undoPrevious();
    void apply();
    float readModifier(const char* key) const;
    void clearDescriptions();

    tCountedArray<tRegisteredName> registeredNames;
    tCountedArray<tDescription> descriptions;
    cBase* base = nullptr;
    char* fileName = nullptr;
    char* modelFolder = nullptr;
    char* fileText = nullptr;
    float lod_modifier = 1.0f;
    float off_modifier = 1.0f;
};

IConfigResource* makeLodConfigResource();
