/*
 * Turns keys, joystick and mouse into the avatar's movement along the level edge and across the
 * field, and drives the line, sounds, animations, camera and death that follow from it. All state
 * is in one record: readPlayerInput chooses a direction, stepMoving copies the record into a
 * movement helper, runs it and copies the result back, and stepAnimations then acts on flags such
 * as collidedWithEnemy. The positions have separate roles: posX and posY are unrounded, alignedPos
 * is the grid position, and objectPos is where the drawn object stands while it catches up. The
 * point arrays belong to the environment and outlive init and exit, while the objects, sounds and
 * input bindings are made in init and given back in exit.
 */
#include "game/tarmol2/player/tarmol2playercontrolscript.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/config/configreader.h"
#include "base/level/level.h"
#include "base/resource/materialmanager.h"
#include "base/scene/polygon2d.h"
#include "base/scene/uvanim.h"
#include "game/common/optionalfield.h"
#include "game/common/tarmolcamera.h"
#include "game/common/tarmolcapturearea.h"
#include "game/tarmol2/objects/tarmol2objectkit.h"
#include "game/tarmol2/player/tarmol2playercontrolscriptinputcomponent.h"
#include "game/tarmol2/player/tarmol2playermovement.h"
#include "game/tarmol2/rules/tarmol2gamescript.h"
#include "implementation/base/icursor.h"
#include "implementation/base/igeometry.h"
#include "implementation/base/iobject.h"
#include "implementation/base/irendercomponent.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/iinput.h"
#include "implementation/kernel/keycodes.h"
#include "implementation/render/irender.h"
#include "implementation/render/irendertarget.h"
#include "implementation/script/iscriptcomponent.h"
#include "implementation/sound/isound.h"
#include "implementation/window/iview.h"
#include "kernel/kerneltimer.h"
#include "script/scriptsystem.h"
#include "sound/isoundinstance.h"

namespace {
using tRecord = cTarmol2PlayerControlScriptNativeStruct;
using M = tTarmol2PlayerMovement;

// Besides being the starting speed, this is the reference for the walk animation's pace and the
// walking sound's pitch, so changing it shifts both.
constexpr float BASE_SPEED = 110.0f;
constexpr float PLAYER_Z = 60.0f;
// The sheet's standing frame, and the frames a row of it holds before the
// first idle animation.
constexpr uint16_t STANDING_FRAME = 4;
constexpr uint16_t IDLE_ROW_FRAMES = 16;
// The ring lies below the avatar at 60 and the capturing line above it.
constexpr float RING_Z = 17.5f;
constexpr float LINE_Z = 85.1f;

IInput* input() { return kernelService<IInput>(ClassID::INPUT); }
ISound* sound() { return kernelService<ISound>(ClassID::SOUND); }

// Without a timer the elapsed time is 0, so timers stand still rather than jump.
float frameTime()
{
    auto* timer = kernelService<cWin32KernelTimer>(ClassID::KERNEL_TIMER);
    return timer ? timer->getDeltaSeconds() : 0.0f;
}

// Looks the rules up anew on each call and gives null when there is no environment, so callers
// test the result before they read it.
cTarmol2GameScriptNativeStruct* rulesOf(const tRecord* stmp)
{
    IScriptEnvironment* environment = stmp ? stmp->gameScriptEnvironment : nullptr;
    return optionalField<cTarmol2GameScriptNativeStruct>(environment, cTarmol2GameScript::RECORD_NAME);
}

// Finds a single member of the HUD's record by name. T has to match that member's real type, since
// a wrong one would read or write the wrong number of bytes.
template <typename T>
T* hudMember(const tRecord* stmp, const char* name)
{
    return optionalField<T>(stmp->hudScriptEnvironment, name);
}

void setAlpha(IObject* object, float alpha)
{
    if (!object) return;
    if (auto* render = static_cast<IRenderComponent*>(object->getComponent(OBJECT_RENDER_COMPONENT)))
        render->setAlpha(alpha);
}

void place(IObject* object, float x, float y, float z)
{
    if (object && object->getTransform()) object->getTransform()->setPosition(Vector4(x, y, z, 0.0f));
}

void showOn(ILevel* level, IObject* object, bool shown)
{
    if (!level || !object) return;
    if (shown)
        level->showObject(object, 1);
    else
        level->hideObject(object, 1);
}

// A flat scaling by s in x and y.
Matrix3 scaling(float s) { return Matrix3(Vector3(s, 0, 0), Vector3(0, s, 0), Vector3(0, 0, 1)); }

float clampUnit(float v) { return clampFloat(v, 0.0f, 1.0f); }

void pauseWalkingSound(tRecord* stmp)
{
    if (stmp->currLandType >= tRecord::NUM_LAND_TYPES) return;
    ISoundInstance* walking = stmp->walkingSound[stmp->currLandType];
    // The states as this file uses them: 0 is playing, 1 is stopped and 2 is paused. Pausing only
    // a playing sound keeps a stopped one stopped, so that stepMoving later starts it with play
    // and not by lifting a pause.
    if (walking && walking->getState() == 0) walking->pause(true);
}

IObject* makeOnLevel(ILevel* level, const char* file, const char* name)
{
    // duplicateInstance is reached through cLevel, so any other kind of level yields null, and the
    // users of these objects have to cope with that.
    auto* castleLevel = dynamic_cast<cLevel*>(level);
    return castleLevel ? castleLevel->duplicateInstance(file, name) : nullptr;
}

// While the level unloads it destroys its instances itself and no longer
// finds them by name: only an instance it still holds is destroyed here.
void destroyOnLevel(ILevel* level, IObject*& object, const char* name)
{
    // The name must be the one the instance was made with in makeOnLevel, or the lookup does not
    // match and the instance stays. The caller's pointer is cleared in either case, which lets a
    // later init make a new one.
    auto* castleLevel = dynamic_cast<cLevel*>(level);
    if (castleLevel && object && castleLevel->getInstanceByName(name) == object) castleLevel->destroyInstance(object);
    object = nullptr;
}

// Takes parallel arrays of polygons and point counts. Missing polygons and those with fewer than
// three points are skipped, so a level without swamps or water simply answers false.
bool insideAny(Vector4** polygons, const uint32_t* counts, uint32_t n, const Vector4& point)
{
    for (uint32_t i = 0; polygons && counts && i < n; ++i)
        if (polygons[i] && counts[i] >= 3 && pointInPolygon2D(point, polygons[i], counts[i], false)) return true;
    return false;
}

// The gates of the level answer whether one stands in the way of a move.
bool gateInTheWay(void* user, uint8_t kind, const Vector4& probe, const Vector4& target, bool moved)
{
    // The pointer went in as ILevel* through gateUser, so it has to come back out of void* as
    // ILevel* before the cast to cLevel; casting straight to cLevel could give a wrong address.
    auto* level = dynamic_cast<cLevel*>(static_cast<ILevel*>(user));
    auto* scripts = kernelService<cScriptSystem>(ClassID::SCRIPT_SYSTEM);
    if (!level || !scripts) return false;
    const char* name = kind == 0 ? "tarmol2GateScript" : "tarmol2GateDarkScript";
    char text[128];
    // A gate gets the move as text: probe (10, 20), target (10, 24) and moved give "10.000000,
    // 20.000000, 10.000000, 24.000000, isMoved=1".
    std::snprintf(text, sizeof(text), "%f, %f, %f, %f, isMoved=%d", double(probe.x), double(probe.y), double(target.x),
                  double(target.y), moved ? 1 : 0);
    // The first gate that answers 1 settles the question, and the gates after it are not asked.
    for (uint32_t i = 0, n = level->getNScriptComponent(name); i < n; ++i)
        if (scripts->callFunction(level->getScriptComponent(name, i), "isGateInTheWay", text) == 1) return true;
    return false;
}

} // namespace

