/*
 * Holds the game object that ties a running game together: profile, window picture, camera, sound,
 * scripts, hotkeys, and the level with its HUD and player. The constructor registers scripts and
 * their records; init must follow, and it leads either into initGame for a level named on the
 * command line or to the main menu. Inside initGame the level script, HUD level, player and HUD
 * script are made in that order, because each later part is handed pointers to earlier ones.
 * Requests to change level go through runMenuSequence, which keeps one pending name and has the
 * scheduler run it later. Parts find each other through script records and the graph links that
 * fix their order in a pass, so killGame and shutdown undo links before they release objects.
 */
#include "game/tarmol2/tarmol2.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "base/level/level.h"
#include "base/menu/menu.h"
#include "base/resource/materialmanager.h"
#include "base/resource/shadermanager.h"
#include "base/resource/textureloader.h"
#include "base/text/fontmanager.h"
#include "game/common/optionalfield.h"
#include "game/common/tarmolcamera.h"
#include "game/common/tarmolcapturearea.h"
#include "game/common/tarmolsound.h"
#include "game/tarmol2/rules/tarmol2achievementscript.h"
#include "game/tarmol2/objects/tarmol2defenders.h"
#include "game/tarmol2/rules/tarmol2gamescript.h"
#include "game/tarmol2/objects/tarmol2gatescript.h"
#include "game/tarmol2/hud/tarmol2hudscript.h"
#include "game/tarmol2/objects/tarmol2levelflagscript.h"
#include "game/tarmol2/objects/tarmol2levelobjects.h"
#include "game/tarmol2/menu/tarmol2menubirdscript.h"
#include "game/tarmol2/menu/tarmol2menuscript.h"
#include "game/tarmol2/menu/tarmol2menusetup.h"
#include "game/tarmol2/objects/tarmol2placeholderscript.h"
#include "game/tarmol2/player/tarmol2playercontrolscript.h"
#include "game/tarmol2/player/tarmol2playercontrolscriptinputcomponent.h"
#include "game/tarmol2/profile/tarmol2profile.h"
#include "game/tarmol2/rules/tarmol2tutorialscript.h"
#include "implementation/base/idisplay.h"
#include "implementation/base/ilevelloader.h"
#include "implementation/base/iloddata.h"
#include "implementation/base/iobject.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/iinput.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/keycodes.h"
#include "implementation/kernel/log.h"
#include "implementation/render/irender.h"
#include "implementation/render/irendertarget.h"
#include "implementation/script/iscriptcomponent.h"
#include "implementation/script/iscriptenvironment.h"
#include "implementation/window/iview.h"
#include "implementation/window/iwindowcomponent.h"
#include "kernel/dependencygraph.h"
#include "kernel/hotkeys.h"
#include "kernel/kerneltimer.h"
#include "kernel/scheduler.h"
#include "kernel/win32/filemanager.h"
#include "platform/os/clock.h"
#include "render/rendercomponent.h"
#include "script/nativestructcontainer.h"
#include "script/registeronce.h"
#include "script/scriptcomponentmaker.h"
#include "script/scriptsystem.h"
#include "sound/filewave.h"
#include "sound/wavebank.h"

// The hotkey and HUD callbacks carry no game pointer, so they reach the game through this global
// and test it for null first.
cTarmol2* tarmol2 = nullptr;

// The row is the territory and the column the castle; unused castles are null.
// findCurrentTerritoryAndCastle compares paths with these strings exactly, so a file that is
// renamed on disk but not here loses its territory and plays as territory 0, castle 0. The filled
// columns have to agree with the CASTLES table in that method: the third entry of row 12 is tried
// only because CASTLES[12] is 3. landOf repeats the green, orc and dark split of the rows and has
// to follow any reordering as well.
const char* const cTarmol2::levelFileNamesWithPath[TARMOL2_NUM_TERRITORIES][TARMOL2_MAX_CASTLES] = {
    {"levels/green/12/green_level_12.klf", nullptr, nullptr},
    {"levels/green/13/green_level_13.klf", nullptr, nullptr},
    {"levels/green/02/green_level_02.klf", nullptr, nullptr},
    {"levels/green/08/green_level_08.klf", nullptr, nullptr},
    {"levels/green/14/green_level_14.klf", nullptr, nullptr},
    {"levels/green/01/green_level_01.klf", nullptr, nullptr},
    {"levels/green/03/green_level_03.klf", nullptr, nullptr},
    {"levels/green/05/green_level_05.klf", "levels/green/10/green_level_10.klf", nullptr},
    {"levels/orc/01/orc_level_01.klf", "levels/orc/05/orc_level_05.klf", nullptr},
    {"levels/green/09/green_level_09.klf", "levels/green/06/green_level_06.klf", nullptr},
    {"levels/orc/03/orc_level_03.klf", "levels/orc/04/orc_level_04.klf", nullptr},
    {"levels/dark/01/dark_level_01.klf", "levels/dark/02/dark_level_02.klf", nullptr},
    {"levels/orc/02/orc_level_02.klf", "levels/orc/06/orc_level_06.klf", "levels/orc/07/orc_level_07.klf"},
    {"levels/dark/03/dark_level_03.klf", "levels/dark/04/dark_level_04.klf", "levels/dark/05/dark_level_05.klf"},
    {"levels/orc/08/orc_level_08.klf", "levels/orc/09/orc_level_09.klf", "levels/orc/10/orc_level_10.klf"},
    {"levels/dark/06/dark_level_06.klf", "levels/dark/07/dark_level_07.klf", "levels/dark/08/dark_level_08.klf"},
    {"levels/dark/09/dark_level_09.klf", nullptr, nullptr},
};

// A classic level's index here becomes its territory, counted from TARMOL2_CLASSICS_START, with
// castle 0. The order is therefore part of the numbering: moving an entry changes the territory
// its level plays as.
const char* const cTarmol2::classicLevelFileNamesWithPath[TARMOL2_NUM_CLASSICS] = {
    "levels/classic/3/level03_1.klf",     "levels/classic/2/level02_1.klf",     "levels/classic/4/level04_1.klf",
    "levels/classic/5_1/level05_1.klf",   "levels/classic/5_2/level05_2.klf",   "levels/classic/6_1/level06_1.klf",
    "levels/classic/6_2/level06_2.klf",   "levels/classic/7_2/level07_2.klf",   "levels/classic/7_1/level07_1.klf",
    "levels/classic/8_2/level08_2.klf",   "levels/classic/9_1/level09_1.klf",   "levels/classic/9_3/level09_3.klf",
    "levels/classic/10_1/level10_1.klf",  "levels/classic/11_3/level11_3.klf", "levels/classic/12/level12.klf",
};

