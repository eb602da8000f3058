#pragma once
#include <cstdint>

struct cTarmol2GameScriptNativeStruct;
struct cTarmol2HudScriptNativeStruct;
struct cTarmol2PlayerControlScriptNativeStruct;

// The castle HUD's labels: time, level, score, lives, flags (or graves) left
// and towers left, drawn in the HUD level at its placements of those names.
namespace tarmol2hud {

enum eHudText : uint8_t { TEXT_TIME, TEXT_LEVEL, TEXT_SCORE, TEXT_LIVES, TEXT_FLAGS, TEXT_TOWERS, NUM_HUD_TEXTS };

// "%u" with a space before every group of three digits from the right;
// false (and the plain digits) when that does not fit the buffer.
bool alignNumber(uint32_t value, char* out, uint32_t outSize);
// The level number the HUD shows for the castle of the territory; 255 where there is none.
uint8_t getLevelId(uint8_t castle, uint8_t territory);
// Whole seconds as "%02d:%02d" (minutes, seconds); negative and NaN times show 00:00.
void formatTime(float seconds, char* out, uint32_t outSize);

// Makes the six labels, the win statistics and the confirm lines (init) and
// takes them down again (exit).
void createTexts(cTarmol2HudScriptNativeStruct* hud, bool zombieMode);
// A statistic value's size in layout pixels at rest.
float statisticTextScale(uint32_t statistic);
void destroyTexts(cTarmol2HudScriptNativeStruct* hud);
// Writes this pass's values into the texts.
void updateTexts(cTarmol2HudScriptNativeStruct* hud, const cTarmol2GameScriptNativeStruct* rules,
                 const cTarmol2PlayerControlScriptNativeStruct* player, bool zombieMode);

} // namespace tarmol2hud
