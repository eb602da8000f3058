#pragma once
#include <cstdint>

struct tMenuPage;

// The rolling credits of the menu's page "Credits": up to twenty label
// slots ("credits_01" ... "credits_20") that scroll up through the list of
// localised lines "creditsLine0" ... and start again at its end.
class cBrevoldTrackMenuCredits {
public:
    static constexpr uint8_t NUM_SLOTS = 20;

    struct tColours {
        float normal[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        float heading[4] = {1.0f, 1.0f, 0.0f, 1.0f}; // the lines that begin a section
    };

    void setColours(const tColours& newColours) { colours = newColours; }
    // Fills the slots with their first lines; the roll waits a moment before it starts.
    void setUp(tMenuPage& page, float& scrollTime);
    void step(tMenuPage& page, float& scrollTime, float frameTime);
    uint8_t getLineIndex() const { return lineIndex; }

private:
    void setLine(tMenuPage& page, uint8_t slot, int32_t line);
    void firstText(tMenuPage& page, uint8_t slot);

    tColours colours;
    uint8_t lineIndex = 0; // the line index of the last pass
};