namespace {

// Depth of the player among the layers of the field, which the main render target sorts by z. It
// replaces whatever z a level's player placeholder holds.
constexpr float PLAYER_Z = 60.0f;
// The layout's shaders are read again with the kind each already draws in:
// as blended ones (7) the flat field, the editor's drawings and the HUD would
// be sorted into the see-through pass and lose their order.
constexpr uint32_t SHADER_KIND = 255;
// The HUD is itself a level, loaded beside each castle and released together with it in killGame.
constexpr const char* HUD_LEVEL = "levels/hud/hud.klf";

// This helper and the three after it look their service up at each call and keep no pointer of
// their own. The result can be null, so callers branch on it before use.
cDependencyGraph* graph() { return kernelService<cDependencyGraph>(ClassID::DEPENDENCY_GRAPH); }
IInput* input() { return kernelService<IInput>(ClassID::INPUT); }
cScriptSystem* scriptSystem() { return kernelService<cScriptSystem>(ClassID::SCRIPT_SYSTEM); }
ILevelLoader* levelLoader() { return kernelService<ILevelLoader>(ClassID::LEVEL_LOADER); }

// A missing object, a missing component and a component of another class all come out as null, so
// callers need a single test.
cRenderComponent* renderOf(IObject* object)
{
    return object ? dynamic_cast<cRenderComponent*>(object->getComponent(OBJECT_RENDER_COMPONENT)) : nullptr;
}

// Fetches the field called name from a component's script environment as a pointer to Record, the
// struct through which native code and a script share state. Record and name have to belong
// together: the uses here pair each record type with the RECORD_NAME of its own script class.
template <typename Record>
Record* recordOf(IScriptComponent* component, const char* name)
{
    // A null component is allowed and simply leaves no environment to look in. Callers therefore
    // pass components that may not exist yet and test only the record they get back.
    IScriptEnvironment* environment = component ? component->getEnvironment() : nullptr;
    return optionalField<Record>(environment, name);
}

// A plain function, so that it can be handed to the profile and the game script as a callback. It
// reads the mode at the moment of the call and answers false when no game exists.
bool zombieModeQuery() { return cTarmol2::isZombieMode(); }

// The comparison is exact, so it suits coordinates assigned from the border constants, as
// placePlayerOnEdge does, and not values that come out of arithmetic.
bool onEdge(float x, float y)
{
    const float minX = cTarmol2::GAME_AREA_MIN[0], minY = cTarmol2::GAME_AREA_MIN[1];
    const float maxX = cTarmol2::GAME_AREA_MAX[0], maxY = cTarmol2::GAME_AREA_MAX[1];
    return x == minX || x == maxX || y == minY || y == maxY;
}

// What a level holds decides which of its objects' spawns are loaded ahead.
enum ePreload : uint8_t {
    // Each value needs its own case in wantedFor inside initGameObjectsAndSounds. That function
    // starts from false, so the rows of a value without a case would never be loaded.
    PRELOAD_ALWAYS,
    PRELOAD_BLACK_DRAGON,
    PRELOAD_BLOOD_BAT_OR_CAVE,
    PRELOAD_BAT_CAVE,
    PRELOAD_GATE,
    PRELOAD_PATROL,
    PRELOAD_BALLISTA,
    PRELOAD_MAGIC_ORB,
    PRELOAD_LOMRAT,
    PRELOAD_TUTORIAL,
    PRELOAD_ZOMBIE,
    // The set values follow the land that landOf gives for the territory. The gate values that
    // name a land also need a gate script in the level, while PRELOAD_GATE asks for a gate in any
    // land.
    PRELOAD_GREEN_SET,
    PRELOAD_ORC_SET,
    PRELOAD_ORC_GATE,
    PRELOAD_DARK_SET,
    PRELOAD_ANY_DRAGON,
    PRELOAD_GREEN_GATE,
    PRELOAD_DARK_GATE,
};

// One row type serves both tables: in PRELOADS the path goes to the level's loadObject, in
// WAVE_PRELOADS it is a name asked of the wave bank.
struct tPreloadRow {
    ePreload when;
    const char* object;
};

// The level's sounds, loaded with it so that none loads while it plays.
const tPreloadRow WAVE_PRELOADS[] = {
    {PRELOAD_ALWAYS, "sound/lineIntersection.wav"},
    {PRELOAD_ALWAYS, "sound/player_capture.wav"},
    {PRELOAD_ALWAYS, "sound/player_die.wav"},
    {PRELOAD_ALWAYS, "sound/walk_ground.wav"},
    {PRELOAD_ALWAYS, "sound/walk_swamp.wav"},
    {PRELOAD_ALWAYS, "sound/walk_water.wav"},
    {PRELOAD_ALWAYS, "sound/wallCollision.wav"},
    {PRELOAD_ALWAYS, "sound/tank.wav"},
    {PRELOAD_ALWAYS, "sound/turningSound0.wav"},
    {PRELOAD_ALWAYS, "sound/turningSound1.wav"},
    {PRELOAD_ALWAYS, "sound/turningSound2.wav"},
    {PRELOAD_ALWAYS, "sound/catapult_shoot.wav"},
    {PRELOAD_ALWAYS, "sound/catapult_trigger.wav"},
    {PRELOAD_ALWAYS, "sound/catapult_turn.wav"},
    {PRELOAD_ANY_DRAGON, "sound/dragon_death0.wav"},
    {PRELOAD_BLACK_DRAGON, "sound/dragon_fireball.wav"},
    {PRELOAD_BLOOD_BAT_OR_CAVE, "sound/bloodBat_death.wav"},
    {PRELOAD_BAT_CAVE, "sound/batCave.wav"},
    {PRELOAD_BAT_CAVE, "sound/batReleased.wav"},
    {PRELOAD_PATROL, "sound/patrolDeath.wav"},
    {PRELOAD_BALLISTA, "sound/ballista_destroyed.wav"},
    {PRELOAD_BALLISTA, "sound/ballista_shoot.wav"},
    {PRELOAD_BALLISTA, "sound/ballista_turn.wav"},
    {PRELOAD_MAGIC_ORB, "sound/magicOrb_destroyed.wav"},
    {PRELOAD_MAGIC_ORB, "sound/magicOrb_wave.wav"},
    {PRELOAD_LOMRAT, "sound/lomrat_fire.wav"},
    {PRELOAD_LOMRAT, "sound/lomrat_mirrorEffect.wav"},
    {PRELOAD_ZOMBIE, "sound/graveCleansed.wav"},
    {PRELOAD_ZOMBIE, "sound/Zombie.wav"},
    {PRELOAD_ZOMBIE, "sound/zombie_death.wav"},
    {PRELOAD_ZOMBIE, "sound/Zombie1.wav"},
    {PRELOAD_ZOMBIE, "sound/Zombie2.wav"},
    {PRELOAD_ZOMBIE, "sound/Zombie3.wav"},
    {PRELOAD_ZOMBIE, "sound/Zombie4.wav"},
    {PRELOAD_ZOMBIE, "sound/Zombie5.wav"},
    {PRELOAD_ZOMBIE, "sound/Zombie6.wav"},
    {PRELOAD_ZOMBIE, "sound/Zombie7.wav"},
    {PRELOAD_GREEN_SET, "sound/tower_destroyed.wav"},
    {PRELOAD_GREEN_SET, "sound/tower_shoot.wav"},
    {PRELOAD_GREEN_GATE, "sound/gate_green.wav"},
    {PRELOAD_ORC_SET, "sound/orcTower_destroyed.wav"},
    {PRELOAD_ORC_SET, "sound/orcTower_shoot.wav"},
    {PRELOAD_ORC_GATE, "sound/gate_orc.wav"},
    {PRELOAD_DARK_SET, "sound/darkTower_destroyed.wav"},
    {PRELOAD_DARK_SET, "sound/darkTower_shoot.wav"},
    {PRELOAD_DARK_GATE, "sound/gate_dark.wav"},
    {PRELOAD_ALWAYS, "sound/countdown.wav"},
    {PRELOAD_ALWAYS, "sound/menu_move.wav"},
    {PRELOAD_ALWAYS, "sound/menu_select.wav"},
    {PRELOAD_ALWAYS, "sound/powerup_1.wav"},
    {PRELOAD_ALWAYS, "sound/powerup_2.wav"},
    {PRELOAD_ALWAYS, "sound/powerup_3.wav"},
    {PRELOAD_ALWAYS, "sound/powerup_4.wav"},
    {PRELOAD_ALWAYS, "sound/powerup_5.wav"},
    {PRELOAD_ALWAYS, "sound/powerup_6.wav"},
    {PRELOAD_ALWAYS, "sound/powerup_7.wav"},
    {PRELOAD_ALWAYS, "sound/powerup_8.wav"},
    {PRELOAD_ALWAYS, "sound/powerup_9.wav"},
    {PRELOAD_ALWAYS, "sound/powerup_dissolve.wav"},
    {PRELOAD_ALWAYS, "sound/shield.wav"},
};

// In loading order; the tutorial's own objects come before the green set it uses.
const tPreloadRow PRELOADS[] = {
    {PRELOAD_ALWAYS, "/characters/player/player_ring.kmf"},
    {PRELOAD_ALWAYS, "/Common/playerDeathAnimation/playerDeathAnimation.kmf"},
    {PRELOAD_ALWAYS, "/Common/catapult/bullet.kmf"},
    {PRELOAD_ALWAYS, "/Common/catapult/catapult_flare.kmf"},
    {PRELOAD_ALWAYS, "/Common/catapult/catapult_marker.kmf"},
    {PRELOAD_ALWAYS, "/Common/texts/textCatapultCaptured.kmf"},
    {PRELOAD_BLACK_DRAGON, "/characters/black_dragon/fireball/fireball.kmf"},
    {PRELOAD_BLOOD_BAT_OR_CAVE, "/Common/texts/textBloodbatCaptured.kmf"},
    {PRELOAD_BAT_CAVE, "/characters/bat/bloodBat.kmf"},
    {PRELOAD_BAT_CAVE, "/Common/bat_cave/bat_eye"},
    {PRELOAD_BAT_CAVE, "/Common/texts/textBatcaveCaptured.kmf"},
    {PRELOAD_GATE, "/Common/key/gateKey"},
    {PRELOAD_GATE, "/Common/key/gate_open"},
    {PRELOAD_GATE, "/Common/texts/textGateKeyCaptured.kmf"},
    {PRELOAD_PATROL, "/Common/texts/textOgreCaptured.kmf"},
    {PRELOAD_BALLISTA, "/Common/ballista/ballista_arrow.kmf"},
    {PRELOAD_BALLISTA, "/Common/ballista/ballista_explosion.kmf"},
    {PRELOAD_BALLISTA, "/Common/texts/textBallistaCaptured.kmf"},
    {PRELOAD_BALLISTA, "/Common/texts/textBallistaDestroyed.kmf"},
    {PRELOAD_MAGIC_ORB, "/Common/magic_orb/magicOrb.kmf"},
    {PRELOAD_MAGIC_ORB, "/Common/magic_orb/magicOrbBroken.kmf"},
    {PRELOAD_MAGIC_ORB, "/Common/magic_orb/magicOrb_magic.kmf"},
    {PRELOAD_MAGIC_ORB, "/Common/texts/textMagicOrbDestroyed.kmf"},
    {PRELOAD_LOMRAT, "/characters/lomrat/lomrat_lighting/lomratLightning.kmf"},
    {PRELOAD_LOMRAT, "/characters/lomrat/fission_blur"},
    {PRELOAD_LOMRAT, "/characters/lomrat/fission_glow"},
    {PRELOAD_LOMRAT, "/characters/lomrat/lomrat_replica"},
    {PRELOAD_LOMRAT, "/Common/texts/textLomratCaptured.kmf"},
    {PRELOAD_ALWAYS, "/Common/texts/textComboBonus2x.kmf"},
    {PRELOAD_ALWAYS, "/Common/texts/textComboBonus3x.kmf"},
    {PRELOAD_ALWAYS, "/Common/texts/textComboBonus4x.kmf"},
    {PRELOAD_ALWAYS, "/Common/texts/textComboBonus5x.kmf"},
    {PRELOAD_ALWAYS, "/Common/texts/textDragonCaptured.kmf"},
    {PRELOAD_ALWAYS, "/Common/texts/textPowerupCaptured.kmf"},
    {PRELOAD_ALWAYS, "/Common/texts/textTurretCaptured.kmf"},
    {PRELOAD_ALWAYS, "/Common/texts/textTurretDestroyed.kmf"},
    {PRELOAD_ALWAYS, "/Common/texts/textCaptureScore.kmf"},
    {PRELOAD_ALWAYS, "/Common/texts/textComboScore.kmf"},
    {PRELOAD_ALWAYS, "/Common/death/dragonDeath.kmf"},
    {PRELOAD_ALWAYS, "/Common/powerups/powerup.kmf"},
    {PRELOAD_ALWAYS, "/Common/magicPowder/magicPowder.kmf"},
    {PRELOAD_ALWAYS, "/Common/texts/extraLifeTexts.kmf"},
    {PRELOAD_ALWAYS, "/Common/destination_cursor/destination_cursor"},
    {PRELOAD_TUTORIAL, "/characters/green_dragon/dragon_green"},
    {PRELOAD_TUTORIAL, "/Common/catapult/catapult"},
    {PRELOAD_ZOMBIE, "/Common/grave/grave_lightsup"},
    {PRELOAD_GREEN_SET, "/sets/Green/cannonball/cannonball.kmf"},
    {PRELOAD_GREEN_SET, "/sets/Green/ruins/ruins.kmf"},
    {PRELOAD_GREEN_SET, "/sets/Green/explosion/explosion.kmf"},
    {PRELOAD_ORC_SET, "/sets/Orc/cannonball_orc/cannonball.kmf"},
    {PRELOAD_ORC_SET, "/sets/Orc/ruins_orc/ruins.kmf"},
    {PRELOAD_ORC_SET, "/sets/Orc/explosion_orc/explosion.kmf"},
    {PRELOAD_ORC_GATE, "/sets/Orc/gate_orc/flagYellow.kmf"},
    {PRELOAD_ORC_GATE, "/sets/Orc/gate_orc/flagYellowFlipped.kmf"},
    {PRELOAD_ORC_GATE, "/sets/Orc/gate_orc/flagGreen.kmf"},
    {PRELOAD_ORC_GATE, "/sets/Orc/gate_orc/flagGreenFlipped.kmf"},
    {PRELOAD_ORC_GATE, "/sets/Orc/gate_orc/flagBlue.kmf"},
    {PRELOAD_ORC_GATE, "/sets/Orc/gate_orc/flagBlueFlipped.kmf"},
    {PRELOAD_ORC_GATE, "/sets/Orc/gate_orc/flagOrange.kmf"},
    {PRELOAD_ORC_GATE, "/sets/Orc/gate_orc/flagOrangeFlipped.kmf"},
    {PRELOAD_ORC_GATE, "/sets/Orc/gate_orc/flagRed.kmf"},
    {PRELOAD_ORC_GATE, "/sets/Orc/gate_orc/flagRedFlipped.kmf"},
    {PRELOAD_ORC_GATE, "/sets/Orc/gate_orc/flagPink.kmf"},
    {PRELOAD_ORC_GATE, "/sets/Orc/gate_orc/flagPinkFlipped.kmf"},
    {PRELOAD_ORC_GATE, "/sets/Orc/gate_orc/flagWhite.kmf"},
    {PRELOAD_ORC_GATE, "/sets/Orc/gate_orc/flagWhiteFlipped.kmf"},
    {PRELOAD_ORC_GATE, "/sets/Orc/gate_orc/flagBlack.kmf"},
    {PRELOAD_ORC_GATE, "/sets/Orc/gate_orc/flagBlackFlipped.kmf"},
    {PRELOAD_DARK_SET, "/sets/Dark/cannonball_dark/cannonball.kmf"},
    {PRELOAD_DARK_SET, "/sets/Dark/ruins_dark/ruins.kmf"},
    {PRELOAD_DARK_SET, "/sets/Dark/tower_dark/tower_dark_flash.kmf"},
};

// On the main menu Esc leaves the game and Enter starts the chosen level; in
// a level both belong to the player and the HUD's dialogs.
void tarmol2Quit(void*)
{
    // This handler serves only the plain main menu that showMainMenu sets up; it stands aside
    // while a level runs or when menu pages exist.
    if (tarmol2 && tarmol2->isInMenu() && !tarmol2->getMenuPages()) tarmol2->quit();
}

// Bound by the same two conditions as the Esc handler. startChosenLevel asks for a sequence, which
// with a scheduler present runs later, so no level is loaded inside the key handler.
void tarmol2Start(void*)
{
    if (tarmol2 && tarmol2->isInMenu() && !tarmol2->getMenuPages()) tarmol2->startChosenLevel();
}

// Turns the player's answer in a HUD dialog into the sequence that follows it. init registers this
// with the HUD script and shutdown takes it away again. Continue differs from the other answers
// because gameContinueCB must first read the rules' record to decide which sequence applies.
void hudAnswer(cTarmol2HudScript::eAnswer answer)
{
    if (!tarmol2) return;
    switch (answer) {
    case cTarmol2HudScript::ANSWER_CONTINUE:
        // In the next pass, as the HUD's own step is still running.
        if (auto* scheduler = kernelService<cScheduler>(ClassID::SCHEDULER))
            scheduler->addTask(
                0, [](uint32_t, void*) { cTarmol2::gameContinueCB(); }, nullptr, false);
        else
            cTarmol2::gameContinueCB();
        break;
    case cTarmol2HudScript::ANSWER_RETRY: tarmol2->runMenuSequence("retryAndContinue"); break;
    case cTarmol2HudScript::ANSWER_BACK_TO_MAP: tarmol2->runMenuSequence("backToMapFromGame"); break;
    case cTarmol2HudScript::ANSWER_BACK_TO_MENU: tarmol2->runMenuSequence("backToMenuFromGame"); break;
    }
}

// The menu record outlives single levels: initGame and killGame only change the game environment
// it points to. It is null when there is no menu script, so callers test it.
cTarmol2MenuScriptNativeStruct* menuRecordOf(IScriptComponent* component)
{
    return recordOf<cTarmol2MenuScriptNativeStruct>(component, cTarmol2MenuScript::RECORD_NAME);
}

// Like the menu record, this one stays from init to shutdown, while the level component it points
// to comes and goes.
cTarmol2AchievementScriptNativeStruct* achievementRecordOf(IScriptComponent* component)
{
    return recordOf<cTarmol2AchievementScriptNativeStruct>(component, cTarmol2AchievementScript::RECORD_NAME);
}

// A script component of a registered castle script, run after the timer and
// after the node given (none: only the timer).
IScriptComponent* createScriptComponentFor(const char* scriptName, IDependencyNode* after)
{
    IScriptComponent* component = makeRegisteredScriptComponent(scriptName, "createScriptComponentFor");
    // The links made here are the ones destroyScriptComponent takes away, so that function has to
    // be given the same node for after; otherwise a link to a dead component would stay in the
    // graph.
    insertScriptComponent(component, graph(), kernelService<IDependencyNode>(ClassID::TIMER), after);
    return component;
}

// Undoes createScriptComponentFor. The pointer is taken by reference and set to null, so a second
// call does nothing. The after node must still exist at this point, which is why the HUD script
// goes before its level does.
void destroyScriptComponent(IScriptComponent*& component, IDependencyNode* after)
{
    if (!component) return;
    if (cDependencyGraph* g = graph()) {
        // Links are removed while both ends are alive, then the component leaves the graph, and
        // only then is it released. In another order the graph could step through freed memory.
        if (auto* timer = kernelService<IDependencyNode>(ClassID::TIMER)) g->removeLink(timer, component);
        if (after) g->removeLink(after, component);
        component->remove(g);
    }
    releaseKernelObject(component);
    component = nullptr;
}

} // namespace

