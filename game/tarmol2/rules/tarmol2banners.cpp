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

} // namespace

// Builds the name line at the placement the HUD level gives for it and keeps it in the record. A
// text that already exists makes a repeated call do nothing.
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
    // The lock is paired with the unlock in tarmol2ReleaseAchievementBanner.
    fonts->setFontLocked(BANNER_FONT, true);
    cText* text = fonts->createText(BANNER_FONT);
    if (!text) return;
    text->setLevel(stmp->hudLevel);
    text->setAlignment(cText::ALIGN_LEFT);
    text->setColor(0.2353f, 0.0941f, 0.0078f, 1.0f);
    text->setPosition(Vector3(at.x, at.y, at.z));
    // The text is one unit high, so the two axes in its plane carry the size; the third keeps its
    // length.
    const Matrix3 scaled(rotation.col[0] * BANNER_TEXT_HEIGHT, rotation.col[1] * BANNER_TEXT_HEIGHT, rotation.col[2]);
    text->setRotation(scaled);
    stmp->achievementUnlockedText = text;
}

// Undoes the creation: the text goes first, then the lock on its font. The cleared pointer makes a
// second call harmless and lets the banner be created again.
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

// Plays the id at the front of the queue for one frame. The queue and the remaining time belong to
// the caller and are changed through pointers, so the state carries over between calls.
void tarmol2StepAchievementBanner(const tTarmol2AchievementBanner& banner, float dt)
{
    static const char* method = "cTarmol2GameScript::stepAchivemetUnlocked";
    IScript::tArray& queueArray = *banner.queue;
    float& timeLeft = *banner.timeLeft;
    auto* queue = static_cast<uint8_t*>(queueArray.data);
    if (!queue || queueArray.count == 0) return;
    // An id past the table names no icon: it leaves the queue rather than stall it.
    if (!KCHECK(MODULE_GAME, method, queue[0] < NUM_TARMOL2_ACHIEVEMENTS)) {
        // The count is lowered first and is then the number of bytes to move: 3, 7, 9 becomes 7, 9
        // with two bytes moved. The ranges overlap, which memmove allows.
        std::memmove(queue, queue + 1, --queueArray.count);
        timeLeft = BANNER_TIME;
        return;
    }
    cText* text = banner.text;
    // Without its panel or text the banner waits, and the queue keeps its ids.
    if (!banner.objects[0] || !banner.objects[1] || !text) return;
    auto showAll = [&banner](IObject* icon, bool shown) {
        tarmol2Show(banner.level, banner.objects[0], shown);
        tarmol2Show(banner.level, banner.objects[1], shown);
        tarmol2Show(banner.level, icon, shown);
    };

    const uint8_t id = queue[0];
    IObject* icon = banner.icons[id];
    if (icon) {
        const float t = timeLeft;
        // The full time marks the first step of an entry, as it is put back whenever an id leaves
        // the queue. Objects and name are therefore set up once per entry.
        if (t >= BANNER_TIME) {
            showAll(icon, true);
            char key[16];
            std::snprintf(key, sizeof(key), "achiName%u", unsigned(id));
            text->setText(tarmol2LocText(key));
            text->setAlpha(1.0f);
        }
        if (t > 0.0f) {
            // Fades over half a second at both ends: 4.75 seconds left gives 0.5 on the way in,
            // 0.25 left gives 0.5 on the way out, and 3 left gives 6, which is clamped to 1.
            const float a = t > BANNER_TIME - 0.5f ? (BANNER_TIME - t) * 2.0f : t * 2.0f;
            const float alpha = std::isnan(a) ? 0.0f : std::clamp(a, 0.0f, 1.0f);
            tarmol2SetAlpha(banner.objects[0], alpha);
            tarmol2SetAlpha(banner.objects[1], alpha);
            tarmol2SetAlpha(icon, alpha);
            text->setAlpha(alpha);
        }
    } else {
        // Without its icon the entry is dropped at once, so the queue never stalls.
        timeLeft = 0.0f;
    }

    timeLeft -= dt;
    // A time that is no number ends the banner like one that ran out.
    if (timeLeft > 0.0f) {
        text->resolve();
        return;
    }
    std::memmove(queue, queue + 1, --queueArray.count);
    timeLeft = BANNER_TIME;
    // The panel is hidden and the name emptied when no further id waits; otherwise the next step
    // sets up the following entry.
    if (queueArray.count == 0) {
        showAll(icon, false);
        text->setText("");
    }
    text->resolve();
}

void cTarmol2GameScript::stepAchivemetUnlocked(tRecord* stmp)
{
    // Passes the queue and the timer by address, so the shared step works directly on the level's
    // record.
    tarmol2StepAchievementBanner({stmp->hudLevel, stmp->achievementUnlockedObjects, stmp->achievementUnlockedIcons,
                                  stmp->achievementUnlockedText, &stmp->unlockedAchievementQueue,
                                  &stmp->showAchievementTimeLeft},
                                 frameTime());
}
