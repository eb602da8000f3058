/*
 * Drives the tutorial as a chain of numbered messages that ends at 18. step reads the OK button
 * and the cut key, blinks the guide line, then moves nextTutorial into currentTutorial and lets
 * showDialog put that message up with its playing field, line and placed objects. closeMessage
 * takes a message down and queues the following number, while callFunction receives events by name
 * and overrides that number. They share one record, which init must fill before the first step and
 * whose resources exit releases.
 */
#include "game/tarmol2/rules/tarmol2tutorialscript.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/resource/materialmanager.h"
#include "game/common/optionalfield.h"
#include "game/common/tarmolcapturearea.h"
#include "game/tarmol2/profile/itarmol2profile.h"
#include "game/tarmol2/tarmol2.h"
#include "game/tarmol2/rules/tarmol2gamescript.h"
#include "game/tarmol2/hud/tarmol2gamewindowinputcomponent.h"
#include "game/tarmol2/hud/tarmol2hudscript.h"
#include "game/tarmol2/player/tarmol2playercontrolscript.h"
#include "implementation/base/icursor.h"
#include "implementation/base/idisplay.h"
#include "implementation/base/igeometry.h"
#include "implementation/base/ilevel.h"
#include "implementation/base/iloddata.h"
#include "implementation/base/iobject.h"
#include "implementation/base/irendercomponent.h"
#include "implementation/base/ispacepartitioncomponent.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/iinput.h"
#include "implementation/render/irender.h"
#include "implementation/render/irendertarget.h"
#include "implementation/script/iscriptcomponent.h"
#include "implementation/sound/isound.h"
#include "implementation/window/iview.h"
#include "kernel/kerneltimer.h"
#include "kernel/scheduler.h"
#include "script/scriptsystem.h"