// Registers the script classes and their record layouts straight away, before init creates the
// first script component from them.
cTarmol2::cTarmol2()
{
    classId = ClassID::GAME;
    if (globalLog) globalLog->enableDebugKind(2, false);
    // Only one game may exist at a time, since the callbacks find it through the global.
    KASSERT(MODULE_GAME, "cTarmol2::cTarmol2", tarmol2 == NULL);
    tarmol2 = this;
    registerScripts();
    registerNativeStructs();
}

cTarmol2::~cTarmol2()
{
    // The check keeps the destruction of one game from clearing a global that names another.
    // Profile, camera, render target and level are given back in shutdown and not here, so
    // shutdown has to run first.
    if (tarmol2 == this) tarmol2 = nullptr;
}

ICamera* cTarmol2::getCamera() { return camera; }

bool cTarmol2::isZombieMode() { return tarmol2 && tarmol2->zombieMode; }
bool cTarmol2::isDebugMode() { return tarmol2 && tarmol2->debugMode; }

// True once every green territory of the map is completed; without a game or a profile it answers
// false.
bool cTarmol2::isGreemlandConquered()
{
    if (!tarmol2 || !tarmol2->profile) return false;
    // These are the map territories that landOf counts as green. 8 is left out because its levels
    // are orc ones, and 10 to 16 are orc or dark.
    static const uint8_t GREEN[] = {0, 1, 2, 3, 4, 5, 6, 7, 9};
    for (uint8_t territory : GREEN)
        if (!tarmol2->profile->getTerritoryCompleted(territory, 4)) return false;
    return true;
}

// Single scripts are registered through a helper that adds a name only once, and two of the groups
// are preceded by a lookup, so building a second game in the same process does not add those
// twice.
void cTarmol2::registerScripts()
{
    cScriptSystem* scripts = scriptSystem();
    if (!KCHECK(MODULE_GAME, "cTarmol2::registerScripts", scripts != NULL)) return;
    registerScriptResourceOnce<cTarmol2GameScriptResource>(scripts, cTarmol2GameScript::SCRIPT_NAME);
    registerScriptResourceOnce<cTarmol2GameScriptCasualResource>(scripts, cTarmol2GameScriptCasual::SCRIPT_NAME);
    registerScriptResourceOnce<cTarmol2PlayerControlScriptResource>(scripts, cTarmol2PlayerControlScript::SCRIPT_NAME);
    registerScriptResourceOnce<cTarmol2HudScriptResource>(scripts, cTarmol2HudScript::SCRIPT_NAME);
    registerScriptResourceOnce<cTarmol2LevelFlagScriptResource>(scripts, cTarmol2LevelFlagScript::SCRIPT_NAME);
    registerScriptResourceOnce<cTarmol2MenuScriptResource>(scripts, cTarmol2MenuScript::SCRIPT_NAME);
    registerScriptResourceOnce<cTarmol2AchievementScriptResource>(scripts, cTarmol2AchievementScript::SCRIPT_NAME);
    registerTarmol2LevelObjectScripts(scripts);
    registerScriptResourceOnce<cTarmol2TutorialScriptResource>(scripts, cTarmol2TutorialScript::SCRIPT_NAME);
    // One name stands for the whole group: if the first placeholder script is known, the others
    // are taken to be known too. They must therefore always be registered together.
    if (!scripts->getScriptResource(TARMOL2_PLACEHOLDER_SCRIPT_NAMES[0])) registerTarmol2PlaceholderScripts(scripts);
    registerTarmol2DefenderScripts(scripts);
    if (!scripts->getScriptResource(cTarmol2MenuBirdScript::SCRIPT_NAME))
        registerTarmol2MenuBirdScript(scripts, kernelService<cNativeStructContainer>(ClassID::NATIVE_STRUCT_CONTAINER));
    registerTarmol2MenuPageScripts(scripts, kernelService<cNativeStructContainer>(ClassID::NATIVE_STRUCT_CONTAINER));
}

// The layouts are stored under the same RECORD_NAME constants that the callers of recordOf pass
// later, so registration and lookup have to change together.
void cTarmol2::registerNativeStructs()
{
    auto* structs = kernelService<cNativeStructContainer>(ClassID::NATIVE_STRUCT_CONTAINER);
    if (!KCHECK(MODULE_GAME, "cTarmol2::registerNativeStructs", structs != NULL)) return;
    registerNativeStructOnce<cTarmol2GameScriptNativeStructDescription>(structs, cTarmol2GameScript::RECORD_NAME);
    registerTarmol2DefenderNativeStructs(structs);
    registerNativeStructOnce<cTarmol2PlayerControlScriptNativeStructDescription>(
        structs, cTarmol2PlayerControlScript::RECORD_NAME);
    registerNativeStructOnce<cTarmol2GameScriptCasualNativeStructDescription>(structs,
                                                                              "cTarmol2GameScriptCasualNativeStruct");
    registerNativeStructOnce<cTarmol2HudScriptNativeStructDescription>(structs, cTarmol2HudScript::RECORD_NAME);
    registerNativeStructOnce<cTarmol2LevelFlagScriptNativeStructDescription>(structs,
                                                                             cTarmol2LevelFlagScript::RECORD_NAME);
    registerNativeStructOnce<cTarmol2MenuScriptNativeStructDescription>(structs, cTarmol2MenuScript::RECORD_NAME);
    registerNativeStructOnce<cTarmol2AchievementScriptNativeStructDescription>(structs,
                                                                               cTarmol2AchievementScript::RECORD_NAME);
    registerTarmol2LevelObjectNativeStructs(structs);
    registerNativeStructOnce<cTarmol2TutorialScriptNativeStructDescription>(structs,
                                                                            cTarmol2TutorialScript::RECORD_NAME);
}

// Copies the word that follows -loadLevel into out. The buffer is emptied first, so after a
// failure it holds an empty string. A missing option returns false silently; an option with an
// unusable path returns false and logs an error.
bool cTarmol2::readLoadLevelArgument(const char* commandLine, char* out, uint32_t outSize)
{
    static const char* method = "cTarmol2::readLoadLevelArgument";
    if (!out || outSize == 0) return false;
    out[0] = '\0';
    // The blank after the option is part of the search. init looks for the same text when it
    // chooses between level and menu, so the two agree that a command line ending in the bare
    // option does not have it.
    const char* at = commandLine ? std::strstr(commandLine, "-loadLevel ") : nullptr;
    if (!at) return false;
    at += std::strlen("-loadLevel ");
    while (*at && std::isspace(static_cast<unsigned char>(*at))) ++at;
    uint32_t n = 0;
    while (at[n] && !std::isspace(static_cast<unsigned char>(at[n])) && n < 255) ++n;
    if (n == 0) {
        KLOG_ERR(MODULE_GAME, method, "-loadLevel without a level path");
        return false;
    }
    const char* word = at;
    // A quoted word loses its quotes; a lone quote mark leaves nothing.
    if (word[0] == '"') {
        if (n < 2) {
            KLOG_ERR(MODULE_GAME, method, "-loadLevel with an empty quoted path");
            return false;
        }
        // Drops the opening mark and shortens the length by two, for both marks: "a.klf" with its
        // quotes counts 7 characters and leaves 5. Two bare quote marks leave 0 and are refused
        // just below.
        ++word;
        n -= 2;
    }
    // The terminator needs a place too, hence >=: the 256 bytes that init passes hold at most 255
    // characters, which is also the longest word the loop above counts.
    if (n == 0 || n >= outSize) {
        KLOG_ERR(MODULE_GAME, method, "-loadLevel path empty or too long");
        return false;
    }
    std::memcpy(out, word, n);
    out[n] = '\0';
    return true;
}

