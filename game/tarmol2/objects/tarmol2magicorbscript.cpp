/*
 * Runs an orb that ends the player's run on contact and sends out a wave when a capture closes
 * over it. The state lives in a record fetched from the environment on each call. init builds the
 * scene objects and tuning values, step then animates them and tests for hits, and callFunction
 * handles named events between steps. Breaking is driven by the record's active flag: step
 * compares it with lastActive and cross-fades the whole orb into the broken one. exit gives back
 * what init acquired for the wave.
 */
#include "game/tarmol2/objects/tarmol2magicorbscript.h"

#include <cstring>

#include "base/config/configreader.h"
#include "game/tarmol2/rules/tarmol2backgroundgeometry.h"
#include "game/tarmol2/rules/tarmol2gamescript.h"
#include "game/tarmol2/objects/tarmol2levelobject.h"
#include "game/tarmol2/player/tarmol2playercontrolscript.h"
#include "implementation/base/iloddata.h"
#include "implementation/base/irendercomponent.h"
#include "implementation/render/drawdata.h"

using namespace tarmol2obj;

namespace {
using tRecord = cTarmol2MagicOrbScriptNativeStruct;

// Column and row of the layout's third, kept inside the layout.
void cellOf(float x, float y, int32_t* col, int32_t* row)
{
    // Rows count down from the top while y grows upwards, hence the subtraction from 2. For x =
    // 640, y = 700 this gives column 1 (1920 / 1280) and row 0 (2 - 2100 / 800). A position on the
    // far edge, such as x = 1280, gives 3 and is clamped to 2.
    int32_t c = 3 * wholePixels(x) / 1280, r = 2 - 3 * wholePixels(y) / 800;
    *col = c < 0 ? 0 : c > 2 ? 2 : c;
    *row = r < 0 ? 0 : r > 2 ? 2 : r;
}

// Yields null when the object has no render component, so callers test the result before use.
ILodData* lodOf(IObject* object)
{
    IRenderComponent* render = renderOf(object);
    return render ? render->getLodData() : nullptr;
}
} // namespace

cTarmol2MagicOrbScriptNativeStructDescription::cTarmol2MagicOrbScriptNativeStructDescription()
{
// Field types are passed as text, so a type changed in the record has to be changed here as well.
#define M(field, type) NATIVE_STRUCT_MEMBER(cTarmol2MagicOrbScriptNativeStruct, field, type)
    M(gameScriptEnvironment, "IScriptEnvironment*");
    M(playerScriptEnvironment, "IScriptEnvironment*");
    M(level, "ILevel*");
    M(object, "IObject*");
    M(orbObject, "IObject*");
    M(brokenOrbObject, "IObject*");
    M(waveObject, "IObject*");
    M(origWaveGeometry, "IGeometry *");
    M(waveUvData, "cUvData*");
    M(radius, "float");
    M(initPosition, "float[3]");
    M(waveScale, "float");
    M(waveSpeed, "float");
    M(fadeTimer, "float");
    M(fadeTimeDuration, "float");
    M(canBeTargeted, "int8");
    M(active, "int8");
    M(lastActive, "int8");
    M(padding, "char[1]");
    M(waveSound, "ISoundInstance*");
#undef M
    addTailPadding(sizeof(cTarmol2MagicOrbScriptNativeStruct));
}

int32_t cTarmol2MagicOrbScript::getDependent(uint32_t index)
{
    // The owner is the sole dependency; every index above 0 is answered as unsupported.
    return index == 0 ? SCRIPT_DEPENDENCY_OWNER : SCRIPT_DEPENDENCY_UNSUPPORTED;
}

uint16_t cTarmol2MagicOrbScript::cellFrame(float x, float y)
{
    int32_t col = 0, row = 0;
    cellOf(x, y, &col, &row);
    // Frames run row by row from the top left, 0 to 8. For x = 1000, y = 100 the cell is column 2,
    // row 2, so the frame is 8.
    return uint16_t(row * 3 + col);
}

Vector4 cTarmol2MagicOrbScript::orbOffset(float x, float y)
{
    int32_t col = 0, row = 0;
    cellOf(x, y, &col, &row);
    // The offset pushes the orb away from the layout's centre: the middle cell gets none in x or
    // y, while the top left cell gets -10 and 4. The z offset is the same for all cells.
    return Vector4(float((col - 1) * 10), float((1 - row) * 4), -48.0f, 0.0f);
}