namespace {

using tRecord = cTarmol2TutorialScriptNativeStruct;
using T = cTarmol2TutorialScript;
// Marks that no message is current, queued or shown alongside. Several places recognise it only by
// testing against NUM_TUTORIALS, so it must not be a valid message number.
constexpr uint8_t NONE = tRecord::NONE;

enum eBackground : uint8_t { BG_TINY, BG_SMALL, BG_LARGE, BG_WATER };
// Indexed by message number, so the order must follow MESSAGE_NAMES: message 0 is on the large
// sheet, 4 on the water sheet, 2, 3 and 12 on the small one and the rest on the tiny one.
const eBackground BACKGROUNDS[NUM_TUTORIALS] = {BG_LARGE, BG_TINY, BG_SMALL, BG_SMALL, BG_WATER, BG_TINY, BG_TINY,
                                                BG_TINY,  BG_TINY, BG_TINY,  BG_TINY,  BG_TINY,  BG_SMALL, BG_TINY,
                                                BG_TINY,  BG_TINY, BG_TINY,  BG_TINY,  BG_TINY};

constexpr float LINE_Z = 86.0f;
constexpr float PLANE_Z = 65.0f;
constexpr float OK_Z = 3.0f;
// The first field the tutorial opens: a box left of x 800 between these rows.
constexpr float FIELD_RIGHT = 800.0f;
constexpr float FIELD_BOTTOM = 428.0f;
constexpr float FIELD_TOP_OFFSET = 152.0f;

cScriptSystem* scriptSystem() { return kernelService<cScriptSystem>(ClassID::SCRIPT_SYSTEM); }
IInput* input() { return kernelService<IInput>(ClassID::INPUT); }

void playCue(const char* cue)
{
    if (auto* sounds = kernelService<ISound>(ClassID::SOUND)) sounds->playSound(cue);
}

int32_t call(IScriptComponent* component, const char* function, const char* text)
{
    cScriptSystem* scripts = scriptSystem();
    return component && scripts ? scripts->callFunction(component, function, text) : 0;
}

// Looked up afresh at each use instead of being kept, and the result may be null, so callers have
// to test it.
cTarmol2GameScriptNativeStruct* rulesOf(tRecord* stmp)
{
    return optionalField<cTarmol2GameScriptNativeStruct>(stmp->gameScriptEnvironment, cTarmol2GameScript::RECORD_NAME);
}

cTarmol2PlayerControlScriptNativeStruct* playerOf(tRecord* stmp)
{
    IScriptEnvironment* environment =
        stmp->playerControlScriptComponent ? stmp->playerControlScriptComponent->getEnvironment() : nullptr;
    return optionalField<cTarmol2PlayerControlScriptNativeStruct>(environment, cTarmol2PlayerControlScript::RECORD_NAME);
}

void show(tRecord* stmp, IObject* object, bool shown)
{
    if (!stmp->level || !object) return;
    if (shown)
        stmp->level->showObject(object, 1);
    else
        stmp->level->hideObject(object, 1);
}

// The number indexes the table unchecked; showMessage has already turned away anything out of
// range.
IObject* backgroundOf(tRecord* stmp, uint8_t message)
{
    switch (BACKGROUNDS[message]) {
    case BG_TINY: return stmp->pergamentTiny;
    case BG_SMALL: return stmp->pergamentSmall;
    case BG_LARGE: return stmp->pergamentLarge;
    case BG_WATER: return stmp->pergamentWater;
    }
    return nullptr;
}

void showMessage(tRecord* stmp, uint8_t message, bool shown)
{
    // Turns away NONE, so closeMessage can pass on currentTutorial even when no message is up.
    if (message >= NUM_TUTORIALS) return;
    show(stmp, stmp->messageObjects[message], shown);
    show(stmp, backgroundOf(stmp, message), shown);
    // Messages 0 and 4 come without the padreTuto figure.
    if (message != 0 && message != 4) show(stmp, stmp->padreTuto, shown);
}

void schedule(void (*callback)())
{
    auto* scheduler = kernelService<cScheduler>(ClassID::SCHEDULER);
    if (!scheduler || !callback) return;
    // The callbacks take no argument: the one the scheduler hands over is the callback itself.
    scheduler->addTask(
        0, [](uint32_t, void* user) { reinterpret_cast<void (*)()>(user)(); }, reinterpret_cast<void*>(callback),
        false);
}

void clearLine(tRecord* stmp)
{
    if (stmp->blinkingPathLineGeometry) stmp->blinkingPathLineGeometry->clear();
}

void addSegment(tRecord* stmp, float x0, float y0, float x1, float y1)
{
    if (stmp->blinkingPathLineGeometry)
        stmp->blinkingPathLineGeometry->addLine(Vector4(x0, y0, 0, 0), Vector4(x1, y1, 0, 0));
}

// Planes are only hidden, not released, when their part of the field opens; exit releases them.
void showPlane(tRecord* stmp, uint8_t index, bool shown)
{
    IPlane* plane = index < NUM_BLACK_PLANES ? stmp->blackPlanes[index] : nullptr;
    IObject* object = plane ? plane->getObject() : nullptr;
    auto* render = object ? static_cast<IRenderComponent*>(object->getComponent(OBJECT_RENDER_COMPONENT)) : nullptr;
    if (render) render->setHidden(!shown);
}

// Level objects that shoot stand still and out of sight until the towers are explained.
void setShooting(tRecord* stmp, bool enabled)
{
    cTarmol2GameScriptNativeStruct* rules = rulesOf(stmp);
    if (!rules || !rules->capturableEntityScriptComponents) return;
    // Reaches only the objects in the rules' list at the time of the call. Those without a
    // "shootingEnabled" field are skipped, so they also keep their visibility.
    for (uint32_t i = 0; i < rules->nCapturableEntityScriptComponents; ++i) {
        IScriptComponent* component = rules->capturableEntityScriptComponents[i];
        IScriptEnvironment* environment = component ? component->getEnvironment() : nullptr;
        int8_t* shooting = optionalField<int8_t>(environment, "shootingEnabled");
        if (!shooting) continue;
        *shooting = enabled ? 1 : 0;
        if (IObject** object = optionalField<IObject*>(environment, "object")) {
            if (!rules->level || !*object) continue;
            if (enabled)
                rules->level->showObject(*object, 1);
            else
                rules->level->hideObject(*object, 1);
        }
    }
}

void setActiveInput(uint8_t index)
{
    if (IInput* in = input()) in->setActiveInputComponent(0, index);
}

// Hands control from the player to the message box: the rules are paused, the cursor state is set
// and this script's input component becomes the active one. resumeGame hands the input and the
// pointer back.
void pauseForMessage(tRecord* stmp)
{
    cTarmol2GameScriptNativeStruct* rules = rulesOf(stmp);
    cTarmol2PlayerControlScriptNativeStruct* player = playerOf(stmp);
    if (rules) rules->paused = 1;
    if (stmp->cursor) stmp->cursor->setCursorState(1);
    // 255 means that no input component was registered, so the active one is left alone.
    if (stmp->inputComponentIndex != 255) setActiveInput(stmp->inputComponentIndex);
    if (IInput* in = input()) in->releaseMouse();
    if (player) {
        // The box takes over the pointer where the player had it. Setting the last position to the
        // same values keeps the takeover itself from counting as a mouse move in stepOkButton.
        stmp->mousePosX = stmp->lastMousePosX = player->mouseX;
        stmp->mousePosY = stmp->lastMousePosY = player->mouseY;
    }
    // A confirm key left over from before would close the new message at once.
    stmp->keyReturn = 0.0f;
}

void resumeGame(tRecord* stmp)
{
    cTarmol2GameScriptNativeStruct* rules = rulesOf(stmp);
    cTarmol2PlayerControlScriptNativeStruct* player = playerOf(stmp);
    if (rules) rules->paused = 0;
    if (!player) return;
    if (player->inputComponentIndex < 255) setActiveInput(uint8_t(player->inputComponentIndex));
    // Current and previous positions get the same value, so the pointer's time in the message box
    // does not show up as one large movement.
    player->mouseX = player->prevMouseX = stmp->mousePosX;
    player->mouseY = player->prevMouseY = stmp->mousePosY;
    // The click on OK may still be held down. Recording the button as already pressed, and waiting
    // for its release, keeps that click from counting as a new one in the game.
    player->lastMouseButton0 = 1.0f;
    player->waitForMouseButtonRelease = 1;
    // The key that confirmed the message is not taken as the first cut.
    player->keyEnter = 0.0f;
}

// The pointer in layout pixels.
void pointerInLayout(tRecord* stmp, float* x, float* y)
{
    // The view converts the point in place. The result is used as a fraction of the screen, so 0.5
    // becomes half of WIDTH or HEIGHT.
    float point[2] = {stmp->mousePosX, stmp->mousePosY};
    if (stmp->view) stmp->view->transformMouseToScreenPosition(point);
    *x = point[0] * float(cTarmol2::WIDTH);
    *y = point[1] * float(cTarmol2::HEIGHT);
}

bool overOk(tRecord* stmp)
{
    float x, y;
    pointerInLayout(stmp, &x, &y);
    return x >= stmp->okBoundingBox[0] && y >= stmp->okBoundingBox[1] && x <= stmp->okBoundingBox[2] &&
           y <= stmp->okBoundingBox[3];
}

// Stores the clickable area of the current message's OK button in layout pixels, for overOk. It
// needs currentTutorial to be set already, and a message without a button leaves the previous box
// in place.
void computeOkBox(tRecord* stmp)
{
    const uint8_t m = stmp->currentTutorial;
    if (!T::hasOkButton(m)) return;
    IObject* ok = stmp->buttonOkHighlighted;
    // The fallback is a box of 80 by 40 around the button's centre: for message 1 at (355.5, 580)
    // it runs from (315.5, 560) to (395.5, 600). The highlighted button's own box replaces it only
    // if it has a positive width and height.
    Vector4 lo(-40.0f, -20.0f, 0, 0), hi(40.0f, 20.0f, 0, 0);
    auto* space = ok ? static_cast<ISpacePartitionComponent*>(ok->getComponent(OBJECT_SPACE_PARTITION_COMPONENT))
                     : nullptr;
    if (space) {
        Vector4 boxLo, boxHi;
        space->getLocalBox(&boxLo, &boxHi);
        if (boxHi.x > boxLo.x && boxHi.y > boxLo.y) {
            lo = boxLo;
            hi = boxHi;
        }
    }
    const float x = T::OK_POSITIONS[m][0], y = T::OK_POSITIONS[m][1];
    stmp->okBoundingBox[0] = x + lo.x;
    stmp->okBoundingBox[1] = y + lo.y;
    stmp->okBoundingBox[2] = x + hi.x;
    stmp->okBoundingBox[3] = y + hi.y;
}

void place(IObject* object, float x, float y, float z)
{
    if (ITransform* transform = object ? object->getTransform() : nullptr) transform->setPosition(Vector4(x, y, z, 0));
}

// Only message 1 has two versions. Without a profile the one in MESSAGE_NAMES is used.
const char* messageName(uint8_t message, ITarmol2Profile* profile)
{
    if (message == 1 && profile && profile->getGender() == ITarmol2Profile::GENDER_FEMALE) return T::GREETINGS_LADY;
    return T::MESSAGE_NAMES[message];
}

void findObjects(tRecord* stmp, ITarmol2Profile* profile)
{
    static const char* method = "cTarmol2TutorialScript::init";
    ILevel* level = stmp->level;
    const uint8_t group = level ? level->getActiveGroupIndex("tutorial") : ILevel::NO_GROUP;
    // Without the group the object pointers are left as they are; show and place ignore null ones.
    if (group == ILevel::NO_GROUP) return;
    const struct {
        const char* name;
        IObject** field;
    } others[] = {
        {"tutorial.OK", &stmp->buttonOk},
        {"tutorial.OKHighlighted", &stmp->buttonOkHighlighted},
        {"tutorial.pergamentWater", &stmp->pergamentWater},
        {"tutorial.pergamentTiny", &stmp->pergamentTiny},
        {"tutorial.pergamentSmall", &stmp->pergamentSmall},
        {"tutorial.pergamentLarge", &stmp->pergamentLarge},
        {"tutorial.padreTuto", &stmp->padreTuto},
    };
    const uint32_t n = level->getNObjectInGroup(group);
    for (uint32_t i = 0; i < n; ++i) {
        IObject* object = level->getObjectFromGroup(group, i);
        const char* name = object ? object->getObjectName() : nullptr;
        if (!name) continue;
        const char* openingParenthesis = std::strchr(name, '(');
        KASSERT(MODULE_GAME, method, openingParenthesis != NULL);
        // Only the part before the parenthesis is compared, and its length must agree as well, so
        // "tutorial.OK" does not also match "tutorial.OKHighlighted".
        const size_t length = openingParenthesis ? size_t(openingParenthesis - name) : std::strlen(name);
        auto same = [name, length](const char* wanted) {
            return std::strlen(wanted) == length && std::strncmp(name, wanted, length) == 0;
        };
        bool matched = false;
        for (uint8_t m = 0; m < NUM_TUTORIALS && !matched; ++m)
            if (same(messageName(m, profile))) {
                stmp->messageObjects[m] = object;
                matched = true;
            }
        for (const auto& other : others)
            if (!matched && same(other.name)) {
                *other.field = object;
                matched = true;
            }
        // Each named object of the group is hidden, matched or not, so the greeting that was not
        // chosen stays out of sight too.
        level->hideObject(object, 1);
    }
}

void createBlinkingLine(tRecord* stmp)
{
    static const char* method = "cTarmol2TutorialScript::init";
    cTarmol2GameScriptNativeStruct* rules = rulesOf(stmp);
    IRenderTarget* target = rules ? rules->mainRenderTarget : nullptr;
    KASSERT(MODULE_GAME, method, target != NULL);
    // The record owns this data. step changes its visibility to blink the line, and exit deletes
    // it only after the drawn object has been released.
    stmp->blinkingPathNearData = new cNearData();
    stmp->blinkingPathNearData->visibility = 1.0f;
    stmp->blinkingPathLineGeometry = static_cast<ILineGeometry*>(getKernelObject(ClassID::LINE_GEOMETRY));
    if (stmp->blinkingPathLineGeometry) {
        stmp->blinkingPathLineGeometry->setLineWidth(2.0f);
        stmp->blinkingPathLineGeometry->setLineNormal(Vector4(0, 0, 1, 0));
    }
    stmp->blinkingPathLineObject = createTarmol2DrawnObject(target, "line", stmp->blinkingPathLineGeometry, LINE_Z);
    IObject* object = stmp->blinkingPathLineObject;
    if (auto* render = object ? static_cast<IRenderComponent*>(object->getComponent(OBJECT_RENDER_COMPONENT)) : nullptr)
        render->setLightData(stmp->blinkingPathNearData);
}

void createBlackPlanes(tRecord* stmp, float minX, float minY, float maxX, float maxY)
{
    cTarmol2GameScriptNativeStruct* rules = rulesOf(stmp);
    IRenderTarget* target = rules ? rules->mainRenderTarget : nullptr;
    // Each row holds centre x, centre y, width and height. Planes 0 and 1 cover the strips on
    // either side of the first field, plane 2 the whole area right of x 800 and plane 3 its first
    // 200 rows again. Because of that overlap, hiding plane 2 for message 12 still leaves the area
    // of message 15 covered. Plane 1, for example, spans from row 428 to maxY - 2.
    const float planes[NUM_BLACK_PLANES][4] = {
        {(minX + maxX) / 2, minY + 75, maxX - minX + 2, FIELD_TOP_OFFSET},
        {(minX + maxX) / 2, (FIELD_BOTTOM + maxY) / 2 - 1, maxX - minX + 2, maxY - FIELD_BOTTOM - 2},
        {(FIELD_RIGHT + maxX) / 2 + 1, (minY + maxY) / 2 - 1, maxX - FIELD_RIGHT + 1, maxY - minY - 2},
        {(FIELD_RIGHT + maxX) / 2 + 1, minY + 100, maxX - FIELD_RIGHT + 1, 200},
    };
    auto* materials = kernelService<cMaterialManager>(ClassID::MATERIAL_MANAGER);
    for (uint8_t i = 0; i < NUM_BLACK_PLANES; ++i) {
        IPlane* plane = createKernelObject<IPlane>(ClassID::PLANE);
        // Stored before the null test, so a plane that could not be made leaves null in its slot,
        // which showPlane and exit skip.
        stmp->blackPlanes[i] = plane;
        if (!plane) continue;
        plane->setSize(planes[i][2], planes[i][3]);
        plane->setMaterial(materials ? materials->getMaterial("plane", LOD_KEY_DEFAULT) : nullptr);
        IObject* object = plane->getObject();
        place(object, planes[i][0], planes[i][1], PLANE_Z);
        auto* render = object ? static_cast<IRenderComponent*>(object->getComponent(OBJECT_RENDER_COMPONENT)) : nullptr;
        if (!render) continue;
        render->setColor(0, 0, 0, 1);
        render->setHidden(false);
        if (target) target->addRenderComponent(render);
    }
}

} // namespace

