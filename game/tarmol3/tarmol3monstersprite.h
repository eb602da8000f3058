#pragma once
#include <cstdint>
#include <cstring>
#include <new>

#include "implementation/base/irendercomponent.h"
#include "implementation/kernel/log.h"

#include "game/tarmol3/tarmol3gamescript.h"

class cConfigReader;
class ICaptureArea;
class IObject;
class IRenderComponent;
struct cTarmol3PlayerControlScriptNativeStruct;

// What the giant and the dragon share: sprite sheets cut into named
// animations from an ini file, compass headings, and the edge they bounce off.
// Both records begin with the same members, which the template reads.
namespace tarmol3monster {

constexpr float PI = 3.14159265f;
constexpr float TWO_PI = 6.2831853f;
constexpr float MAX_PIECE = 0.2f;
// Compass directions: 0 N, 1 NE, 2 E, 3 SE, 4 S, 5 SW, 6 W, 7 NW.
extern const char* const COMPASS_NAMES[8];
constexpr uint8_t NO_DIRECTION = 255;

// The compass direction of a heading in [0, 2 pi) (0 north, growing west);
// NO_DIRECTION for any other value.
uint8_t compassOf(float rot);
// The heading at the centre of a compass direction.
float centreOf(uint8_t direction);
// A uniform value in [low, high] from the engine's generator.
float uniform(float low, float high);
// The frame time cut into pieces of at most 0.2 s.
uint32_t splitFrameTime(float dt, float pieces[], uint32_t maxPieces);

ICaptureArea* captureAreaOf(IScriptEnvironment* levelScriptEnvironment);
cTarmol3GameScriptNativeStruct* gameOf(IScriptEnvironment* levelScriptEnvironment);
cTarmol3PlayerControlScriptNativeStruct* playerOf(IScriptEnvironment* levelScriptEnvironment);
IScriptEnvironment* levelScriptEnvironmentOf(ILevel* level);
// Whether the point comes within the radius of an edge segment.
bool nearEdge(ICaptureArea* area, const Vector4& point, float radius);
// Whether the last captured piece holds the point.
bool insideCapture(ICaptureArea* area, float x, float y);
float frameTime();
// Whether the level still holds the instance: while it unloads it destroys
// its instances before their scripts exit.
bool levelHolds(ILevel* level, IObject* object);

struct tAnimations {
    char** names = nullptr;
    uint8_t* framesX = nullptr;
    uint8_t* framesY = nullptr;
    uint8_t* fps = nullptr;
    uint16_t* top = nullptr;
    uint16_t* left = nullptr;
    uint8_t count = 0;
};
// Reads "nAnimations" and the "animation%d_..." keys; a missing file gives
// one animation "NULL" of one frame.
tAnimations readAnimations(cConfigReader* reader);
void freeAnimations(tAnimations& animations);

// The sheet's size from the object's material and the frame's from its geometry.
bool readSpriteSizes(IObject* object, uint16_t* textureWidth, uint16_t* textureHeight, uint16_t* width,
                     uint16_t* height, const char* method);

template <typename Record>
tAnimations animationsOf(Record* stmp)
{
    tAnimations a;
    a.names = stmp->animationNames;
    a.framesX = stmp->animationFramesX;
    a.framesY = stmp->animationFramesY;
    a.fps = stmp->animationFps;
    a.top = stmp->animationTop;
    a.left = stmp->animationLeft;
    a.count = stmp->nAnimations;
    return a;
}

template <typename Record>
void keepAnimations(Record* stmp, const tAnimations& a)
{
    stmp->animationNames = a.names;
    stmp->animationFramesX = a.framesX;
    stmp->animationFramesY = a.framesY;
    stmp->animationFps = a.fps;
    stmp->animationTop = a.top;
    stmp->animationLeft = a.left;
    stmp->nAnimations = a.count;
}

template <typename Record>
uint32_t framesOf(Record* stmp)
{
    const uint8_t a = stmp->activeAnimationId;
    if (a >= stmp->nAnimations || !stmp->animationFramesX) return 1;
    return uint32_t(stmp->animationFramesX[a]) * stmp->animationFramesY[a];
}

// Shows frame f of the current animation; `clamp` keeps f on the last cell.
template <typename Record>
void showFrame(Record* stmp, bool clamp)
{
    const uint8_t a = stmp->activeAnimationId;
    if (!stmp->uvData || a >= stmp->nAnimations || !stmp->textureWidth || !stmp->textureHeight) return;
    const uint32_t fx = stmp->animationFramesX[a] ? stmp->animationFramesX[a] : 1;
    uint32_t f = stmp->activeFrameId;
    if (clamp && f + 1 > framesOf(stmp)) f = framesOf(stmp) ? framesOf(stmp) - 1 : 0;
    stmp->uvData->offset[0] = float(stmp->animationLeft[a] + stmp->width * (f % fx)) / float(stmp->textureWidth);
    stmp->uvData->offset[1] = float(stmp->animationTop[a] + stmp->height * (f / fx)) / float(stmp->textureHeight);
}

// Makes the first animation of that name current (the frame stays).
template <typename Record>
void chooseAnimation(Record* stmp, const char* name, bool clamp)
{
    const uint8_t current = stmp->activeAnimationId;
    if (current < stmp->nAnimations && stmp->animationNames && stmp->animationNames[current] &&
        std::strcmp(stmp->animationNames[current], name) == 0)
        return;
    for (uint8_t i = 0; i < stmp->nAnimations; ++i)
        if (stmp->animationNames[i] && std::strcmp(stmp->animationNames[i], name) == 0) {
            stmp->activeAnimationId = i;
            showFrame(stmp, clamp);
            return;
        }
}

IRenderComponent* renderOf(IObject* object);
// The object's world position lands in the record's objPos.
void followPosition(IObject* object, float* objPos);
void stopFollowingPosition(IObject* object, float* objPos);

// The start of both monsters' init: the position followed (the level's
// start position when none is set yet) at the monster's height, and the
// level script's environment.
template <typename Record>
void placeAtStart(Record* stmp, float z, const char* method)
{
    followPosition(stmp->object, stmp->objPos);
    if (stmp->objPos[0] == 0.0f && stmp->objPos[1] == 0.0f)
        std::memcpy(stmp->objPos, stmp->initPosition, sizeof(stmp->objPos));
    stmp->objPos[2] = z;
    stmp->levelScriptEnvironment = levelScriptEnvironmentOf(stmp->level);
    KASSERT(MODULE_GAME, method, stmp->levelScriptEnvironment != NULL);
}

// The sprite's cell offsets go to the object's render component, and the
// sheet and frame sizes are read.
template <typename Record>
void attachSprite(Record* stmp, const char* method)
{
    if (IRenderComponent* render = renderOf(stmp->object)) {
        if (!stmp->uvData) stmp->uvData = new (std::nothrow) cUvData();
        render->setUvData(stmp->uvData);
    }
    readSpriteSizes(stmp->object, &stmp->textureWidth, &stmp->textureHeight, &stmp->width, &stmp->height, method);
}

// The animations of the ini file replace the ones read before.
template <typename Record>
void reloadAnimations(Record* stmp, cConfigReader* reader)
{
    tAnimations old = animationsOf(stmp);
    freeAnimations(old);
    keepAnimations(stmp, readAnimations(reader));
}

// "handlePlayerCapture": a monster inside the piece just captured stops.
template <typename Record>
int32_t handlePlayerCapture(Record* stmp, const char* function)
{
    if (!stmp || !function || std::strcmp(function, "handlePlayerCapture") != 0) return 0;
    if (stmp->active && insideCapture(captureAreaOf(stmp->levelScriptEnvironment), stmp->objPos[0], stmp->objPos[1]))
        stmp->active = 0;
    return 1;
}

// What the monster's init took: the followed position, the cell offsets
// and the animations.
template <typename Record>
void releaseSprite(Record* stmp)
{
    stopFollowingPosition(stmp->object, stmp->objPos);
    if (IRenderComponent* render = renderOf(stmp->object)) render->setUvData(nullptr);
    delete stmp->uvData;
    stmp->uvData = nullptr;
    tAnimations animations = animationsOf(stmp);
    freeAnimations(animations);
    keepAnimations(stmp, animations);
}

} // namespace tarmol3monster
