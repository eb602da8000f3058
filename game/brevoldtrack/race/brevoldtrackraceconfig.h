/*
 * Declares the race settings store, whose set-up code writes through setters and add methods and
 * whose readers fetch values by getter, using a count and an index for lists. A fresh object
 * already has the score switches on and a start point per slot, while its strings are null and its
 * lists empty. The AI lists need their size set before entries are written; the other lists grow
 * as entries are added and cannot be shortened through this interface.
 */
#pragma once
#include <cstdint>

#include "implementation/kernel/base.h"

// The settings of the one race being set up or run: level, environment, race
// mode, scoring switches, the cars of every slot, the online players, the
// cut-scene and animated cameras, the shown level groups and the start points.
// Strings handed in are copied; strings handed out stay owned by the config.
class cBrevoldTrackRaceConfig : public cBase {
public:
    // Also the size passed to snprintf, so the buffers and the cut-off change together.
    static constexpr uint32_t AI_NAME_LENGTH = 32; // 31 characters and the terminating zero
    static constexpr uint32_t NUM_AI_NAMES = 4;
    static constexpr uint32_t NUM_CAR_SLOTS = 5;

    cBrevoldTrackRaceConfig();
    ~cBrevoldTrackRaceConfig() override;
    // Copying is ruled out because the members are raw owning pointers: two objects holding the
    // same ones would both free them on destruction.
    cBrevoldTrackRaceConfig(const cBrevoldTrackRaceConfig&) = delete;
    cBrevoldTrackRaceConfig& operator=(const cBrevoldTrackRaceConfig&) = delete;
    void print() override {}

    void setLevel(const char* name);
    void setRaceMode(const char* name);
    void setEnvironment(const char* name);
    // These return the stored pointer, which is null before the first set and no longer valid
    // after the next set of the same value or the end of the config.
    const char* getLevel() const { return level; }
    const char* getRaceMode() const { return raceMode; }
    const char* getEnvironment() const { return environment; }

    void setPlayerCarName(const char* name);
    void setPlayerWheelName(const char* name);
    void setPlayerCarMaterial(const char* name);
    void setSplitScreenPlayerTwoCarName(const char* name);
    void setSplitScreenPlayerTwoWheelName(const char* name);
    void setSplitScreenPlayerTwoCarMaterial(const char* name);
    const char* getPlayerCarName() const { return playerCarName; }
    const char* getPlayerWheelName() const { return playerWheelName; }
    const char* getPlayerCarMaterial() const { return playerCarMaterial; }
    const char* getSplitScreenPlayerTwoCarName() const { return splitScreenPlayerTwoCarName; }
    const char* getSplitScreenPlayerTwoWheelName() const { return splitScreenPlayerTwoWheelName; }
    const char* getSplitScreenPlayerTwoCarMaterial() const { return splitScreenPlayerTwoCarMaterial; }

    uint8_t getSpeedScoreEnabled() const { return speedScoreEnabled; }
    uint8_t getDriftScoreEnabled() const { return driftScoreEnabled; }
    uint8_t getDraftScoreEnabled() const { return draftScoreEnabled; }
    uint8_t getItemScoreEnabled() const { return itemScoreEnabled; }
    uint8_t getWallCollisionPenaltyEnabled() const { return wallCollisionPenaltyEnabled; }
    // The byte is stored as passed, without reduction to 0 or 1, so readers should test for
    // non-zero and not compare with 1.
    void setSpeedScoreEnabled(uint8_t on) { speedScoreEnabled = on; }
    void setDriftScoreEnabled(uint8_t on) { driftScoreEnabled = on; }
    void setDraftScoreEnabled(uint8_t on) { draftScoreEnabled = on; }
    void setItemScoreEnabled(uint8_t on) { itemScoreEnabled = on; }
    void setWallCollisionPenaltyEnabled(uint8_t on) { wallCollisionPenaltyEnabled = on; }

    // Empties every AI car, wheel and paint entry; the display names stay.
    void setNumAiOpponent(uint8_t count);
    // Stays 0 after a failed setNumAiOpponent, so reading it back shows whether the sizing worked.
    uint8_t getNumAiOpponent() const { return nAiOpponent; }
    void setAiOpponentCarName(const char* name, uint8_t idx);
    void setAiOpponentWheelName(const char* name, uint8_t idx);
    void setAiOpponentCarMaterial(const char* name, uint8_t idx);
    const char* getAiOpponentCarName(uint8_t idx) const;
    const char* getAiOpponentWheelName(uint8_t idx) const;
    const char* getAiOpponentCarMaterial(uint8_t idx) const;
    // Longer names are cut to 31 characters.
    void setAiOpponentName(const char* name, uint8_t idx);
    const char* getAiOpponentName(uint8_t idx) const;