cTarmol2PlayerControlScriptNativeStructDescription::cTarmol2PlayerControlScriptNativeStructDescription()
{
// Within this function M is a macro; the #undef at the end gives the name back to the movement
// alias used in the rest of the file. The type is plain text that nothing here checks against the
// struct, so a changed member needs its line changed too.
#define M(field, type) NATIVE_STRUCT_MEMBER(cTarmol2PlayerControlScriptNativeStruct, field, type)
    M(cursor, "ICursor*");
    M(view, "IView*");
    M(camera, "cTarmolCamera*");
    M(mainRenderTarget, "IRenderTarget *");
    M(tutorialScriptComponent, "IScriptComponent *");
    M(gameScriptEnvironment, "IScriptEnvironment *");
    M(hudScriptEnvironment, "IScriptEnvironment *");
    M(object, "IObject *");
    M(level, "ILevel *");
    M(capturingLineObject, "IObject *");
    M(capturingLineGeometry, "ILineGeometry *");
    M(deathAnimationObject, "IObject*");
    M(ringObject, "IObject*");
    M(destinationCursorObj, "IObject *");
    M(lineIntersectionSound, "ISoundInstance*");
    M(collisionSound, "ISoundInstance*");
    M(walkingSound, "ISoundInstance*[NUM_LAND_TYPES]");
    M(capturingLinePointArray, "IScript::tArray");
    M(pathPointArray, "IScript::tArray");
    M(currPathPoint, "uint32");
    M(inputComponentIndex, "uint32");
    M(life, "uint32");
    M(score, "uint32");
    M(totalScoreOnLevelStart, "uint32");
    M(pixelTravelled, "uint32");
    M(playerCapturedState, "ePlayerCaptureState");
    M(keyUp, "float");
    M(keyDown, "float");
    M(keyLeft, "float");
    M(keyRight, "float");
    M(keyEsc, "float");
    M(keyEnter, "float");
    M(keyRunning, "float");
    M(keyZoomIn, "float");
    M(keyZoomOut, "float");
    M(keyLookAround, "float");
    M(mouseButton0, "float");
    M(mouseButton1, "float");
    M(lastMouseButton0, "float");
    M(mouseX, "float");
    M(mouseY, "float");
    M(prevMouseX, "float");
    M(prevMouseY, "float");
    M(joyAxisX, "float");
    M(joyAxisY, "float");
    M(multitouch, "float[4]");
    M(playerInvulnerableAfterDieTime, "float");
    M(initPosition, "float[3]");
    M(initRotation, "float[9]");
    M(objectPos, "float[3]");
    M(prevPos, "float[2]");
    M(alignedPos, "float[2]");
    M(posX, "float");
    M(posY, "float");
    M(radius, "float");
    M(speed, "float");
    M(speedOverride, "float");
    M(maxSpeed, "float");
    M(runningModifier, "float");
    M(defaultRunningModifier, "float");
    M(prevMovedAmount, "float");
    M(movementSpeed, "float");
    M(waitAtCornerTimer, "float");
    M(capturingLineFlashTimer, "float");
    M(playerFlashTime, "float");
    M(cameraZoom, "float");
    M(cameraPosition, "float[2]");
    M(ringRotationTime, "float");
    M(ringAnimationDuration, "float");
    M(ringZoomDuration, "float");
    M(ringFadeDuration, "float");
    M(animationTimer, "float");
    M(animationFps, "float");
    M(idleTimer, "float");
    M(idleAnimFps, "float");
    M(idleTimerMin, "float");
    M(idleTimerMax, "float");
    M(idleAfter, "float");
    M(prevLineIntersectionPoint, "int32[2]");
    M(prevCollisionPoint, "int32[2]");
    M(mouseControlState, "int32");
    M(movingDir, "uint8");
    M(forceDir, "uint8");
    M(prevMovingDir, "uint8");
    M(lastMovedDir, "uint8");
    M(overrideDirection, "uint8");
    M(waitForMouseButtonRelease, "uint8");
    M(avatarId, "uint8");
    M(collisionWithLineEnabled, "bool");
    M(isCapturing, "uint8");
    M(isInvulnerable, "uint8");
    M(isFlying, "uint8");
    M(isOverObstacle, "uint8");
    M(updateCapturingLineGeometry, "uint8");
    M(collidedWithEnemy, "uint8");
    M(wasDeathAnimationFinished, "bool");
    M(isCapturingLineFlashInc, "uint8");
    M(isPlayerFlashIncreasing, "uint8");
    M(currLandType, "uint8");
    M(ringCounter, "uint8");
    M(ringAnimationCount, "uint8");
    M(multipleSoundsEnabled, "bool");
    M(animationFramesX, "uint8");
    M(animationFramesY, "uint8");
    M(nIdleAnims, "uint8");
    M(idleAnimId, "uint8");
    M(activeFrameId, "uint16");
#undef M
    // Passes the full struct size, so that alignment bytes after the last member can be accounted
    // for.
    addTailPadding(sizeof(cTarmol2PlayerControlScriptNativeStruct));
}

// The allocation does not throw, so inputComponent may be null and each use tests it. There is one
// component per script object, not one per environment, and it writes into the record that
// bindKeymap last bound it to.
cTarmol2PlayerControlScript::cTarmol2PlayerControlScript()
    : cTarmol2Script("cTarmol2PlayerControlScript", RECORD_NAME),
      inputComponent(new (std::nothrow) cTarmol2PlayerControlScriptInputComponent())
{
}

cTarmol2PlayerControlScript::~cTarmol2PlayerControlScript() { delete inputComponent; }

// Both point arrays are allocated here, once per environment. init and exit only set their counts
// back to 0, so the same environment can be started again without allocating. If there is no
// record, the environment is returned as it is.
IScriptEnvironment* cTarmol2PlayerControlScript::createEnvironment()
{
    IScriptEnvironment* environment = cTarmol2Script::createEnvironment();
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!stmp) return environment;
    IScript::tArray::init(&stmp->capturingLinePointArray, MAX_LINE_POINTS);
    IScript::tArray::init(&stmp->pathPointArray, MAX_LINE_POINTS);
    stmp->lastMovedDir = tRecord::NOT_MOVING;
    return environment;
}

// The arrays are freed before the environment is released, because the record that holds their
// pointers is reached through it.
void cTarmol2PlayerControlScript::destroyEnvironment(IScriptEnvironment* environment)
{
    if (auto* stmp = static_cast<tRecord*>(getRecord(environment))) {
        IScript::tArray::freeArray(&stmp->capturingLinePointArray);
        IScript::tArray::freeArray(&stmp->pathPointArray);
    }
    releaseKernelObject(environment);
}

void cTarmol2PlayerControlScript::bindKeymap(tRecord* stmp)
{
    if (!inputComponent) return;
    struct tBinding {
        uint16_t code;
        float* field;
    };
    // Several codes may share one field: keyUp is fed from five of them. The addresses point
    // straight into the record, so the bindings must be undone before the record goes away, which
    // exit does with unbindAll.
    const tBinding BINDINGS[] = {
        {KeyCode::MOUSE_X, &stmp->mouseX},
        {KeyCode::MOUSE_Y, &stmp->mouseY},
        {KeyCode::MOUSE_LEFT, &stmp->mouseButton0},
        {KeyCode::MOUSE_RIGHT, &stmp->mouseButton1},
        {KEY_UPARROW, &stmp->keyUp},
        {KEY_W, &stmp->keyUp},
        {KeyCode::JOY_POV_NORTH, &stmp->keyUp},
        {480, &stmp->keyUp},
        {457, &stmp->keyUp},
        {KEY_DOWNARROW, &stmp->keyDown},
        {KEY_S, &stmp->keyDown},
        {KeyCode::JOY_POV_SOUTH, &stmp->keyDown},
        {482, &stmp->keyDown},
        {455, &stmp->keyDown},
        {KEY_LEFTARROW, &stmp->keyLeft},
        {KEY_A, &stmp->keyLeft},
        {KeyCode::JOY_POV_WEST, &stmp->keyLeft},
        {483, &stmp->keyLeft},
        {454, &stmp->keyLeft},
        {KEY_RIGHTARROW, &stmp->keyRight},
        {KEY_D, &stmp->keyRight},
        {KeyCode::JOY_POV_EAST, &stmp->keyRight},
        {481, &stmp->keyRight},
        {456, &stmp->keyRight},
        {KEY_ESCAPE, &stmp->keyEsc},
        {401, &stmp->keyEsc},
        {479, &stmp->keyEsc},
        {KEY_LCONTROL, &stmp->keyRunning},
        {KEY_RCONTROL, &stmp->keyRunning},
        {406, &stmp->keyRunning},
        {407, &stmp->keyRunning},
        {486, &stmp->keyRunning},
        {488, &stmp->keyRunning},
        {467, &stmp->keyRunning},
        {466, &stmp->keyRunning},
        {KEY_RETURN, &stmp->keyEnter},
        {KEY_NUMPADENTER, &stmp->keyEnter},
        {300, &stmp->joyAxisX},
        {490, &stmp->joyAxisX},
        {301, &stmp->joyAxisY},
        {491, &stmp->joyAxisY},
        {485, &stmp->keyZoomIn},
        {484, &stmp->keyZoomOut},
        {489, &stmp->keyLookAround},
        {600, &stmp->multitouch[0]},
        {601, &stmp->multitouch[1]},
        {602, &stmp->multitouch[2]},
        {603, &stmp->multitouch[3]},
    };
    for (const tBinding& b : BINDINGS) inputComponent->bind(b.code, b.field);
}

// The first block stands when the reader or the file is missing; when the file loads, the same
// defaults back up single missing keys. The animation fields have no values in the first block, so
// without a file they keep what the record already held. avatarId must be set beforehand, since it
// is part of the keys.
void cTarmol2PlayerControlScript::readPlayerConfig(tRecord* stmp)
{
    stmp->ringAnimationCount = 2;
    stmp->ringAnimationDuration = 2.0f;
    stmp->ringFadeDuration = 1.0f;
    stmp->ringZoomDuration = 1.0f;
    stmp->defaultRunningModifier = 2.0f;
    stmp->radius = 10.0f;
    auto* reader = createKernelObject<cConfigReader>(ClassID::CONFIG_READER);
    if (!reader) return;
    if (reader->load("ini/config/player.ini", false)) {
        stmp->ringAnimationCount = uint8_t(reader->getInt("ringAnimationCount", 2));
        stmp->ringAnimationDuration = reader->getFloat("ringAnimationDuration", 2.0f);
        stmp->ringFadeDuration = reader->getFloat("ringFadeDuration", 1.0f);
        stmp->ringZoomDuration = reader->getFloat("ringZoomDuration", 1.0f);
        stmp->defaultRunningModifier = reader->getFloat("runningModifier", 2.0f);
        stmp->radius = reader->getFloat("radius", 10.0f);
        // Each avatar has its own sheet, so its keys carry its number.
        auto key = [stmp](const char* pattern) {
            // The buffer is shared by all calls, so a key has to be used before the next one is
            // made; that is why each read takes just one. Avatar 2 turns "animation%02uFps" into
            // "animation02Fps".
            static char text[32];
            std::snprintf(text, sizeof(text), pattern, unsigned(stmp->avatarId));
            return text;
        };
        // Clamped before the cast to eight bits, since a value such as 300 would otherwise wrap to
        // 44.
        stmp->animationFramesX = uint8_t(std::clamp(reader->getInt(key("animation%02uFramesX"), 0), 0, 255));
        stmp->animationFramesY = uint8_t(std::clamp(reader->getInt(key("animation%02uFramesY"), 0), 0, 255));
        stmp->animationFps = reader->getFloat(key("animation%02uFps"), 0.0f);
        stmp->nIdleAnims = uint8_t(std::clamp(reader->getInt(key("nIdleAnims%02u"), 0), 0, 255));
        stmp->idleAnimFps = reader->getFloat(key("idleAnim%02uFps"), 0.0f);
        stmp->idleTimerMin = reader->getFloat(key("idleTimer%02uMin"), 0.0f);
        stmp->idleTimerMax = reader->getFloat(key("idleTimer%02uMax"), 0.0f);
    }
    releaseKernelObject(reader);
}

