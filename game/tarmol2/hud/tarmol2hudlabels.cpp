/*
 * Makes and updates the castle HUD's texts. createTexts asks the font manager for them, puts them
 * at named placements of the HUD level and keeps them in the HUD record, with the unscaled
 * rotations that later size changes start from. updateTexts then formats the values of the rules
 * and player records and has the six labels lay themselves out. destroyTexts takes down what
 * createTexts made and gives back its font locks, so the two calls belong in pairs.
 */
#include "game/tarmol2/hud/tarmol2hudlabels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "base/text/fontmanager.h"
#include "base/text/text.h"
#include "game/tarmol2/tarmol2.h"
#include "game/tarmol2/rules/tarmol2gamescript.h"
#include "game/tarmol2/hud/tarmol2hudscript.h"
#include "game/tarmol2/player/tarmol2playercontrolscript.h"
#include "implementation/base/ilevel.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"

namespace tarmol2hud {

namespace {

constexpr const char* FONT = "Otari-Bold";
// A text unit is the font's line; the labels stand this many layout pixels high at scale 1.
constexpr float LINE_HEIGHT = 30.0f;
constexpr const char* SCORE_FONT = "Otari-Bold_yellow";
// The win statistics and the confirm question.
constexpr const char* SIMPLE_FONT = "Otari-Bold_simple";
const float DARK[4] = {0.2353f, 0.0941f, 0.0078f, 1.0f};
const float RED[4] = {0.746f, 0.0f, 0.0f, 1.0f};
// The sample data's score font is white: the score and the total take its yellow here.
const float SCORE_YELLOW[4] = {1.0f, 0.85f, 0.2f, 1.0f};

// One row of TEXTS, which is indexed with eHudText, so the rows have to stay in the order of that
// enum. The scale counts in lines: the score's 1.1 becomes 1.1 * 30 = 33 layout pixels.
struct tTextDesign {
    const char* placement;
    const char* font;
    float scale;
    int32_t alignment;
};
// The flags label sits at "toDo_graves" in the zombie mode.
const tTextDesign TEXTS[NUM_HUD_TEXTS] = {
    {"time_remaining", FONT, 1.0f, 0}, {"level", FONT, 1.0f, 1},        {"score", SCORE_FONT, 1.1f, 1},
    {"lives", FONT, 1.0f, 1},          {"toDo_shields", FONT, 1.0f, 0}, {"toDo_towers", FONT, 1.0f, 0},
};

// The level numbers of castles 0-2 of territories 7-16; 255 for none.
const uint8_t LEVEL_IDS[10][3] = {{8, 9, 255},    {12, 13, 255},  {10, 11, 255}, {14, 15, 255}, {22, 23, 255},
                                  {16, 17, 18},   {24, 25, 26},   {19, 20, 21},  {27, 28, 29},  {30, 255, 255}};

cText* textOf(cTarmol2HudScriptNativeStruct* hud, uint32_t i) { return hud->hudTexts[i]; }

// Writes the matrix column by column, since the HUD record keeps the score's rotation as nine
// plain floats. restore reads the same order, so the two have to change together.
void store(const Matrix3& r, float* out)
{
    for (int c = 0; c < 3; ++c) {
        out[c * 3 + 0] = r.col[c].x;
        out[c * 3 + 1] = r.col[c].y;
        out[c * 3 + 2] = r.col[c].z;
    }
}

Matrix3 restore(const float* in)
{
    return Matrix3(Vector3(in[0], in[1], in[2]), Vector3(in[3], in[4], in[5]), Vector3(in[6], in[7], in[8]));
}

// Sizes a text through its rotation: x and y of the first two columns are multiplied, while their
// z and the third column stay as they are.
Matrix3 scaled(const Matrix3& r, float s)
{
    return Matrix3(Vector3(r.col[0].x * s, r.col[0].y * s, r.col[0].z), Vector3(r.col[1].x * s, r.col[1].y * s, r.col[1].z),
                   r.col[2]);
}

// A text of the HUD level at its placement; a null colour keeps the font's.
cText* placedText(cFontManager* fonts, ILevel* level, const char* font, const char* placement, const float* colour,
                  int32_t alignment, float scale, Matrix3* rotationOut)
{
    cText* text = fonts->createText(font);
    if (!text) return nullptr;
    text->setLevel(level);
    text->setAlignment(alignment);
    if (colour) text->setColor(colour[0], colour[1], colour[2], colour[3]);
    Vector4 at;
    Matrix3 rotation = Matrix3::identity();
    if (level->getInstancePlacement(placement, &at, &rotation))
        text->setPosition(Vector3(at.x, at.y, at.z));
    else
        KLOG_WRN(MODULE_GAME, "tarmol2hud::createTexts", "The HUD has no placement <%s>", placement);
    text->setRotation(scaled(rotation, scale * LINE_HEIGHT));
    // Hands out the rotation before scaling, because scaling an already scaled matrix would
    // multiply the two sizes.
    if (rotationOut) *rotationOut = rotation;
    return text;
}

} // namespace

bool alignNumber(uint32_t value, char* out, uint32_t outSize)
{
    if (!out || outSize == 0) return false;
    char digits[16];
    const int n = std::snprintf(digits, sizeof(digits), "%u", unsigned(value));
    // One space for every three digits after the leading one: 1234567 has n = 7, so it takes 7 + 6
    // / 3 = 9 characters and, with the closing zero, a buffer of 10.
    const int length = n + (n - 1) / 3;
    if (length + 1 > int(outSize)) {
        KASSERT_FAILED(MODULE_GAME, "tarmol2hud::alignNumber");
        std::snprintf(out, outSize, "%s", digits);
        return false;
    }
    int o = 0;
    for (int i = 0; i < n; ++i) {
        // A space goes in where the number of digits left is a multiple of three: 12345 gets it at
        // i = 2, with 3 left, and becomes "12 345". The test i > 0 keeps 123 from starting with a
        // space.
        if (i > 0 && (n - i) % 3 == 0) out[o++] = ' ';
        out[o++] = digits[i];
    }
    out[o] = '\0';
    return true;
}

uint8_t getLevelId(uint8_t castle, uint8_t territory)
{
    if (territory > 31 || castle > 2) {
        KASSERT_FAILED(MODULE_GAME, "tarmol2hud::getLevelId");
        return 255;
    }
    // Territories 0 to 6 give levels 1 to 7 and 17 to 31 count from 1 again, so 20 gives 4; both
    // have a level for castle 0 only. Those between use the table: territory 7, castle 1 reads
    // LEVEL_IDS[0][1] = 9.
    if (territory <= 6) return castle == 0 ? uint8_t(territory + 1) : 255;
    if (territory <= 16) return LEVEL_IDS[territory - 7][castle];
    return castle == 0 ? uint8_t(territory - 16) : 255;
}

void formatTime(float seconds, char* out, uint32_t outSize)
{
    // NaN, negative and large values are handled before the cast, because converting a float that
    // does not fit an int is undefined. The cap of 5999 seconds is 99:59, the last time with
    // two-digit minutes. Fractions are dropped, so 75.9 shows 01:15.
    const int32_t whole = std::isnan(seconds) || seconds < 0.0f ? 0 : seconds > 5999.0f ? 5999 : int32_t(seconds);
    std::snprintf(out, outSize, "%02d:%02d", int(whole / 60), int(whole % 60));
}

void createTexts(cTarmol2HudScriptNativeStruct* hud, bool zombieMode)
{
    static const char* method = "tarmol2hud::createTexts";
    auto* fonts = kernelService<cFontManager>(ClassID::FONT_MANAGER);
    if (!hud || !fonts || !hud->hudLevel) return;
    // Loading a font again makes the character objects the last level released.
    for (const char* font : {FONT, SCORE_FONT, SIMPLE_FONT}) {
        fonts->loadFont(font);
        fonts->setFontLocked(font, true);
    }
    for (uint32_t i = 0; i < NUM_HUD_TEXTS; ++i) {
        const tTextDesign& d = TEXTS[i];
        cText* text = fonts->createText(d.font);
        if (!text) continue;
        hud->hudTexts[i] = text;
        text->setLevel(hud->hudLevel);
        text->setAlignment(d.alignment);
        if (i == TEXT_SCORE)
            text->setColor(SCORE_YELLOW[0], SCORE_YELLOW[1], SCORE_YELLOW[2], SCORE_YELLOW[3]);
        else
            text->setColor(1.0f, 0.8f, 0.0f, 1.0f);
        const char* placement = i == TEXT_FLAGS && zombieMode ? "toDo_graves" : d.placement;
        Vector4 at;
        Matrix3 rotation = Matrix3::identity();
        if (hud->hudLevel->getInstancePlacement(placement, &at, &rotation)) {
            text->setPosition(Vector3(at.x, at.y, at.z));
        } else {
            KLOG_WRN(MODULE_GAME, method, "The HUD has no placement <%s>", placement);
        }
        text->setRotation(scaled(rotation, d.scale * LINE_HEIGHT));
        // Kept unscaled, since updateTexts works out the score's size from it anew each time.
        if (i == TEXT_SCORE) store(rotation, hud->scoreTextOriginalRotation);
    }

    // The win statistics: a description and a value each, empty until the win.
    hud->statTextDefaultRotations = new (std::nothrow) Matrix3[NUM_STAT_TYPES];
    for (uint32_t i = 0; i < NUM_STAT_TYPES; ++i) {
        char placement[40];
        std::snprintf(placement, sizeof(placement), "win_stats_%u_%s", unsigned(i), "description");
        hud->statTexts[i][0] = placedText(fonts, hud->hudLevel, SIMPLE_FONT, placement, DARK, 0, 0.9f, nullptr);
        std::snprintf(placement, sizeof(placement), "win_stats_%u_%s", unsigned(i), "score");
        // The last statistic is the total, which has its own font, colour, alignment and size.
        const bool total = i == NUM_STAT_TYPES - 1;
        Matrix3 rotation = Matrix3::identity();
        // placedText multiplies by LINE_HEIGHT itself, so the pixel size is divided by it first:
        // 27 / 30 = 0.9 goes in and the text stands 27 high.
        hud->statTexts[i][1] = placedText(fonts, hud->hudLevel, total ? SCORE_FONT : SIMPLE_FONT, placement,
                                          total ? SCORE_YELLOW : RED, total ? 0 : 2, statisticTextScale(i) / LINE_HEIGHT,
                                          &rotation);
        // The array comes from a nothrow new and can be null; the texts are then made without a
        // stored rotation.
        if (hud->statTextDefaultRotations) hud->statTextDefaultRotations[i] = rotation;
        hud->stats[i] = 0;
    }
    for (uint32_t i = 0; i < NUM_CONFIRM_QUESTIONS; ++i) {
        char placement[40];
        std::snprintf(placement, sizeof(placement), "confirm.question_line%u", unsigned(i));
        hud->confirmQuestion[i] = placedText(fonts, hud->hudLevel, SIMPLE_FONT, placement, DARK, 1, 1.0f, nullptr);
    }
}

float statisticTextScale(uint32_t statistic)
{
    return (statistic == NUM_STAT_TYPES - 1 ? 1.1f : 0.9f) * LINE_HEIGHT;
}

void destroyTexts(cTarmol2HudScriptNativeStruct* hud)
{
    auto* fonts = kernelService<cFontManager>(ClassID::FONT_MANAGER);
    if (!hud) return;
    // Takes the slot by reference and leaves it null, so a second destroyTexts finds no text to
    // destroy. Without a font manager the text is released as a plain kernel object.
    auto destroy = [fonts](cText*& text) {
        if (!text) return;
        if (fonts)
            fonts->destroyText(text);
        else
            releaseKernelObject(text);
        text = nullptr;
    };
    for (cText*& text : hud->hudTexts) destroy(text);
    for (auto& pair : hud->statTexts)
        for (cText*& text : pair) destroy(text);
    for (cText*& text : hud->confirmQuestion) destroy(text);
    delete[] hud->statTextDefaultRotations;
    hud->statTextDefaultRotations = nullptr;
    if (!fonts) return;
    // The characters' objects go with the level; the next level loads them again.
    for (const char* font : {FONT, SCORE_FONT, SIMPLE_FONT}) fonts->setFontLocked(font, false);
    fonts->releaseUnlockedObjects();
}

void updateTexts(cTarmol2HudScriptNativeStruct* hud, const cTarmol2GameScriptNativeStruct* rules,
                 const cTarmol2PlayerControlScriptNativeStruct* player, bool zombieMode)
{
    if (!hud || !rules) return;
    char buffer[32];
    const bool tutorial = rules->currTerritory == TARMOL2_TUTORIAL;
    if (cText* time = textOf(hud, TEXT_TIME)) {
        // The clock counts up in the tutorial, in the zombie mode, at difficulty 0 and without a
        // profile or a time limit; otherwise it counts down. With levelTime 300 and 225 left it
        // shows 01:15 counting up, 03:45 counting down. The negated comparison also takes a NaN
        // levelTime as no limit.
        const bool elapsed = tutorial || zombieMode || !rules->profile || rules->profile->getDifficulty() == 0 ||
                             !(rules->levelTime > 0.0f);
        formatTime(elapsed ? rules->levelTime - rules->levelTimeRemaining : rules->levelTimeRemaining, buffer,
                   sizeof(buffer));
        time->setText(buffer);
        // Green falls from 0.8 to 0 as timeFlashTime rises from 0 to 0.4, turning the yellow into
        // red; 0.1 gives 0.6. NaN is tested apart because clamp would pass it through.
        const float g = 0.8f - 2.0f * rules->timeFlashTime;
        time->setColor(1.0f, std::isnan(g) ? 0.0f : std::clamp(g, 0.0f, 1.0f), 0.0f, 1.0f);
    }
    if (cText* level = textOf(hud, TEXT_LEVEL)) {
        if (tutorial)
            std::snprintf(buffer, sizeof(buffer), "-");
        else
            std::snprintf(buffer, sizeof(buffer), "%d", int(getLevelId(rules->currCastle, rules->currTerritory)));
        level->setText(buffer);
    }
    if (cText* score = textOf(hud, TEXT_SCORE); score && player) {
        std::snprintf(buffer, sizeof(buffer), "%u", unsigned(player->totalScoreOnLevelStart + player->score));
        score->setText(buffer);
        const Matrix3 r = restore(hud->scoreTextOriginalRotation);
        // The timer adds to the normal size: 0.5 gives 1.5 * 1.1 * 30 = 49.5 layout pixels, 0 the
        // usual 33. Starting from the stored rotation keeps the sizes of successive passes from
        // multiplying.
        const float s = (std::isnan(rules->scoreStampFlashTimer) ? 0.0f : rules->scoreStampFlashTimer) + 1.0f;
        score->setRotation(scaled(r, s * TEXTS[TEXT_SCORE].scale * LINE_HEIGHT));
    }
    if (cText* lives = textOf(hud, TEXT_LIVES); lives && player) {
        std::snprintf(buffer, sizeof(buffer), "%d", int(player->life));
        lives->setText(buffer);
    }
    if (cText* flags = textOf(hud, TEXT_FLAGS)) {
        std::snprintf(buffer, sizeof(buffer), "%d", int(rules->numRemainingLevelFlags));
        flags->setText(buffer);
    }
    if (cText* towers = textOf(hud, TEXT_TOWERS)) {
        // The label stays in the zombie mode but is written empty.
        if (zombieMode)
            buffer[0] = '\0';
        else
            std::snprintf(buffer, sizeof(buffer), "%d", int(rules->numActiveTowers));
        towers->setText(buffer);
    }
    // The texts lay out their characters here, after this pass's values.
    for (uint32_t i = 0; i < NUM_HUD_TEXTS; ++i)
        if (cText* text = textOf(hud, i)) text->resolve();
}

} // namespace tarmol2hud
