/*
 * Runs the rules of one level: init builds the runtime state, step advances it once per pass and
 * exit gives it back. That state lives in the native record fetched from the script environment,
 * so the methods pass the record along; just the zombie-mode hook and the last music track are
 * kept outside it. Other scripts are reached by field name or by named function calls, and a
 * missing one is mostly tolerated. A capture starts when the player's record shows state 1: step
 * hands it to stepCapture, which asks the entities, then updates score, power-ups, flags and
 * background. Winning is a small state machine in playerWin that step enters again on later passes
 * until it has finished.
 */
#include "game/tarmol2/rules/tarmol2gamescript.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/config/configreader.h"
#include "base/level/level.h"
#include "base/resource/materialmanager.h"
#include "base/scene/polygon2d.h"
#include "base/scene/uvanim.h"
#include "game/common/optionalfield.h"
#include "game/common/tarmolsound.h"
#include "game/common/tarmolcapturearea.h"
#include "game/tarmol2/rules/tarmol2powerupcountdown.h"
#include "implementation/base/icursor.h"
#include "implementation/base/igeometry.h"
#include "implementation/base/igraph.h"
#include "implementation/base/iloddata.h"
#include "implementation/base/iobject.h"
#include "implementation/base/irendercomponent.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/helpers.h"
#include "implementation/render/iintermediaterender.h"
#include "implementation/render/irender.h"
#include "implementation/render/irendertarget.h"
#include "implementation/script/iscriptcomponent.h"
#include "implementation/sound/isound.h"
#include "kernel/kerneltimer.h"
#include "script/scriptsystem.h"
#include "sound/isoundinstance.h"

namespace {

using tRecord = cTarmol2GameScriptNativeStruct;

const char* const PLAYER_RECORD = "cTarmol2PlayerControlScriptNativeStruct";

// One hook serves all levels; while it is null, isZombieMode answers false.
bool (*zombieModeQuery)() = nullptr;

// Which of a land's two tracks played last; it outlives the level's record so
// that consecutive levels alternate.
uint8_t lastPlayedMusicId = 0;

// Indexed by the difficulty and applied in addScore: 1000 points become 1000, 1500, 2000 or 3000.
const float DIFFICULTY_FACTORS[ITarmol2Profile::NUM_DIFFICULTIES] = {1.0f, 1.5f, 2.0f, 3.0f};

// One ascending row per difficulty, compared with the total score including what was carried into
// the level. The rows are the first one multiplied by the matching entry of DIFFICULTY_FACTORS, so
// a change to one table should be mirrored in the other.
const uint32_t EXTRA_LIFE_THRESHOLDS[ITarmol2Profile::NUM_DIFFICULTIES][6] = {
    {100000, 200000, 300000, 500000, 700000, 900000},
    {150000, 300000, 450000, 750000, 1050000, 1350000},
    {200000, 400000, 600000, 1000000, 1400000, 1800000},
    {300000, 600000, 900000, 1500000, 2100000, 2700000},
};

// Per power-up type 1-9: the territory that unlocks it (-1 always) and its duration.
struct tPowerupType {
    int32_t territory;
    float duration;
};
// The index is the type minus one. For types 2, 3 and 7, which act once when picked up, the
// duration is just the time the slot stays occupied with its icon on show.
const tPowerupType POWERUP_TYPES[TARMOL2_NUM_UNLOCKABLE_POWERUPS] = {
    {-1, 10.0f}, {4, 5.0f}, {2, 5.0f}, {7, 8.0f}, {1, 12.0f}, {0, 12.0f}, {9, 5.0f}, {6, 7.0f}, {5, 10.0f},
};

// Seconds a spawned power-up waits to be picked up. In a tutorial this time does not run down.
const float POWERUP_FIELD_LIFETIME = 20.0f;
// stepPowerups writes both base speeds back on each unpaused pass before it applies the running
// effects.
const float BASE_SPEED = 110.0f;
const float BASE_MAX_SPEED = 262.5f;

cScriptSystem* scriptSystem() { return kernelService<cScriptSystem>(ClassID::SCRIPT_SYSTEM); }
ISound* sound() { return kernelService<ISound>(ClassID::SOUND); }

// Runs a named function of another script. A missing component or script system gives 0, so
// callers that look for -1 as a refusal take a missing script as consent.
int32_t call(IScriptComponent* component, const char* function, const char* text)
{
    cScriptSystem* scripts = scriptSystem();
    if (!component || !scripts) return 0;
    return scripts->callFunction(component, function, text);
}

cLevel* asLevel(ILevel* level)
{
    // The class id is checked before the cast, so a level of another class comes out as null and
    // is then treated like no level at all.
    return level && level->classId == ClassID::LEVEL ? static_cast<cLevel*>(level) : nullptr;
}

uint32_t countScripts(cLevel* level, const char* scriptName)
{
    return level ? level->getNScriptComponent(scriptName) : 0;
}

// A member of another script's record, found by its own name; null (asserted)
// when the environment does not have it or it has another size.
template <typename T>
T* member(IScriptEnvironment* environment, const char* name)
{
    if (!environment) return nullptr;
    T* p = environment->fieldAddress<T>(name, "cTarmol2GameScript::member");
    if (!p) return nullptr;
    return static_cast<T*>(p);
}

// Copies the bytes out, so the field's alignment does not matter. The fallback also stands in for
// a missing field, so a caller cannot tell the two apart and should choose a harmless value, as
// step does with a life of 1.
template <typename T>
T readMember(IScriptEnvironment* environment, const char* name, T fallback = T())
{
    T* p = member<T>(environment, name);
    if (!p) return fallback;
    T value;
    std::memcpy(&value, p, sizeof(T));
    return value;
}

// Does nothing when the environment or the field is missing. The field is matched by size too, so
// callers name the template type where a plain literal would deduce the wrong width.
template <typename T>
void writeMember(IScriptEnvironment* environment, const char* name, T value)
{
    if (T* p = member<T>(environment, name)) std::memcpy(p, &value, sizeof(T));
}

// This helper and the ones below accept a null object, so results of failed look-ups and
// duplications can be passed on without a check at each call.
void setAlpha(IObject* object, float alpha)
{
    if (!object) return;
    if (auto* render = static_cast<IRenderComponent*>(object->getComponent(OBJECT_RENDER_COMPONENT)))
        render->setAlpha(alpha);
}

void showFrame(IObject* object, uint16_t frame)
{
    if (!object) return;
    if (auto* uv = static_cast<cUvAnimComponent*>(object->getComponent(OBJECT_UVANIM_COMPONENT)))
        uv->setActiveFrame(frame);
}

void hide(ILevel* level, IObject* object)
{
    if (level && object) level->hideObject(object, 1);
}

void show(ILevel* level, IObject* object)
{
    if (level && object) level->showObject(object, 1);
}

void moveTo(IObject* object, float x, float y, float z)
{
    if (object && object->getTransform()) object->getTransform()->setPosition(Vector4(x, y, z, 0));
}

// One sparkle per 1500 units of captured area, held between 4 and 99: an area of 30000 gives 20,
// while 3000 would give 2 and is raised to 4.
uint32_t magicPowderCount(float area)
{
    // A NaN area gives the minimum through clampFloat.
    return uint32_t(clampFloat(area / 1500.0f, 4.0f, 99.0f));
}

// Towers block the win in any case. Once they are gone, either no flags may remain or more than 97
// percent of the level must be captured; without towers and flags the condition holds even with
// nothing captured.
bool isWinConditionMet(const tRecord* stmp)
{
    return stmp->numActiveTowers == 0 &&
           (stmp->numRemainingLevelFlags == 0 || stmp->capturedLevelAreaSize > 0.97f * stmp->totalLevelAreaSize);
}

// Arms the sparkles and restarts the white flash together. The 1.2 seconds are the window in which
// stepMagicPowders may launch sparkles, and playerWin also waits on this timer before it removes
// entities.
void startMagicPowders(tRecord* stmp, float area)
{
    stmp->nMagicPowders = magicPowderCount(area);
    stmp->magicPowderTimer = 1.2f;
    stmp->isMagicPowderFinished = 0;
    stmp->whiteFlashTimer = 0.0f;
}

// Truncates toward zero into the unsigned range (negative and NaN give 0), so
// that no float to integer conversion can overflow.
uint32_t truncateToUnsigned(float value)
{
    if (!(value > 0.0f)) return 0;
    // 4294967040 is the largest float below 2^32; the next one up would no longer fit the
    // conversion.
    if (value >= 4294967040.0f) return 4294967040u;
    return uint32_t(value);
}

// The captured share of the level, 0 before the level has an area.
float shareOfLevel(const tRecord* stmp, float area)
{
    return stmp->totalLevelAreaSize > 0.0f ? area / stmp->totalLevelAreaSize : 0.0f;
}

// An object at (0, 0, z) drawing the geometry with the named material in the
// render target: object, level-of-detail record and render component. Null
// when the object cannot be made; the parts that cannot be made are left out.
// A random whole number in [0, span) from the engine's generator; 0 for an empty span.
int32_t randomBelow(int32_t span)
{
    // Guarding against an empty span also avoids a remainder by zero, which callers could reach
    // with a very thin captured area.
    return span > 0 ? krvRand() % span : 0;
}

} // namespace

void cTarmol2GameScript::setZombieModeQuery(bool (*query)()) { zombieModeQuery = query; }

// The hook is asked anew at each call, so the answer can change between two calls in the same
// level.
bool cTarmol2GameScript::isZombieMode() { return zombieModeQuery && zombieModeQuery(); }

// ---------------------------------------------------------------------------
// Descriptions

