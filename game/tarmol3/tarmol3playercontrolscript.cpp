/*
 * Walks the player along the edge of the field and draws the line with which a piece is cut off.
 * Keys, a mouse drag or a path planned from a click yield one direction for a step, and the move
 * passes the edge and line tests before it is committed. Leaving the edge starts a line; meeting
 * the edge again closes it, and the player then stands still until the record's state says that
 * the capture was handled. An enemy hit stops the walk, plays the death frames and puts the player
 * back where the line began.
 */
#include "game/tarmol3/tarmol3playercontrolscript.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

#include "base/resource/materialmanager.h"
#include "base/scene/polygon2d.h"
#include "game/common/optionalfield.h"
#include "game/tarmol3/tarmol3.h"
#include "game/common/tarmolcapturearea.h"
#include "game/tarmol3/tarmol3playercontrolscriptinputcomponent.h"
#include "implementation/base/icursor.h"
#include "implementation/base/igeometry.h"
#include "implementation/base/iloddata.h"
#include "implementation/base/imaterial.h"
#include "implementation/base/iobject.h"
#include "implementation/base/irendercomponent.h"
#include "implementation/base/itexture.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/iinput.h"
#include "implementation/render/irender.h"
#include "implementation/render/irendertarget.h"
#include "implementation/sound/isound.h"
#include "implementation/window/iview.h"
#include "kernel/kerneltimer.h"

