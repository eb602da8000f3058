#include "game/brevoldtrack/menu/brevoldtrackmenucredits.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/brevoldtrack/menu/brevoldtrackmenudescription.h"

namespace {

constexpr float LINE_SPACING = 0.111f;
constexpr float SCROLL_SPEED = 0.15f;
constexpr float MAX_SCROLL_STEP = 0.1f;
constexpr float START_PAUSE = -0.16f;
constexpr float LINES_PER_SCROLL = 9.009009f;
constexpr float SECOND_PHASE = 4.0f;
constexpr float SLOT_OFFSET = 2.22f;
constexpr float FIRST_HIDE_LIMIT = -2.331f;
constexpr uint8_t END_LINE = 37;
constexpr int32_t LINE_AFTER_SLOTS = 18;

bool isHeading(int32_t line) { return line == 0 || line == 4 || line == 12 || line == 16 || line == 30; }

tMenuLabel* slotLabel(tMenuPage& page, uint8_t slot)
{
    char name[16];
    std::snprintf(name, sizeof(name), "credits_%02u", unsigned(slot + 1));
    return page.findLabel(name);
}

} // namespace

void cBrevoldTrackMenuCredits::setLine(tMenuPage& page, uint8_t slot, int32_t line)
{
    tMenuLabel* label = slotLabel(page, slot);
    if (!label) return;
    char text[32] = "";
    if (line >= 0) std::snprintf(text, sizeof(text), "creditsLine%d", int(line));
    label->value = text;
    label->hasRefValue = 0;
    std::memcpy(label->colour, line >= 0 && isHeading(line) ? colours.heading : colours.normal, sizeof(label->colour));
    label->needsRefresh = 1;
}

void cBrevoldTrackMenuCredits::firstText(tMenuPage& page, uint8_t slot)
{
    // The first slot starts empty, the others with the lines before the slot's.
    setLine(page, slot, slot == 0 ? -1 : int32_t(slot) - 1);
    if (tMenuLabel* label = slotLabel(page, slot)) label->revealLimit = float(slot) * LINE_SPACING;
}

void cBrevoldTrackMenuCredits::setUp(tMenuPage& page, float& scrollTime)
{
    scrollTime = START_PAUSE;
    lineIndex = 0;
    for (uint8_t j = 0; j < NUM_SLOTS; ++j) {
        tMenuLabel* label = slotLabel(page, j);
        if (!label) continue;
        firstText(page, j);
        label->scrollValue = 0.0f;
        label->hideLimit = FIRST_HIDE_LIMIT;
    }
}

void cBrevoldTrackMenuCredits::step(tMenuPage& page, float& scrollTime, float frameTime)
{
    float advance = frameTime * SCROLL_SPEED;
    if (std::isnan(advance) || advance < 0.0f) advance = 0.0f;
    if (advance > MAX_SCROLL_STEP) advance = MAX_SCROLL_STEP;
    if (!std::isfinite(scrollTime)) scrollTime = 0.0f;
    scrollTime += advance;
    if (scrollTime < 0.0f) return;
    const float lines = std::trunc(scrollTime * LINES_PER_SCROLL);
    const uint8_t line = lines >= 255.0f ? 255 : uint8_t(lines);
    uint8_t remembered = line;
    if (scrollTime <= SECOND_PHASE) {
        for (uint8_t j = 0; j < NUM_SLOTS; ++j) {
            tMenuLabel* label = slotLabel(page, j);
            if (!label) continue;
            if (j >= line) {
                label->scrollValue = scrollTime;
            } else if (j == lineIndex) {
                setLine(page, j, int32_t(line) + LINE_AFTER_SLOTS);
                label->scrollValue = scrollTime - SLOT_OFFSET;
                label->hideLimit = scrollTime - SLOT_OFFSET + LINE_SPACING;
            } else {
                label->scrollValue = scrollTime - SLOT_OFFSET;
            }
            label->needsRefresh = 1;
            label->revealLimit = float(j) * LINE_SPACING;
        }
    } else {
        const bool atEnd = line == END_LINE && lineIndex != END_LINE;
        float restartAt = -1.0f;
        for (uint8_t j = 0; j < NUM_SLOTS; ++j) {
            tMenuLabel* label = slotLabel(page, j);
            if (!label) continue;
            label->scrollValue = scrollTime - SECOND_PHASE - SLOT_OFFSET;
            label->needsRefresh = 1;
            if (atEnd) firstText(page, j);
            label->hideLimit = float(LINE_AFTER_SLOTS - int32_t(j)) * -LINE_SPACING;
            if (label->scrollValue > 0.0f) restartAt = label->scrollValue;
        }
        // The list has scrolled through: the roll starts again from there.
        if (restartAt > 0.0f) {
            scrollTime = restartAt;
            remembered = 0;
        }
    }
    lineIndex = remembered;
}