cTarmol2GameScriptNativeStructDescription::cTarmol2GameScriptNativeStructDescription()
{
#define GAME_MEMBER(field, type) NATIVE_STRUCT_MEMBER(cTarmol2GameScriptNativeStruct, field, type)
    GAME_MEMBER(tutorialScriptComponent, "IScriptComponent*");
    GAME_MEMBER(tutorialScriptEnvironment, "IScriptEnvironment *");
    GAME_MEMBER(playerControlScriptEnvironment, "IScriptEnvironment *");
    GAME_MEMBER(hudScriptEnvironment, "IScriptEnvironment *");
    GAME_MEMBER(mainRenderTarget, "IRenderTarget *");
    GAME_MEMBER(profile, "ITarmol2Profile *");
    GAME_MEMBER(paused, "int8");
    GAME_MEMBER(playerHasLostALife, "int8");
    GAME_MEMBER(currTerritory, "uint8");
    GAME_MEMBER(currCastle, "uint8");
    GAME_MEMBER(sunflowers, "IObject*[NUM_SUNFLOWERS]");
    GAME_MEMBER(levelEdgeLineObject, "IObject *");
    GAME_MEMBER(levelEdgeLineGeometry, "ILineGeometry *");
    GAME_MEMBER(capturedLevelAreaSize, "float");
    GAME_MEMBER(totalLevelAreaSize, "float");
    GAME_MEMBER(whiteFlashTimer, "float");
    GAME_MEMBER(whiteFlashObject, "IObject *");
    GAME_MEMBER(whiteFlashGeometry, "cTarmol2BackgroundGeometry *");
    GAME_MEMBER(backgroundObjects, "IObject*[NUM_BACKGROUND_OBJECTS]");
    GAME_MEMBER(backgroundGeometries, "cTarmol2BackgroundGeometry*[NUM_BACKGROUND_OBJECTS]");
    GAME_MEMBER(backgroundMaterialName, "char[64]");
    GAME_MEMBER(backgroundTextureName, "char[64]");
    GAME_MEMBER(lastCapturedAreaMin, "float[2]");
    GAME_MEMBER(lastCapturedAreaMax, "float[2]");
    GAME_MEMBER(captureArea, "ICaptureArea *");
    GAME_MEMBER(levelTimeRemaining, "float");
    GAME_MEMBER(levelTime, "float");
    GAME_MEMBER(timeFlashTime, "float");
    GAME_MEMBER(capturableEntityScriptComponents, "IScriptComponent**");
    GAME_MEMBER(nCapturableEntityScriptComponents, "uint32");
    GAME_MEMBER(powerupTypes, "int32[MAX_NUM_TARMOL2_POWERUPS]");
    GAME_MEMBER(powerupObjs, "IObject*[MAX_NUM_TARMOL2_POWERUPS]");
    GAME_MEMBER(powerupTimeLeft, "float[MAX_NUM_TARMOL2_POWERUPS]");
    GAME_MEMBER(powerupTimeLeftText, "IText*[MAX_NUM_TARMOL2_POWERUPS]");
    GAME_MEMBER(powerupAnimationTimer, "float[MAX_NUM_TARMOL2_POWERUPS]");
    GAME_MEMBER(powerupPopTime, "float");
    GAME_MEMBER(powerupRadius, "float");
    GAME_MEMBER(powerupActiveFrameId, "uint8[MAX_NUM_TARMOL2_POWERUPS]");
    GAME_MEMBER(powerupPos, "float[MAX_NUM_TARMOL2_POWERUPS][2]");
    GAME_MEMBER(powerupDissolveSounds, "ISoundInstance*[MAX_NUM_TARMOL2_POWERUPS]");
    GAME_MEMBER(movingTextObjIds, "uint32[NUM_TEXT_TYPES]");
    GAME_MEMBER(movingTextScoreObjIds, "uint32[NUM_SCORE_TYPES]");
    GAME_MEMBER(movingTextScoreObjs, "IObject**");
    GAME_MEMBER(movingTextObjs, "IObject**");
    GAME_MEMBER(movingTextCustomTexts, "IText*[NUM_MAX_CUSTOM_TEXTS]");
    GAME_MEMBER(movingTextCustomTextPositions, "float[NUM_MAX_CUSTOM_TEXTS][3]");
    GAME_MEMBER(movingTextCustomTextIndices, "int8*");
    GAME_MEMBER(movingTextCustomTextsMask, "uint32");
    GAME_MEMBER(movingTextTypes, "int32*");
    GAME_MEMBER(movingTextTimers, "float*");
    GAME_MEMBER(nMovingTexts, "int32");
    GAME_MEMBER(movingTextDestination, "float[2]");
    GAME_MEMBER(extraLifeTextTime, "float");
    GAME_MEMBER(extraLifeTextObjs, "IObject*[2]");
    GAME_MEMBER(achievementScriptComponent, "IScriptComponent *");
    GAME_MEMBER(unlockedAchievementQueue, "IScript::tArray");
    GAME_MEMBER(showAchievementTimeLeft, "float");
    GAME_MEMBER(achievementUnlockedObjects, "IObject*[2]");
    GAME_MEMBER(achievementUnlockedIcons, "IObject*[NUM_TARMOL2_ACHIEVEMENTS]");
    GAME_MEMBER(achievementUnlockedText, "IText *");
    GAME_MEMBER(originalMusicVolume, "float");
    GAME_MEMBER(countdownSound, "ISoundInstance*");
    GAME_MEMBER(scoreStampFlashTimer, "float");
    GAME_MEMBER(magicPowderObjects, "IObject*[NUM_TARMOL2_MAGIC_POWDERS]");
    GAME_MEMBER(magicPowderTimer, "float");
    GAME_MEMBER(magicPowderFpsValues, "float[NUM_TARMOL2_MAGIC_POWDERS]");
    GAME_MEMBER(magicPowderActiveFrameIds, "uint8[NUM_TARMOL2_MAGIC_POWDERS]");
    GAME_MEMBER(magicPowderAnimationTimers, "float[NUM_TARMOL2_MAGIC_POWDERS]");
    GAME_MEMBER(nMagicPowders, "uint32");
    GAME_MEMBER(wallPoints, "Vector3**");
    GAME_MEMBER(nWallPoints, "uint32*");
    GAME_MEMBER(nWalls, "uint32");
    GAME_MEMBER(waterPoints, "Vector3**");
    GAME_MEMBER(nWaterPoints, "uint32*");
    GAME_MEMBER(nWaters, "uint32");
    GAME_MEMBER(swampPoints, "Vector3**");
    GAME_MEMBER(nSwampPoints, "uint32*");
    GAME_MEMBER(nSwamps, "uint32");
    GAME_MEMBER(castlePoints, "Vector3**");
    GAME_MEMBER(nCastlePoints, "uint32*");
    GAME_MEMBER(nCastles, "uint32");
    GAME_MEMBER(zombieSoundTimer, "float");
    GAME_MEMBER(previouslyPlayedMusicId, "uint8");
    GAME_MEMBER(playerWinPostCaptureState, "uint8");
    GAME_MEMBER(powerupFrames, "uint8");
    GAME_MEMBER(isFlashTimeIncreasing, "uint8");
    GAME_MEMBER(timeStopped, "uint8");
    GAME_MEMBER(cheatWinTheMap, "int8");
    GAME_MEMBER(cheatKillEveryEnemy, "int8");
    GAME_MEMBER(cheatDestroyEveryTower, "int8");
    GAME_MEMBER(entityPostCaptureTimer, "float");
    GAME_MEMBER(postCaptureWaitTime, "float");
    GAME_MEMBER(numActiveTowers, "uint32");
    GAME_MEMBER(numRemainingLevelFlags, "uint32");
    GAME_MEMBER(nLevelFlag, "uint32");
    GAME_MEMBER(levelFlagScriptComponents, "IScriptComponent**");
    GAME_MEMBER(level, "ILevel*");
    GAME_MEMBER(hudLevel, "ILevel*");
    GAME_MEMBER(gameAreaMin, "uint16[2]");
    GAME_MEMBER(gameAreaMax, "uint16[2]");
    GAME_MEMBER(monsterStop, "int8");
    GAME_MEMBER(towerStop, "int8");
    GAME_MEMBER(isMagicPowderFinished, "int8");
    GAME_MEMBER(isGlobalFadeInFinished, "int8");
    GAME_MEMBER(intermediateRender, "IIntermediateRender *");
    GAME_MEMBER(intermediateCastleArea, "IIntermediateLineObject *");
    GAME_MEMBER(levelStartState, "eLevelStartState");
    GAME_MEMBER(levelStartTimer, "float");
    GAME_MEMBER(levelObjectsFadeTimer, "float");
    GAME_MEMBER(levelObjectsFadeTotalTime, "float");
    GAME_MEMBER(powerupMask, "int16");
    GAME_MEMBER(numUnlockedPowerups, "uint8");
    GAME_MEMBER(difficulty, "uint8");
    GAME_MEMBER(dragonsHarmed, "bool");
    GAME_MEMBER(catapultsUsed, "bool");
    GAME_MEMBER(isCheater, "int8");
    GAME_MEMBER(padding, "char[1]");
    GAME_MEMBER(nZombies, "uint32");
    GAME_MEMBER(dangerousObjects, "IScript::tArray");
    GAME_MEMBER(dangerousObjectIndicators, "IScript::tArray");
    GAME_MEMBER(dangerousObjectPositions, "IScript::tArray");
#undef GAME_MEMBER
    addTailPadding(sizeof(cTarmol2GameScriptNativeStruct));
}

cTarmol2GameScriptCasualNativeStructDescription::cTarmol2GameScriptCasualNativeStructDescription()
{
    NATIVE_STRUCT_MEMBER(cTarmol2GameScriptCasualNativeStruct, padding, "char[4]");
}

// ---------------------------------------------------------------------------
// Environment

int32_t cTarmol2GameScript::getDependent(uint32_t index)
{
    // With no dependents, any index fails the assertion and gets the unsupported answer.
    const uint32_t nDependents = 0;
    KASSERT(MODULE_GAME, "cTarmol2GameScript::getDependent", index < nDependents);
    return SCRIPT_DEPENDENCY_UNSUPPORTED;
}

// Adds the achievement queue to the environment the base class makes. The buffer lasts as long as
// the environment: exit just empties the queue, and destroyEnvironment frees it.
IScriptEnvironment* cTarmol2GameScript::createEnvironment()
{
    IScriptEnvironment* environment = cTarmol2Script::createEnvironment();
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!stmp) return environment;
    stmp->unlockedAchievementQueue.data = std::calloc(NUM_TARMOL2_ACHIEVEMENTS, 1);
    stmp->unlockedAchievementQueue.elementSize = 1;
    // One byte per achievement. If the allocation failed, the capacity is 0 and tells writers that
    // there is no room.
    stmp->unlockedAchievementQueue.capacity = stmp->unlockedAchievementQueue.data ? NUM_TARMOL2_ACHIEVEMENTS : 0;
    // The white flash's filled polygon belongs to the background fill, which
    // makes it; until then the flash has no geometry.
    return environment;
}

void cTarmol2GameScript::destroyEnvironment(IScriptEnvironment* environment)
{
    if (auto* stmp = static_cast<tRecord*>(getRecord(environment))) {
        // The buffer must go before the environment is released, because the pointer to it is in
        // the environment's own record.
        std::free(stmp->unlockedAchievementQueue.data);
        stmp->unlockedAchievementQueue.data = nullptr;
        stmp->unlockedAchievementQueue.count = 0;
        stmp->unlockedAchievementQueue.capacity = 0;
    }
    releaseKernelObject(environment);
}

float cTarmol2GameScript::frameTime() const
{
    auto* timer = kernelService<cWin32KernelTimer>(ClassID::KERNEL_TIMER);
    // Without a timer the step is zero, so timers stand still instead of jumping.
    return timer ? timer->getDeltaSeconds() : 0.0f;
}

// ---------------------------------------------------------------------------
// init and exit