void cTarmol2MagicOrbScript::init(IScriptEnvironment* environment)
{
    static const char* method = "cTarmol2MagicOrbScript::init";
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!KCHECK(MODULE_GAME, method, stmp != NULL)) return;
    stmp->gameScriptEnvironment = rulesEnvironmentOf(stmp->level);
    // Looked up through the rules environment, so that one has to be set first.
    stmp->playerScriptEnvironment = playerEnvironmentOf(stmp->gameScriptEnvironment);
    KASSERT(MODULE_GAME, method, stmp->object != NULL);
    const float x = stmp->initPosition[0], y = stmp->initPosition[1];
    show(stmp->level, stmp->object);
    stmp->initPosition[2] = ORB_Z;
    place(stmp->object, x, y, ORB_Z);
    setFrame(stmp->object, cellFrame(x, y));
    const Vector4 v = orbOffset(x, y);

    // The orb and its broken twin are created only when the record has none. Alpha, visibility and
    // place are therefore set again below, whether the object is new or kept from an earlier run.
    if (!stmp->orbObject) {
        stmp->orbObject = createChild(stmp->level, "/Common/magic_orb/magicOrb.kmf", "orb", stmp->object, v.x, v.y, v.z);
        KASSERT(MODULE_GAME, method, stmp->orbObject != NULL);
    }
    setAlpha(stmp->orbObject, 1.0f);
    show(stmp->level, stmp->orbObject);
    place(stmp->orbObject, v.x, v.y, v.z);
    playLoop(stmp->orbObject);
    if (!stmp->brokenOrbObject)
        stmp->brokenOrbObject =
            createChild(stmp->level, "/Common/magic_orb/magicOrbBroken.kmf", "brokenOrb", stmp->object, v.x, v.y, v.z);
    setAlpha(stmp->brokenOrbObject, 0.0f);
    hide(stmp->level, stmp->brokenOrbObject);
    place(stmp->brokenOrbObject, v.x, v.y, v.z);

    stmp->waveObject = duplicate(stmp->level, "/Common/magic_orb/magicOrb_magic.kmf", "wave");
    KASSERT(MODULE_GAME, method, stmp->waveObject != NULL);
    if (stmp->waveObject) {
        // The record owns this UV data and the render component only points to it; exit detaches
        // it before deleting it.
        stmp->waveUvData = new IUvData();
        if (IRenderComponent* render = renderOf(stmp->waveObject)) render->setUvData(stmp->waveUvData);
        // The wave shows only over captured ground: it draws the white flash's shape.
        cTarmol2GameScriptNativeStruct* game = rulesOf(stmp->gameScriptEnvironment);
        ILodData* lod = lodOf(stmp->waveObject);
        if (lod && game && game->whiteFlashGeometry) {
            // The wave's own geometry is remembered before the swap so that exit can put it back.
            // It stays unset when no swap takes place.
            stmp->origWaveGeometry = lod->getGeometry(LOD_KEY_DEFAULT);
            lod->setLevel(LOD_KEY_DEFAULT, game->whiteFlashGeometry, lod->getMaterial(LOD_KEY_DEFAULT));
        }
        hide(stmp->level, stmp->waveObject);
        rotateScaled(stmp->waveObject, 0.0f, 0.0f, 0.0f);
        // Unlike the orbs, the wave is not created as a child of the base object, so the base
        // position is added to the offset.
        place(stmp->waveObject, x + v.x, y + v.y, ORB_Z + v.z);
    }
    stmp->waveSound = createSound("magicOrb_wave");
    stmp->canBeTargeted = 1;
    stmp->active = 1;
    stmp->lastActive = 1;
    stmp->waveScale = NO_WAVE;
    // These defaults hold when the config can't be opened, and the same numbers serve as fallbacks
    // for single values.
    stmp->radius = 19.0f;
    stmp->fadeTimeDuration = 0.5f;
    stmp->waveSpeed = 10.0f;
    if (cConfigReader* ini = openConfig("magicOrb.ini")) {
        stmp->radius = ini->getFloat("radius", 19.0f);
        stmp->fadeTimeDuration = ini->getFloat("fadeTimeDuration", 0.5f);
        stmp->waveSpeed = ini->getFloat("waveSpeed", 10.0f);
        closeConfig(ini);
    }
    // Scaled after the config is read, so it applies to either source: the default 10 becomes an
    // offset of 0.05 per second.
    stmp->waveSpeed *= 0.005f;
    // Must follow the config, since the fade starts from the final duration.
    stmp->fadeTimer = stmp->fadeTimeDuration;
}

