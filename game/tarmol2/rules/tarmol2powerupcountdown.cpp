// The countdown beside an expiring power-up: its last three seconds, each
// digit shrinking away as its second runs out.
#include "game/tarmol2/rules/tarmol2powerupcountdown.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/text/fontmanager.h"
#include "base/text/text.h"
#include "game/tarmol2/rules/tarmol2gamescript.h"
#include "game/tarmol2/hud/tarmol2movingtexts.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"

namespace {
using tRecord = cTarmol2GameScriptNativeStruct;

constexpr const char* COUNTDOWN_FONT = "Otari-Bold_yellow";
// Layout pixels of the digits' text unit at full size.
constexpr float TEXT_UNIT = 60.0f;
constexpr float COUNTDOWN_Z = 39.2f;
} // namespace

void tarmol2CreatePowerupCountdowns(tRecord* stmp)
{
    static const char* method = "cTarmol2GameScript::init";
    auto* fonts = kernelService<cFontManager>(ClassID::FONT_MANAGER);
    if (!fonts || !stmp->level) return;
    fonts->loadFont(COUNTDOWN_FONT);
    // The lock is taken before any text is made from the font. tarmol2ReleasePowerupCountdowns
    // takes it off again when tarmol2DestroyTexts returns true.
    fonts->setFontLocked(COUNTDOWN_FONT, true);
    for (cText*& text : stmp->powerupTimeLeftText) {
        // A slot that already holds a text keeps it, so a repeated call fills only the empty ones.
        if (text) continue;
        text = fonts->createText(COUNTDOWN_FONT);
        if (!KCHECK(MODULE_GAME, method, text != NULL)) continue;
        text->setLevel(stmp->level);
        text->setAlignment(cText::ALIGN_CENTER);
        text->setText("");
    }
}

void tarmol2ReleasePowerupCountdowns(tRecord* stmp)
{
    auto* fonts = kernelService<cFontManager>(ClassID::FONT_MANAGER);
    const bool made = tarmol2DestroyTexts(stmp->powerupTimeLeftText, MAX_NUM_TARMOL2_POWERUPS);
    if (fonts && made) fonts->setFontLocked(COUNTDOWN_FONT, false);
}

void tarmol2ShowPowerupCountdown(tRecord* stmp, uint32_t slot, float timeLeft)
{
    if (slot >= MAX_NUM_TARMOL2_POWERUPS) return;
    cText* text = stmp->powerupTimeLeftText[slot];
    if (!text) return;
    // The negated test also catches NaN, which fails any comparison, so it is cleared here instead
    // of reaching floor and the cast to int.
    if (!(timeLeft > 0.0f)) {
        tarmol2ClearPowerupCountdown(stmp, slot);
        return;
    }
    // With 2.4 seconds left, whole is 2, the digit shown is 3 and the scale is (0.4 + 0.1) * 60 =
    // 30. At exactly 2.0 the digit is still 3 but its scale is down to 6, so the added 0.1 keeps
    // it from vanishing. Fractions above 0.9 are clamped to the full 60.
    const float whole = std::floor(timeLeft);
    char digits[16];
    std::snprintf(digits, sizeof(digits), "%d", int(whole) + 1);
    text->setText(digits);
    const float scale = std::clamp(timeLeft - whole + 0.1f, 0.0f, 1.0f) * TEXT_UNIT;
    text->setRotation(Matrix3(Vector3(scale, 0.0f, 0.0f), Vector3(0.0f, scale, 0.0f), Vector3(0.0f, 0.0f, 1.0f)));
    text->setPosition(Vector3(stmp->powerupPos[slot][0] - 1.0f, stmp->powerupPos[slot][1] - 18.0f, COUNTDOWN_Z));
    text->resolve();
}

// Empties the text but keeps the object, so the slot can show another countdown without creating a
// new one.
void tarmol2ClearPowerupCountdown(tRecord* stmp, uint32_t slot)
{
    if (slot >= MAX_NUM_TARMOL2_POWERUPS || !stmp->powerupTimeLeftText[slot]) return;
    stmp->powerupTimeLeftText[slot]->setText("");
    stmp->powerupTimeLeftText[slot]->resolve();
}