namespace {
using tRecord = cTarmol3PlayerControlScriptNativeStruct;
using tGame = cTarmol3GameScriptNativeStruct;

constexpr float PLAYER_Z = cTarmol3PlayerControlScript::PLAYER_Z;
constexpr float LINE_Z = 85.1f;
constexpr float MARKER_Z = 61.0f;
// Object positions advance in multiples of this many pixels. The end of a click path compares a
// squared distance with the same number, which there means 2 pixels.
constexpr float GRID = 4.0f;
// Seconds for which a direction that would carry the player straight off the edge into the field
// is held back.
constexpr float CORNER_WAIT = 0.15f;
constexpr float WALK_FRAME_TIME = 1.0f / 12.0f;
constexpr uint32_t WALK_FRAMES = 5;
constexpr float DEATH_FRAME_TIME = 0.04f;
// At 0.04 s a frame the death animation lasts 0.64 s.
constexpr uint16_t DEATH_FRAMES = 16;
constexpr float PI = 3.14159265f;

IInput* input() { return kernelService<IInput>(ClassID::INPUT); }

float frameTime()
{
    auto* timer = kernelService<cWin32KernelTimer>(ClassID::KERNEL_TIMER);
    return timer ? timer->getDeltaSeconds() : 0.0f;
}

tGame* gameOf(const tRecord* stmp)
{
    return optionalField<tGame>(stmp ? stmp->gameScriptEnvironment : nullptr, cTarmol3GameScript::RECORD_NAME);
}

// The area is looked up anew at each call, not kept in the record. It is null while the game
// record or its area is missing, and the callers then leave without moving or planning.
ICaptureArea* areaOf(const tRecord* stmp)
{
    tGame* game = gameOf(stmp);
    return game ? game->captureArea : nullptr;
}

IRenderComponent* renderOf(IObject* object)
{
    return object ? dynamic_cast<IRenderComponent*>(object->getComponent(OBJECT_RENDER_COMPONENT)) : nullptr;
}

IRenderTarget* viewTarget(const tRecord* stmp)
{
    return stmp->view ? stmp->view->getRenderTarget() : nullptr;
}

// World y grows upwards, unlike the mouse's y in handleInput. No direction gives the zero vector.
Vector4 directionOf(int32_t direction)
{
    switch (direction) {
    case TARMOL3_MOVE_UP: return Vector4(0, 1, 0, 0);
    case TARMOL3_MOVE_DOWN: return Vector4(0, -1, 0, 0);
    case TARMOL3_MOVE_LEFT: return Vector4(-1, 0, 0, 0);
    case TARMOL3_MOVE_RIGHT: return Vector4(1, 0, 0, 0);
    default: return Vector4(0, 0, 0, 0);
    }
}

// Turning back runs along the same axis, so stepMoving adds no corner for it. A pair with
// TARMOL3_MOVE_NONE is no reversal.
bool isReversal(int32_t a, int32_t b)
{
    return (a == TARMOL3_MOVE_UP && b == TARMOL3_MOVE_DOWN) || (a == TARMOL3_MOVE_DOWN && b == TARMOL3_MOVE_UP) ||
           (a == TARMOL3_MOVE_LEFT && b == TARMOL3_MOVE_RIGHT) || (a == TARMOL3_MOVE_RIGHT && b == TARMOL3_MOVE_LEFT);
}

// The first `count` entries are the fixed corners of the line, and while capturing the entry at
// [count] is its moving head. The count therefore has to stay below the capacity.
Vector4* linePoints(tRecord* stmp) { return static_cast<Vector4*>(stmp->capturingLinePointArray.data); }
Vector4* pathPoints(tRecord* stmp) { return static_cast<Vector4*>(stmp->pathPointArray.data); }

// Left squared because most callers just compare distances; limits tested against it must be
// squared as well.
float distanceSquared(const Vector4& a, const Vector4& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

Vector4 flat(const Vector4& p) { return Vector4(p.x, p.y, 0.0f, 0.0f); }

// Writes objectPos directly as well as the transform, so that later code in the same step reads
// the new place. The unrounded posX and posY are not touched; the caller has to set them.
void moveObject(tRecord* stmp, const Vector4& p)
{
    stmp->objectPos[0] = p.x;
    stmp->objectPos[1] = p.y;
    stmp->objectPos[2] = PLAYER_Z;
    if (stmp->object && stmp->object->getTransform())
        stmp->object->getTransform()->setPosition(Vector4(p.x, p.y, PLAYER_Z, 0.0f));
}

// Segment k joins points k - 1 and k, so k runs from 1 to n - 1. Any other k gives false, which
// lets callers pass a neighbour without testing its range.
bool onSegment(const Vector4* edge, uint32_t n, uint32_t k, const Vector4& p)
{
    return k >= 1 && k < n && isPointOnSegment(p, edge[k - 1], edge[k]);
}

// The first edge segment (1..n-1) the segment a-b meets; 0 for none. The
// edge goes first: a segment along it meets it when an end lies on it.
uint32_t firstEdgeCrossing(const Vector4* edge, uint32_t n, const Vector4& a, const Vector4& b)
{
    for (uint32_t k = 1; edge && k < n; ++k)
        if (segmentsIntersect2D(flat(edge[k]), flat(edge[k - 1]), flat(a), flat(b))) return k;
    return 0;
}

// Over the edge segments 1..n-1, the one the segment a-b crosses nearest to a.
uint32_t nearestEdgeCrossing(const Vector4* edge, uint32_t n, const Vector4& a, const Vector4& b, Vector4* out)
{
    // Segment numbers begin at 1, which leaves 0 free to mean that nothing was crossed; the output
    // point then stays at FLT_MAX.
    uint32_t best = 0;
    float bestDistance = FLT_MAX;
    *out = Vector4(FLT_MAX, FLT_MAX, FLT_MAX, FLT_MAX);
    for (uint32_t k = 1; edge && k < n; ++k) {
        Vector4 at;
        if (!segmentsIntersect2D(flat(edge[k]), flat(edge[k - 1]), flat(a), flat(b), &at)) continue;
        const float d = distanceSquared(at, a);
        // The strict comparison keeps the lower segment when two are met at the same distance, as
        // happens at the corner they share.
        if (d < bestDistance) {
            bestDistance = d;
            best = k;
            *out = at;
        }
    }
    return best;
}

float roundHalfAway(float v) { return roundToNearest(v); }

// Mouse values as the 16-bit integers they stand for, clamped into range.
int16_t toInt16(float v)
{
    // NaN fails this comparison too and becomes -32768. Values in range are cut towards zero, so
    // 1.9 gives 1.
    if (!(v > -32768.0f)) return -32768;
    if (v > 32767.0f) return 32767;
    return int16_t(v);
}

} // namespace

cTarmol3PlayerControlScriptNativeStructDescription::cTarmol3PlayerControlScriptNativeStructDescription()
{
// Turns a field name and its type text into one entry of the description. The text is written by
// hand, so a changed field type in the struct has to be changed in this list as well.
#define M(field, type) NATIVE_STRUCT_MEMBER(cTarmol3PlayerControlScriptNativeStruct, field, type)
    M(cursor, "ICursor *");
    M(view, "IView *");
    M(gameScriptEnvironment, "IScriptEnvironment *");
    M(hudScriptEnvironment, "IScriptEnvironment *");
    M(inputComponentIndex, "uint32");
    M(life, "uint32");
    M(object, "IObject *");
    M(objectPos, "float[3]");
    M(posX, "float");
    M(posY, "float");
    M(speed, "float");
    M(uvData, "cUvData *");
    M(animationTimer, "float");
    M(textureWidth, "uint16");
    M(textureHeight, "uint16");
    M(width, "uint16");
    M(height, "uint16");
    M(activeFrameId, "uint32");
    M(pathPointArray, "IScript::tArray");
    M(currPathPoint, "uint32");
    M(capturingLinePointArray, "IScript::tArray");
    M(capturingLineObject, "IObject *");
    M(capturingLineGeometry, "ILineGeometry *");
    M(capturingLineMaterial, "IMaterial *");
    M(capturingLineFlashTimer, "float");
    M(isCapturingLineFlashInc, "uint8");
    M(updateCapturingLineGeometry, "uint8");
    M(isCapturing, "uint8");
    M(isInvulnerable, "uint8");
    M(movingDir, "eTarmol3PlayerMoveDirection");
    M(prevMovingDir, "eTarmol3PlayerMoveDirection");
    M(lastMovedDir, "eTarmol3PlayerMoveDirection");
    M(overrideDirection, "eTarmol3PlayerMoveDirection");
    M(waitAtCornerTimer, "float");
    M(keyUp, "float");
    M(keyDown, "float");
    M(keyLeft, "float");
    M(keyRight, "float");
    M(keyEsc, "float");
    M(mouseButton0, "float");
    M(lastMouseButton0, "float");
    M(mouseX, "float");
    M(mouseY, "float");
    M(prevMouseX, "float");
    M(prevMouseY, "float");
    M(waitForMouseButtonRelease, "int32");
    M(mouseControlState, "int32");
    M(playerCapturedState, "ePlayerCaptureState");
    M(playerFlashTime, "float");
    M(isPlayerFlashIncreasing, "uint8");
    M(collidedWithEnemy, "uint8");
    M(activeDeathAnimationFrameId, "uint16");
    M(playerInvulnerableAfterDieTime, "float");
    M(deathAnimationTimer, "float");
    M(initPosition, "float[3]");
    M(initRotation, "float[9]");
    M(destinationCursorObj, "IObject *");
#undef M
    addTailPadding(sizeof(cTarmol3PlayerControlScriptNativeStruct));
}

// The input component belongs to the script, while the floats it is bound to belong to a record.
// It may be null after a failed allocation, which is why init and exit test it.
cTarmol3PlayerControlScript::cTarmol3PlayerControlScript()
    : cTarmol2Script("cTarmol3PlayerControlScript", RECORD_NAME),
      inputComponent(new (std::nothrow) cTarmol3PlayerControlScriptInputComponent())
{
    // After the timer node; the game links the input component before the
    // player's script component, since no object holds it in its input slot.
}

cTarmol3PlayerControlScript::~cTarmol3PlayerControlScript() { delete inputComponent; }

// Every registered node is reported as user defined, and the same index then fetches it from
// getUserDefinedDependent.
int32_t cTarmol3PlayerControlScript::getDependent(uint32_t index)
{
    return index < nDependent ? SCRIPT_DEPENDENCY_USER_DEFINED : SCRIPT_DEPENDENCY_UNSUPPORTED;
}

IDependencyNode* cTarmol3PlayerControlScript::getUserDefinedDependent(uint32_t index)
{
    return index < nDependent ? dependents[index] : nullptr;
}

// Stores the pointer without taking ownership. A null node or a full list is refused and leaves
// the count as it was; a node added twice takes two places.
bool cTarmol3PlayerControlScript::addUserDefinedDependent(IDependencyNode* node)
{
    if (!KCHECK(MODULE_GAME, "cTarmol3PlayerControlScript::addUserDefinedDependent", nDependent < MAX_DEPENDENTS))
        return false;
    if (!node) return false;
    dependents[nDependent++] = node;
    return true;
}

void cTarmol3PlayerControlScript::removeUserDefinedDependent(IDependencyNode* node)
{
    for (uint32_t i = 0; i < nDependent; ++i)
        if (dependents[i] == node) {
            // The last node fills the gap, so the order is not kept: taking A out of A, B, C
            // leaves C, B. Just the first match goes.
            dependents[i] = dependents[--nDependent];
            dependents[nDependent] = nullptr;
            return;
        }
}

// The two point arrays live as long as the environment. init and exit merely reset their counts,
// so an environment can be started again without a new allocation.
IScriptEnvironment* cTarmol3PlayerControlScript::createEnvironment()
{
    IScriptEnvironment* environment = cTarmol2Script::createEnvironment();
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!stmp) return environment;
    IScript::tArray::init(&stmp->capturingLinePointArray, ARRAY_CAPACITY);
    IScript::tArray::init(&stmp->pathPointArray, ARRAY_CAPACITY);
    // 255 stands for no registered input component; exit puts it back.
    stmp->inputComponentIndex = 255;
    return environment;
}