// Maps a level path to its place on the map by comparing it with the two file tables. Whatever
// happens, the numbers are written through each pointer that is not null, with 0 and 0 when
// nothing matched or the path is null. initGame ignores the return value and relies on that.
bool cTarmol2::findCurrentTerritoryAndCastle(const char* levelPath, uint8_t* territory, uint8_t* castle)
{
    uint8_t t = 0, c = 0;
    bool found = false;
    // The word anywhere in the path is enough, and it is tested before the tables. The castle
    // stays 0.
    if (levelPath && std::strstr(levelPath, "tutorial")) {
        t = TARMOL2_TUTORIAL;
        found = true;
    } else if (levelPath) {
        char copy[256];
        std::snprintf(copy, sizeof(copy), "%s", levelPath);
        // Levels in a "_blt" folder share the territory of the plain ones. Four characters are cut
        // out and the slash stays: "levels/green_blt/12/green_level_12.klf" becomes
        // "levels/green/12/green_level_12.klf", which is territory 0. The ranges overlap, hence
        // memmove, and the + 1 carries the terminator along.
        if (char* blt = std::strstr(copy, "_blt/")) std::memmove(blt, blt + 4, std::strlen(blt + 4) + 1);
        // Castles to try in each territory: two for 7 to 11, three for 12 to 15, one for the
        // others. It has to be kept in step with the filled entries of levelFileNamesWithPath.
        static const uint8_t CASTLES[TARMOL2_NUM_TERRITORIES] = {1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 3, 1};
        // A level given on the command line may be named from the data
        // folder ("levels/..."), with "./" before it or by its full path:
        // each place "levels/" starts in it is tried.
        for (const char* from = std::strstr(copy, "levels/"); from && !found; from = std::strstr(from + 1, "levels/")) {
            // The comparison runs from "levels/" to the end of the path, so the tail must equal a
            // table entry completely. "./levels/green/13/green_level_13.klf" matches row 1 and
            // gives territory 1, castle 0. If the folder name occurs twice in a full path, the
            // second place is tried when the first finds nothing.
            for (uint8_t i = 0; i < TARMOL2_NUM_TERRITORIES && !found; ++i)
                for (uint8_t k = 0; k < CASTLES[i] && !found; ++k)
                    if (levelFileNamesWithPath[i][k] && std::strcmp(from, levelFileNamesWithPath[i][k]) == 0) {
                        t = i;
                        c = k;
                        found = true;
                    }
            for (uint8_t i = 0; i < TARMOL2_NUM_CLASSICS && !found; ++i)
                if (std::strcmp(from, classicLevelFileNamesWithPath[i]) == 0) {
                    // The second classic entry, index 1, gives TARMOL2_CLASSICS_START + 1; c is
                    // left at 0 because classics have no castles of their own.
                    t = uint8_t(TARMOL2_CLASSICS_START + i);
                    found = true;
                }
        }
    }
    // A level started by its path from the tools or a level maker's run need
    // belong to no territory: it plays with the first castle's rules.
    if (!found)
        KLOG_MSG(MODULE_GAME, "cTarmol2::findCurrentTerritoryAndCastle",
                 "Level <%s> is in no territory; it plays as territory 0, castle 0", levelPath ? levelPath : "");
    // Either pointer may be null if the caller does not want that number.
    if (territory) *territory = t;
    if (castle) *castle = c;
    return found;
}

// Rounds a start position and moves it to the border. An x strictly between the sides puts the
// player on the minY edge, whatever y was; otherwise a y strictly between its limits puts it on
// the minX edge. If neither lies inside, both stay as rounded and the result depends on whether
// one of them equals a border. x and y are overwritten even when the answer is false.
bool cTarmol2::placePlayerOnEdge(float* x, float* y)
{
    const float minX = GAME_AREA_MIN[0], minY = GAME_AREA_MIN[1];
    const float maxX = GAME_AREA_MAX[0], maxY = GAME_AREA_MAX[1];
    float px = float(roundToNearest(*x)), py = float(roundToNearest(*y));
    if (minX < px && px < maxX)
        py = minY;
    else if (minY < py && py < maxY)
        px = minX;
    *x = px;
    *y = py;
    return onEdge(px, py);
}

// Brings up everything that lasts until shutdown, then enters a level or the menu. The order
// matters: the profile comes before the parts that read settings from it, the main render target
// before the display and camera attached to it, and the menu script before the achievement script,
// which is given its environment.
void cTarmol2::init(const char* commandLine, cPerspective* newPerspective, IView* newView)
{
    static const char* method = "cTarmol2::init";
    const uint64_t start = platform::monotonicMicroseconds();
    if (globalLog) globalLog->setFormatFlags(0x80);
    // Has to be known before registerHotkeys runs, because it decides whether the developer keys
    // are registered. The leading blank means the option must follow something on the command
    // line.
    debugMode = commandLine && std::strstr(commandLine, " -dbg") ? 1 : 0;
    perspective = newPerspective;
    view = newView;
    windowRenderTarget = view ? view->getRenderTarget() : nullptr;
    // Decides three things below: whether saved profiles are read, whether menu pages are built,
    // and whether the game begins with a level or the menu.
    const bool loadLevel = commandLine && std::strstr(commandLine, "-loadLevel ");

    initProfiles(loadLevel);
    if (auto* shaders = kernelService<cShaderManager>(ClassID::SHADER_MANAGER)) {
        shaders->setShaderDirectory("shaders");
        // Read again in place rather than replaced: the materials made before
        // (the level editor's, when it plays the game) keep a live shader.
        for (const char* name : {"flat", "simple", "lomrat"}) shaders->reloadShader(name, name, SHADER_KIND);
    }
    initLocalization();
    // The window is given the game's own size before the change to full screen. A view that is no
    // window component still changes over, only without the resize.
    if (profile && profile->getFullScreen() && view) {
        if (auto* window = dynamic_cast<IWindowComponent*>(view)) window->setSize(WIDTH, HEIGHT);
        switchToFullscreen();
    }

    cDependencyGraph* g = graph();
    if (IRender* render = getRender()) {
        render->setCullingEnabled(false);
        // The field and the HUD are drawn into this off-screen picture of WIDTH by HEIGHT, which
        // topDisplay then shows in the window.
        mainRenderTarget = render->createRenderTarget(WIDTH, HEIGHT, 0, 0, 1);
        // The layers of the field stand apart in z only: the nearest is drawn last.
        if (mainRenderTarget) mainRenderTarget->setSortMode(IRenderTarget::SORT_BY_Z);
    }
    // Must follow the creation of mainRenderTarget: the display takes the target only if it
    // already exists.
    createTopDisplay(TOP_TEXTURE);
    initCursor();

    tarmolStartSound(g);
    if (profile) {
        // Each volume is set to the value it already has, so that the setters run once with the
        // sound started.
        profile->setSoundVolume(profile->getSoundVolume());
        profile->setMusicVolume(profile->getMusicVolume());
    }
    // shutdown takes this factory back, but only if it is still the one registered.
    setKernelFactory(ClassID::CAPTURE_AREA, createCaptureArea);
    cTarmol2GameScript::setZombieModeQuery(zombieModeQuery);
    cTarmol2HudScript::setAnswerCallback(hudAnswer);
    registerHotkeys();
    // Scope 0 is the one registerHotkeys uses, so the game's keys answer from here on.
    if (IInput* in = input()) in->setActiveScope(0);

    // If memory runs out the camera stays null; the later steps that attach, resize or remove it
    // test for that.
    camera = new (std::nothrow) cTarmolCamera(WIDTH, HEIGHT);
    if (camera) {
        if (g) camera->insert(g, 1);
        if (mainRenderTarget) {
            mainRenderTarget->setCamera(camera);
            // A link makes its first node run before its second in each pass. Here the camera is
            // brought up to date before the target that uses it is drawn.
            if (g) g->addLink(camera, mainRenderTarget, 1, 0);
        }
    }

    initFontManager();
    initMenuScript();
    initAchievementScript();
    // With a level named on the command line no pages are built; leaving that level then leads to
    // the plain main menu.
    if (!loadLevel) initMenuPages();
    char path[256];
    if (loadLevel) {
        if (readLoadLevelArgument(commandLine, path, sizeof(path))) {
            initGame(path);
            // A level started from the command line has no menu fade in front of it, so the flag
            // that the fade is over is set by hand. The record is null when the level failed to
            // load.
            if (auto* rules = recordOf<cTarmol2GameScriptNativeStruct>(levelScriptComponent,
                                                                       cTarmol2GameScript::RECORD_NAME))
                rules->isGlobalFadeInFinished = 1;
        }
    } else {
        runMenuSequence("initMainMenu");
    }
    KLOG_DBG(MODULE_GAME, method, DBG_PROFILER, "%llu %llu", (unsigned long long)start,
             (unsigned long long)(platform::monotonicMicroseconds() - start));
}

// Creates the profile store once. When a level is named on the command line the saved file is not
// read, so such a run plays with the values of a new profile object.
void cTarmol2::initProfiles(bool loadLevel)
{
    if (profile) return;
    // The folder is set before load so that profiles.dat is looked for there.
    if (auto* files = kernelService<cWin32FileManager>(ClassID::FILE_MANAGER)) files->setProfileFolder("Tarmol2");
    auto* created = new (std::nothrow) cTarmol2Profile();
    if (!created) return;
    created->setZombieModeQuery(zombieModeQuery);
    // The hook only notes the failure; showPendingSaveFailure brings it up later, and a second
    // failure before that replaces the first. It captures this, so the profile must not outlive
    // the game, and shutdown deletes it.
    created->setSaveFailedHook([this](const std::string& file, const std::string& error) {
        // Keeps the bare file name: "saves/profiles.dat" becomes "profiles.dat". Without a
        // separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is kept.
        pendingSaveFailure = file.substr(file.find_last_of("/\\") + 1) + ": " + error;
    });
    profile = created;
    if (!loadLevel) profile->load("profiles.dat");
}

void cTarmol2::initFontManager()
{
    const uint64_t start = platform::monotonicMicroseconds();
    auto* fonts = kernelService<cFontManager>(ClassID::FONT_MANAGER);
    if (!fonts) return;
    // The folders are set before the first loadFont so that the fonts are looked for in them.
    fonts->setKmfModelFolder("objects");
    fonts->setKbfModelFolder("objects");
    fonts->setFontFolder("fonts");
    for (const char* font : {"Otari-Bold", "Otari-Bold_simple", "Otari-Bold_yellow"}) fonts->loadFont(font);
    KLOG_MSG(MODULE_GAME, "cTarmol2::initFontManager", "Fonts loaded: %u, %llu %llu", unsigned(fonts->getFontCount()),
             (unsigned long long)start, (unsigned long long)(platform::monotonicMicroseconds() - start));
}

void cTarmol2::showPendingSaveFailure()
{
    // Without menu pages there is nothing to show the message on; the text is then kept for a
    // later call and not dropped.
    if (pendingSaveFailure.empty() || !menuPages) return;
    KLOG_MSG(MODULE_GAME, "cTarmol2::showPendingSaveFailure", "Message box: Your progress was not saved! %s",
             pendingSaveFailure.c_str());
    // Cleared before the page opens, so that one failure is shown once.
    pendingSaveFailure.clear();
    // Remembers which page the message will cover, so closeSaveFailure can return to it. With no
    // current page, or one without an id, the way back is the main menu.
    const cMenu::tPage* under = menuPages->getCurrentPage();
    const char* id = under && under->node ? under->node->getPropertyString("id") : nullptr;
    pageUnderSaveFailure = id ? id : "main_menu";
    menuPages->runCommand("setPage", "'messageBoxSaveFailed', false");
}

