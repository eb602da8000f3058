#include "game/tarmol3/tarmol3monstersprite.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/config/configreader.h"
#include "base/level/level.h"
#include "base/scene/polygon2d.h"
#include "game/common/optionalfield.h"
#include "game/common/tarmolcapturearea.h"
#include "game/tarmol3/tarmol3playercontrolscript.h"
#include "implementation/base/igeometry.h"
#include "implementation/base/iloddata.h"
#include "implementation/base/imaterial.h"
#include "implementation/base/iobject.h"
#include "implementation/base/irendercomponent.h"
#include "implementation/base/itexture.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/helpers.h"
#include "implementation/script/iscriptcomponent.h"
#include "kernel/kerneltimer.h"

namespace tarmol3monster {

IRenderComponent* renderOf(IObject* object)
{
    return object ? dynamic_cast<IRenderComponent*>(object->getComponent(OBJECT_RENDER_COMPONENT)) : nullptr;
}

void followPosition(IObject* object, float* objPos)
{
    if (object && object->getTransform()) object->getTransform()->registerUpdatePointer(objPos, UPDATE_WORLD_POSITION_FLOATS);
}

void stopFollowingPosition(IObject* object, float* objPos)
{
    if (object && object->getTransform()) object->getTransform()->unRegisterUpdatePointer(objPos);
}

const char* const COMPASS_NAMES[8] = {"N", "NE", "E", "SE", "S", "SW", "W", "NW"};

namespace {
// Upper limits of the sectors NW, W, SW, S, SE, E, NE (N takes both ends).
constexpr float LIMITS[8] = {0.3926991f, 1.1780972f, 1.9634954f, 2.7488935f,
                             3.5342917f, 4.3196898f, 5.105088f,  5.8904862f};
// Compass directions of the sectors between the limits, from north turning west.
constexpr uint8_t SECTORS[7] = {7, 6, 5, 4, 3, 2, 1};
} // namespace

uint8_t compassOf(float rot)
{
    if (!(rot >= 0.0f) || !(rot < TWO_PI + 0.001f)) return NO_DIRECTION;
    if (rot <= LIMITS[0] || rot > LIMITS[7]) return 0;
    for (int i = 1; i < 8; ++i)
        if (rot <= LIMITS[i]) return SECTORS[i - 1];
    return NO_DIRECTION;
}

float centreOf(uint8_t direction)
{
    // North 0, then every eighth of a turn to the west: NW pi/4, W pi/2, ...
    static const float CENTRES[8] = {0.0f, 7.0f * PI / 4.0f, 3.0f * PI / 2.0f, 5.0f * PI / 4.0f,
                                     PI,   3.0f * PI / 4.0f, PI / 2.0f,        PI / 4.0f};
    return direction < 8 ? CENTRES[direction] : 0.0f;
}

float uniform(float low, float high)
{
    return low + float(krvRand()) / 32767.0f * (high - low);
}

uint32_t splitFrameTime(float dt, float pieces[], uint32_t maxPieces)
{
    uint32_t n = 0;
    float left = dt;
    while (left > 0.0f && n < maxPieces) {
        pieces[n++] = left > MAX_PIECE ? MAX_PIECE : left;
        left -= MAX_PIECE;
    }
    return n;
}

cTarmol3GameScriptNativeStruct* gameOf(IScriptEnvironment* levelScriptEnvironment)
{
    return optionalField<cTarmol3GameScriptNativeStruct>(levelScriptEnvironment, cTarmol3GameScript::RECORD_NAME);
}

ICaptureArea* captureAreaOf(IScriptEnvironment* levelScriptEnvironment)
{
    cTarmol3GameScriptNativeStruct* game = gameOf(levelScriptEnvironment);
    return game ? game->captureArea : nullptr;
}

cTarmol3PlayerControlScriptNativeStruct* playerOf(IScriptEnvironment* levelScriptEnvironment)
{
    cTarmol3GameScriptNativeStruct* game = gameOf(levelScriptEnvironment);
    return game ? optionalField<cTarmol3PlayerControlScriptNativeStruct>(game->playerControlScriptEnvironment,
                                                                         cTarmol3PlayerControlScript::RECORD_NAME)
                : nullptr;
}

IScriptEnvironment* levelScriptEnvironmentOf(ILevel* level)
{
    auto* full = dynamic_cast<cLevel*>(level);
    IScriptComponent* component = full ? full->getLevelScript() : nullptr;
    return component ? component->getEnvironment() : nullptr;
}

bool nearEdge(ICaptureArea* area, const Vector4& point, float radius)
{
    const Vector4* edge = area ? area->getLevelEdgePoints() : nullptr;
    const uint32_t n = area ? area->getNLevelEdgePoint() : 0;
    for (uint32_t k = 1; edge && k < n; ++k)
        if (isPointNearSegment2D(point, edge[k - 1], edge[k], radius)) return true;
    return false;
}

bool insideCapture(ICaptureArea* area, float x, float y)
{
    const Vector4* polygon = area ? area->getCapturedPoints() : nullptr;
    const uint32_t n = area ? area->getNCapturedPoint() : 0;
    return polygon && n >= 3 && pointInPolygon2D(Vector4(x, y, 0.0f, 0.0f), polygon, n, true);
}

float frameTime()
{
    auto* timer = kernelService<cWin32KernelTimer>(ClassID::KERNEL_TIMER);
    return timer ? timer->getDeltaSeconds() : 0.0f;
}

bool levelHolds(ILevel* level, IObject* object)
{
    auto* full = dynamic_cast<cLevel*>(level);
    for (uint32_t i = 0; full && object && i < full->getNInstance(); ++i)
        if (full->getInstance(i) == object) return true;
    return false;
}

tAnimations readAnimations(cConfigReader* reader)
{
    tAnimations a;
    int32_t count = reader ? reader->getInt("nAnimations", 1) : 1;
    // The ids are 8-bit: at least one animation, at most 255.
    if (count < 1) count = 1;
    if (count > 255) count = 255;
    a.names = static_cast<char**>(std::calloc(size_t(count), sizeof(char*)));
    a.framesX = static_cast<uint8_t*>(std::calloc(size_t(count), 1));
    a.framesY = static_cast<uint8_t*>(std::calloc(size_t(count), 1));
    a.fps = static_cast<uint8_t*>(std::calloc(size_t(count), 1));
    a.top = static_cast<uint16_t*>(std::calloc(size_t(count), sizeof(uint16_t)));
    a.left = static_cast<uint16_t*>(std::calloc(size_t(count), sizeof(uint16_t)));
    if (!a.names || !a.framesX || !a.framesY || !a.fps || !a.top || !a.left) {
        freeAnimations(a);
        return a;
    }
    a.count = uint8_t(count);
    for (int32_t i = 0; i < count; ++i) {
        char key[32];
        auto intOf = [&](const char* what, int32_t fallback, int32_t low, int32_t high) {
            std::snprintf(key, sizeof(key), "animation%d_%s", int(i), what);
            const int32_t v = reader ? reader->getInt(key, fallback) : fallback;
            return v < low ? low : v > high ? high : v;
        };
        std::snprintf(key, sizeof(key), "animation%d_name", int(i));
        char* name = reader ? reader->getString(key, "NULL") : nullptr;
        a.names[i] = static_cast<char*>(std::malloc(name ? std::strlen(name) + 1 : 5));
        if (a.names[i]) std::strcpy(a.names[i], name ? name : "NULL");
        delete[] name;
        a.top[i] = uint16_t(intOf("top", 0, 0, 65535));
        a.left[i] = uint16_t(intOf("left", 0, 0, 65535));
        a.framesX[i] = uint8_t(intOf("framesX", 1, 1, 255));
        a.framesY[i] = uint8_t(intOf("framesY", 1, 1, 255));
        a.fps[i] = uint8_t(intOf("fps", 1, 1, 255));
    }
    return a;
}

void freeAnimations(tAnimations& a)
{
    for (uint8_t i = 0; a.names && i < a.count; ++i) std::free(a.names[i]);
    std::free(a.names);
    std::free(a.framesX);
    std::free(a.framesY);
    std::free(a.fps);
    std::free(a.top);
    std::free(a.left);
    a = tAnimations();
}

bool readSpriteSizes(IObject* object, uint16_t* textureWidth, uint16_t* textureHeight, uint16_t* width,
                     uint16_t* height, const char* method)
{
    auto* render = object ? dynamic_cast<IRenderComponent*>(object->getComponent(OBJECT_RENDER_COMPONENT)) : nullptr;
    ILodData* lod = render ? render->getLodData() : nullptr;
    IMaterial* material = lod ? lod->getMaterial(LOD_KEY_DEFAULT) : nullptr;
    KASSERT(MODULE_GAME, method, material != NULL && material->getNTexture() > 0);
    if (material && material->getNTexture() > 0)
        if (ITexture* texture = material->getTexture(0)) {
            *textureWidth = texture->getWidth();
            *textureHeight = texture->getHeight();
        }
    if (IGeometry* geometry = lod ? lod->getGeometry(LOD_KEY_DEFAULT) : nullptr) {
        Vector4 lo, hi;
        geometry->getMinMax(&lo, &hi);
        // An empty geometry's box holds no number: no frame size then.
        auto extent = [](float v) { return v >= 0.0f && v < 65536.0f ? uint16_t(v) : uint16_t(0); };
        *width = extent(hi.x - lo.x);
        *height = extent(hi.y - lo.y);
    }
    return material != nullptr;
}

} // namespace tarmol3monster
