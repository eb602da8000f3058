// The driver names that float above the other cars of a network race: each
// character is a copy of the track level's glyph object for it, measured by
// the HUD's second character set, turned to face the active camera.
#include "game/brevoldtrack/car/brevoldtrackcarnamelabels.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/brevoldtrack/race/brevoldtrackcutscenescript.h"
#include "game/brevoldtrack/records/brevoldtrackcarcontrolscriptdata.h"
#include "game/brevoldtrack/records/brevoldtrackfields.h"
#include "game/brevoldtrack/records/brevoldtrackhuddata.h"
#include "game/brevoldtrack/hud/brevoldtrackhudscript.h"
#include "game/brevoldtrack/race/brevoldtrackloopscript.h"
#include "game/brevoldtrack/records/brevoldtrackscriptdata.h"
#include "implementation/base/ilevel.h"
#include "implementation/base/iobject.h"
#include "implementation/base/irendercomponent.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/log.h"
#include "implementation/physics/icarphysicscomponent.h"
#include "implementation/script/iscriptenvironment.h"

namespace {

using tCar = cBrevoldTrackCarControlScriptNativeStruct::tStruct;

// The slots scanned in the race's car and name tables; slot 0 is the player's own car.
constexpr uint32_t NUM_CARS = 5;
constexpr uint32_t FIRST_TABLE_BYTE = 127;
// Name texts are single bytes; from 127 on a byte stands for the code point
// of its row. The network names use all rows; the labels only the first 63.
constexpr uint32_t CODE_POINTS[] = {
    214,  246, 228, 220, 196, 252, 223, 232, 224, 192, 217, 233, 204, 176, 249, 200, 237, 191, 225, 218, 209, 201, 211,
    193,  205, 241, 250, 243, 161, 186, 160, 212, 244, 234, 238, 231, 202, 226, 251, 304, 351, 350, 287, 199, 305, 286,
    8230, 323, 261, 263, 347, 380, 321, 346, 260, 280, 262, 379, 322, 324, 378, 281, 377, 337, 369, 336, 368};
constexpr uint32_t NUM_LABEL_ROWS = 63;
// Rows are found by position, so adding or dropping one shifts the meaning of the bytes after it.
// The two checks pin the length and the last row a label uses.
static_assert(sizeof(CODE_POINTS) / sizeof(CODE_POINTS[0]) == 67, "the character table has 67 rows");
static_assert(CODE_POINTS[NUM_LABEL_ROWS - 1] == 377, "the labels' rows end at byte 189");

constexpr float LABEL_SIZE = 0.5f;
constexpr float LEADERBOARD_LABEL_SIZE = 0.1f;
constexpr float LABEL_HEIGHT = 0.8f;
constexpr float LEADERBOARD_HEIGHT_PER_DISTANCE = 0.01f;

// Grows the array by one element and stores the value there. The caller raises its own count
// afterwards. On failure the old array is untouched and still belongs to the caller.
template <typename T>
bool append(T*& array, uint8_t count, T value)
{
    T* grown = static_cast<T*>(std::realloc(array, sizeof(T) * (size_t(count) + 1)));
    if (!grown) return false;
    grown[count] = value;
    array = grown;
    return true;
}

// A null text becomes an empty string, so a null result means that the allocation failed. The
// caller frees the copy.
char* copyText(const char* text)
{
    const size_t length = text ? std::strlen(text) : 0;
    auto* copy = static_cast<char*>(std::malloc(length + 1));
    if (!copy) return nullptr;
    if (length) std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

// Empties a label but keeps its name, leaving it ready for buildNameGlyphs. Instances are looked
// up by id, so one that has already gone is skipped. Without a level only the arrays are freed.
void releaseGlyphs(ILevel* level, tCarNameLabel* label)
{
    for (uint8_t k = 0; level && k < label->nGlyph; ++k)
        if (IObject* glyph = level->getInstanceById(label->glyphInstances[k])) level->releaseInstance(glyph);
    std::free(label->glyphInstances);
    std::free(label->widths);
    std::free(label->heights);
    std::free(label->offsets);
    label->glyphInstances = nullptr;
    label->widths = label->heights = label->offsets = nullptr;
    label->nGlyph = 0;
}

// Points into the HUD's own record, so the caller must not free it. Null unless the HUD holds at
// least two sets.
const cBrevoldTrackHudLoader::tCharacterSet* nameCharacterSet(cBrevoldTrackLoopScriptStruct* race)
{
    const cBrevoldTrackHudScriptNativeStruct* hud = cBrevoldTrackHudScript::getRecord(race->hudEnvironment);
    return hud && hud->characterSets && hud->nCharacterSet > 1 ? &hud->characterSets[1] : nullptr;
}

// Null counts as an empty name, so a slot without a name does not trigger a rebuild on each pass.
bool sameName(const char* a, const char* b)
{
    return std::strcmp(a ? a : "", b ? b : "") == 0;
}

void setGlyphShown(IObject* glyph, bool shown)
{
    if (auto* render = dynamic_cast<IRenderComponent*>(glyph->getComponent(OBJECT_RENDER_COMPONENT)))
        render->setHidden(!shown);
}

} // namespace

// A caller that wants the letters out of the level runs releaseGlyphs first, as their ids are lost
// here. The arrays are null by then, and freeing them again does nothing.
void brevoldTrackFreeCarNameLabel(tCarNameLabel* label)
{
    if (!label) return;
    std::free(label->name);
    std::free(label->glyphInstances);
    std::free(label->widths);
    std::free(label->heights);
    std::free(label->offsets);
    std::free(label);
}


// Byte 130 is row 3 and gives 220, while 65 and 190 lie outside the labels' rows and come back
// unchanged. Below 127 the unsigned subtraction wraps to a huge row, which the range test rejects
// as well.
uint32_t brevoldTrackLabelCodePoint(uint8_t byte)
{
    const uint32_t row = uint32_t(byte) - FIRST_TABLE_BYTE;
    return byte >= FIRST_TABLE_BYTE && row < NUM_LABEL_ROWS ? CODE_POINTS[row] : byte;
}

// The number is padded to at least three digits: 65 gives char_065 and 8230 gives char_8230. A
// buffer that is too small cuts the name short.
void brevoldTrackGlyphObjectName(char* out, uint32_t size, uint32_t codePoint)
{
    std::snprintf(out, size, "/levels/characterset_DEX_LAR/char_%03u", unsigned(codePoint));
}

// Growing with distance offsets the shrinking by perspective, and the added 1 keeps the scale
// above zero at the camera. At distance 9 a label gets 5, or 1 with a leaderboard. A summary
// without a leaderboard uses a fixed 0.5.
float brevoldTrackLabelScale(bool hasSummary, bool hasLeaderboard, float distance)
{
    const float size = hasLeaderboard ? LEADERBOARD_LABEL_SIZE : LABEL_SIZE;
    return hasSummary && !hasLeaderboard ? size : (distance + 1.0f) * size;
}

// Starts half the total width to the left, passes the glyphs before this one, then adds half its
// own width and its own offset. Widths 2, 4, 2 with zero offsets give -3, 0 and 3. The index must
// be below count.
float brevoldTrackGlyphOffset(const float* widths, const float* offsets, uint8_t count, uint8_t glyph)
{
    float x = 0.0f;
    for (uint8_t k = 0; k < count; ++k) x -= widths[k] * 0.5f;
    for (uint8_t k = 0; k < glyph; ++k) x += widths[k];
    return x + widths[glyph] * 0.5f + offsets[glyph];
}

// Appends to whatever the label already holds, so the label must be empty on entry. When the
// letters run past the limit or memory runs out, those built so far stay in use.
void cBrevoldTrackLoopScript::buildNameGlyphs(cBrevoldTrackLoopScriptStruct* race, tCarNameLabel* label,
                                              const char* name)
{
    static const char* method = "cBrevoldTrackLoopScript::createCarNameLabels";
    ILevel* level = race->level;
    if (!level || !name) return;
    const cBrevoldTrackHudLoader::tCharacterSet* set = nameCharacterSet(race);
    for (const char* c = name; *c; ++c) {
        // The count is 8 bits wide, and one more letter would wrap it to 0.
        if (label->nGlyph == UINT8_MAX) {
            KLOG_WRN(MODULE_GAME, method, "The name <%s> is too long for its label", name);
            return;
        }
        const uint32_t codePoint = brevoldTrackLabelCodePoint(uint8_t(*c));
        char objectName[64];
        brevoldTrackGlyphObjectName(objectName, sizeof(objectName), codePoint);
        const uint32_t objectId = level->findObject(objectName);
        // A character without a glyph object leaves no gap; the letters after it close up.
        if (objectId == ILevel::NO_OBJECT) continue;
        IObject* glyph = level->createObjectInstance(objectId, "Newname", false, nullptr);
        if (!glyph) continue;
        // The character set measures the single-byte codes only.
        const bool measured = set && codePoint < cBrevoldTrackHudLoader::NUM_CODES;
        // An unmeasured glyph is still shown but has no width, so its neighbours take no account
        // of it.
        const float width = measured ? set->characterWidths[codePoint] : 0.0f;
        const float height = measured ? set->characterHeights[codePoint] : 0.0f;
        const float offset = measured ? set->characterOffsets[codePoint] : 0.0f;
        const uint8_t n = label->nGlyph;
        // The four arrays share one index. If one of them cannot grow, nGlyph stays as it was, so
        // elements already written are ignored, and the instance goes back because no label would
        // hold its id.
        if (!append(label->glyphInstances, n, uint32_t(glyph->getUserValue())) || !append(label->widths, n, width) ||
            !append(label->heights, n, height) || !append(label->offsets, n, offset)) {
            level->releaseInstance(glyph);
            return;
        }
        label->nGlyph = uint8_t(n + 1);
    }
}

// Labels are packed: an empty car slot gets none, so a label's index can be lower than its car's.
// The list is appended to, so a second call without releaseCarNameLabels would add duplicates.
void cBrevoldTrackLoopScript::createCarNameLabels(IScriptEnvironment* environment)
{
    static const char* method = "cBrevoldTrackLoopScript::createCarNameLabels";
    cBrevoldTrackLoopScriptStruct* race = getRaceState(environment);
    if (!race) return;
    if (!nameCharacterSet(race)) KLOG_WRN(MODULE_GAME, method, "The HUD has no character set for the driver names");
    for (uint32_t i = 0; i < NUM_CARS; ++i) {
        if (!race->carControlScriptNativeStructs[i]) continue;
        // Zeroed memory matters here, as the null arrays and zero count are what append starts
        // from.
        auto* label = static_cast<tCarNameLabel*>(std::calloc(1, sizeof(tCarNameLabel)));
        if (!label) return;
        label->name = copyText(race->playerNames[i]);
        // The player's own label carries the name only.
        if (i > 0 && label->name && label->name[0]) buildNameGlyphs(race, label, label->name);
        // A label that does not get into the list has no owner, so its letters and memory are
        // given back at once.
        if (!append(carNameLabels, nCarNameLabel, label)) {
            releaseGlyphs(race->level, label);
            brevoldTrackFreeCarNameLabel(label);
            return;
        }
        ++nCarNameLabel;
    }
    uint32_t nGlyph = 0;
    for (uint8_t i = 0; i < nCarNameLabel; ++i) nGlyph += carNameLabels[i]->nGlyph;
    KLOG(trigger, MODULE_GAME, method, "Driver names over %u cars, %u letters", unsigned(nCarNameLabel),
         unsigned(nGlyph));
}

void cBrevoldTrackLoopScript::updateCarNameLabels(IScriptEnvironment* environment)
{
    updateCarNameLabels(getRaceState(environment), nullptr);
}

// With carData set, just that car's label is updated; null updates them all. Names are compared on
// the way, so a changed name is rebuilt here.
void cBrevoldTrackLoopScript::updateCarNameLabels(cBrevoldTrackLoopScriptStruct* race, const void* carData)
{
    if (!race || nCarNameLabel == 0) return;
    const float* m = race->activeCameraMatrix;
    // The matrix holds four floats per axis, with the camera's position from index 12. Letters
    // built on these axes face the camera.
    const Vector3 axes[3] = {Vector3(m[0], m[1], m[2]), Vector3(m[4], m[5], m[6]), Vector3(m[8], m[9], m[10])};
    const Vector3 eye(m[12], m[13], m[14]);
    const bool hasSummary = race->summaryScreenData != nullptr;
    const bool hasLeaderboard = hasLeaderboardData(race);
    const bool cutSceneRunning =
        race->cutSceneData && brevoldfields::getMemberInt(cBrevoldTrackCutSceneScriptNativeStruct::STRUCT_NAME,
                                                          race->cutSceneData, "running") != 0;
    ILevel* level = race->level;

    uint8_t labelIndex = 0;
    for (uint32_t i = 0; i < NUM_CARS && labelIndex < nCarNameLabel; ++i) {
        auto* car = static_cast<tCar*>(race->carControlScriptNativeStructs[i]);
        if (!car) continue;
        // Counted before the carData test, so that a skipped car still uses up its label. The
        // pairing relies on the same slots being filled as when the labels were created.
        tCarNameLabel* label = carNameLabels[labelIndex++];
        if (carData && car != carData) continue;
        if (!label) continue;
        // Slot 0 is left out because the player's label has no letters.
        if (i > 0 && !sameName(label->name, race->playerNames[i])) {
            // Must come before the rebuild: it sets the count back to 0, without which the new
            // letters would follow the old ones.
            releaseGlyphs(level, label);
            std::free(label->name);
            label->name = copyText(race->playerNames[i]);
            if (label->name && label->name[0]) buildNameGlyphs(race, label, label->name);
            // A network player's name usually arrives after the race is set up.
            KLOG(trigger, MODULE_GAME, "cBrevoldTrackLoopScript::updateCarNameLabels",
                 "Car %u carries the driver name <%s> in %u letters", unsigned(i), label->name ? label->name : "",
                 unsigned(label->nGlyph));
        }
        if (label->nGlyph == 0 || !level || !car->car) continue;

        Vector4 position;
        car->car->getPosition(position);
        const float dx = position.x - eye.x, dy = position.y - eye.y, dz = position.z - eye.z;
        const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
        const float scale = brevoldTrackLabelScale(hasSummary, hasLeaderboard, distance);
        // The scale is carried by the rotation's axes, so the transform needs no separate one.
        const Matrix3 rotation(axes[0] * scale, axes[1] * scale, axes[2] * scale);
        // With a leaderboard the label also rises with distance: at 100 it floats 0.8 + 1.0 = 1.8
        // above the car.
        const float height = LABEL_HEIGHT + (hasLeaderboard ? distance * LEADERBOARD_HEIGHT_PER_DISTANCE : 0.0f);
        // Hidden letters are still moved below, so they are in place when they show again.
        const bool shown = !car->finished && !cutSceneRunning;
        for (uint8_t k = 0; k < label->nGlyph; ++k) {
            IObject* glyph = level->getInstanceById(label->glyphInstances[k]);
            if (!glyph) continue;
            setGlyphShown(glyph, shown);
            // Widths and offsets are unscaled, so the distance along the name takes the same scale
            // as the letters; otherwise they would overlap or drift apart.
            const float along = brevoldTrackGlyphOffset(label->widths, label->offsets, label->nGlyph, k) * scale;
            ITransform* transform = glyph->getTransform();
            if (!transform) continue;
            transform->setRotation(rotation);
            // The letters spread along the camera's first axis, but the height goes onto world y,
            // so the name stays above the car when the camera tilts.
            transform->setPosition(Vector4(position.x + axes[0].x * along, position.y + axes[0].y * along + height,
                                           position.z + axes[0].z * along, 1.0f));
            transform->update();
        }
    }
}

// Without a race the memory is still freed, but the letters stay in the level. The list ends
// empty, so createCarNameLabels can run again.
void cBrevoldTrackLoopScript::releaseCarNameLabels(cBrevoldTrackLoopScriptStruct* race)
{
    for (uint8_t i = 0; i < nCarNameLabel; ++i) {
        if (!carNameLabels[i]) continue;
        releaseGlyphs(race ? race->level : nullptr, carNameLabels[i]);
        brevoldTrackFreeCarNameLabel(carNameLabels[i]);
    }
    std::free(carNameLabels);
    carNameLabels = nullptr;
    nCarNameLabel = 0;
}