void cTarmol2::closeSaveFailure()
{
    if (!menuPages) return;
    // The command takes its arguments as text, so the page name is wrapped in single quotes, as in
    // 'main_menu'. The empty case covers a close that no showPendingSaveFailure came before.
    const std::string page =
        "'" + (pageUnderSaveFailure.empty() ? std::string("main_menu") : pageUnderSaveFailure) + "'";
    menuPages->runCommand("setPage", page.c_str());
}

// Puts the picture of mainRenderTarget, with a frame texture over it, into the window's own
// target. It relies on init having set both targets; if one is missing, only the steps that need
// it are left out.
void cTarmol2::createTopDisplay(const char* textureName)
{
    topDisplay = dynamic_cast<IDisplay*>(getKernelObject(ClassID::DISPLAY));
    if (!topDisplay) return;
    if (mainRenderTarget) topDisplay->addRenderTarget(mainRenderTarget);
    if (auto* shaders = kernelService<cShaderManager>(ClassID::SHADER_MANAGER))
        topDisplay->setShader(shaders->getShader("display"));
    topDisplay->setRenderState(2);
    cRenderComponent* drawn = renderOf(topDisplay->getDisplayObject());
    if (windowRenderTarget && drawn) windowRenderTarget->addRenderComponent(drawn);
    if (cDependencyGraph* g = graph()) {
        topDisplay->insert(g, 1);
        // The display is worked out before the window's target is drawn, so the window shows the
        // picture of the same pass.
        if (drawn && windowRenderTarget) g->addLink(drawn, windowRenderTarget, 1, 0);
    }
    // The frame over the layout; the display shader reads it after the layout's picture.
    auto* textures = kernelService<cTextureLoader>(ClassID::TEXTURE_LOADER);
    topTexture = textures && textureName ? textures->load(textureName) : nullptr;
    if (topTexture) topDisplay->addTexture(topTexture);
    KLOG_MSG(MODULE_GAME, "cTarmol2::createTopDisplay", "Top texture %s", textureName ? textureName : "(none)");
}

void cTarmol2::destroyTopDisplay()
{
    if (!topDisplay) return;
    // The render component is not kept anywhere, so it is asked for again, and that has to happen
    // while the display still exists.
    cRenderComponent* drawn = renderOf(topDisplay->getDisplayObject());
    if (cDependencyGraph* g = graph()) {
        topDisplay->remove(g);
        if (drawn && windowRenderTarget) g->removeLink(drawn, windowRenderTarget);
    }
    if (drawn && windowRenderTarget) windowRenderTarget->removeRenderComponent(drawn);
    releaseKernelObject(topDisplay);
    topDisplay = nullptr;
    // The texture is handed back only after the display that used it has been released.
    if (topTexture)
        if (auto* textures = kernelService<cTextureLoader>(ClassID::TEXTURE_LOADER)) textures->releaseTexture(topTexture);
    topTexture = nullptr;
}

namespace {

// These three adapt static game functions to the callback form of the hotkeys; the argument is not
// used.
void hotkeyInvulnerable(void*) { cTarmol2::setInvulnerability(); }
void hotkeyUnlockEverything(void*) { cTarmol2::unlockEverything(); }
void hotkeyWinTheMap(void*) { cTarmol2::activateInGameCheat("cheatWinTheMap"); }

// The game's keys in input scope 0; the developer keys only with " -dbg".
struct tHotkeyRow {
    // Key and modifiers together name an entry when it is unregistered, so a pair may appear only
    // once in the table. F7 alone and F7 with Alt are two different rows.
    uint16_t key;
    uint8_t modifiers;
    uint32_t trigger;
    tHotkeyCallback callback;
    // Rows with this set are passed over by both registration and removal unless debugMode is on.
    bool debugOnly;
};
const tHotkeyRow HOTKEYS[] = {
    {KEY_ESCAPE, 0, KEY_PRESSED, tarmol2Quit, false},
    {KEY_RETURN, 0, KEY_PRESSED, tarmol2Start, false},
    {KEY_F6, 0, KEY_PRESSED, hotkeyTakeScreenshot, false},
    {KEY_F9, 0, KEY_PRESSED, hotkeyReloadResources, true},
    {KEY_F8, 0, KEY_PRESSED, hotkeyToggleMouseCapture, true},
    {KEY_F7, 0, KEY_PRESSED, hotkeyReloadConfiguration, true},
    {KEY_F7, MOD_ALT, KEY_PRESSED, reloadTextures, true},
    {KEY_SPACE, 0, KEY_HELD, hotkeyInvulnerable, true}, // while held
    {KEY_INSERT, 0, KEY_PRESSED, hotkeyUnlockEverything, true},
    {KEY_V, 0, KEY_PRESSED, hotkeyWinTheMap, true},
    {KEY_UNNAMED_461, 0, KEY_PRESSED, hotkeyReloadResources, true},
    {KEY_UNNAMED_458, 0, KEY_PRESSED, hotkeyReloadConfiguration, true},
};

} // namespace

void cTarmol2::registerHotkeys()
{
    IInput* in = input();
    // The flag stops a second call from registering each key twice.
    if (!in || hotkeysRegistered) return;
    for (const tHotkeyRow& row : HOTKEYS)
        if (!row.debugOnly || debugMode) in->registerHotkey(0, row.callback, row.key, row.modifiers, row.trigger, nullptr);
    hotkeysRegistered = true;
}

void cTarmol2::unregisterHotkeys()
{
    IInput* in = input();
    if (!in || !hotkeysRegistered) return;
    // The same filter as at registration has to apply, so debugMode must not change between the
    // two calls, or developer keys would stay behind.
    for (const tHotkeyRow& row : HOTKEYS)
        if (!row.debugOnly || debugMode) in->unregisterHotkey(0, row.key, row.modifiers);
    hotkeysRegistered = false;
}

// Uses the player's time of protection after a death: while the key is held, the value is set back
// to 2 again and again, so no separate mode has to be switched on and off.
void cTarmol2::setInvulnerability()
{
    if (!KCHECK(MODULE_GAME, "cTarmol2::setInvulnerability", tarmol2 != NULL)) return;
    if (auto* player = recordOf<cTarmol2PlayerControlScriptNativeStruct>(tarmol2->playerControlScriptComponent,
                                                                        cTarmol2PlayerControlScript::RECORD_NAME))
        player->playerInvulnerableAfterDieTime = 2.0f;
}

// Marks the tutorial, the territories and their castles as done in the profile. It works only
// between levels: with one loaded it returns without changing anything.
void cTarmol2::unlockEverything()
{
    if (!KCHECK(MODULE_GAME, "cTarmol2::unlockEverything", tarmol2 != NULL)) return;
    ITarmol2Profile* profile = tarmol2->profile;
    if (!profile || tarmol2->level) return;
    profile->setTutorialState(2);
    for (uint8_t t = 0; t < ITarmol2Profile::NUM_TARMOL2_TERRITORIES; ++t) {
        profile->setTerritoryCompleted(t);
        for (uint8_t c = 0; c < profile->getNumTerritoryCastles(t); ++c) profile->setLevelPerfect(t, c);
    }
}

// Loads a castle, its HUD and the player, and joins them by writing each part's environment into
// the records of the others. It returns at once if a level is loaded, so killGame has to come
// first. There is no return value: after a failed load level is still null, and skipFadeIn goes by
// that.
void cTarmol2::initGame(const char* levelPath)
{
    static const char* method = "cTarmol2::initGame";
    if (level || !levelPath) return;
    const uint64_t start = platform::monotonicMicroseconds();
    uint8_t territory = 0, castle = 0;
    findCurrentTerritoryAndCastle(levelPath, &territory, &castle);
    const bool tutorial = territory == TARMOL2_TUTORIAL;

    const char* terrain = nullptr;
    // The change is set before the level is loaded, so the material name is already redirected
    // when the level asks for it. A filled terrainAlias means that a change is in force and must
    // be taken back.
    if (terrainAliasFor(levelPath, territory, terrainAlias, sizeof(terrainAlias), &terrain)) {
        if (auto* materials = kernelService<cMaterialManager>(ClassID::MATERIAL_MANAGER))
            materials->setMaterialChange(terrainAlias, terrain);
        KLOG_MSG(MODULE_GAME, method, "Terrain %s shows %s", terrainAlias, terrain);
    }

    ILevelLoader* loader = levelLoader();
    ILevel* loaded = loader ? loader->loadLevel(levelPath, 0, 0, 0) : nullptr;
    if (!loaded) {
        KLOG_ERR(MODULE_GAME, method, "Failed to load level file <%s>", levelPath);
        // No level runs, so no killGame will take the alias away.
        if (terrainAlias[0]) {
            if (auto* materials = kernelService<cMaterialManager>(ClassID::MATERIAL_MANAGER))
                materials->removeMaterialChange(terrainAlias);
            terrainAlias[0] = 0;
        }
        return;
    }
    level = loaded;
    if (camera) camera->setSize(WIDTH, HEIGHT);
    // The lists end with a null pointer. Zombie mode takes the flags and enemies from groups of
    // their own, while "pc" is in both lists.
    static const char* GROUPS[] = {"level_flag", "entity", "pc", nullptr};
    static const char* ZOMBIE_GROUPS[] = {"level_flag_zombie", "zombie", "pc", nullptr};
    IRenderTarget* targets[] = {mainRenderTarget, nullptr};
    // Folder, groups and targets all have to be set before loadAll, which builds the level's
    // objects by them.
    level->setObjectFolder("objects");
    level->setActiveGroups(zombieMode ? ZOMBIE_GROUPS : GROUPS);
    level->setRenderTargets(targets);
    level->loadAll();

    auto* castleLevel = dynamic_cast<cLevel*>(level);
    levelScriptComponent = castleLevel ? castleLevel->getLevelScript() : nullptr;
    KASSERT(MODULE_GAME, method, levelScriptComponent != NULL);
    cDependencyGraph* g = graph();
    // The rules run before the camera, so the camera works with the state of the same pass.
    // killGame removes this link again.
    if (g && camera && levelScriptComponent) g->addLink(levelScriptComponent, camera, 1, 0);

    auto* rules = recordOf<cTarmol2GameScriptNativeStruct>(levelScriptComponent, cTarmol2GameScript::RECORD_NAME);
    // First round of wiring: what is known before the player and HUD exist. Their environments are
    // added further down, once the scripts have been made.
    if (rules) {
        rules->mainRenderTarget = mainRenderTarget;
        rules->profile = profile;
        rules->previouslyPlayedMusicId = previouslyPlayedMusicId;
        rules->currTerritory = territory;
        rules->currCastle = castle;
        rules->gameAreaMin[0] = GAME_AREA_MIN[0];
        rules->gameAreaMin[1] = GAME_AREA_MIN[1];
        rules->gameAreaMax[0] = GAME_AREA_MAX[0];
        rules->gameAreaMax[1] = GAME_AREA_MAX[1];
        rules->level = level;
    }

    // loader needs no test here: the level above came from it.
    hudLevel = loader->loadLevel(HUD_LEVEL, 0, 0, 0);
    KASSERT(MODULE_GAME, method, hudLevel != NULL);
    if (hudLevel) {
        // The two lists differ in one group: the tutorial shows "tutorial" where the other levels
        // have "achievement". This goes with the achievement script, which is not attached to the
        // tutorial below.
        static const char* HUD_GROUPS[] = {"pause", "player_win", "player_lose", "monster_description",
                                           "confirm", "achievement", nullptr};
        static const char* TUTORIAL_HUD_GROUPS[] = {"pause", "player_win", "player_lose", "monster_description",
                                                    "confirm", "tutorial", nullptr};
        hudLevel->setObjectFolder("objects");
        hudLevel->setActiveGroups(tutorial ? TUTORIAL_HUD_GROUPS : HUD_GROUPS);
        hudLevel->setRenderTargets(targets);
        hudLevel->loadAll();
    }

    // Needs level and levelScriptComponent in place: the player is an instance in that level, and
    // its control script is linked to run before the rules.
    initPlayerObjectAndScript();
    if (rules) {
        rules->playerControlScriptEnvironment =
            playerControlScriptComponent ? playerControlScriptComponent->getEnvironment() : nullptr;
    }
    // Comes after the player because the HUD's record takes the player's script environment. The
    // HUD's own environment can only then be written back to the rules and the player.
    initHudScript();
    IScriptEnvironment* hudEnvironment = hudScriptComponent ? hudScriptComponent->getEnvironment() : nullptr;
    if (rules) {
        rules->hudScriptEnvironment = hudEnvironment;
        rules->hudLevel = hudLevel;
    }
    if (auto* player = recordOf<cTarmol2PlayerControlScriptNativeStruct>(playerControlScriptComponent,
                                                                        cTarmol2PlayerControlScript::RECORD_NAME))
        player->hudScriptEnvironment = hudEnvironment;
    if (auto* menu = menuRecordOf(menuScriptComponent))
        menu->gameScriptEnvironment = levelScriptComponent ? levelScriptComponent->getEnvironment() : nullptr;
    // Each level but the tutorial starts the achievement counts afresh.
    if (!tutorial && achievementScriptComponent) {
        if (cScriptSystem* scripts = scriptSystem()) {
            // The component itself stays from init on; leaving and entering the script restarts it
            // without building a new one or changing its links.
            scripts->exitScript(achievementScriptComponent);
            scripts->initScript(achievementScriptComponent);
        }
        if (auto* achievements = achievementRecordOf(achievementScriptComponent))
            achievements->levelScriptComponent = levelScriptComponent;
        if (rules) rules->achievementScriptComponent = achievementScriptComponent;
    }
    // From here on the Esc and Enter hotkeys no longer quit the game or start a level.
    inMenu = false;
    initGameObjectsAndSounds(territory);
    if (tutorial) initTutorialScript();
    if (auto* lods = kernelService<ILodDataContainer>(ClassID::LOD_DATA_CONTAINER)) lods->preload();
    if (auto* timer = kernelService<cWin32KernelTimer>(ClassID::KERNEL_TIMER)) {
        // The first update takes in the long time spent loading; the second leaves only the moment
        // between the two as the latest step, so the level does not open with a jump in time.
        timer->update();
        timer->update();
    }
    KLOG_DBG(MODULE_GAME, method, DBG_PROFILER, "%llu %llu", (unsigned long long)start,
             (unsigned long long)(platform::monotonicMicroseconds() - start));
}