void cTarmol2GameScript::init(IScriptEnvironment* environment)
{
    static const char* method = "cTarmol2GameScript::init";
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    // Nothing can be set up without a record, so the script then stays idle.
    if (!KCHECK(MODULE_GAME, method, stmp != NULL)) return;
    IScriptEnvironment* player = stmp->playerControlScriptEnvironment;
    ITarmol2Profile* profile = stmp->profile;
    cLevel* level = asLevel(stmp->level);
    // Read once, so that the choice of the flag group and that of the music agree.
    const bool zombieMode = isZombieMode();

    // 1-2. Score carried into the level, and stars for classic levels.
    uint32_t carried = 0;
    // The castle's own best score is taken out of the total, so a replay does not count it twice
    // towards extra lives. A total of 50000 with a best of 12000 here carries 38000; a tutorial or
    // a missing profile carries 0.
    if (!stmp->tutorialScriptEnvironment && profile) {
        const uint32_t total = profile->getTotalScore(ITarmol2Profile::ACTIVE_DIFFICULTY);
        const uint32_t best =
            profile->getLevelBestScore(stmp->currTerritory, stmp->currCastle, ITarmol2Profile::ACTIVE_DIFFICULTY);
        // Unsigned: a best score above the total would wrap into a huge start score.
        carried = total > best ? total - best : 0;
    }
    if (player) writeMember<uint32_t>(player, "totalScoreOnLevelStart", carried);
    if (stmp->hudScriptEnvironment)
        writeMember<bool>(stmp->hudScriptEnvironment, "allowStars",
                          stmp->currTerritory >= 17 && stmp->currTerritory <= 31);

    // 3. Rules state.
    const uint8_t difficulty = profile ? profile->getDifficulty() : 0;
    // The difficulty indexes the tables at the top of the file, so a value out of range falls back
    // to the first row.
    stmp->difficulty = difficulty < ITarmol2Profile::NUM_DIFFICULTIES ? difficulty : 0;
    stmp->levelTimeRemaining = stmp->levelTime;
    stmp->timeFlashTime = 0.0f;
    // Finished is the resting state: step then skips the sparkles, and startMagicPowders clears
    // the mark when there is something to show.
    stmp->isMagicPowderFinished = 1;
    stmp->magicPowderTimer = 0.0f;
    stmp->nMagicPowders = 0;
    // The flash runs while this timer is below half a second, so the largest float keeps it off
    // until a capture sets it to zero.
    stmp->whiteFlashTimer = FLT_MAX;
    // The game stays paused until the level start is over, either in the last block of this method
    // or in stepLevelStart.
    stmp->paused = 1;
    stmp->playerHasLostALife = 0;
    stmp->capturedLevelAreaSize = 0.0f;
    stmp->extraLifeTextTime = 0.0f;
    stmp->showAchievementTimeLeft = 0.0f;
    stmp->scoreStampFlashTimer = 0.0f;
    stmp->timeStopped = 0;
    stmp->monsterStop = 0;
    stmp->towerStop = 0;
    stmp->playerWinPostCaptureState = tRecord::POSTCAPTURE_PLAYING;
    stmp->entityPostCaptureTimer = 0.0f;

    // 4. Counts of the level's objects.
    stmp->numActiveTowers = countScripts(level, "tarmol2TowerDarkScript") + countScripts(level, "tarmol2TowerScript");
    // Starts as true when the level holds none of the three kinds of dragon. The catapult flag
    // below works the same way.
    stmp->dragonsHarmed = countScripts(level, "tarmol2DragonGreenScript") + countScripts(level, "tarmol2DragonBlackScript") +
                              countScripts(level, "tarmol2DragonBoneScript") ==
                          0;
    stmp->catapultsUsed = countScripts(level, "tarmol2CatapultScript") == 0;
    stmp->isCheater = 0;
    stmp->cheatWinTheMap = 0;
    stmp->cheatKillEveryEnemy = 0;
    stmp->zombieSoundTimer = 0.0f;
    stmp->nZombies = countScripts(level, "tarmol2ZombieScript");

    // 5. The capture area starts as the closed game-area rectangle.
    stmp->captureArea = static_cast<ICaptureArea*>(getKernelObject(ClassID::CAPTURE_AREA));
    const float minX = stmp->gameAreaMin[0], minY = stmp->gameAreaMin[1];
    const float maxX = stmp->gameAreaMax[0], maxY = stmp->gameAreaMax[1];
    // The first corner is repeated at the end, so neighbouring points give all four sides. The
    // same ring feeds the capture area, the level's total area, the edge line and the background.
    const Vector4 edge[5] = {Vector4(minX, minY, 60, 0), Vector4(maxX, minY, 60, 0), Vector4(maxX, maxY, 60, 0),
                             Vector4(minX, maxY, 60, 0), Vector4(minX, minY, 60, 0)};
    if (stmp->captureArea) stmp->captureArea->setLevelEdgePoints(edge, 5);
    stmp->totalLevelAreaSize = polygonArea(5, edge);

    // 6-7. The edge line.
    KASSERT(MODULE_GAME, method, stmp->mainRenderTarget != NULL);
    stmp->levelEdgeLineGeometry = static_cast<ILineGeometry*>(getKernelObject(ClassID::LINE_GEOMETRY));
    if (stmp->levelEdgeLineGeometry) {
        stmp->levelEdgeLineGeometry->setLineWidth(2.0f);
        stmp->levelEdgeLineGeometry->setLineNormal(Vector4(0, 0, 1, 0));
        // Five points make four lines; the bound stops one short because each line also reads the
        // point after it.
        for (uint32_t i = 0; i + 1 < 5; ++i) stmp->levelEdgeLineGeometry->addLine(edge[i], edge[i + 1]);
    }
    stmp->levelEdgeLineObject = createTarmol2DrawnObject(stmp->mainRenderTarget, "line", stmp->levelEdgeLineGeometry, 85.0f);

    // 8. The static background is replaced by the triangulated one.
    if (stmp->level) hide(stmp->level, stmp->level->getInstanceByName("background_b"));
    // 9-10. The background over the uncaptured area and the white flash.
    releaseBackground(stmp);
    createBackground(stmp, edge, 5);

    // 11. Debug drawing context, when a manager exists.
    if (auto* manager = kernelService<IIntermediateRenderManager>(ClassID::INTERMEDIATE_RENDER_MANAGER)) {
        stmp->intermediateRender = manager->createIntermediateRender();
        if (stmp->intermediateRender) {
            stmp->intermediateRender->setName("TriangulationIntermediateRender");
            stmp->intermediateCastleArea = stmp->intermediateRender->getLineObject();
            if (stmp->intermediateCastleArea) stmp->intermediateCastleArea->setColor(1.0f, 0.0f, 0.0f, 1.0f);
        }
    }

    // 12. Level flags.
    if (level) {
        const uint8_t group = level->getActiveGroupID(zombieMode ? "level_flag_zombie" : "level_flag");
        // 255 is the answer for a group the level does not have; the level then keeps no flags.
        if (group != 255) {
            const uint32_t n = level->getNObjectInGroup(group);
            // A table left by an earlier run is freed first. The components in it belong to their
            // objects, so just the table itself is owned here.
            std::free(stmp->levelFlagScriptComponents);
            stmp->levelFlagScriptComponents =
                n ? static_cast<IScriptComponent**>(std::calloc(n, sizeof(IScriptComponent*))) : nullptr;
            // The count follows the allocation, so the loops over the flags do not touch a null
            // table.
            stmp->nLevelFlag = stmp->levelFlagScriptComponents ? n : 0;
            for (uint32_t i = 0; i < stmp->nLevelFlag; ++i) {
                IObject* flag = level->getObjectFromGroup(group, i);
                stmp->levelFlagScriptComponents[i] =
                    flag ? static_cast<IScriptComponent*>(flag->getComponent(OBJECT_SCRIPT_COMPONENT)) : nullptr;
                // In a tutorial on territory 0 the flags are hidden, switched off and forgotten,
                // so they play no part in captures or in the win condition.
                if (stmp->tutorialScriptComponent && stmp->currTerritory == 0) {
                    hide(level, flag);
                    if (IScriptComponent* c = stmp->levelFlagScriptComponents[i])
                        writeMember<int8_t>(c->getEnvironment(), "active", 0);
                    stmp->levelFlagScriptComponents[i] = nullptr;
                }
            }
            // The count is cleared after the loop because it is that loop's bound.
            if (stmp->tutorialScriptComponent && stmp->currTerritory == 0) stmp->nLevelFlag = 0;
        }
    }
    // stepCapture counts the flags afresh after each accepted capture, so this value holds until
    // the first one.
    stmp->numRemainingLevelFlags = stmp->nLevelFlag;

    // 15. Power-up slots.
    ISound* sounds = sound();
    for (uint32_t i = 0; i < MAX_NUM_TARMOL2_POWERUPS; ++i) {
        // An instance still in the record is used again; a new one is made just where the slot is
        // empty. exit leaves these pointers in place.
        if (!stmp->powerupObjs[i] && level) {
            char name[16];
            std::snprintf(name, sizeof(name), "powerup%u", i);
            stmp->powerupObjs[i] = level->duplicateInstance("/Common/powerups/powerup.kmf", name);
        }
        hide(stmp->level, stmp->powerupObjs[i]);
        // Each slot has its own instance, so two effects that run out at the same time can both be
        // heard. exit releases them.
        if (sounds) stmp->powerupDissolveSounds[i] = sounds->createSoundInstance("powerup_dissolve");
        // Zero time left marks a slot as free, whatever its type still says.
        stmp->powerupTimeLeft[i] = 0.0f;
    }
    tarmol2CreatePowerupCountdowns(stmp);

    // 16. Power-up settings, then what this level may offer.
    stmp->powerupFrames = 31;
    stmp->powerupPopTime = 10.0f;
    stmp->powerupRadius = 8.0f;
    if (auto* reader = createKernelObject<cConfigReader>(ClassID::CONFIG_READER)) {
        if (reader->load("ini/config/powerup.ini", false)) {
            const int32_t frames = reader->getInt("powerupFrames", 31);
            // The frame counter is 8 bits wide and animates modulo this value.
            stmp->powerupFrames = frames >= 1 && frames <= 255 ? uint8_t(frames) : 31;
            stmp->powerupPopTime = reader->getFloat("powerupPopTime", 10.0f);
            stmp->powerupRadius = reader->getFloat("radius", 8.0f);
        }
        releaseKernelObject(reader);
    }
    // Reads the difficulty and the level's time limit, so it must come after the rules state has
    // been set.
    updateUnlockedPowerups(stmp);

    // 17. The achievement banner's HUD objects wait hidden.
    if (ILevel* hudLevel = stmp->hudLevel) {
        stmp->achievementUnlockedObjects[0] = hudLevel->getInstanceByName("achiUnlocked.bck");
        stmp->achievementUnlockedObjects[1] = hudLevel->getInstanceByName("achiUnlocked.title");
        for (uint32_t i = 0; i < NUM_TARMOL2_ACHIEVEMENTS; ++i) {
            char name[8];
            // The icon names carry a two-digit index: entry 7 is looked up as achi07.
            std::snprintf(name, sizeof(name), "achi%02u", i);
            stmp->achievementUnlockedIcons[i] = hudLevel->getInstanceByName(name);
            hide(hudLevel, stmp->achievementUnlockedIcons[i]);
        }
        hide(hudLevel, stmp->achievementUnlockedObjects[0]);
        hide(hudLevel, stmp->achievementUnlockedObjects[1]);
    }
    stmp->showAchievementTimeLeft = 5.0f;
    // 13-14, 17, 23. Moving-text labels, the free texts, the banner's name line, the score's place.
    createMovingTexts(stmp);

    // 18. The extra-life banner: the gained line rests on its animation's last frame.
    static const char* const EXTRA_LIFE_NAMES[2] = {"extraLifeScoreText", "extraLifeGainedText"};
    for (uint32_t i = 0; i < 2; ++i) {
        // Entry 0 is the line with the score, whose frame checkExtraLife chooses; entry 1 is the
        // line announcing the life.
        if (!stmp->extraLifeTextObjs[i] && level)
            stmp->extraLifeTextObjs[i] = level->duplicateInstance("/Common/texts/extraLifeTexts.kmf", EXTRA_LIFE_NAMES[i]);
        hide(stmp->level, stmp->extraLifeTextObjs[i]);
    }
    if (IObject* gained = stmp->extraLifeTextObjs[1]) {
        if (auto* uv = static_cast<cUvAnimComponent*>(gained->getComponent(OBJECT_UVANIM_COMPONENT))) {
            const uint8_t id = uv->getAnimationId("(default)");
            // The last frame is the start plus the length minus one, so an animation from 0 with
            // 12 frames rests on 11. An id of 255 means there is no such animation, and the length
            // check keeps an empty one from stepping before its start.
            if (id != 255 && uv->getAnimationLength(id) > 0)
                uv->setActiveFrame(uint16_t(uv->getAnimationStartingFrame(id) + uv->getAnimationLength(id) - 1));
        }
    }

    // 19. Sparkles.
    for (uint32_t i = 0; i < NUM_TARMOL2_MAGIC_POWDERS; ++i) {
        if (!stmp->magicPowderObjects[i] && level) {
            char name[15];
            std::snprintf(name, sizeof(name), "magicPowder%u", i);
            stmp->magicPowderObjects[i] = level->duplicateInstance("/Common/magicPowder/magicPowder.kmf", name);
        } else {
            moveTo(stmp->magicPowderObjects[i], 0, 0, 0);
        }
        hide(stmp->level, stmp->magicPowderObjects[i]);
        // A sparkle has frames 0 to 7, so 8 means that it is idle and may be launched.
        stmp->magicPowderActiveFrameIds[i] = 8;
    }

    // 20. Terrain outlines.
    getPointsFromLevelGraphs(stmp, "graph.water.", &stmp->waterPoints, &stmp->nWaterPoints, &stmp->nWaters);
    getPointsFromLevelGraphs(stmp, "graph.swamp.", &stmp->swampPoints, &stmp->nSwampPoints, &stmp->nSwamps);
    getPointsFromLevelGraphs(stmp, "graph.wall.", &stmp->wallPoints, &stmp->nWallPoints, &stmp->nWalls);
    getPointsFromLevelGraphs(stmp, "graph.castle.", &stmp->castlePoints, &stmp->nCastlePoints, &stmp->nCastles);

    // 21. Sound and music: the land's two tracks alternate from level to level.
    stmp->previouslyPlayedMusicId = lastPlayedMusicId;
    // The remembered id flips at each level: 0 selects track 2 and stores 1, then 1 selects track
    // 1 and stores 0.
    const uint32_t track = stmp->previouslyPlayedMusicId == 0 ? 2 : 1;
    stmp->previouslyPlayedMusicId = track == 2 ? 1 : 0;
    lastPlayedMusicId = stmp->previouslyPlayedMusicId;
    if (sounds) {
        // playerWin and playerLose return the music to this volume before they start their own
        // piece.
        stmp->originalMusicVolume = sounds->getVolume(ISound::VOLUME_MUSIC);
        stmp->countdownSound = sounds->createSoundInstance("countdown");
        char music[32];
        const uint8_t t = stmp->currTerritory;
        // Zombie mode overrides the territory. Territory 8 is carved out of the first range and
        // belongs to the second group; a territory in none of the groups fails the assertion but
        // still gets music.
        if (zombieMode) {
            std::snprintf(music, sizeof(music), "music/ZombieMode");
        } else if ((t < 10 && t != 8) || t == TARMOL2_TUTORIAL_TERRITORY || (t >= 17 && t <= 31)) {
            std::snprintf(music, sizeof(music), "music/Greemland%u", track);
        } else if (t == 8 || t == 10 || t == 12 || t == 14) {
            std::snprintf(music, sizeof(music), "music/Rudozeri%u", track);
        } else if (t == 11 || t == 13 || t == 15 || t == 16) {
            std::snprintf(music, sizeof(music), "music/Rurevodiv%u", track);
        } else {
            KASSERT_FAILED(MODULE_GAME, method);
            std::snprintf(music, sizeof(music), "music/Greemland%u", track);
        }
        sounds->playMusic(music, false);
    }

    // 22. The registry of capturable objects.
    collectCapturableEntities(stmp);

    // 23-24. Level start.
    stmp->levelObjectsFadeTimer = 0.0f;
    stmp->levelObjectsFadeTotalTime = 0.0f;
    // While the global fade-in is running, the level waits and its objects start transparent. This
    // must follow the collection of flags and capturable entities, since it goes through both
    // lists.
    if (!stmp->isGlobalFadeInFinished) {
        stmp->levelStartState = LEVEL_START_WAITING;
        stmp->levelStartTimer = 0.0f;
        setAlpha(stmp->levelEdgeLineObject, 0.0f);
        setAlpha(stmp->backgroundObjects[0], 0.0f);
        if (player) setAlpha(readMember<IObject*>(player, "object"), 0.0f);
        for (uint32_t i = 0; i < stmp->nLevelFlag; ++i)
            if (IScriptComponent* c = stmp->levelFlagScriptComponents[i]) setAlpha(c->getObject(), 0.0f);
        for (uint32_t i = 0; i < stmp->nCapturableEntityScriptComponents; ++i) {
            IScriptComponent* c = stmp->capturableEntityScriptComponents[i];
            // An answer of 0 lets this script make the entity transparent; any other answer leaves
            // the entity's alpha alone.
            if (c && call(c, "prepareForFadeIn", nullptr) == 0) setAlpha(c->getObject(), 0.0f);
        }
    } else {
        // With the fade already over, play begins at once. The monster description is skipped on
        // this path, because it hangs on the end of the fade in stepLevelStart.
        stmp->levelStartState = LEVEL_START_RUNNING;
        stmp->paused = 0;
    }
}

