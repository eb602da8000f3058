#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "game/brevoldtrack/records/brevoldtrackhuddata.h"
#include "game/brevoldtrack/hud/brevoldtrackhudloader.h"
#include "game/common/gamescript.h"
#include "implementation/script/iscript.h"
#include "platform/math/vectormath.h"

class IObject;
class IScriptEnvironment;

// The racing game's head-up display in the HUD scene level: every frame it
// turns the texts, timers and flags of its record into rows of 3D character
// objects (the labels of "hud.xml"), turns the HUD's needle objects, moves
// the whole HUD with the nitro, fades the info and achievement lines and
// points the opponent markers at cars off screen. It takes no calls.
class cBrevoldTrackHudScript : public cGameScript {
public:
    static constexpr const char* RECORD_NAME = cBrevoldTrackHudScriptNativeStructDescription::STRUCT_NAME;
    static constexpr uint32_t TEXT_SIZE = 256;

    // 16 bytes hung on an object's render and space-partition components;
    // writing alpha fades the object.
    struct tFadeRecord {
        int32_t reserved0 = 0;
        int32_t reserved1 = 0;
        float alpha = 1.0f;
        uint8_t reserved2 = 0;
        uint8_t reserved3 = 0;
    };
    struct tCharacterItem {
        IObject* object = nullptr;
        tFadeRecord* fade = nullptr;
        float x = 0.0f, y = 0.0f, z = 0.0f;
        uint8_t inUse = 0;
    };
    // Where and how large a label is drawn this step.
    struct tPlacement {
        Vector4 position;
        Vector3 rows[3];
        float scale = 1.0f;
        uint8_t group = 255;
    };

    cBrevoldTrackHudScript();
    ~cBrevoldTrackHudScript() override;
    cBrevoldTrackHudScript(const cBrevoldTrackHudScript&) = delete;
    cBrevoldTrackHudScript& operator=(const cBrevoldTrackHudScript&) = delete;

    IScriptEnvironment* createEnvironment() override;
    void init(IScriptEnvironment* environment) override;
    void step(IScriptEnvironment* environment) override;
    void exit(IScriptEnvironment* environment) override;

    static cBrevoldTrackHudScriptNativeStruct* getRecord(IScriptEnvironment* environment);

    // The HUD's motion with the nitro (0 rest, 1 full), advancing the timer.
    static float motionFactor(float nitro, float previousNitro, float* timer, float dt, float onTime, float offTime);
    // The HUD camera's scale diagonal for the motion offsets and scale.
    static Vector3 cameraScale(float x, float y, float s);
    // The advance the label's text takes: fixSize per character, else the sum
    // of the character set's widths.
    static float textWidth(const cBrevoldTrackHudLoader::tLabel& label,
                           const cBrevoldTrackHudLoader::tCharacterSet& set, const char* text);
    // The label's text into `out` (TEXT_SIZE bytes): the environment text its
    // refValue names, bounded by the field's size and refused unless the field
    // is a text; or the localised value. False when the label has no text source.
    static bool labelText(IScriptEnvironment* environment, const cBrevoldTrackHudLoader::tLabel& label, char* out);
    // The built-in placement and scale rules of the named labels; may empty `text`.
    void placeLabel(IScriptEnvironment* environment, cBrevoldTrackHudLoader::tLabel& label, uint32_t labelIndex,
                    char* text, tPlacement& placement, float dt);
    // The built-in per-character alpha of the named labels; -1 keeps the item's.
    static float characterAlpha(const cBrevoldTrackHudScriptNativeStruct& record, const char* labelName);

    // The place and axes of the HUD-level instance whose name begins with
    // `name` (origin and identity axes when there is none).
    static bool instancePlacement(ILevel* level, const char* name, tPlacement& placement);
    // The label of that name in the HUD record, and its index (-1 when none).
    static int32_t findLabel(const cBrevoldTrackHudScriptNativeStruct* record, const char* name);

    void showHud(cBrevoldTrackHudScriptNativeStruct* record);
    void hideHud(cBrevoldTrackHudScriptNativeStruct* record);
    void stepLabels(IScriptEnvironment* environment, float dt);
    void stepObjectsWithModifier(IScriptEnvironment* environment);

    // Test access: the characters a label shows now.
    uint32_t getNInUse(uint32_t labelIndex) const;
    const tCharacterItem* getItem(uint32_t labelIndex, uint8_t code, uint32_t index) const;
    const char* getPreviousText(uint32_t labelIndex) const;

private:
    struct tLabelState {
        char previous[TEXT_SIZE] = {};
        std::vector<tCharacterItem> pools[256];
        bool reported = false;
    };

    tCharacterItem* acquireCharacter(cBrevoldTrackHudScriptNativeStruct* record,
                                     const cBrevoldTrackHudLoader::tLabel& label, uint32_t labelIndex, uint8_t code);
    void releaseLabel(cBrevoldTrackHudScriptNativeStruct* record, uint32_t labelIndex);
    tFadeRecord* newFadeRecord(IObject* object);
    void stepMarkers(cBrevoldTrackHudScriptNativeStruct* record);
    void stepAchievementFade(cBrevoldTrackHudScriptNativeStruct* record);

    std::vector<std::unique_ptr<tLabelState>> labelStates;
    std::vector<std::unique_ptr<tFadeRecord>> fadeRecords;
    std::vector<Matrix3> modifierRotations;
    tFadeRecord* infoFade = nullptr;
    tFadeRecord* achievementFade = nullptr;
    IObject* flameObject = nullptr;
    tFadeRecord* flameFade = nullptr;
    float flameUv[3] = {};
    float flameTimer = 0.0f;
};

class cBrevoldTrackHudScriptResource : public tOwnedScriptResource<cBrevoldTrackHudScript> {};