// The index is the message number used throughout: in the tables, in showDialog's cases and in the
// numbers set by callFunction. Inserting or moving a name means changing all of them.
const char* const cTarmol2TutorialScript::MESSAGE_NAMES[NUM_TUTORIALS] = {
    "tutorial.controlInfo",       "tutorial.greetingsSir",      "tutorial.moving",
    "tutorial.conquering",        "tutorial.waterAndSwamp",     "tutorial.firstLandConquered",
    "tutorial.captureTheBadge",   "tutorial.firstBadgeCaptured", "tutorial.aimOfTheGame",
    "tutorial.dragonIntroduction", "tutorial.killADragon",      "tutorial.dragonKilled",
    "tutorial.towerIntroduction", "tutorial.catapultIntroduction", "tutorial.towerDestroyed",
    "tutorial.powerupIntroduction", "tutorial.powerupCaptured", "tutorial.lastBadgeToCapture",
    "tutorial.completed",
};

// A negative x marks a message without an OK button, such as 2, 3 or 10. Such a message does not
// pause the game and ends through an event or the cut key instead.
const float cTarmol2TutorialScript::OK_POSITIONS[NUM_TUTORIALS][2] = {
    {640.5f, 220}, {355.5f, 580}, {-1, -1},      {-1, -1}, {-1, -1},      {355.5f, 580}, {-1, -1},
    {355.5f, 580}, {355.5f, 580}, {355.5f, 580}, {-1, -1}, {355.5f, 580}, {355.5f, 510}, {-1, -1},
    {355.5f, 580}, {-1, -1},      {355.5f, 580}, {-1, -1}, {355.5f, 580},
};