// Expects the level, object, render target, avatarId and initPosition to be in the record. The
// order matters in places: the line is emptied before the avatar is placed, and the settings are
// read before the idle wait is drawn from them.
void cTarmol2PlayerControlScript::init(IScriptEnvironment* environment)
{
    static const char* method = "cTarmol2PlayerControlScript::init";
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!KCHECK(MODULE_GAME, method, stmp != NULL)) return;
    // 0.5 is the centre of an axis. Left at 0, an axis would read as (0 - 0.5) * 2 = -1, a full
    // push, and the avatar would walk off by itself.
    stmp->joyAxisX = stmp->joyAxisY = 0.5f;
    bindKeymap(stmp);
    if (IInput* in = input(); in && inputComponent) {
        stmp->inputComponentIndex = in->registerInputComponent(inputComponent, 0);
        in->setActiveInputComponent(0, uint8_t(stmp->inputComponentIndex));
    }
    KASSERT(MODULE_GAME, method, stmp->object != NULL);
    // objectPos follows the object's world position from here on.
    if (stmp->object && stmp->object->getTransform())
        stmp->object->getTransform()->registerUpdatePointer(stmp->objectPos, UPDATE_WORLD_POSITION_FLOATS);
    // A position of exactly (0, 0) is taken as not set yet, and the starting position from the
    // record is used instead.
    if (stmp->objectPos[0] == 0.0f && stmp->objectPos[1] == 0.0f)
        std::memcpy(stmp->objectPos, stmp->initPosition, sizeof(stmp->objectPos));
    // Must be cleared before setPlayerPosition: with no line in progress it writes the position to
    // slot 0, where the next line begins.
    stmp->isCapturing = 0;
    stmp->capturingLinePointArray.count = 0;
    setPlayerPosition(stmp, stmp->objectPos[0], stmp->objectPos[1]);
    stmp->speed = BASE_SPEED;
    stmp->movingDir = stmp->prevMovingDir = stmp->lastMovedDir = stmp->overrideDirection = M::NONE;
    stmp->prevMovedAmount = 0.0f;
    stmp->ringRotationTime = 0.0f;
    stmp->ringCounter = 0;
    stmp->lastMouseButton0 = 0.0f;
    stmp->runningModifier = 1.0f;
    stmp->playerCapturedState = tRecord::CAPTURE_NONE;
    for (int i = 0; i < 2; ++i) stmp->prevLineIntersectionPoint[i] = stmp->prevCollisionPoint[i] = 0;

    // The capturing line draws in front of the field and the avatar.
    if (!stmp->capturingLineGeometry) {
        // Made only if absent. exit sets the pointer back to null, so a restart makes a new
        // geometry, while a second init without an exit keeps the one it has.
        stmp->capturingLineGeometry = static_cast<ILineGeometry*>(getKernelObject(ClassID::LINE_GEOMETRY));
        if (stmp->capturingLineGeometry) {
            stmp->capturingLineGeometry->setLineWidth(2.0f);
            stmp->capturingLineGeometry->setLineNormal(Vector4(0, 0, 1, 0));
        }
    }
    if (!stmp->capturingLineObject)
        stmp->capturingLineObject =
            createTarmol2DrawnObject(stmp->mainRenderTarget, "line_capture", stmp->capturingLineGeometry, LINE_Z);

    if (!stmp->deathAnimationObject)
        stmp->deathAnimationObject =
            makeOnLevel(stmp->level, "/Common/playerDeathAnimation/playerDeathAnimation.kmf", "playerDeathAnimation");
    showOn(stmp->level, stmp->deathAnimationObject, false);
    if (!stmp->ringObject) stmp->ringObject = makeOnLevel(stmp->level, "/characters/player/player_ring.kmf", "playerRing");
    if (stmp->ringObject) {
        showOn(stmp->level, stmp->ringObject, true);
        place(stmp->ringObject, stmp->objectPos[0], stmp->objectPos[1], RING_Z);
        // Size 2 and alpha 0 are what stepStartRing computes for time 0, so the ring does not jump
        // on its first step.
        if (ITransform* t = stmp->ringObject->getTransform()) t->setRotation(scaling(2.0f));
        setAlpha(stmp->ringObject, 0.0f);
    }
    if (!stmp->destinationCursorObj)
        stmp->destinationCursorObj =
            makeOnLevel(stmp->level, "/Common/destination_cursor/destination_cursor", "playerCursor");
    showOn(stmp->level, stmp->destinationCursorObj, false);

    if (ISound* sounds = sound()) {
        stmp->lineIntersectionSound = sounds->createSoundInstance("lineIntersection");
        stmp->collisionSound = sounds->createSoundInstance("wallCollision");
        // Avatar 1 gets no walking sound and avatar 2 a single one. The others get one per land,
        // and their slots 0, 1 and 2 match the ground, water and swamp values that
        // getTerrainSpeedFactor writes to currLandType.
        if (stmp->avatarId == 1) {
            stmp->multipleSoundsEnabled = false;
        } else if (stmp->avatarId == 2) {
            stmp->walkingSound[0] = sounds->createSoundInstance("tank");
            stmp->multipleSoundsEnabled = false;
        } else {
            stmp->walkingSound[0] = sounds->createSoundInstance("walk_ground");
            stmp->walkingSound[1] = sounds->createSoundInstance("walk_water");
            stmp->walkingSound[2] = sounds->createSoundInstance("walk_swamp");
            stmp->multipleSoundsEnabled = true;
        }
    }
    // Comes before drawIdleWait, which needs the idle limits, and before the ring's total duration
    // is worked out from its two parts.
    readPlayerConfig(stmp);
    stmp->activeFrameId = STANDING_FRAME;
    stmp->animationTimer = stmp->idleTimer = 0.0f;
    tarmol2ShowFrame(stmp->object, STANDING_FRAME);
    drawIdleWait(stmp);
    // Replaces the duration read from the file with the sum of both phases. stepStartRing relies
    // on this: with a different total, the ring's size would jump where the phases meet.
    stmp->ringAnimationDuration = stmp->ringFadeDuration + stmp->ringZoomDuration;
    // None of the values 0 to 2 that getTerrainSpeedFactor sets, so the first land found counts as
    // a change.
    stmp->currLandType = 3;
    stmp->cameraZoom = 1.0f;
    // The middle of the 1280 by 800 field, and the only position that stepCamera allows at zoom 1.
    stmp->cameraPosition[0] = 640.0f;
    stmp->cameraPosition[1] = 400.0f;
    stmp->forceDir = M::NONE;
    // True here means that no death is being played, so the first collision starts the animation
    // rather than waiting for one to end.
    stmp->wasDeathAnimationFinished = true;
}

// Undoes init in an order that leaves nothing pointing into the record: the input bindings and the
// transform's update pointer go first, then the objects and sounds.
void cTarmol2PlayerControlScript::exit(IScriptEnvironment* environment)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!KCHECK(MODULE_GAME, "cTarmol2PlayerControlScript::exit", stmp != NULL)) return;
    if (IInput* in = input(); in && inputComponent) in->unregisterInputComponent(inputComponent, 0);
    // The bindings hold addresses of fields in this record, so input arriving later would write
    // into memory that may be gone.
    if (inputComponent) inputComponent->unbindAll();
    stmp->inputComponentIndex = 255;
    // The transform writes the world position through this pointer whenever it updates, so it too
    // must be cut before the record can be freed.
    if (stmp->object && stmp->object->getTransform()) stmp->object->getTransform()->unRegisterUpdatePointer(stmp->objectPos);
    // Keeps the last position in prevPos, since objectPos is no longer updated from here on.
    stmp->prevPos[0] = stmp->objectPos[0];
    stmp->prevPos[1] = stmp->objectPos[1];
    releaseTarmol2DrawnObject(stmp->mainRenderTarget, stmp->capturingLineObject);
    stmp->capturingLineObject = nullptr;
    // The renderer lets go of the geometry before it is released, so that it does not hold on to a
    // dead object.
    if (stmp->capturingLineGeometry)
        if (auto* renderer = kernelService<IRender>(ClassID::RENDER)) renderer->unbindGeometry(stmp->capturingLineGeometry);
    releaseKernelObject(stmp->capturingLineGeometry);
    stmp->capturingLineGeometry = nullptr;
    destroyOnLevel(stmp->level, stmp->deathAnimationObject, "playerDeathAnimation");
    destroyOnLevel(stmp->level, stmp->ringObject, "playerRing");
    destroyOnLevel(stmp->level, stmp->destinationCursorObj, "playerCursor");
    if (ISound* sounds = sound()) {
        for (ISoundInstance*& s : stmp->walkingSound)
            if (s) sounds->releaseSoundInstance(s);
        if (stmp->lineIntersectionSound) sounds->releaseSoundInstance(stmp->lineIntersectionSound);
        if (stmp->collisionSound) sounds->releaseSoundInstance(stmp->collisionSound);
    }
    // Cleared even without a sound service, so that no old pointer is left for pauseWalkingSound
    // to follow.
    for (ISoundInstance*& s : stmp->walkingSound) s = nullptr;
    stmp->lineIntersectionSound = stmp->collisionSound = nullptr;
    stmp->capturingLinePointArray.count = 0;
    stmp->pathPointArray.count = 0;
}