void cTarmol3PlayerControlScript::destroyEnvironment(IScriptEnvironment* environment)
{
    // The arrays hang on the record, which is reached through the environment, so they have to be
    // freed before the environment is released.
    if (auto* stmp = static_cast<tRecord*>(getRecord(environment))) {
        IScript::tArray::freeArray(&stmp->capturingLinePointArray);
        IScript::tArray::freeArray(&stmp->pathPointArray);
    }
    releaseKernelObject(environment);
}

// Needs the arrays made by createEnvironment, since placing the player already writes the first
// line point. What it registers, binds and creates here is undone by exit.
void cTarmol3PlayerControlScript::init(IScriptEnvironment* environment)
{
    static const char* method = "cTarmol3PlayerControlScript::init";
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!KCHECK(MODULE_GAME, method, stmp != NULL)) return;
    stmp->movingDir = stmp->prevMovingDir = stmp->lastMovedDir = TARMOL3_MOVE_NONE;
    stmp->overrideDirection = TARMOL3_MOVE_NONE;
    stmp->speed = SPEED;
    stmp->activeFrameId = 0;
    stmp->mouseControlState = 0;
    stmp->playerCapturedState = PLAYER_CAPTURE_WALKING;
    // isCapturing has to be 0 before placePlayer runs below, as that call then stores the start
    // position in line[0] and not at the line's head.
    stmp->isInvulnerable = stmp->collidedWithEnemy = stmp->isCapturing = 0;
    stmp->animationTimer = stmp->waitAtCornerTimer = stmp->capturingLineFlashTimer = 0.0f;
    stmp->deathAnimationTimer = stmp->playerInvulnerableAfterDieTime = stmp->playerFlashTime = 0.0f;
    stmp->activeDeathAnimationFrameId = 0;

    if (inputComponent) {
        struct tBinding {
            uint16_t code;
            float* field;
        };
        // Two codes may share a field, which gives each direction two inputs. The component keeps
        // pointers into this record, so they have to be unbound before the record goes away.
        const tBinding BINDINGS[] = {
            {240, &stmp->mouseX}, {241, &stmp->mouseY},   {243, &stmp->mouseButton0}, {200, &stmp->keyUp},
            {17, &stmp->keyUp},   {208, &stmp->keyDown},  {31, &stmp->keyDown},       {203, &stmp->keyLeft},
            {30, &stmp->keyLeft}, {205, &stmp->keyRight}, {32, &stmp->keyRight}, {1, &stmp->keyEsc},
        };
        for (const tBinding& b : BINDINGS) inputComponent->bind(b.code, b.field);
        if (IInput* in = input()) {
            stmp->inputComponentIndex = in->registerInputComponent(inputComponent, 0);
            in->setActiveInputComponent(0, uint8_t(stmp->inputComponentIndex));
        }
    }

    KASSERT(MODULE_GAME, method, stmp->object != NULL);
    if (stmp->object && stmp->object->getTransform())
        stmp->object->getTransform()->registerUpdatePointer(stmp->objectPos, UPDATE_WORLD_POSITION_FLOATS);
    placePlayer(stmp, Vector4(stmp->initPosition[0], stmp->initPosition[1], PLAYER_Z, 0.0f));

    IRenderComponent* render = renderOf(stmp->object);
    if (render) {
        // Owned by the record. The render component merely refers to it, so exit detaches it
        // before deleting it.
        stmp->uvData = new (std::nothrow) cUvData();
        render->setUvData(stmp->uvData);
        ILodData* lod = render->getLodData();
        IMaterial* material = lod ? lod->getMaterial(LOD_KEY_DEFAULT) : nullptr;
        ITexture* texture = material && material->getNTexture() > 0 ? material->getTexture(0) : nullptr;
        if (texture) {
            stmp->textureWidth = texture->getWidth();
            stmp->textureHeight = texture->getHeight();
        }
        if (IGeometry* geometry = lod ? lod->getGeometry(LOD_KEY_DEFAULT) : nullptr) {
            Vector4 lo, hi;
            geometry->getMinMax(&lo, &hi);
            // A frame size outside the 16-bit range, or NaN, becomes 0 instead of an undefined
            // conversion. A quad from -32 to 32 gives 64.
            auto extent = [](float v) { return v >= 0.0f && v < 65536.0f ? uint16_t(v) : uint16_t(0); };
            stmp->width = extent(hi.x - lo.x);
            stmp->height = extent(hi.y - lo.y);
        }
    }

    // This reference is released in exit, after the object that draws the geometry.
    stmp->capturingLineGeometry = static_cast<ILineGeometry*>(getKernelObject(ClassID::LINE_GEOMETRY));
    if (stmp->capturingLineGeometry) {
        stmp->capturingLineGeometry->setLineWidth(2.0f);
        stmp->capturingLineGeometry->setLineNormal(Vector4(0, 0, 1, 0));
    }
    stmp->capturingLineObject =
        createTarmol2DrawnObject(viewTarget(stmp), "line_capture", stmp->capturingLineGeometry, LINE_Z);
    IRenderComponent* lineRender = renderOf(stmp->capturingLineObject);
    ILodData* lineLod = lineRender ? lineRender->getLodData() : nullptr;
    // Borrowed from the line object's level of detail; it is not released separately, and exit
    // clears it together with the object.
    stmp->capturingLineMaterial = lineLod ? lineLod->getMaterial(LOD_KEY_DEFAULT) : nullptr;
    if (IRenderComponent* marker = renderOf(stmp->destinationCursorObj)) marker->setHidden(true);
}

// Takes things down from the user to the used: input before its bindings, the render component's
// pointer before the offsets it points to, the drawn object before its geometry. The point arrays
// keep their memory for another init.
void cTarmol3PlayerControlScript::exit(IScriptEnvironment* environment)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!KCHECK(MODULE_GAME, "cTarmol3PlayerControlScript::exit", stmp != NULL)) return;
    if (IInput* in = input(); in && inputComponent) in->unregisterInputComponent(inputComponent, 0);
    if (inputComponent) inputComponent->unbindAll();
    stmp->inputComponentIndex = 255;
    if (stmp->object && stmp->object->getTransform())
        stmp->object->getTransform()->unRegisterUpdatePointer(stmp->objectPos);
    if (IRenderComponent* render = renderOf(stmp->object)) render->setUvData(nullptr);
    delete stmp->uvData;
    stmp->uvData = nullptr;
    releaseTarmol2DrawnObject(viewTarget(stmp), stmp->capturingLineObject);
    stmp->capturingLineObject = nullptr;
    stmp->capturingLineMaterial = nullptr;
    // The renderer has to let go of the geometry before its reference is given up.
    if (stmp->capturingLineGeometry)
        if (auto* renderer = kernelService<IRender>(ClassID::RENDER)) renderer->unbindGeometry(stmp->capturingLineGeometry);
    releaseKernelObject(stmp->capturingLineGeometry);
    stmp->capturingLineGeometry = nullptr;
    stmp->capturingLinePointArray.count = 0;
    stmp->pathPointArray.count = 0;
}

