#pragma once
#include "implementation/script/inativestruct.h"

// What the racing game's scripts share with its follow and attached cameras:
// the field of view the camera uses, and two values scripts fill.
struct tBrevoldTrackFollowCameraRecord {
    float fov;
    float motionBlurFactor;
    float deltaTime;
};

class cBrevoldTrackFollowCameraNativeStruct : public INativeStruct {
public:
    cBrevoldTrackFollowCameraNativeStruct();
    void print() override {}
    void echo() override {}
    uint32_t getStructSize() override { return sizeof(tBrevoldTrackFollowCameraRecord); }
};

// Registers the racing game's script data descriptions with the native-struct
// container; run before any attached camera is made. Nothing happens while
// the container does not exist.
void registerBrevoldTrackScriptData();
void unregisterBrevoldTrackScriptData();
