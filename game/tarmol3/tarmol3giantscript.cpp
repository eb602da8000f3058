#include "game/tarmol3/tarmol3giantscript.h"

#include <cmath>
#include <cstring>

#include "base/config/configreader.h"
#include "game/tarmol3/tarmol3hazards.h"
#include "game/tarmol3/tarmol3monstersprite.h"
#include "implementation/base/iobject.h"
#include "implementation/base/irendercomponent.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/helpers.h"

namespace {
using tRecord = cTarmol3GiantScriptNativeStruct;
namespace mon = tarmol3monster;

constexpr float GIANT_Z = 50.0f;
constexpr uint32_t MAX_PIECES = 64;

void placeAt(tRecord* stmp)
{
    if (stmp->object && stmp->object->getTransform())
        stmp->object->getTransform()->setPosition(Vector4(stmp->objPos[0], stmp->objPos[1], stmp->objPos[2], 0.0f));
}

bool paused(const tRecord* stmp)
{
    const cTarmol3GameScriptNativeStruct* game = mon::gameOf(stmp->levelScriptEnvironment);
    return game && game->paused;
}

bool timeStopped(const tRecord* stmp)
{
    const cTarmol3GameScriptNativeStruct* game = mon::gameOf(stmp->levelScriptEnvironment);
    return game && game->timeStopped;
}

void chooseByDirection(tRecord* stmp, const char* prefix)
{
    char name[32];
    std::snprintf(name, sizeof(name), "%s%s", prefix, mon::COMPASS_NAMES[stmp->direction & 7]);
    mon::chooseAnimation(stmp, name, true);
}

} // namespace

cTarmol3GiantScriptNativeStructDescription::cTarmol3GiantScriptNativeStructDescription()
{
#define M(field, type) NATIVE_STRUCT_MEMBER(cTarmol3GiantScriptNativeStruct, field, type)
    M(level, "ILevel *");
    M(levelScriptEnvironment, "IScriptEnvironment*");
    M(object, "IObject*");
    M(uvData, "cUvData*");
    M(animationNames, "char**");
    M(iniFileName, "char[64]");
    M(animationFramesX, "uint8*");
    M(animationFramesY, "uint8*");
    M(animationFps, "uint8*");
    M(animationTop, "uint16*");
    M(animationLeft, "uint16*");
    M(animationTimer, "float");
    M(attackTimer, "float");
    M(objPos, "float[3]");
    M(radius, "float");
    M(rot, "float");
    M(speed, "float");
    M(initPosition, "float[3]");
    M(initRotation, "float[9]");
    M(walkTimer, "float");
    M(dirChangeTimeMin, "float");
    M(dirChangeTimeMax, "float");
    M(attackTimeIntervalMin, "float");
    M(attackTimeIntervalMax, "float");
    M(height, "uint16");
    M(width, "uint16");
    M(textureHeight, "uint16");
    M(textureWidth, "uint16");
    M(nAnimations, "uint8");
    M(activeAnimationId, "uint8");
    M(activeFrameId, "uint8");
    M(direction, "uint8");
    M(active, "int8");
    M(lastActive, "int8");
    M(stopped, "int8");
    M(isAttacking, "int8");
#undef M
    addTailPadding(sizeof(cTarmol3GiantScriptNativeStruct));
}

IScriptEnvironment* cTarmol3GiantScript::createEnvironment()
{
    IScriptEnvironment* environment = cTarmol2Script::createEnvironment();
    if (auto* stmp = static_cast<tRecord*>(getRecord(environment)))
        std::snprintf(stmp->iniFileName, sizeof(stmp->iniFileName), "%s", INI_FILE);
    return environment;
}

void cTarmol3GiantScript::readIni(tRecord* stmp)
{
    auto* reader = createKernelObject<cConfigReader>(ClassID::CONFIG_READER);
    const bool loaded = reader && reader->load(stmp->iniFileName, false);
    cConfigReader* from = loaded ? reader : nullptr;
    stmp->speed = from ? from->getFloat("speed", 75.0f) : 75.0f;
    stmp->radius = from ? from->getFloat("radius", 19.0f) : 19.0f;
    stmp->dirChangeTimeMin = from ? from->getFloat("dirChangeTimeMin", 2.0f) : 2.0f;
    stmp->dirChangeTimeMax = from ? from->getFloat("dirChangeTimeMax", 4.0f) : 4.0f;
    stmp->attackTimeIntervalMin = from ? from->getFloat("attackTimeIntervalMin", 10.0f) : 10.0f;
    stmp->attackTimeIntervalMax = from ? from->getFloat("attackTimeIntervalMax", 20.0f) : 20.0f;
    mon::reloadAnimations(stmp, from);
    releaseKernelObject(reader);
}

void cTarmol3GiantScript::init(IScriptEnvironment* environment)
{
    static const char* method = "cTarmol3GiantScript::init";
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!KCHECK(MODULE_GAME, method, stmp != NULL)) return;
    KASSERT(MODULE_GAME, method, stmp->object != NULL);
    mon::placeAtStart(stmp, GIANT_Z, method);
    stmp->active = stmp->lastActive = 1;
    mon::attachSprite(stmp, method);
    readIni(stmp);
    stmp->attackTimer = mon::uniform(stmp->attackTimeIntervalMin, stmp->attackTimeIntervalMax);
}