cTarmol2TutorialScriptNativeStructDescription::cTarmol2TutorialScriptNativeStructDescription()
{
#define M(field, type) NATIVE_STRUCT_MEMBER(cTarmol2TutorialScriptNativeStruct, field, type)
    M(gameScriptComponent, "IScriptComponent*");
    M(playerControlScriptComponent, "IScriptComponent*");
    M(gameScriptEnvironment, "IScriptEnvironment*");
    M(blinkingPathTimer, "float");
    M(blinkingPathNearData, "cNearData*");
    M(blinkingPathLineGeometry, "ILineGeometry*");
    M(blinkingPathLineObject, "IObject*");
    M(messageObjects, "IObject*[NUM_TUTORIALS]");
    M(buttonOk, "IObject*");
    M(buttonOkHighlighted, "IObject*");
    M(pergamentTiny, "IObject*");
    M(pergamentSmall, "IObject*");
    M(pergamentLarge, "IObject*");
    M(pergamentWater, "IObject*");
    M(padreTuto, "IObject*");
    M(okBoundingBox, "float[4]");
    M(inputComponent, "IInputComponent*");
    M(cursor, "ICursor*");
    M(view, "IView *");
    M(inputComponentIndex, "uint8");
    M(currentTutorial, "uint8");
    M(nextTutorial, "uint8");
    M(waterExplained, "uint8");
    M(simultanTutorialId, "uint8");
    M(firstLandConquered, "uint8");
    M(conqueringExplained, "bool");
    M(isOverButton, "bool");
    M(blackPlanes, "IPlane*[NUM_BLACK_PLANES]");
    M(keyReturn, "float");
    M(mousePosX, "float");
    M(mousePosY, "float");
    M(mouseButton0, "float");
    M(lastMousePosX, "float");
    M(lastMousePosY, "float");
    M(lastMouseButton0, "float");
    M(level, "ILevel*");
    M(doDelayPlayerWin, "int8");
#undef M
    // Bytes the compiler may add after the last member belong to no field, so the description is
    // extended to the struct's full size.
    addTailPadding(sizeof(cTarmol2TutorialScriptNativeStruct));
}

