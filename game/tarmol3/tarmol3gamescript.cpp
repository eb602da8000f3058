/*
 * Runs one level from its setup to a win or a loss. Each step looks at the player's record: a
 * closed line is cut out of the capture area, the monsters are told, the pixels inside are
 * counted, and the totals decide whether the level is won. The captured polygon and its box stay
 * in place for the sparkles of the following frames. Winning and losing both set paused, which
 * stops the clock and keeps a second ending from following in step. exit detaches the records lent
 * to level objects before it frees them, and has the background picture read again.
 */
#include "game/tarmol3/tarmol3gamescript.h"
#include "game/tarmol3/tarmol3hud.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/level/level.h"
#include "base/resource/materialmanager.h"
#include "base/resource/textureloader.h"
#include "base/scene/polygon2d.h"
#include "game/common/optionalfield.h"
#include "game/common/tarmolsound.h"
#include "game/common/tarmolcapturearea.h"
#include "game/tarmol3/tarmol3pixelcapture.h"
#include "game/tarmol3/tarmol3playercontrolscript.h"
#include "implementation/base/icursor.h"
#include "implementation/base/igeometry.h"
#include "implementation/base/iloddata.h"
#include "implementation/base/imaterial.h"
#include "implementation/base/iobject.h"
#include "implementation/base/irendercomponent.h"
#include "implementation/base/ispacepartitioncomponent.h"
#include "implementation/base/itexture.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/helpers.h"
#include "implementation/render/irender.h"
#include "implementation/script/iscriptcomponent.h"
#include "implementation/sound/isound.h"
#include "kernel/kerneltimer.h"
#include "script/scriptsystem.h"
#include "sound/isoundinstance.h"