// Undoes init in an order that follows the references: users go before the things they use.
// Pointers and counts are reset as well, so that init can run on the same record again. Instances
// duplicated into the level are left in the record for reuse.
void cTarmol2GameScript::exit(IScriptEnvironment* environment)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!KCHECK(MODULE_GAME, "cTarmol2GameScript::exit", stmp != NULL)) return;
    // Comes first, while the dangerous objects' transforms can still be reached to drop their
    // pointers.
    clearDangerousObjects(stmp);
    releaseKernelObject(stmp->captureArea);
    stmp->captureArea = nullptr;
    // The drawn object uses the line geometry, so it is released before the geometry further down.
    releaseTarmol2DrawnObject(stmp->mainRenderTarget, stmp->levelEdgeLineObject);
    stmp->levelEdgeLineObject = nullptr;
    releaseBackground(stmp);
    // The renderer may still have the geometry bound and must let go of it before it is released.
    if (stmp->levelEdgeLineGeometry)
        if (auto* renderer = kernelService<IRender>(ClassID::RENDER)) renderer->unbindGeometry(stmp->levelEdgeLineGeometry);
    releaseKernelObject(stmp->levelEdgeLineGeometry);
    stmp->levelEdgeLineGeometry = nullptr;
    std::free(stmp->levelFlagScriptComponents);
    stmp->levelFlagScriptComponents = nullptr;
    stmp->nLevelFlag = 0;
    if (stmp->intermediateRender) {
        if (auto* manager = kernelService<IIntermediateRenderManager>(ClassID::INTERMEDIATE_RENDER_MANAGER))
            manager->releaseIntermediateRender(stmp->intermediateRender);
        stmp->intermediateRender = nullptr;
        stmp->intermediateCastleArea = nullptr;
    }
    if (ISound* sounds = sound()) {
        for (ISoundInstance*& instance : stmp->powerupDissolveSounds)
            if (instance) sounds->releaseSoundInstance(instance);
        if (stmp->countdownSound) sounds->releaseSoundInstance(stmp->countdownSound);
    }
    // The pointers are cleared even without a sound service, so no stale instance is left for the
    // next run.
    for (ISoundInstance*& instance : stmp->powerupDissolveSounds) instance = nullptr;
    stmp->countdownSound = nullptr;
    tarmol2ReleasePowerupCountdowns(stmp);
    releaseMovingTexts(stmp);
    freeGraphPoints(&stmp->wallPoints, &stmp->nWallPoints, &stmp->nWalls);
    freeGraphPoints(&stmp->waterPoints, &stmp->nWaterPoints, &stmp->nWaters);
    freeGraphPoints(&stmp->swampPoints, &stmp->nSwampPoints, &stmp->nSwamps);
    freeGraphPoints(&stmp->castlePoints, &stmp->nCastlePoints, &stmp->nCastles);
    std::free(stmp->capturableEntityScriptComponents);
    stmp->capturableEntityScriptComponents = nullptr;
    stmp->nCapturableEntityScriptComponents = 0;
    // Just empties the queue; its buffer stays until destroyEnvironment.
    stmp->unlockedAchievementQueue.count = 0;
}

// Copies each matching graph that forms one closed ring into its own point array and grows the two
// tables in step. The tables must be null or come from an earlier call, because they are handed to
// realloc. The count restarts at zero without freeing anything, so freeGraphPoints has to run
// between two fillings.
void cTarmol2GameScript::getPointsFromLevelGraphs(tRecord* stmp, const char* prefix, Vector4*** graphPoints,
                                                  uint32_t** nGraphPoints, uint32_t* nGraph)
{
    static const char* method = "cTarmol2GameScript::getPointsFromLevelGraphs";
    KASSERT(MODULE_GAME, method, nGraphPoints != NULL);
    KASSERT(MODULE_GAME, method, graphPoints != NULL);
    // The assertions above only report, so the same conditions are tested again before the
    // pointers are used.
    if (!nGraphPoints || !graphPoints || !nGraph || !prefix) return;
    *nGraph = 0;
    cLevel* level = asLevel(stmp ? stmp->level : nullptr);
    if (!level) return;
    const size_t prefixLength = std::strlen(prefix);
    for (uint32_t g = 0; g < level->getNGraph(); ++g) {
        const char* name = level->getGraphName(g);
        if (!name || std::strncmp(name, prefix, prefixLength) != 0) continue;
        // The level finds graphs by prefix: an earlier graph whose name begins
        // with this one would be answered in its place.
        bool shadowed = false;
        for (uint32_t e = 0; e < g && !shadowed; ++e) {
            const char* earlier = level->getGraphName(e);
            // With an earlier graph.wall.10, a look-up of graph.wall.1 would find that one. The
            // comparison over the length of the later name detects this, and the graph is then
            // skipped like an empty one.
            shadowed = earlier && std::strncmp(earlier, name, std::strlen(name)) == 0;
        }
        IGraph* graph = shadowed ? nullptr : level->getGraph(name);
        const uint32_t n = graph ? graph->getNNodes() : 0;
        IGraphNode** nodes = graph ? graph->getNodes() : nullptr;
        if (!graph || n == 0 || !nodes) {
            KASSERT_FAILED(MODULE_GAME, method);
            continue;
        }
        // The points need 16-byte alignment, and memory from aligned_alloc may be returned with
        // plain free, as freeGraphPoints does.
        auto* points = static_cast<Vector4*>(std::aligned_alloc(16, sizeof(Vector4) * n));
        if (!points) continue;
        IGraphNode* node = nodes[0];
        uint32_t walked = 0;
        bool valid = true;
        // Follows the links from the first node until it comes round again. Each node must have
        // exactly one link, and the first point is not repeated at the end of the array.
        do {
            // Stops a walk that runs into a loop without the first node: links 0 to 1 to 2 to 1
            // would otherwise go round for ever and write past the array.
            if (walked >= n || !node) {
                valid = false;
                break;
            }
            node->getPosition(points[walked++]);
            if (node->getNLinks() != 1 || !node->getLinks()) {
                valid = false;
                break;
            }
            node = node->getLinks()[0];
        } while (node != nodes[0]);
        // A ring that closes early leaves nodes out. With four nodes and links 0 to 1 to 0, two
        // were walked, so the graph is ignored.
        if (!valid || walked != n) {
            std::free(points);
            KLOG_ERR(MODULE_GAME, method, "Graph <%s> is not valid. Graph has been ignored.", name);
            continue;
        }
        auto* grownPoints = static_cast<Vector4**>(std::realloc(*graphPoints, sizeof(Vector4*) * (*nGraph + 1)));
        // Each grown table is stored at once, since realloc may already have freed the old block.
        // If the other one fails, the count stays as it was and the spare entry is filled later.
        if (grownPoints) *graphPoints = grownPoints;
        auto* grownCounts = static_cast<uint32_t*>(std::realloc(*nGraphPoints, sizeof(uint32_t) * (*nGraph + 1)));
        if (grownCounts) *nGraphPoints = grownCounts;
        if (!grownPoints || !grownCounts) {
            std::free(points);
            continue;
        }
        (*graphPoints)[*nGraph] = points;
        (*nGraphPoints)[*nGraph] = n;
        ++*nGraph;
    }
}

// Frees the point arrays before the table that holds them, then resets all three values, so a
// second call finds nothing to do.
void cTarmol2GameScript::freeGraphPoints(Vector4*** graphPoints, uint32_t** nGraphPoints, uint32_t* nGraph)
{
    if (*graphPoints)
        for (uint32_t i = 0; i < *nGraph; ++i) std::free((*graphPoints)[i]);
    std::free(*graphPoints);
    std::free(*nGraphPoints);
    *graphPoints = nullptr;
    *nGraphPoints = nullptr;
    *nGraph = 0;
}

// ---------------------------------------------------------------------------
// step, level time, win and lose