bool cTarmol2TutorialScript::hasOkButton(uint8_t message)
{
    // The range test comes first, so NONE does not index the table.
    return message < NUM_TUTORIALS && OK_POSITIONS[message][0] >= 0.0f;
}

// Replaces the playing field: the capture area's edge, the drawn outline, the background
// triangles, the player's position and the area totals. The last point must repeat the first,
// since lines are drawn only between neighbours; five points give the four sides of a box.
void cTarmol2TutorialScript::initNewGameArea(tRecord* stmp, uint32_t n, float playerX, float playerY,
                                             const Vector4* points)
{
    static const char* method = "cTarmol2TutorialScript::initNewGameArea";
    cTarmol2GameScriptNativeStruct* rules = rulesOf(stmp);
    if (!rules || !points || n < 2) return;
    if (rules->captureArea) rules->captureArea->setLevelEdgePoints(points, n);
    if (ILineGeometry* edge = rules->levelEdgeLineGeometry) {
        // The renderer lets go of the geometry before its lines are replaced.
        if (auto* render = kernelService<IRender>(ClassID::RENDER)) render->unbindGeometry(edge);
        edge->clear();
        for (uint32_t i = 0; i + 1 < n; ++i) edge->addLine(points[i], points[i + 1]);
    }
    call(stmp->gameScriptComponent, "rebuildBackgroundTriangles", nullptr);
    if (stmp->playerControlScriptComponent) {
        char text[64];
        // callFunction passes its argument as text, so the position is written out as "x, y".
        std::snprintf(text, sizeof(text), "%f, %f", double(playerX), double(playerY));
        call(stmp->playerControlScriptComponent, "setPlayerPos", text);
    } else {
        KLOG_WRN(MODULE_GAME, method, "PlayerControlScriptComponent is NULL!");
        KASSERT_FAILED(MODULE_GAME, method);
    }
    // Progress starts again with each field: nothing is captured, and the total is the area of the
    // new outline alone.
    rules->capturedLevelAreaSize = 0.0f;
    rules->totalLevelAreaSize = polygonArea(n, points);
}

void cTarmol2TutorialScript::init(IScriptEnvironment* environment)
{
    static const char* method = "cTarmol2TutorialScript::init";
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!KCHECK(MODULE_GAME, method, stmp != NULL)) return;
    cTarmol2GameScriptNativeStruct* rules = rulesOf(stmp);

    // 1. The message boxes' own keys.
    stmp->inputComponentIndex = 255;
    auto* component = new cTarmol2GameWindowInputComponent();
    // All five codes write to the same field, so any one of them confirms a message.
    for (uint16_t code : {28, 156, 400, 488, 463}) component->bindKeymapValue(code, &stmp->keyReturn);
    component->bindKeymapValue(240, &stmp->mousePosX);
    component->bindKeymapValue(241, &stmp->mousePosY);
    component->bindKeymapValue(243, &stmp->mouseButton0);
    // The record keeps the component because its bindings point into the record; exit unregisters
    // it before deleting it.
    stmp->inputComponent = component;
    if (IInput* in = input()) stmp->inputComponentIndex = in->registerInputComponent(component, 0);

    // 2. The messages and their parts in the HUD level.
    findObjects(stmp, rules ? rules->profile : nullptr);

    // 3. The line that shows where to cut.
    createBlinkingLine(stmp);

    // 4. Nothing shoots until the towers are explained.
    setShooting(stmp, false);

    // 5. The first field.
    const float minX = rules ? rules->gameAreaMin[0] : cTarmol2::GAME_AREA_MIN[0];
    const float minY = rules ? rules->gameAreaMin[1] : cTarmol2::GAME_AREA_MIN[1];
    const float maxX = rules ? rules->gameAreaMax[0] : cTarmol2::GAME_AREA_MAX[0];
    const float maxY = rules ? rules->gameAreaMax[1] : cTarmol2::GAME_AREA_MAX[1];
    const Vector4 field[5] = {Vector4(minX, minY + FIELD_TOP_OFFSET, 0, 0),
                              Vector4(FIELD_RIGHT, minY + FIELD_TOP_OFFSET, 0, 0),
                              Vector4(FIELD_RIGHT, FIELD_BOTTOM, 0, 0), Vector4(minX, FIELD_BOTTOM, 0, 0),
                              Vector4(minX, minY + FIELD_TOP_OFFSET, 0, 0)};
    // The player starts on the field's minX edge, at row 300.
    initNewGameArea(stmp, 5, minX, 300.0f, field);

    // 6. Black planes over what is not in play yet.
    createBlackPlanes(stmp, minX, minY, maxX, maxY);

    // 7. No message until the rules have faded the level in.
    stmp->currentTutorial = stmp->nextTutorial = stmp->simultanTutorialId = NONE;
    stmp->waterExplained = 0;
    stmp->conqueringExplained = false;
    // A level that skipped its fade-in runs already and will not start the
    // messages: the first one comes at once.
    if (rules && rules->levelStartState == LEVEL_START_RUNNING) stmp->nextTutorial = 0;
}