namespace {
using tRecord = cTarmol3GameScriptNativeStruct;
using tPlayer = cTarmol3PlayerControlScriptNativeStruct;

constexpr float EDGE_Z = 60.0f;
constexpr float EDGE_LINE_Z = 85.0f;
constexpr float SPARKLE_Z = 21.0f;
// Eight frames share the texture's width, so frame 3 starts at offset 0.375.
constexpr float SPARKLE_FRAME_U = 0.125f;
// Bounds the random search for a new track. If all the draws repeat the last one, that track plays
// again.
constexpr uint32_t MAX_MUSIC_DRAWS = 16;

ISound* sound() { return kernelService<ISound>(ClassID::SOUND); }

// Without a timer the time step is 0, so the level's clocks stand still.
float frameTime()
{
    auto* timer = kernelService<cWin32KernelTimer>(ClassID::KERNEL_TIMER);
    return timer ? timer->getDeltaSeconds() : 0.0f;
}

// May give null, as the level can run without a player record; callers have to test it.
tPlayer* playerOf(const tRecord* stmp)
{
    return optionalField<tPlayer>(stmp ? stmp->playerControlScriptEnvironment : nullptr,
                                  cTarmol3PlayerControlScript::RECORD_NAME);
}

IRenderComponent* renderOf(IObject* object)
{
    // A missing object or a component of another type gives null, which lets the helpers below
    // take objects the level does not have.
    return object ? dynamic_cast<IRenderComponent*>(object->getComponent(OBJECT_RENDER_COMPONENT)) : nullptr;
}

void moveTo(IObject* object, float x, float y, float z)
{
    if (object && object->getTransform()) object->getTransform()->setPosition(Vector4(x, y, z, 0.0f));
}

void setHidden(IObject* object, bool hidden)
{
    if (IRenderComponent* render = renderOf(object)) render->setHidden(hidden);
}

// A fade of its own for the object: its space partition and render
// components share the record, whose visibility the script writes.
cNearData* giveNearData(IObject* object)
{
    if (!object) return nullptr;
    // The script owns this record and the components only point to it, so it has to go back
    // through takeNearData.
    auto* near = new (std::nothrow) cNearData();
    if (!near) return nullptr;
    near->visibility = 0.0f;
    if (auto* space = dynamic_cast<ISpacePartitionComponent*>(object->getComponent(OBJECT_SPACE_PARTITION_COMPONENT)))
        space->setNearData(near);
    if (IRenderComponent* render = renderOf(object)) render->setLightData(near);
    return near;
}

// Detaches the record from both components before freeing it, so neither keeps a dangling pointer.
// With a null object it only frees, which is the way for objects that are already gone. The
// caller's pointer is cleared as well, so a second call does nothing.
void takeNearData(IObject* object, cNearData*& near)
{
    if (!near) return;
    if (object) {
        auto* space = dynamic_cast<ISpacePartitionComponent*>(object->getComponent(OBJECT_SPACE_PARTITION_COMPONENT));
        if (space && space->getNearData() == near) space->setNearData(nullptr);
        if (IRenderComponent* render = renderOf(object)) render->setLightData(nullptr);
    }
    delete near;
    near = nullptr;
}

float fadeValue(float v)
{
    // NaN is caught first, because comparisons with it are false and a clamp could let it through.
    return std::isnan(v) ? 0.0f : clampFloat(v, 0.0f, 1.0f);
}

tTarmol3PixelImage imageOf(ITexture* texture)
{
    tTarmol3PixelImage image;
    if (!texture || texture->getFormat() != ITexture::RGBA) return image;
    image.pixels = static_cast<uint8_t*>(texture->getData(0, 0));
    // The size stays filled in even when the pixels are withheld below, so a usable picture is
    // recognised by its pixels and not by its width.
    image.width = texture->getWidth();
    image.height = texture->getHeight();
    // A buffer shorter than its size says is not touched at all.
    if (texture->getDataSize() < image.width * image.height * 4) image.pixels = nullptr;
    return image;
}

void markChanged(ITexture* texture)
{
    if (texture) texture->setStateFlags(uint8_t(texture->getStateFlags() | RESOURCE_DIRTY));
}

// Replaces the old lines. Joins neighbouring points only, so n points give n - 1 lines and a
// closed outline has to repeat its first point at the end.
void addEdgeLines(ILineGeometry* geometry, const Vector4* points, uint32_t n)
{
    if (!geometry) return;
    geometry->clear();
    for (uint32_t i = 1; points && i < n; ++i) geometry->addLine(points[i - 1], points[i]);
}

// Builds the list of scripts that are told about each capture. It is made once, in init, so a
// script that joins the level later is not on it. The array belongs to the record, while the
// script components in it are only borrowed.
void collectEntities(tRecord* stmp)
{
    auto* level = dynamic_cast<cLevel*>(stmp->level);
    if (!level) return;
    static const char* const NAMES[] = {"tarmol3CatapultScript", "tarmol3TowerScript", "tarmol3DragonScript",
                                        "tarmol3GiantScript"};
    // init sets the old count to 0 before the call; otherwise it would be added to the size here.
    uint32_t total = stmp->nCapturableEntities;
    for (const char* name : NAMES) total += level->getNScriptComponent(name);
    std::free(stmp->capturableEntities);
    stmp->capturableEntities = nullptr;
    stmp->nCapturableEntities = 0;
    if (total == 0) return;
    stmp->capturableEntities = static_cast<IScriptComponent**>(std::calloc(total, sizeof(IScriptComponent*)));
    if (!stmp->capturableEntities) return;
    // The bound on total keeps the writes inside the array even if a count differs from the first
    // pass.
    for (const char* name : NAMES)
        for (uint32_t i = 0, n = level->getNScriptComponent(name); i < n && stmp->nCapturableEntities < total; ++i)
            stmp->capturableEntities[stmp->nCapturableEntities++] = level->getScriptComponent(name, i);
}

} // namespace

