// The achievement banner: every unlocked achievement shows its icon and name
// for five seconds, one after another.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/text/fontmanager.h"
#include "base/text/text.h"
#include "game/tarmol2/rules/tarmol2gamescript.h"
#include "game/tarmol2/menu/tarmol2menupage.h"
#include "game/tarmol2/hud/tarmol2movingtexts.h"
#include "game/tarmol2/objects/tarmol2objectkit.h"
#include "implementation/base/ilevel.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"

namespace {
using tRecord = cTarmol2GameScriptNativeStruct;

constexpr const char* BANNER_FONT = "Otari-Bold_simple";
constexpr float BANNER_TIME = 5.0f;
// Layout pixels of the name line's text unit.
constexpr float BANNER_TEXT_HEIGHT = 30.0f;

void showAll(tRecord* stmp, IObject* icon, bool shown)
{
    tarmol2Show(stmp->hudLevel, stmp->achievementUnlockedObjects[0], shown);
    tarmol2Show(stmp->hudLevel, stmp->achievementUnlockedObjects[1], shown);
    tarmol2Show(stmp->hudLevel, icon, shown);
}

} // namespace

void tarmol2CreateAchievementBanner(tRecord* stmp)
{
    auto* fonts = kernelService<cFontManager>(ClassID::FONT_MANAGER);
    Vector4 at;
    Matrix3 rotation = Matrix3::identity();
    // A HUD without the banner has no place for its name line.
    if (!fonts || !stmp->hudLevel || stmp->achievementUnlockedText ||
        !stmp->hudLevel->getInstancePlacement("achiUnlocked.text", &at, &rotation))
        return;
    fonts->loadFont(BANNER_FONT);
    fonts->setFontLocked(BANNER_FONT, true);
    cText* text = fonts->createText(BANNER_FONT);
    if (!text) return;
    text->setLevel(stmp->hudLevel);
    text->setAlignment(cText::ALIGN_LEFT);
    text->setColor(0.2353f, 0.0941f, 0.0078f, 1.0f);
    text->setPosition(Vector3(at.x, at.y, at.z));
    const Matrix3 scaled(rotation.col[0] * BANNER_TEXT_HEIGHT, rotation.col[1] * BANNER_TEXT_HEIGHT, rotation.col[2]);
    text->setRotation(scaled);
    stmp->achievementUnlockedText = text;
}

void tarmol2ReleaseAchievementBanner(tRecord* stmp)
{
    cText* text = stmp->achievementUnlockedText;
    if (!text) return;
    auto* fonts = kernelService<cFontManager>(ClassID::FONT_MANAGER);
    if (fonts) {
        fonts->destroyText(text);
        fonts->setFontLocked(BANNER_FONT, false);
    } else {
        releaseKernelObject(text);
    }
    stmp->achievementUnlockedText = nullptr;
}

void cTarmol2GameScript::stepAchivemetUnlocked(tRecord* stmp)
{
    static const char* method = "cTarmol2GameScript::stepAchivemetUnlocked";
    auto* queue = static_cast<uint8_t*>(stmp->unlockedAchievementQueue.data);
    if (!queue || stmp->unlockedAchievementQueue.count == 0) return;
    // An id past the table names no icon: it leaves the queue rather than stall it.
    if (!KCHECK(MODULE_GAME, method, queue[0] < NUM_TARMOL2_ACHIEVEMENTS)) {
        std::memmove(queue, queue + 1, --stmp->unlockedAchievementQueue.count);
        stmp->showAchievementTimeLeft = BANNER_TIME;
        return;
    }
    cText* text = stmp->achievementUnlockedText;
    if (!stmp->achievementUnlockedObjects[0] || !stmp->achievementUnlockedObjects[1] || !text) return;

    const uint8_t id = queue[0];
    IObject* icon = stmp->achievementUnlockedIcons[id];
    if (icon) {
        const float t = stmp->showAchievementTimeLeft;
        if (t >= BANNER_TIME) {
            showAll(stmp, icon, true);
            char key[16];
            std::snprintf(key, sizeof(key), "achiName%u", unsigned(id));
            text->setText(tarmol2LocText(key));
            text->setAlpha(1.0f);
        }
        if (t > 0.0f) {
            const float a = t > BANNER_TIME - 0.5f ? (BANNER_TIME - t) * 2.0f : t * 2.0f;
            const float alpha = std::isnan(a) ? 0.0f : std::clamp(a, 0.0f, 1.0f);
            tarmol2SetAlpha(stmp->achievementUnlockedObjects[0], alpha);
            tarmol2SetAlpha(stmp->achievementUnlockedObjects[1], alpha);
            tarmol2SetAlpha(icon, alpha);
            text->setAlpha(alpha);
        }
    } else {
        stmp->showAchievementTimeLeft = 0.0f;
    }

    stmp->showAchievementTimeLeft -= frameTime();
    // A time that is no number ends the banner like one that ran out.
    if (stmp->showAchievementTimeLeft > 0.0f) {
        text->resolve();
        return;
    }
    std::memmove(queue, queue + 1, --stmp->unlockedAchievementQueue.count);
    stmp->showAchievementTimeLeft = BANNER_TIME;
    if (stmp->unlockedAchievementQueue.count == 0) {
        showAll(stmp, icon, false);
        text->setText("");
    }
    text->resolve();
}