// Creates the avatar chosen in the profile, fills its control record, places its input and script
// in the graph, and sets where it starts. It returns early, with the record unfilled, if neither
// the chosen avatar nor the fallback has a usable script.
void cTarmol2::initPlayerObjectAndScript()
{
    static const char* method = "cTarmol2::initPlayerObjectAndScript";
    KASSERT(MODULE_GAME, method, levelScriptComponent != NULL);
    KASSERT(MODULE_GAME, method, level != NULL);
    if (!level) return;
    const uint8_t avatar = profile ? profile->getAvatarId() : 0;
    char name[64];
    // The number is padded to two digits: avatar 3 gives "/characters/player/player03.kmf".
    std::snprintf(name, sizeof(name), "/characters/player/player%02u.kmf", unsigned(avatar));
    uint32_t objectId = level->loadObject(name);
    playerObject = objectId != ILevel::NO_OBJECT ? level->createObjectInstance(objectId, "playerObject", false, nullptr)
                                                 : nullptr;
    // An object without a script cannot be played and is treated like a missing file. Its instance
    // is destroyed before the fallback avatar is created under the same name, "playerObject".
    if (!playerObject || !playerObject->getComponent(OBJECT_SCRIPT_COMPONENT)) {
        if (auto* castleLevel = dynamic_cast<cLevel*>(level); castleLevel && playerObject)
            castleLevel->destroyInstance(playerObject);
        KLOG_ERR(MODULE_GAME, method, "Failed to load %s", name);
        objectId = level->loadObject("/characters/player/player00.kmf");
        playerObject = objectId != ILevel::NO_OBJECT
                           ? level->createObjectInstance(objectId, "playerObject", false, nullptr)
                           : nullptr;
    }
    playerControlScriptComponent =
        playerObject ? static_cast<IScriptComponent*>(playerObject->getComponent(OBJECT_SCRIPT_COMPONENT)) : nullptr;
    KASSERT(MODULE_GAME, method, playerControlScriptComponent != NULL);
    auto* player = recordOf<cTarmol2PlayerControlScriptNativeStruct>(playerControlScriptComponent,
                                                                    cTarmol2PlayerControlScript::RECORD_NAME);
    // The record comes from a component of playerObject, so past this line the object is known to
    // exist and is used further down without a test.
    if (!player) return;
    player->view = view;
    player->cursor = getCursor();
    player->camera = camera;
    player->mainRenderTarget = mainRenderTarget;
    player->gameScriptEnvironment = levelScriptComponent ? levelScriptComponent->getEnvironment() : nullptr;
    player->object = playerObject;
    // Without a profile the player starts with no lives in the record.
    player->life = profile ? uint32_t(profile->getLives()) : 0;
    player->avatarId = avatar;
    player->collisionWithLineEnabled = true;
    player->level = level;

    // The player reads its keys after the input service and before the level
    // rules take its closed line in the same pass.
    auto* resource = dynamic_cast<cTarmol2PlayerControlScriptResource*>(playerControlScriptComponent->getResource());
    // The input component is reached through the script's resource, not through the script
    // component itself. killGame takes the same way to unhook it.
    auto* script = resource ? static_cast<cTarmol2PlayerControlScript*>(resource->getScript()) : nullptr;
    cTarmol2PlayerControlScriptInputComponent* keys = script ? script->getInputComponent() : nullptr;
    if (cDependencyGraph* g = graph()) {
        if (keys) {
            keys->insert(g, 1);
            g->addLink(keys, playerControlScriptComponent, 1, 0);
        }
        if (levelScriptComponent) g->addLink(playerControlScriptComponent, levelScriptComponent, 1, 0);
    }
    if (keys) {
        // Each typed word is paired with the name of a flag. "cheatWinTheMap" is also the name the
        // V hotkey passes to activateInGameCheat, so the names must match the flags in the rules'
        // environment.
        keys->addCheat("SILVERGULLSATSUNRISE", "cheatWinTheMap");
        keys->addCheat("SWEEPAWAY", "cheatKillEveryEnemy");
        keys->addCheat("GREYHORIZON", "cheatDestroyEveryTower");
    }

    // The start used when the level has no "player" placeholder: the middle of the minY edge,
    // without rotation. Otherwise getPlaceholderTransform replaces both values.
    Vector4 position(float(WIDTH / 2), GAME_AREA_MIN[1], PLAYER_Z, 0.0f);
    Matrix3 rotation = Matrix3::identity();
    auto* castleLevel = dynamic_cast<cLevel*>(level);
    if (castleLevel && castleLevel->getPlaceholderTransform("player", &position, &rotation)) {
        float x = position.x, y = position.y;
        if (!placePlayerOnEdge(&x, &y)) {
            // The warning is given only when both rounded coordinates differ from zero, so a
            // placeholder left at the origin is moved to the default start without one.
            if (x != 0.0f && y != 0.0f)
                KLOG_WRN(MODULE_GAME, method,
                         "Invalid player position: (%0.1f, %0.1f). Player must be on the level edge.", x, y);
            x = float(WIDTH / 2);
            y = GAME_AREA_MIN[1];
            rotation = Matrix3::identity();
            KLOG_MSG(MODULE_GAME, method, "Player position set to: (%0.1f, %0.1f)", x, y);
        }
        position = Vector4(x, y, PLAYER_Z, 0.0f);
    }
    if (ITransform* transform = playerObject->getTransform()) {
        transform->setPosition(position);
        transform->setRotation(rotation);
    }
    player->initPosition[0] = position.x;
    player->initPosition[1] = position.y;
    player->initPosition[2] = PLAYER_Z;
    // Row by row: element (row, column) of a matrix kept by columns.
    for (int column = 0; column < 3; ++column) {
        // Column 1, for example, fills elements 1, 4 and 7 of the record's nine values.
        const Vector3& c = rotation.col[column];
        player->initRotation[0 * 3 + column] = c.x;
        player->initRotation[1 * 3 + column] = c.y;
        player->initRotation[2 * 3 + column] = c.z;
    }
}

// For a level in a "_blt/" folder, builds the material name of its ground and finds the shared
// terrain to show in its place. It answers false for other levels, and name is then left
// untouched. Past that first test name is emptied, so a later failure leaves an empty alias, which
// stands for no change in force.
bool cTarmol2::terrainAliasFor(const char* levelPath, uint8_t territory, char* name, uint32_t nameSize,
                               const char** terrain)
{
    static const char* method = "cTarmol2::terrainAliasFor";
    if (terrain) *terrain = nullptr;
    if (!levelPath || !name || !nameSize || !std::strstr(levelPath, "_blt/")) return false;
    name[0] = 0;
    const char* found = nullptr;
    switch (landOf(territory)) {
    case LAND_GREEN: found = "/terrain_green"; break;
    case LAND_ORC: found = "/terrain_orc"; break;
    case LAND_DARK: found = "/terrain_dark"; break;
    case LAND_NONE: break;
    }
    // Reached only when landOf gives LAND_NONE, that is for a number above 31 that is not the
    // tutorial.
    if (!found) {
        KASSERT_FAILED(MODULE_GAME, method);
        return false;
    }
    const char* end = std::strstr(levelPath, ".klf");
    const size_t stem = end ? size_t(end - levelPath) : std::strlen(levelPath);
    // "levels/green_blt/12/green_level_12.klf" gives "/levels/green_blt/12/green_level_12_rgb". A
    // path without ".klf" is used whole as the stem.
    const int n = std::snprintf(name, nameSize, "/%.*s_rgb", int(stem), levelPath);
    // snprintf returns the length it wanted to write, so a value equal to nameSize already means
    // the last character was lost to the terminator. A cut name would redirect some other
    // material, so it is emptied.
    if (n < 0 || uint32_t(n) >= nameSize) {
        KLOG_ERR(MODULE_GAME, method, "Terrain name of <%s> is too long", levelPath);
        name[0] = 0;
        return false;
    }
    if (terrain) *terrain = found;
    return true;
}

// Decides whose scenery a territory uses. 0 to 16 follow the folders of levelFileNamesWithPath: 12
// is orc, 13 dark, 9 green. The other numbers up to 31 and the tutorial count as green, and
// anything else belongs to no land.
cTarmol2::eLand cTarmol2::landOf(uint8_t territory)
{
    switch (territory) {
    case 8: case 10: case 12: case 14: return LAND_ORC;
    case 11: case 13: case 15: case 16: return LAND_DARK;
    default: return territory <= 31 || territory == TARMOL2_TUTORIAL ? LAND_GREEN : LAND_NONE;
    }
}