cTarmol3GameScriptNativeStructDescription::cTarmol3GameScriptNativeStructDescription()
{
// As with the struct itself, the array entries are sized by NUM_TARMOL3_MAGIC_POWDERS, so their
// type texts name that constant.
#define M(field, type) NATIVE_STRUCT_MEMBER(cTarmol3GameScriptNativeStruct, field, type)
    M(playerControlScriptEnvironment, "IScriptEnvironment *");
    M(mainRenderTarget, "IRenderTarget *");
    M(captureArea, "ICaptureArea *");
    M(level, "ILevel*");
    M(levelEdgeLineObject, "IObject *");
    M(levelEdgeLineGeometry, "ILineGeometry *");
    M(nCapturedLevelPixels, "uint32");
    M(nCapturedCastlePixels, "uint32");
    M(backgroundTexture, "ITexture *");
    M(levelMaskObj, "IObject *");
    M(levelMaskNearData, "cNearData *");
    M(levelMaskFlashTime, "float");
    M(whiteFlashTexture, "ITexture *");
    M(whiteFlashNearData, "cNearData *");
    M(lastCapturedAreaMin, "float[2]");
    M(lastCapturedAreaMax, "float[2]");
    M(levelTimeRemaining, "float");
    M(levelTime, "float");
    M(timeFlashTime, "float");
    M(isFlashTimeIncreasing, "int8");
    M(paused, "int8");
    M(playerHasLostALife, "int8");
    M(timeStopped, "int8");
    M(capturableEntities, "IScriptComponent**");
    M(nCapturableEntities, "uint32");
    M(nLevelPixels, "uint32");
    M(nCastlePixels, "uint32");
    M(originalMusicVolume, "float");
    M(countdownSound, "ISoundInstance*");
    M(magicPowderObjects, "IObject*[NUM_TARMOL3_MAGIC_POWDERS]");
    M(magicPowderUvData, "cUvData*[NUM_TARMOL3_MAGIC_POWDERS]");
    M(magicPowderTimer, "float");
    M(magicPowderFpsValues, "float[NUM_TARMOL3_MAGIC_POWDERS]");
    M(magicPowderActiveFrameIds, "uint8[NUM_TARMOL3_MAGIC_POWDERS]");
    M(magicPowderAnimationTimers, "float[NUM_TARMOL3_MAGIC_POWDERS]");
    M(nMagicPowders, "uint32");
    M(gameAreaMin, "uint16[2]");
    M(gameAreaMax, "uint16[2]");
    M(previouslyPlayedMusicId, "uint16");
    M(winTheMap, "int8");
    M(isMagicPowderFinished, "int8");
#undef M
    addTailPadding(sizeof(cTarmol3GameScriptNativeStruct));
}