    // Nothing happens for a name already listed.
    void addOnlinePlayer(const char* name, uint8_t userId, const char* carName, const char* wheelName,
                         const char* carMaterial);
    // Valid indexes run from 0 to this count minus 1, in the order the players were added.
    uint8_t getNumOnlinePlayer() const { return nOnlinePlayer; }
    const char* getOnlinePlayerName(uint8_t idx) const;
    uint8_t getOnlinePlayerUserID(uint8_t idx) const;
    const char* getOnlineCarName(uint8_t idx) const;
    const char* getOnlineWheelName(uint8_t idx) const;
    const char* getOnlineCarMaterial(uint8_t idx) const;

    void addCutSceneCamera(const char* name);
    uint8_t getNumCutSceneCamera() const { return nCutSceneCamera; }
    const char* getCutSceneCamera(uint8_t idx) const;

    // A repeated group name is ignored, so the count gives the number of distinct non-null names
    // plus any null ones passed in.
    void addActiveGroup(const char* name);
    uint16_t getNumActiveGroups() const { return nActiveGroups; }
    const char* getActiveGroupName(uint16_t idx) const;

    void addAnimatedCamera(const char* name, const char* curveFile);
    uint8_t getNumAnimatedCamera() const { return nAnimatedCamera; }
    const char* getAnimatedCameraName(uint8_t idx) const;
    const char* getAnimatedCameraCurve(uint8_t idx) const;
    // Held as a separate name and not looked up among the added cameras, so it may name one that
    // is not in the list.
    void setAnimatedCameraToEdit(const char* name);
    const char* getAnimatedCameraToEdit() const { return animatedCameraToEdit; }

    // Slots outside 0-4 are refused with a logged assertion (-1 read back).
    void setPlayerStartPoint(uint8_t slot, int32_t startPoint);
    int32_t getPlayerStartPoint(uint8_t slot) const;

private:
    uint16_t nActiveGroups = 0;
    // Governs the three allocated AI lists together. It has no bearing on the display name
    // buffers, whose number is fixed.
    uint8_t nAiOpponent = 0;
    // Shared by the four online string lists and the user id array; changing it without resizing
    // all five would break the range checks.
    uint8_t nOnlinePlayer = 0;
    uint8_t nCutSceneCamera = 0;
    uint8_t nAnimatedCamera = 0;
    // The five switches start at 1, so a mode that does without a score or the penalty has to turn
    // it off explicitly.
    uint8_t speedScoreEnabled = 1;
    uint8_t driftScoreEnabled = 1;
    uint8_t draftScoreEnabled = 1;
    uint8_t itemScoreEnabled = 1;
    uint8_t wallCollisionPenaltyEnabled = 1;
    // For the char** lists, the array belongs to the malloc family and each string to new[], so a
    // list must be released in two steps with the matching calls.
    char** cutSceneCameras = nullptr;
    char** activeGroups = nullptr;
    // Zero-filled, so a name that was never set reads as an empty string and not as null, unlike
    // the allocated strings.
    char aiOpponentNames[NUM_AI_NAMES][AI_NAME_LENGTH] = {};
    char** aiOpponentCarNames = nullptr;
    char** aiOpponentWheelNames = nullptr;
    char** aiOpponentCarMaterials = nullptr;
    char** onlinePlayerNames = nullptr;
    char** onlineCarNames = nullptr;
    char** onlineWheelNames = nullptr;
    char** onlineCarMaterials = nullptr;
    uint8_t* onlinePlayerUserIds = nullptr;
    char* playerCarName = nullptr;
    char* playerWheelName = nullptr;
    char* playerCarMaterial = nullptr;
    char* splitScreenPlayerTwoCarName = nullptr;
    char* splitScreenPlayerTwoWheelName = nullptr;
    char* splitScreenPlayerTwoCarMaterial = nullptr;
    char* level = nullptr;
    char* raceMode = nullptr;
    char* environment = nullptr;
    char* animatedCameraToEdit = nullptr;
    char** animatedCameraNames = nullptr;
    char** animatedCameraCurves = nullptr;
    // Each slot starts at the point with its own index, so slot 3 uses point 3 until
    // setPlayerStartPoint changes it. The list has to be extended along with NUM_CAR_SLOTS, or
    // added slots would start at 0.
    int32_t playerStartPoint[NUM_CAR_SLOTS] = {0, 1, 2, 3, 4};
};