void cTarmol2TutorialScript::closeMessage(tRecord* stmp)
{
    // Message 4 is queued but not up yet. Closing now would take away the message it is meant to
    // appear beside, so nothing is touched until step has shown it.
    if (stmp->nextTutorial == 4) return;
    const uint8_t current = stmp->currentTutorial;
    showMessage(stmp, current, false);
    // Message 4 was shown beside another one, and both go together.
    if (stmp->simultanTutorialId != NONE) {
        showMessage(stmp, stmp->simultanTutorialId, false);
        stmp->simultanTutorialId = NONE;
    }
    show(stmp, stmp->buttonOk, false);
    show(stmp, stmp->buttonOkHighlighted, false);
    if (current == 15) clearLine(stmp);
    if (current == 18) {
        cTarmol2GameScriptNativeStruct* rules = rulesOf(stmp);
        // The last message queues no successor. It records state 2 in the profile and leaves
        // continuing the game to a scheduled callback.
        if (rules && rules->profile) rules->profile->setTutorialState(2);
        schedule(cTarmol2::gameContinueCB);
        KLOG_MSG(MODULE_GAME, "cTarmol2TutorialScript::closeMessage", "Tutorial completed");
    } else if (current < NUM_TUTORIALS) {
        // The following number is only the default. Callers that need another one must set
        // nextTutorial after this call, or it would be overwritten here. With no message up,
        // nothing is queued.
        stmp->nextTutorial = uint8_t(current + 1);
    }
    resumeGame(stmp);
}

