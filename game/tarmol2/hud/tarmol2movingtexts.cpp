// The level rules' feedback for every gain: a text at the place of the event
// that flies to the score display, and the combo texts of several gains in a row.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "base/level/level.h"
#include "base/scene/uvanim.h"
#include "base/text/fontmanager.h"
#include "base/text/text.h"
#include "game/tarmol2/rules/tarmol2gamescript.h"
#include "game/tarmol2/hud/tarmol2movingtexts.h"
#include "game/tarmol2/objects/tarmol2objectkit.h"
#include "implementation/base/iobject.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/script/iscriptcomponent.h"
#include "script/scriptsystem.h"

namespace {
using tRecord = cTarmol2GameScriptNativeStruct;

// Indexed by text type: 0 to 3 are the combos, 4 to 17 the gains. A null entry becomes
// ILevel::NO_OBJECT in createMovingTexts, createInstance then returns no label, and
// stepMovingTexts works from the score object alone.
const char* const LABEL_MODELS[NUM_TEXT_TYPES] = {
    "/Common/texts/textComboBonus2x.kmf",      "/Common/texts/textComboBonus3x.kmf",
    "/Common/texts/textComboBonus4x.kmf",      "/Common/texts/textComboBonus5x.kmf",
    "/Common/texts/textPowerupCaptured.kmf",   "/Common/texts/textCatapultCaptured.kmf",
    "/Common/texts/textDragonCaptured.kmf",    "/Common/texts/textTurretDestroyed.kmf",
    "/Common/texts/textTurretCaptured.kmf",    "/Common/texts/textLomratCaptured.kmf",
    "/Common/texts/textBloodbatCaptured.kmf",  "/Common/texts/textBallistaCaptured.kmf",
    "/Common/texts/textBallistaDestroyed.kmf", "/Common/texts/textBatcaveCaptured.kmf",
    "/Common/texts/textGateKeyCaptured.kmf",   "/Common/texts/textMagicOrbDestroyed.kmf",
    "/Common/texts/textOgreCaptured.kmf",      nullptr, // the sunflower shows its number alone
};
// Entry 0 goes with the combo texts and entry 1 with the gains; startMovingText picks between them
// with isCombo.
const char* const SCORE_MODELS[NUM_SCORE_TYPES] = {"/Common/texts/textComboScore.kmf",
                                                   "/Common/texts/textCaptureScore.kmf"};

constexpr const char* CUSTOM_FONT = "Otari-Bold";
// In seconds. The timer doubles as the alpha once it drops below 1, so a custom text is opaque for
// 0.4 seconds and fades during the last one.
constexpr float CUSTOM_LIFETIME = 1.4f;
// Layout pixels per second, applied to x and y separately, so a text moving on both axes covers
// more ground than this.
constexpr float SPEED = 110.0f;
// Layout pixels of one text unit (the font's line) at scale 1.
constexpr float TEXT_UNIT = 60.0f;

bool isCombo(int32_t type)
{
    return type >= 0 && type <= 3;
}
bool isLabel(int32_t type)
{
    // Type 17 counts as a label although it has no label model, so it still adds to a combo. Type
    // 18, the custom text, is neither label nor combo.
    return type >= 4 && type <= 17;
}

float clampOr(float v, float lo, float hi, float nanValue)
{
    // std::clamp would hand a NaN straight back, because its comparisons with NaN are false; hence
    // the separate test.
    return std::isnan(v) ? nanValue : std::clamp(v, lo, hi);
}

// Accepts a null object, which startMovingText and stepMovingTexts rely on when a label or score
// instance could not be made.
void place(IObject* object, float x, float y, float z)
{
    ITransform* transform = object ? object->getTransform() : nullptr;
    if (!transform) return;
    transform->setPosition(Vector4(x, y, z, 0.0f));
    // Read back in the same pass by the next text's move.
    transform->update();
}

void placeText(tRecord* stmp, uint32_t slot, float x, float y, float z)
{
    // The record keeps its own copy of the position because stepMovingTexts reads it from here to
    // work out the next move, even for a slot without a text object.
    stmp->movingTextCustomTextPositions[slot][0] = x;
    stmp->movingTextCustomTextPositions[slot][1] = y;
    stmp->movingTextCustomTextPositions[slot][2] = z;
    if (auto* text = stmp->movingTextCustomTexts[slot]) text->setPosition(Vector3(x, y, z));
}

// Scale is carried by the rotation matrix: 0.4 gives a line of 24 layout pixels, 0.9 one of 54.
void scaleText(cText* text, float scale)
{
    if (text)
        text->setRotation(Matrix3(Vector3(scale * TEXT_UNIT, 0.0f, 0.0f), Vector3(0.0f, scale * TEXT_UNIT, 0.0f),
                                  Vector3(0.0f, 0.0f, 1.0f)));
}

// The five per-text arrays grown by one entry; false (nothing lost) when memory runs out.
bool growEntries(tRecord* stmp)
{
    // The size comes from nMovingTexts, which the caller raises only after success. If a later
    // array fails, the earlier ones are merely one entry roomier and their new pointers are
    // already stored, so the next call can simply try again.
    const size_t n = size_t(stmp->nMovingTexts) + 1;
    auto grow = [n](auto*& array) {
        using T = std::remove_reference_t<decltype(*array)>;
        auto* bigger = static_cast<T*>(std::realloc(array, n * sizeof(T)));
        if (bigger) array = bigger;
        return bigger != nullptr;
    };
    return grow(stmp->movingTextCustomTextIndices) && grow(stmp->movingTextTypes) && grow(stmp->movingTextTimers) &&
           grow(stmp->movingTextObjs) && grow(stmp->movingTextScoreObjs);
}

// Closes the gap without changing the order of the other entries. With 5 entries and index 1, the
// 3 later ones move down by one; memmove is needed because source and target overlap. The arrays
// keep their room, and growEntries sets the size anew.
void removeEntry(tRecord* stmp, int32_t index)
{
    const size_t later = size_t(stmp->nMovingTexts - index - 1);
    auto shift = [index, later](auto* array) {
        std::memmove(array + index, array + index + 1, later * sizeof(*array));
    };
    shift(stmp->movingTextCustomTextIndices);
    shift(stmp->movingTextTypes);
    shift(stmp->movingTextTimers);
    shift(stmp->movingTextObjs);
    shift(stmp->movingTextScoreObjs);
    --stmp->nMovingTexts;
}

// Ends the entry: its custom text is given back, its instances destroyed.
void endEntry(tRecord* stmp, int32_t index)
{
    // Label and combo entries hold -1 here and skip the custom text part.
    const int8_t slot = stmp->movingTextCustomTextIndices[index];
    if (slot >= 0 && slot < int8_t(NUM_MAX_CUSTOM_TEXTS)) {
        stmp->movingTextCustomTextsMask &= ~(1u << slot);
        if (auto* text = stmp->movingTextCustomTexts[slot]) {
            text->setText("");
            text->resolve();
        }
    }
    // The instances must go before removeEntry, which overwrites their pointers with those of the
    // next entry.
    tarmol2Destroy(stmp->level, stmp->movingTextObjs[index]);
    tarmol2Destroy(stmp->level, stmp->movingTextScoreObjs[index]);
    removeEntry(stmp, index);
}

// The name is built from type and index: type 5 at index 2 makes "mt5_2" for the label and
// "mts5_2" for the score.
IObject* createInstance(tRecord* stmp, uint32_t objectId, const char* format, int32_t type, int32_t index)
{
    if (!stmp->level || objectId == ILevel::NO_OBJECT) return nullptr;
    char name[32];
    std::snprintf(name, sizeof(name), format, int(type), int(index));
    return stmp->level->createObjectInstance(objectId, name, true, nullptr);
}

void call(IScriptComponent* component, const char* function, const char* text)
{
    auto* scripts = kernelService<cScriptSystem>(ClassID::SCRIPT_SYSTEM);
    if (component && scripts) scripts->callFunction(component, function, text);
}

} // namespace

