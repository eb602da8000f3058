// The castle game's level objects: a flat square model for every object and
// every part the objects make, their colours, their settings, and one level
// that places each of them ("levels/sample/castle_objects.klf").
#include <cstdio>
#include <string>
#include <vector>

#include "castlefigures.h"
#include "parts.h"

namespace datagen {

namespace {

struct tModel {
    const char* path;     // below objects/, without ".kmf"
    const char* script;   // the script the level runs for it; null for none
    double halfWidth, halfHeight;
    tColour colour;
};

// Sizes in layout pixels. The dark tower is dark violet, its cannonball black;
// the ballista brown and its arrow bright red; the catapult light wood; the
// Lomrat orange with yellow lightnings; the orb cyan on a grey base; the dark
// gate dark grey with an ochre key; the bat cave black rock with red eyes.
const tModel MODELS[] = {
    {"sets/Dark/tower_dark/tower_dark", "tarmol2TowerDarkScript", 18, 18, {0.35, 0.1, 0.45}},
    {"sets/Dark/cannonball_dark/cannonball", nullptr, 5, 5, {0.05, 0.05, 0.05}},
    {"sets/Dark/ruins_dark/ruins", nullptr, 18, 12, {0.45, 0.4, 0.4}},
    {"sets/Dark/tower_dark/tower_dark_flash", nullptr, 10, 10, {1.0, 0.95, 0.6}},
    {"Common/ballista/ballista", "tarmol2BallistaScript", 16, 16, {0.55, 0.3, 0.1}},
    {"Common/ballista/ballista_arrow", nullptr, 2, 12, {0.95, 0.1, 0.1}},
    {"Common/ballista/ballista_explosion", nullptr, 20, 20, {1.0, 0.55, 0.1}},
    {"Common/catapult/catapult", "tarmol2CatapultScript", 14, 14, {0.85, 0.7, 0.45}},
    {"characters/lomrat/lomrat", "tarmol2LomratScript", 14, 14, {0.95, 0.45, 0.05}},
    {"characters/lomrat/lomrat_replica", "tarmol2LomratScript", 14, 14, {0.95, 0.45, 0.05}},
    {"characters/lomrat/lomrat_lighting/lomratLightning", nullptr, 4, 4, {1.0, 1.0, 0.2}},
    {"characters/lomrat/fission_glow", nullptr, 16, 16, {1.0, 0.8, 0.3}},
    {"characters/lomrat/fission_blur", nullptr, 14, 14, {0.9, 0.6, 0.3}},
    {"Common/magic_orb/magicOrbBase", "tarmol2MagicOrbScript", 16, 10, {0.5, 0.5, 0.55}},
    {"Common/magic_orb/magicOrb", nullptr, 12, 12, {0.1, 0.9, 0.95}},
    {"Common/magic_orb/magicOrbBroken", nullptr, 12, 12, {0.3, 0.45, 0.5}},
    {"Common/magic_orb/magicOrb_magic", nullptr, 1, 1, {0.6, 0.9, 1.0}},
    {"sets/Dark/gate_dark/gate_dark", "tarmol2GateDarkScript", 7, 35, {0.2, 0.2, 0.25}},
    // The key, the gate-opening effect and the blood bat come with the
    // creatures' models.
    {"Common/bat_cave/bat_cave", "tarmol2BatcaveScript", 22, 16, {0.12, 0.1, 0.1}},
    {"Common/bat_cave/bat_eye", nullptr, 6, 2, {0.9, 0.05, 0.05}},
    // The monster descriptions' pictures of the orb and the cave: no script.
    {"Common/magic_orb/magicOrb_base", nullptr, 16, 10, {0.5, 0.5, 0.55}},
    {"Common/bat_cave/batCave", nullptr, 22, 16, {0.12, 0.1, 0.1}},
};

// The Lomrat and its effects draw with the game's own Lomrat shader.
const char* const LOMRAT_FOLDER = "characters/lomrat/";

// The wave's material draws with the wave shader, not in a flat colour.
const char* const WAVE_MODEL = "Common/magic_orb/magicOrb_magic";

// The objects painted as pictures, their main surface in their flat colour.
struct tPainted {
    const char* path;
    tFigure figure;
};
const tPainted PAINTED[] = {
    {"sets/Dark/tower_dark/tower_dark", tFigure::DARK_TOWER}, {"Common/ballista/ballista", tFigure::BALLISTA},
    {"Common/catapult/catapult", tFigure::CATAPULT},          {"Common/bat_cave/bat_cave", tFigure::CAVE},
    {"Common/bat_cave/batCave", tFigure::CAVE},               {"Common/magic_orb/magicOrbBase", tFigure::PEDESTAL},
    {"Common/magic_orb/magicOrb_base", tFigure::PEDESTAL},
};
const tPainted* paintedOf(const char* path)
{
    for (const tPainted& p : PAINTED)
        if (std::string(p.path) == path) return &p;
    return nullptr;
}

std::string squareKmf(const std::string& material, const char* script, double w, double h, bool painted = false)
{
    std::string s = "<?xml version=\"1.0\"?>\n<object version=\"1.0\">\n";
    if (script) s += std::string("\t<script name=\"") + script + "\" />\n";
    s += "\t<material id=\"0\" name=\"" + material + "\" />\n\t<mesh>\n\t\t<vertices>\n";
    const double corners[4][2] = {{-w, -h}, {w, -h}, {-w, h}, {w, h}};
    for (int i = 0; i < 4; ++i)
        s += "\t\t\t<vertex id=\"" + std::to_string(i) + "\">\n\t\t\t\t<position x=\"" + number(corners[i][0]) +
             "\" y=\"" + number(corners[i][1]) + "\" z=\"0\" />\n\t\t\t\t<normal x=\"0\" y=\"0\" z=\"-1\" />\n" +
             "\t\t\t</vertex>\n";
    s += "\t\t</vertices>\n\t\t<polygons>\n";
    const int triangles[2][3] = {{0, 1, 2}, {2, 1, 3}};
    // A picture's first row is its top.
    const char* plain[4] = {"u=\"0\" v=\"0\"", "u=\"1\" v=\"0\"", "u=\"0\" v=\"1\"", "u=\"1\" v=\"1\""};
    const char* flipped[4] = {"u=\"0\" v=\"1\"", "u=\"1\" v=\"1\"", "u=\"0\" v=\"0\"", "u=\"1\" v=\"0\""};
    const char* const* uv = painted ? flipped : plain;
    for (const auto& t : triangles) {
        s += "\t\t\t<triangle materialid=\"0\">\n";
        for (int v : t)
            s += "\t\t\t\t<index id=\"" + std::to_string(v) + "\">\n\t\t\t\t\t<uv id=\"1\" " + uv[v] +
                 " />\n\t\t\t\t</index>\n";
        s += "\t\t\t</triangle>\n";
    }
    return s + "\t\t</polygons>\n\t</mesh>\n</object>\n";
}

std::string instance(const std::string& name, const std::string& model, double x, double y, double angle = 0.0,
                     const char* group = nullptr)
{
    const size_t slash = model.rfind('/');
    const std::string set = "/" + model.substr(0, slash), file = model.substr(slash + 1) + ".kmf";
    // Quarter turns only, so the file holds exact values.
    const int q = int(angle);
    const int c = q == 0 ? 1 : q == 2 ? -1 : 0, s = q == 1 ? 1 : q == 3 ? -1 : 0;
    std::string text = "\t\t<instance name=\"" + name + "\"" + (group ? std::string(" group=\"") + group + "\"" : "") +
                       ">\n\t\t\t<objectref set=\"" + set + "\" filename=\"" + file + "\" />\n" +
                       "\t\t\t<frame time=\"0\">\n\t\t\t\t<position x=\"" + number(x) + "\" y=\"" + number(y) +
                       "\" z=\"80\" />\n";
    text += "\t\t\t\t<rotation _11=\"" + std::to_string(c) + "\" _12=\"" + std::to_string(s) + "\" _13=\"0\" _21=\"" +
            std::to_string(-s) + "\" _22=\"" + std::to_string(c) +
            "\" _23=\"0\" _31=\"0\" _32=\"0\" _33=\"1\" />\n\t\t\t</frame>\n\t\t</instance>\n";
    return text;
}

// A level's opening: its properties, frame, field, the player's place and the
// flag beside it, which a short line off the bottom edge takes.
std::string levelOpening(const char* comment, const char* name, const char* script)
{
    std::string s = std::string("<?xml version=\"1.0\"?>\n<!-- ") + comment +
                    " -->\n"
                    "<level version=\"0.1\">\n\t<properties>\n"
                    "\t\t<property key=\"name\" value=\"" +
                    name + "\" />\n\t\t<property key=\"script\" value=\"" + script +
                    "\" />\n"
                    "\t\t<property key=\"backgroundMaterial\" value=\"/castle/terrain/green/uncaptured\" />\n"
                    "\t</properties>\n\t<instances>\n";
    s += "\t\t<instance iid=\"1\" name=\"frame\">\n\t\t\t<objectref set=\"/sets/Green/ground\" filename=\"frame.kmf\" />\n"
         "\t\t\t<frame time=\"0\">\n\t\t\t\t<position x=\"0\" y=\"0\" z=\"195\" />\n\t\t\t</frame>\n\t\t</instance>\n";
    s += "\t\t<instance iid=\"2\" name=\"field\">\n\t\t\t<objectref set=\"/castle/terrain/green\" filename=\"ground.kmf\" />\n"
         "\t\t\t<frame time=\"0\">\n\t\t\t\t<position x=\"0\" y=\"0\" z=\"190\" />\n\t\t\t</frame>\n\t\t</instance>\n";
    s += "\t\t<instance iid=\"3\" name=\"player\">\n\t\t\t<frame time=\"0\">\n"
         "\t\t\t\t<position x=\"640\" y=\"96\" z=\"60\" />\n\t\t\t</frame>\n\t\t</instance>\n";
    s += "\t\t<instance iid=\"4\" name=\"level_flag.0\" group=\"level_flag\">\n"
         "\t\t\t<objectref set=\"/Common/level_flag\" filename=\"level_flag.kmf\" />\n"
         "\t\t\t<frame time=\"0\">\n\t\t\t\t<position x=\"610\" y=\"120\" z=\"78\" />\n\t\t\t</frame>\n\t\t</instance>\n";
    return s;
}

std::string level()
{
    std::string s =
        levelOpening("The castle's level objects, one of each, around the open field. A short line off the\n"
                     "     bottom edge takes the flag and the catapult's trigger; the catapult then shoots the\n"
                     "     dark tower, the only tower, and the level is won.",
                     "castle objects", "tarmol2LevelScript");
    s += instance("catapult.000", "Common/catapult/catapult", 592, 124);
    s += instance("tower_dark.000", "sets/Dark/tower_dark/tower_dark", 300, 450);
    s += instance("ballista.000", "Common/ballista/ballista", 1100, 650);
    s += instance("magicOrb.000", "Common/magic_orb/magicOrbBase", 900, 450);
    s += instance("lomrat.000", "characters/lomrat/lomrat", 950, 250);
    s += instance("gate_dark.000_Yellow", "sets/Dark/gate_dark/gate_dark", 700, 600, 1);
    s += instance("key.000", "Common/key/key", 1000, 720);
    s += instance("bat_cave.000", "Common/bat_cave/bat_cave", 180, 680, 2);
    return s + "\t</instances>\n</level>\n";
}

// The casual rules: the flag alone wins, with the far tower still standing.
std::string casualLevel()
{
    std::string s = levelOpening("The casual rules: the flag beside the start, taken by a short line off the bottom\n"
                                 "     edge, wins the level while the tower in the far corner still stands.",
                                 "castle casual", "tarmol2LevelScriptCasual");
    s += instance("tower.0", "sets/Green/tower/tower", 1100, 650, 0.0, "entity");
    return s + "\t</instances>\n</level>\n";
}

// The short line off the bottom edge takes, beside the flag, the dark gate's
// key and a bat cave: the gate across the field opens and the cave lets its
// bats out. The tower in the far corner keeps the level playing meanwhile.
std::string captureLevel()
{
    std::string s =
        levelOpening("The captures that unlock: the short line off the bottom edge takes the flag, the dark\n"
                     "     gate's key and a bat cave; the gate opens and the bats fly out to the edge, while\n"
                     "     the tower in the far corner keeps the level playing.",
                     "castle captures", "tarmol2LevelScript");
    s += instance("key.000", "Common/key/key", 622, 108);
    s += instance("bat_cave.000", "Common/bat_cave/bat_cave", 590, 130, 2);
    s += instance("gate_dark.000_Yellow", "sets/Dark/gate_dark/gate_dark", 700, 600, 1);
    s += instance("tower.0", "sets/Green/tower/tower", 1100, 650, 0.0, "entity");
    return s + "\t</instances>\n</level>\n";
}

// The dark tower alone in the middle of the field: nothing else shoots, so a
// line held below it meets its homing cannonball.
std::string darkTowerLevel()
{
    std::string s = levelOpening("The dark tower alone: a line drawn up from the bottom edge and held below the\n"
                                 "     tower draws its homing cannonball, with no ballista or orb to shoot first.",
                                 "castle dark tower", "tarmol2LevelScript");
    s += instance("tower_dark.000", "sets/Dark/tower_dark/tower_dark", 640, 450);
    return s + "\t</instances>\n</level>\n";
}

// The Lomrat in the bottom right corner, facing right so that its circles keep
// clear of both edges: a line up and right from the bottom edge closes round
// it between two of its casts, and when it splits its right hand replica runs
// into the right edge and turns back.
std::string lomratLevel()
{
    std::string s = levelOpening("The Lomrat in the bottom right corner: a line up from the bottom edge at x 1100\n"
                                 "     and right to the right edge closes round it; left alone it splits against the\n"
                                 "     right edge.",
                                 "castle lomrat", "tarmol2LevelScript");
    s += instance("lomrat.000", "characters/lomrat/lomrat", 1190, 190, 3);
    return s + "\t</instances>\n</level>\n";
}

// A bone dragon alone in the bottom right corner. On the easy difficulty of a
// level started by its path it circles 75 pixels round a point near its
// start, so a box off the bottom edge from x 800 up to y 560 and on to the
// right edge closes round it before its hunt reaches the line.
std::string boneDragonLevel()
{
    std::string s = levelOpening("A bone dragon in the bottom right corner: a line up from the bottom edge at x 800\n"
                                 "     and right to the right edge closes round it.",
                                 "castle bone dragon", "tarmol2LevelScript");
    s += instance("dragon_bone.0", "characters/bone_dragon/dragon_bone", 1150, 200, 0.0, "entity");
    return s + "\t</instances>\n</level>\n";
}

// Five things to capture beside the start, none of them a shooter: two gates'
// keys, two bat caves and a catapult without a target. One box off the bottom
// edge takes them all at once, their flag with them, a combo of five.
std::string comboLevel()
{
    std::string s = levelOpening("Five captures at once: a box up from the start, left and back down to the bottom\n"
                                 "     edge takes two keys, two bat caves and a catapult beside the flag.",
                                 "castle combo", "tarmol2LevelScript");
    s += instance("key.000", "Common/key/key", 600, 190);
    s += instance("key.001", "Common/key/key", 530, 190);
    s += instance("bat_cave.000", "Common/bat_cave/bat_cave", 455, 175, 2);
    s += instance("bat_cave.001", "Common/bat_cave/bat_cave", 455, 130, 2);
    s += instance("catapult.000", "Common/catapult/catapult", 540, 130);
    s += instance("gate_dark.000_Yellow", "sets/Dark/gate_dark/gate_dark", 700, 600, 1);
    s += instance("gate_dark.001_Green", "sets/Dark/gate_dark/gate_dark", 950, 600, 1);
    return s + "\t</instances>\n</level>\n";
}

struct tSettings {
    const char* file;
    const char* text;
};

const tSettings SETTINGS[] = {
    {"towerDark.ini", "// The dark tower: hit radius, cannonball and fade-out.\nradius = 19\nbulletRadius = 4\n"
                      "bulletSpeed = 200\nfadeTimeDuration = 1\n"},
    {"ballista.ini", "// The ballista: hit radius, turning, arrows and reload time.\nradius = 19\nrotationSpeed = 2\n"
                     "arrowSpeed = 250\narrowRadius = 6\nshootingInterval = 4\n"},
    {"catapult.ini", "// The catapult: its marker, and a quick turn towards its target.\nmarkerFadeDuration = 1\n"
                     "markerRotationDuration = 2\nmarkerRotationSpeed = 1\nmarkerStartTime = 2\n"
                     "markerZoomDuration = 1\nmarkerZoomFactor = 0.7\nnumMarkerAnimations = 2\nrotationSpeed = 3\n"
                     "fadeDuration = 1\n"},
    {"lomrat.ini", "// The Lomrat: a slow wanderer that casts every five seconds and splits every twenty.\n"
                   "speed = 40\nrotationSpeed = 0.6\nradius = 19\nlightningRadius = 4\nlightningSpeed = 300\n"
                   "shootingTimeInterval = 5\nmaxTimeBetweenReplication = 20\nlifeTime = 10\n"
                   "maxDistanceToCover = 128\n"},
    {"magicOrb.ini", "// The magic orb: hit radius, fade-out and its wave.\nradius = 19\nfadeTimeDuration = 0.5\n"
                     "waveSpeed = 10\n"},
    {"batcave.ini", "// The bat cave: capture radius, bats inside and the time between them.\nradius = 35\nnBats = 3\n"
                    "releaseTime = 5\n"},
};

} // namespace

bool generateCastleObjects(cOutput& out)
{
    bool ok = true;
    for (const tModel& m : MODELS) {
        const std::string material = std::string("castle_objects/") + m.path;
        if (std::string(m.path) == WAVE_MODEL)
            ok &= out.write("ini/material/" + material + ".ini",
                            "// The magic orb's wave: a ring running out from the orb over the captured ground.\n"
                            "[material]\ndiffuse_r = 1\ndiffuse_g = 1\ndiffuse_b = 1\nnTexture = 0\n"
                            "shader = magicOrbWave\nrenderState = ALPHA_BLEND\n");
        else if (const tPainted* p = paintedOf(m.path)) {
            const std::string picture = "castle/objects/" + std::string(m.path) + ".tga";
            const tRgb flat{int(m.colour.r * 255.0 + 0.5), int(m.colour.g * 255.0 + 0.5), int(m.colour.b * 255.0 + 0.5)};
            ok &= out.write("textures/" + picture, figureSheet(p->figure, flat, 64, 1));
            ok &= out.write("ini/material/" + material + ".ini",
                            "// castle level object " + std::string(m.path) +
                                ", painted\n[material]\ndiffuse_r = 1\ndiffuse_g = 1\ndiffuse_b = 1\nnTexture = 1\n"
                                "texture_0_filename = /" + picture +
                                "\ntexture_0_addressmode = clamp\nshader = simple\nrenderState = ALPHA_BLEND\n");
        } else if (std::string(m.path).rfind(LOMRAT_FOLDER, 0) == 0)
            ok &= out.write("ini/material/" + material + ".ini",
                            "// castle level object part " + std::string(m.path) + "\n[material]\ndiffuse_r = " +
                                number(m.colour.r) + "\ndiffuse_g = " + number(m.colour.g) + "\ndiffuse_b = " +
                                number(m.colour.b) + "\nnTexture = 0\nshader = lomrat\n");
        else
            ok &= writeMaterial(out, material, std::string("castle level object part ") + m.path, m.colour, true);
        ok &= out.write(std::string("objects/") + m.path + ".kmf",
                        squareKmf("/" + material, m.script, m.halfWidth, m.halfHeight, paintedOf(m.path) != nullptr));
    }
    for (const tSettings& s : SETTINGS) ok &= out.write(std::string("ini/config/") + s.file, s.text);
    ok &= out.write("levels/sample/castle_objects.klf", level());
    ok &= out.write("levels/sample/castle_casual.klf", casualLevel());
    ok &= out.write("levels/sample/castle_captures.klf", captureLevel());
    ok &= out.write("levels/sample/castle_dark_tower.klf", darkTowerLevel());
    ok &= out.write("levels/sample/castle_lomrat.klf", lomratLevel());
    ok &= out.write("levels/sample/castle_bone_dragon.klf", boneDragonLevel());
    ok &= out.write("levels/sample/castle_combo.klf", comboLevel());
    return ok;
}

} // namespace datagen
