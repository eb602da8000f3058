#pragma once
#include <cstddef>
#include <cstdint>

#include "implementation/script/iscript.h"

class cText;
class ILevel;
class IObject;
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

// The parts of one achievement pop-up: the in-game HUD's and the menu's.
struct tTarmol2AchievementBanner {
    ILevel* level;
    IObject* const* objects; // background and title
    IObject* const* icons;   // one per achievement
    cText* text;
    IScript::tArray* queue;
    float* timeLeft;
};
// Shows the head of the queue for five seconds (fading in and out), then
// drops it; the pop-up hides once the queue is empty.
void tarmol2StepAchievementBanner(const tTarmol2AchievementBanner& banner, float dt);
void tarmol2ReleaseAchievementBanner(cTarmol2GameScriptNativeStruct* stmp);