// Combo types lie in pairs, interleaved by difficulty: type 3 at difficulty 1 gives 2 * (1 + 4) +
// 1 = 11. The other types use blocks starting at 0, 4, 8 or 20, so type 9 at difficulty 2 gives
// 22. Both schemes may yield the same number, since combos and gains have separate score models.
uint16_t tarmol2ScoreFrame(int32_t type, uint8_t difficulty)
{
    if (isCombo(type)) return uint16_t(2 * (difficulty + 4 * (type / 2)) + type % 2);
    switch (type) {
    case 5:
    case 7:
    case 12:
    case 14:
    case 17: return uint16_t(difficulty + 4);
    case 10:
    case 15: return uint16_t(difficulty + 8);
    case 9: return uint16_t(difficulty + 20);
    default: return difficulty;
    }
}

// Without a live combo the number of labels decides: two give level 0, three give 1, five or more
// give 3. With a live combo the labels no longer matter, and the next level up is earned: a live 1
// gives 2. A live 3 cannot be raised and yields -1.
int32_t tarmol2ComboLevel(const int32_t* types, const float* timers, int32_t nText, int32_t* endedCombo)
{
    int32_t labels = 0, highest = -1;
    *endedCombo = -1;
    for (int32_t i = 0; i < nText; ++i) {
        if (isLabel(types[i])) ++labels;
        // A combo whose timer was set to 0 this pass has ended already.
        if (isCombo(types[i]) && types[i] > highest && timers[i] > 0.0f) highest = types[i], *endedCombo = i;
    }
    if (highest < 0) return labels < 2 ? -1 : std::min(labels - 2, 3);
    if (highest == 3) {
        *endedCombo = -1;
        return -1;
    }
    return highest + 1;
}

