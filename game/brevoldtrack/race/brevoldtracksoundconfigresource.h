#pragma once
#include <memory>
#include <string>

#include "implementation/base/iconfigresource.h"

class IScriptEnvironment;

// The speed thresholds of a car's collision sounds: "ini\sound.ini" read
// into the "crashSoundSpeedMin" list of the car effect environment.
class cBrevoldTrackSoundConfigResource : public IConfigResource {
public:
    // Keys in list order; the second instances of the three big wall crashes
    // (entries 4-6) take the values of entries 0-2.
    static constexpr const char* KEYS[10] = {
        "speedMin_crash_big",  "speedMin_crash_med",  "speedMin_crash_small",      "speedMin_crash_verysmall",
        nullptr,               nullptr,               nullptr,                     "speedMin_carcar_big",
        "speedMin_carcar_med", "speedMin_carcar_verysmall"};

    void load() override;
    void setFilename(const char* name) override;
    void setBase(cBase* object) override;
    void addBaseNamed(const char* name, cBase* object) override;
    void removeBase(cBase* object) override;

    const char* getFilename() const { return hasName ? filename.c_str() : nullptr; }

private:
    std::string filename;
    bool hasName = false;
    IScriptEnvironment* base = nullptr;
};