// Input comes before movement because stepMoving uses the direction chosen there. The line is
// redrawn after the move, so it shows this step's head.
void cTarmol3PlayerControlScript::step(IScriptEnvironment* environment)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!KCHECK(MODULE_GAME, "cTarmol3PlayerControlScript::step", stmp != NULL)) return;
    // Tested ahead of the pause, so a handled capture is cleared even while the game is paused.
    // The state is WALKING again below, and the player can move in this same step.
    if (stmp->playerCapturedState == PLAYER_CAPTURE_HANDLED) {
        resetCapture(stmp);
        stmp->playerCapturedState = PLAYER_CAPTURE_WALKING;
    }
    tGame* game = gameOf(stmp);
    // A paused game or a player without lives also stops the animations and their timers.
    if ((game && game->paused) || stmp->life == 0) return;
    const float dt = frameTime();
    // In the closed state neither input nor movement runs, which keeps the finished line unchanged
    // until it has been handled.
    if (stmp->playerCapturedState == PLAYER_CAPTURE_WALKING) {
        handleInput(stmp);
        stepMoving(stmp, dt);
    }
    if (stmp->updateCapturingLineGeometry) redrawLine(stmp);
    const bool walking = stmp->currPathPoint < stmp->pathPointArray.count;
    if (IRenderComponent* marker = renderOf(stmp->destinationCursorObj)) marker->setHidden(!walking);
    if (walking && stmp->destinationCursorObj && stmp->destinationCursorObj->getTransform()) {
        // The index is valid because currPathPoint < count implies at least one point. The marker
        // stands on the end of the whole path, not on the next corner.
        const Vector4& last = pathPoints(stmp)[stmp->pathPointArray.count - 1];
        stmp->destinationCursorObj->getTransform()->setPosition(Vector4(last.x, last.y, MARKER_Z, 0.0f));
    }
    stepAnimations(stmp, dt);
}

void cTarmol3PlayerControlScript::redrawLine(tRecord* stmp)
{
    stmp->updateCapturingLineGeometry = 0;
    ILineGeometry* geometry = stmp->capturingLineGeometry;
    const Vector4* line = linePoints(stmp);
    if (!geometry || !line) return;
    geometry->clear();
    const uint32_t count = stmp->capturingLinePointArray.count;
    // While capturing, the head at line[count] is drawn too: a count of 2 gives the segments 0-1
    // and 1-2. Otherwise just the counted points are joined, so 2 points give one segment and 0 or
    // 1 give none.
    const uint32_t last = stmp->isCapturing ? count : (count ? count - 1 : 0);
    for (uint32_t i = 0; i < last; ++i) geometry->addLine(line[i], line[i + 1]);
}

// Puts the player somewhere outside the normal flow of steps. posX and posY take the exact value,
// the object the rounded one.
void cTarmol3PlayerControlScript::placePlayer(tRecord* stmp, const Vector4& p)
{
    stmp->posX = p.x;
    stmp->posY = p.y;
    const Vector4 at(roundHalfAway(p.x), roundHalfAway(p.y), PLAYER_Z, 0.0f);
    moveObject(stmp, at);
    if (Vector4* line = linePoints(stmp)) {
        // While a line is drawn the new place is its head; otherwise it is where the next line
        // would start. Callers rely on this choice, so isCapturing must have the right value
        // before the call.
        line[stmp->isCapturing ? stmp->capturingLinePointArray.count : 0] = at;
        if (stmp->isCapturing) stmp->updateCapturingLineGeometry = 1;
    }
    // With no last direction, the next step may leave the edge without the corner wait, and a drag
    // is not held to its former direction.
    stmp->prevMovingDir = stmp->lastMovedDir = TARMOL3_MOVE_NONE;
}

// Drops the line, the click path and a mouse drag, but moves nothing. A caller that wants the
// player elsewhere has to place him first, because the cursor is put at objectPos. The capture
// state is left to the caller.
void cTarmol3PlayerControlScript::resetCapture(tRecord* stmp)
{
    stmp->isCapturing = 0;
    stmp->capturingLinePointArray.count = 0;
    if (stmp->capturingLineGeometry) stmp->capturingLineGeometry->clear();
    stmp->updateCapturingLineGeometry = 0;
    stmp->pathPointArray.count = 0;
    stmp->movingDir = TARMOL3_MOVE_NONE;
    // State 1 is a drag, during which the mouse is captured. Releasing it puts the cursor over the
    // player: world to screen, then screen to mouse coordinates, clamped to 16 bits.
    if (stmp->mouseControlState == 1) {
        IInput* in = input();
        if (in) in->releaseMouse();
        IRenderTarget* target = viewTarget(stmp);
        if (in && target && stmp->view) {
            Vector4 p(stmp->objectPos[0], stmp->objectPos[1], stmp->objectPos[2], 1.0f);
            target->worldToScreen(&p);
            float mouse[2] = {p.x, p.y};
            stmp->view->transformScreenToMousePosition(mouse);
            in->setCursorPosition(toInt16(mouse[0]), toInt16(mouse[1]));
        }
        stmp->mouseControlState = 0;
    }
}