// Must run before the first startMovingText, which takes its object ids and custom texts from the
// record filled here. Without a level the ids become NO_OBJECT and no custom texts are made.
void cTarmol2GameScript::createMovingTexts(tRecord* stmp)
{
    static const char* method = "cTarmol2GameScript::createMovingTexts";
    for (uint32_t t = 0; t < NUM_TEXT_TYPES; ++t)
        stmp->movingTextObjIds[t] =
            stmp->level && LABEL_MODELS[t] ? stmp->level->loadObject(LABEL_MODELS[t]) : ILevel::NO_OBJECT;
    for (uint32_t t = 0; t < NUM_SCORE_TYPES; ++t)
        stmp->movingTextScoreObjIds[t] = stmp->level ? stmp->level->loadObject(SCORE_MODELS[t]) : ILevel::NO_OBJECT;
    stmp->nMovingTexts = 0;
    stmp->movingTextCustomTextsMask = 0;
    tarmol2CreateAchievementBanner(stmp);
    // If the HUD level has no "score" placement, the destination keeps the value it had.
    if (stmp->hudLevel) {
        Vector4 at;
        Matrix3 rotation;
        if (stmp->hudLevel->getInstancePlacement("score", &at, &rotation))
            stmp->movingTextDestination[0] = at.x, stmp->movingTextDestination[1] = at.y;
    }

    auto* fonts = kernelService<cFontManager>(ClassID::FONT_MANAGER);
    if (!fonts || !stmp->level) return;
    fonts->loadFont(CUSTOM_FONT);
    // The lock is undone by releaseMovingTexts, which then lets the font manager drop the unlocked
    // objects.
    fonts->setFontLocked(CUSTOM_FONT, true);
    for (uint32_t i = 0; i < NUM_MAX_CUSTOM_TEXTS; ++i) {
        // A slot that already holds a text keeps it, so a repeated call does not lose the pointer.
        if (stmp->movingTextCustomTexts[i]) continue;
        cText* text = fonts->createText(CUSTOM_FONT);
        if (!KCHECK(MODULE_GAME, method, text != NULL)) continue;
        stmp->movingTextCustomTexts[i] = text;
        text->setLevel(stmp->level);
        text->setAlignment(cText::ALIGN_CENTER);
        text->setColor(1.0f, 0.89f, 0.6f, 1.0f);
        scaleText(text, 0.9f);
        placeText(stmp, i, 0.0f, 0.0f, 18.5f);
    }
}

// Entries end first, from the last one back so that removeEntry has nothing to move. endEntry
// still needs the arrays and the custom texts, hence both are released afterwards.
void cTarmol2GameScript::releaseMovingTexts(tRecord* stmp)
{
    while (stmp->nMovingTexts > 0) endEntry(stmp, stmp->nMovingTexts - 1);
    auto release = [](auto*& array) {
        std::free(array);
        // The null pointer lets growEntries start afresh, as realloc on null allocates.
        array = nullptr;
    };
    release(stmp->movingTextCustomTextIndices);
    release(stmp->movingTextTypes);
    release(stmp->movingTextTimers);
    release(stmp->movingTextObjs);
    release(stmp->movingTextScoreObjs);
    stmp->nMovingTexts = 0;
    stmp->movingTextCustomTextsMask = 0;
    auto* fonts = kernelService<cFontManager>(ClassID::FONT_MANAGER);
    const bool made = tarmol2DestroyTexts(stmp->movingTextCustomTexts, NUM_MAX_CUSTOM_TEXTS);
    tarmol2ReleaseAchievementBanner(stmp);
    if (!fonts || !made) return;
    // The characters' objects go with the level; the next level loads them again.
    fonts->setFontLocked(CUSTOM_FONT, false);
    fonts->releaseUnlockedObjects();
}