void cTarmol2GameScript::step(IScriptEnvironment* environment)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!KCHECK(MODULE_GAME, "cTarmol2GameScript::step", stmp != NULL)) return;
    IScriptEnvironment* player = stmp->playerControlScriptEnvironment;

    // State 1 asks for a capture and 2 tells the player's script that it has been dealt with. The
    // answer is written even when stepCapture gives up early or an entity refuses.
    if (player && readMember<int32_t>(player, "playerCapturedState") == 1) {
        stepCapture(stmp, environment);
        writeMember<int32_t>(player, "playerCapturedState", 2);
    }
    const float dt = frameTime();
    // Runs ahead of the clock and the power-ups, so both see the pause end in the same pass.
    stepLevelStart(stmp, dt);
    if (stmp->scoreStampFlashTimer > 0.0f) stmp->scoreStampFlashTimer = std::max(0.0f, stmp->scoreStampFlashTimer - dt);
    if (!stmp->isMagicPowderFinished) stepMagicPowders(stmp, dt);
    if (stmp->whiteFlashObject) stepWhiteFlash(stmp, dt);
    if (stmp->extraLifeTextTime > 0.0f) stepExtraLifeText(stmp);
    stepMovingTexts(stmp);
    // The clock goes before stepPowerups, which rebuilds timeStopped, so it works with the value
    // from the pass before.
    stepLevelTime(stmp, dt);
    stepPowerups(stmp);
    if (stmp->unlockedAchievementQueue.count) stepAchivemetUnlocked(stmp);
    stepZombieSounds(stmp, dt);
    if (stmp->dangerousObjects.count) stepDangerousObjectIndicators(stmp);
    if (stmp->achievementScriptComponent && player) {
        const uint32_t travelled = readMember<uint32_t>(player, "pixelTravelled");
        // Travel is reported in batches of at least 50, and the counter restarts after each
        // report, so nothing below the limit is lost.
        if (travelled >= 50) {
            char text[16];
            std::snprintf(text, sizeof(text), "%u", travelled);
            call(stmp->achievementScriptComponent, "notifyTravel", text);
            writeMember<uint32_t>(player, "pixelTravelled", 0);
        }
    }
    // A missing life field reads as 1 and so does not lose the level. playerLose sets the pause,
    // which keeps this line from firing again on the next pass.
    if (!stmp->paused && player && readMember<uint32_t>(player, "life", 1) == 0) playerLose(stmp);
    // The two middle states enter playerWin again on each pass although the game is paused,
    // because its waits are spread over many passes. Once finished, the default branch leaves it
    // alone.
    switch (stmp->playerWinPostCaptureState) {
    case tRecord::POSTCAPTURE_PLAYING:
        if (isWinConditionMet(stmp)) playerWin(stmp);
        break;
    case tRecord::POSTCAPTURE_WAITING:
    case tRecord::POSTCAPTURE_CAPTURING:
        playerWin(stmp);
        break;
    default:
        break;
    }
    checkCheats(stmp, environment);
}

void cTarmol2GameScript::stepLevelStart(tRecord* stmp, float dt)
{
    switch (stmp->levelStartState) {
    case LEVEL_START_WAITING:
        if (stmp->isGlobalFadeInFinished) stmp->levelStartState = LEVEL_START_FADING_IN;
        break;
    case LEVEL_START_FADING_IN: {
        stmp->levelStartTimer += dt;
        // The objects stay transparent for half a second and then fade in over one second: at 0.75
        // the fade timer is 0.25 and alpha is 0.25.
        if (stmp->levelStartTimer < 0.5f) break;
        stmp->levelObjectsFadeTimer = stmp->levelStartTimer - 0.5f;
        stmp->levelObjectsFadeTotalTime = 1.0f;
        // The overshoot is cut to exactly 1, so the alpha set below ends at full opacity in the
        // pass that also switches to running.
        if (stmp->levelObjectsFadeTimer > 1.0f) {
            stmp->levelObjectsFadeTimer = 1.0f;
            stmp->levelStartState = LEVEL_START_RUNNING;
            // A tutorial is handed the start and stays paused here; its own script decides how to
            // go on.
            if (stmp->tutorialScriptEnvironment) {
                writeMember<int8_t>(stmp->tutorialScriptEnvironment, "nextTutorial", 0);
            } else {
                stmp->paused = 0;
                // Called after the pause has been lifted, because it may set it again for the
                // dialog.
                if (stmp->currTerritory != TARMOL2_TUTORIAL_TERRITORY) showMonsterDescription(stmp);
            }
        }
        const float alpha = clampFloat(stmp->levelObjectsFadeTimer / stmp->levelObjectsFadeTotalTime, 0.0f, 1.0f);
        setAlpha(stmp->levelEdgeLineObject, alpha);
        setAlpha(stmp->backgroundObjects[0], alpha);
        break;
    }
    default:
        // Cleared one pass after the fade has ended, so the final values of 1 can be seen by
        // others for the rest of the pass that sets them.
        stmp->levelObjectsFadeTimer = 0.0f;
        stmp->levelObjectsFadeTotalTime = 0.0f;
        break;
    }
}

// Picks the monster to introduce for a territory and castle, or -1 for none. The tests run from
// top to bottom and the first match wins. Without a profile no territory counts as completed.
int32_t cTarmol2GameScript::chooseMonsterType(ITarmol2Profile* profile, uint8_t t, uint8_t c, bool zombieMode)
{
    auto completed = [profile](uint8_t territory) {
        return profile && profile->getTerritoryCompleted(territory, ITarmol2Profile::ACTIVE_DIFFICULTY);
    };
    if (zombieMode) return t == 0 ? 17 : -1;
    if (t == 0) return 0;
    if (t == 1) return 1;
    if (t == 2) return 14;
    // Type 13 can be met first in territory 3 or in 9, so each is passed over once the other is
    // completed. Territories 13 and 15 share type 11 in the same way.
    if (t == 3 && c == 0 && !completed(9)) return 13;
    if (t == 9 && c == 1 && !completed(3)) return 13;
    if (t == 4) return 15;
    if (t == 5) return 16;
    if (t == 6) return 3;
    if (t == 7 && c == 0) return 12;
    if (t == 7 && c == 1) return 5;
    if (t == 8 && c == 0) return 9;
    if (t == 9 && c == 0) return 2;
    if (t == 10 && c == 0) return 8;
    if (t == 11 && c == 0) return 10;
    if (t == 11 && c == 1) return 6;
    if (t == 13 && c == 1 && !completed(15)) return 11;
    if (t == 15 && c == 1 && !completed(13)) return 11;
    if (t == 16 && c == 0) return 7;
    return -1;
}

void cTarmol2GameScript::showMonsterDescription(tRecord* stmp)
{
    // Someone who has completed the territory on the active difficulty has already been shown its
    // monsters.
    if (stmp->profile && stmp->profile->getTerritoryCompleted(stmp->currTerritory, ITarmol2Profile::ACTIVE_DIFFICULTY))
        return;
    const int32_t type = chooseMonsterType(stmp->profile, stmp->currTerritory, stmp->currCastle, isZombieMode());
    if (type < 0) return;
    // Pauses the game behind the dialog; the HUD script reads the three fields written here and
    // shows the monster of that type.
    stmp->paused = 1;
    IScriptEnvironment* hud = stmp->hudScriptEnvironment;
    writeMember<int8_t>(hud, "visible", 1);
    writeMember<uint8_t>(hud, "dialogType", 5);
    writeMember<int32_t>(hud, "monsterType", type);
}

void cTarmol2GameScript::stepLevelTime(tRecord* stmp, float dt)
{
    // The clock stands while the game is paused, while power-up 4 is running and throughout a
    // tutorial.
    if (stmp->paused || stmp->timeStopped || stmp->tutorialScriptEnvironment) return;
    // The time goes down even on levels without a limit. There it may pass below zero, which the
    // branch below keeps from counting as a loss.
    stmp->levelTimeRemaining -= dt;
    // A level file without a "levelTime" sets no limit: its clock counts up as
    // on the easy difficulty instead of ending the level at the first pass.
    if (stmp->difficulty == 0 || isZombieMode() || !(stmp->levelTime > 0.0f)) {
        stmp->timeFlashTime = 0.0f;
        stmp->isFlashTimeIncreasing = 0;
        return;
    }
    if (stmp->levelTimeRemaining < 0.0f) {
        stmp->levelTimeRemaining = 0.0f;
        playerLose(stmp);
        // The lose music keeps the volume playerLose restored.
        return;
    }
    tarmolStepTimeFlash(stmp, dt);
}

void cTarmol2GameScript::stepWhiteFlash(tRecord* stmp, float dt)
{
    // Also skips the idle value set in init. Written as a negation, the test leaves for a NaN
    // timer too.
    if (!(stmp->whiteFlashTimer < 0.5f)) return;
    stmp->whiteFlashTimer += dt;
    // Fades from 0.9 to nothing in half a second: at 0.25 alpha is 0.45. The timer moves before
    // alpha is worked out, so the pass that reaches 0.5 gives exactly 0 and hides the object.
    const float alpha = 0.9f * clampFloat(1.0f - 2.0f * stmp->whiteFlashTimer, 0.0f, 1.0f);
    setAlpha(stmp->whiteFlashObject, alpha);
    // Spent, the flash goes: an opaque material would keep it white.
    if (auto* render = static_cast<IRenderComponent*>(stmp->whiteFlashObject->getComponent(OBJECT_RENDER_COMPONENT)))
        render->setHidden(!(alpha > 0.0f));
}

void cTarmol2GameScript::stepZombieSounds(tRecord* stmp, float dt)
{
    if (!isZombieMode()) return;
    if (stmp->zombieSoundTimer > 0.0f) stmp->zombieSoundTimer -= dt;
    IScriptEnvironment* player = stmp->playerControlScriptEnvironment;
    if (!player || !readMember<uint8_t>(player, "isCapturing") || stmp->zombieSoundTimer > 0.0f) return;
    // The wait restarts even if no zombie turns out to be active, so the list is searched at most
    // once in two seconds.
    stmp->zombieSoundTimer = 2.0f;
    cLevel* level = asLevel(stmp->level);
    const uint32_t n = countScripts(level, "tarmol2ZombieScript");
    bool anyActive = false;
    for (uint32_t i = 0; i < n && !anyActive; ++i) {
        IScriptComponent* c = level->getScriptComponent("tarmol2ZombieScript", i);
        IScriptEnvironment* env = c ? c->getEnvironment() : nullptr;
        auto* active = optionalField<int8_t>(env, "active");
        // One active zombie is enough, and the loop ends there.
        anyActive = active && *active == 1;
    }
    ISound* sounds = sound();
    if (anyActive && sounds) {
        char cue[16];
        // Picks one of the seven cues Zombie1 to Zombie7.
        std::snprintf(cue, sizeof(cue), "Zombie%d", krvRand() % 7 + 1);
        sounds->playSound(cue);
    }
}

void cTarmol2GameScript::playerLose(tRecord* stmp)
{
    static const char* method = "cTarmol2GameScript::playerLose";
    if (ISound* sounds = sound()) {
        // The volume is restored before the music starts, since the running-out clock may have
        // altered it.
        sounds->setVolume(stmp->originalMusicVolume, ISound::VOLUME_MUSIC, nullptr);
        sounds->playMusic("music/lose", false);
    }
    if (stmp->achievementScriptComponent && !stmp->isCheater) call(stmp->achievementScriptComponent, "checkAtLose", nullptr);
    // The pause also guards against a second loss, because both callers leave this method alone
    // while it is set.
    stmp->paused = 1;
    IScriptEnvironment* hud = stmp->hudScriptEnvironment;
    auto* visible = optionalField<int8_t>(hud, "visible", method);
    auto* dialogType = optionalField<uint8_t>(hud, "dialogType", method);
    KASSERT(MODULE_GAME, method, visible != NULL);
    KASSERT(MODULE_GAME, method, dialogType != NULL);
    // Both fields are needed for the lose dialog, yet each is written on its own, so a HUD with
    // just one of them does not crash.
    if (visible) *visible = 1;
    if (dialogType) *dialogType = 3;
}