// Turns the input fields into movingDir, a planned path or a change of the drag state. If several
// keys are down, left wins over right, right over up and up over down.
void cTarmol3PlayerControlScript::handleInput(tRecord* stmp)
{
    if (stmp->keyLeft != 0.0f)
        stmp->movingDir = TARMOL3_MOVE_LEFT;
    else if (stmp->keyRight != 0.0f)
        stmp->movingDir = TARMOL3_MOVE_RIGHT;
    else if (stmp->keyUp != 0.0f)
        stmp->movingDir = TARMOL3_MOVE_UP;
    else if (stmp->keyDown != 0.0f)
        stmp->movingDir = TARMOL3_MOVE_DOWN;
    else
        stmp->movingDir = TARMOL3_MOVE_NONE;
    // Escape stops play and leaves the game.
    if (stmp->keyEsc != 0.0f) {
        if (tGame* game = gameOf(stmp)) game->paused = 1;
        if (tarmol3) tarmol3->quit();
    }
    // The key values are used up here, so a direction lasts only as long as the input component
    // writes the field again.
    stmp->keyLeft = stmp->keyRight = stmp->keyUp = stmp->keyDown = stmp->keyEsc = 0.0f;

    const int16_t dx = toInt16(stmp->mouseX - stmp->prevMouseX);
    const int16_t dy = toInt16(stmp->mouseY - stmp->prevMouseY);
    if ((dx > 0 || dy > 0) && stmp->cursor) stmp->cursor->setCursorState(1);
    // A change of one unit on an axis does not count as movement.
    const bool moved = std::abs(dx) > 1 || std::abs(dy) > 1;
    const bool buttonDown = stmp->mouseButton0 != 0.0f;
    IInput* in = input();

    if (stmp->mouseControlState == 1) {
        // Letting the button go ends the drag only on the edge. While a line is being drawn the
        // drag goes on, and the mouse keeps steering.
        if (!buttonDown && !stmp->isCapturing) {
            if (in) in->releaseMouse();
            stmp->mouseControlState = 0;
            if (stmp->cursor) stmp->cursor->setCursorState(1);
        } else {
            // Set again in each step of the drag, so that a drag ended by resetCapture cannot
            // restart while the button is still held.
            stmp->waitForMouseButtonRelease = 1;
            if (stmp->cursor) stmp->cursor->setCursorState(0);
            if (in) in->captureMouse();
            if (moved) {
                eTarmol3PlayerMoveDirection wanted;
                int32_t along;
                // The longer axis decides, and a tie goes to the horizontal one. Mouse y grows
                // downwards, so a positive dy means down.
                if (std::abs(dx) >= std::abs(dy)) {
                    wanted = dx >= 0 ? TARMOL3_MOVE_RIGHT : TARMOL3_MOVE_LEFT;
                    along = std::abs(dx);
                } else {
                    wanted = dy >= 0 ? TARMOL3_MOVE_DOWN : TARMOL3_MOVE_UP;
                    along = std::abs(dy);
                }
                // A small sideways slip does not turn the player: after moving right, dx = 2 and
                // dy = -4 stays right, while dy = -6 turns up.
                if (stmp->prevMovingDir != TARMOL3_MOVE_NONE && stmp->prevMovingDir != wanted && along <= 5)
                    wanted = stmp->prevMovingDir;
                stmp->movingDir = wanted;
            } else if (buttonDown && stmp->movingDir == TARMOL3_MOVE_NONE) {
                // A held button with a resting mouse keeps the player going the way he went; a key
                // pressed in this step takes precedence.
                stmp->movingDir = stmp->prevMovingDir;
            }
        }
    } else if (!stmp->isCapturing) {
        // A click is the step in which the button goes down; holding it does not plan the path
        // again.
        const bool click = buttonDown && stmp->lastMouseButton0 == 0.0f;
        const bool walkingPath = stmp->currPathPoint < stmp->pathPointArray.count;
        if (click) {
            if (stmp->view && viewTarget(stmp)) {
                float screen[2] = {stmp->mouseX, stmp->mouseY};
                // The mouse position goes through screen to world coordinates, because the edge
                // points are in world coordinates.
                stmp->view->transformMouseToScreenPosition(screen);
                Vector4 c(screen[0], screen[1], 0.0f, 1.0f);
                viewTarget(stmp)->screenToWorld(&c);
                planClickWalk(stmp, c);
            }
        } else if (buttonDown && !stmp->waitForMouseButtonRelease && !walkingPath && moved) {
            if (stmp->cursor) stmp->cursor->setCursorState(0);
            if (in) in->captureMouse();
            // Sets the unrounded position back to the object's and forgets the old directions, so
            // the drag begins without leftover movement.
            placePlayer(stmp, Vector4(stmp->objectPos[0], stmp->objectPos[1], PLAYER_Z, 0.0f));
            stmp->mouseControlState = 1;
        }
    }
    stmp->prevMouseX = stmp->mouseX;
    stmp->prevMouseY = stmp->mouseY;
    stmp->lastMouseButton0 = stmp->mouseButton0;
    // Once the button has been up for a step, a new drag may begin.
    if (!buttonDown) stmp->waitForMouseButtonRelease = 0;
}

// Finds the point of the edge nearest to the click and lists the edge points that lead to it the
// shorter way round. The player has to stand on the edge himself; if he does not, or there is no
// edge, the former path stays as it is.
void cTarmol3PlayerControlScript::planClickWalk(tRecord* stmp, const Vector4& c)
{
    ICaptureArea* area = areaOf(stmp);
    Vector4* path = pathPoints(stmp);
    if (!area || !path) return;
    const Vector4* edge = area->getLevelEdgePoints();
    const uint32_t n = area->getNLevelEdgePoint();
    const Vector4 player(stmp->objectPos[0], stmp->objectPos[1], PLAYER_Z, 0.0f);
    // The segment under the player, with 0 for none; at a corner it is the first of the two.
    uint32_t j = 0;
    for (uint32_t k = 1; edge && k < n && !j; ++k)
        if (isPointOnSegment(player, edge[k - 1], edge[k])) j = k;
    if (!j) return;

    // Four rays run from the click to the sides of the 1280 by 800 field. With an edge from (100,
    // 100) to (1100, 700), a click at (600, 200) meets it at (600, 100), 100 pixels away; the
    // other three crossings are 500 away.
    const Vector4 ends[4] = {Vector4(0, c.y, 0, 0), Vector4(1280, c.y, 0, 0), Vector4(c.x, 0, 0, 0),
                             Vector4(c.x, 800, 0, 0)};
    uint32_t s = 0;
    Vector4 target;
    float best = FLT_MAX;
    for (const Vector4& end : ends) {
        Vector4 at;
        const uint32_t k = nearestEdgeCrossing(edge, n, c, end, &at);
        const float d = k ? distanceSquared(at, c) : FLT_MAX;
        if (k && d < best) {
            best = d;
            s = k;
            target = at;
        }
    }
    // Edge points compete too, which covers clicks whose rays all miss. For the same edge a click
    // at (50, 50) crosses nothing and gets the corner (100, 100).
    for (uint32_t k = 1; k < n; ++k) {
        const float d = distanceSquared(edge[k], c);
        if (d < best) {
            best = d;
            s = k;
            target = edge[k];
        }
    }
    if (!s) return;

    // The path holds at most one point for each edge point and the target;
    // an edge of more points than it holds walks to the nearest ones only.
    const uint32_t capacity = stmp->pathPointArray.capacity;
    uint32_t count = 0;
    auto push = [&](const Vector4& p) {
        // Rounded like the player's own position, so that stepMoving can reach a corner exactly.
        // Points beyond the capacity are dropped.
        if (count < capacity) path[count++] = Vector4(roundHalfAway(p.x), roundHalfAway(p.y), PLAYER_Z, 0.0f);
    };
    // On the player's own segment the target can be reached directly, without passing a corner.
    if (s != j) {
        // Forward: points j, j+1, ... s-1; backward: points j-1, ... s. The
        // edge closes on itself: after point n-1 comes point 1, and point 0
        // is point n-1.
        auto nextOf = [n](uint32_t k) { return k + 1 >= n ? 1u : k + 1; };
        auto prevOf = [n](uint32_t k) { return k <= 1 ? n - 1 : k - 1; };
        std::vector<uint32_t> forward, backward;
        // In a rectangle of n = 5 points with the player on segment 1 and the target on segment 3,
        // forward visits points 1 and 2 and backward points 4 and 3. The guard ends both loops
        // after n turns.
        for (uint32_t k = j, guard = 0; guard < n; ++guard, k = nextOf(k)) {
            forward.push_back(k);
            if (k == prevOf(s)) break;
        }
        for (uint32_t k = j > 1 ? j - 1 : n - 1, guard = 0; guard < n; ++guard, k = prevOf(k)) {
            backward.push_back(k);
            if (k == s) break;
        }
        auto lengthOf = [&](const std::vector<uint32_t>& way) {
            float total = 0.0f;
            Vector4 from = player;
            for (uint32_t k : way) {
                total += std::sqrt(distanceSquared(from, edge[k]));
                from = edge[k];
            }
            // The way to the first point and the last stretch to the target count as well. On a
            // tie the forward way is taken.
            return total + std::sqrt(distanceSquared(from, target));
        };
        const std::vector<uint32_t>& way = lengthOf(forward) <= lengthOf(backward) ? forward : backward;
        for (uint32_t k : way) push(edge[k]);
        // The target always has its place, the last one.
        if (count >= capacity) count = capacity - 1;
    }
    push(target);
    // The new count and the reset index belong together; step and stepMoving take currPathPoint <
    // count to mean that a path is being walked.
    stmp->pathPointArray.count = count;
    stmp->currPathPoint = 0;
}

