#include "game/tarmol3/tarmol3hud.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/text/fontmanager.h"
#include "base/text/text.h"
#include "game/tarmol3/tarmol3gamescript.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"

namespace {
using tRecord = cTarmol3GameScriptNativeStruct;

constexpr const char* HUD_FONT = "Otari-Bold_yellow";
// Layout pixels of one text line; the strip left of the field is 138 wide.
constexpr float LINE_HEIGHT = 30.0f;
constexpr float HUD_X = 69.0f;
constexpr float HUD_Z = 30.0f;
// Field y grows upwards: the clock on top, then the share, then the lives.
constexpr float HUD_Y[NUM_TARMOL3_HUD_TEXTS] = {730.0f, 650.0f, 570.0f};
} // namespace

tTarmol3HudLines tarmol3HudLines(float timeRemaining, uint32_t capturedPixels, uint32_t allPixels, uint32_t lives)
{
    tTarmol3HudLines lines{};
    const float seconds = std::isfinite(timeRemaining) ? std::clamp(std::ceil(timeRemaining), 0.0f, 5999.0f) : 0.0f;
    const unsigned whole = unsigned(seconds);
    std::snprintf(lines.clock, sizeof(lines.clock), "%u:%02u", whole / 60, whole % 60);
    // Rounded down: 100 % only when every pixel is taken.
    const unsigned share =
        allPixels == 0 ? 0u : unsigned(std::min<uint64_t>(100, uint64_t(capturedPixels) * 100 / allPixels));
    std::snprintf(lines.score, sizeof(lines.score), "%u%%", share);
    std::snprintf(lines.lives, sizeof(lines.lives), "Lives %u", unsigned(std::min<uint32_t>(lives, 999)));
    return lines;
}

void tarmol3CreateHud(tRecord* stmp)
{
    auto* fonts = kernelService<cFontManager>(ClassID::FONT_MANAGER);
    if (!stmp || !fonts || !stmp->level) return;
    fonts->loadFont(HUD_FONT);
    fonts->setFontLocked(HUD_FONT, true);
    for (uint32_t i = 0; i < NUM_TARMOL3_HUD_TEXTS; ++i) {
        cText*& text = stmp->hudTexts[i];
        if (text) continue;
        text = fonts->createText(HUD_FONT);
        if (!KCHECK(MODULE_GAME, "cTarmol3GameScript::init", text != NULL)) continue;
        text->setLevel(stmp->level);
        text->setAlignment(cText::ALIGN_CENTER);
        text->setRotation(
            Matrix3(Vector3(LINE_HEIGHT, 0.0f, 0.0f), Vector3(0.0f, LINE_HEIGHT, 0.0f), Vector3(0.0f, 0.0f, 1.0f)));
        text->setPosition(Vector3(HUD_X, HUD_Y[i], HUD_Z));
        text->setText("");
    }
}

void tarmol3UpdateHud(tRecord* stmp, uint32_t lives)
{
    if (!stmp) return;
    const tTarmol3HudLines lines =
        tarmol3HudLines(stmp->levelTimeRemaining, stmp->nCapturedLevelPixels + stmp->nCapturedCastlePixels,
                        stmp->nLevelPixels + stmp->nCastlePixels, lives);
    const char* shown[NUM_TARMOL3_HUD_TEXTS] = {lines.clock, lines.score, lines.lives};
    for (uint32_t i = 0; i < NUM_TARMOL3_HUD_TEXTS; ++i) {
        cText* text = stmp->hudTexts[i];
        // Rebuilding a text's letters costs: only a changed line is set.
        if (!text || (text->getText() && std::strcmp(text->getText(), shown[i]) == 0)) continue;
        text->setText(shown[i]);
        text->resolve();
    }
}

void tarmol3DestroyHud(tRecord* stmp)
{
    if (!stmp) return;
    auto* fonts = kernelService<cFontManager>(ClassID::FONT_MANAGER);
    bool made = false;
    for (cText*& text : stmp->hudTexts) {
        if (!text) continue;
        if (fonts)
            fonts->destroyText(text);
        else
            releaseKernelObject(text);
        text = nullptr;
        made = true;
    }
    if (fonts && made) fonts->setFontLocked(HUD_FONT, false);
}