// Returns 1 for a known function name even if there was nothing to do or the text could not be
// read, and 0 for anything else.
int32_t cTarmol2PlayerControlScript::callFunction(IScriptEnvironment* environment, const char* function,
                                                  const char* text)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!stmp || !function) return 0;
    if (std::strcmp(function, "cancelDeathAnimation") == 0) {
        // Breaks off a running death without taking a life or moving the avatar back, unlike the
        // regular end in stepAnimations.
        if (stmp->collidedWithEnemy) {
            showOn(stmp->level, stmp->deathAnimationObject, false);
            showOn(stmp->level, stmp->object, true);
            stmp->collidedWithEnemy = 0;
            stmp->wasDeathAnimationFinished = true;
            if (cUvAnimComponent* death = tarmol2UvOf(stmp->deathAnimationObject)) death->stopAnimation();
        }
        return 1;
    }
    if (std::strcmp(function, "setPlayerPos") == 0) {
        float x = 0.0f, y = 0.0f;
        // Expects two numbers with a comma, such as "640, 17.5". If either is missing, the avatar
        // stays where it is and the line is kept.
        if (text && std::sscanf(text, "%f, %f", &x, &y) == 2) {
            setPlayerPosition(stmp, x, y);
            resetCapturingLine(stmp);
        }
        return 1;
    }
    return 0;
}

// Puts the avatar somewhere at once, without the catching up that stepMoving does. posX and posY
// keep the exact values; the object, objectPos and alignedPos get the rounded ones. Clearing both
// directions makes the next move start afresh instead of counting as a turn.
void cTarmol2PlayerControlScript::setPlayerPosition(tRecord* stmp, float x, float y)
{
    stmp->prevPos[0] = stmp->posX = x;
    stmp->prevPos[1] = stmp->posY = y;
    const float rx = roundToNearest(x), ry = roundToNearest(y);
    place(stmp->object, rx, ry, PLAYER_Z);
    stmp->objectPos[0] = rx;
    stmp->objectPos[1] = ry;
    stmp->objectPos[2] = PLAYER_Z;
    stmp->alignedPos[0] = rx;
    stmp->alignedPos[1] = ry;
    auto* line = static_cast<Vector4*>(stmp->capturingLinePointArray.data);
    if (line) {
        // The array holds count fixed points and, in the slot after them, the live end that
        // follows the avatar, so count + 1 slots are in use during a capture. With no line in
        // progress the position goes to slot 0 as the start of the next one.
        const uint32_t at = stmp->isCapturing ? stmp->capturingLinePointArray.count : 0;
        line[at] = Vector4(rx, ry, PLAYER_Z, 0.0f);
        if (stmp->isCapturing) stmp->updateCapturingLineGeometry = 1;
    }
    stmp->lastMovedDir = M::NONE;
    stmp->prevMovingDir = M::NONE;
}

// Drops the line and any planned walk but does not move the avatar. Callers that also move it call
// setPlayerPosition first, because the pointer is put back over alignedPos here.
void cTarmol2PlayerControlScript::resetCapturingLine(tRecord* stmp)
{
    stmp->isCapturing = 0;
    stmp->capturingLinePointArray.count = 0;
    stmp->pathPointArray.count = 0;
    if (stmp->capturingLineGeometry) stmp->capturingLineGeometry->clear();
    stmp->updateCapturingLineGeometry = 0;
    stmp->movingDir = stmp->forceDir = M::NONE;
    // Mouse steering ends with the line. The mouse has to be let go before the pointer can be
    // placed over the avatar.
    if (stmp->mouseControlState) {
        if (IInput* in = input()) in->releaseMouse();
        putCursorOverAvatar(stmp);
        stmp->mouseControlState = 0;
    }
}

// Goes from world to screen to mouse coordinates, the reverse of the way planPathToMouse takes.
void cTarmol2PlayerControlScript::putCursorOverAvatar(tRecord* stmp)
{
    // The pointer comes back where the avatar is, so the next drag starts from it.
    if (stmp->cursor) stmp->cursor->setCursorState(1);
    IInput* in = input();
    if (!in || !stmp->mainRenderTarget || !stmp->view) return;
    Vector4 point(stmp->alignedPos[0], stmp->alignedPos[1], PLAYER_Z, 1.0f);
    stmp->mainRenderTarget->worldToScreen(&point);
    float mouse[2] = {point.x, point.y};
    stmp->view->transformScreenToMousePosition(mouse);
    // Casting an infinite or undefined float to an integer has no defined result, so the pointer
    // is left alone in that case.
    if (std::isfinite(mouse[0]) && std::isfinite(mouse[1])) in->setCursorPosition(int32_t(mouse[0]), int32_t(mouse[1]));
}

void cTarmol2PlayerControlScript::rebuildLineGeometry(tRecord* stmp)
{
    // Cleared before the early return, so a missing geometry does not bring this back on every
    // step.
    stmp->updateCapturingLineGeometry = 0;
    ILineGeometry* geometry = stmp->capturingLineGeometry;
    const auto* line = static_cast<const Vector4*>(stmp->capturingLinePointArray.data);
    if (!geometry || !line) return;
    geometry->clear();
    // While a capture is pending the live end already sits on the closing point.
    const uint32_t last = stmp->capturingLinePointArray.count - (stmp->playerCapturedState != 0 ? 1 : 0);
    // With a capture pending and four points, this draws 0-1, 1-2 and 2-3 and stops at the closing
    // point. The count is tested as well because with no points the unsigned subtraction above
    // would wrap to a huge number.
    for (uint32_t i = 0; stmp->capturingLinePointArray.count && i < last; ++i) geometry->addLine(line[i], line[i + 1]);
    if (stmp->playerCapturedState == 0 && stmp->capturingLinePointArray.count)
        geometry->addLine(line[stmp->capturingLinePointArray.count - 1], line[stmp->capturingLinePointArray.count]);
}

// Gives the share of the speed the land allows, and as a side effect sets the land type for the
// walking sound and tells the tutorial. The order decides where areas overlap: swamp comes before
// castle, castle before water, and plain ground is what remains. Without rules the speed is
// unchanged.
float cTarmol2PlayerControlScript::getTerrainSpeedFactor(tRecord* stmp, float x, float y)
{
    const cTarmol2GameScriptNativeStruct* rules = rulesOf(stmp);
    if (!rules) return 1.0f;
    const Vector4 point(x, y, 0.0f, 0.0f);
    const uint8_t t = rules->currTerritory;
    // These territories slow the avatar less inside castles, 0.7 against 0.5, and change the sound
    // used over water.
    const bool orc = t == 8 || t == 10 || t == 12 || t == 14;
    // Called again on each step spent in the area, not just on entering it, so the tutorial has to
    // cope with repeats.
    auto tell = [stmp](const char* what) {
        if (!stmp->tutorialScriptComponent) return;
        if (auto* scripts = kernelService<cScriptSystem>(ClassID::SCRIPT_SYSTEM))
            scripts->callFunction(stmp->tutorialScriptComponent, what, nullptr);
    };
    if (insideAny(rules->swampPoints, rules->nSwampPoints, rules->nSwamps, point)) {
        // Avatars without a sound per land keep their land type, so walking across areas does not
        // switch sounds for them.
        if (stmp->multipleSoundsEnabled) stmp->currLandType = 2;
        tell("steppedIntoSwamp");
        return 0.5f;
    }
    // The castle test applies to territory 8 and to those from 10 up; 9 and lower skip it. This
    // case leaves currLandType alone, so the last walking sound goes on inside a castle.
    if ((t == 8 || t > 9) && insideAny(rules->castlePoints, rules->nCastlePoints, rules->nCastles, point))
        return orc ? 0.7f : 0.5f;
    if (insideAny(rules->waterPoints, rules->nWaterPoints, rules->nWaters, point)) {
        // Over water the land type is 1, except that in an orc territory it is 0 while a line is
        // being drawn, which keeps the ground sound.
        if (stmp->multipleSoundsEnabled) stmp->currLandType = stmp->isCapturing && orc ? 0 : 1;
        tell("steppedIntoWater");
        return 0.7f;
    }
    if (stmp->multipleSoundsEnabled) stmp->currLandType = 0;
    return 1.0f;
}