void cTarmol3GiantScript::step(IScriptEnvironment* environment)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!KCHECK(MODULE_GAME, "cTarmol3GiantScript::step", stmp != NULL) || paused(stmp)) return;
    const float dt = mon::frameTime();
    attack(stmp, dt);
    walk(stmp, dt);
    animate(stmp, dt);
    // A giant that stands in the way of the line being drawn kills the player.
    if (stmp->active && !stmp->stopped && !timeStopped(stmp))
        tarmol3hazard::strike(mon::playerOf(stmp->levelScriptEnvironment), stmp->objPos[0], stmp->objPos[1],
                              stmp->radius);
}

void cTarmol3GiantScript::attack(tRecord* stmp, float dt)
{
    if (stmp->stopped || !stmp->active || timeStopped(stmp)) return;
    if (stmp->isAttacking) {
        if (stmp->activeFrameId >= mon::framesOf(stmp)) {
            stmp->attackTimer = mon::uniform(stmp->attackTimeIntervalMin, stmp->attackTimeIntervalMax);
            stmp->isAttacking = 0;
            chooseByDirection(stmp, "walk_");
        }
        return;
    }
    float pieces[MAX_PIECES];
    const uint32_t n = mon::splitFrameTime(dt, pieces, MAX_PIECES);
    for (uint32_t i = 0; i < n; ++i) stmp->attackTimer -= pieces[i];
    if (stmp->attackTimer < 0.0f) {
        stmp->activeFrameId = 0;
        stmp->animationTimer = 0.0f;
        chooseByDirection(stmp, "attack_");
        stmp->isAttacking = 1;
    }
}

void cTarmol3GiantScript::updateDirection(tRecord* stmp)
{
    const uint8_t direction = mon::compassOf(stmp->rot);
    if (direction == mon::NO_DIRECTION) {
        KASSERT_FAILED(MODULE_GAME, "cTarmol3GiantScript::updateDirection");
        return;
    }
    stmp->direction = direction;
    chooseByDirection(stmp, "walk_");
}

void cTarmol3GiantScript::walk(tRecord* stmp, float dt)
{
    if (stmp->stopped || !stmp->active || timeStopped(stmp) || stmp->isAttacking) return;
    ICaptureArea* area = mon::captureAreaOf(stmp->levelScriptEnvironment);
    float pieces[MAX_PIECES];
    const uint32_t n = mon::splitFrameTime(dt, pieces, MAX_PIECES);
    for (uint32_t i = 0; i < n; ++i) {
        const float piece = pieces[i];
        stmp->walkTimer -= piece;
        if (stmp->walkTimer < 0.0f) {
            stmp->walkTimer = mon::uniform(stmp->dirChangeTimeMin, stmp->dirChangeTimeMax);
            stmp->rot = float(krvRand() % 360) * mon::PI / 180.0f;
            updateDirection(stmp);
        }
        const float sx = std::cos(stmp->rot + mon::PI / 2.0f) * stmp->speed * piece;
        const float sy = std::sin(stmp->rot + mon::PI / 2.0f) * stmp->speed * piece;
        const Vector4 next(stmp->objPos[0] + sx, stmp->objPos[1] + sy, 0.0f, 0.0f);
        if (mon::nearEdge(area, next, stmp->radius)) {
            stmp->rot += float(krvRand() % 180 + 90) * mon::PI / 180.0f;
            if (stmp->rot > mon::TWO_PI) stmp->rot -= mon::TWO_PI;
            updateDirection(stmp);
            continue;
        }
        stmp->objPos[0] = next.x;
        stmp->objPos[1] = next.y;
    }
    placeAt(stmp);
}

void cTarmol3GiantScript::animate(tRecord* stmp, float dt)
{
    if (!stmp->active || timeStopped(stmp) || stmp->activeAnimationId >= stmp->nAnimations) return;
    const uint8_t fps = stmp->animationFps[stmp->activeAnimationId];
    if (!fps) return;
    const uint32_t frames = mon::framesOf(stmp);
    stmp->animationTimer += dt;
    const float frameTime = 1.0f / float(fps);
    while (stmp->animationTimer >= frameTime) {
        stmp->animationTimer -= frameTime;
        if (stmp->isAttacking) {
            if (stmp->activeFrameId < frames) ++stmp->activeFrameId;
        } else {
            stmp->activeFrameId = uint8_t((stmp->activeFrameId + 1) % frames);
        }
        mon::showFrame(stmp, true);
    }
}

int32_t cTarmol3GiantScript::callFunction(IScriptEnvironment* environment, const char* function, const char*)
{
    return mon::handlePlayerCapture(static_cast<tRecord*>(getRecord(environment)), function);
}

void cTarmol3GiantScript::exit(IScriptEnvironment* environment)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!KCHECK(MODULE_GAME, "cTarmol3GiantScript::exit", stmp != NULL)) return;
    mon::releaseSprite(stmp);
}
