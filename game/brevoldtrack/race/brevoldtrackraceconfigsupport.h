#pragma once
#include <cstdint>

class IScriptEnvironment;
class cConfigReader;

// Field access shared by the two race config resources. Environment fields
// may sit at any offset, so values go through memcpy; a field the
// environment lacks is skipped, one of the wrong kind is logged and skipped.
namespace brevoldtrackraceconfig {

// A value of the loop environment that a race file sets, and its kind.
struct tLoopKey {
    const char* key;
    bool isFloat;
};

// The timed race modes' limits, in reading order.
inline constexpr tLoopKey TIMED_LIMIT_KEYS[] = {
    {"maxLapTimeLimit", true},       {"timeDecreasePercentage", false},
    {"timeWindowTime", true},        {"timeWindowTimeDecreaseFactor", true},
    {"timeWindowLapsToWin", false},  {"neverGiveUpMaxDistanceFromFirst", true},
    {"neverGiveUpLapsToWin", false},
};
inline constexpr uint8_t NUM_TIMED_LIMIT_KEYS = sizeof(TIMED_LIMIT_KEYS) / sizeof(TIMED_LIMIT_KEYS[0]);

void* valueField(IScriptEnvironment* environment, const char* name, bool isFloat);
void writeInt(IScriptEnvironment* environment, const char* name, int32_t value);
void writeFloat(IScriptEnvironment* environment, const char* name, float value);
// The field becomes the key's value, its current value the default.
void readIntField(cConfigReader* reader, IScriptEnvironment* environment, const char* key);
// A float that is not finite or larger than MAX_RACE_FLOAT keeps the default (logged).
void readFloatField(cConfigReader* reader, IScriptEnvironment* environment, const char* key);
inline constexpr float MAX_RACE_FLOAT = 1.0e7f;
// An int field outside lowest..highest takes the nearer end (logged).
void boundIntField(IScriptEnvironment* environment, const char* key, int32_t lowest, int32_t highest);
// A heap copy (delete[]) of the key's value, or null when it is missing or "NULL".
char* readGivenString(cConfigReader* reader, const char* key);
// A loaded reader from the kernel factory (release it), or null with the logged assertion.
cConfigReader* openReader(const char* fileName, const char* method);
void markEnvironmentLoaded(IScriptEnvironment* environment);

} // namespace brevoldtrackraceconfig