// Expects the level, render target, player environment, level time and game area in the record
// already, as it reads them without setting them. The flash texture has to be there by the first
// capture.
void cTarmol3GameScript::init(IScriptEnvironment* environment)
{
    static const char* method = "cTarmol3GameScript::init";
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!KCHECK(MODULE_GAME, method, stmp != NULL)) return;
    stmp->levelTimeRemaining = stmp->levelTime;
    stmp->timeFlashTime = 0.0f;
    // Marks the sparkles as done, so stepMagicPowders returns at once until a capture starts them.
    stmp->isMagicPowderFinished = 1;
    stmp->magicPowderTimer = 0.0f;
    stmp->nMagicPowders = 0;
    stmp->playerHasLostALife = 0;
    stmp->nCapturedLevelPixels = stmp->nCapturedCastlePixels = 0;
    // Starting from 0 plays the mask's fade once at the beginning of the level.
    stmp->levelMaskFlashTime = 0.0f;
    stmp->timeStopped = 0;
    stmp->winTheMap = 0;

    // The edge starts as the game area's rectangle.
    const float minX = stmp->gameAreaMin[0], minY = stmp->gameAreaMin[1];
    const float maxX = stmp->gameAreaMax[0], maxY = stmp->gameAreaMax[1];
    // The fifth corner repeats the first, which closes the rectangle into four lines.
    const Vector4 corners[5] = {Vector4(minX, minY, EDGE_Z, 0.0f), Vector4(maxX, minY, EDGE_Z, 0.0f),
                                Vector4(maxX, maxY, EDGE_Z, 0.0f), Vector4(minX, maxY, EDGE_Z, 0.0f),
                                Vector4(minX, minY, EDGE_Z, 0.0f)};
    cBase* made = getKernelObject(ClassID::CAPTURE_AREA);
    stmp->captureArea = dynamic_cast<ICaptureArea*>(made);
    // If the cast fails, the record holds null and exit would have nothing to release, so the
    // object goes back here.
    if (!stmp->captureArea) releaseKernelObject(made);
    if (stmp->captureArea) stmp->captureArea->setLevelEdgePoints(corners, 5);

    KASSERT(MODULE_GAME, method, stmp->mainRenderTarget != NULL);
    stmp->levelEdgeLineGeometry = static_cast<ILineGeometry*>(getKernelObject(ClassID::LINE_GEOMETRY));
    if (stmp->levelEdgeLineGeometry) {
        stmp->levelEdgeLineGeometry->setLineWidth(2.0f);
        stmp->levelEdgeLineGeometry->setLineNormal(Vector4(0, 0, 1, 0));
        addEdgeLines(stmp->levelEdgeLineGeometry, corners, 5);
    }
    stmp->levelEdgeLineObject =
        createTarmol2DrawnObject(stmp->mainRenderTarget, "line", stmp->levelEdgeLineGeometry, EDGE_LINE_Z);

    // The picture to capture and its pixels at the start.
    ILevel* level = stmp->level;
    IObject* background = level ? level->getInstanceByName("background") : nullptr;
    IRenderComponent* backgroundRender = renderOf(background);
    ILodData* lod = backgroundRender ? backgroundRender->getLodData() : nullptr;
    IMaterial* mtmp = lod ? lod->getMaterial(LOD_KEY_DEFAULT) : nullptr;
    KASSERT(MODULE_GAME, method, mtmp != NULL && mtmp->getNTexture() == 1);
    stmp->backgroundTexture = mtmp && mtmp->getNTexture() >= 1 ? mtmp->getTexture(0) : nullptr;
    // Counted before anything is captured. These totals are what the win test measures the
    // captured pixels against.
    const tTarmol3PixelCount start = countTarmol3Pixels(imageOf(stmp->backgroundTexture), stmp->gameAreaMin,
                                                        stmp->gameAreaMax);
    stmp->nLevelPixels = start.nLevelPixels;
    stmp->nCastlePixels = start.nCastlePixels;
    if (stmp->backgroundTexture && !imageOf(stmp->backgroundTexture).pixels)
        KLOG_ERR(MODULE_GAME, method, "The background picture has no 32-bit pixels to capture");
    KLOG_MSG(MODULE_GAME, method, "Field of %u level pixels and %u castle pixels, %.0f seconds", stmp->nLevelPixels,
             stmp->nCastlePixels, double(stmp->levelTime));

    stmp->levelMaskObj = level ? level->getInstanceByName("background_mask") : nullptr;
    stmp->levelMaskNearData = giveNearData(stmp->levelMaskObj);
    IObject* otmp = level ? level->getInstanceByName("whiteFlash") : nullptr;
    KASSERT(MODULE_GAME, method, otmp != NULL);
    stmp->whiteFlashNearData = giveNearData(otmp);

    // The sparkles: the level's own instances "magicPowder0" to "magicPowder99".
    for (uint32_t i = 0; i < NUM_TARMOL3_MAGIC_POWDERS; ++i) {
        // The idle number marks a free slot. Any lower number is the frame being shown.
        stmp->magicPowderActiveFrameIds[i] = IDLE_SPARKLE;
        // An object already in the record is kept; only empty slots are looked up by name.
        if (!stmp->magicPowderObjects[i] && level) {
            char name[15];
            std::snprintf(name, sizeof(name), "magicPowder%u", i);
            stmp->magicPowderObjects[i] = level->getInstanceByName(name);
        }
        if (!stmp->magicPowderObjects[i]) continue;
        if (!stmp->magicPowderUvData[i]) stmp->magicPowderUvData[i] = new (std::nothrow) cUvData();
        if (cUvData* uv = stmp->magicPowderUvData[i]) {
            uv->offset[0] = 0.0f;
            // Spreads the sparkles over five texture rows by their index. Sparkle 7 gets row 2, at
            // offset 0.25.
            uv->offset[1] = float(i % 5) * 0.125f;
            uv->offset[2] = 0.0f;
        }
        if (IRenderComponent* render = renderOf(stmp->magicPowderObjects[i])) {
            // The render component is handed a pointer to a record the script owns, so exit has to
            // clear it before the delete.
            render->setUvData(stmp->magicPowderUvData[i]);
            render->setHidden(true);
        }
    }

    stmp->nCapturableEntities = 0;
    collectEntities(stmp);

    if (ISound* sounds = sound()) {
        // Starts out equal to the last track so that the loop draws at least once.
        uint16_t r = stmp->previouslyPlayedMusicId;
        // Another track than the last one; a few draws always find one.
        for (uint32_t i = 0; i < MAX_MUSIC_DRAWS && r == stmp->previouslyPlayedMusicId; ++i)
            r = uint16_t(krvRand() % 3 + 1);
        stmp->previouslyPlayedMusicId = r;
        // Kept so that win and lose can put the music volume back before they play their own
        // track.
        stmp->originalMusicVolume = sounds->getVolume(ISound::VOLUME_MUSIC);
        stmp->countdownSound = sounds->createSoundInstance("countdown");
        char music[32];
        std::snprintf(music, sizeof(music), "music/game%d", int(r));
        sounds->playMusic(music, false);
    }
    stmp->paused = 0;
    tarmol3CreateHud(stmp);
    tarmol3UpdateHud(stmp, playerOf(stmp) ? playerOf(stmp)->life : 0);
}

