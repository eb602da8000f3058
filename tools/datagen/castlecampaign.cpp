// The castle game's campaign and classic levels: the field, the player on its
// bottom edge, the flags, the defenders each castle brings and the terrain
// outlines (water, swamp, walls and the castle's own ground), each outline a
// closed graph the rules read and a flat quad the player sees. Every castle
// brings the monster or building its description introduces; from castle to
// castle more of the earlier defenders come back, so the campaign grows
// harder. The placements follow from the castle's number alone.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "output.h"
#include "parts.h"

namespace datagen {
namespace {

struct tKind {
    const char* key;
    const char* name; // instance name, "%u" taking its number in the level
    const char* set;  // folder under objects/
    const char* file; // model
    double z;
};

// What a castle can hold. Towers are what the win waits for: the rules count
// the "tarmol2TowerScript" and "tarmol2TowerDarkScript" objects.
const tKind KINDS[] = {
    {"tower", "tower.%u", "/sets/Green/tower", "tower.kmf", 40},
    {"tower_orc", "tower_orc.%u", "/sets/Orc/tower_orc", "tower_orc.kmf", 40},
    {"tower_dark", "tower_dark.%03u", "/sets/Dark/tower_dark", "tower_dark.kmf", 40},
    {"bat", "bloodBat.%u", "/characters/bat", "bloodBat.kmf", 50},
    {"patrol", "patrol.%u", "/characters/patrol", "patrol.kmf", 55},
    {"dragon_green", "dragon_green.%u", "/characters/green_dragon", "dragon_green.kmf", 39},
    {"dragon_red", "dragon_red.%u", "/characters/red_dragon", "dragon_red.kmf", 39},
    {"dragon_black", "dragon_black.%u", "/characters/black_dragon", "black_dragon.kmf", 39},
    {"dragon_bone", "dragon_bone.%u", "/characters/bone_dragon", "dragon_bone.kmf", 39},
    {"ballista", "ballista.%03u", "/Common/ballista", "ballista.kmf", 80},
    {"lomrat", "lomrat.%03u", "/characters/lomrat", "lomrat.kmf", 80},
    {"orb", "magicOrb.%03u", "/Common/magic_orb", "magicOrbBase.kmf", 80},
    {"bat_cave", "bat_cave.%03u", "/Common/bat_cave", "bat_cave.kmf", 80},
    {"catapult", "catapult.%03u", "/Common/catapult", "catapult.kmf", 80},
};

const tKind* kindOf(const std::string& key)
{
    for (const tKind& k : KINDS)
        if (key == k.key) return &k;
    return nullptr;
}

struct tThing {
    std::string kind; // a key of KINDS, or "gate" (a gate with its key)
    double x, y;
};

struct tZone {
    std::string kind; // "water", "swamp", "wall" or "castle"
    double x0, y0, x1, y1;
};

struct tPlan {
    std::string path; // under levels/
    std::string title;
    std::string script;
    bool orc = false;  // orc gates and towers instead of green ones
    bool dark = false; // dark towers
    std::vector<std::pair<double, double>> flags;
    std::vector<tThing> things;
    std::vector<tZone> zones;
    std::string extra; // instances written as they stand (the first castle's graves)
};

std::string instanceText(uint32_t iid, const std::string& name, const char* group, const std::string& set,
                         const std::string& file, double x, double y, double z)
{
    std::string out = "\t\t<instance iid=\"" + std::to_string(iid) + "\" name=\"" + name + "\"";
    if (group) out += std::string(" group=\"") + group + "\"";
    out += ">\n";
    if (!file.empty()) out += "\t\t\t<objectref set=\"" + set + "\" filename=\"" + file + "\" />\n";
    return out + "\t\t\t<frame time=\"0\">\n\t\t\t\t<position x=\"" + number(x) + "\" y=\"" + number(y) + "\" z=\"" +
           number(z) + "\" />\n\t\t\t</frame>\n\t\t</instance>\n";
}

std::string graphText(const char* what, const std::vector<std::pair<double, double>>& points, bool closed)
{
    std::string out = std::string("<?xml version=\"1.0\"?>\n<!-- ") + what + " -->\n<graph>\n\t<points>\n";
    for (size_t i = 0; i < points.size(); ++i)
        out += "\t\t<point id=\"" + std::to_string(i) + "\">\n\t\t\t<position x=\"" + number(points[i].first) +
               "\" y=\"" + number(points[i].second) + "\" z=\"55\" />\n\t\t</point>\n";
    out += "\t</points>\n\t<edges>\n";
    for (size_t i = 1; i < points.size(); ++i)
        out += "\t\t<edge start=\"" + std::to_string(i - 1) + "\" end=\"" + std::to_string(i) + "\" />\n";
    if (closed) out += "\t\t<edge start=\"" + std::to_string(points.size() - 1) + "\" end=\"0\" />\n";
    return out + "\t</edges>\n</graph>\n";
}

// The level's own folder of models and graphs under objects/.
std::string folderOf(const tPlan& plan)
{
    std::string folder = plan.path.substr(0, plan.path.rfind('/'));
    for (char& c : folder)
        if (c == '/') c = '_';
    return "castlelevels/" + folder;
}

bool writeLevel(cOutput& out, const tPlan& plan)
{
    bool ok = true;
    const std::string folder = folderOf(plan);
    std::string s = "<?xml version=\"1.0\"?>\n<!-- " + plan.title + " -->\n<level version=\"0.1\">\n\t<properties>\n";
    s += "\t\t<property key=\"name\" value=\"" + plan.title.substr(0, plan.title.find(':')) + "\" />\n";
    s += "\t\t<property key=\"script\" value=\"" + plan.script + "\" />\n";
    const std::string land = "/castle/terrain/" + castleLandOf(plan.path);
    s += "\t\t<property key=\"backgroundMaterial\" value=\"" + land + "/uncaptured\" />\n";
    s += "\t</properties>\n\t<instances>\n";
    uint32_t iid = 1;
    s += instanceText(iid++, "frame", nullptr, "/sets/Green/ground", "frame.kmf", 0, 0, 195);
    s += instanceText(iid++, "field", nullptr, land, "ground.kmf", 0, 0, 190);
    s += instanceText(iid++, "player", nullptr, "", "", 640, 96, 60);
    for (size_t i = 0; i < plan.flags.size(); ++i)
        s += instanceText(iid++, "level_flag." + std::to_string(i), "level_flag", "/Common/level_flag",
                          "level_flag.kmf", plan.flags[i].first, plan.flags[i].second, 78);
    uint32_t counts[sizeof(KINDS) / sizeof(KINDS[0])] = {};
    uint32_t nGate = 0, nPatrol = 0;
    char name[64];
    for (const tThing& t : plan.things) {
        if (t.kind == "gate") {
            // A gate across the castle with its key lying a little away; the
            // gate's number names its key.
            const uint32_t g = nGate++;
            std::snprintf(name, sizeof(name), "%03u", g);
            if (plan.orc)
                s += instanceText(iid++, std::string("gate_orc.") + name, "entity", "/sets/Orc/gate_orc",
                                  "gate_orc.kmf", t.x, t.y, 87);
            else
                s += instanceText(iid++, std::string("gate_horizontal.") + name, "entity", "/sets/Green/gate",
                                  "gate_horizontal.kmf", t.x, t.y, 87);
            s += instanceText(iid++, std::string("key.") + name, "entity", "/Common/key", "key.kmf",
                              t.x + (t.x < 640 ? 160 : -160), t.y - 120, 71);
            continue;
        }
        const tKind* kind = kindOf(t.kind);
        if (!kind) {
            std::fprintf(stderr, "datagen: unknown castle object %s in %s\n", t.kind.c_str(), plan.path.c_str());
            return false;
        }
        const uint32_t n = counts[kind - KINDS]++;
        if (t.kind == "patrol") {
            // A patrol walks its route "graph.path.<its number>" there and back.
            const uint32_t p = ++nPatrol;
            std::snprintf(name, sizeof(name), "patrol.%u", p);
            s += instanceText(iid++, name, "entity", kind->set, kind->file, t.x, t.y, kind->z);
            const std::string route = "route_" + std::to_string(p) + ".kgf";
            ok &= out.write(
                "objects/" + folder + "/" + route,
                graphText("A patrol's route.", {{t.x, t.y}, {t.x + 220, t.y}, {t.x + 220, t.y + 120}}, false));
            std::snprintf(name, sizeof(name), "graph.path.%04u", p);
            s += "\t\t<instance iid=\"" + std::to_string(iid++) + "\" name=\"" + name + "\" group=\"entity\">\n" +
                 "\t\t\t<graphref set=\"/" + folder + "\" filename=\"" + route + "\" />\n\t\t</instance>\n";
            continue;
        }
        std::snprintf(name, sizeof(name), kind->name, n);
        s += instanceText(iid++, name, "entity", kind->set, kind->file, t.x, t.y, kind->z);
    }
    uint32_t zoneCounts[4] = {};
    const char* ZONES[4] = {"water", "swamp", "wall", "castle"};
    for (const tZone& z : plan.zones) {
        uint32_t k = 0;
        while (k < 4 && z.kind != ZONES[k]) ++k;
        if (k == 4) {
            std::fprintf(stderr, "datagen: unknown terrain %s in %s\n", z.kind.c_str(), plan.path.c_str());
            return false;
        }
        const uint32_t n = zoneCounts[k]++;
        const std::string base = z.kind + "_" + std::to_string(n);
        // Counter-clockwise round the rectangle, as the rules walk it.
        ok &=
            out.write("objects/" + folder + "/" + base + ".kgf",
                      graphText("A terrain outline.", {{z.x0, z.y0}, {z.x1, z.y0}, {z.x1, z.y1}, {z.x0, z.y1}}, true));
        // The outline may reach past the field's edge, so that the edge itself
        // lies inside it; the picture stops at the edge.
        const double qx0 = std::max(z.x0, 28.0), qx1 = std::min(z.x1, 1252.0);
        const double qy0 = std::max(z.y0, 96.0), qy1 = std::min(z.y1, 772.0);
        std::snprintf(name, sizeof(name), "graph.%s.%04u", z.kind.c_str(), n);
        s += "\t\t<instance iid=\"" + std::to_string(iid++) + "\" name=\"" + name + "\">\n" +
             "\t\t\t<graphref set=\"/" + folder + "\" filename=\"" + base + ".kgf\" />\n\t\t</instance>\n";
        // Over the land not yet taken (90.1), under the lines and the objects.
        for (const auto& [part, model] : castleZonePieces(z.kind, (qx1 - qx0) / 2, (qy1 - qy0) / 2)) {
            const std::string file = base + (part == z.kind ? "" : "_" + part);
            ok &= out.write("objects/" + folder + "/" + file + ".kmf", model);
            s += instanceText(iid++, file, nullptr, "/" + folder, file + ".kmf", (qx0 + qx1) / 2, (qy0 + qy1) / 2, 89);
        }
    }
    if (!plan.extra.empty()) {
        std::string extra = plan.extra;
        // The hand-placed instances take the numbers after the generated ones.
        for (size_t at = extra.find("iid=\"#\""); at != std::string::npos; at = extra.find("iid=\"#\"", at))
            extra.replace(at, 7, "iid=\"" + std::to_string(iid++) + "\"");
        s += extra;
    }
    s += "\t</instances>\n</level>\n";
    ok &= out.write("levels/" + plan.path, s);
    return ok;
}

// Places for the defenders, away from the player's start at (640, 96); a
// castle takes them in the order its number picks.
const std::pair<double, double> SLOTS[] = {
    {300, 560},  {980, 600}, {640, 680}, {200, 320}, {1080, 320}, {460, 420},  {820, 440}, {160, 700},
    {1140, 700}, {380, 220}, {900, 220}, {640, 500}, {260, 460},  {1020, 460}, {520, 640}, {760, 300},
};
constexpr uint32_t N_SLOTS = sizeof(SLOTS) / sizeof(SLOTS[0]);

// The castle's defenders: first the one its description introduces, then
// `nMore` of the ones met before it.
std::vector<tThing> defenders(uint32_t number, const std::string& first, const std::vector<std::string>& pool,
                              uint32_t nMore)
{
    std::vector<tThing> things;
    uint32_t slot = (number * 5) % N_SLOTS;
    auto place = [&](const std::string& kind) {
        things.push_back({kind, SLOTS[slot].first, SLOTS[slot].second});
        slot = (slot + 7) % N_SLOTS;
    };
    if (!first.empty()) place(first);
    for (uint32_t i = 0; i < nMore && !pool.empty(); ++i) place(pool[(number * 3 + i) % pool.size()]);
    return things;
}

// Flags away from the defenders' places.
std::vector<std::pair<double, double>> flags(uint32_t number, uint32_t n)
{
    static const std::pair<double, double> PLACES[] = {{1014, 542}, {614, 446}, {220, 620}, {1160, 180},
                                                       {120, 200},  {860, 720}, {420, 740}};
    std::vector<std::pair<double, double>> out;
    for (uint32_t i = 0; i < n; ++i) out.push_back(PLACES[(number + i * 2) % 7]);
    return out;
}

std::vector<tZone> terrain(uint32_t number, bool orcOrDark)
{
    std::vector<tZone> zones;
    if (number % 2 == 1) zones.push_back({"water", 120, 360, 320, 480});
    if (number % 3 == 2) zones.push_back({"swamp", 900, 500, 1100, 580});
    if (number % 4 == 3) zones.push_back({"wall", 560, 560, 720, 580});
    if (orcOrDark) zones.push_back({"castle", 560, 600, 720, 720});
    return zones;
}

std::vector<tPlan> plans()
{
    std::vector<tPlan> list;
    // The first castle: the tower its description shows, standing with the
    // flag near the start, so that one capture off the bottom edge takes
    // both; a pond on the edge to the start's right; a catapult in the far
    // corner, with no tower in its reach until a capture takes its trigger;
    // in the zombie mode a far flag and three graves, one of them on the border.
    {
        tPlan p;
        p.path = "green/12/green_level_12.klf";
        p.title = "green level 12: a tower and a flag near the start, a pond on the edge";
        p.script = "tarmol2LevelScript";
        p.flags = {{610, 120}};
        p.things = {{"tower", 575, 140}, {"catapult", 200, 650}};
        p.zones = {{"water", 660, 80, 1060, 260}};
        p.extra = instanceText(0, "level_flag.1", "level_flag_zombie", "/Common/level_flag", "level_flag.kmf", 1100,
                               700, 78) +
                  instanceText(0, "grave.0", "zombie", "/Common/grave", "grave.kmf", 600, 115, 86.75) +
                  instanceText(0, "grave.1", "zombie", "/Common/grave", "grave.kmf", 900, 450, 86.75) +
                  instanceText(0, "grave.2", "zombie", "/Common/grave", "grave.kmf", 34, 400, 86.75);
        for (size_t at = p.extra.find("iid=\"0\""); at != std::string::npos; at = p.extra.find("iid=\"0\"", at))
            p.extra.replace(at, 7, "iid=\"#\"");
        list.push_back(p);
    }
    // The second castle: its green dragon circles the field, and a tower
    // guards the way straight up from the start.
    {
        tPlan p;
        p.path = "green/13/green_level_13.klf";
        p.title = "green level 13: a green dragon, a tower straight above the start";
        p.script = "tarmol2LevelScript";
        p.flags = {{1014, 542}, {614, 446}};
        p.things = {{"tower", 640, 170}, {"dragon_green", 900, 560}};
        list.push_back(p);
    }

    // The rest of the campaign in the order of its territories and castles,
    // each with what its description introduces.
    struct tCastle {
        const char* path;
        const char* first;
        bool orc, dark;
    };
    const tCastle CASTLES[] = {
        {"green/02/green_level_02.klf", "", false, false}, // walls
        {"green/08/green_level_08.klf", "patrol", false, false},
        {"green/14/green_level_14.klf", "gate", false, false},
        {"green/01/green_level_01.klf", "", false, false}, // running
        {"green/03/green_level_03.klf", "bat", false, false},
        {"green/05/green_level_05.klf", "bat_cave", false, false},
        {"green/10/green_level_10.klf", "dragon_black", false, false},
        {"orc/01/orc_level_01.klf", "tower_orc", true, false},
        {"orc/05/orc_level_05.klf", "tower_orc", true, false},
        {"green/09/green_level_09.klf", "dragon_bone", false, false},
        {"green/06/green_level_06.klf", "patrol", false, false},
        {"orc/03/orc_level_03.klf", "ballista", true, false},
        {"orc/04/orc_level_04.klf", "tower_orc", true, false},
        {"dark/01/dark_level_01.klf", "tower_dark", false, true},
        {"dark/02/dark_level_02.klf", "dragon_red", false, true},
        {"orc/02/orc_level_02.klf", "gate", true, false},
        {"orc/06/orc_level_06.klf", "ballista", true, false},
        {"orc/07/orc_level_07.klf", "tower_orc", true, false},
        {"dark/03/dark_level_03.klf", "tower_dark", false, true},
        {"dark/04/dark_level_04.klf", "orb", false, true},
        {"dark/05/dark_level_05.klf", "dragon_red", false, true},
        {"orc/08/orc_level_08.klf", "ballista", true, false},
        {"orc/09/orc_level_09.klf", "gate", true, false},
        {"orc/10/orc_level_10.klf", "tower_orc", true, false},
        {"dark/06/dark_level_06.klf", "tower_dark", false, true},
        {"dark/07/dark_level_07.klf", "orb", false, true},
        {"dark/08/dark_level_08.klf", "dragon_black", false, true},
        {"dark/09/dark_level_09.klf", "lomrat", false, true},
    };
    std::vector<std::string> met = {"tower", "dragon_green"};
    uint32_t number = 2;
    for (const tCastle& c : CASTLES) {
        tPlan p;
        p.path = c.path;
        const std::string stem = p.path.substr(p.path.rfind('/') + 1, p.path.size() - p.path.rfind('/') - 5);
        std::string title = stem;
        for (char& ch : title)
            if (ch == '_') ch = ' ';
        p.title = title + ": castle " + std::to_string(number + 1) + " of the campaign";
        p.script = "tarmol2LevelScript";
        p.orc = c.orc;
        p.dark = c.dark;
        // The castle's own tower kind, then what it introduces, then more of
        // the earlier ones as the campaign goes on.
        const char* tower = c.dark ? "tower_dark" : c.orc ? "tower_orc" : "tower";
        std::vector<std::string> pool;
        for (const std::string& m : met)
            if (m != "tower" && m != "tower_orc" && m != "tower_dark") pool.push_back(m);
        p.things = defenders(number, c.first, pool, number / 4);
        if (std::string(c.first) != tower) p.things.push_back({tower, 640, 380});
        p.flags = flags(number, 2 + number / 10);
        p.zones = terrain(number, c.orc || c.dark);
        if (std::string(c.path) == "green/02/green_level_02.klf") p.zones.push_back({"wall", 200, 300, 1080, 316});
        if (std::string(c.path) == "green/01/green_level_01.klf") {
            // The castle where the player learns to run is also the level
            // editor's sample: two flags one above the other in the middle, a
            // tower far from them, nothing that roams (the editor's play would
            // leave it turned) and no outlines, whose graphs the editor would
            // draw over the field.
            p.flags = {{718, 454}, {718, 502}};
            p.things = {{"tower", 300, 600}};
            p.zones.clear();
        }
        if (*c.first) {
            bool known = false;
            for (const std::string& m : met) known |= m == c.first;
            if (!known && std::string(c.first) != "gate") met.push_back(c.first);
        }
        list.push_back(p);
        ++number;
    }

    // The classic levels: older castles again, every defender met so far.
    const char* CLASSICS[] = {"classic/3/level03_1.klf",    "classic/2/level02_1.klf",    "classic/4/level04_1.klf",
                              "classic/5_1/level05_1.klf",  "classic/5_2/level05_2.klf",  "classic/6_1/level06_1.klf",
                              "classic/6_2/level06_2.klf",  "classic/7_2/level07_2.klf",  "classic/7_1/level07_1.klf",
                              "classic/8_2/level08_2.klf",  "classic/9_1/level09_1.klf",  "classic/9_3/level09_3.klf",
                              "classic/10_1/level10_1.klf", "classic/11_3/level11_3.klf", "classic/12/level12.klf"};
    uint32_t classic = 0;
    for (const char* path : CLASSICS) {
        tPlan p;
        p.path = path;
        const std::string stem = p.path.substr(p.path.rfind('/') + 1, p.path.size() - p.path.rfind('/') - 5);
        // The second classic plays casual: no clock.
        const bool casual = classic == 1;
        p.title = "classic " + stem + (casual ? ": casual, " : ": ") + "the defenders of the campaign";
        p.script = casual ? "tarmol2LevelScriptCasual" : "tarmol2LevelScript";
        std::vector<std::string> pool;
        for (const std::string& m : met)
            if (m != "tower" && m != "tower_orc" && m != "tower_dark") pool.push_back(m);
        p.things = defenders(classic + 7, "tower", pool, 2 + classic / 3);
        p.flags = flags(classic, 3);
        p.zones = terrain(classic + 1, false);
        list.push_back(p);
        ++classic;
    }
    return list;
}

} // namespace

bool generateCastleCampaign(cOutput& out)
{
    bool ok = writeCastleZoneMaterials(out);
    for (const tPlan& p : plans()) ok &= writeLevel(out, p);
    return ok;
}

} // namespace datagen