// Works without a font manager too: the texts are then released directly. Slots are set to null,
// so a second call finds nothing and returns false.
bool tarmol2DestroyTexts(cText** texts, size_t count)
{
    auto* fonts = kernelService<cFontManager>(ClassID::FONT_MANAGER);
    bool made = false;
    for (size_t i = 0; i < count; ++i) {
        if (!texts[i]) continue;
        if (fonts)
            fonts->destroyText(texts[i]);
        else
            releaseKernelObject(texts[i]);
        texts[i] = nullptr;
        made = true;
    }
    return made;
}

void cTarmol2GameScript::startMovingText(tRecord* stmp, int32_t type, float x, float y, const char* customText)
{
    static const char* method = "cTarmol2GameScript::addMovingText";
    if (type < 0 || type > 18) return;
    if (type == 18 && !KCHECK(MODULE_GAME, method, customText != NULL)) return;
    // Has to come before the count is raised, because growEntries makes room for nMovingTexts + 1
    // entries.
    if (!growEntries(stmp)) {
        KLOG_ERR(MODULE_GAME, method, "No memory for another moving text");
        return;
    }
    int32_t index = stmp->nMovingTexts++;
    // The entry starts with no slot and no instances, so endEntry can handle it whatever fails
    // below.
    stmp->movingTextCustomTextIndices[index] = -1;
    stmp->movingTextTypes[index] = type;
    stmp->movingTextTimers[index] = 0.0f;
    stmp->movingTextObjs[index] = nullptr;
    stmp->movingTextScoreObjs[index] = nullptr;

    if (type == 18) {
        int32_t slot = -1;
        // Takes the lowest clear bit: with slots 0 and 2 in use, slot 1 is chosen.
        for (uint32_t i = 0; i < NUM_MAX_CUSTOM_TEXTS && slot < 0; ++i)
            if (!(stmp->movingTextCustomTextsMask & (1u << i))) slot = int32_t(i);
        if (slot < 0) {
            // All four are in use: the oldest one shows the new text.
            removeEntry(stmp, index);
            // The entry just added was the last one, so dropping it left the other indices
            // unchanged. The search takes the first entry that holds a slot.
            index = -1;
            for (int32_t i = 0; i < stmp->nMovingTexts && index < 0; ++i)
                if (stmp->movingTextCustomTextIndices[i] >= 0) index = i;
            if (index < 0) {
                // The mask says every slot is taken, yet no entry holds one: the two have fallen
                // out of step.
                KASSERT_FAILED(MODULE_GAME, method);
                return;
            }
            slot = stmp->movingTextCustomTextIndices[index];
        }
        stmp->movingTextTimers[index] = CUSTOM_LIFETIME;
        stmp->movingTextCustomTextsMask |= 1u << slot;
        stmp->movingTextCustomTextIndices[index] = int8_t(slot);
        // Custom texts start exactly where asked; the clamping below applies to the other types.
        placeText(stmp, uint32_t(slot), x, y, 18.5f);
        if (auto* text = stmp->movingTextCustomTexts[slot]) {
            text->setText(customText);
            text->setAlpha(1.0f);
            scaleText(text, 0.4f);
            text->resolve();
        }
        return;
    }

    // Keeps the text inside the field: an x of 1250 becomes 1180, and a NaN takes the lower bound.
    x = clampOr(x, 100.0f, 1180.0f, 100.0f);
    y = clampOr(y, 172.5f, 787.5f, 172.5f);
    const float z = isCombo(type) ? 18.0f : 18.5f;
    // Distance from label down to score. stepMovingTexts uses the same two values to keep the pair
    // together, so change both places alike.
    const float below = isCombo(type) ? 40.0f : 25.0f;
    IObject* label = createInstance(stmp, stmp->movingTextObjIds[type], "mt%d_%d", type, index);
    IObject* score = createInstance(stmp, stmp->movingTextScoreObjIds[isCombo(type) ? 0 : 1], "mts%d_%d", type, index);
    place(label, x, y, z);
    tarmol2Turn(label, 0.0f, 0.8f, 0.8f);
    tarmol2Turn(score, 0.0f, 0.8f, 0.8f);
    place(score, x, y - below, z);
    stmp->movingTextObjs[index] = label;
    stmp->movingTextScoreObjs[index] = score;
    // With the fade in the last second, a combo stays opaque for 1.5 seconds and a gain for 1.
    stmp->movingTextTimers[index] = isCombo(type) ? 2.5f : 2.0f;
    if (score) {
        cUvAnimComponent* uv = tarmol2UvOf(score);
        if (KCHECK(MODULE_GAME, method, uv != NULL)) uv->setActiveFrame(tarmol2ScoreFrame(type, stmp->difficulty));
    }
    // Also ends the recursion: the combo text started at the bottom of this method returns here
    // and cannot earn another combo.
    if (isCombo(type)) return;

    int32_t ended = -1;
    const int32_t combo = tarmol2ComboLevel(stmp->movingTextTypes, stmp->movingTextTimers, stmp->nMovingTexts, &ended);
    if (combo < 0) return;
    // The replaced combo is timed out instead of removed at once, so the indices stay valid;
    // tarmol2ComboLevel ignores it from now on and stepMovingTexts ends it.
    if (ended >= 0) stmp->movingTextTimers[ended] = 0.0f;
    // Level 0 brings 1000 points, level 1 brings 1500 and level 3 brings 2500.
    addScore(stmp, 1000u + 500u * uint32_t(combo));
    // A missing profile counts as not completed, so the call is still made.
    if (combo == 3 && stmp->achievementScriptComponent && !(stmp->profile && stmp->profile->getAchievementCompleted(8)))
        call(stmp->achievementScriptComponent, "setSuperCombo", nullptr);
    startMovingText(stmp, combo, 640.0f, 272.0f, nullptr);
}