// The capture comes first, so a win in this frame already stops the clock and the loss test below.
// Sparkles also run while paused, which lets those of the winning capture play to their end.
void cTarmol3GameScript::step(IScriptEnvironment* environment)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!KCHECK(MODULE_GAME, "cTarmol3GameScript::step", stmp != NULL)) return;
    const float dt = frameTime();
    tPlayer* player = playerOf(stmp);
    if (player && player->playerCapturedState == PLAYER_CAPTURE_CLOSED) {
        processCapture(stmp);
        // Set whatever processCapture did, even if it returned early, so the same line is not
        // handled again in the next frame.
        player->playerCapturedState = PLAYER_CAPTURE_HANDLED;
    }
    if (!stmp->paused) stepMaskFlash(stmp, dt);
    stepMagicPowders(stmp, dt);
    stepLevelTimer(stmp, dt);
    // lose sets paused, so the test for it makes the loss happen once and also skips it when the
    // clock has just run out or the level was won.
    if (!stmp->paused && player && player->life == 0) lose(stmp);
    tarmol3UpdateHud(stmp, player ? player->life : 0);
}

// Carries one closed line through the whole capture. The area has to cut its polygon first,
// because the edge lines, the monsters and the pixel count all come after it and work with its
// result.
void cTarmol3GameScript::processCapture(tRecord* stmp)
{
    tPlayer* player = playerOf(stmp);
    ICaptureArea* area = stmp->captureArea;
    if (!player || !area) return;
    const auto* line = static_cast<const Vector4*>(player->capturingLinePointArray.data);
    if (!line) return;
    // The line's end point sits behind its counted corners.
    area->capture(line, player->capturingLinePointArray.count + 1);
    const float captured = area->getCapturedArea();
    // A line that enclosed nothing leaves the edge, the monsters, the sparkles and the totals as
    // they were.
    if (captured == 0.0f) return;
    addEdgeLines(stmp->levelEdgeLineGeometry, area->getLevelEdgePoints(), area->getNLevelEdgePoint());

    if (auto* scripts = kernelService<cScriptSystem>(ClassID::SCRIPT_SYSTEM))
        for (uint32_t i = 0; stmp->capturableEntities && i < stmp->nCapturableEntities; ++i)
            scripts->callFunction(stmp->capturableEntities[i], "handlePlayerCapture", nullptr);

    stmp->nMagicPowders = tarmol3MagicPowderCount(captured);
    // New sparkles may start for 1.2 seconds, and the white flash fades during the first half
    // second of it.
    stmp->magicPowderTimer = 1.2f;
    stmp->isMagicPowderFinished = 0;
    if (ISound* sounds = sound()) sounds->playSound("player_capture");
    handleCapturedArea(stmp, area->getCapturedPoints(), area->getNCapturedPoint());
    // Tested after handleCapturedArea, so the totals include the pixels of this capture.
    if (isTarmol3LevelWon(stmp->nCapturedLevelPixels, stmp->nCapturedCastlePixels, stmp->nLevelPixels,
                          stmp->nCastlePixels))
        win(stmp);
}

void cTarmol3GameScript::handleCapturedArea(tRecord* stmp, const Vector4* points, uint32_t nPoint)
{
    static const char* method = "cTarmol3GameScript::handleCapturedArea";
    if (!points || nPoint == 0) return;
    // These point into the record, so the box outlives the call and stepMagicPowders can draw its
    // starting points from it.
    float* lo = stmp->lastCapturedAreaMin;
    float* hi = stmp->lastCapturedAreaMax;
    lo[0] = hi[0] = points[0].x;
    lo[1] = hi[1] = points[0].y;
    // Widens the box point by point. The points (10, 40), (30, 20) and (50, 60) end with lo at
    // (10, 20) and hi at (50, 60).
    for (uint32_t i = 1; i < nPoint; ++i) {
        lo[0] = std::min(lo[0], points[i].x);
        lo[1] = std::min(lo[1], points[i].y);
        hi[0] = std::max(hi[0], points[i].x);
        hi[1] = std::max(hi[1], points[i].y);
    }
    tTarmol3PixelImage background = imageOf(stmp->backgroundTexture);
    tTarmol3PixelImage flash = imageOf(stmp->whiteFlashTexture);
    // Both pictures are worked on with the same points and the same box, so they are expected to
    // be equally wide.
    KASSERT(MODULE_GAME, method, background.width == flash.width);
    const tTarmol3PixelCount got = captureTarmol3Pixels(background, flash, points, nPoint, lo, hi);
    // Added to the totals of earlier captures, which init set to 0.
    stmp->nCapturedLevelPixels += got.nLevelPixels;
    stmp->nCapturedCastlePixels += got.nCastlePixels;
    // The pixels were edited in the textures' own buffers, so both textures are marked as changed
    // afterwards.
    markChanged(stmp->backgroundTexture);
    markChanged(stmp->whiteFlashTexture);
}

