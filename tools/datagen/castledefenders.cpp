// The castle game's defended levels: towers, gates with their keys and the
// creatures, with their models, settings and materials, and two level
// variants (the "_blt" folders the game reads as the plain castle) that show
// them all at once; the campaign's own levels come from castlecampaign.cpp.
#include <string>
#include <vector>

#include "castlefigures.h"
#include "output.h"
#include "parts.h"

namespace datagen {
namespace {

struct tModel {
    std::string file;     // under objects/, with ".kmf"
    std::string script;   // empty: none
    std::string material; // "/..." as the model names it
    double halfWidth, halfHeight;
    uint32_t nFrame; // frames of its frame animation; 0 for none
    double frameTime;
    // A creature painted from its skeleton: its frames lie side by side in
    // its sheet, so the quad shows one and the animation steps across.
    bool sheet = false;
    // A painted picture (top row at the quad's top) without frames of its own.
    bool painted = false;
};

// A flat quad facing the castle camera, with a frame animation that steps
// the texture offset once a frame.
std::string quadKmf(const tModel& m)
{
    const double w = m.halfWidth, h = m.halfHeight;
    const double corners[4][2] = {{-w, -h}, {w, -h}, {-w, h}, {w, h}};
    // A sheet's first row is its top: the quad's top edge takes v 0.
    const double du = m.sheet ? 1.0 / m.nFrame : 1.0;
    const bool flipped = m.sheet || m.painted;
    const double plain[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    const double painted[4][2] = {{0, 1}, {du, 1}, {0, 0}, {du, 0}};
    const auto& uv = flipped ? painted : plain;
    std::string out = quadMeshKmf(m.script, m.material, corners, uv);
    if (m.nFrame) {
        out += "\t<animations>\n\t\t<animation interpolation=\"step\" />\n";
        for (uint32_t f = 0; f < m.nFrame; ++f) {
            out += "\t\t\t<frame time=\"" + number(f * m.frameTime) + "\">\n";
            out += "\t\t\t\t<translate triangleId=\"0\" u=\"" + number(m.sheet ? f * du : 0.0) +
                   "\" v=\"0\" />\n\t\t\t</frame>\n";
        }
        out += "\t\t</animation>\n\t</animations>\n";
    }
    out += "</object>\n";
    return out;
}

struct tMaterial {
    std::string name; // "/..." as models name it
    std::string comment;
    tColour colour;
};

const tMaterial MATERIALS[] = {
    {"/castle/cannonball", "A cannonball: nearly black.", {0.1, 0.1, 0.12}},
    {"/castle/ruins", "A fallen tower: dark grey.", {0.3, 0.3, 0.3}},
    {"/castle/explosion", "A tower's explosion: orange.", {1.0, 0.55, 0.1}},
    {"/castle/key", "A gate's key: gold.", {1.0, 0.8, 0.2}},
    {"/castle/flag", "An orc gate's flag: red cloth.", {0.8, 0.1, 0.1}},
};

// The creatures, each a sheet of frames painted from its skeleton.
struct tCreature {
    const char* name; // material and sheet, under "castle/"
    const char* comment;
    tFigure figure;
    tRgb colour;
};
constexpr uint32_t CREATURE_FRAMES = 4;
constexpr int CREATURE_CELL = 64;
constexpr uint32_t DEATH_FRAMES = 8;
const tCreature CREATURES[] = {
    {"bat", "A blood bat beating its wings.", tFigure::BAT, {150, 25, 35}},
    {"patrol", "An ogre patrol marching with its club.", tFigure::PATROL, {120, 150, 95}},
    {"zombie", "A zombie shuffling with its arms out.", tFigure::ZOMBIE, {150, 190, 140}},
    {"dragon_green", "A green dragon in flight.", tFigure::DRAGON, {45, 175, 60}},
    {"dragon_red", "A red dragon in flight.", tFigure::DRAGON, {205, 50, 35}},
    {"dragon_black", "A black dragon in flight.", tFigure::DRAGON, {70, 60, 85}},
    {"dragon_bone", "A bone dragon in flight.", tFigure::DRAGON, {225, 220, 200}},
    {"fireball", "A black dragon's fireball, flickering.", tFigure::FIREBALL, {255, 150, 20}},
};

std::string sheetMaterial(const std::string& comment, const std::string& texture)
{
    return "// " + comment +
           "\n[material]\ndiffuse_r = 1\ndiffuse_g = 1\ndiffuse_b = 1\nnTexture = 1\n"
           "texture_0_filename = " +
           texture +
           "\ntexture_0_addressmode = clamp\nshader = simple\n"
           "renderState = ALPHA_BLEND\n";
}

std::vector<tModel> models()
{
    std::vector<tModel> list = {
        // A tower's stone drum is as wide as its shot radius.
        {"sets/Green/tower/tower.kmf", "tarmol2TowerScript", "/castle/tower", 22, 22, 0, 0, false, true},
        {"sets/Orc/tower_orc/tower_orc.kmf", "tarmol2TowerScript", "/castle/tower_orc", 22, 22, 0, 0, false, true},
        {"sets/Orc/cannonball_orc/cannonball.kmf", "tarmol2CannonballScript", "/castle/cannonball", 5, 5, 0, 0},
        {"sets/Orc/ruins_orc/ruins.kmf", "", "/castle/ruins", 16, 12, 0, 0},
        {"sets/Orc/explosion_orc/explosion.kmf", "", "/castle/explosion", 20, 20, 8, 0.05},
        // A green horizontal gate is 128 x 80 units, an orc vertical one 64 x 128.
        {"sets/Green/gate/gate_horizontal.kmf", "tarmol2GateScript", "/castle/gate", 64, 40, 18, 1.0, false, true},
        {"sets/Orc/gate_orc/gate_orc.kmf", "tarmol2GateScript", "/castle/gate_orc", 32, 64, 18, 1.0, false, true},
        {"Common/key/key.kmf", "tarmol2KeyScript", "/castle/key", 8, 8, 8, 1.0},
        // The opening lasts 40 frames: 13 of flight, 13 more, a pause of 9 and a turn of 5.
        {"Common/key/gate_open.kmf", "tarmol2GateOpeningScript", "/castle/key", 24, 24, 40, 0.05},
        {"Common/key/gateKey.kmf", "", "/castle/key", 8, 8, 8, 1.0},
        {"characters/bat/bloodBat.kmf", "tarmol2BloodBatScript", "/castle/bat", 20, 20, 4, 0.1, true},
        {"characters/patrol/patrol.kmf", "tarmol2PatrolScript", "/castle/patrol", 20, 20, 4, 0.15, true},
        {"characters/zombie/zombie.kmf", "tarmol2ZombieScript", "/castle/zombie", 18, 18, 4, 0.2, true},
        {"characters/green_dragon/dragon_green.kmf", "tarmol2DragonGreenScript", "/castle/dragon_green", 34, 34, 4, 0.1,
         true},
        {"characters/red_dragon/dragon_red.kmf", "tarmol2DragonGreenScript", "/castle/dragon_red", 34, 34, 4, 0.1,
         true},
        {"characters/black_dragon/black_dragon.kmf", "tarmol2DragonBlackScript", "/castle/dragon_black", 34, 34, 4, 0.1,
         true},
        {"characters/black_dragon/fireball/fireball.kmf", "tarmol2FireballScript", "/castle/fireball", 9, 9, 4, 0.05,
         true},
        {"characters/bone_dragon/dragon_bone.kmf", "tarmol2DragonBoneScript", "/castle/dragon_bone", 34, 34, 4, 0.1,
         true},
        // What the monster descriptions show: the same figures without a
        // script, so that nothing shown in a dialog acts in the level.
        {"sets/Green/tower/tower2.kmf", "", "/castle/tower", 22, 22, 0, 0, false, true},
        {"characters/black_dragon/dragon_black.kmf", "", "/castle/dragon_black", 18, 18, 4, 0.1, true},
        {"characters/walking_monster/patrol.kmf", "", "/castle/patrol", 15, 15, 4, 0.15, true},
        // What is left of any creature: smoke and flying bones, played once.
        {"Common/death/dragonDeath.kmf", "", "/castle/death", 30, 30, DEATH_FRAMES, 0.08, true},
    };
    // An orc gate's two flags in the key's colour, upright or flipped for the bottom row.
    for (const char* colour : {"Yellow", "Green", "Blue", "Orange", "Red", "Pink", "Black", "White"})
        for (const char* flipped : {"", "Flipped"})
            list.push_back(
                {std::string("sets/Orc/gate_orc/flag") + colour + flipped + ".kmf", "", "/castle/flag", 5, 8, 4, 0.15});
    return list;
}

struct tSetting {
    const char* file;
    const char* text;
};

// Speeds are the Impossible ones: Easy halves them. The sample tower shoots
// slowly, so that a line drawn round it can be finished.
const tSetting SETTINGS[] = {
    {"ini/config/tower.ini", "// Towers: body and cannonball radius, cannonball speed.\nradius = 19.0\nbulletRadius = "
                             "4.0\nbulletSpeed = 60.0\n"},
    {"ini/config/bloodBat.ini", "// Blood bats fly along the level edge.\nspeed = 100.0\nradius = 12.0\n"},
    {"ini/config/patrol.ini", "// Patrols walk their route graph.\nspeed = 60.0\nradius = 14.0\n"},
    {"ini/config/zombie.ini", "// Zombies walk straight and turn toward a capturing player.\nspeed = 40.0\nradius = "
                              "13.0\nrotationSpeed = 1.0\n"},
    {"ini/config/dragon_black.ini", "// Black dragons circle, hunt and spit fireballs.\nspeed = 60.0\nradius = "
                                    "19.0\nrotationSpeed = 0.4\n"},
    {"ini/config/dragon_green.ini", "// Green and red dragons only circle.\nspeed = 60.0\nradius = 19.0\nrotationSpeed "
                                    "= 0.5\n"},
    {"ini/config/dragon_bone.ini", "// Bone dragons circle and hunt.\nspeed = 60.0\nradius = 19.0\nrotationSpeed = "
                                   "0.4\n"},
};

struct tPlaced {
    std::string name;
    std::string set;      // folder under objects/, "/..."
    std::string filename; // ".kmf"
    double x, y, z;
};

std::string instanceText(uint32_t iid, const tPlaced& p, const char* group)
{
    std::string out = "\t\t<instance iid=\"" + std::to_string(iid) + "\" name=\"" + p.name + "\"";
    if (group) out += std::string(" group=\"") + group + "\"";
    out += ">\n";
    if (!p.filename.empty()) out += "\t\t\t<objectref set=\"" + p.set + "\" filename=\"" + p.filename + "\" />\n";
    out += "\t\t\t<frame time=\"0\">\n\t\t\t\t<position x=\"" + number(p.x) + "\" y=\"" + number(p.y) + "\" z=\"" +
           number(p.z) + "\" />\n\t\t\t</frame>\n\t\t</instance>\n";
    return out;
}

std::string levelText(const std::string& file, const std::string& title, const std::string& land,
                      const std::vector<tPlaced>& defenders, const tPlaced& flag, const std::string& graphFile)
{
    const std::string folder = file.substr(0, file.rfind('/'));
    std::string out = "<?xml version=\"1.0\"?>\n<!-- " + title + " -->\n<level version=\"0.1\">\n\t<properties>\n";
    out += "\t\t<property key=\"name\" value=\"" + title + "\" />\n";
    out += "\t\t<property key=\"script\" value=\"tarmol2LevelScript\" />\n";
    out += "\t\t<property key=\"backgroundMaterial\" value=\"/castle/terrain/" + land + "/uncaptured\" />\n";
    out += "\t</properties>\n\t<instances>\n";
    uint32_t iid = 1;
    out += instanceText(iid++, {"frame", "/sets/Green/ground", "frame.kmf", 0, 0, 195}, nullptr);
    out += instanceText(iid++, {"field", "/" + folder, "ground.kmf", 0, 0, 190}, nullptr);
    out += instanceText(iid++, {"player", "", "", 640, 96, 60}, nullptr);
    out += instanceText(iid++, flag, "level_flag");
    for (const tPlaced& p : defenders) out += instanceText(iid++, p, "entity");
    if (!graphFile.empty())
        out += "\t\t<instance iid=\"" + std::to_string(iid++) + "\" name=\"graph.path.0001\" group=\"entity\">\n" +
               "\t\t\t<graphref set=\"/characters/patrol\" filename=\"" + graphFile + "\" />\n\t\t</instance>\n";
    out += "\t</instances>\n</level>\n";
    return out;
}

// A patrol's route: a one-way chain, so it turns back at both ends.
std::string routeText(const std::vector<std::pair<double, double>>& points)
{
    std::string out = "<?xml version=\"1.0\"?>\n<!-- A patrol's route in the defended castle level. -->\n<graph>\n";
    out += "\t<points>\n";
    for (size_t i = 0; i < points.size(); ++i)
        out += "\t\t<point id=\"" + std::to_string(i) + "\">\n\t\t\t<position x=\"" + number(points[i].first) +
               "\" y=\"" + number(points[i].second) + "\" z=\"55\" />\n\t\t</point>\n";
    out += "\t</points>\n\t<edges>\n";
    for (size_t i = 1; i < points.size(); ++i)
        out += "\t\t<edge start=\"" + std::to_string(i - 1) + "\" end=\"" + std::to_string(i) + "\" />\n";
    out += "\t</edges>\n</graph>\n";
    return out;
}

} // namespace

bool generateCastleDefenders(cOutput& out)
{
    bool ok = true;
    for (const tMaterial& m : MATERIALS) ok &= writeMaterial(out, m.name.substr(1), m.comment, m.colour, true);
    for (const tModel& m : models()) ok &= out.write("objects/" + m.file, quadKmf(m));
    for (const tCreature& c : CREATURES) {
        const std::string sheet = std::string("castle/creatures/") + c.name + ".tga";
        ok &= out.write("textures/" + sheet, figureSheet(c.figure, c.colour, CREATURE_CELL, CREATURE_FRAMES));
        ok &= out.write(std::string("ini/material/castle/") + c.name + ".ini", sheetMaterial(c.comment, "/" + sheet));
    }
    // Towers and gates: painted once, their roofs and wood in the colours the
    // game's pictures know them by (slate grey-blue, orc rust, oak).
    const struct {
        const char* name;
        const char* comment;
        tFigure figure;
        tRgb colour;
    } PAINTED[] = {
        {"tower", "A standing tower: a stone drum under a blue slate roof.", tFigure::TOWER, {90, 105, 150}},
        {"tower_orc", "An orc tower: a stone drum under a rust roof.", tFigure::TOWER, {140, 77, 38}},
        {"gate", "A gate: oak planks between stone posts.", tFigure::GATE, {125, 85, 35}},
        {"gate_orc", "An orc gate: dark planks between stone posts.", tFigure::GATE, {95, 60, 35}},
    };
    for (const auto& p : PAINTED) {
        const std::string picture = std::string("castle/objects/") + p.name + ".tga";
        ok &= out.write("textures/" + picture, figureSheet(p.figure, p.colour, CREATURE_CELL, 1));
        ok &= out.write(std::string("ini/material/castle/") + p.name + ".ini", sheetMaterial(p.comment, "/" + picture));
    }
    ok &= out.write("textures/castle/creatures/death.tga",
                    figureSheet(tFigure::DEATH, {0, 0, 0}, CREATURE_CELL, DEATH_FRAMES));
    ok &= out.write("ini/material/castle/death.ini",
                    sheetMaterial("A creature's end: smoke and bones.", "/castle/creatures/death.tga"));
    for (const tSetting& s : SETTINGS) ok &= out.write(s.file, s.text);
    ok &= out.write("objects/characters/patrol/patrol_route_1.kgf", routeText({{820, 560}, {1100, 560}, {1100, 700}}));

    // The green castle, defended: the flag, the tower and the gate's key lie
    // in one corner the player can take in one capture from the start; the
    // creatures roam the rest, and a zombie waits straight up from the start.
    const std::vector<tPlaced> green = {
        {"tower.0", "/sets/Green/tower", "tower.kmf", 480, 140, 40},
        {"gate_horizontal.000", "/sets/Green/gate", "gate_horizontal.kmf", 300, 450, 87},
        {"key.000", "/Common/key", "key.kmf", 600, 120, 71},
        {"bloodBat.0", "/characters/bat", "bloodBat.kmf", 60, 400, 50},
        {"patrol.1", "/characters/patrol", "patrol.kmf", 820, 560, 55},
        {"zombie.0", "/characters/zombie", "zombie.kmf", 640, 660, 56},
        {"dragon_green.0", "/characters/green_dragon", "dragon_green.kmf", 1000, 330, 39},
        {"dragon_bone.0", "/characters/bone_dragon", "dragon_bone.kmf", 200, 650, 39},
    };
    const std::string greenFile = "levels/green_blt/13/green_level_13.klf";
    ok &= out.write("objects/levels/green_blt/13/ground.kmf", castleBltFieldKmf(greenFile));
    ok &= out.write(greenFile,
                    levelText(greenFile, "green level 13, defended", "green", green,
                              {"level_flag.0", "/Common/level_flag", "level_flag.kmf", 530, 170, 78},
                              "patrol_route_1.kgf"));

    // The orc castle, defended: an orc tower stands just above the player's
    // start, so the first line drawn straight up touches it.
    const std::vector<tPlaced> orc = {
        {"tower_orc.0", "/sets/Orc/tower_orc", "tower_orc.kmf", 640, 150, 40},
        {"gate_orc.003", "/sets/Orc/gate_orc", "gate_orc.kmf", 900, 200, 87},
        {"key.003", "/Common/key", "key.kmf", 1100, 650, 71},
        {"dragon_black.0", "/characters/black_dragon", "black_dragon.kmf", 300, 600, 39},
        {"dragon_red.0", "/characters/red_dragon", "dragon_red.kmf", 1000, 500, 39},
    };
    const std::string orcFile = "levels/orc_blt/01/orc_level_01.klf";
    ok &= out.write("objects/levels/orc_blt/01/ground.kmf", castleBltFieldKmf(orcFile));
    ok &= out.write(orcFile,
                    levelText(orcFile, "orc level 01, defended", "orc", orc,
                              {"level_flag.0", "/Common/level_flag", "level_flag.kmf", 200, 130, 78}, ""));
    return ok;
}

} // namespace datagen
