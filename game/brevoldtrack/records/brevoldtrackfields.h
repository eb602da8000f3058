#pragma once
#include <cstdint>

#include "game/brevoldtrack/hud/brevoldtrackgamewindowscript.h"
#include "game/brevoldtrack/hud/brevoldtrackmessageboxscript.h"
#include "game/brevoldtrack/hud/brevoldtracksummaryscreenscript.h"
#include "game/brevoldtrack/records/brevoldtrackcarcontrolscriptdata.h"
#include "game/brevoldtrack/records/brevoldtrackeffectdata.h"
#include "game/brevoldtrack/records/brevoldtrackhuddata.h"
#include "game/brevoldtrack/records/brevoldtrackscoringdata.h"

class IScriptEnvironment;

// Reads and writes of other scripts' values by field name. Scripts never
// share their record layouts, only their descriptions: a record reached by
// pointer is read through its registered description, an environment
// through its parameters. Every access is a memcpy (environments pack their
// parameters without alignment), and a missing field, or one too small for
// the value, is skipped: the read answers the fallback, the write nothing.
// An environment's number or pointer goes through the checked accessors, so
// one of another type or size is also logged.
namespace brevoldfields {

// Environment parameters.
int32_t getInt(IScriptEnvironment* environment, const char* name, int32_t fallback = 0);
float getFloat(IScriptEnvironment* environment, const char* name, float fallback = 0.0f);
void* getPointer(IScriptEnvironment* environment, const char* name);
bool setInt(IScriptEnvironment* environment, const char* name, int32_t value);
bool setFloat(IScriptEnvironment* environment, const char* name, float value);
bool setPointer(IScriptEnvironment* environment, const char* name, const void* value);
// A text parameter of any size, cut to fit and always terminated.
bool setText(IScriptEnvironment* environment, const char* name, const char* text);
// The text of a parameter, or null; `size` gets its byte size.
char* getText(IScriptEnvironment* environment, const char* name, uint32_t* size = nullptr);

// Members of a record described under `structName`.
void* memberAddress(const char* structName, const void* record, const char* name, uint32_t* size);
int32_t getMemberInt(const char* structName, const void* record, const char* name, int32_t fallback = 0);
float getMemberFloat(const char* structName, const void* record, const char* name, float fallback = 0.0f);
void* getMemberPointer(const char* structName, const void* record, const char* name);
bool setMemberInt(const char* structName, void* record, const char* name, int32_t value);
bool setMemberFloat(const char* structName, void* record, const char* name, float value);
bool setMemberPointer(const char* structName, void* record, const char* name, const void* value);
bool setMemberText(const char* structName, void* record, const char* name, const char* text);

// Whether a format's conversions are exactly `conversions` (their letters in
// order, "%%" not counted: "d" for one integer, "ds" for an integer then a
// text); `*` widths and "%n" never match.
bool formatConversionsAre(const char* format, const char* conversions);
// The localised text of `reference` when its conversions match those the
// caller passes (the reference itself is the caller's own format); else the
// reference, with a logged error. Without a localisation kit, the reference.
const char* localisedFormat(const char* reference, const char* conversions);
// The localised text of a plain reference, or the reference.
const char* localised(const char* reference);

// A float as an int32, truncated toward zero; NaN gives 0 and values past the
// int32 range its ends (a plain cast of those is undefined).
int32_t toInt(float value);

// The struct names the race code reads most.
constexpr const char* CAR_STRUCT = cBrevoldTrackCarControlScriptNativeStruct::STRUCT_NAME;
constexpr const char* SCORING_STRUCT = cBrevoldTrackScoringScriptNativeStructDescription::STRUCT_NAME;
constexpr const char* HUD_STRUCT = cBrevoldTrackHudScriptNativeStructDescription::STRUCT_NAME;
constexpr const char* EFFECT_STRUCT = cBrevoldTrackCarEffectControlScriptNativeStruct::STRUCT_NAME;
constexpr const char* SUMMARY_STRUCT = cBrevoldTrackSummaryScreenScriptNativeStructDescription::STRUCT_NAME;
constexpr const char* MESSAGE_BOX_STRUCT = cBrevoldTrackMessageBoxScriptNativeStructDescription::STRUCT_NAME;
constexpr const char* GAME_WINDOW_STRUCT = cBrevoldTrackGameWindowScriptNativeStructDescription::STRUCT_NAME;

// A car's record (cBrevoldTrackCarControlScriptNativeStruct) by name.
struct tCar {
    void* record = nullptr;
    explicit operator bool() const { return record != nullptr; }
    int32_t i(const char* name, int32_t fallback = 0) const { return getMemberInt(CAR_STRUCT, record, name, fallback); }
    float f(const char* name, float fallback = 0.0f) const { return getMemberFloat(CAR_STRUCT, record, name, fallback); }
    void* p(const char* name) const { return getMemberPointer(CAR_STRUCT, record, name); }
    void setI(const char* name, int32_t value) const { setMemberInt(CAR_STRUCT, record, name, value); }
    void setF(const char* name, float value) const { setMemberFloat(CAR_STRUCT, record, name, value); }
    void setP(const char* name, const void* value) const { setMemberPointer(CAR_STRUCT, record, name, value); }
    IScriptEnvironment* scoring() const { return static_cast<IScriptEnvironment*>(p("scoringEnvironment")); }
    IScriptEnvironment* effect() const { return static_cast<IScriptEnvironment*>(p("effectScriptEnvironment")); }
};

} // namespace brevoldfields