// Fades the mask in and out over 2.4 seconds. The value is 0 until 0.2, rises to 1 at 1.2, holds
// until 1.4 and is back at 0 at 2.4; at 0.7 and at 1.9 it is 0.5.
void cTarmol3GameScript::stepMaskFlash(tRecord* stmp, float dt)
{
    if (stmp->levelMaskFlashTime > 2.4f) return;
    const float t = stmp->levelMaskFlashTime += dt;
    // The frame that first passes 2.4 still gets this far and hides the mask. Later calls return
    // at the top.
    setHidden(stmp->levelMaskObj, t > 2.4f);
    const float v = t > 1.4f ? 2.2f - (t - 0.2f) : t - 0.2f;
    if (stmp->levelMaskNearData) stmp->levelMaskNearData->visibility = fadeValue(v);
}

// Starts and animates the sparkles inside the last captured polygon and fades the white flash. A
// slot whose sparkle has ended can start again while the timer is not below 0, so one slot may
// show several in a row.
void cTarmol3GameScript::stepMagicPowders(tRecord* stmp, float dt)
{
    if (stmp->isMagicPowderFinished) return;
    ICaptureArea* area = stmp->captureArea;
    const Vector4* polygon = area ? area->getCapturedPoints() : nullptr;
    const uint32_t nPoint = area ? area->getNCapturedPoint() : 0;
    // Runs on below 0 while the last sparkles finish; from then on no new ones start.
    stmp->magicPowderTimer -= dt;
    const float* lo = stmp->lastCapturedAreaMin;
    const float* hi = stmp->lastCapturedAreaMax;
    const float spanX = hi[0] - lo[0], spanY = hi[1] - lo[1];
    // A box under one pixel wide or high has no point to start from.
    const bool canStart = polygon && nPoint >= 3 && spanX >= 1.0f && spanY >= 1.0f;
    bool anyActive = false;
    for (uint32_t i = 0; i < NUM_TARMOL3_MAGIC_POWDERS; ++i) {
        uint8_t& frame = stmp->magicPowderActiveFrameIds[i];
        IObject* object = stmp->magicPowderObjects[i];
        if (frame == IDLE_SPARKLE && stmp->magicPowderTimer >= 0.0f && i < stmp->nMagicPowders && canStart) {
            // canStart guarantees spans of at least 1, so neither remainder divides by zero. With
            // lo at 100 and hi at 140.5 the width is 40, and x falls on 100 to 139.
            const uint32_t w = uint32_t(spanX), h = uint32_t(spanY);
            // Points are drawn from the box until one lies in the polygon. In a thin polygon all
            // draws may miss, and the slot then stays idle and tries again in the next frame.
            for (uint32_t draw = 0; draw < MAX_SPARKLE_DRAWS; ++draw) {
                const float x = float(uint32_t(krvRand()) % w) + lo[0];
                const float y = float(uint32_t(krvRand()) % h) + lo[1];
                if (!pointInPolygon2D(Vector4(x, y, 0.0f, 0.0f), polygon, nPoint, true)) continue;
                moveTo(object, x, y, SPARKLE_Z);
                // Between 20 and 39.9 frames a second, so sparkles that start together drift
                // apart.
                stmp->magicPowderFpsValues[i] = 20.0f + float(krvRand() % 200) * 0.1f;
                frame = 0;
                stmp->magicPowderAnimationTimers[i] = 0.0f;
                if (cUvData* uv = stmp->magicPowderUvData[i]) uv->offset[0] = 0.0f;
                setHidden(object, false);
                break;
            }
        }
        if (frame >= IDLE_SPARKLE) continue;
        anyActive = true;
        float& timer = stmp->magicPowderAnimationTimers[i];
        // The fallback keeps the division below away from zero.
        const float fps = stmp->magicPowderFpsValues[i] > 0.0f ? stmp->magicPowderFpsValues[i] : 20.0f;
        timer += dt;
        // Takes as many frames as the time allows and stops at the idle number, so a long dt
        // cannot run past the last frame.
        while (timer >= 1.0f / fps && frame < IDLE_SPARKLE) {
            timer -= 1.0f / fps;
            ++frame;
        }
        if (frame >= IDLE_SPARKLE) {
            frame = IDLE_SPARKLE;
            setHidden(object, true);
        } else if (cUvData* uv = stmp->magicPowderUvData[i]) {
            uv->offset[0] = float(frame) * SPARKLE_FRAME_U;
        }
    }
    // With no sparkle running in this frame the effect is over, and the function returns early
    // until the next capture.
    if (!anyActive) {
        stmp->isMagicPowderFinished = 1;
        stmp->nMagicPowders = 0;
    }
    // The flash is at 0.9 while the timer is at 1.2 or above, at 0.45 when it reaches 0.95, and
    // gone from 0.7 down.
    if (stmp->whiteFlashNearData)
        stmp->whiteFlashNearData->visibility = 0.9f * fadeValue((stmp->magicPowderTimer - 0.7f) * 2.0f);
}

