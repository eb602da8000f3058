#pragma once
#include <cstdint>

class IScriptEnvironment;
struct cBrevoldTrackMenuScriptNativeStruct;
struct tBrevoldTrackAchievementScriptRecord;

// The two ways the player sees awards, run by the achievement script: the
// notice in the race for each achievement just earned, and the screen after
// the race with the medal reached, the achievements earned and the races and
// cars unlocked, and CONTINUE or RESTART. Both draw through the HUD's texts
// and the award groups of the HUD level.
class cBrevoldTrackAwardScreen {
public:
    enum tSection : uint8_t { HEADER = 0, MEDAL, ACHIEVEMENTS, RACES, CARS, BUTTONS, NUM_GROUPS };
    enum tMedal : uint8_t { NO_MEDAL = 0, BRONZE = 1, SILVER = 2, GOLD = 3 };
    static constexpr uint8_t NONE = 255; // an empty race or car place

    // One step of the achievement script; `finished` is the player car's state.
    static void step(IScriptEnvironment* achievementEnvironment, bool finished);

    // The medal a time reaches: strictly below the trophy time, and a medal
    // section only in a campaign race when it beats the best time (or there is none).
    static tMedal medalFor(float time, float gold, float silver, float bronze);
    static bool showsMedalSection(float time, float bronze, float bestTime, int32_t gameType);
    // The vertical shift of each group when some sections are absent.
    static void layoutOffsets(bool medal, bool achievements, bool races, bool cars, float dy[NUM_GROUPS]);
    // The backdrop behind the screen is this tall (HUD units) with every
    // section shown; its vertical scale for the sections shown keeps it from
    // the title's top to the buttons' bottom.
    static constexpr float BACKDROP_HEIGHT = 8.0f;
    static float backdropScale(bool medal, bool achievements, bool races, bool cars);
    // Something the screen shows: its centre's x and half its width (HUD units).
    struct tSpan {
        float x, halfWidth;
    };
    // The backdrop's model (levels/hud/panel_award) reaches this far on
    // either side of the screen's middle, the width of a 4:3 window.
    static constexpr float BACKDROP_HALF_WIDTH = 7.7f;
    // Its horizontal scale for what is shown: everything, the title among it,
    // stands inside it with a margin, on the side it lies; never wider than the model.
    static float backdropWidthScale(const tSpan* spans, uint32_t nSpan);
    // The achievement page fade over its two seconds.
    static float pageAlpha(float t);
    // The background panel for the number of cars and races shown.
    static int32_t panelIndex(int32_t nCars, int32_t nRaces);
    // The texture offsets of a race's and a car's picture in their sheets.
    static void raceShotOffset(int32_t picture, float* u, float* v);
    static void carShotOffset(int32_t car, float* u, float* v);
    static void openAwardsScreen(IScriptEnvironment* achievementEnvironment);
    static void hideAwardObjects(IScriptEnvironment* achievementEnvironment);
    // The icons, pictures and cups in the HUD level, made once the watch knows
    // its HUD level; the menu's tables give the races' and cars' names and pictures.
    static void createAwardObjects(IScriptEnvironment* achievementEnvironment,
                                   const cBrevoldTrackMenuScriptNativeStruct* menu);
    // Null forgets whichever race's objects are held.
    static void releaseAwardObjects(IScriptEnvironment* achievementEnvironment);
};