void cTarmol2TutorialScript::showDialog(tRecord* stmp)
{
    const uint8_t m = stmp->currentTutorial;
    if (m >= NUM_TUTORIALS) return;
    KLOG_MSG(MODULE_GAME, "cTarmol2TutorialScript::showDialog", "Tutorial message %u <%s>", unsigned(m),
             MESSAGE_NAMES[m]);
    showMessage(stmp, m, true);
    if (hasOkButton(m)) {
        place(stmp->buttonOk, OK_POSITIONS[m][0], OK_POSITIONS[m][1], OK_Z);
        place(stmp->buttonOkHighlighted, OK_POSITIONS[m][0], OK_POSITIONS[m][1], OK_Z);
        // The order matters: pausing copies the player's pointer into the record and computeOkBox
        // sets the button's area, and overOk needs both.
        pauseForMessage(stmp);
        show(stmp, stmp->buttonOk, true);
        computeOkBox(stmp);
        stmp->isOverButton = overOk(stmp);
        if (!stmp->isOverButton) playCue("menu_move");
    }

    cTarmol2GameScriptNativeStruct* rules = rulesOf(stmp);
    const float minX = rules ? rules->gameAreaMin[0] : cTarmol2::GAME_AREA_MIN[0];
    const float minY = rules ? rules->gameAreaMin[1] : cTarmol2::GAME_AREA_MIN[1];
    const float maxX = rules ? rules->gameAreaMax[0] : cTarmol2::GAME_AREA_MAX[0];
    const float maxY = rules ? rules->gameAreaMax[1] : cTarmol2::GAME_AREA_MAX[1];
    const float top = minY + FIELD_TOP_OFFSET;
    auto V = [](float x, float y) { return Vector4(x, y, 0, 0); };
    switch (m) {
    // The line marks three sides of a box 60 wide on the field's minX edge, from its first row to
    // row 348; the edge itself is the fourth side. Setting conqueringExplained stops step from
    // reacting to the cut key again.
    case 3:
        clearLine(stmp);
        addSegment(stmp, minX, top, minX + 60, top);
        addSegment(stmp, minX + 60, top, minX + 60, 348);
        addSegment(stmp, minX, 348, minX + 60, 348);
        stmp->blinkingPathTimer = 0.0f;
        stmp->conqueringExplained = true;
        break;
    case 6:
        clearLine(stmp);
        // One straight cut at x 660 across the full height of the first field.
        addSegment(stmp, 660, top, 660, FIELD_BOTTOM);
        stmp->blinkingPathTimer = 0.0f;
        break;
    case 7:
    case 11: clearLine(stmp); break;
    case 9: {
        // The outline has a slit between x 636 and 652 that runs from minY to minY + 140. As the
        // field ends at minY + 152, the two halves are joined only by a passage 12 high.
        const Vector4 field[9] = {V(minX, top), V(minX, minY),          V(636, minY),
                                  V(636, minY + 140), V(652, minY + 140), V(652, minY),
                                  V(FIELD_RIGHT, minY), V(FIELD_RIGHT, top), V(minX, top)};
        initNewGameArea(stmp, 9, 600, top, field);
        showPlane(stmp, 0, false);
        showPlane(stmp, 1, false);
        schedule(cTarmol2::popTutorialDragon);
        break;
    }
    case 10:
        clearLine(stmp);
        // The suggested cut starts at (600, top), where message 9 put the player, and ends on the
        // slit's side at minY + 100. That is within the slit's depth of 140, so the cut closes the
        // left half off from the passage.
        addSegment(stmp, 600, top, 600, minY + 100);
        addSegment(stmp, 600, minY + 100, 636, minY + 100);
        stmp->blinkingPathTimer = 0.0f;
        break;
    case 12: {
        // The field moves to the area right of x 800, leaving out its first 200 rows, which stay
        // under plane 3 until message 15.
        const Vector4 field[5] = {V(FIELD_RIGHT, minY + 200), V(maxX, minY + 200), V(maxX, maxY),
                                  V(FIELD_RIGHT, maxY), V(FIELD_RIGHT, minY + 200)};
        initNewGameArea(stmp, 5, 1000, maxY, field);
        setShooting(stmp, true);
        showPlane(stmp, 2, false);
        schedule(cTarmol2::popTutorialCatapult);
        break;
    }
    case 13:
        clearLine(stmp);
        // A box 64 wide and 120 high on the maxY edge, starting at (1000, maxY), where message 12
        // put the player.
        addSegment(stmp, 1000, maxY, 1000, maxY - 120);
        addSegment(stmp, 1000, maxY - 120, 1064, maxY - 120);
        addSegment(stmp, 1064, maxY - 120, 1064, maxY);
        stmp->blinkingPathTimer = 0.0f;
        break;
    case 15: {
        // Comes before initNewGameArea, which moves the player to the new field.
        call(stmp->playerControlScriptComponent, "cancelDeathAnimation", nullptr);
        const Vector4 field[5] = {V(FIELD_RIGHT, minY + 200), V(FIELD_RIGHT, minY), V(maxX, minY),
                                  V(maxX, minY + 200), V(FIELD_RIGHT, minY + 200)};
        initNewGameArea(stmp, 5, 1080, minY + 200, field);
        clearLine(stmp);
        addSegment(stmp, 1020, minY + 200, 1020, minY + 64);
        addSegment(stmp, 1020, minY + 64, 1080, minY + 64);
        // The line ends at (1080, minY + 200), the spot where the player has just been placed.
        addSegment(stmp, 1080, minY + 64, 1080, minY + 200);
        stmp->blinkingPathTimer = 0.0f;
        if (rules) {
            rules->powerupPopTime = 0.0f;
            if (rules->level)
                if (IObject* flag = rules->level->getInstanceByName("level_flag.001")) rules->level->showObject(flag, 1);
        }
        showPlane(stmp, 3, false);
        break;
    }
    default: break;
    }
    computeOkBox(stmp);
}

void cTarmol2TutorialScript::stepOkButton(tRecord* stmp)
{
    cTarmol2GameScriptNativeStruct* rules = rulesOf(stmp);
    auto* hud = rules ? optionalField<cTarmol2HudScriptNativeStruct>(rules->hudScriptEnvironment,
                                                                     cTarmol2HudScript::RECORD_NAME)
                      : nullptr;
    // While the HUD has a dialog of its own open, the button takes no input. A missing HUD record
    // counts as no dialog.
    const bool noHudDialog = !hud || hud->dialogType == 0;
    if (noHudDialog && rules && rules->paused) {
        const bool moved = stmp->mousePosX != stmp->lastMousePosX || stmp->mousePosY != stmp->lastMousePosY;
        const bool over = overOk(stmp);
        // The two button pictures are swapped only when the pointer moves, and the sound is played
        // only on entering the button, not while staying on it.
        if (moved) {
            show(stmp, stmp->buttonOkHighlighted, over);
            show(stmp, stmp->buttonOk, !over);
            if (over && !stmp->isOverButton) playCue("menu_move");
            stmp->isOverButton = over;
        }
        // A click is turned into the confirm key, so both take the same path below. It counts only
        // when the button was up in the previous step, so holding it down does not confirm message
        // after message.
        if (stmp->mouseButton0 != 0.0f && stmp->lastMouseButton0 == 0.0f && over) stmp->keyReturn = 1.0f;
        if (stmp->keyReturn != 0.0f) {
            // Cleared before closing, so that one key press confirms one message.
            stmp->keyReturn = 0.0f;
            closeMessage(stmp);
            playCue("menu_select");
        }
    }
    // Recorded on every step, even with no message up, so that moves and clicks are judged against
    // the step just before.
    stmp->lastMousePosX = stmp->mousePosX;
    stmp->lastMousePosY = stmp->mousePosY;
    stmp->lastMouseButton0 = stmp->mouseButton0;
}