void cTarmol3GameScript::stepLevelTimer(tRecord* stmp, float dt)
{
    if (stmp->paused || stmp->timeStopped) return;
    stmp->levelTimeRemaining -= dt;
    if (stmp->levelTimeRemaining < 0.0f) {
        // Held at 0 so that the display does not show a negative time.
        stmp->levelTimeRemaining = 0.0f;
        lose(stmp);
        // The level has just been lost, so the time warning is no longer advanced.
        return;
    }
    tarmolStepTimeFlash(stmp, dt);
}

// Called by processCapture once the totals suffice. Setting paused also halts monsters that look
// at it, such as the dragon.
void cTarmol3GameScript::win(tRecord* stmp)
{
    if (tPlayer* player = playerOf(stmp))
        if (player->cursor) player->cursor->setCursorState(1);
    if (ISound* sounds = sound()) {
        sounds->setVolume(stmp->originalMusicVolume, ISound::VOLUME_MUSIC, nullptr);
        sounds->playMusic("music/win", false);
    }
    stmp->paused = 1;
    KLOG_MSG(MODULE_GAME, "cTarmol3GameScript::win", "Level won: %u of %u castle pixels, %u of %u level pixels",
             stmp->nCapturedCastlePixels, stmp->nCastlePixels, stmp->nCapturedLevelPixels, stmp->nLevelPixels);
}

// Reached when the clock runs out or the player has no lives left. Both ways are closed while
// paused is set.
void cTarmol3GameScript::lose(tRecord* stmp)
{
    if (ISound* sounds = sound()) {
        sounds->setVolume(stmp->originalMusicVolume, ISound::VOLUME_MUSIC, nullptr);
        sounds->playMusic("music/lose", false);
    }
    stmp->paused = 1;
    KLOG_MSG(MODULE_GAME, "cTarmol3GameScript::lose", "Level lost: %u of %u castle pixels captured",
             stmp->nCapturedCastlePixels, stmp->nCastlePixels);
}

