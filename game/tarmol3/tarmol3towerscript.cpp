/*
 * Runs a fixed tower that fires one bullet at a time at the player while the player draws a
 * capture line. Its state lives in the record held by the script environment, which init prepares
 * and exit clears of a bullet still in flight. Each step moves the bullet first, then tests the
 * player against the tower itself, then counts down to the next shot. A capture message only
 * clears the active flag; a later step hides the object, and a bullet already fired flies on.
 */
#include "game/tarmol3/tarmol3towerscript.h"

#include <cmath>
#include <cstring>

#include "base/config/configreader.h"
#include "base/level/level.h"
#include "game/tarmol3/tarmol3hazards.h"
#include "game/tarmol3/tarmol3monstersprite.h"
#include "game/tarmol3/tarmol3playercontrolscript.h"
#include "implementation/base/iobject.h"
#include "implementation/base/irendercomponent.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/helpers.h"

namespace {
using tRecord = cTarmol3TowerScriptNativeStruct;
namespace mon = tarmol3monster;

constexpr float EDGE_HIT = 4.0f;

// The level is asked whether it still holds the instance before destroying it, since the stored
// pointer alone cannot tell. The pointer is cleared either way, which is what lets the tower fire
// again.
void removeBullet(tRecord* stmp)
{
    auto* level = dynamic_cast<cLevel*>(stmp->level);
    if (level && mon::levelHolds(level, stmp->bulletObject)) level->destroyInstance(stmp->bulletObject);
    stmp->bulletObject = nullptr;
}

} // namespace

// The type strings restate the array lengths of the struct, such as char[64] for the file name, so
// a change in the header has to be repeated here.
cTarmol3TowerScriptNativeStructDescription::cTarmol3TowerScriptNativeStructDescription()
{
#define M(field, type) NATIVE_STRUCT_MEMBER(cTarmol3TowerScriptNativeStruct, field, type)
    M(level, "ILevel*");
    M(levelScriptEnvironment, "IScriptEnvironment*");
    M(object, "IObject*");
    M(bulletObject, "IObject*");
    M(iniFileName, "char[64]");
    M(shootingTimer, "float");
    M(radius, "float");
    M(initPosition, "float[3]");
    M(bulletPos, "float[3]");
    M(bulletRot, "float");
    M(active, "int8");
    M(lastActive, "int8");
    M(isTargeted, "int8");
    M(padding, "int8[1]");
#undef M
    addTailPadding(sizeof(cTarmol3TowerScriptNativeStruct));
}

// The factor is 6 / 32767, so a draw of 16384 gives about 3 seconds.
float cTarmol3TowerScript::drawShootingTime()
{
    return float(krvRand()) * 0.00018311106f;
}

IScriptEnvironment* cTarmol3TowerScript::createEnvironment()
{
    IScriptEnvironment* environment = cTarmol2Script::createEnvironment();
    // The name has to be in the record before init loads the file. A name longer than 63
    // characters would be cut but still terminated.
    if (auto* stmp = static_cast<tRecord*>(getRecord(environment)))
        std::snprintf(stmp->iniFileName, sizeof(stmp->iniFileName), "%s", INI_FILE);
    return environment;
}

void cTarmol3TowerScript::init(IScriptEnvironment* environment)
{
    static const char* method = "cTarmol3TowerScript::init";
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!KCHECK(MODULE_GAME, method, stmp != NULL)) return;
    KASSERT(MODULE_GAME, method, stmp->object != NULL);
    if (stmp->level && stmp->object) stmp->level->showObject(stmp->object, 1);
    stmp->levelScriptEnvironment = mon::levelScriptEnvironmentOf(stmp->level);
    KASSERT(MODULE_GAME, method, stmp->levelScriptEnvironment != NULL);
    // The pair active 0 and lastActive 1 tells stepTower to hide the object, so both start at 1.
    stmp->active = stmp->lastActive = 1;
    stmp->isTargeted = 0;
    stmp->shootingTimer = drawShootingTime();
    // Set before the file is tried, so 16 stands when no reader can be made or the file does not
    // load.
    stmp->radius = 16.0f;
    if (auto* reader = createKernelObject<cConfigReader>(ClassID::CONFIG_READER)) {
        if (reader->load(stmp->iniFileName, false)) stmp->radius = reader->getFloat("radius", 16.0f);
        releaseKernelObject(reader);
    }
}

void cTarmol3TowerScript::step(IScriptEnvironment* environment)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!KCHECK(MODULE_GAME, "cTarmol3TowerScript::step", stmp != NULL)) return;
    stepTower(stmp, mon::frameTime());
}

