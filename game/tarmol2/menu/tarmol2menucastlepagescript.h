/*
 * Declares the castle page, its parts and the records that hold their state between calls. The
 * page drives the parts by name, while each part keeps its own outline and fade progress.
 */
#pragma once
#include "base/defaultmenuscripts/defaultmenuscripts.h"
#include "game/tarmol2/menu/tarmol2menupage.h"
#include "platform/math/vectormath.h"

class ILevel;
class IRenderTarget;

// The ruined castle scene: each key press fades in the next castle part.
struct cTarmol2MenuCastlePageScriptNativeStruct {
    ILevel* level;
    // Index into PARTS of the next part to fade in: 0 before the first onShow, 1 to 8 while
    // revealing, 9 when done.
    uint8_t fadeIndex;
    char padding[3];
};

// Kept beside the default button's record in the same environment, and zeroed when that
// environment is created.
struct cTarmol2MenuCastleItemScriptNativeStruct {
    // Closed outline of nItemBoundaryPoints points, owned by this record; null when no valid graph
    // was found.
    Vector4* itemBoundaryPoints;
    IRenderTarget* mainRenderTarget;
    // Seconds since the fade began, used directly as alpha; 1 or more means no fade is running.
    float fadeTimer;
    uint32_t nItemBoundaryPoints;
    // Set only when the mouse was accepted inside the outline, so that a leave hides just what an
    // enter showed.
    bool isMouseOver;
    char padding[3];
};

class cTarmol2MenuCastlePageScriptNativeStructDescription : public INativeStruct {
public:
    cTarmol2MenuCastlePageScriptNativeStructDescription();
    void print() override {}
    uint32_t getStructSize() override { return sizeof(cTarmol2MenuCastlePageScriptNativeStruct); }
};

class cTarmol2MenuCastleItemScriptNativeStructDescription : public INativeStruct {
public:
    cTarmol2MenuCastleItemScriptNativeStructDescription();
    void print() override {}
    uint32_t getStructSize() override { return sizeof(cTarmol2MenuCastleItemScriptNativeStruct); }
};

class cTarmol2MenuCastlePageScript : public cTarmol2Script {
public:
    static constexpr const char* SCRIPT_NAME = "tarmol2MenuCastlePageScript";
    static constexpr const char* RECORD_NAME = "cTarmol2MenuCastlePageScriptNativeStruct";
    // Must equal the number of names in PARTS; a shorter list would leave null entries that the
    // loops pass to strcmp.
    static constexpr uint32_t NUM_PARTS = 38;
    static const char* const PARTS[NUM_PARTS];

    cTarmol2MenuCastlePageScript() : cTarmol2Script("cTarmol2MenuCastlePageScript", RECORD_NAME, 0) {}
    void init(IScriptEnvironment* environment) override;
    int32_t callFunction(IScriptEnvironment* environment, const char* name, const char* text) override;
};

// A castle part: a button that takes the mouse inside its outline and fades in.
class cTarmol2MenuCastleItemScript : public cDefaultButtonScript {
public:
    static constexpr const char* SCRIPT_NAME = "tarmol2MenuCastleItemScript";
    static constexpr const char* RECORD_NAME = "cTarmol2MenuCastleItemScriptNativeStruct";
    // The largest finite float, far above the limit of 1 at which step stops fading.
    static constexpr float IDLE = 3.4028235e38f;

    IScriptEnvironment* createEnvironment() override;
    void destroyEnvironment(IScriptEnvironment* environment) override;
    void init(IScriptEnvironment* environment) override;
    void step(IScriptEnvironment* environment) override;
    int32_t callFunction(IScriptEnvironment* environment, const char* name, const char* text) override;
};