void cTarmol2MagicOrbScript::step(IScriptEnvironment* environment)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!stmp) return;
    cTarmol2GameScriptNativeStruct* game = rulesOf(stmp->gameScriptEnvironment);
    if (!game) return;
    // While the fade-in takes the step, nothing below runs: no breaking, wave or collision.
    if (stepEndsInFadeIn(game, [&](float alpha) {
            setAlpha(stmp->object, alpha);
            setAlpha(stmp->orbObject, alpha);
        }))
        return;
    const float dt = deltaSeconds();
    // Acts once per change of the flag, so the cue isn't replayed on each step.
    if (stmp->active != stmp->lastActive) {
        stmp->lastActive = stmp->active;
        if (stmp->active) {
            show(stmp->level, stmp->object);
        } else {
            show(stmp->level, stmp->brokenOrbObject);
            playCue("magicOrb_destroyed");
        }
    }
    // Runs ahead of the pause check, so a breaking orb goes on fading while the game is paused.
    // With a duration of 0.5, after 0.25 seconds both orbs stand at alpha 0.5. Once the timer
    // drops below zero the whole orb is hidden and this block no longer runs.
    if (!stmp->active && stmp->fadeTimer >= 0.0f) {
        stmp->fadeTimer -= dt;
        const float b = stmp->fadeTimer / stmp->fadeTimeDuration;
        setAlpha(stmp->orbObject, b);
        setAlpha(stmp->brokenOrbObject, 1.0f - b);
        if (stmp->fadeTimer < 0.0f) hide(stmp->level, stmp->orbObject);
    }
    // Stopped time freezes only the orb's animation; the wave and the collision test go on, unlike
    // in a pause.
    pauseAnimation(stmp->orbObject, game->paused || game->timeStopped);
    if (game->paused) return;
    if (stmp->waveScale < WAVE_END) {
        stmp->waveScale += stmp->waveSpeed * dt;
        if (stmp->waveScale >= WAVE_END) {
            stmp->waveScale = 0.0f;
            hide(stmp->level, stmp->waveObject);
        }
        // The wave's progress doubles as the horizontal texture offset, which moves the image
        // across the captured shape.
        if (stmp->waveUvData) stmp->waveUvData->offset[0] = stmp->waveScale;
    }
    cTarmol2PlayerControlScriptNativeStruct* player = playerOf(stmp->playerScriptEnvironment);
    if (!stmp->active || !playerHittable(player)) return;
    if (player->collisionWithLineEnabled) {
        // The orb is a child object, so its world position already includes the cell offset.
        const Vector4 at = worldPositionOf(stmp->orbObject);
        for (uint32_t i = 0, n = lineSegmentCount(player); i < n; ++i)
            if (bodyOnLineSegment(player, i, at.x, at.y, stmp->radius)) player->collidedWithEnemy = 1;
    } else if (bodyTouchesPlayer(player, stmp->initPosition[0], stmp->initPosition[1], stmp->radius)) {
        player->collidedWithEnemy = 1;
    }
}

int32_t cTarmol2MagicOrbScript::callFunction(IScriptEnvironment* environment, const char* function, const char*)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!stmp || !function) return 0;
    if (std::strcmp(function, "prepareForFadeIn") == 0) {
        // Starts both objects invisible; the fade-in at the top of step then raises their alpha.
        setAlpha(stmp->object, 0.0f);
        setAlpha(stmp->orbObject, 0.0f);
        return 1;
    }
    if (std::strcmp(function, "handlePlayerCapture") != 0) return 0;
    // A broken orb, or one outside the captured area, reports the call as handled with 1 and
    // starts nothing. An unknown function name gives 0, and a captured orb gives -1.
    if (!stmp->active ||
        !insideCapture(captureAreaOf(stmp->gameScriptEnvironment), stmp->initPosition[0], stmp->initPosition[1],
                       stmp->radius))
        return 1;
    show(stmp->level, stmp->waveObject);
    // Restarts the sweep from the beginning, even if an earlier wave is still running. The active
    // flag is left as it is.
    stmp->waveScale = 0.0f;
    play(stmp->waveSound);
    return -1;
}

void cTarmol2MagicOrbScript::exit(IScriptEnvironment* environment)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!stmp) return;
    if (stmp->waveObject) {
        // The borrowed flash geometry is replaced by the wave's own before the instance is
        // deleted.
        if (ILodData* lod = lodOf(stmp->waveObject); lod && stmp->origWaveGeometry)
            lod->setLevel(LOD_KEY_DEFAULT, stmp->origWaveGeometry, lod->getMaterial(LOD_KEY_DEFAULT));
        if (IRenderComponent* render = renderOf(stmp->waveObject)) render->setUvData(nullptr);
        deleteInstance(stmp->level, stmp->waveObject);
    }
    delete stmp->waveUvData;
    stmp->waveUvData = nullptr;
    stmp->origWaveGeometry = nullptr;
    releaseSound(stmp->waveSound);
}