// Works out this step's direction from the keys first, then the joystick, then the mouse. It also
// handles running, Escape, the camera and clicks that plan a walk. It runs only while no capture
// is pending.
void cTarmol2PlayerControlScript::readPlayerInput(tRecord* stmp, float dt)
{
    // Starts from no direction, so the avatar stops unless something below asks for a move or a
    // planned walk carries it on.
    stmp->movingDir = M::NONE;
    // While looking around, the same keys move the camera in stepCamera and must not steer the
    // avatar too. Otherwise the first key found wins, in the order left, right, up, down, so there
    // are no diagonal moves.
    if (stmp->keyLookAround == 0.0f) {
        if (stmp->keyLeft != 0.0f)
            stmp->movingDir = M::LEFT;
        else if (stmp->keyRight != 0.0f)
            stmp->movingDir = M::RIGHT;
        else if (stmp->keyUp != 0.0f)
            stmp->movingDir = M::UP;
        else if (stmp->keyDown != 0.0f)
            stmp->movingDir = M::DOWN;
        else {
            // Maps 0 to 1 onto -1 to 1. An axis at 0.85 gives 0.7 and steers; at 0.75 it gives
            // 0.5, which is under the limit of 0.6. The stronger axis wins and a tie goes to the
            // horizontal one.
            const float ax = (stmp->joyAxisX - 0.5f) * 2.0f, ay = (stmp->joyAxisY - 0.5f) * 2.0f;
            if (std::fabs(ax) >= std::fabs(ay) && std::fabs(ax) > 0.6f)
                stmp->movingDir = ax < 0.0f ? M::LEFT : M::RIGHT;
            else if (std::fabs(ay) > std::fabs(ax) && std::fabs(ay) > 0.6f)
                stmp->movingDir = ay < 0.0f ? M::UP : M::DOWN;
        }
    }
    // Must run before the keys are cleared further down, since it reads them itself.
    stepCamera(stmp, dt);
    // A key or the right button ends a walk along the edge.
    if (stmp->movingDir != M::NONE || stmp->mouseButton1 != 0.0f) stmp->currPathPoint = stmp->pathPointArray.count;
    if (stmp->movingDir != M::NONE && stmp->cursor) stmp->cursor->setCursorState(0);
    stmp->runningModifier = 1.0f;
    // Running works only off the line. keyRunning blends between walking and the full modifier:
    // with a modifier of 2, a value of 0.5 gives 1.5 and a full press gives 2.
    if (!stmp->isCapturing) stmp->runningModifier = (stmp->defaultRunningModifier - 1.0f) * stmp->keyRunning + 1.0f;
    if (stmp->keyEsc != 0.0f) {
        // The pause takes hold on the next step; the rest of this one still runs. The HUD members
        // are looked up by name and skipped if they are not there.
        if (cTarmol2GameScriptNativeStruct* rules = rulesOf(stmp)) rules->paused = 1;
        if (auto* visible = hudMember<int8_t>(stmp, "visible")) *visible = 1;
        if (auto* dialog = hudMember<uint8_t>(stmp, "dialogType")) *dialog = 1;
    }
    // The keys count for one step and must be written again to count in the next. The mouse and
    // joystick fields keep their values, because they hold positions rather than presses.
    stmp->keyUp = stmp->keyDown = stmp->keyLeft = stmp->keyRight = stmp->keyEsc = stmp->keyRunning = 0.0f;
    stmp->keyZoomIn = stmp->keyZoomOut = stmp->keyLookAround = 0.0f;

    // Mouse steering: a drag with the left button held steers by its larger delta.
    const int16_t dx = int16_t(stmp->mouseX - stmp->prevMouseX), dy = int16_t(stmp->mouseY - stmp->prevMouseY);
    if ((dx || dy) && stmp->cursor) stmp->cursor->setCursorState(1);
    // State 1 is mouse steering. Once a line has begun it goes on without the button, so letting
    // go in mid-field does not end it.
    if (stmp->mouseControlState == 1) {
        if (stmp->mouseButton0 != 0.0f || stmp->isCapturing) {
            stmp->waitForMouseButtonRelease = 1;
            if (stmp->cursor) stmp->cursor->setCursorState(0);
            if (IInput* in = input()) in->captureMouse();
            // Movements of a single unit are treated as jitter and do not steer.
            if (std::abs(dx) > 1 || std::abs(dy) > 1) {
                const bool horizontal = std::abs(dx) >= std::abs(dy);
                uint8_t wanted = horizontal ? (dx >= 0 ? M::RIGHT : M::LEFT) : (dy >= 0 ? M::DOWN : M::UP);
                const bool small = horizontal ? std::abs(dx) <= 5 : std::abs(dy) <= 5;
                // A turn needs a clear movement of more than 5. While moving right, a delta of (2,
                // -4) points up but is too small, so the avatar goes on right; (2, -8) turns it
                // up.
                if (stmp->prevMovingDir != M::NONE && stmp->prevMovingDir != wanted && small) wanted = stmp->prevMovingDir;
                stmp->movingDir = wanted;
            }
            // Holding the button with the mouse at rest keeps the avatar going the way it went
            // before.
            if (stmp->mouseButton0 != 0.0f && stmp->movingDir == M::NONE) stmp->movingDir = stmp->prevMovingDir;
        } else {
            if (IInput* in = input()) in->releaseMouse();
            stmp->mouseControlState = 0;
            putCursorOverAvatar(stmp);
        }
    } else if (!stmp->isCapturing && stmp->mouseButton0 != 0.0f && stmp->lastMouseButton0 == 0.0f) {
        // A click walks the avatar along the edge to the point nearest it.
        planPathToMouse(stmp);
    } else if (!stmp->isCapturing && !stmp->waitForMouseButtonRelease && stmp->mouseButton0 != 0.0f &&
               stmp->currPathPoint >= stmp->pathPointArray.count && (std::abs(dx) > 1 || std::abs(dy) > 1)) {
        // Begins mouse steering. It takes a held button and a real movement, with no line in
        // progress and no planned walk left, so a plain click or a walk to a clicked point is not
        // mistaken for a drag.
        if (stmp->cursor) stmp->cursor->setCursorState(0);
        if (IInput* in = input()) in->captureMouse();
        // Snaps the avatar to its grid position and clears the previous direction, so that the
        // rule against small turns does not hold back the first movement of the drag.
        setPlayerPosition(stmp, stmp->alignedPos[0], stmp->alignedPos[1]);
        stmp->mouseControlState = 1;
    }
    stmp->prevMouseX = stmp->mouseX;
    stmp->prevMouseY = stmp->mouseY;
    stmp->lastMouseButton0 = stmp->mouseButton0;
    // The flag is set while steering and falls only when the button is up. If a capture ends with
    // the button still down, no new drag starts until it has been let go.
    if (stmp->waitForMouseButtonRelease && stmp->mouseButton0 == 0.0f) stmp->waitForMouseButtonRelease = 0;
}

// Turns the mouse position into a world point and asks the movement helper for a way along the
// level edge to it. The walk counts as under way while currPathPoint is below the number of path
// points.
void cTarmol2PlayerControlScript::planPathToMouse(tRecord* stmp)
{
    cTarmol2GameScriptNativeStruct* rules = rulesOf(stmp);
    ICaptureArea* area = rules ? rules->captureArea : nullptr;
    if (!area || !stmp->view || !stmp->mainRenderTarget || !stmp->pathPointArray.data) return;
    float screen[2] = {stmp->mouseX, stmp->mouseY};
    stmp->view->transformMouseToScreenPosition(screen);
    Vector4 point(screen[0], screen[1], 0.0f, 1.0f);
    stmp->mainRenderTarget->screenToWorld(&point);
    M plan;
    plan.edge = area->getLevelEdgePoints();
    plan.nEdge = area->getNLevelEdgePoint();
    // The helper writes straight into the record's array, so that array has to exist; only the
    // count and the index are taken over afterwards, and only if a path was found.
    plan.path = static_cast<Vector4*>(stmp->pathPointArray.data);
    if (plan.planPathAlongEdge(Vector4(stmp->alignedPos[0], stmp->alignedPos[1], PLAYER_Z, 0.0f),
                               Vector4(point.x, point.y, PLAYER_Z, 0.0f))) {
        stmp->pathPointArray.count = plan.pathCount;
        stmp->currPathPoint = 0;
    }
}