void cTarmol2GameScript::stepMovingTexts(tRecord* stmp)
{
    const float dt = frameTime();
    // No increment in the loop head: after endEntry the next entry sits at index i and must be
    // stepped in this pass too.
    for (int32_t i = 0; i < stmp->nMovingTexts;) {
        stmp->movingTextTimers[i] -= dt;
        const float timer = stmp->movingTextTimers[i];
        // A timer that is no number ends like one that ran out.
        if (!(timer >= 0.0f)) {
            endEntry(stmp, i);
            continue;
        }
        const float alpha = std::clamp(timer, 0.0f, 1.0f);
        const int32_t type = stmp->movingTextTypes[i];
        const int8_t slot = stmp->movingTextCustomTextIndices[i];
        IObject* label = stmp->movingTextObjs[i];
        IObject* score = stmp->movingTextScoreObjs[i];
        const float below = isCombo(type) ? 40.0f : 25.0f;
        cText* text = slot >= 0 ? stmp->movingTextCustomTexts[slot] : nullptr;
        Vector4 at;
        if (slot >= 0) {
            if (text) text->setAlpha(alpha);
            const float* p = stmp->movingTextCustomTextPositions[slot];
            at = Vector4(p[0], p[1], p[2], 0.0f);
        } else {
            tarmol2SetAlpha(label, alpha);
            tarmol2SetAlpha(score, alpha);
            // Positions are handled as the label's. Without a label it is rebuilt from the score:
            // a score at y 475 stands for a label at 500.
            at = label ? tarmol2WorldPosition(label) : tarmol2WorldPosition(score) + Vector4(0.0f, below, 0.0f, 0.0f);
        }
        float x = at.x, y = at.y;
        if (isCombo(type)) {
            // Combos rise straight up, at most 275 pixels in their 2.5 seconds, and do not head
            // for the score display.
            y += dt * SPEED;
        } else {
            // Each axis closes in on its own. The min prevents overshooting: at a dt of 0.02 the
            // step is 2.2 pixels, but with 1.5 left it moves just 1.5. Within one pixel the axis
            // rests.
            const float dx = stmp->movingTextDestination[0] - x, dy = stmp->movingTextDestination[1] - y;
            if (std::fabs(dx) > 1.0f) x += std::copysign(std::min(std::fabs(dx), dt * SPEED), dx);
            if (std::fabs(dy) > 1.0f) y += std::copysign(std::min(std::fabs(dy), dt * SPEED), dy);
        }
        if (slot >= 0) {
            placeText(stmp, uint32_t(slot), x, y, at.z);
            if (text) text->resolve();
        } else {
            place(label, x, y, at.z);
            place(score, x, y - below, at.z);
        }
        ++i;
    }
}