void cTarmol2TutorialScript::step(IScriptEnvironment* environment)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!KCHECK(MODULE_GAME, "cTarmol2TutorialScript::step", stmp != NULL)) return;
    cTarmol2PlayerControlScriptNativeStruct* player = playerOf(stmp);

    // 1. An OK message is up: the pointer over the button, a click on it or Enter.
    stepOkButton(stmp);

    // 2. The line blinks over two seconds.
    auto* timer = kernelService<cWin32KernelTimer>(ClassID::KERNEL_TIMER);
    stmp->blinkingPathTimer += timer ? timer->getDeltaSeconds() : 0.0f;
    if (stmp->blinkingPathTimer > 2.0f) stmp->blinkingPathTimer = 0.0f;
    // The visibility falls from 1 to 0 in the first second and rises back to 1 in the next: at 0.5
    // seconds it is 0.5, and at 1.5 it is 0.5 again.
    if (stmp->blinkingPathNearData) stmp->blinkingPathNearData->visibility = std::fabs(1.0f - stmp->blinkingPathTimer);

    // 3. The first cut key ends the moving message and explains conquering.
    if (stmp->currentTutorial >= 2 && stmp->currentTutorial < NUM_TUTORIALS && !stmp->conqueringExplained && player &&
        player->keyEnter != 0.0f) {
        closeMessage(stmp);
        // Closing message 2 would queue 3 anyway, but closing message 4 would queue 5, and
        // conquering would go unexplained.
        stmp->nextTutorial = 3;
    }

    // 4. The next message.
    if (stmp->nextTutorial < NUM_TUTORIALS) {
        // As this comes after the checks above, a message confirmed in this step is followed by
        // the next one in the same step. The queue is emptied first, so each message is put up
        // once.
        stmp->currentTutorial = stmp->nextTutorial;
        stmp->nextTutorial = NONE;
        showDialog(stmp);
    }
}

// Handles events by name and returns 1 for a known one, 0 otherwise. Most branches close the
// current message and then set the next number, in that order because closeMessage queues a number
// of its own.
int32_t cTarmol2TutorialScript::callFunction(IScriptEnvironment* environment, const char* function, const char*)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!stmp || !function) return 0;
    auto is = [function](const char* name) { return std::strcmp(function, name) == 0; };
    if (is("dragonCaptured")) {
        closeMessage(stmp);
        stmp->nextTutorial = 11;
    } else if (is("firstBadgeCaptured")) {
        closeMessage(stmp);
        stmp->nextTutorial = 7;
    } else if (is("firstLandConquered")) {
        // Counts only the first time; later conquests leave the current message alone.
        if (!stmp->firstLandConquered) {
            stmp->firstLandConquered = 1;
            closeMessage(stmp);
            clearLine(stmp);
            stmp->nextTutorial = 5;
        }
    } else if (is("gateOpened")) {
    } else if (is("powerupPickedUp")) {
        // Ignored unless message 15, which introduces the power-up, is the current one, so the
        // chain cannot jump back to 16 later.
        if (stmp->currentTutorial == 15) {
            closeMessage(stmp);
            stmp->nextTutorial = 16;
        }
    } else if (is("towerDestroyed")) {
        if (stmp->currentTutorial == 13) {
            closeMessage(stmp);
            clearLine(stmp);
            stmp->nextTutorial = 14;
        }
    } else if (is("tutorialFinished")) {
        if (stmp->currentTutorial >= 15 && stmp->currentTutorial < NUM_TUTORIALS) {
            closeMessage(stmp);
            stmp->nextTutorial = 18;
        }
    } else if (is("steppedIntoWater")) {
        if (!stmp->waterExplained) {
            stmp->waterExplained = 1;
            // The current message is not closed but remembered, and message 4 appears beside it in
            // the next step. closeMessage later removes both.
            stmp->simultanTutorialId = stmp->currentTutorial;
            stmp->nextTutorial = 4;
        }
    } else {
        return 0;
    }
    return 1;
}

void cTarmol2TutorialScript::exit(IScriptEnvironment* environment)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!stmp) return;
    cTarmol2GameScriptNativeStruct* rules = rulesOf(stmp);
    // The render target is taken from the rules' record, so that record must still exist for the
    // line and the planes to be detached from it.
    IRenderTarget* target = rules ? rules->mainRenderTarget : nullptr;
    if (stmp->blinkingPathLineGeometry)
        if (auto* render = kernelService<IRender>(ClassID::RENDER)) render->unbindGeometry(stmp->blinkingPathLineGeometry);
    // The drawn object goes first, as it was set up with the geometry and the near data that are
    // released after it.
    releaseTarmol2DrawnObject(target, stmp->blinkingPathLineObject);
    stmp->blinkingPathLineObject = nullptr;
    releaseKernelObject(stmp->blinkingPathLineGeometry);
    stmp->blinkingPathLineGeometry = nullptr;
    delete stmp->blinkingPathNearData;
    stmp->blinkingPathNearData = nullptr;
    if (IInput* in = input()) {
        // No component is left active before this one is unregistered, and only then is it
        // deleted.
        in->setActiveInputComponent(0, 255);
        if (stmp->inputComponent) in->unregisterInputComponent(stmp->inputComponent, 0);
    }
    delete stmp->inputComponent;
    stmp->inputComponent = nullptr;
    stmp->inputComponentIndex = 255;
    // The loop takes each pointer by reference, so the slot in the record itself is cleared. A
    // plane leaves the render target before it is released.
    for (IPlane*& plane : stmp->blackPlanes) {
        if (!plane) continue;
        IObject* object = plane->getObject();
        auto* render = object ? static_cast<IRenderComponent*>(object->getComponent(OBJECT_RENDER_COMPONENT)) : nullptr;
        if (render && target) target->removeRenderComponent(render);
        releaseKernelObject(plane);
        plane = nullptr;
    }
}
