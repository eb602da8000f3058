#pragma once
#include <cstdint>
#include <vector>

#include "platform/math/vectormath.h"

class cCameraContainer;
class ILevel;
class IObject;

// The world matrix of an object as its transform holds it (identity without one).
Matrix4 menuWorldMatrixOf(IObject* object);
// Gives an object's transform the rotation and the position of a matrix.
void menuPlaceObject(IObject* object, const Matrix4& placement);

// The placement of the menu's page groups relative to its cameras: the groups
// that follow the menu camera keep their objects' matrices in the frame of a
// named camera, the others are moved once from one camera's frame to another's.
class cBrevoldTrackMenuTransforms {
public:
    static constexpr uint8_t NO_GROUP = 255;
    static constexpr uint32_t NUM_CAMPAIGN_BOX = 5;
    static constexpr uint32_t NUM_CAMPAIGN_BOX_ELEMENT = 14;
    static constexpr uint32_t NUM_RACE_INFO_BOX_ELEMENT = 11;
    static constexpr uint32_t NUM_UNLOCK_CARS = 6, NUM_UNLOCK_TRACKS = 8, NUM_UNLOCK_BACKS = 8;

    // An object's saved camera-relative matrix (null: no such object) and the copy taken at menu load.
    struct tSavedElement {
        Matrix4* matrix = nullptr;
        Matrix4 copy = Matrix4::identity();
    };

    struct tInitialTransforms {
        std::vector<Matrix4> matrices; // one per object of the group, in the level's group order
        uint8_t groupId = NO_GROUP;
    };

    void setScene(ILevel* menuLevel, cCameraContainer* cameras)
    {
        level = menuLevel;
        cameraContainer = cameras;
    }

    // Keeps the group's matrices relative to the camera; the new entry's index, -1 for no group.
    int32_t saveInitialTransforms(uint8_t group, const char* cameraName);
    // Moves the group's objects from the start camera's frame into the camera's frame.
    void moveTransformGroupObjects(uint8_t group, const char* cameraName, const char* startCameraName);
    // Places the saved group in front of a camera matrix; false when the group was never saved.
    bool placeGroup(uint8_t group, const Matrix4& camera);

    const tInitialTransforms* findEntry(uint8_t group) const;
    // One pass of the race boxes' carousel: while `timer` is below 1 it grows by twice the
    // frame time and every saved part of box b moves from where it stood when the carousel
    // turned (timer 0) towards the copy saved for the same part of the box at position order[b].
    void stepCampaignCarousel(float& timer, const uint8_t order[NUM_CAMPAIGN_BOX], float frameTime);
    // One pass of the race info box's card flip: while `timer` is below 1 it grows by twice
    // the frame time; the info box and the selected race's box turn the opposite ways about
    // the info box's x axis, the one edge-on while the other faces the camera.
    struct tFlipStep {
        bool moved = false;      // the timer was below 1
        bool passedEdge = false; // it passed 0.5 in this pass: the content changes now
        bool arrived = false;    // it reached 1 in this pass
    };
    tFlipStep stepRaceInfoFlip(float& timer, bool showing, uint32_t selectedBox, float frameTime);
    // Moves the saved race info box so that its first part stands where the middle race box's first part stands.
    void alignRaceInfoBox();
    // The campaign map's race boxes (box 0-4, element 0-13), the race info box and the unlock pop-up's parts.
    const tSavedElement& getCampaignBoxElement(uint32_t box, uint32_t element) const
    {
        return campaignBoxStartMatrices[box % NUM_CAMPAIGN_BOX][element % NUM_CAMPAIGN_BOX_ELEMENT];
    }
    const tSavedElement& getRaceInfoBoxElement(uint32_t element) const
    {
        return raceInfoBoxElements[element % NUM_RACE_INFO_BOX_ELEMENT];
    }
    const tSavedElement& getUnlockCarElement(uint32_t i) const { return unlockCars[i % NUM_UNLOCK_CARS]; }
    const tSavedElement& getUnlockTrackElement(uint32_t i) const { return unlockTracks[i % NUM_UNLOCK_TRACKS]; }
    const tSavedElement& getUnlockBackElement(uint32_t i) const { return unlockBacks[i % NUM_UNLOCK_BACKS]; }
    const tSavedElement& getUnlockBackground() const { return unlockBackground; }
    uint32_t getNEntry() const { return uint32_t(initialTransforms.size()); }
    int32_t getMapSelectorTransformID() const { return mapSelectorTransformID; }
    const Matrix4& getMapSelectorCameraMatrix() const { return mapSelectorCameraMatrix; }
    void clear();

private:
    void saveUnlockElement(const char* name, Matrix4* matrix);
    void saveCampaignElement(const char* name, Matrix4* matrix);

    ILevel* level = nullptr;
    cCameraContainer* cameraContainer = nullptr;
    tSavedElement campaignBoxStartMatrices[NUM_CAMPAIGN_BOX][NUM_CAMPAIGN_BOX_ELEMENT];
    Matrix4 campaignBoxMatrices[NUM_CAMPAIGN_BOX][NUM_CAMPAIGN_BOX_ELEMENT]; // where the turn began
    tSavedElement raceInfoBoxElements[NUM_RACE_INFO_BOX_ELEMENT];
    tSavedElement unlockCars[NUM_UNLOCK_CARS];
    tSavedElement unlockTracks[NUM_UNLOCK_TRACKS];
    tSavedElement unlockBacks[NUM_UNLOCK_BACKS];
    tSavedElement unlockBackground;
    std::vector<tInitialTransforms> initialTransforms;
    int32_t mapSelectorTransformID = -1;
    Matrix4 mapSelectorCameraMatrix = Matrix4::identity();
};

// The blink of a menu label: the alpha every letter gets, or a negative value
// for a label that keeps its own.
struct tMenuLabelBlinkInput {
    const char* labelName = nullptr;
    const char* refValueName = nullptr; // the label's value reference, when it has one
    bool lobbyBlink = false;
    float lobbyPlayerFlashTime = 0.0f;
    float lobbyPlayerNameVisibleTime = 0.0f;
    float lobbyPlayerCarVisibleTime = 0.0f;
    float carLabelBlinkTimer = 0.0f;
};
float menuLabelBlinkAlpha(const tMenuLabelBlinkInput& label);

struct tMenuPage;
// Enables or disables the first point with that id on every page of that name.
void setMenuPointEnabled(std::vector<tMenuPage>& pages, const char* pageName, const char* pointId, bool enabled);
