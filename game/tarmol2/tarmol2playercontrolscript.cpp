/*
 * Manages the player's shared record: its layout by member name, the storage of its line points
 * and its state at the start of a level. The point array is allocated with the environment and
 * freed with it, while init only empties it. That lets init run again on the same environment
 * without a new allocation.
 */
#include "game/tarmol2/tarmol2playercontrolscript.h"

#include "implementation/base/iobject.h"
#include "implementation/script/iscriptcomponent.h"

namespace {
using tRecord = cTarmol2PlayerControlScriptNativeStruct;
} // namespace

// The entries follow the order of the struct's fields, and each type string has to fit the
// declared type. A new field needs an entry here as well; the closing padding is covered by the
// total size.
cTarmol2PlayerControlScriptNativeStructDescription::cTarmol2PlayerControlScriptNativeStructDescription()
{
#define M(field, type) NATIVE_STRUCT_MEMBER(cTarmol2PlayerControlScriptNativeStruct, field, type)
    M(cursor, "ICursor*");
    M(view, "IView*");
    M(camera, "ICamera*");
    M(mainRenderTarget, "IRenderTarget*");
    M(tutorialScriptComponent, "IScriptComponent*");
    M(gameScriptEnvironment, "IScriptEnvironment*");
    M(hudScriptEnvironment, "IScriptEnvironment*");
    M(object, "IObject*");
    M(capturingLineGeometry, "ILineGeometry*");
    M(capturingLinePointArray, "IScript::tArray");
    M(inputComponentIndex, "uint32");
    M(life, "uint32");
    M(score, "uint32");
    M(totalScoreOnLevelStart, "uint32");
    M(pixelTravelled, "uint32");
    M(playerCapturedState, "int32");
    M(keyEnter, "float");
    M(playerInvulnerableAfterDieTime, "float");
    M(initPosition, "float[3]");
    M(initRotation, "float[9]");
    M(objectPos, "float[3]");
    M(radius, "float");
    M(speed, "float");
    M(speedOverride, "float");
    M(maxSpeed, "float");
    M(mouseX, "int32");
    M(mouseY, "int32");
    M(prevMouseX, "int32");
    M(prevMouseY, "int32");
    M(waitForMouseButtonRelease, "uint8");
    M(lastMovedDir, "uint8");
    M(lastMouseButton0, "uint8");
    M(avatarId, "uint8");
    M(collisionWithLineEnabled, "bool");
    M(isCapturing, "uint8");
    M(isInvulnerable, "uint8");
    M(isFlying, "uint8");
    M(isOverObstacle, "uint8");
    M(updateCapturingLineGeometry, "uint8");
    M(collidedWithEnemy, "uint8");
#undef M
    addTailPadding(sizeof(cTarmol2PlayerControlScriptNativeStruct));
}

IScriptEnvironment* cTarmol2PlayerControlScript::createEnvironment()
{
    IScriptEnvironment* environment = cTarmol2Script::createEnvironment();
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!stmp) return environment;
    IScript::tArray::init(&stmp->capturingLinePointArray, MAX_LINE_POINTS);
    // NOT_MOVING is 4, so a zeroed record would not read as standing still.
    stmp->lastMovedDir = tRecord::NOT_MOVING;
    return environment;
}

void cTarmol2PlayerControlScript::destroyEnvironment(IScriptEnvironment* environment)
{
    // The array goes first, since the record is reached through the environment that is released
    // next.
    if (auto* stmp = static_cast<tRecord*>(getRecord(environment))) {
        IScript::tArray::freeArray(&stmp->capturingLinePointArray);
    }
    releaseKernelObject(environment);
}

void cTarmol2PlayerControlScript::init(IScriptEnvironment* environment)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!KCHECK(MODULE_GAME, "cTarmol2PlayerControlScript::init", stmp != NULL)) return;
    stmp->lastMovedDir = tRecord::NOT_MOVING;
    // Only the count is reset; the storage stays. Life, score and speed are left as they are.
    stmp->capturingLinePointArray.count = 0;
    stmp->isCapturing = 0;
    stmp->playerCapturedState = tRecord::CAPTURE_NONE;
}
