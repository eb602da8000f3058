/*
 * Lays out the tutorial's state as one plain struct and declares the description that publishes
 * its fields and size. The description's constructor lists the same fields in the same order, so
 * the two must change together.
 */
#pragma once
#include <cstdint>

#include "implementation/script/inativestruct.h"

// Declarations are enough, because the record holds only pointers to these types.
class ICursor;
class IInputComponent;
class ILevel;
class ILineGeometry;
class IObject;
class IPlane;
class IScriptComponent;
class IScriptEnvironment;
class IView;
struct cNearData;

// Sets the length of messageObjects; changing it moves the fields declared after that array.
constexpr uint32_t NUM_TUTORIALS = 19;
constexpr uint32_t NUM_BLACK_PLANES = 4;

// The tutorial's state. The script comes with the tutorial; the record is
// registered already, so other scripts find its fields by name.
struct cTarmol2TutorialScriptNativeStruct {
    // No field has an initialiser, so the record has no start values until its memory is cleared
    // or written.
    IScriptComponent* gameScriptComponent;
    IScriptComponent* playerControlScriptComponent;
    IScriptEnvironment* gameScriptEnvironment;
    float blinkingPathTimer;
    cNearData* blinkingPathNearData;
    ILineGeometry* blinkingPathLineGeometry;
    IObject* blinkingPathLineObject;
    IObject* messageObjects[NUM_TUTORIALS];
    IObject* buttonOk;
    IObject* buttonOkHighlighted;
    IObject* pergamentTiny;
    IObject* pergamentSmall;
    IObject* pergamentLarge;
    IObject* pergamentWater;
    IObject* padreTuto;
    float okBoundingBox[4];
    IInputComponent* inputComponent;
    ICursor* cursor;
    IView* view;
    uint8_t inputComponentIndex;
    uint8_t currentTutorial;
    uint8_t nextTutorial;
    uint8_t waterExplained;
    uint8_t simultanTutorialId;
    uint8_t firstLandConquered;
    bool conqueringExplained;
    bool isOverButton;
    IPlane* blackPlanes[NUM_BLACK_PLANES];
    float keyReturn;
    float mousePosX;
    float mousePosY;
    float mouseButton0;
    float lastMousePosX;
    float lastMousePosY;
    float lastMouseButton0;
    ILevel* level;
};

class cTarmol2TutorialScriptNativeStructDescription : public INativeStruct {
public:
    static constexpr const char* RECORD_NAME = "cTarmol2TutorialScriptNativeStruct";
    cTarmol2TutorialScriptNativeStructDescription();
    void print() override {}
    void echo() override {}
    // cTarmol2Script::createEnvironment clears this many bytes when a script uses this record, so
    // the size must cover the whole struct.
    uint32_t getStructSize() override { return sizeof(cTarmol2TutorialScriptNativeStruct); }
};
