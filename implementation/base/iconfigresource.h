#pragma once
#include "implementation/kernel/base.h"

// Base of every configuration resource: knows one ini file and the objects it
// configures, and writes the file's values into them each time `load` runs.
// Enters the config-resource list on construction, leaves it on destruction.
class IConfigResource : public cBase {
public:
    IConfigResource();
    ~IConfigResource() override;
    void print() override {}
    virtual void load() = 0;
    virtual void setFilename(const char* name) = 0;
    virtual void setBase(cBase* object) = 0;
    virtual void addBaseNamed(const char* name, cBase* object) = 0;
    virtual void removeBase(cBase* object) = 0;
};
