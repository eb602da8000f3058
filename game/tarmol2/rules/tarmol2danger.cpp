// Off-screen indicators of dangerous objects: an arrow at the edge of the view
// that points towards each such object while it is out of sight.
#include <algorithm>
#include <cmath>

#include "game/common/optionalfield.h"
#include "game/tarmol2/rules/tarmol2danger.h"
#include "game/tarmol2/rules/tarmol2gamescript.h"
#include "game/tarmol2/objects/tarmol2objectkit.h"
#include "implementation/base/iobject.h"
#include "implementation/base/itransform.h"
#include "implementation/render/icamera.h"

namespace {
using tRecord = cTarmol2GameScriptNativeStruct;

constexpr float INDICATOR_LIFT = 7.0f;
constexpr float INDICATOR_Z = 19.0f;
constexpr float PI = 3.14159265358979f;

// Whole entries of the array, whatever element size its maker chose.
uint32_t entriesOf(const IScript::tArray& array, uint32_t entrySize)
{
    if (!array.data || entrySize == 0) return 0;
    // An element size of zero means the count is already a number of entries.
    if (array.elementSize == 0) return array.count;
    // The product is taken in 64 bits so that a large count cannot wrap. Six 4-byte elements read
    // as 12-byte entries give 24 / 12 = 2, and a trailing partial entry is dropped.
    return uint32_t(uint64_t(array.count) * array.elementSize / entrySize);
}

} // namespace

bool tarmol2VisibleRectangle(const float* view, const float* projection, float centre[2], float half[2])
{
    if (!view || !projection) return false;
    // The orthographic projection maps the visible width onto 2.
    const float sx = std::fabs(projection[0]), sy = std::fabs(projection[5]);
    // The negated comparisons turn away NaN as well as zero, so the divisions below have a
    // positive divisor.
    if (!(sx > 0.0f) || !(sy > 0.0f) || !std::isfinite(view[12]) || !std::isfinite(view[13])) return false;
    centre[0] = view[12];
    centre[1] = view[13];
    // A visible width of 1280 gives a scale of 2 / 1280, whose inverse is the half width 640. An
    // extremely small scale can still overflow to infinity, which the return value reports.
    half[0] = 1.0f / sx;
    half[1] = 1.0f / sy;
    return std::isfinite(half[0]) && std::isfinite(half[1]);
}

tTarmol2Indicator tarmol2PlaceIndicator(const float centre[2], const float half[2], float objectX, float objectY)
{
    float dx = objectX - centre[0], dy = objectY - centre[1];
    tTarmol2Indicator out{};
    out.offScreen = std::fabs(dx) > half[0] || std::fabs(dy) > half[1];
    if (out.offScreen) {
        // Both offsets shrink by one factor, which keeps the direction. With half sizes 640 and
        // 384, an object at (1280, 192) from the centre gives min(0.5, 2) = 0.5 and lands at (640,
        // 96). A zero offset yields 1 to avoid dividing by zero.
        const float s =
            std::min(dx != 0.0f ? half[0] / std::fabs(dx) : 1.0f, dy != 0.0f ? half[1] / std::fabs(dy) : 1.0f);
        dx *= s;
        dy *= s;
    }
    out.x = centre[0] + dx;
    out.y = centre[1] + dy + INDICATOR_LIFT;
    // The quarter turn makes angle zero point along +y: an object straight above gives 0, one to
    // the right gives -PI / 2. The lift is left out, so it does not tilt the arrow.
    out.angle = std::atan2(dy, dx) - PI / 2.0f;
    return out;
}

void cTarmol2GameScript::stepDangerousObjectIndicators(tRecord* stmp)
{
    static const char* method = "cTarmol2GameScript::stepDangerousObjectIndicators";
    ICamera* const* camera = optionalField<ICamera*>(stmp->playerControlScriptEnvironment, "camera", method);
    float centre[2], half[2];
    if (!camera || !*camera ||
        !tarmol2VisibleRectangle((*camera)->getViewMatrix(), (*camera)->getProjectionMatrix(0.0f, 0.0f, 0.0f, 0.0f),
                                 centre, half))
        return;
    auto** objects = static_cast<IObject**>(stmp->dangerousObjects.data);
    auto** indicators = static_cast<IObject**>(stmp->dangerousObjectIndicators.data);
    const auto* positions = static_cast<const float*>(stmp->dangerousObjectPositions.data);
    const uint32_t nObject = entriesOf(stmp->dangerousObjects, sizeof(IObject*));
    const uint32_t nPair = entriesOf(stmp->dangerousObjectIndicators, 2 * sizeof(IObject*));
    const uint32_t nPosition = entriesOf(stmp->dangerousObjectPositions, 3 * sizeof(float));
    for (uint32_t i = 0; objects && indicators && i < nObject && i < nPair; ++i) {
        if (!objects[i]) continue;
        // The position array may be absent or shorter than the object list; such objects are asked
        // for their world position instead.
        const Vector4 at = positions && i < nPosition ? Vector4(positions[3 * i], positions[3 * i + 1], 0.0f, 0.0f)
                                                      : tarmol2WorldPosition(objects[i]);
        const tTarmol2Indicator placed = tarmol2PlaceIndicator(centre, half, at.x, at.y);
        // The indicators lie in pairs, so object i owns entries 2 * i and 2 * i + 1, and both get
        // the same placement.
        for (uint32_t k = 0; k < 2; ++k) {
            IObject* indicator = indicators[2 * i + k];
            tarmol2Place(indicator, placed.x, placed.y, INDICATOR_Z);
            tarmol2Turn(indicator, placed.angle);
            tarmol2SetAlpha(indicator, placed.offScreen ? 1.0f : 0.0f);
        }
    }
}

void cTarmol2GameScript::clearDangerousObjects(tRecord* stmp)
{
    auto** objects = static_cast<IObject**>(stmp->dangerousObjects.data);
    auto* positions = static_cast<float*>(stmp->dangerousObjectPositions.data);
    const uint32_t nObject = entriesOf(stmp->dangerousObjects, sizeof(IObject*));
    const uint32_t nPosition = entriesOf(stmp->dangerousObjectPositions, 3 * sizeof(float));
    // The transforms hold pointers into the position array, so they must let go of them before the
    // array is freed below.
    for (uint32_t i = 0; objects && positions && i < nObject && i < nPosition; ++i)
        if (ITransform* transform = objects[i] ? objects[i]->getTransform() : nullptr)
            transform->unRegisterUpdatePointer(positions + 3 * i);
    IScript::tArray::freeArray(&stmp->dangerousObjects);
    IScript::tArray::freeArray(&stmp->dangerousObjectIndicators);
    IScript::tArray::freeArray(&stmp->dangerousObjectPositions);
}