// Moves the avatar by one step in four stages: the drawn object catches up with the grid position,
// the record is copied into the helper, the helper moves, and the results are copied back and
// turned into flags, rotation and sounds. Nothing moves while a death is being played.
void cTarmol2PlayerControlScript::stepMoving(tRecord* stmp, float dt)
{
    if (stmp->collidedWithEnemy) return;
    auto* line = static_cast<Vector4*>(stmp->capturingLinePointArray.data);
    cTarmol2GameScriptNativeStruct* rules = rulesOf(stmp);
    ICaptureArea* area = rules ? rules->captureArea : nullptr;
    if (!line || !area) return;

    // The object catches up with the grid position at the last step's pace.
    const float ox = stmp->objectPos[0], oy = stmp->objectPos[1];
    // The whole-number parts differ here, so the distance below cannot be 0 and the division is
    // sound.
    if (std::trunc(ox) != std::trunc(stmp->alignedPos[0]) || std::trunc(oy) != std::trunc(stmp->alignedPos[1])) {
        stmp->prevPos[0] = ox;
        stmp->prevPos[1] = oy;
        const float dx = stmp->alignedPos[0] - ox, dy = stmp->alignedPos[1] - oy;
        const float length = std::sqrt(dx * dx + dy * dy);
        // An object at 100 with its goal at 103 and a last step of 2 goes to 102; on the next step
        // the remaining 1 is less than 2, so it lands on the goal exactly.
        if (stmp->prevMovedAmount < length)
            place(stmp->object, ox + dx / length * stmp->prevMovedAmount, oy + dy / length * stmp->prevMovedAmount,
                  PLAYER_Z);
        else
            place(stmp->object, stmp->alignedPos[0], stmp->alignedPos[1], PLAYER_Z);
    }

    // The helper is new on each step and remembers nothing. A value that must last from step to
    // step needs a line here and another among the copies after move.step.
    M move;
    move.edge = area->getLevelEdgePoints();
    move.nEdge = area->getNLevelEdgePoint();
    move.walls = rules->wallPoints;
    move.nWallPoints = rules->nWallPoints;
    // If either wall array is missing, the number of walls is set to 0, so the helper does not
    // reach into the missing one.
    move.nWalls = rules->wallPoints && rules->nWallPoints ? rules->nWalls : 0;
    for (int i = 0; i < 2; ++i) {
        move.gameAreaMin[i] = rules->gameAreaMin[i];
        move.gameAreaMax[i] = rules->gameAreaMax[i];
    }
    move.gateInTheWay = gateInTheWay;
    // Kept as ILevel*, the type gateInTheWay casts back to.
    move.gateUser = stmp->level;
    move.isFlying = stmp->isFlying != 0;
    // The time after a death protects the avatar just as the lasting flag does.
    move.isInvulnerable = stmp->isInvulnerable || stmp->playerInvulnerableAfterDieTime > 0.0f;
    move.prevCollisionPoint =
        Vector4(float(stmp->prevCollisionPoint[0]), float(stmp->prevCollisionPoint[1]), PLAYER_Z, 0.0f);
    move.line = line;
    move.lineCount = stmp->capturingLinePointArray.count;
    move.path = static_cast<Vector4*>(stmp->pathPointArray.data);
    move.pathCount = stmp->pathPointArray.count;
    move.currPathPoint = stmp->currPathPoint;
    move.alignedPos = Vector4(stmp->alignedPos[0], stmp->alignedPos[1], PLAYER_Z, 0.0f);
    move.posX = stmp->posX;
    move.posY = stmp->posY;
    move.runningModifier = stmp->runningModifier;
    move.waitAtCornerTimer = stmp->waitAtCornerTimer;
    move.prevMovedAmount = stmp->prevMovedAmount;
    move.movingDir = stmp->movingDir;
    move.prevMovingDir = stmp->prevMovingDir;
    move.lastMovedDir = stmp->lastMovedDir;
    move.overrideDirection = stmp->overrideDirection;
    move.isCapturing = stmp->isCapturing;
    move.playerCapturedState = stmp->playerCapturedState;
    move.prevLineIntersectionPoint =
        Vector4(float(stmp->prevLineIntersectionPoint[0]), float(stmp->prevLineIntersectionPoint[1]), PLAYER_Z, 0.0f);
    // No line may start while the tutorial has not explained capturing yet.
    if (rules->tutorialScriptEnvironment && !stmp->isCapturing) {
        auto* explained = optionalField<int8_t>(rules->tutorialScriptEnvironment, "conqueringExplained");
        // A modifier barely above 1 counts as running without visibly changing the pace. Only the
        // helper's copy is raised, so the animation and sound, which use the record's value, do
        // not notice.
        if (explained && *explained == 0) move.runningModifier = std::max(move.runningModifier, 1.0001f);
    }
    // Remembered before the terrain lookup, which may change it, so that the sound of the land
    // just left can be stopped further down.
    const uint8_t landBefore = stmp->currLandType;
    // A flying avatar ignores the terrain, so it is not slowed and the tutorial hears nothing of
    // swamps or water.
    const float factor = stmp->isFlying ? 1.0f : getTerrainSpeedFactor(stmp, stmp->alignedPos[0], stmp->alignedPos[1]);
    if (stmp->isFlying) stmp->currLandType = 0;
    // Running in a swamp gives 110 * 0.5 * 2 = 110. The helper gets the speed without the running
    // factor, because that is handed over separately.
    stmp->movementSpeed = stmp->speed * factor * stmp->runningModifier;
    move.speed = stmp->speed * factor;
    const uint32_t crossingsBefore = move.lineCrossings;
    // The values from before the step are kept because the copies below overwrite them, and the
    // sounds need to know what changed.
    const bool wasCapturing = stmp->isCapturing;
    const uint8_t directionBefore = stmp->prevMovingDir;
    const uint8_t movedBefore = stmp->lastMovedDir;
    move.step(dt);
    if (move.lastMovedDir == M::NONE)
        stepStanding(stmp, dt);
    else
        stepWalkAnimation(stmp, dt, movedBefore);

    stmp->capturingLinePointArray.count = move.lineCount;
    stmp->pathPointArray.count = move.pathCount;
    stmp->currPathPoint = move.currPathPoint;
    stmp->alignedPos[0] = move.alignedPos.x;
    stmp->alignedPos[1] = move.alignedPos.y;
    stmp->posX = move.posX;
    stmp->posY = move.posY;
    stmp->waitAtCornerTimer = move.waitAtCornerTimer;
    stmp->prevMovedAmount = move.prevMovedAmount;
    stmp->movingDir = move.movingDir;
    stmp->prevMovingDir = move.prevMovingDir;
    stmp->lastMovedDir = move.lastMovedDir;
    stmp->overrideDirection = move.overrideDirection;
    stmp->isCapturing = move.isCapturing;
    stmp->playerCapturedState = move.playerCapturedState;
    // Added and not assigned, since the helper counts only the distance of this one step.
    stmp->pixelTravelled += move.pixelTravelled;
    stmp->prevLineIntersectionPoint[0] = int32_t(move.prevLineIntersectionPoint.x);
    stmp->prevLineIntersectionPoint[1] = int32_t(move.prevLineIntersectionPoint.y);
    stmp->isOverObstacle = move.isOverObstacle;
    stmp->prevCollisionPoint[0] = int32_t(move.prevCollisionPoint.x);
    stmp->prevCollisionPoint[1] = int32_t(move.prevCollisionPoint.y);
    // Only sets the flag; stepAnimations, which runs later in the same step, starts the death.
    if (move.killedByDarkGate) stmp->collidedWithEnemy = 1;
    // Plays only when the sound has stopped, so pushing on against a wall does not restart it on
    // each step.
    if (move.wallCollisions && stmp->collisionSound && stmp->collisionSound->getState() == 1)
        stmp->collisionSound->play();
    if (move.lineCrossings != crossingsBefore) {
        if (stmp->lineIntersectionSound) stmp->lineIntersectionSound->play();
        // Values from 10 up put the line's timer into the flash that stepAnimations plays after a
        // refused crossing; the normal pulse stays between 0 and 1.
        stmp->capturingLineFlashTimer = 10.0f;
    }
    // wasCapturing is included so that the geometry is rebuilt once more on the step where a line
    // ends.
    if (stmp->isCapturing || wasCapturing) stmp->updateCapturingLineGeometry = 1;
    if (stmp->playerCapturedState == tRecord::CAPTURE_CLOSED) {
        // The closing step lands on the edge at once.
        place(stmp->object, stmp->alignedPos[0], stmp->alignedPos[1], PLAYER_Z);
        if (IInput* in = input()) in->releaseMouse();
    }
    if (stmp->lastMovedDir != M::NONE && stmp->object && stmp->object->getTransform()) {
        // Indexed by direction, so the order must match the values of the movement helper's four
        // directions. The test for no direction above keeps the index inside the table.
        static const float ANGLES[4] = {0.0f, 3.14159265f, 1.57079633f, -1.57079633f};
        stmp->object->getTransform()->setRotation(Matrix3::rotationZ(ANGLES[stmp->lastMovedDir]));
    }

    ISound* sounds = sound();
    if (!sounds) return;
    playTurningSound(stmp, directionBefore, wasCapturing);
    if (stmp->lastMovedDir == M::NONE) {
        pauseWalkingSound(stmp);
        return;
    }
    // Stops the old land's sound before the new one starts, or both would play together. A flying
    // avatar has its old sound stopped as well and starts none below.
    if ((stmp->isFlying || landBefore != stmp->currLandType) && landBefore < tRecord::NUM_LAND_TYPES)
        if (ISoundInstance* previous = stmp->walkingSound[landBefore]) previous->stop();
    if (!stmp->isFlying && stmp->currLandType < tRecord::NUM_LAND_TYPES) {
        if (ISoundInstance* walking = stmp->walkingSound[stmp->currLandType]) {
            // A stopped sound is started and a paused one goes on where it was, while a playing
            // one is left alone, so that it does not begin again on each step.
            if (walking->getState() == 1) walking->play();
            if (walking->getState() == 2) walking->pause(false);
            // Pitch 0 belongs to the base speed: running at 220 gives 1, and walking through a
            // swamp at 55 gives -0.5.
            walking->setPitch(stmp->movementSpeed / BASE_SPEED - 1.0f);
        }
    }
}

// Only avatars 3 and 4 have this sound. The line must exist both before and after the step, so
// neither leaving the edge nor closing the line counts as a corner.
void cTarmol2PlayerControlScript::playTurningSound(tRecord* stmp, uint8_t directionBefore, bool wasCapturing)
{
    if (stmp->avatarId != 3 && stmp->avatarId != 4) return;
    // A step that moved on the line in a new direction made a corner of it.
    if (!wasCapturing || !stmp->isCapturing || stmp->prevMovingDir == M::NONE || stmp->prevMovingDir == directionBefore)
        return;
    ISound* sounds = sound();
    if (!sounds) return;
    char cue[32];
    // One of three cues, turningSound0 to turningSound2, picked at random.
    std::snprintf(cue, sizeof(cue), "turningSound%u", unsigned(krvRand() % 3));
    sounds->playSound(cue);
}

