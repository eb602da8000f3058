// The castle games' sounds: every cue their players, level objects,
// creatures and menus play, synthesised (noise bursts for shots and
// crashes, looping hisses for walking and turning, tones for captures, the
// countdown, power-ups and the menu), written as "sound/<cue>.wav" (the names
// the game preloads its menu sounds by) and built into the bank "tarmol2"
// ("sound/tarmol2.xgs", ".xwb", ".xsb", described by "sound/tarmol2.xap").
#include <cmath>
#include <string>
#include <vector>

#include "output.h"
#include "parts.h"
#include "synth.h"

namespace datagen {
namespace {

std::vector<tCue> castleCues()
{
    std::vector<tCue> list;
    const std::vector<uint16_t> plain = {CUE_VOLUME, CUE_PITCH};
    auto add = [&](const std::string& name, tSamples s, bool loop, float volume, uint16_t release = 0) {
        list.push_back({name, std::move(s), loop, volume, plain, release});
    };
    uint32_t seed = 101;
    // The player: captures, losing a life, walking over each kind of land.
    add("player_capture", melody({{523, 0.07}, {659, 0.07}, {784, 0.07}, {1047, 0.22}}, false), false, 0.0f);
    add("player_die", melody({{392, 0.12}, {330, 0.12}, {262, 0.12}, {196, 0.35}}, true), false, 0.0f);
    add("shield", melody({{880, 0.06}, {1175, 0.06}, {1568, 0.2}}, false), false, -3.0f);
    add("lineIntersection", melody({{220, 0.08}, {0, 0.02}, {220, 0.08}}, true), false, -4.0f);
    add("wallCollision", burst(0.25, 0.05, 1500, 90, 0.8, seed++), false, -4.0f);
    add("walk_ground", hiss(200, 1200, 0, 0.0, 6, seed++), true, -14.0f, 100);
    add("walk_water", hiss(400, 3000, 0, 0.0, 3, seed++), true, -14.0f, 100);
    add("walk_swamp", hiss(80, 600, 0, 0.0, 2, seed++), true, -12.0f, 100);
    add("tank", engine(55.0, 0.6, 0.3, seed++), true, -10.0f, 150);
    add("countdown", melody({{988, 0.12}}, false), false, -3.0f);
    add("magicPowder", melody({{1319, 0.05}, {1568, 0.05}, {1760, 0.05}, {2093, 0.15}}, false), false, -6.0f);
    // Power-ups: one rising chime a type, and the fading of an unpicked one.
    for (int type = 1; type <= 9; ++type) {
        const double base = 440.0 * std::pow(2.0, (type - 1) / 12.0);
        add("powerup_" + std::to_string(type), melody({{base, 0.06}, {base * 1.25, 0.06}, {base * 1.5, 0.16}}, false),
            false, -3.0f);
    }
    add("powerup_dissolve", melody({{784, 0.06}, {659, 0.06}, {523, 0.12}}, false), false, -8.0f);
    // The zombie mode's groans.
    add("Zombie", burst(0.7, 0.3, 500, 70, 1.0, seed++), false, -2.0f);
    for (int i = 1; i <= 7; ++i)
        add("Zombie" + std::to_string(i), burst(0.6 + 0.05 * i, 0.25, 400 + 60 * i, 60 + 8 * i, 1.0, seed++), false,
            -3.0f);
    // Towers, ballistas, catapults and the other level objects.
    const char* const shots[] = {"tower_shoot", "orcTower_shoot", "darkTower_shoot", "ballista_shoot",
                                 "catapult_shoot", "lomrat_fire", "dragon_fireball"};
    for (const char* name : shots) add(name, burst(0.35, 0.07, 3500, 150, 0.6, seed++), false, -4.0f);
    const char* const crashes[] = {"tower_destroyed",    "orcTower_destroyed", "darkTower_destroyed",
                                   "ballista_destroyed", "magicOrb_destroyed", "lomratDeath"};
    for (const char* name : crashes) add(name, burst(1.0, 0.25, 2500, 55, 1.0, seed++), false, 0.0f);
    add("ballista_turn", hiss(300, 1500, 160, 0.4, 4, seed++), true, -12.0f, 100);
    add("catapult_turn", hiss(200, 1000, 110, 0.4, 3, seed++), true, -12.0f, 100);
    add("catapult_trigger", melody({{659, 0.08}, {988, 0.14}}, true), false, -4.0f);
    add("gate_green", hiss(100, 800, 70, 0.6, 1, seed++), true, -8.0f, 150);
    add("gate_orc", hiss(80, 600, 55, 0.6, 1, seed++), true, -8.0f, 150);
    add("gate_dark", burst(0.9, 0.35, 900, 45, 1.2, seed++), false, -2.0f);
    add("lomrat_mirrorEffect", hiss(2000, 8000, 1760, 0.3, 7, seed++), true, -10.0f, 100);
    add("magicOrb_wave", hiss(300, 2500, 440, 0.6, 2, seed++), true, -8.0f, 200);
    add("batCave", burst(0.8, 0.3, 700, 50, 1.0, seed++), false, -3.0f);
    add("batReleased", melody({{1568, 0.04}, {1760, 0.04}, {1568, 0.04}}, true), false, -8.0f);
    // Creatures dying.
    for (const char* name : {"bloodBat_death", "patrolDeath", "zombie_death", "dragon_death0"})
        add(name, burst(0.6, 0.15, 1800, 80, 0.8, seed++), false, -2.0f);
    // The menu and its scenery.
    add("menu_move", melody({{659, 0.05}}, false), false, -8.0f);
    add("menu_select", melody({{784, 0.05}, {1047, 0.09}}, false), false, -6.0f);
    add("bird", melody({{2637, 0.04}, {0, 0.02}, {3136, 0.05}}, false), false, -8.0f);
    add("bird_zombie", melody({{3136, 0.05}, {2093, 0.05}, {1047, 0.12}}, true), false, -6.0f);
    add("gopher", burst(0.2, 0.04, 1200, 200, 0.9, seed++), false, -4.0f);
    // Three short grunts, one of which two of the avatars make at each corner of their line.
    for (int i = 0; i < 3; ++i) {
        const tSamples grunt = burst(0.18 + 0.04 * i, 0.04, 900 + 200 * i, 120, 0.8, 9001u + uint32_t(i));
        add("turningSound" + std::to_string(i), grunt, false, -6.0f);
    }
    return list;
}

} // namespace

bool generateCastleSounds(cOutput& out)
{
    return writeSoundBank(out, "tarmol2", "", castleCues());
}

} // namespace datagen