// Loads ahead the objects and sounds that play may call for later, chosen by the scripts present
// in the level and by the land. It has to run after loadAll, because it counts the script
// components that exist at that moment.
void cTarmol2::initGameObjectsAndSounds(uint8_t territory)
{
    const uint64_t start = platform::monotonicMicroseconds();
    auto* castleLevel = dynamic_cast<cLevel*>(level);
    if (!castleLevel) return;
    auto holds = [castleLevel](const char* script) { return castleLevel->getNScriptComponent(script) > 0; };
    // Either kind of gate script counts. The land, and not the kind of script, then decides which
    // gate sounds and flags are loaded.
    const bool gate = holds("tarmol2GateScript") || holds("tarmol2GateDarkScript");
    const bool tutorial = territory == TARMOL2_TUTORIAL;
    const eLand land = landOf(territory);
    const bool dragon =
        holds("tarmol2DragonGreenScript") || holds("tarmol2DragonBoneScript") || holds("tarmol2DragonBlackScript");
    // One test serves both tables, so an object and the sounds that go with it are chosen by the
    // same conditions.
    auto wantedFor = [&](ePreload when) {
        bool wanted = false;
        switch (when) {
        case PRELOAD_ALWAYS: wanted = true; break;
        case PRELOAD_ANY_DRAGON: wanted = dragon; break;
        case PRELOAD_GREEN_GATE: wanted = (tutorial || land == LAND_GREEN) && gate; break;
        case PRELOAD_DARK_GATE: wanted = land == LAND_DARK && gate; break;
        case PRELOAD_BLACK_DRAGON: wanted = holds("tarmol2DragonBlackScript"); break;
        // A level with only a cave holds no bat yet, but the cave rows load the bat itself, so
        // what belongs to a bat is needed there as well.
        case PRELOAD_BLOOD_BAT_OR_CAVE: wanted = holds("tarmol2BloodBatScript") || holds("tarmol2BatcaveScript"); break;
        case PRELOAD_BAT_CAVE: wanted = holds("tarmol2BatcaveScript"); break;
        case PRELOAD_GATE: wanted = gate; break;
        case PRELOAD_PATROL: wanted = holds("tarmol2PatrolScript"); break;
        case PRELOAD_BALLISTA: wanted = holds("tarmol2BallistaScript"); break;
        case PRELOAD_MAGIC_ORB: wanted = holds("tarmol2MagicOrbScript"); break;
        case PRELOAD_LOMRAT: wanted = holds("tarmol2LomratScript"); break;
        case PRELOAD_TUTORIAL: wanted = tutorial; break;
        // The tutorial loads no zombie rows, even while zombie mode is switched on.
        case PRELOAD_ZOMBIE: wanted = !tutorial && zombieMode; break;
        case PRELOAD_GREEN_SET: wanted = tutorial || land == LAND_GREEN; break;
        case PRELOAD_ORC_SET: wanted = land == LAND_ORC; break;
        case PRELOAD_ORC_GATE: wanted = land == LAND_ORC && gate; break;
        case PRELOAD_DARK_SET: wanted = land == LAND_DARK; break;
        }
        return wanted;
    };
    // Only loadObject is called and its result dropped: nothing appears in the level, but a later
    // spawn finds its object already loaded.
    for (const tPreloadRow& row : PRELOADS)
        if (wantedFor(row.when)) castleLevel->loadObject(row.object);
    auto* bank = kernelService<cWaveBank>(ClassID::WAVE_BANK);
    uint32_t loaded = 0, asked = 0;
    for (const tPreloadRow& row : WAVE_PRELOADS) {
        if (!wantedFor(row.when)) continue;
        // Counted before the bank is asked, so a missing bank shows in the log as 0 of the sounds
        // wanted.
        ++asked;
        if (cFileWave* wave = bank ? bank->getWave(row.object) : nullptr) {
            wave->load();
            // A sound counts as loaded only if it yields data afterwards, so a bad or missing file
            // makes the two numbers in the log differ.
            if (wave->getData(0)) ++loaded;
        }
    }
    KLOG_MSG(MODULE_GAME, "cTarmol2::initGameObjectsAndSounds", "Level sounds preloaded: %u of %u", unsigned(loaded),
             unsigned(asked));
    KLOG_MSG(MODULE_GAME, "cTarmol2::initGameObjectsAndSounds", "%llu %llu", (unsigned long long)start,
             (unsigned long long)(platform::monotonicMicroseconds() - start));
}

// Takes down what initGame built and leaves the camera, main render target, menu and achievement
// scripts for the next level. The steps test their pointers, so shutdown may call it with no level
// loaded.
void cTarmol2::killGame()
{
    // The level's sounds go with it.
    if (auto* bank = kernelService<cWaveBank>(ClassID::WAVE_BANK)) {
        bank->unloadAll();
        KLOG_MSG(MODULE_GAME, "cTarmol2::killGame", "Level sounds unloaded");
    }
    if (IInput* in = input()) in->setActiveInputComponent(0, 255);
    cDependencyGraph* g = graph();
    killTutorialScript();
    // Goes before the level, because the link from levelScriptComponent to the HUD script has to
    // be removed while both exist.
    killHudScript();
    if (playerControlScriptComponent && g) {
        auto* resource = dynamic_cast<cTarmol2PlayerControlScriptResource*>(playerControlScriptComponent->getResource());
        auto* script = resource ? static_cast<cTarmol2PlayerControlScript*>(resource->getScript()) : nullptr;
        if (cTarmol2PlayerControlScriptInputComponent* keys = script ? script->getInputComponent() : nullptr) {
            // The input component and the two script components are still alive here. Once the
            // level has been released, these links could no longer be undone.
            g->removeLink(keys, playerControlScriptComponent);
            keys->remove(g);
        }
        if (levelScriptComponent) g->removeLink(playerControlScriptComponent, levelScriptComponent);
    }
    // The menu and achievement scripts outlive the level, so their pointers into it are cleared
    // before it is released.
    if (auto* menu = menuRecordOf(menuScriptComponent)) menu->gameScriptEnvironment = nullptr;
    if (auto* achievements = achievementRecordOf(achievementScriptComponent)) achievements->levelScriptComponent = nullptr;
    if (levelScriptComponent) {
        // Read before the release below takes the record away; initGame hands the value to the
        // rules of the next level.
        if (auto* rules =
                recordOf<cTarmol2GameScriptNativeStruct>(levelScriptComponent, cTarmol2GameScript::RECORD_NAME))
            previouslyPlayedMusicId = rules->previouslyPlayedMusicId;
        if (g && camera) g->removeLink(levelScriptComponent, camera);
    }
    if (ILevelLoader* loader = levelLoader()) {
        if (level) loader->releaseLevel(level);
        if (hudLevel) loader->releaseLevel(hudLevel);
    }
    level = nullptr;
    hudLevel = nullptr;
    // The player object and the script components of level and player belong to the level just
    // released. They are not released one by one; only the pointers are dropped.
    levelScriptComponent = nullptr;
    playerControlScriptComponent = nullptr;
    playerObject = nullptr;
    if (terrainAlias[0]) {
        if (auto* materials = kernelService<cMaterialManager>(ClassID::MATERIAL_MANAGER))
            materials->removeMaterialChange(terrainAlias);
        // An empty name records that no change is in force, so another call will not try to remove
        // it again.
        terrainAlias[0] = 0;
    }
    if (camera) camera->setSize(WIDTH, HEIGHT);
}

// Takes down what init made, users before the things they use: scripts before the profile they
// were given, and camera and display before the main render target.
void cTarmol2::shutdown()
{
    // Cancelled first, since the waiting task holds a pointer to this game and would otherwise run
    // a sequence on one already taken down.
    if (pendingTask) {
        if (auto* scheduler = kernelService<cScheduler>(ClassID::SCHEDULER))
            scheduler->removeTask(reinterpret_cast<cScheduler::tTaskHandle>(pendingTask));
        pendingTask = nullptr;
    }
    pendingSequence[0] = '\0';
    // Before killGame, because it clears the rules' pointer to the achievement script, and for
    // that the level must still exist.
    killAchievementScript();
    killGame();
    // A shutdown from the menu never kills the menu: the pop-up's text goes
    // before the menu level it stands in.
    if (auto* menu = menuRecordOf(menuScriptComponent)) cTarmol2MenuScript::killAchievementUnlockedDisplay(menu);
    killMenuPages();
    killMenuScript();
    inMenu = false;
    unregisterHotkeys();
    if (IInput* in = input()) in->releaseMouse();
    cDependencyGraph* g = graph();
    tarmolStopSound(g);
    if (camera) {
        if (mainRenderTarget) {
            // The target lets go of the camera before the delete; otherwise it would keep a
            // pointer to freed memory.
            if (g) g->removeLink(camera, mainRenderTarget);
            mainRenderTarget->setCamera(nullptr);
        }
        if (g) camera->remove(g);
        delete camera;
        camera = nullptr;
    }
    killCursor();
    // The display was given mainRenderTarget as a source, so it has to go before that target is
    // destroyed.
    destroyTopDisplay();
    if (mainRenderTarget) {
        if (IRender* render = getRender()) render->destroyRenderTarget(mainRenderTarget);
        mainRenderTarget = nullptr;
    }
    // Deleted only now, after the rules, menu and achievement scripts whose records point to it
    // are gone.
    delete profile;
    profile = nullptr;
    // The comparison leaves a factory alone that something else has registered since init.
    if (getKernelFactory(ClassID::CAPTURE_AREA) == createCaptureArea) setKernelFactory(ClassID::CAPTURE_AREA, nullptr);
    cTarmol2GameScript::setZombieModeQuery(nullptr);
    cTarmol2HudScript::setAnswerCallback(nullptr);
}

void cTarmol2::initHudScript()
{
    static const char* method = "cTarmol2::initHudScript";
    // Linked to run after the rules, so the HUD works with their results from the same pass.
    hudScriptComponent = createScriptComponentFor(cTarmol2HudScript::SCRIPT_NAME, levelScriptComponent);
    auto* hud = recordOf<cTarmol2HudScriptNativeStruct>(hudScriptComponent, cTarmol2HudScript::RECORD_NAME);
    KASSERT(MODULE_GAME, method, hud != NULL);
    if (!hud) return;
    hud->gameScriptEnvironment = levelScriptComponent ? levelScriptComponent->getEnvironment() : nullptr;
    hud->playerControlScriptEnvironment =
        playerControlScriptComponent ? playerControlScriptComponent->getEnvironment() : nullptr;
    hud->renderTarget = mainRenderTarget;
    hud->cursor = getCursor();
    hud->view = view;
    hud->level = level;
    hud->hudLevel = hudLevel;
    // Comes last: the record has to be filled in before the script's own start-up runs.
    if (cScriptSystem* scripts = scriptSystem()) scripts->initScript(hudScriptComponent);
}

void cTarmol2::killHudScript() { destroyScriptComponent(hudScriptComponent, levelScriptComponent); }

void cTarmol2::initMenuScript()
{
    // The menu script is made once and stays through all levels, so a repeated call keeps the
    // existing component.
    if (menuScriptComponent) return;
    menuScriptComponent = createScriptComponentFor(cTarmol2MenuScript::SCRIPT_NAME, nullptr);
    if (auto* menu = menuRecordOf(menuScriptComponent)) {
        menu->tarmol2 = this;
        menu->profile = profile;
    }
    // Its step shows the achievements earned while the menu is up.
    if (cScriptSystem* scripts = scriptSystem(); scripts && menuScriptComponent)
        scripts->initScript(menuScriptComponent);
}