// Carries the win through its states: playing, then a wait of 0.8 seconds, then the capture of the
// remaining land and the removal of the entities, and last the scoring. Most calls return early,
// and step calls again on the next pass.
void cTarmol2GameScript::playerWin(tRecord* stmp)
{
    static const char* method = "cTarmol2GameScript::playerWin";
    // While the tutorial asks for a delay the state does not change, so the win is tried again on
    // later passes.
    if (stmp->tutorialScriptEnvironment && readMember<int8_t>(stmp->tutorialScriptEnvironment, "doDelayPlayerWin"))
        return;
    stmp->paused = 1;
    IScriptEnvironment* player = stmp->playerControlScriptEnvironment;
    switch (stmp->playerWinPostCaptureState) {
    case tRecord::POSTCAPTURE_PLAYING:
        if (ISound* sounds = sound()) {
            sounds->setVolume(stmp->originalMusicVolume, ISound::VOLUME_MUSIC, nullptr);
            sounds->playMusic("music/win", false);
        }
        stmp->playerWinPostCaptureState = tRecord::POSTCAPTURE_WAITING;
        stmp->postCaptureWaitTime = 0.8f;
        return;
    case tRecord::POSTCAPTURE_WAITING: {
        if (stmp->postCaptureWaitTime > 0.0f) {
            stmp->postCaptureWaitTime -= frameTime();
            return;
        }
        ICaptureArea* area = stmp->captureArea;
        // Takes what is left of the level as one last capture; its outline then feeds the sparkles
        // and the flash as in stepCapture.
        if (area) area->captureSelf();
        const Vector4* points = area ? area->getCapturedPoints() : nullptr;
        const uint32_t nPoint = area ? area->getNCapturedPoint() : 0;
        const float capturedArea = points ? polygonArea(nPoint, points) : 0.0f;
        startMagicPowders(stmp, capturedArea);
        if (ISound* sounds = sound()) sounds->playSound("player_capture");
        if (stmp->levelEdgeLineGeometry) stmp->levelEdgeLineGeometry->clear();
        // No points are passed because no uncaptured land is left to cover.
        fillBackground(stmp, nullptr, 0);
        // Also sets the bounds in which stepMagicPowders scatters the sparkles.
        setWhiteFlashPolygon(stmp, points, nPoint);
        if (player) {
            if (auto* line = readMember<ILineGeometry*>(player, "capturingLineGeometry")) line->clear();
            writeMember<uint8_t>(player, "updateCapturingLineGeometry", 0);
        }
        // startMagicPowders has just marked the sparkles as running, so this pass ends at the
        // check after the switch.
        stmp->playerWinPostCaptureState = tRecord::POSTCAPTURE_CAPTURING;
        stmp->entityPostCaptureTimer = 0.0f;
        break;
    }
    case tRecord::POSTCAPTURE_CAPTURING: {
        // Half of the 1.2-second sparkle window passes before the first entity is removed.
        if (stmp->magicPowderTimer > 0.6f) return;
        if (stmp->entityPostCaptureTimer > 0.0f) {
            stmp->entityPostCaptureTimer -= frameTime();
            if (stmp->entityPostCaptureTimer > 0.0f) return;
        }
        for (uint32_t i = 0; i < stmp->nCapturableEntityScriptComponents; ++i) {
            IScriptComponent* c = stmp->capturableEntityScriptComponents[i];
            IScriptEnvironment* env = c ? c->getEnvironment() : nullptr;
            if (!env) continue;
            auto* active = optionalField<int8_t>(env, "active", method);
            if (active && *active == 1) {
                *active = 0;
                // Removes one active entity and returns, so they vanish one after another, 0.18
                // seconds apart. When a search finds none, control reaches the scoring below.
                stmp->entityPostCaptureTimer = 0.18f;
                return;
            }
        }
        break;
    }
    default:
        return;
    }

    // The dialog waits until the last sparkle has gone.
    if (!stmp->isMagicPowderFinished) return;
    KASSERT(MODULE_GAME, method, stmp->playerWinPostCaptureState < cTarmol2GameScriptNativeStruct::POSTCAPTURE_FINISHED);
    // Set before the scoring, so that the part below runs once per level.
    stmp->playerWinPostCaptureState = tRecord::POSTCAPTURE_FINISHED;
    if (stmp->currTerritory == TARMOL2_TUTORIAL_TERRITORY) return;

    if (player)
        if (auto* cursor = readMember<ICursor*>(player, "cursor")) cursor->setCursorState(1);
    // The four values for the win dialog are the land points, the time points, the bonus for a
    // level without a lost life and the final score.
    uint32_t stats[4] = {0, 0, 0, 0};
    // The share counts what the player captured; the last automatic capture is not added to it.
    // Half a level gives 5000, times 0.22 is 1100, before addScore applies the difficulty.
    const uint32_t sharePoints = truncateToUnsigned(shareOfLevel(stmp, stmp->capturedLevelAreaSize) * 10000.0f);
    stats[0] = addScore(stmp, truncateToUnsigned(float(sharePoints) * 0.22f));
    // Half the time left gives 2500 points. The result can pass 5000, because power-up 7 may lift
    // the remaining time above the level's limit.
    if (stmp->levelTimeRemaining > 0.0f && stmp->levelTime > 0.0f)
        stats[1] = addScore(stmp, truncateToUnsigned(stmp->levelTimeRemaining / stmp->levelTime * 5000.0f));
    ITarmol2Profile* profile = stmp->profile;
    if (stmp->isCheater) {
        // Cleared after the two bonuses above have been added, so the score read further down is 0
        // and cannot beat a stored best. The two remaining values get the largest unsigned number
        // as a marker.
        writeMember<uint32_t>(player, "score", 0);
        stats[2] = uint32_t(-1);
        stats[3] = uint32_t(-1);
    } else {
        if (!stmp->playerHasLostALife) {
            stats[2] = addScore(stmp, 2000);
            if (profile) profile->setLevelPerfect(stmp->currTerritory, stmp->currCastle);
        }
        // Read after the bonus, so the dialog shows the full score.
        stats[3] = readMember<uint32_t>(player, "score");
    }
    if (profile && !profile->getTerritoryCompleted(stmp->currTerritory, ITarmol2Profile::ACTIVE_DIFFICULTY) &&
        stmp->currCastle + 1 == profile->getNumTerritoryCastles(stmp->currTerritory)) {
        profile->setTerritoryCompleted(stmp->currTerritory);
        // Completing a territory tops the lives up to 5, 4, 3 or 2 from the easiest to the hardest
        // difficulty. On difficulty 2 a player with one life goes on with 3, while one with six
        // keeps all six.
        const uint32_t minimum = 5u - std::min<uint32_t>(stmp->difficulty, 3);
        profile->setLives(std::max(readMember<uint32_t>(player, "life"), minimum));
    }
    const uint32_t score = readMember<uint32_t>(player, "score");
    if (profile &&
        score > profile->getLevelBestScore(stmp->currTerritory, stmp->currCastle, ITarmol2Profile::ACTIVE_DIFFICULTY))
        profile->setLevelBestScore(score, stmp->currTerritory, stmp->currCastle);
    if (stmp->achievementScriptComponent && !stmp->isCheater) call(stmp->achievementScriptComponent, "checkAtWin", nullptr);
    IScriptEnvironment* hud = stmp->hudScriptEnvironment;
    if (hud && hud->hasParameter("stats")) hud->writeField("stats", stats);
    writeMember<int8_t>(hud, "visible", 1);
    writeMember<uint8_t>(hud, "dialogType", 2);
}

// ---------------------------------------------------------------------------
// Captures, score and power-ups

void cTarmol2GameScript::rebuildEdgeLine(tRecord* stmp)
{
    // Draws the border afresh from the capture area's points. These must repeat the first point at
    // the end for the line to close; no points or a single one leave it empty.
    ILineGeometry* line = stmp->levelEdgeLineGeometry;
    if (!line || !stmp->captureArea) return;
    line->clear();
    const Vector4* edge = stmp->captureArea->getLevelEdgePoints();
    const uint32_t n = stmp->captureArea->getNLevelEdgePoint();
    for (uint32_t i = 0; edge && i + 1 < n; ++i) line->addLine(edge[i], edge[i + 1]);
}

// Handles one finished line of the player. The capture area works out the polygon first, then the
// entities may refuse it, and just after that the level's own state changes. This order is what
// makes a refusal easy to take back.
void cTarmol2GameScript::stepCapture(tRecord* stmp, IScriptEnvironment* environment)
{
    ICaptureArea* area = stmp->captureArea;
    IScriptEnvironment* player = stmp->playerControlScriptEnvironment;
    auto* line = player ? member<IScript::tArray>(player, "capturingLinePointArray") : nullptr;
    if (!area || !line || !line->data) return;

    // The element at index count is the avatar's live end: it closes the path.
    area->capture(static_cast<const Vector4*>(line->data), line->count + 1);
    const float captured = area->getCapturedArea();
    // A line that encloses nothing changes neither score nor background.
    if (captured == 0.0f) return;
    const Vector4* polygon = area->getCapturedPoints();
    const uint32_t nPolygon = area->getNCapturedPoint();

    for (uint32_t i = 0; i < stmp->nCapturableEntityScriptComponents; ++i) {
        // An answer of -1 from a single entity rejects the whole capture. A null component gives 0
        // from call, so the one used below is not null.
        if (call(stmp->capturableEntityScriptComponents[i], "handlePlayerCapture", nullptr) != -1) continue;
        IObject* refusing = stmp->capturableEntityScriptComponents[i]->getObject();
        const char* name = refusing ? refusing->getObjectName() : nullptr;
        KLOG_MSG(MODULE_GAME, "cTarmol2GameScript::stepCapture", "Capture refused by %s", name ? name : "?");
        // Shows the refused area without touching the last captured bounds, since no sparkles are
        // started for it.
        fillWhiteFlash(stmp, polygon, nPolygon);
        stmp->whiteFlashTimer = 0.0f;
        // Score, border and background have not been changed yet, so putting the capture area back
        // is all that is undone here.
        area->restore();
        return;
    }

    stmp->capturedLevelAreaSize += captured;
    rebuildEdgeLine(stmp);
    startMagicPowders(stmp, captured);

    // A quarter of the level is worth 2500 points. The text shows what addScore returned, which
    // includes the difficulty factor.
    const uint32_t points = truncateToUnsigned(shareOfLevel(stmp, captured) * 10000.0f);
    KLOG_MSG(MODULE_GAME, "cTarmol2GameScript::stepCapture", "Capture taken: %u points", unsigned(points));
    if (points > 0) {
        const uint32_t gained = addScore(stmp, points);
        char text[16];
        std::snprintf(text, sizeof(text), "+%u", gained);
        float position[3] = {0, 0, 0};
        if (auto* p = member<float[3]>(player, "objectPos")) std::memcpy(position, p, sizeof(position));
        startMovingText(stmp, 18, position[0], position[1], text);
    }

    for (uint32_t slot = 0; slot < MAX_NUM_TARMOL2_POWERUPS; ++slot) {
        // Type 0 with time left is a power-up still waiting in the field; other slots are free or
        // hold an effect already taken.
        if (stmp->powerupTypes[slot] != 0 || !(stmp->powerupTimeLeft[slot] > 0.0f)) continue;
        const Vector4 at(stmp->powerupPos[slot][0], stmp->powerupPos[slot][1], 0, 0);
        bool taken = nPolygon >= 3 && polygon && pointInPolygon2D(at, polygon, nPolygon, 0);
        // A power-up just outside the polygon also counts if it lies within its radius of the
        // border. Heights are set to zero because the test is flat.
        for (uint32_t i = 0; !taken && polygon && i + 1 < nPolygon; ++i) {
            Vector4 a = polygon[i];
            a.z = 0;
            Vector4 b = polygon[i + 1];
            b.z = 0;
            taken = isPointNearSegment2D(at, a, b, stmp->powerupRadius);
        }
        if (!taken) continue;
        pickUpPowerup(stmp, environment, slot);
        // Only the nine power-up kinds have a notification of their own.
        const int32_t kind = stmp->powerupTypes[slot];
        // The type is read again after pickUpPowerup, which has replaced the waiting type 0 with
        // the drawn one.
        if (stmp->achievementScriptComponent && kind >= 1 && kind <= int32_t(TARMOL2_NUM_UNLOCKABLE_POWERUPS)) {
            char text[16];
            std::snprintf(text, sizeof(text), "powerup%d", kind);
            call(stmp->achievementScriptComponent, "notifyCapture", text);
        }
    }

    stmp->numRemainingLevelFlags = 0;
    uint32_t flagsCaptured = 0;
    for (uint32_t i = 0; i < stmp->nLevelFlag; ++i) {
        IScriptComponent*& flag = stmp->levelFlagScriptComponents[i];
        if (!flag) continue;
        // For a flag, -1 means that it was not captured, and the capture itself still stands. A
        // captured flag's slot is cleared, so it is not asked again.
        if (call(flag, "handlePlayerCapture", nullptr) == -1) {
            ++stmp->numRemainingLevelFlags;
        } else {
            ++flagsCaptured;
            flag = nullptr;
        }
    }

    if (ISound* sounds = sound()) {
        sounds->playSound("player_capture");
        if (flagsCaptured) sounds->playSound("shield");
    }
    if (stmp->achievementScriptComponent && !stmp->isCheater) {
        char text[48];
        // Passes the share and the flag count as one text, for example 0.250000, 1.
        std::snprintf(text, sizeof(text), "%f, %u", double(shareOfLevel(stmp, captured)), flagsCaptured);
        call(stmp->achievementScriptComponent, "checkAtCapture", text);
    }
    // By now the edge points describe the land still open, so the background shrinks to it.
    fillBackground(stmp, area->getLevelEdgePoints(), area->getNLevelEdgePoint());
    // The bounds stored here must be in place before stepMagicPowders runs later in the same pass.
    setWhiteFlashPolygon(stmp, polygon, nPolygon);

    if (stmp->tutorialScriptEnvironment) {
        // The chain reports at most one event per capture, with the first conquest ahead of the
        // first badge and that ahead of the end.
        if (readMember<int8_t>(stmp->tutorialScriptEnvironment, "firstLandConquered") == 0)
            call(stmp->tutorialScriptComponent, "firstLandConquered", nullptr);
        else if (flagsCaptured && stmp->numRemainingLevelFlags == 1)
            call(stmp->tutorialScriptComponent, "firstBadgeCaptured", nullptr);
        else if (isWinConditionMet(stmp))
            call(stmp->tutorialScriptComponent, "tutorialFinished", nullptr);
    }
}

