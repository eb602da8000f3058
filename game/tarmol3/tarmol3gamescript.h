#pragma once
#include <cstdint>

#include "game/common/tarmol2script.h"
#include "implementation/render/drawdata.h"

class ICaptureArea;
class ILevel;
class ILineGeometry;
class IObject;
class IRenderTarget;
class IScriptComponent;
class ISoundInstance;
class ITexture;
class cText;
struct cNearData;

constexpr uint32_t NUM_TARMOL3_MAGIC_POWDERS = 100;

using cUvData = IUvData;

// The level rules of the third castle game, shared by member name with the
// player control, the monsters and the towers.
struct cTarmol3GameScriptNativeStruct {
    IScriptEnvironment* playerControlScriptEnvironment;
    IRenderTarget* mainRenderTarget;
    ICaptureArea* captureArea;
    ILevel* level;
    IObject* levelEdgeLineObject;
    ILineGeometry* levelEdgeLineGeometry;
    uint32_t nCapturedLevelPixels;
    uint32_t nCapturedCastlePixels;
    ITexture* backgroundTexture;
    IObject* levelMaskObj;
    cNearData* levelMaskNearData;
    float levelMaskFlashTime;
    ITexture* whiteFlashTexture;
    cNearData* whiteFlashNearData;
    float lastCapturedAreaMin[2];
    float lastCapturedAreaMax[2];
    float levelTimeRemaining;
    float levelTime;
    float timeFlashTime;
    int8_t isFlashTimeIncreasing;
    int8_t paused;
    int8_t playerHasLostALife;
    int8_t timeStopped;
    IScriptComponent** capturableEntities;
    uint32_t nCapturableEntities;
    uint32_t nLevelPixels;
    uint32_t nCastlePixels;
    float originalMusicVolume;
    ISoundInstance* countdownSound;
    IObject* magicPowderObjects[NUM_TARMOL3_MAGIC_POWDERS];
    cUvData* magicPowderUvData[NUM_TARMOL3_MAGIC_POWDERS];
    float magicPowderTimer;
    float magicPowderFpsValues[NUM_TARMOL3_MAGIC_POWDERS];
    uint8_t magicPowderActiveFrameIds[NUM_TARMOL3_MAGIC_POWDERS];
    float magicPowderAnimationTimers[NUM_TARMOL3_MAGIC_POWDERS];
    uint32_t nMagicPowders;
    uint16_t gameAreaMin[2];
    uint16_t gameAreaMax[2];
    uint16_t previouslyPlayedMusicId;
    int8_t winTheMap;
    int8_t isMagicPowderFinished;
    // Clock, captured share and lives; past the shared members, so the
    // description does not list them.
    cText* hudTexts[3];
};

class cTarmol3GameScriptNativeStructDescription : public INativeStruct {
public:
    cTarmol3GameScriptNativeStructDescription();
    void print() override {}
    uint32_t getStructSize() override { return sizeof(cTarmol3GameScriptNativeStruct); }
};

// "tarmol3GameScript": owns the capture area and the edge line, captures the
// background's pixels inside each closed line, flashes and sparkles the
// piece, runs the level timer with its countdown and music, and decides win
// and loss.
class cTarmol3GameScript : public cTarmol2Script {
public:
    static constexpr const char* SCRIPT_NAME = "tarmol3GameScript";
    static constexpr const char* RECORD_NAME = "cTarmol3GameScriptNativeStruct";
    static constexpr uint8_t IDLE_SPARKLE = 8;
    // Random points drawn for one sparkle's start before it waits a pass.
    static constexpr uint32_t MAX_SPARKLE_DRAWS = 64;

    cTarmol3GameScript() : cTarmol2Script("cTarmol3GameScript", RECORD_NAME) {}

    void init(IScriptEnvironment* environment) override;
    void step(IScriptEnvironment* environment) override;
    void exit(IScriptEnvironment* environment) override;
    int32_t callFunction(IScriptEnvironment* environment, const char* function, const char* text) override;

    // Parts of a pass, public for the tests; dt is the frame time.
    static void processCapture(cTarmol3GameScriptNativeStruct* stmp);
    static void handleCapturedArea(cTarmol3GameScriptNativeStruct* stmp, const Vector4* points, uint32_t nPoint);
    static void stepMaskFlash(cTarmol3GameScriptNativeStruct* stmp, float dt);
    static void stepMagicPowders(cTarmol3GameScriptNativeStruct* stmp, float dt);
    static void stepLevelTimer(cTarmol3GameScriptNativeStruct* stmp, float dt);
    static void win(cTarmol3GameScriptNativeStruct* stmp);
    static void lose(cTarmol3GameScriptNativeStruct* stmp);
    static int32_t setProperty(IScriptEnvironment* environment, const char* text);
};

using cTarmol3GameScriptResource = tTarmol2ScriptResource<cTarmol3GameScript>;