void cTarmol2::killMenuScript() { destroyScriptComponent(menuScriptComponent, nullptr); }

void cTarmol2::initAchievementScript()
{
    if (achievementScriptComponent) return;
    achievementScriptComponent = createScriptComponentFor(cTarmol2AchievementScript::SCRIPT_NAME, nullptr);
    if (auto* achievements = achievementRecordOf(achievementScriptComponent)) {
        achievements->profile = profile;
        // Taken from the menu script, so initMenuScript has to be called before this method.
        achievements->menuScriptEnvironment = menuScriptComponent ? menuScriptComponent->getEnvironment() : nullptr;
    }
    if (cScriptSystem* scripts = scriptSystem(); scripts && achievementScriptComponent)
        scripts->initScript(achievementScriptComponent);
}

void cTarmol2::killAchievementScript()
{
    if (!achievementScriptComponent) return;
    if (cScriptSystem* scripts = scriptSystem()) scripts->exitScript(achievementScriptComponent);
    if (auto* rules = recordOf<cTarmol2GameScriptNativeStruct>(levelScriptComponent, cTarmol2GameScript::RECORD_NAME))
        rules->achievementScriptComponent = nullptr;
    destroyScriptComponent(achievementScriptComponent, nullptr);
}

// Raises a one-byte flag in the rules' environment by its name. Without a level, or in the
// tutorial, it does nothing.
void cTarmol2::activateInGameCheat(const char* flagName)
{
    static const char* method = "cTarmol2::activateInGameCheat";
    if (!KCHECK(MODULE_GAME, method, flagName != NULL) || !KCHECK(MODULE_GAME, method, tarmol2 != NULL)) return;
    IScriptEnvironment* environment =
        tarmol2->levelScriptComponent ? tarmol2->levelScriptComponent->getEnvironment() : nullptr;
    // Finding the territory also serves as the test that level rules are there at all; only then
    // is the flag looked for.
    const uint8_t* territory = optionalField<uint8_t>(environment, "currTerritory", method);
    if (!territory || *territory == TARMOL2_TUTORIAL) return;
    // A name that yields no field is ignored.
    if (int8_t* flag = optionalField<int8_t>(environment, flagName, method)) *flag = 1;
}

// Chooses what follows when the player goes on from a level: the next entry of a level list, the
// next castle, the map, or the final screen. It only sets flags in the menu record and asks for a
// sequence.
void cTarmol2::gameContinueCB()
{
    static const char* method = "cTarmol2::gameContinueCB";
    if (!KCHECK(MODULE_GAME, method, tarmol2 != NULL)) return;
    if (!KCHECK(MODULE_GAME, method, tarmol2->levelScriptComponent != NULL)) return;
    auto* rules =
        recordOf<cTarmol2GameScriptNativeStruct>(tarmol2->levelScriptComponent, cTarmol2GameScript::RECORD_NAME);
    cTarmol2MenuScriptNativeStruct* menu = menuRecordOf(tarmol2->menuScriptComponent);
    if (!rules || !menu) return;
    // A level list is being played, and the territories do not matter. With three levels, going on
    // from index 1 gives 2 and continues, while going on from 2 gives 3, which reaches the count
    // and ends the list.
    if (menu->currentLevel != cTarmol2MenuScriptNativeStruct::NO_LEVEL) {
        ++menu->currentLevel;
        if (menu->currentLevel >= menu->levels.count) {
            tarmol2->runMenuSequence("showTeaserEnd");
        } else {
            menu->continueFlag = true;
            tarmol2->runMenuSequence("retryAndContinue");
        }
        return;
    }
    const uint8_t territory = rules->currTerritory, castle = rules->currCastle;
    ITarmol2Profile* profile = tarmol2->profile;
    // Without a profile each territory is taken to have one castle, so any win finishes it.
    const uint8_t castles = profile ? profile->getNumTerritoryCastles(territory) : 1;
    // castle counts from 0. In a territory of three castles, castle 1 gives 2 >= 3 and play goes
    // on; castle 2 gives 3 >= 3 and the territory is done. A territory already completed in the
    // profile is done after any of its castles.
    const bool done = territory == TARMOL2_TUTORIAL || castle + 1 >= castles ||
                      (profile && profile->getTerritoryCompleted(territory, ITarmol2Profile::ACTIVE_DIFFICULTY));
    // 16 is the last row of the level table, so finishing it leads to the final screen and not
    // back to the map.
    if (done && territory == 16) {
        tarmol2->runMenuSequence("showFinalWin");
    } else if (done) {
        menu->justConquered = true;
        tarmol2->runMenuSequence("backToMapFromGame");
    } else {
        // A plain retry asks for the same sequence without touching this flag; the flag is what
        // marks the request as going on to the next castle.
        menu->continueFlag = true;
        tarmol2->runMenuSequence("retryAndContinue");
    }
}

// Accepts a request by name and returns false only for a name nobody knows. Menu pages are asked
// first, except for "startChosenLevel", which always takes the native way. A null name ends in the
// error branch.
bool cTarmol2::runMenuSequence(const char* name)
{
    static const char* const KNOWN[] = {"initMainMenu", "startChosenLevel", "retryAndContinue", "backToMapFromGame",
                                        "retryLevel",   "backToMainMenu",   "showFinalWin",     "showTeaserEnd",
                                        "switchZombieMode", "backToMenuFromGame"};
    // The menu pages run their own sequences; the native ones stand in without them.
    if (std::strcmp(name ? name : "", "startChosenLevel") != 0 && runMenuPageSequence(name)) return true;
    bool known = false;
    for (const char* k : KNOWN) known = known || (name && std::strcmp(k, name) == 0);
    if (!known) {
        KLOG_ERR(MODULE_GAME, "cTarmol2::runMenuSequence", "Unknown menu sequence <%s>", name ? name : "(null)");
        return false;
    }
    // Sequences tear levels down: they run between passes, never inside the
    // script or key handler that asked for them. The latest request wins.
    std::snprintf(pendingSequence, sizeof(pendingSequence), "%s", name);
    auto* scheduler = kernelService<cScheduler>(ClassID::SCHEDULER);
    // Without a scheduler there is no later pass to wait for, so the sequence runs at once, inside
    // the caller.
    if (!scheduler) {
        runPendingSequence(0, this);
        return true;
    }
    // At most one task waits at a time; a further request only overwrites the name. "retryLevel"
    // followed by "backToMainMenu" before the task runs therefore leads to the main menu alone.
    if (!pendingTask) pendingTask = reinterpret_cast<tTaskHandleTag*>(scheduler->addTask(0, runPendingSequence, this, false));
    return true;
}

void cTarmol2::runPendingSequence(uint32_t, void* self)
{
    auto* game = static_cast<cTarmol2*>(self);
    // Cleared before the work begins, so that a sequence asked for while this one runs gets a task
    // of its own.
    game->pendingTask = nullptr;
    char name[sizeof(game->pendingSequence)];
    // Copied out and emptied for the same reason: a new request writes into pendingSequence while
    // this name is still being compared.
    std::memcpy(name, game->pendingSequence, sizeof(name));
    game->pendingSequence[0] = '\0';
    cTarmol2MenuScriptNativeStruct* menu = menuRecordOf(game->menuScriptComponent);
    KLOG_MSG(MODULE_GAME, "cTarmol2::runPendingSequence", "Menu sequence %s", name);
    const bool playing = game->level != nullptr;
    if (std::strcmp(name, "switchZombieMode") == 0) {
        // The mode changes only between levels, because initGame chooses the object groups by it
        // while loading.
        if (!playing) switchZombieModeCB();
    } else if (std::strcmp(name, "startChosenLevel") == 0) {
        if (!playing && menu) cTarmol2MenuScript::initGame(menu, "");
        // Called even if nothing was started: with no level loaded it returns to the main menu.
        game->skipFadeIn();
    } else if (std::strcmp(name, "retryAndContinue") == 0 || std::strcmp(name, "retryLevel") == 0) {
        if (menu) {
            // The old level has to go first, as cTarmol2::initGame ignores a call while one is
            // loaded.
            if (playing) cTarmol2MenuScript::killGame(menu);
            cTarmol2MenuScript::initGame(menu, menu->currentLevel != cTarmol2MenuScriptNativeStruct::NO_LEVEL
                                                   ? "'currentLevel'"
                                                   : "");
        }
        game->skipFadeIn();
    } else {
        // Every other sequence ends on the main menu with the next level chosen.
        if (playing) {
            if (menu) {
                // Dropped so that an earlier wish to continue does not carry over into the next
                // level started from the menu.
                menu->continueFlag = false;
                cTarmol2MenuScript::killGame(menu);
            } else {
                // With no menu record to go through, the level is taken down directly.
                game->killGame();
            }
        }
        game->showMainMenu();
    }
}

// Points the menu at the first unconquered territory, castle 0, and leaves any level list. If 0
// and 1 are completed and 2 is not, it picks 2; when all are completed, territory 0 stays chosen.
void cTarmol2::chooseNextTerritory()
{
    cTarmol2MenuScriptNativeStruct* menu = menuRecordOf(menuScriptComponent);
    if (!menu) return;
    menu->currentLevel = cTarmol2MenuScriptNativeStruct::NO_LEVEL;
    menu->castleId = 0;
    menu->territoryId = 0;
    // The first map territory not yet conquered, in the order of the map's table.
    for (uint8_t t = 0; t < TARMOL2_NUM_TERRITORIES; ++t) {
        // Without a profile nothing counts as conquered, so territory 0 is taken on the first
        // round.
        if (profile && profile->getTerritoryCompleted(t, ITarmol2Profile::ACTIVE_DIFFICULTY)) continue;
        menu->territoryId = t;
        return;
    }
}

// Enters the plain main menu, creating a first player if the profile has none. It is also where
// skipFadeIn goes when a level could not be started.
void cTarmol2::showMainMenu()
{
    // The menu pages are not built: the main menu is the empty field; Enter
    // starts the first territory not yet conquered and Esc leaves the game.
    if (profile && profile->getNumPlayers() == 0) profile->createProfile("Player", ITarmol2Profile::GENDER_MALE);
    // Done before initMenu is called, so the menu record already names the next level by then.
    chooseNextTerritory();
    inMenu = true;
    if (cScriptSystem* scripts = scriptSystem(); scripts && menuScriptComponent)
        scripts->callFunction(menuScriptComponent, "initMenu", nullptr);
    KLOG_MSG(MODULE_GAME, "cTarmol2::showMainMenu", "Main menu: territory %u next",
             unsigned(menuRecordOf(menuScriptComponent) ? menuRecordOf(menuScriptComponent)->territoryId : 0));
}

void cTarmol2::skipFadeIn()
{
    // The menu has no fade of its own yet: a level it starts runs at once.
    if (!level) {
        // No level at this point means the start failed, for example on a missing file; the main
        // menu gives the player a way on.
        showMainMenu();
        return;
    }
    if (auto* rules = recordOf<cTarmol2GameScriptNativeStruct>(levelScriptComponent, cTarmol2GameScript::RECORD_NAME))
        rules->isGlobalFadeInFinished = 1;
}

// Serves the Enter key; runMenuSequence handles this name itself, without asking the menu pages.
void cTarmol2::startChosenLevel() { runMenuSequence("startChosenLevel"); }