void cTarmol3TowerScript::stepTower(tRecord* stmp, float dt)
{
    const cTarmol3GameScriptNativeStruct* game = mon::gameOf(stmp->levelScriptEnvironment);
    // A pause or stopped time freezes the bullet and the countdown alike, since nothing below
    // runs.
    if (game && (game->paused || game->timeStopped)) return;
    if (stmp->bulletObject) {
        // The speed is per second: a frame of 0.02 seconds moves the bullet 4 units along its
        // angle.
        const float x = stmp->bulletPos[0] + std::cos(stmp->bulletRot) * BULLET_SPEED * dt;
        const float y = stmp->bulletPos[1] + std::sin(stmp->bulletRot) * BULLET_SPEED * dt;
        const Vector4 next(x, y, stmp->initPosition[2] + 0.5f, 0.0f);
        stmp->bulletPos[0] = x;
        stmp->bulletPos[1] = y;
        // A bullet that reaches the player or the line being drawn kills the player.
        if (tarmol3hazard::strike(mon::playerOf(stmp->levelScriptEnvironment), x, y, EDGE_HIT) ||
            mon::nearEdge(mon::captureAreaOf(stmp->levelScriptEnvironment), next, EDGE_HIT) || x < 0.0f ||
            x > 1280.0f || y < 0.0f || y > 800.0f)
            removeBullet(stmp);
        else if (ITransform* transform = stmp->bulletObject->getTransform())
            transform->setPosition(next);
    }
    if (stmp->active) {
        cTarmol3PlayerControlScriptNativeStruct* player = mon::playerOf(stmp->levelScriptEnvironment);
        // A line drawn over a standing tower kills the player too.
        tarmol3hazard::strike(player, stmp->initPosition[0], stmp->initPosition[1], stmp->radius);
        if (player && player->isCapturing) {
            // The countdown goes on below zero while a bullet is in flight, so an overdue shot
            // leaves in the very step that removes the old bullet. If no bullet can be made, the
            // timer has still been drawn again and the tower tries after that delay.
            stmp->shootingTimer -= dt;
            auto* level = dynamic_cast<cLevel*>(stmp->level);
            if (stmp->shootingTimer < 0.0f && !stmp->bulletObject) {
                stmp->shootingTimer = drawShootingTime();
                stmp->bulletObject = level ? level->duplicateInstance(TARMOL3_BULLET_MODEL, "towerBullet") : nullptr;
                stmp->bulletPos[0] = stmp->initPosition[0];
                stmp->bulletPos[1] = stmp->initPosition[1];
                const float dx = player->objectPos[0] - stmp->initPosition[0];
                const float dy = player->objectPos[1] - stmp->initPosition[1];
                const float length = std::sqrt(dx * dx + dy * dy);
                // Rounding could push the quotient just past 1, where acos has no result, hence
                // the clamp. A player exactly on the tower gives length 0 and the angle 0.
                const float c = length > 0.0f ? clampFloat(dx / length, -1.0f, 1.0f) : 1.0f;
                stmp->bulletRot = std::acos(c);
                // acos covers only the half turn from 0 to pi, so a target with negative dy needs
                // the mirrored angle. With dx 0 and dy -10, acos gives pi/2 and the result is 3
                // pi/2, whose sine is -1.
                if (dy < 0.0f) stmp->bulletRot = mon::TWO_PI - stmp->bulletRot;
            }
        } else if (stmp->shootingTimer < 0.4f) {
            // A tower never fires the moment a line starts.
            stmp->shootingTimer = drawShootingTime();
        }
    } else if (stmp->lastActive) {
        // Clearing lastActive makes this happen once, not in every later step.
        if (stmp->level && stmp->object) stmp->level->hideObject(stmp->object, 1);
        stmp->lastActive = 0;
    }
}

// Returns 1 for the capture message even if the tower lies outside the area or is already
// inactive, and 0 for any other name, a null name or a missing record.
int32_t cTarmol3TowerScript::callFunction(IScriptEnvironment* environment, const char* function, const char*)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!stmp || !function || std::strcmp(function, "handlePlayerCapture") != 0) return 0;
    if (stmp->active && mon::insideCapture(mon::captureAreaOf(stmp->levelScriptEnvironment), stmp->initPosition[0],
                                           stmp->initPosition[1]))
        stmp->active = 0;
    return 1;
}

void cTarmol3TowerScript::exit(IScriptEnvironment* environment)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!KCHECK(MODULE_GAME, "cTarmol3TowerScript::exit", stmp != NULL)) return;
    removeBullet(stmp);
}
