#pragma once
// The help screen's record. No script of this program makes a help screen;
// the record is described and registered with the others so that a script
// asking for it by name finds it.

#include <cstdint>

#include "implementation/script/inativestruct.h"

class ICamera;
class ICursor;
class ILevel;
class IRenderTarget;
class IScriptEnvironment;
class cBrevoldTrackProfile;
class cBrevoldTrackTutorialScriptInputComponent;

struct tBrevoldTrackHelpScreenRecord {
    void* labelInputDevice;
    void* labelBackButton;
    void* labels[10];
    void* labelControlBinds[10];
    int32_t buttonBoundingBoxesCalculated;
    float backButtonBorderPointDotNormal[4];
    float backButtonBorderNormals[4 * 3];
    int32_t inputComponentIndex;
    cBrevoldTrackTutorialScriptInputComponent* inputComponent;
    cBrevoldTrackProfile* profile;
    IRenderTarget* renderTarget;
    ICamera* camera;
    IScriptEnvironment* hudScriptEnvironment;
    int32_t keyReturn;
    int32_t keyEsc;
    int32_t visible;
    int32_t lastVisible;
    ICursor* cursor;
    float mouseX;
    float mouseY;
    float mouseButton0;
    float lastMouseButton0;
    ILevel* level;
};

class cBrevoldTrackHelpScriptNativeStructDescription : public INativeStruct {
public:
    static constexpr const char* STRUCT_NAME = "cBrevoldTrackHelpScriptNativeStruct";
    cBrevoldTrackHelpScriptNativeStructDescription();
    void print() override {}
    uint32_t getStructSize() override { return sizeof(tBrevoldTrackHelpScreenRecord); }
};