// Picks the direction, works out the next grid position M from the unrounded position N, and tests
// M against the path's end, the line and the edge. Many tests return early and leave the position
// alone, so the commit at the end is reached only by a step that passed them all.
void cTarmol3PlayerControlScript::stepMoving(tRecord* stmp, float dt)
{
    static const char* method = "cTarmol3PlayerControlScript::stepMoving";
    if (stmp->collidedWithEnemy) return;
    ICaptureArea* area = areaOf(stmp);
    Vector4* line = linePoints(stmp);
    if (!area || !line) return;
    const Vector4* edge = area->getLevelEdgePoints();
    const uint32_t n = area->getNLevelEdgePoint();
    const Vector4 P(stmp->objectPos[0], stmp->objectPos[1], PLAYER_Z, 0.0f);
    Vector4* path = pathPoints(stmp);
    const bool walkingPath = path && stmp->currPathPoint < stmp->pathPointArray.count;

    if (walkingPath) {
        const Vector4& goal = path[stmp->currPathPoint];
        const float dx = roundHalfAway(goal.x - P.x), dy = roundHalfAway(goal.y - P.y);
        const float length = std::sqrt(dx * dx + dy * dy);
        // Both differences are whole numbers, so this means the point is reached exactly. Moving
        // on to the next point takes up this step.
        if (length < 0.1f) {
            ++stmp->currPathPoint;
            return;
        }
        // acos covers just 0 to 180 degrees, so downward headings are mirrored. For dx = 0 and dy
        // = -40 it gives 90, which becomes 270: down.
        float angle = std::acos(clampFloat(dx / length, -1.0f, 1.0f)) * 180.0f / PI;
        if (dy < 0.0f) angle = 360.0f - angle;
        // Path legs have to run along an axis to within 2 degrees: dx = 100 and dy = 2 is 1.15
        // degrees and counts as right. A slanted leg logs a warning and the player stays.
        if (angle < 2.0f || angle > 358.0f)
            stmp->movingDir = TARMOL3_MOVE_RIGHT;
        else if (std::fabs(angle - 90.0f) <= 2.0f)
            stmp->movingDir = TARMOL3_MOVE_UP;
        else if (std::fabs(angle - 180.0f) <= 2.0f)
            stmp->movingDir = TARMOL3_MOVE_LEFT;
        else if (std::fabs(angle - 270.0f) <= 2.0f)
            stmp->movingDir = TARMOL3_MOVE_DOWN;
        else {
            KLOG_WRN(MODULE_GAME, method, "Invalid direction!");
            return;
        }
    } else {
        if (stmp->waitAtCornerTimer > 0.0f) {
            stmp->waitAtCornerTimer -= dt;
            if (stmp->waitAtCornerTimer > 0.0f) {
                // During the wait just the held-back direction is dropped; the player can still
                // walk off in another one.
                if (stmp->movingDir == stmp->overrideDirection) stmp->movingDir = TARMOL3_MOVE_NONE;
            } else {
                stmp->waitAtCornerTimer = 0.0f;
                stmp->overrideDirection = TARMOL3_MOVE_NONE;
            }
        }
        if (stmp->movingDir == TARMOL3_MOVE_NONE) {
            // Standing still forgets the last direction. This is what ends the corner wait: when
            // the time is up and the same key is still down, the step no longer counts as going
            // straight on, and a line may start.
            stmp->lastMovedDir = TARMOL3_MOVE_NONE;
            return;
        }
    }

    const eTarmol3PlayerMoveDirection dir = stmp->movingDir;
    const Vector4 d = directionOf(dir);
    if (stmp->object && stmp->object->getTransform()) {
        // Indexed by direction, so the order has to match the enumeration. TARMOL3_MOVE_NONE has
        // no entry and cannot get here, as it returned above.
        const float angles[4] = {0.0f, PI, PI / 2.0f, -PI / 2.0f};
        stmp->object->getTransform()->setRotation(Matrix3::rotationZ(angles[dir]));
    }
    // The axis across the movement goes back to the object's position, so no fraction left over
    // from an earlier direction remains.
    if (dir == TARMOL3_MOVE_UP || dir == TARMOL3_MOVE_DOWN)
        stmp->posX = P.x;
    else
        stmp->posY = P.y;

    stmp->animationTimer += dt;
    // A long frame advances several pictures: 0.2 s gives two and leaves 0.033 s. This happens
    // before the tests below, so a player who is blocked still moves his legs.
    while (stmp->animationTimer >= WALK_FRAME_TIME) {
        stmp->animationTimer -= WALK_FRAME_TIME;
        stmp->activeFrameId = (stmp->activeFrameId + 1) % WALK_FRAMES;
        if (stmp->uvData && stmp->textureWidth)
            stmp->uvData->offset[0] = float(stmp->activeFrameId * stmp->width) / float(stmp->textureWidth);
    }

    const float moveBy = stmp->speed * dt;
    const Vector4 N(stmp->posX + moveBy * d.x, stmp->posY + moveBy * d.y, PLAYER_Z, 0.0f);
    auto gridStep = [](float v) {
        const float whole = std::trunc(v);
        // Cut towards zero to a multiple of 4: 5 gives 4, -7 gives -4, 3 gives 0. At 1.6 pixels a
        // step from x = 100, N is 101.6, 103.2 and 104.8, so M stays at 100 twice and then becomes
        // 104.
        return std::trunc(whole / GRID) * GRID;
    };
    float sx = gridStep(roundHalfAway(N.x) - P.x), sy = gridStep(roundHalfAway(N.y) - P.y);
    if (std::fabs(sx) < GRID && std::fabs(sy) < GRID) sx = sy = 0.0f;
    const Vector4 M(P.x + sx, P.y + sy, PLAYER_Z, 0.0f);

    if (walkingPath && stmp->currPathPoint + 1 == stmp->pathPointArray.count) {
        const Vector4& goal = path[stmp->currPathPoint];
        // With the target 3 pixels ahead, M lies 1 pixel past it and the walk ends where the
        // player stands. The first test also catches a step that would lead away.
        const float fromM = distanceSquared(M, goal), fromP = distanceSquared(P, goal);
        // Squared distances: a step that would land within 2 pixels ends the
        // walk, so the player stops within 4 pixels of the target.
        if (fromM > fromP || fromM < GRID) {
            stmp->pathPointArray.count = 0;
            return;
        }
    }

    // A reference into the record: placePlayer and checkLineClosed read the count there, so it has
    // to be right before they are called.
    uint32_t& count = stmp->capturingLinePointArray.count;
    if (stmp->isCapturing && count >= 1) {
        const Vector4 corner = line[count - 1];
        const Vector4 ahead(M.x + d.x, M.y + d.y, PLAYER_Z, 0.0f);
        // The line must not cross itself. The segment ending in the last corner is left out
        // because it shares that point: with 4 corners, 0-1 and 1-2 are tested and 2-3 is not.
        for (uint32_t k = 1; k + 1 < count; ++k)
            if (segmentsIntersect2D(flat(line[k]), flat(line[k - 1]), flat(corner), flat(ahead))) {
                // Throws away the fraction gathered so far, so that it does not build up while the
                // player pushes against his own line.
                stmp->posX = P.x;
                stmp->posY = P.y;
                return;
            }
    }

    bool lineStep = stmp->isCapturing != 0;
    bool startedNow = false;
    if (!stmp->isCapturing) {
        // Kept up to date on the edge, because a death puts the player back at line[0] even when
        // no line is being drawn.
        line[0] = P;
        // Starts one pixel ahead, since the player's own place on the edge would otherwise always
        // be met. While M is still the old position the segment reaches back to the edge, and the
        // step merely adds to the fraction.
        const Vector4 probe(P.x + d.x, P.y + d.y, PLAYER_Z, 0.0f);
        const uint32_t k = firstEdgeCrossing(edge, n, probe, M);
        if (k) {
            if (!isPointOnSegment(M, edge[k - 1], edge[k])) {
                // Up to a corner or the end of the edge, one pixel at a time.
                Vector4 q = P;
                for (int i = 0; i < 4; ++i) {
                    const Vector4 next(q.x + d.x, q.y + d.y, PLAYER_Z, 0.0f);
                    // The edge is closed, so segment 1 follows segment n - 1. The neighbours are
                    // accepted because one pixel may already lie on the next segment.
                    const uint32_t before = k > 1 ? k - 1 : n - 1, after = k + 1 < n ? k + 1 : 1;
                    if (!onSegment(edge, n, before, next) && !onSegment(edge, n, k, next) &&
                        !onSegment(edge, n, after, next))
                        break;
                    // With a corner 3 pixels ahead, q stops there after three turns, although a
                    // whole grid step would have passed it.
                    q = next;
                }
                moveObject(stmp, q);
                stmp->posX = q.x;
                stmp->posY = q.y;
                return;
            }
        } else {
            // No edge lies ahead, so M has to be inside the field; a step to the outside is
            // ignored.
            if (n < 3 || !pointInPolygon2D(flat(M), edge, n, true)) return;
            // Going straight on from the edge into the field is held back for a moment, which
            // gives time to turn at the corner. A change of direction starts the line at once.
            if (stmp->movingDir == stmp->lastMovedDir) {
                stmp->overrideDirection = stmp->movingDir;
                stmp->waitAtCornerTimer = CORNER_WAIT;
                return;
            }
            line[0] = P;
            count = 1;
            stmp->isCapturing = 1;
            lineStep = true;
            // Keeps the first step from adding a corner at the place already stored in line[0].
            startedNow = true;
        }
    }

    if (lineStep) {
        // A turn fixes the old position as a corner. Straight on or straight back merely moves the
        // head.
        if (!startedNow && dir != stmp->prevMovingDir && !isReversal(dir, stmp->prevMovingDir)) {
            line[count] = P;
            ++count;
            stmp->updateCapturingLineGeometry = 1;
            // Removes a detour that was walked back. From A (0, 0) right to B (100, 0), up, and
            // down again to B, a step right adds P = B; the point ahead, (101, 0), continues A-B,
            // so B and P are dropped and the line runs from A to M. A step left matches the part
            // before B.
            if (count >= 3) {
                const Vector4 A = line[count - 3], B = line[count - 2];
                const float dxAB = B.x - A.x, dyAB = B.y - A.y;
                const float length = std::sqrt(dxAB * dxAB + dyAB * dyAB);
                if (length > 0.0f) {
                    const Vector4 u(dxAB / length, dyAB / length, 0.0f, 0.0f);
                    const Vector4 ahead(P.x + d.x, P.y + d.y, PLAYER_Z, 0.0f);
                    const Vector4 bBack(B.x - u.x, B.y - u.y, PLAYER_Z, 0.0f);
                    const Vector4 bOn(B.x + u.x, B.y + u.y, PLAYER_Z, 0.0f);
                    const Vector4 bFar(B.x + 10.0f * u.x, B.y + 10.0f * u.y, PLAYER_Z, 0.0f);
                    if (isPointOnSegment(ahead, A, bBack) || isPointOnSegment(ahead, bOn, bFar)) count -= 2;
                }
            }
            if (count >= stmp->capturingLinePointArray.capacity) {
                // The head needs the entry at [count], so one place always stays free; a turn that
                // would use it up is not made.
                count = stmp->capturingLinePointArray.capacity - 1;
                return;
            }
        }
        line[count] = M;
        stmp->updateCapturingLineGeometry = 1;
        // A closed or cancelled line has already placed the player, and the commit below would
        // move him away again.
        if (checkLineClosed(stmp) || !stmp->isCapturing) return;
        // Before the first corner the head can be steered back out over the edge. The line is then
        // given up and the player returns to its start.
        if (count == 1 && (n < 3 || !pointInPolygon2D(flat(M), edge, n, true))) {
            placePlayer(stmp, line[0]);
            resetCapture(stmp);
            return;
        }
    }

    // Stored even when M did not change, so that slow steps add up to a grid step.
    stmp->posX = N.x;
    stmp->posY = N.y;
    if (int32_t(M.x) != int32_t(P.x) || int32_t(M.y) != int32_t(P.y)) {
        moveObject(stmp, M);
        // Set just for a real change of position, unlike prevMovingDir, which follows each
        // committed step.
        stmp->lastMovedDir = dir;
    }
    stmp->prevMovingDir = dir;
    stmp->movingDir = TARMOL3_MOVE_NONE;
}