// Shapes the flash and keeps the polygon's bounding box for the sparkles. An empty polygon leaves
// the old box as it was.
void cTarmol2GameScript::setWhiteFlashPolygon(tRecord* stmp, const Vector4* points, uint32_t count)
{
    fillWhiteFlash(stmp, points, count);
    if (!points || count == 0) return;
    // Starting from the first point rather than from zero keeps the box tight for coordinates of
    // either sign.
    stmp->lastCapturedAreaMin[0] = stmp->lastCapturedAreaMax[0] = points[0].x;
    stmp->lastCapturedAreaMin[1] = stmp->lastCapturedAreaMax[1] = points[0].y;
    for (uint32_t i = 1; i < count; ++i) {
        stmp->lastCapturedAreaMin[0] = std::min(stmp->lastCapturedAreaMin[0], points[i].x);
        stmp->lastCapturedAreaMin[1] = std::min(stmp->lastCapturedAreaMin[1], points[i].y);
        stmp->lastCapturedAreaMax[0] = std::max(stmp->lastCapturedAreaMax[0], points[i].x);
        stmp->lastCapturedAreaMax[1] = std::max(stmp->lastCapturedAreaMax[1], points[i].y);
    }
}

// Applies the difficulty factor, adds the result to the player's score and returns it, so callers
// can show what was really gained: 1100 points on difficulty 1 return 1650.
uint32_t cTarmol2GameScript::addScore(tRecord* stmp, uint32_t points)
{
    KASSERT(MODULE_GAME, "cTarmol2GameScript::addScore", stmp->difficulty < ITarmol2Profile::NUM_DIFFICULTIES);
    const uint8_t difficulty = stmp->difficulty < ITarmol2Profile::NUM_DIFFICULTIES ? stmp->difficulty : 0;
    const uint32_t value = truncateToUnsigned(roundToNearest(float(points) * DIFFICULTY_FACTORS[difficulty]));
    // Must come before the score is written, because checkExtraLife takes the stored score as the
    // state before this gain.
    if (!stmp->tutorialScriptEnvironment) checkExtraLife(stmp, value);
    IScriptEnvironment* player = stmp->playerControlScriptEnvironment;
    if (player) writeMember<uint32_t>(player, "score", readMember<uint32_t>(player, "score") + value);
    stmp->scoreStampFlashTimer = 0.5f;
    return value;
}

void cTarmol2GameScript::checkExtraLife(tRecord* stmp, uint32_t added)
{
    IScriptEnvironment* player = stmp->playerControlScriptEnvironment;
    if (!player || stmp->difficulty >= ITarmol2Profile::NUM_DIFFICULTIES) return;
    // Added in 64 bits, so two large scores cannot wrap and miss a threshold.
    const uint64_t before =
        uint64_t(readMember<uint32_t>(player, "totalScoreOnLevelStart")) + readMember<uint32_t>(player, "score");
    static const uint16_t FRAME_OFFSETS[ITarmol2Profile::NUM_DIFFICULTIES] = {0, 1, 12, 13};
    for (uint32_t i = 0; i < 6; ++i) {
        const uint64_t threshold = EXTRA_LIFE_THRESHOLDS[stmp->difficulty][i];
        // A life is due when the gain reaches or crosses a threshold: 99000 plus 2000 crosses
        // 100000, while starting at exactly 100000 does not count again. The method returns after
        // one match, so a single gain gives at most one life.
        if (!(before < threshold && threshold <= before + added)) continue;
        writeMember<uint32_t>(player, "life", readMember<uint32_t>(player, "life") + 1);
        KLOG_MSG(MODULE_GAME, "cTarmol2GameScript::checkExtraLife", "Extra life at %llu points",
                 static_cast<unsigned long long>(threshold));
        stmp->extraLifeTextTime = 5.0f;
        moveTo(stmp->extraLifeTextObjs[0], 640, 168, 10);
        moveTo(stmp->extraLifeTextObjs[1], 640, 136, 10);
        show(stmp->level, stmp->extraLifeTextObjs[0]);
        show(stmp->level, stmp->extraLifeTextObjs[1]);
        // The frames for difficulties 0 and 1 alternate from 0 to 11, those for 2 and 3 from 12 to
        // 23. The third threshold on difficulty 2 shows frame 2 * 2 + 12 = 16.
        showFrame(stmp->extraLifeTextObjs[0], uint16_t(2 * i + FRAME_OFFSETS[stmp->difficulty]));
        return;
    }
}

// Builds a mask with bit type - 1 for each type on offer, and the number of its set bits, which
// pickUpPowerup uses for its draw. Type 1 is in from the start. With territories 0, 1 and 2
// completed in a normal campaign, types 6, 5 and 3 join: mask 53, count 4.
void cTarmol2GameScript::updateUnlockedPowerups(tRecord* stmp)
{
    stmp->powerupMask = 1;
    stmp->numUnlockedPowerups = 1;
    const bool zombieMode = isZombieMode();
    const bool campaign = stmp->currTerritory <= 16;
    for (uint8_t territory = 0; territory <= 16; ++territory) {
        for (uint32_t type = 2; type <= TARMOL2_NUM_UNLOCKABLE_POWERUPS; ++type) {
            if (POWERUP_TYPES[type - 1].territory != territory) continue;
            // Type 7 adds time, which means nothing where the clock cannot end the level.
            if (type == 7 && (stmp->difficulty == 0 || zombieMode || !(stmp->levelTime > 0.0f))) continue;
            if (type == 5 && zombieMode) continue;
            // Beyond territory 16 the campaign's progress does not matter, so the types are
            // offered without it.
            if (campaign && !(stmp->profile && stmp->profile->getTerritoryCompleted(territory, ITarmol2Profile::ACTIVE_DIFFICULTY)))
                continue;
            stmp->powerupMask = int16_t(stmp->powerupMask | (1 << (type - 1)));
            ++stmp->numUnlockedPowerups;
        }
    }
}

// Puts a power-up into the first free slot and sets the wait for the next. If none is free,
// nothing changes, the wait included, so stepPowerups tries again on its next pass.
void cTarmol2GameScript::spawnPowerup(tRecord* stmp, const Vector4& position)
{
    for (uint32_t slot = 0; slot < MAX_NUM_TARMOL2_POWERUPS; ++slot) {
        if (stmp->powerupTimeLeft[slot] > 0.0f) continue;
        stmp->powerupTimeLeft[slot] = POWERUP_FIELD_LIFETIME;
        // Type 0 means that the kind is still open; it is drawn at pick-up.
        stmp->powerupTypes[slot] = 0;
        stmp->powerupAnimationTimer[slot] = 0.0f;
        stmp->powerupActiveFrameId[slot] = 0;
        showFrame(stmp->powerupObjs[slot], 0);
        moveTo(stmp->powerupObjs[slot], position.x, position.y, position.z);
        show(stmp->level, stmp->powerupObjs[slot]);
        stmp->powerupPos[slot][0] = position.x;
        stmp->powerupPos[slot][1] = position.y;
        const float share = stmp->totalLevelAreaSize > 0.0f ? stmp->capturedLevelAreaSize / stmp->totalLevelAreaSize : 0.0f;
        // The wait grows with the captured share: at one half it is 15 seconds plus a random 0 to
        // 14.9.
        stmp->powerupPopTime = float(krvRand() % 150) * 0.1f + (share + 1.0f) * 10.0f;
        return;
    }
}

// Turns a waiting power-up into a running effect in the same slot. Instant effects happen here;
// lasting ones are applied by stepPowerups for as long as the slot has time left.
void cTarmol2GameScript::pickUpPowerup(tRecord* stmp, IScriptEnvironment* environment, uint32_t slot)
{
    static const char* method = "cTarmol2GameScript::pickUpPowerup";
    (void)environment;
    if (slot >= MAX_NUM_TARMOL2_POWERUPS) return;
    addScore(stmp, 1000);
    startMovingText(stmp, 4, stmp->powerupPos[slot][0], stmp->powerupPos[slot][1], nullptr);

    int32_t type = 1;
    if (stmp->tutorialScriptComponent) {
        call(stmp->tutorialScriptComponent, "powerupPickedUp", nullptr);
    } else if (stmp->numUnlockedPowerups > 0) {
        // Draws the d-th set bit of the mask. With mask 53 and d = 2, bits 0 and 2 bring d to 0
        // and bit 4 brings it to -1, so the loop stops at i = 4 and the type is 5.
        int32_t d = krvRand() % stmp->numUnlockedPowerups;
        uint32_t i = 0;
        for (; i < TARMOL2_NUM_UNLOCKABLE_POWERUPS; ++i) {
            if (stmp->powerupMask & (1 << i)) --d;
            if (d < 0) break;
        }
        KASSERT(MODULE_GAME, method, i <= TARMOL2_NUM_UNLOCKABLE_POWERUPS);
        // A mask with fewer bits than its count would walk off the table.
        type = i < TARMOL2_NUM_UNLOCKABLE_POWERUPS ? int32_t(i + 1) : 1;
    }
    stmp->powerupTypes[slot] = type;
    // Replaces the rest of the waiting time with the effect's duration, so the slot stays taken
    // until the effect ends.
    stmp->powerupTimeLeft[slot] = POWERUP_TYPES[type - 1].duration;

    IScriptEnvironment* player = stmp->playerControlScriptEnvironment;
    if (type == 2 && player) writeMember<uint32_t>(player, "life", readMember<uint32_t>(player, "life") + 1);
    if (type == 7) stmp->levelTimeRemaining += 60.0f;
    if (type == 3) {
        // Type 3 strikes one random target among the first ten that qualify. With none, the
        // power-up is spent without effect.
        IScriptComponent* candidates[10];
        uint32_t n = 0;
        if (isZombieMode()) {
            for (uint32_t i = 0; i < stmp->nLevelFlag && n < 10; ++i) {
                IScriptComponent* c = stmp->levelFlagScriptComponents[i];
                IScriptEnvironment* env = c ? c->getEnvironment() : nullptr;
                auto* tainted = optionalField<int8_t>(env, "tainted");
                // In zombie mode the targets are tainted flags, which are captured through their
                // own script.
                if (tainted && *tainted) candidates[n++] = c;
            }
            if (n) call(candidates[krvRand() % n], "handlePlayerCapture", "true");
        } else {
            for (uint32_t i = 0; i < stmp->nCapturableEntityScriptComponents && n < 10; ++i) {
                IScriptComponent* c = stmp->capturableEntityScriptComponents[i];
                IScriptEnvironment* env = c ? c->getEnvironment() : nullptr;
                auto* active = optionalField<int8_t>(env, "active");
                auto* killable = optionalField<int8_t>(env, "canBeKilledByPowerup");
                // Otherwise a target must be active and declare that a power-up can kill it;
                // entities without either field are passed over.
                if (active && *active && killable && *killable == 1) candidates[n++] = c;
            }
            if (n) {
                IScriptComponent* chosen = candidates[krvRand() % n];
                // The entity is switched off through its own field, in the same way as playerWin
                // does it.
                chosen->getEnvironment()->writeField("active", int8_t(0));
                IObject* object = chosen->getObject();
                const char* name = object ? object->getObjectName() : nullptr;
                if (name && std::strstr(name, "dragon")) stmp->dragonsHarmed = true;
            }
        }
    }
    // The icons follow the waiting animation: with 31 frames, type 5 shows frame 35.
    showFrame(stmp->powerupObjs[slot], uint16_t(stmp->powerupFrames + type - 1));
    if (ISound* sounds = sound()) {
        char cue[16];
        std::snprintf(cue, sizeof(cue), "powerup_%d", type);
        sounds->playSound(cue);
    }
}