// Colours the line, plays a death from start to end, and otherwise runs the idle animation and the
// blinking. playerFlashTime serves both as the blinking alpha and as the clock of a death, so it
// is set to 0 on passing from one to the other.
void cTarmol2PlayerControlScript::stepAnimations(tRecord* stmp, float dt)
{
    // The line pulses between red and yellow; after a refused crossing it
    // flashes up from black.
    if (stmp->isCapturing && stmp->capturingLineObject) {
        float red = 1.0f, green = 0.0f;
        if (stmp->capturingLineFlashTimer >= 10.0f) {
            stmp->capturingLineFlashTimer += dt;
            // The flash lasts a quarter of a second: at 10.1 the red is 0.1 * 4 = 0.4, and past
            // 10.25 the timer goes back to 0 and the pulse resumes at pure red.
            red = clampUnit((stmp->capturingLineFlashTimer - 10.0f) * 4.0f);
            if (std::isnan(red)) red = 0.0f;
            if (stmp->capturingLineFlashTimer > 10.25f) stmp->capturingLineFlashTimer = 0.0f;
        } else {
            // Runs up to 1 and back down to 0, a second each way. The value is used as green, so 0
            // is red and 1 is yellow.
            stmp->capturingLineFlashTimer += stmp->isCapturingLineFlashInc ? dt : -dt;
            if (stmp->capturingLineFlashTimer < 0.0f) {
                stmp->capturingLineFlashTimer = 0.0f;
                stmp->isCapturingLineFlashInc = 1;
            } else if (stmp->capturingLineFlashTimer > 1.0f) {
                stmp->capturingLineFlashTimer = 1.0f;
                stmp->isCapturingLineFlashInc = 0;
            }
            green = stmp->capturingLineFlashTimer;
        }
        if (auto* render = static_cast<IRenderComponent*>(stmp->capturingLineObject->getComponent(OBJECT_RENDER_COMPONENT)))
            render->setColor(red, green, 0.0f, 1.0f);
    }

    if (stmp->collidedWithEnemy) {
        stmp->forceDir = M::NONE;
        cTarmol2GameScriptNativeStruct* rules = rulesOf(stmp);
        // The first step after a hit lands here and starts the death; clearing the flag sends the
        // following steps to the other branch, which waits for the end.
        if (stmp->wasDeathAnimationFinished) {
            if (ISound* sounds = sound()) sounds->playSound("player_die");
            showOn(stmp->level, stmp->object, false);
            showOn(stmp->level, stmp->deathAnimationObject, true);
            place(stmp->deathAnimationObject, stmp->alignedPos[0], stmp->alignedPos[1], PLAYER_Z);
            tarmol2PlayDefault(stmp->deathAnimationObject, false, false);
            stmp->wasDeathAnimationFinished = false;
            stmp->playerFlashTime = 0.0f;
        } else {
            // The death lasts as long as its animation; a death object
            // without frames (or none at all) stands for a second.
            cUvAnimComponent* death = tarmol2UvOf(stmp->deathAnimationObject);
            stmp->playerFlashTime += dt;
            const bool over = death && death->getNumFrames() > 1 ? death->isFinished() : stmp->playerFlashTime >= 1.0f;
            if (over) {
                if (rules) rules->playerHasLostALife = 1;
                KASSERT(MODULE_GAME, "cTarmol2PlayerControlScript::stepAnimations", stmp->life > 0);
                // The life count is unsigned, so taking one from 0 would wrap to 4294967295; the
                // assertion alone does not prevent that.
                if (stmp->life > 0) --stmp->life;
                if (rules && rules->tutorialScriptComponent) {
                    // The tutorial may forbid losing a life. Unless it answers 1, the life just
                    // taken is given back, and the same happens when there is no script system to
                    // ask.
                    auto* scripts = kernelService<cScriptSystem>(ClassID::SCRIPT_SYSTEM);
                    if (!scripts || scripts->callFunction(rules->tutorialScriptComponent, "playerCanLoseLife", nullptr) != 1)
                        ++stmp->life;
                }
                showOn(stmp->level, stmp->deathAnimationObject, false);
                const auto* line = static_cast<const Vector4*>(stmp->capturingLinePointArray.data);
                // The avatar goes back to slot 0 of the line, where it left the edge. The point is
                // copied because setPlayerPosition writes to the same array.
                const Vector4 start = line ? line[0] : Vector4(stmp->alignedPos[0], stmp->alignedPos[1], 0, 0);
                const bool capturing = stmp->isCapturing;
                // Cleared so that setPlayerPosition writes the restart point to slot 0 and not to
                // the live end of the old line.
                stmp->isCapturing = 0;
                setPlayerPosition(stmp, start.x, start.y);
                stmp->isCapturing = capturing;
                // Follows the move, so that a captured pointer comes back over the restart point
                // and not over the place of death.
                resetCapturingLine(stmp);
                showOn(stmp->level, stmp->object, true);
                stmp->collidedWithEnemy = 0;
                // Two seconds of protection, during which the avatar blinks and the movement
                // helper treats it as invulnerable.
                stmp->playerInvulnerableAfterDieTime = 2.0f;
                stmp->wasDeathAnimationFinished = true;
                stmp->playerFlashTime = 0.0f;
            }
            return;
        }
    }
    stepIdleAnimation(stmp, dt);
    if (stmp->playerInvulnerableAfterDieTime > 0.0f)
        stmp->playerInvulnerableAfterDieTime = std::max(0.0f, stmp->playerInvulnerableAfterDieTime - dt);
    if (stmp->isInvulnerable || stmp->playerInvulnerableAfterDieTime > 0.0f) {
        // At three units a second the alpha takes a third of a second to fade in and another third
        // to fade out.
        stmp->playerFlashTime += stmp->isPlayerFlashIncreasing ? 3.0f * dt : -3.0f * dt;
        if (stmp->playerFlashTime < 0.0f) {
            stmp->playerFlashTime = 0.0f;
            stmp->isPlayerFlashIncreasing = 1;
        } else if (stmp->playerFlashTime > 1.0f) {
            stmp->playerFlashTime = 1.0f;
            stmp->isPlayerFlashIncreasing = 0;
        }
        setAlpha(stmp->object, stmp->playerFlashTime);
    } else {
        // Restores full alpha, since the blinking may stop at any value.
        setAlpha(stmp->object, 1.0f);
    }
}

void cTarmol2PlayerControlScript::drawIdleWait(tRecord* stmp)
{
    // Draws evenly between both limits: with 2 and 6 seconds, an r of 0 gives 2, 32767 gives 6 and
    // 16384 gives about 4.
    const float r = float(krvRand() % 32768);
    stmp->idleAfter = stmp->idleTimerMin + r * (stmp->idleTimerMax - stmp->idleTimerMin) / 32767.0f;
}

void cTarmol2PlayerControlScript::stepStanding(tRecord* stmp, float dt)
{
    // A timer of exactly 0 means that a wait has just begun, so the standing frame is shown again
    // after a walk or an idle animation.
    if (stmp->idleTimer == 0.0f) {
        stmp->activeFrameId = STANDING_FRAME;
        stmp->animationTimer = 0.0f;
        tarmol2ShowFrame(stmp->object, STANDING_FRAME);
    }
    // The timer stops once it has passed the wait, and by staying above it tells stepIdleAnimation
    // to play.
    if (stmp->idleTimer > stmp->idleAfter) return;
    stmp->idleTimer += dt;
    if (stmp->idleTimer > stmp->idleAfter && stmp->nIdleAnims != 0) {
        stmp->idleAnimId = uint8_t(krvRand() % stmp->nIdleAnims);
        // Row 0 of the sheet is skipped, so idle animation 0 starts at frame 16 and animation 1 at
        // frame 32.
        stmp->activeFrameId = uint16_t((stmp->idleAnimId + 1) * IDLE_ROW_FRAMES);
    }
}

void cTarmol2PlayerControlScript::stepWalkAnimation(tRecord* stmp, float dt, uint8_t movedBefore)
{
    if (!tarmol2UvOf(stmp->object)) return;
    // The first moving step after standing starts the walk from the standing frame. It also resets
    // the idle timer, which breaks off an idle animation and makes the next stop wait in full.
    if (movedBefore == M::NONE) {
        stmp->activeFrameId = STANDING_FRAME;
        stmp->animationTimer = 0.0f;
        tarmol2ShowFrame(stmp->object, STANDING_FRAME);
        drawIdleWait(stmp);
        stmp->idleTimer = 0.0f;
    }
    const uint32_t nFrame = uint32_t(stmp->animationFramesX) * stmp->animationFramesY;
    // Guards the modulo and both divisions below. Written as a negated comparison, it also turns
    // away values that are not numbers.
    if (nFrame == 0 || !(stmp->animationFps > 0.0f) || !(stmp->movementSpeed > 0.0f)) return;
    // At the base speed the frames run at the file's pace, faster or slower with the speed.
    const float frameTime = 1.0f / (stmp->movementSpeed * stmp->animationFps / BASE_SPEED);
    stmp->animationTimer += dt;
    // A long step may advance several frames. The remainder stays in the timer, so the pace does
    // not drift; with 10 frames a second in the file and a speed of 220, a frame lasts 0.05
    // seconds.
    while (stmp->animationTimer >= frameTime) {
        stmp->animationTimer -= frameTime;
        stmp->activeFrameId = uint16_t((stmp->activeFrameId + 1) % nFrame);
        tarmol2ShowFrame(stmp->object, stmp->activeFrameId);
    }
}