// Returns true when the line has ended, either closed or given up, and the player has been placed.
// Just the newest segment is tested, from the last corner to the head at line[count].
bool cTarmol3PlayerControlScript::checkLineClosed(tRecord* stmp)
{
    Vector4* line = linePoints(stmp);
    ICaptureArea* area = areaOf(stmp);
    if (!line || !area) return false;
    const uint32_t count = stmp->capturingLinePointArray.count;
    if (count == 0) return false;
    // The head is back at the start with no corner in between, so there is nothing to cut off.
    if (count == 1 && int32_t(line[0].x) == int32_t(line[1].x) && int32_t(line[0].y) == int32_t(line[1].y)) {
        placePlayer(stmp, line[0]);
        resetCapture(stmp);
        return true;
    }
    const Vector4* edge = area->getLevelEdgePoints();
    const uint32_t n = area->getNLevelEdgePoint();
    const Vector4 from = line[count - 1], to = line[count];
    bool found = false;
    float best = FLT_MAX;
    Vector4 closing;
    for (uint32_t k = 1; edge && k < n; ++k) {
        Vector4 at;
        if (!segmentsIntersect2D(flat(edge[k]), flat(edge[k - 1]), flat(from), flat(to), &at)) continue;
        // Where the line left the edge is no closing.
        if (roundHalfAway(at.x) == float(int32_t(line[0].x)) && roundHalfAway(at.y) == float(int32_t(line[0].y)))
            continue;
        // Measured from the last corner, so a long step that meets several segments ends at the
        // first one on its way.
        const float d = distanceSquared(at, from);
        if (d < best) {
            best = d;
            closing = at;
            found = true;
        }
    }
    if (!found) return false;
    // Has to run while isCapturing is still set: the closing point then becomes the head of the
    // line and not its start.
    placePlayer(stmp, closing);
    bool startOnEdge = false;
    for (uint32_t k = 1; k < n && !startOnEdge; ++k) startOnEdge = isPointOnSegment(line[0], edge[k - 1], edge[k]);
    // A line whose start no longer lies on the edge cannot bound a piece and is dropped.
    if (!startOnEdge) {
        resetCapture(stmp);
        return true;
    }
    // The points and their count stay, since the closed line is needed until the capture has been
    // handled. mouseControlState stays too, so resetCapture can still set the cursor after a drag.
    stmp->isCapturing = 0;
    stmp->playerCapturedState = PLAYER_CAPTURE_CLOSED;
    if (IInput* in = input()) in->releaseMouse();
    return true;
}

