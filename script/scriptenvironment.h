#pragma once
#include <cstdint>
#include <string_view>
#include <unordered_map>

#include "implementation/kernel/countedarray.h"
#include "implementation/script/iscriptenvironment.h"

// Parameters are packed one after the other by size, with no alignment: a
// native struct's members thereby sit exactly where the record has them.
class cScriptEnvironment : public IScriptEnvironment {
public:
    cScriptEnvironment();
    ~cScriptEnvironment() override;
    cScriptEnvironment(const cScriptEnvironment&) = delete;
    cScriptEnvironment& operator=(const cScriptEnvironment&) = delete;

    void print() override {}
    uint32_t getNParameter() override { return parameters.count; }
    const char* getParameterNameByIndex(uint32_t index) override;
    int32_t getParameterType(const char* name) override;
    int32_t getParameterTypeByIndex(uint32_t index) override;
    void* getParameter(const char* name) override;
    void* getParameterPointerByIndex(uint32_t index) override;
    uint32_t getParameterSize(const char* name) override;
    void addParameter(int32_t type, const char* name) override;
    int32_t isChanged(const char* name) override;
    int32_t isChanged(uint32_t index) override;
    bool hasParameter(const char* name) override;
    void commitChanges() override;
    uint32_t getRecordSize(const char* name, uint32_t wanted) override;

    uint32_t getTotalSize() const { return totalSize; }
    uint32_t getParameterOffsetByIndex(uint32_t index) const;
    uint32_t getParameterSizeByIndex(uint32_t index) const;

protected:
    // The qualified names the log lines carry, so a derived environment reports as itself.
    struct tMethodNames {
        const char* addParameter;
        const char* byIndex;
        const char* isChanged;
    };
    explicit cScriptEnvironment(const tMethodNames* names);

    void copyCurrentToPrevious();
    int64_t findParameter(const char* name) const;

private:
    struct tParameter {
        int32_t type;
        uint32_t offset;
        uint32_t size;
        char* name;
        uint32_t recordSize; // a native struct's: the bytes its members cover
    };

    bool appendParameter(int32_t type, const char* name, uint32_t size);
    bool growBlocks(uint32_t newTotal);
    bool checkIndex(uint32_t index) const;

    const tMethodNames* names;
    tCountedArray<tParameter> parameters;
    // Scripts and the engine look parameters up by name every pass, and every
    // member of a native struct's record is a parameter of its own: the index
    // keeps a lookup from being a string compare per parameter. Its keys are
    // the parameters' own name copies, which live as long as the environment.
    std::unordered_map<std::string_view, uint32_t> byName;
    uint32_t totalSize = 0;
    uint8_t* current = nullptr;
    uint8_t* previous = nullptr;
};

// An environment whose commit first pulls values and arrays from the recorded
// sources, so that a replay can drive a script's parameters.
class cReplayScriptEnvironment : public cScriptEnvironment {
public:
    cReplayScriptEnvironment();
    void commitChanges() override;

    // The parameter's size is copied from source on every commit.
    bool addValueReplay(uint32_t parameterIndex, const void* source);
    // The array parameter takes its count from *sourceCount and its element
    // bytes (element size x capacity) from sourceData on every commit.
    bool addArrayReplay(uint32_t parameterIndex, const void* sourceData, const uint32_t* sourceCount);

private:
    struct tValueReplay {
        uint32_t index;
        const void* source;
    };
    struct tArrayReplay {
        uint32_t index;
        const void* sourceData;
        const uint32_t* sourceCount;
    };
    tCountedArray<tValueReplay> valueReplays;
    tCountedArray<tArrayReplay> arrayReplays;
};

cBase* createScriptEnvironment();