// Ages the slots, rebuilds the effects that are running, spawns new power-ups and animates the
// waiting ones.
void cTarmol2GameScript::stepPowerups(tRecord* stmp)
{
    const float dt = frameTime();
    const bool tutorial = stmp->tutorialScriptComponent != nullptr || stmp->tutorialScriptEnvironment != nullptr;
    // Stands ahead of the pause check, so a tutorial's power-up can appear while the game is
    // paused.
    if (tutorial && stmp->powerupPopTime <= 0.0f) {
        Vector4 position(0, 0, 0, 0);
        Matrix3 rotation;
        cLevel* level = asLevel(stmp->level);
        if (level && level->getInstancePlacement("powerupPos", &position, &rotation)) spawnPowerup(stmp, position);
        else stmp->powerupPopTime = 1.0f; // no placement: try again later rather than every pass
    }
    if (stmp->paused) {
        // Just the sounds that are playing are paused; the countdown branch below resumes them
        // once the game goes on.
        for (ISoundInstance* instance : stmp->powerupDissolveSounds)
            if (instance && instance->getState() == ISoundInstance::STATE_PLAYING) instance->pause(true);
        return;
    }

    IScriptEnvironment* player = stmp->playerControlScriptEnvironment;
    // All effects are switched off and then set again by the slots still running, so an effect
    // that ends needs no code to undo it.
    stmp->timeStopped = 0;
    stmp->monsterStop = 0;
    stmp->towerStop = 0;
    if (player) {
        writeMember<float>(player, "speed", BASE_SPEED);
        writeMember<float>(player, "maxSpeed", BASE_MAX_SPEED);
        writeMember<uint8_t>(player, "isInvulnerable", 0);
        // The product keeps a flight going while the player is over an obstacle: 1 * 1 stays 1,
        // and over open ground 1 * 0 ends it. An expired power-up thus does not drop the player
        // onto an obstacle.
        writeMember<uint8_t>(player, "isFlying",
                             uint8_t(readMember<uint8_t>(player, "isFlying") * readMember<uint8_t>(player, "isOverObstacle")));
    }

    for (uint32_t slot = 0; slot < MAX_NUM_TARMOL2_POWERUPS; ++slot) {
        if (!(stmp->powerupTimeLeft[slot] > 0.0f)) continue;
        const int32_t type = stmp->powerupTypes[slot];
        // A tutorial's waiting power-up does not age, so it is there for as long as the player
        // needs.
        if (!(tutorial && type == 0)) stmp->powerupTimeLeft[slot] -= dt;
        if (stmp->powerupTimeLeft[slot] <= 0.0f) {
            hide(stmp->level, stmp->powerupObjs[slot]);
            tarmol2ClearPowerupCountdown(stmp, slot);
            continue;
        }
        // These are the types with a lasting effect; waiting and instant ones get no countdown.
        const bool timed = type == 1 || type == 4 || type == 5 || type == 6 || type == 8 || type == 9;
        // The digits and the dissolve sound belong to the last three seconds.
        const bool expiring = timed && stmp->powerupTimeLeft[slot] <= 3.0f;
        // A slot that took a new effect drops the digits of the one before.
        if (!expiring) tarmol2ClearPowerupCountdown(stmp, slot);
        if (expiring) {
            tarmol2ShowPowerupCountdown(stmp, slot, stmp->powerupTimeLeft[slot]);
            if (ISoundInstance* dissolve = stmp->powerupDissolveSounds[slot]) {
                const int32_t state = dissolve->getState();
                // Starting only from the stopped state keeps the sound from beginning again on
                // each pass.
                if (state == ISoundInstance::STATE_NOT_PLAYING) dissolve->play();
                else if (state == ISoundInstance::STATE_PAUSED) dissolve->pause(false);
            }
        }
        switch (type) {
        case 1:
            if (player) {
                writeMember<float>(player, "speed", 180.0f);
                // The factor is 180 / 110, so the top speed grows in the same ratio as the speed,
                // from 262.5 to about 429.5.
                writeMember<float>(player, "maxSpeed", readMember<float>(player, "maxSpeed") * 1.6363636f);
            }
            break;
        case 4: stmp->timeStopped = 1; break;
        case 5: stmp->towerStop = 1; break;
        case 6: stmp->monsterStop = 1; break;
        case 8: writeMember<uint8_t>(player, "isInvulnerable", 1); break;
        case 9: writeMember<uint8_t>(player, "isFlying", 1); break;
        default: break;
        }
    }

    if (!tutorial) {
        if (stmp->timeStopped) {
            // While time stands still the waiting power-ups get back what the loop above took, and
            // the wait for the next spawn does not run either.
            for (uint32_t slot = 0; slot < MAX_NUM_TARMOL2_POWERUPS; ++slot)
                if (stmp->powerupTypes[slot] == 0 && stmp->powerupTimeLeft[slot] > 0.0f) stmp->powerupTimeLeft[slot] += dt;
        } else {
            stmp->powerupPopTime -= dt;
            if (stmp->powerupPopTime <= 0.0f) {
                const int32_t minX = stmp->gameAreaMin[0], minY = stmp->gameAreaMin[1];
                const int32_t maxX = stmp->gameAreaMax[0], maxY = stmp->gameAreaMax[1];
                const Vector4* edge = stmp->captureArea ? stmp->captureArea->getLevelEdgePoints() : nullptr;
                const uint32_t nEdge = stmp->captureArea ? stmp->captureArea->getNLevelEdgePoint() : 0;
                Vector4 at(0, 0, 39.3f, 0);
                for (uint32_t attempt = 0; attempt < 100; ++attempt) {
                    // Keeps at least 6 units from the sides: between 140 and 1140 the values run
                    // from 146 to 1133.
                    at.x = float(randomBelow(maxX - minX - 12) + minX + 6);
                    at.y = float(randomBelow(maxY - minY - 12) + minY + 6);
                    // Stops at the first point in uncaptured land. After 100 misses the last
                    // candidate is used as it stands.
                    if (edge && pointInPolygon2D(at, edge, nEdge, 0)) break;
                }
                spawnPowerup(stmp, at);
            }
        }
    }

    if (player) {
        // Comes after the effects, so an override wins over them; 0 means there is none.
        const float override_ = readMember<float>(player, "speedOverride");
        if (override_ != 0.0f) writeMember<float>(player, "speed", override_);
    }

    // A frame count of zero would make the remainder below undefined.
    const uint8_t frames = stmp->powerupFrames ? stmp->powerupFrames : 1;
    for (uint32_t slot = 0; slot < MAX_NUM_TARMOL2_POWERUPS; ++slot) {
        if (stmp->powerupTypes[slot] != 0 || !(stmp->powerupTimeLeft[slot] > 0.0f)) continue;
        stmp->powerupAnimationTimer[slot] += dt;
        bool advanced = false;
        // A long pass may advance several frames and keeps the rest: 0.2 seconds give two frames
        // and leave about 0.033.
        while (stmp->powerupAnimationTimer[slot] >= 1.0f / 12.0f) {
            stmp->powerupAnimationTimer[slot] -= 1.0f / 12.0f;
            stmp->powerupActiveFrameId[slot] = uint8_t((stmp->powerupActiveFrameId[slot] + 1) % frames);
            advanced = true;
        }
        if (advanced) showFrame(stmp->powerupObjs[slot], stmp->powerupActiveFrameId[slot]);
    }
}

// Runs the sparkles over the last captured polygon. Up to nMagicPowders play at once, and one that
// has ended may be launched again elsewhere while the timer has not run below zero.
void cTarmol2GameScript::stepMagicPowders(tRecord* stmp, float dt)
{
    const Vector4* polygon = stmp->captureArea ? stmp->captureArea->getCapturedPoints() : nullptr;
    const uint32_t nPolygon = stmp->captureArea ? stmp->captureArea->getNCapturedPoint() : 0;
    stmp->magicPowderTimer -= dt;
    bool anyRunning = false;
    for (uint32_t i = 0; i < NUM_TARMOL2_MAGIC_POWDERS; ++i) {
        IObject* object = stmp->magicPowderObjects[i];
        if (!object || !object->getComponent(OBJECT_UVANIM_COMPONENT)) continue;
        uint8_t& frame = stmp->magicPowderActiveFrameIds[i];
        // Five variants lie one after another with 8 frames each, so sparkle 7 uses frames 16 to
        // 23.
        const uint16_t base = uint16_t((i % 5) * 8);
        if (frame >= 8) {
            if (stmp->magicPowderTimer < 0.0f || i >= stmp->nMagicPowders || !polygon || nPolygon == 0) continue;
            const int32_t minX = int32_t(stmp->lastCapturedAreaMin[0]), minY = int32_t(stmp->lastCapturedAreaMin[1]);
            const int32_t spanX = int32_t(stmp->lastCapturedAreaMax[0] - stmp->lastCapturedAreaMin[0]);
            const int32_t spanY = int32_t(stmp->lastCapturedAreaMax[1] - stmp->lastCapturedAreaMin[1]);
            bool placed = false;
            Vector4 at(0, 0, 21, 0);
            // Tries random points in the bounding box until one falls inside the polygon. A thin
            // shape may give none, and the sparkle then sits out this pass.
            for (uint32_t attempt = 0; attempt < 199 && !placed; ++attempt) {
                at.x = float(randomBelow(spanX) + minX);
                at.y = float(randomBelow(spanY) + minY);
                placed = nPolygon > 2 && pointInPolygon2D(at, polygon, nPolygon, 0);
            }
            if (!placed) {
                KLOG_ERR(MODULE_GAME, "cTarmol2GameScript::stepMagicPowders", "nAttempt >= 200");
                continue;
            }
            moveTo(object, at.x, at.y, at.z);
            // Between 20 and 39.9 frames a second, so the 8 frames last from 0.4 down to 0.2
            // seconds and the sparkles drift out of step.
            stmp->magicPowderFpsValues[i] = float(krvRand() % 200) * 0.1f + 20.0f;
            frame = 0;
            stmp->magicPowderAnimationTimers[i] = 0.0f;
            showFrame(object, base);
            show(stmp->level, object);
        }
        stmp->magicPowderAnimationTimers[i] += dt;
        const float period = 1.0f / stmp->magicPowderFpsValues[i];
        // The bound on the frame stops a long pass from running past the end of the strip.
        while (frame < 8 && stmp->magicPowderAnimationTimers[i] >= period) {
            stmp->magicPowderAnimationTimers[i] -= period;
            ++frame;
        }
        if (frame >= 8) hide(stmp->level, object);
        else showFrame(object, uint16_t(base + frame));
        // Also set in the pass that hides the sparkle, so the finished mark comes one pass later
        // at the earliest.
        anyRunning = true;
    }
    if (!anyRunning) {
        // playerWin waits for this mark before it shows its dialog.
        stmp->isMagicPowderFinished = 1;
        stmp->nMagicPowders = 0;
        // Sparkles without a frame animation end at once; the win sequence
        // waits on this timer and would wait for ever.
        if (stmp->magicPowderTimer > 0.0f) stmp->magicPowderTimer = 0.0f;
    }
}