void cTarmol3GameScript::exit(IScriptEnvironment* environment)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!KCHECK(MODULE_GAME, "cTarmol3GameScript::exit", stmp != NULL)) return;
    // Reading the picture again drops every captured alpha. A picture the
    // level took with it when it unloaded is gone, and is read afresh by the
    // next level that names it.
    auto* loader = kernelService<cTextureLoader>(ClassID::TEXTURE_LOADER);
    // The reference count is asked for before the texture is touched, since the stored pointer may
    // belong to a picture that was unloaded with the level.
    if (ITexture* texture = stmp->backgroundTexture; texture && loader && loader->getReferenceCount(texture) > 0) {
        // Clearing the loaded flag makes preload read the picture again instead of keeping the
        // edited pixels.
        texture->setStateFlags(uint8_t((texture->getStateFlags() & ~RESOURCE_LOADED) | RESOURCE_DIRTY));
        texture->preload();
    }
    stmp->backgroundTexture = nullptr;
    releaseKernelObject(stmp->captureArea);
    stmp->captureArea = nullptr;
    releaseTarmol2DrawnObject(stmp->mainRenderTarget, stmp->levelEdgeLineObject);
    stmp->levelEdgeLineObject = nullptr;
    // The renderer lets go of the geometry before it is released.
    if (stmp->levelEdgeLineGeometry)
        if (auto* renderer = kernelService<IRender>(ClassID::RENDER)) renderer->unbindGeometry(stmp->levelEdgeLineGeometry);
    releaseKernelObject(stmp->levelEdgeLineGeometry);
    stmp->levelEdgeLineGeometry = nullptr;
    // The level unloads its instances before its script: only objects it
    // still holds are told to let go of the records freed here.
    ILevel* level = stmp->level;
    // Compares the stored pointer with what the level finds under that name and does not read
    // through it, so it also works for an object that has been destroyed.
    auto stillHeld = [level](IObject* object, const char* name) {
        return object && level && level->getInstanceByName(name) == object;
    };
    takeNearData(stillHeld(stmp->levelMaskObj, "background_mask") ? stmp->levelMaskObj : nullptr,
                 stmp->levelMaskNearData);
    // No pointer to the flash object was kept, so it is looked up again. If it is gone, only its
    // record is freed.
    IObject* flash = level ? level->getInstanceByName("whiteFlash") : nullptr;
    takeNearData(flash, stmp->whiteFlashNearData);
    stmp->levelMaskObj = nullptr;
    for (uint32_t i = 0; i < NUM_TARMOL3_MAGIC_POWDERS; ++i) {
        char name[15];
        std::snprintf(name, sizeof(name), "magicPowder%u", i);
        // The render component has to drop its pointer before the delete below.
        if (stillHeld(stmp->magicPowderObjects[i], name))
            if (IRenderComponent* render = renderOf(stmp->magicPowderObjects[i])) render->setUvData(nullptr);
        delete stmp->magicPowderUvData[i];
        stmp->magicPowderUvData[i] = nullptr;
        stmp->magicPowderObjects[i] = nullptr;
    }
    if (stmp->countdownSound)
        if (ISound* sounds = sound()) sounds->releaseSoundInstance(stmp->countdownSound);
    stmp->countdownSound = nullptr;
    // Frees only the array; the script components in it belong to others.
    std::free(stmp->capturableEntities);
    stmp->capturableEntities = nullptr;
    stmp->nCapturableEntities = 0;
    tarmol3DestroyHud(stmp);
}

// Answers 0 for a function it does not know, 1 when a property was set and -1 when that failed.
int32_t cTarmol3GameScript::callFunction(IScriptEnvironment* environment, const char* function, const char* text)
{
    if (!function || std::strcmp(function, "setProperty") != 0) return 0;
    return setProperty(environment, text);
}

int32_t cTarmol3GameScript::setProperty(IScriptEnvironment* environment, const char* text)
{
    static const char* method = "cTarmol3GameScript::setProperty";
    char key[64] = {}, value[64] = {};
    // A key without a value changes nothing.
    if (!environment || !text || std::sscanf(text, "%63s %63s", key, value) != 2) return -1;
    // Handled before the parameter lookup, as it changes materials and not the record. The value
    // "field" maps background to field, background_b to field_b and background_mask to field_mask.
    if (std::strcmp(key, "backgroundMaterial") == 0) {
        auto* materials = kernelService<cMaterialManager>(ClassID::MATERIAL_MANAGER);
        if (!materials) return -1;
        char name[64];
        materials->setMaterialChange("background", value);
        std::snprintf(name, sizeof(name), "%s_b", value);
        materials->setMaterialChange("background_b", name);
        std::snprintf(name, sizeof(name), "%s_mask", value);
        materials->setMaterialChange("background_mask", name);
        return 1;
    }
    if (!environment->hasParameter(key)) {
        KLOG_WRN(MODULE_GAME, method, "Parameter not found with name <%s>", key);
        return -1;
    }
    // The parameter's own type decides how the text is read. Text that is not a number becomes 0
    // for the two numeric types.
    switch (environment->getParameterType(key)) {
    case SCRIPT_PARAMETER_INT32: return environment->setInt32(key, std::atoi(value)) ? 1 : -1;
    case SCRIPT_PARAMETER_FLOAT: return environment->setFloat(key, float(std::atof(value))) ? 1 : -1;
    case SCRIPT_PARAMETER_TEXT: return environment->setText(key, value) ? 1 : -1;
    default:
        KLOG_WRN(MODULE_GAME, method, "The parameter type of <%s> is not supported", key);
        return -1;
    }
}
