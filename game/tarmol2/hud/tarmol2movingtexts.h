#pragma once
#include <cstddef>
#include <cstdint>

class cText;
struct cTarmol2GameScriptNativeStruct;

// The frame of its score number a moving text of the type shows at the
// difficulty (the numbers of every difficulty are frames of one animation).
uint16_t tarmol2ScoreFrame(int32_t type, uint8_t difficulty);

// The combo level (0-3) that the live moving texts earn once a label text was
// added, or -1 for none; `endedCombo` is the live combo text the new one
// replaces (-1 for none).
int32_t tarmol2ComboLevel(const int32_t* types, const float* timers, int32_t nText, int32_t* endedCombo);

// Destroys the texts of the slots that hold one and empties them; true when
// any was made (so the caller unlocks their font).
bool tarmol2DestroyTexts(cText** texts, size_t count);

// The achievement banner's name line in the HUD level, and its release.
void tarmol2CreateAchievementBanner(cTarmol2GameScriptNativeStruct* stmp);
void tarmol2ReleaseAchievementBanner(cTarmol2GameScriptNativeStruct* stmp);