void cTarmol3PlayerControlScript::stepAnimations(tRecord* stmp, float dt)
{
    static const char* method = "cTarmol3PlayerControlScript::stepAnimations";
    if (stmp->isCapturing) {
        float& t = stmp->capturingLineFlashTimer;
        // The green part runs up and down between 0 and 1, one second each way; the limits below
        // turn it round.
        t += stmp->isCapturingLineFlashInc ? dt : -dt;
        if (t > 1.0f) {
            t = 1.0f;
            stmp->isCapturingLineFlashInc = 0;
        } else if (t < 0.0f) {
            t = 0.0f;
            stmp->isCapturingLineFlashInc = 1;
        }
        if (IMaterial* material = stmp->capturingLineMaterial) {
            material->setDiffuseR(1.0f);
            material->setDiffuseG(t);
        }
    }
    IRenderComponent* render = renderOf(stmp->object);
    if (stmp->collidedWithEnemy) {
        // Both values are still zero in the first step of a death, before the time is added, so
        // the sound starts with the animation.
        if (stmp->deathAnimationTimer == 0.0f && stmp->activeDeathAnimationFrameId == 0)
            if (auto* sounds = kernelService<ISound>(ClassID::SOUND)) sounds->playSound("player_die");
        stmp->deathAnimationTimer += dt;
        while (stmp->deathAnimationTimer >= DEATH_FRAME_TIME && stmp->activeDeathAnimationFrameId < DEATH_FRAMES) {
            stmp->deathAnimationTimer -= DEATH_FRAME_TIME;
            ++stmp->activeDeathAnimationFrameId;
        }
        if (stmp->activeDeathAnimationFrameId >= DEATH_FRAMES) {
            KASSERT(MODULE_GAME, method, stmp->life > 0);
            // The life is taken at the end of the animation. Until then collidedWithEnemy keeps
            // stepMoving from doing anything.
            if (stmp->life > 0) --stmp->life;
            if (tGame* game = gameOf(stmp)) game->playerHasLostALife = 1;
            if (const Vector4* line = linePoints(stmp)) {
                // Where the line left the edge, or the last place on the edge if none was drawn. A
                // copy, because placePlayer writes to line[0] itself.
                const Vector4 start = line[0];
                const uint8_t capturing = stmp->isCapturing;
                // Cleared around the call so that placePlayer stores the place as a start and not
                // as the head of the lost line. The reset has to follow the placing, as it moves
                // the cursor to the player.
                stmp->isCapturing = 0;
                placePlayer(stmp, start);
                stmp->isCapturing = capturing;
            }
            resetCapture(stmp);
            if (stmp->uvData) stmp->uvData->offset[0] = stmp->uvData->offset[1] = 0.0f;
            stmp->collidedWithEnemy = 0;
            stmp->deathAnimationTimer = 0.0f;
            stmp->activeDeathAnimationFrameId = 0;
            // Set before the countdown below, so this step's time already comes off the two
            // seconds.
            stmp->playerInvulnerableAfterDieTime = 2.0f;
        } else if (stmp->uvData) {
            // The death frames fill a sheet of 4 by 4 cells: frame 6 is column 2, row 1, with the
            // offsets 0.5 and 0.25.
            stmp->uvData->offset[0] = float(stmp->activeDeathAnimationFrameId % 4) * 0.25f;
            stmp->uvData->offset[1] = float(stmp->activeDeathAnimationFrameId / 4) * 0.25f;
        }
    }
    if (stmp->playerInvulnerableAfterDieTime > 0.0f)
        stmp->playerInvulnerableAfterDieTime = std::max(0.0f, stmp->playerInvulnerableAfterDieTime - dt);
    if (!stmp->isInvulnerable && stmp->playerInvulnerableAfterDieTime <= 0.0f) {
        // Restores full opacity in case the flashing stopped halfway.
        if (render) render->setColor(1.0f, 1.0f, 1.0f, 1.0f);
        return;
    }
    float& f = stmp->playerFlashTime;
    // The opacity swings between 0 and 1, a third of a second each way, for as long as the player
    // is invulnerable.
    f += stmp->isPlayerFlashIncreasing ? 3.0f * dt : -3.0f * dt;
    if (f > 1.0f) {
        f = 1.0f;
        stmp->isPlayerFlashIncreasing = 0;
    } else if (f < 0.0f) {
        f = 0.0f;
        stmp->isPlayerFlashIncreasing = 1;
    }
    if (render) render->setColor(1.0f, 1.0f, 1.0f, f);
}