void cTarmol2PlayerControlScript::stepIdleAnimation(tRecord* stmp, float dt)
{
    // Plays only after stepStanding has let the wait run out. Walking sets the timer back to 0,
    // which ends it.
    if (!tarmol2UvOf(stmp->object) || stmp->nIdleAnims == 0 || !(stmp->idleTimer > stmp->idleAfter)) return;
    if (!(stmp->idleAnimFps > 0.0f)) return;
    stmp->animationTimer += dt;
    const float frameTime = 1.0f / stmp->idleAnimFps;
    // With 16 frames across, animation 0 has its end at 16 * 2 - 1 = 31, so frames 16 to 30 are
    // shown and reaching 31 returns to standing.
    const uint32_t end = uint32_t(stmp->animationFramesX) * (stmp->idleAnimId + 2u) - 1u;
    while (stmp->animationTimer >= frameTime) {
        stmp->animationTimer -= frameTime;
        ++stmp->activeFrameId;
        if (stmp->activeFrameId >= end) {
            // One idle animation a wait: back to standing, and a new wait drawn.
            stmp->animationTimer = 0.0f;
            stmp->activeFrameId = STANDING_FRAME;
            drawIdleWait(stmp);
            stmp->idleTimer = 0.0f;
            stmp->idleAnimId = uint8_t(krvRand() % stmp->nIdleAnims);
            break;
        }
    }
    tarmol2ShowFrame(stmp->object, stmp->activeFrameId);
}

// Moves the view freely while the look-around key is held and otherwise lets it follow the avatar.
// step also calls this during a pause, so the camera keeps working then.
void cTarmol2PlayerControlScript::stepCamera(tRecord* stmp, float dt)
{
    float x = stmp->cameraPosition[0], y = stmp->cameraPosition[1];
    if (stmp->keyLookAround != 0.0f) {
        if (stmp->keyLeft != 0.0f) x -= 300.0f * dt;
        if (stmp->keyRight != 0.0f) x += 300.0f * dt;
        if (stmp->keyUp != 0.0f) y += 300.0f * dt;
        if (stmp->keyDown != 0.0f) y -= 300.0f * dt;
        x += (stmp->joyAxisX - 0.5f) * 2.0f * dt * 400.0f;
        // Subtracted because a low joystick value means up, while y grows upwards in the level. A
        // full push moves 400 units a second, against 300 for the keys.
        y -= (stmp->joyAxisY - 0.5f) * 2.0f * dt * 400.0f;
    } else {
        if (stmp->keyZoomIn != 0.0f)
            stmp->cameraZoom -= dt;
        else if (stmp->keyZoomOut != 0.0f)
            stmp->cameraZoom += dt;
        // The zoom stays between 0.53125 and 1, where a smaller value is closer in. A value that
        // is not a number would pass through comparisons, so it is replaced first.
        stmp->cameraZoom = std::isnan(stmp->cameraZoom) ? 0.53125f : clampFloat(stmp->cameraZoom, 0.53125f, 1.0f);
        // Closes a tenth of the remaining gap on each call, whatever dt is: a gap of 100 shrinks
        // by 10, then by 9.
        x += (stmp->posX - x) * 0.1f;
        y += (stmp->posY - y) * 0.1f;
    }
    // The closer the zoom, the farther the view may leave the middle. At 0.75, d is 0.25, so x may
    // run from 480 to 800 and y from 300 to 500; at 1 the view is fixed at (640, 400).
    const float d = 1.0f - stmp->cameraZoom;
    x = std::isnan(x) ? 640.0f - 640.0f * d : clampFloat(x, 640.0f - 640.0f * d, 640.0f + 640.0f * d);
    y = std::isnan(y) ? 400.0f - 400.0f * d : clampFloat(y, 400.0f - 400.0f * d, 400.0f + 400.0f * d);
    // The limited values are stored, so pushing on against a border builds up no hidden distance
    // that would have to be undone.
    stmp->cameraPosition[0] = x;
    stmp->cameraPosition[1] = y;
    if (auto* camera = dynamic_cast<cTarmolCamera*>(stmp->camera)) {
        camera->setPosition(Vector3(x, y, 0.0f));
        camera->setZoom(stmp->cameraZoom);
    }
}

// Plays the ring around the avatar ringAnimationCount times, each round shrinking it and letting
// it grow again. The caller makes sure that ringObject exists.
void cTarmol2PlayerControlScript::stepStartRing(tRecord* stmp, float dt)
{
    const float Z = stmp->ringZoomDuration, F = stmp->ringFadeDuration, D = stmp->ringAnimationDuration;
    float& t = stmp->ringRotationTime;
    // Both conditions are needed: the time also reaches the end between rounds. Even a count of 0
    // lets one round play, because the time still starts below the duration.
    if (t >= D && stmp->ringCounter >= stmp->ringAnimationCount) return;
    t += dt;
    // With both phases at 1 second, the size goes from 2 at time 0 to 1 at time 1 and back to 2 at
    // time 2, passing 1.5 at 0.5 and at 1.5.
    const float s = t <= Z ? (Z - t) / Z + 1.0f : (F - (D - t)) / F + 1.0f;
    if (ITransform* transform = stmp->ringObject->getTransform())
        transform->setRotation(scaling(s));
    // Fades in only in the first round and out only at the end of the last, so the rounds between
    // keep the alpha they have.
    if (F > t && stmp->ringCounter == 0) {
        const float a = t / F;
        setAlpha(stmp->ringObject, std::isnan(a) ? 0.0f : clampUnit(a));
    } else if (F > D - t && stmp->ringAnimationCount == stmp->ringCounter + 1) {
        const float a = (D - t) / F;
        setAlpha(stmp->ringObject, std::isnan(a) ? 0.0f : clampUnit(a));
    }
    // Placed anew on each step because the avatar may already be walking.
    place(stmp->ringObject, stmp->objectPos[0], stmp->objectPos[1], RING_Z);
    if (t >= D) {
        ++stmp->ringCounter;
        if (stmp->ringCounter < stmp->ringAnimationCount)
            t = 0.0f;
        else
            showOn(stmp->level, stmp->ringObject, false);
    }
}

// The order of the early returns sets what still works: during the level's fade only the alpha
// changes, during a pause the camera still moves, and without lives everything stops. After them
// come input, movement, the line, the walk marker and the animations, each using what the one
// before has set.
void cTarmol2PlayerControlScript::step(IScriptEnvironment* environment)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!KCHECK(MODULE_GAME, "cTarmol2PlayerControlScript::step", stmp != NULL)) return;
    cTarmol2GameScriptNativeStruct* rules = rulesOf(stmp);
    const float dt = frameTime();
    // A total of 0 means there is no fade. Otherwise the avatar is held until the timer has gone
    // past the total, and its alpha follows the timer: 0.5 of 2 seconds gives 0.25.
    if (rules && rules->levelObjectsFadeTotalTime != 0.0f &&
        !(rules->levelObjectsFadeTotalTime < rules->levelObjectsFadeTimer)) {
        if (rules->levelObjectsFadeTotalTime > 0.0f) {
            const float a = rules->levelObjectsFadeTimer / rules->levelObjectsFadeTotalTime;
            setAlpha(stmp->object, std::isnan(a) ? 0.0f : clampUnit(a));
        }
        return;
    }
    // Stands before the pause test, so a capture that has been handled is cleared away even if the
    // game is paused at that moment.
    if (stmp->playerCapturedState == tRecord::CAPTURE_HANDLED) {
        resetCapturingLine(stmp);
        stmp->playerCapturedState = tRecord::CAPTURE_NONE;
    }
    if (rules && rules->paused) {
        pauseWalkingSound(stmp);
        if (rules->playerWinPostCaptureState != 0) {
            // After a win the player's camera keys are overruled and the view zooms out until it
            // shows the middle of the field.
            stmp->keyLookAround = stmp->keyZoomIn = 0.0f;
            stmp->keyZoomOut = 1.0f;
        }
        stepCamera(stmp, dt);
        return;
    }
    if (stmp->life == 0) return;
    // From the closing of a line until it has been handled, neither input nor movement runs, so
    // the line's points stay as they were for whoever reads them.
    if (stmp->playerCapturedState == tRecord::CAPTURE_NONE) {
        readPlayerInput(stmp, dt);
        stepMoving(stmp, dt);
    }
    // Comes after the move, so the drawn line ends at this step's position.
    if (stmp->updateCapturingLineGeometry) rebuildLineGeometry(stmp);
    if (stmp->destinationCursorObj) {
        const bool walking = stmp->currPathPoint < stmp->pathPointArray.count;
        if (walking) {
            // Being below the count means there is at least one point, so count - 1 is a valid
            // index.
            const Vector4& end = static_cast<const Vector4*>(stmp->pathPointArray.data)[stmp->pathPointArray.count - 1];
            place(stmp->destinationCursorObj, end.x, end.y, 61.0f);
        }
        showOn(stmp->level, stmp->destinationCursorObj, walking);
    }
    // After stepMoving, so that a death at a gate starts in the same step.
    stepAnimations(stmp, dt);
    if (stmp->ringObject) stepStartRing(stmp, dt);
}
