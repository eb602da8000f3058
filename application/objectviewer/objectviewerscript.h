/*
 * Declares the object viewer's script, the record it works on and the resource that hands the
 * script out. The record belongs to the script environment, and the script's methods receive it as
 * a parameter, so the script keeps no per-run state beyond its input component and texture. A
 * description class lists the record's layout for the environment and must be kept in step with
 * the struct.
 */
#pragma once
#include <cstdint>
#include <vector>

#include "implementation/script/inativestruct.h"
#include "implementation/script/iscript.h"

class cObjectViewerCamera;
class cObjectViewerScriptInputComponent;
class IObject;
class IPerspective;
class IRenderTarget;
class ITexture;
class IView;
struct tObjectViewerSprite;

// The object viewer's state, laid out for its script environment. The key
// fields hold 1.0 while their key is down (the input component writes them).
struct cObjectViewerScriptNativeStruct {
    // This pointer and those to camera, perspective and view are borrowed: the script tests them
    // for null before use and doesn't free them.
    IRenderTarget* renderTarget;
    // Allocated by loadObjects and freed by destroyObjects; the first nObjects slots are in use.
    IObject** objects;
    cObjectViewerCamera* camera;
    IPerspective* perspective;
    IView* view;
    // Has to be set between createEnvironment, which zeroes the record, and init, which reads it.
    const char* assetName;
    float cameraZoom; // 1.0 = 100 %; smaller is larger
    float key1, key2, key3;
    float keyUp, keyDown, keyLeft, keyRight;
    float keySpace, keyNumpad0, keyNumpadPlus, keyNumpadMinus, keyNumpadEnter;
    float keyF7, keyH, keyPageUp, keyPageDown, keyR;
    float mouseLeft, mouseRight;
    // Button values of the previous pass, used to act once per press.
    float mouseLeftPrev, mouseRightPrev;
    // Width set by the last successful window fit, 0 before the first.
    float prevWindowWidth;
    // At most 255, so that no valid index equals the 255 that means none.
    uint8_t nObjects;
    uint8_t objectId; // 255 = none
    uint8_t inputComponentIndex;
    bool isPlayingAnimation;
    // Counts over all frames of the sprite, not from the start of the active animation.
    uint16_t activeFrameId;
    uint16_t mainDisplayWidth;
    uint16_t mainDisplayHeight;
    uint8_t activeAnimationId; // 255 = none
    uint8_t resizeMode;        // 0 none, 1 grow only, 2 shrink only, 3 both
};

class cObjectViewerScriptNativeStructDescription : public INativeStruct {
public:
    cObjectViewerScriptNativeStructDescription();
    void print() override {}
    uint32_t getStructSize() override { return sizeof(cObjectViewerScriptNativeStruct); }
};

// Shows the sprites of one asset ini, one at a time, and steps through their
// animations and frames by keys.
class cObjectViewerScript : public IScript {
public:
    static constexpr const char* NAME = "objectViewerScript";
    static constexpr const char* RECORD_NAME = "cObjectViewerScriptNativeStruct";
    // Marks a missing object, animation or input component in the record's 8-bit indices.
    static constexpr uint8_t NONE = 255;

    cObjectViewerScript();
    ~cObjectViewerScript() override;
    cObjectViewerScript(const cObjectViewerScript&) = delete;
    cObjectViewerScript& operator=(const cObjectViewerScript&) = delete;

    void print() override {}
    uint32_t getNumBlockers() override { return 0; }
    uint32_t getNumDependents() override { return 0; }
    int32_t getBlocker(uint32_t) override { return SCRIPT_DEPENDENCY_UNSUPPORTED; }
    int32_t getDependent(uint32_t) override { return SCRIPT_DEPENDENCY_UNSUPPORTED; }
    IScriptEnvironment* createEnvironment() override;
    void destroyEnvironment(IScriptEnvironment* environment) override;
    bool isDisabled() override { return false; }
    void init(IScriptEnvironment* environment) override;
    void step(IScriptEnvironment* environment) override;
    void exit(IScriptEnvironment* environment) override;
    int32_t callFunction(IScriptEnvironment*, const char*, const char*) override { return 0; }

    cObjectViewerScriptInputComponent* getInputComponent() const { return inputComponent; }

    // The steps of a pass, on the record.
    void stepRecord(cObjectViewerScriptNativeStruct* stmp);
    static void displayHelp();
    void switchResizeMode(cObjectViewerScriptNativeStruct* stmp);
    void switchObject(cObjectViewerScriptNativeStruct* stmp, int32_t direction);
    void switchAnimation(cObjectViewerScriptNativeStruct* stmp, int32_t direction);
    void switchAnimationFrame(cObjectViewerScriptNativeStruct* stmp, int32_t direction);
    void startStopAnimation(cObjectViewerScriptNativeStruct* stmp);
    void updateCameraZoom(cObjectViewerScriptNativeStruct* stmp, int32_t direction);
    void setClearColor(uint8_t index);
    void loadObjects(cObjectViewerScriptNativeStruct* stmp);
    void destroyObjects(cObjectViewerScriptNativeStruct* stmp);

private:
    IObject* createObject(cObjectViewerScriptNativeStruct* stmp, const tObjectViewerSprite& sprite);
    void fitWindow(cObjectViewerScriptNativeStruct* stmp);

    // Owned by the script; the input service holds only a pointer to it between init and exit.
    cObjectViewerScriptInputComponent* inputComponent;
    // The asset's texture, shared by its sprites.
    ITexture* texture = nullptr;
};

// Holds the script by value, so the pointer from getScript is valid as long as the resource lives
// and must not be deleted by the caller.
class cObjectViewerScriptResource : public IScriptResource {
public:
    void print() override {}
    void reservedResourceOp() override {}
    IScript* getScript() override { return &script; }
    int32_t getResourceType() override { return 0; }

private:
    cObjectViewerScript script;
};
