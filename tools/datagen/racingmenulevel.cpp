// The racing menu's 3D scene: the menu level "levels/menu/menu.klf" and the
// character set level "levels/menu_font/menu_font.klf" its labels are built
// from. The level follows the menu description (data/menu.xml, written by
// hand, read from the source tree): every page's group gets an anchor for each of its labels and a
// small panel for each point that shows no label, laid out in columns in
// front of its page's camera. The menu cameras stand in a row along +x, all
// looking along +z, one place per group, so that the menu camera visibly
// travels from page to page; a group's two cameras share its place. Letters
// are blocks of a 5 x 7 pixel font.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "mesh.h"
#include "output.h"
#include "parts.h"
#include "texture.h"

namespace datagen {
namespace {

const char* const MENU_SET = "/levels/menu";
const char* const FONT_SET = "/levels/menu_font";
const char* const FONT_DIR = "menu_font";

// The menu's object groups, as the game hands them to the level.
const char* const GROUPS[] = {"mainmenu",    "options",  "controls", "level",  "campaing_map_select",
                              "multiplayer", "freeplay", "credits",  "carsel", "trophy",
                              "achi",        "profile",  "video",    "audio",  "gamesettings",
                              "lobby",       "icons",    "yesno",    "unlock", "mapshot_names",
                              "message2"};
// The cameras the menu moves between or places pages by, besides one pair per group.
const char* const CAMERAS[] = {"menucam_gamesettings", "menucam_newcampaign", "menucam_freeplay", "menucam_lobby",
                               "menucam_unlocked",     "menucam_yesno",       "menucam_message2", "menucam_campaign"};

// Letters: rows from the top, '#' a lit pixel.
struct tGlyph {
    char code;
    const char* rows[7];
};
const tGlyph GLYPHS[] = {
    {'0', {" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "}},
    {'1', {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'2', {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"}},
    {'3', {"#####", "   # ", "  #  ", "   # ", "    #", "#   #", " ### "}},
    {'4', {"   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "}},
    {'5', {"#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "}},
    {'6', {"  ## ", " #   ", "#    ", "#### ", "#   #", "#   #", " ### "}},
    {'7', {"#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "}},
    {'8', {" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "}},
    {'9', {" ### ", "#   #", "#   #", " ####", "    #", "   # ", " ##  "}},
    {'A', {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'B', {"#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "}},
    {'C', {" ### ", "#   #", "#    ", "#    ", "#    ", "#   #", " ### "}},
    {'D', {"#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "}},
    {'E', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"}},
    {'F', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "}},
    {'G', {" ### ", "#   #", "#    ", "# ###", "#   #", "#   #", " ####"}},
    {'H', {"#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'I', {" ### ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'J', {"  ###", "   # ", "   # ", "   # ", "   # ", "#  # ", " ##  "}},
    {'K', {"#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"}},
    {'L', {"#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"}},
    {'M', {"#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"}},
    {'N', {"#   #", "#   #", "##  #", "# # #", "#  ##", "#   #", "#   #"}},
    {'O', {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'P', {"#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "}},
    {'Q', {" ### ", "#   #", "#   #", "#   #", "# # #", "#  # ", " ## #"}},
    {'R', {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"}},
    {'S', {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "}},
    {'T', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'U', {"#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'V', {"#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "}},
    {'W', {"#   #", "#   #", "#   #", "# # #", "# # #", "# # #", " # # "}},
    {'X', {"#   #", "#   #", " # # ", "  #  ", " # # ", "#   #", "#   #"}},
    {'Y', {"#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'Z', {"#####", "    #", "   # ", "  #  ", " #   ", "#    ", "#####"}},
    {'%', {"##   ", "##  #", "   # ", "  #  ", " #   ", "#  ##", "   ##"}},
    {'-', {"     ", "     ", "     ", "#####", "     ", "     ", "     "}},
    {'.', {"     ", "     ", "     ", "     ", "     ", " ##  ", " ##  "}},
    {'/', {"     ", "    #", "   # ", "  #  ", " #   ", "#    ", "     "}},
    {':', {"     ", " ##  ", " ##  ", "     ", " ##  ", " ##  ", "     "}},
    {' ', {"     ", "     ", "     ", "     ", "     ", "     ", "     "}},
    // The rest of the printable characters, for hints, names and questions.
    {'!', {"  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "     ", "  #  "}},
    {'"', {" # # ", " # # ", "     ", "     ", "     ", "     ", "     "}},
    {'#', {" # # ", " # # ", "#####", " # # ", "#####", " # # ", " # # "}},
    {'$', {"  #  ", " ####", "# #  ", " ### ", "  # #", "#### ", "  #  "}},
    {'&', {" ##  ", "#  # ", "# #  ", " #   ", "# # #", "#  # ", " ## #"}},
    {'\'', {"  #  ", "  #  ", "     ", "     ", "     ", "     ", "     "}},
    {'(', {"   # ", "  #  ", " #   ", " #   ", " #   ", "  #  ", "   # "}},
    {')', {" #   ", "  #  ", "   # ", "   # ", "   # ", "  #  ", " #   "}},
    {'*', {"     ", "  #  ", "# # #", " ### ", "# # #", "  #  ", "     "}},
    {'+', {"     ", "  #  ", "  #  ", "#####", "  #  ", "  #  ", "     "}},
    {',', {"     ", "     ", "     ", "     ", " ##  ", "  #  ", " #   "}},
    {';', {"     ", " ##  ", " ##  ", "     ", " ##  ", "  #  ", " #   "}},
    {'<', {"   # ", "  #  ", " #   ", "#    ", " #   ", "  #  ", "   # "}},
    {'=', {"     ", "     ", "#####", "     ", "#####", "     ", "     "}},
    {'>', {" #   ", "  #  ", "   # ", "    #", "   # ", "  #  ", " #   "}},
    {'?', {" ### ", "#   #", "    #", "   # ", "  #  ", "     ", "  #  "}},
    {'@', {" ### ", "#   #", "# ###", "# # #", "# ###", "#    ", " ####"}},
    {'[', {" ### ", " #   ", " #   ", " #   ", " #   ", " #   ", " ### "}},
    {'\\', {"     ", "#    ", " #   ", "  #  ", "   # ", "    #", "     "}},
    {']', {" ### ", "   # ", "   # ", "   # ", "   # ", "   # ", " ### "}},
    {'^', {"  #  ", " # # ", "#   #", "     ", "     ", "     ", "     "}},
    {'_', {"     ", "     ", "     ", "     ", "     ", "     ", "#####"}},
    {'`', {" #   ", "  #  ", "     ", "     ", "     ", "     ", "     "}},
    {'{', {"   ##", "  #  ", "  #  ", " #   ", "  #  ", "  #  ", "   ##"}},
    {'|', {"  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'}', {"##   ", "  #  ", "  #  ", "   # ", "  #  ", "  #  ", "##   "}},
    {'~', {"     ", "     ", " #   ", "# # #", "   # ", "     ", "     "}},
};

constexpr double PIXEL = 0.045;     // a capital's pixel
constexpr double SMALL = 0.036;     // a small letter's pixel: small capitals
constexpr double ADVANCE = 6.0;     // pixels from one letter to the next
constexpr double DEPTH = 0.02;      // the letters' thickness
constexpr double PAGE_DEPTH = 10.0; // how far in front of the cameras the pages stand
constexpr double PAGE_WIDTH = 10.5; // a page's items from its left to its right edge
constexpr double CAMERA_SPACING = 24.0; // from one group's camera to the next along x: pages never overlap

// The group whose place a camera takes: its own group, or for the cameras
// named otherwise the group they show.
std::string groupOfCamera(const std::string& camera)
{
    static const std::pair<const char*, const char*> OTHERS[] = {{"menucam_newcampaign", "campaing_map_select"},
                                                                 {"menucam_campaign", "campaing_map_select"},
                                                                 {"menucam_unlocked", "unlock"}};
    for (const auto& [name, group] : OTHERS)
        if (camera == name) return group;
    for (const char* prefix : {"menucam_", "ccam_"})
        if (camera.compare(0, std::strlen(prefix), prefix) == 0) {
            std::string group = camera.substr(std::strlen(prefix));
            if (group.size() > 3 && group.compare(group.size() - 3, 3, "_t1") == 0) group.resize(group.size() - 3);
            return group;
        }
    return {};
}

// The x of a group's camera (and of its page); 0 for objects in no group.
double groupPlace(const std::string& group)
{
    for (size_t i = 0; i < sizeof(GROUPS) / sizeof(GROUPS[0]); ++i)
        if (group == GROUPS[i]) return CAMERA_SPACING * double(i);
    return 0.0;
}

// The letter as blocks, one per run of lit pixels in a row, its middle at
// the origin (the menu sets letters by their middles, on the label's line). A blank is one flat block so that
// the letter has a model and an advance.
std::string glyphModel(const tGlyph& glyph, double pixel,
                       std::string material = std::string(FONT_SET).substr(1) + "/glyph")
{
    cMesh mesh;
    bool any = false;
    for (int row = 0; row < 7; ++row) {
        const std::string line = glyph.rows[row];
        for (int x = 0; x < 5;) {
            if (line[size_t(x)] != '#') {
                ++x;
                continue;
            }
            int end = x;
            while (end < 5 && line[size_t(end)] == '#') ++end;
            const double top = (3.5 - row) * pixel, bottom = (2.5 - row) * pixel;
            mesh.box("/" + material, {(x - 2.5) * pixel, bottom, 0.0}, {(end - 2.5) * pixel, top, DEPTH});
            any = true;
            x = end;
        }
    }
    if (!any) mesh.box("/" + material, {-2.5 * pixel, 0.0, 0.0}, {2.5 * pixel, 0.002, 0.002});
    return kmfText(mesh);
}

std::string position(double x, double y, double z)
{
    return "\t\t\t<frame time=\"0\">\n\t\t\t\t<position x=\"" + number(x) + "\" y=\"" + number(y) + "\" z=\"" +
           number(z) + "\" />\n\t\t\t</frame>\n";
}

std::string levelHead(const std::string& comment, const std::string& name)
{
    return "<?xml version=\"1.0\"?>\n<!-- " + comment +
           " -->\n<level version=\"0.1\">\n\t<properties>\n"
           "\t\t<property key=\"name\" value=\"" +
           name + "\" />\n\t</properties>\n";
}

// The value of attribute `key` in one line of the description, empty when absent.
std::string attribute(const std::string& line, const std::string& key)
{
    const std::string wanted = key + "=\"";
    size_t at = line.find(" " + wanted);
    if (at == std::string::npos) at = line.find("\t" + wanted);
    if (at == std::string::npos) return {};
    at += wanted.size() + 1;
    const size_t end = line.find('"', at);
    return end == std::string::npos ? std::string() : line.substr(at, end - at);
}

struct tPageLayout {
    std::string group;
    std::vector<std::string> labels;
    std::vector<std::string> panels; // point objects that show no label
};

// The pages' groups with their labels and point objects, in file order.
std::vector<tPageLayout> readPages(const std::string& file)
{
    std::vector<tPageLayout> pages;
    std::ifstream in(file);
    std::string line;
    std::vector<std::string> pointObjects;
    auto finish = [&]() {
        if (pages.empty()) return;
        tPageLayout& page = pages.back();
        for (const std::string& object : pointObjects)
            if (std::find(page.labels.begin(), page.labels.end(), object) == page.labels.end() &&
                std::find(page.panels.begin(), page.panels.end(), object) == page.panels.end())
                page.panels.push_back(object);
        pointObjects.clear();
    };
    while (std::getline(in, line)) {
        if (line.find("<page ") != std::string::npos) {
            finish();
            pages.push_back({attribute(line, "groupName"), {}, {}});
        } else if (pages.empty()) {
            continue;
        } else if (line.find("<label ") != std::string::npos) {
            const std::string name = attribute(line, "name");
            std::vector<std::string>& labels = pages.back().labels;
            if (!name.empty() && std::find(labels.begin(), labels.end(), name) == labels.end()) labels.push_back(name);
        } else if (line.find("<point ") != std::string::npos) {
            const std::string object = attribute(line, "objectName");
            if (!object.empty()) pointObjects.push_back(object);
        }
    }
    finish();
    return pages;
}

struct tPlaced {
    std::string name, group, model; // model empty: an anchor without a model
    double x, y, z;
    double scale = 1.0; // of the anchor's axes, which its letters take
};

// The label a value label stands beside, or "" when it stands on its own: a
// setting's "<x>_value" beside its "<x>_text", and the controls page's key of
// control n ("controls_<n+1>b") beside the control's name ("control_<n>_text").
std::string nameBeside(const std::string& label)
{
    const std::string value = "_value";
    if (label.size() > value.size() && label.compare(label.size() - value.size(), value.size(), value) == 0)
        return label.substr(0, label.size() - value.size()) + "_text";
    int control = 0;
    char tail = 0;
    if (std::sscanf(label.c_str(), "controls_%2d%c", &control, &tail) == 2 && tail == 'b' && control >= 1)
        return "control_" + std::to_string(control - 1) + "_text";
    return {};
}

// The trophy room is a table: a row per race with its name from the left,
// then its best time, best position and medal, each ending at its column
// (those labels are right-aligned), the medal's icon after it; the totals and
// the achievements entry below the rows. Laid out as the other pages, the
// times and positions of one column ended where the names of the next began.
constexpr int TROPHY_ROWS = 6;
constexpr double TROPHY_TIME_END = 3.0, TROPHY_POS_END = 3.7, TROPHY_MEDAL_END = 5.9, TROPHY_ICON = 6.3;

double trophyRowY(int row)
{
    return 3.0 - 0.5 * double(row);
}

bool layOutTrophyTable(const tPageLayout& page, std::set<std::string>& taken, std::vector<tPlaced>& placed)
{
    if (page.group != "trophy") return false;
    const double middle = groupPlace(page.group), left = middle - PAGE_WIDTH / 2.0;
    int below = 0;
    for (const std::string& label : page.labels) {
        if (!taken.insert(label).second) continue;
        int row = -1;
        char column[8] = {};
        if (std::sscanf(label.c_str(), "trophy_%7[a-z]_%d", column, &row) == 2 && row >= 0 && row < TROPHY_ROWS) {
            const std::string kind = column;
            const double x = kind == "time"    ? middle + TROPHY_TIME_END
                             : kind == "pos"   ? middle + TROPHY_POS_END
                             : kind == "medal" ? middle + TROPHY_MEDAL_END
                                               : left;
            placed.push_back({label, page.group, "", x, trophyRowY(row), PAGE_DEPTH});
        } else {
            placed.push_back({label, page.group, "", left, trophyRowY(TROPHY_ROWS + 1 + below++), PAGE_DEPTH});
        }
    }
    return true;
}

// The page's items in columns of at most twelve rows, from the top left; a
// value label goes on its setting's row, ending at the page's right edge.
void layOut(const tPageLayout& page, std::set<std::string>& taken, std::vector<tPlaced>& placed)
{
    if (layOutTrophyTable(page, taken, placed)) return;
    std::vector<std::pair<std::string, bool>> items;
    std::vector<std::pair<std::string, std::string>> values; // value, the label it stands beside
    for (const std::string& label : page.labels) {
        const std::string name = nameBeside(label);
        if (!name.empty() && std::find(page.labels.begin(), page.labels.end(), name) != page.labels.end())
            values.push_back({label, name});
        else
            items.push_back({label, false});
    }
    for (const std::string& panel : page.panels) items.push_back({panel, true});
    const size_t rows = 12;
    const size_t columns = std::max<size_t>(1, (items.size() + rows - 1) / rows);
    const double columnWidth = PAGE_WIDTH / double(columns);
    const double left = groupPlace(page.group) - PAGE_WIDTH / 2.0;
    for (size_t i = 0; i < items.size(); ++i) {
        const auto& [name, panel] = items[i];
        // A name shared by two pages keeps the first page's anchor.
        if (!taken.insert(name).second) continue;
        const double x = left + double(i / rows) * columnWidth;
        const double y = 3.0 - double(i % rows) * 0.5;
        placed.push_back({name, page.group, panel ? "panel.kmf" : "", panel ? x + 0.2 : x, y, PAGE_DEPTH});
        for (const auto& [value, beside] : values)
            if (beside == name && taken.insert(value).second)
                placed.push_back({value, page.group, "", x + columnWidth - 0.5, y, PAGE_DEPTH});
    }
}

std::string instances(const std::vector<tPlaced>& placed, uint32_t& iid)
{
    std::string text;
    for (const tPlaced& p : placed) {
        text += "\t\t<instance iid=\"" + std::to_string(iid++) + "\" name=\"" + p.name + "\"" +
                (p.group.empty() ? std::string() : " group=\"" + p.group + "\"") + ">\n";
        if (!p.model.empty())
            text += "\t\t\t<objectref set=\"" + std::string(MENU_SET) + "\" filename=\"" + p.model + "\" />\n";
        if (p.scale != 1.0) {
            const std::string k = number(p.scale);
            text += "\t\t\t<frame time=\"0\">\n\t\t\t\t<position x=\"" + number(p.x) + "\" y=\"" + number(p.y) +
                    "\" z=\"" + number(p.z) + "\" />\n\t\t\t\t<rotation _11=\"" + k +
                    "\" _12=\"0\" _13=\"0\" _21=\"0\" _22=\"" + k + "\" _23=\"0\" _31=\"0\" _32=\"0\" _33=\"" + k +
                    "\" />\n\t\t\t</frame>\n\t\t</instance>\n";
        } else {
            text += position(p.x, p.y, p.z) + "\t\t</instance>\n";
        }
    }
    return text;
}

std::string camera(const std::string& name, double x, double y = 0.0, double z = 0.0)
{
    // A fixed camera tilted up by 90 degrees looks along +z with +y up.
    return "\t\t<camera type=\"fixed\" name=\"" + name +
           "\" fov=\"60\">\n\t\t\t<frame time=\"0\">\n"
           "\t\t\t\t<position x=\"" +
           number(x) + "\" y=\"" + number(y) + "\" z=\"" + number(z) +
           "\" />\n\t\t\t\t<rotation x=\"90\" y=\"0\" z=\"0\" />\n"
           "\t\t\t</frame>\n\t\t</camera>\n";
}

std::string camera(const std::string& name)
{
    return camera(name, groupPlace(groupOfCamera(name)));
}

// The cameras over the eight campaign maps, one row for the campaign map
// ("c_" in front) and one for the race pages, each with a higher one ("_hi")
// that a map change passes through.
std::string mapCameras()
{
    static const char* const MAPS[] = {"mapcam.002", "mapcam.010", "mapcam.009", "mapcam.008",
                                       "mapcam.005", "mapcam.006", "mapcam.007", "mapcam.003"};
    std::string text;
    for (const char* prefix : {"c_", ""}) {
        const double middle = groupPlace(*prefix ? "campaing_map_select" : "freeplay");
        for (int m = 0; m < 8; ++m) {
            const double x = middle + 3.0 * (m - 3.5);
            text += camera(std::string(prefix) + MAPS[m], x);
            text += camera(std::string(prefix) + MAPS[m] + "_hi", x, 4.0, -4.0);
        }
    }
    return text;
}

bool writeFont(cOutput& out)
{
    bool ok = true;
    std::string level = levelHead("The racing menu's letters: one instance per character named as its anchor, whose "
                                  "x is the letter's advance.",
                                  "menu character set");
    level += "\t<instances>\n";
    uint32_t iid = 1;
    auto add = [&](int code, const tGlyph& glyph, double pixel) {
        const std::string file = "glyph_" + std::to_string(code) + ".kmf";
        ok &= out.write(std::string("objects") + FONT_SET + "/" + file, glyphModel(glyph, pixel));
        // The letter's model under its anchor's name; the anchor's x is the advance.
        level += "\t\t<instance iid=\"" + std::to_string(iid++) + "\" name=\"" + FONT_DIR + "_" + std::to_string(code) +
                 "(" + FONT_SET + "/" + file + ")\">\n\t\t\t<objectref set=\"" + FONT_SET + "\" filename=\"" + file +
                 "\" />\n" + position(ADVANCE * pixel, 0, 0) + "\t\t</instance>\n";
    };
    for (const tGlyph& glyph : GLYPHS) {
        add(int(glyph.code), glyph, PIXEL);
        if (glyph.code >= 'A' && glyph.code <= 'Z') add(int(glyph.code - 'A' + 'a'), glyph, SMALL);
    }
    level += "\t</instances>\n</level>\n";
    ok &= out.write(std::string("levels/") + FONT_DIR + "/" + FONT_DIR + ".klf", level);
    ok &= writeMaterial(out, std::string(FONT_SET).substr(1) + "/glyph",
                        "racing menu letters: white, coloured by each label", {1.0, 1.0, 1.0}, true);
    return ok;
}

// The car page's and the campaign map's own objects, which the pages name in
// code rather than in the description: the road the chosen car stands on, the
// small car pictures with their lock marks and selection frames, the paint
// swatches, the class marks and value bars, and the five race boxes with their
// shots, locks, medals and type icons.
void addCarAndRaceObjects(std::vector<tPlaced>& placed)
{
    const double z = PAGE_DEPTH, front = PAGE_DEPTH - 0.05;
    // The road under the car has no group but stands with the car page.
    auto put = [&](const std::string& name, const std::string& group, const std::string& model, double x, double y,
                   double depth) {
        placed.push_back({name, group, model, x + groupPlace(group.empty() ? "carsel" : group), y, depth});
    };
    char name[32];
    // The car stands in the middle of the picture, in front of the page's captions.
    put("car_on_road", "carsel", "", 0.0, -1.0, 8.0);
    // The road it stands on: the collision model the car rests on, a dark patch under it.
    put("coll_road", "", "coll_road.kmf", 0.0, -1.0, 8.0);
    for (int r = 0; r < 3; ++r) {
        std::snprintf(name, sizeof(name), "carsel_02.%03d", r + 2);
        put(name, "carsel", "", 1.0, -3.0 - 0.5 * r, z);
        for (int c = 0; c < 5; ++c) {
            const int k = r * 5 + c;
            std::snprintf(name, sizeof(name), "minicars.%03d", k);
            put(name, "carsel", "panel.kmf", 1.5 + 0.7 * c, -3.0 - 0.5 * r, z);
            std::snprintf(name, sizeof(name), "minicarslock.%03d", k);
            put(name, "carsel", "marker.kmf", 1.7 + 0.7 * c, -3.0 - 0.5 * r, front);
        }
    }
    for (int c = 0; c < 5; ++c) {
        std::snprintf(name, sizeof(name), "minicarpos.%03d", c);
        put(name, "carsel", "", 1.7 + 0.7 * c, -4.5, z);
    }
    put("minicars_sel", "carsel", "marker.kmf", 1.0, -3.0, front);
    put("minicars_sel.002", "carsel", "marker.kmf", 1.7, -4.5, front);
    for (int i = 1; i <= 5; ++i)
        for (char look : {'a', 'b', 'c'}) {
            std::snprintf(name, sizeof(name), "carsel_10_%d%c", i, look);
            put(name, "carsel", look == 'c' ? "bar.kmf" : "panel.kmf", -5.0 + 0.7 * (i - 1), -4.5, z);
        }
    put("paintsel", "carsel", "marker.kmf", -5.0, -4.5, front);
    for (int i = 1; i <= 3; ++i) {
        std::snprintf(name, sizeof(name), "carsel_04a.%03d", i);
        put(name, "carsel", "marker.kmf", -5.0 + 0.3 * (i - 1), -3.0, z);
    }
    const char* const bars[] = {"carsel_04", "carsel_06", "carsel_08"};
    for (int b = 0; b < 3; ++b)
        for (int i = 0; i < 5; ++i)
            put(std::string(bars[b]) + char('a' + i), "carsel", "bar.kmf", -3.5 + 0.3 * i, -3.0 - 0.5 * b, z);

    const char* const group = "campaing_map_select";
    for (int k = 1; k <= 5; ++k) {
        const double x = -5.0 + 2.2 * (k - 1), y = -3.4;
        std::snprintf(name, sizeof(name), "campaign_back.%03d", k);
        put(name, group, "racebox.kmf", x, y, z);
        std::snprintf(name, sizeof(name), "track_shot.%03d", k);
        put(name, group, "trackshot.kmf", x + 0.1, y + 0.35, front);
        std::snprintf(name, sizeof(name), "camp_lock_%d", k);
        put(name, group, "marker.kmf", x + 0.3, y + 0.6, front - 0.05);
        std::snprintf(name, sizeof(name), "levsel_done.%02d", k);
        put(name, group, "marker.kmf", x + 1.0, y + 0.1, front);
        for (int m = 1; m <= 3; ++m) {
            std::snprintf(name, sizeof(name), "levsel_award_%d.%d", m, k);
            put(name, group, "marker.kmf", x + 1.0, y + 0.1, front);
            std::snprintf(name, sizeof(name), "iii%d_%d", k, m);
            put(name, group, "bar.kmf", x + 1.0, y + 0.6, front);
        }
    }
    put("flippage_mesh", group, "racebox.kmf", 3.0, 0.5, z);
    // The race markers on the campaign world, in a row above the race boxes.
    const char* const markers[] = {"l02p01", "l10p01", "l10p02", "l10p03", "l09p01", "l09p02", "l09p03",
                                   "l08p01", "l08p02", "l08p03", "l05p01", "l05p02", "l05p03", "l06p01",
                                   "l06p02", "l07p01", "l07p02", "l07p03", "l03p01", "l03p02", "l03p03"};
    for (size_t i = 0; i < sizeof(markers) / sizeof(markers[0]); ++i)
        put(markers[i], group, "marker.kmf", -5.0 + 0.5 * double(i), -1.2, front);
    // The trophy rows' medals (one shows, in the row's medal column) and the
    // achievement rows' anchors with their earned marks.
    for (int r = 1; r <= 6; ++r)
        for (char medal : {'a', 'b', 'c'}) {
            std::snprintf(name, sizeof(name), "trophy_icon_%02d%c", r, medal);
            put(name, "trophy", "marker.kmf", TROPHY_ICON, trophyRowY(r - 1), z);
        }
    for (int k = 1; k <= 5; ++k) {
        std::snprintf(name, sizeof(name), "achi_i_%02d", k);
        put(name, "achi", "", -2.0 + 1.0 * (k - 1), -2.5, front);
        std::snprintf(name, sizeof(name), "achi_i_%02dch", k);
        put(name, "achi", "marker.kmf", -1.7 + 1.0 * (k - 1), -2.2, front - 0.05);
    }
    // The unlock pop-up's car and track pictures.
    for (int k = 1; k <= 3; ++k) {
        std::snprintf(name, sizeof(name), "unlocked_car_shot.%03d", k);
        put(name, "unlock", "panel.kmf", -4.0 + 2.5 * (k - 1), 1.0, z);
    }
    for (int row = 0; row < 2; ++row)
        for (int k = 1; k <= 4; ++k) {
            std::snprintf(name, sizeof(name), "unlocked_shot_%s.%03d", row == 0 ? "top" : "bot", k);
            put(name, "unlock", "panel.kmf", -4.0 + 2.0 * (k - 1), -1.0 - 1.0 * row, z);
        }
    for (const char* shot : {"levelshot_02", "levelshot_10", "levelshot_09", "levelshot_08", "levelshot_05",
                             "levelshot_06", "levelshot_07", "levelshot_03"})
        put(shot, group, "panel.kmf", 5.5, 3.0, z);
}

// The page objects the menu shows and hides by its own rules rather than by
// the description: the plates behind the main page's captions (which fade
// in as the menu comes up) and behind the car page's captions (free play
// only), the lobby's left and right marks of each race setting (the host
// steps them), the server list's choice marks and its scroll arrows, and the
// up and down arrows beside the selected item. Placed by the anchors laid
// out before them.
void addRuleObjects(std::vector<tPlaced>& placed)
{
    auto anchor = [&](const std::string& name) -> const tPlaced* {
        for (const tPlaced& p : placed)
            if (p.name == name) return &p;
        return nullptr;
    };
    std::vector<tPlaced> added;
    // The plates stand a little behind their page's captions.
    const double behind = PAGE_DEPTH + 0.2;
    const double main = groupPlace("mainmenu"), car = groupPlace("carsel");
    added.push_back({"menubackplane.065", "mainmenu", "menubackplane.065.kmf", main - 5.25, 1.25, behind});
    added.push_back({"menubackplane.066", "mainmenu", "menubackplane.066.kmf", main - 5.25, 1.25, behind - 0.05});
    added.push_back({"menubackplane.082", "carsel", "menubackplane.082.kmf", car - 5.25, 1.75, behind});
    char name[32];
    // A setting's marks sit either side of its value, centred on its letters.
    for (int row = 1; row <= 7; ++row) {
        std::snprintf(name, sizeof(name), "lobby_%02db", row);
        const tPlaced* value = anchor(name);
        if (!value) continue;
        std::snprintf(name, sizeof(name), "lobby_l.%03d", row);
        added.push_back({name, "lobby", "icon.001s.kmf", value->x - 0.15, value->y - 0.12, value->z, 0.8});
        std::snprintf(name, sizeof(name), "lobby_r.%03d", row);
        added.push_back({name, "lobby", "icon.000s.kmf", value->x + 4.6, value->y - 0.12, value->z, 0.8});
    }
    for (int row = 0; row < 6; ++row) {
        std::snprintf(name, sizeof(name), "server_%d", row);
        const tPlaced* server = anchor(name);
        if (!server) continue;
        std::snprintf(name, sizeof(name), "multichbox.%03d", row);
        added.push_back({name, "multiplayer", "marker.kmf", server->x - 0.25, server->y, server->z - 0.05});
        if (row == 0)
            added.push_back(
                {"multiplayer_up", "multiplayer", "multiplayer_up.kmf", server->x + 2.0, server->y + 0.35, server->z});
        if (row == 5)
            added.push_back({"multiplayer_down", "multiplayer", "multiplayer_down.kmf", server->x + 2.0,
                             server->y - 0.35, server->z});
    }
    added.push_back({"icon.001s_u", "icons", "icon.001s_u.kmf", 0.0, 3.5, PAGE_DEPTH});
    added.push_back({"icon.000s_d", "icons", "icon.000s_d.kmf", 0.0, -3.5, PAGE_DEPTH});
    placed.insert(placed.end(), added.begin(), added.end());
}

// The models of the objects above and the plates' colours.
bool writeRuleObjectModels(cOutput& out, const std::string& material)
{
    bool ok = true;
    auto flat = [&](const std::string& file, const std::string& colour, tVec3 a, tVec3 b, tVec3 c, tVec3 d) {
        cMesh mesh;
        mesh.quad("/" + material + "/" + colour, a, b, c, d);
        mesh.quad("/" + material + "/" + colour, d, c, b, a);
        ok &= out.write(std::string("objects") + MENU_SET + "/" + file, kmfText(mesh));
    };
    // The main page's plate runs down its column of eight captions, its edge
    // a lighter band at the left; the car page's behind its four settings.
    flat("menubackplane.065.kmf", "plate", {-0.4, -2.15, 0}, {3.3, -2.15, 0}, {3.3, 2.15, 0}, {-0.4, 2.15, 0});
    flat("menubackplane.066.kmf", "plate_edge", {-0.55, -2.15, 0}, {-0.4, -2.15, 0}, {-0.4, 2.15, 0}, {-0.55, 2.15, 0});
    flat("menubackplane.082.kmf", "plate", {-0.4, -1.05, 0}, {2.4, -1.05, 0}, {2.4, 1.05, 0}, {-0.4, 1.05, 0});
    // Arrows pointing up and down, the size of the left and right ones.
    flat("icon.001s_u.kmf", "arrow", {-0.2, 0.0, 0}, {0.2, 0.0, 0}, {0.0, 0.3, 0}, {-0.2, 0.0, 0});
    flat("icon.000s_d.kmf", "arrow", {-0.2, 0.0, 0}, {0.0, -0.3, 0}, {0.2, 0.0, 0}, {-0.2, 0.0, 0});
    flat("multiplayer_up.kmf", "arrow", {-0.15, -0.1, 0}, {0.15, -0.1, 0}, {0.0, 0.15, 0}, {-0.15, -0.1, 0});
    flat("multiplayer_down.kmf", "arrow", {-0.15, 0.1, 0}, {0.0, -0.15, 0}, {0.15, 0.1, 0}, {-0.15, 0.1, 0});
    ok &= writeMaterial(out, material + "/plate", "racing menu: the plate behind a page's captions", {0.05, 0.07, 0.15},
                        true);
    ok &= writeMaterial(out, material + "/plate_edge", "racing menu: the lit edge of a page's plate",
                        {0.25, 0.42, 0.75}, true);
    return ok;
}

// The campaign race boxes' pictures of their tracks, cells of one picture
// the menu picks by the race's picture number (a cell is 0.2378 by 0.1001 of
// it): the road seen from above in grey on the fields, the start line
// marked. Cell 0 is the flat oval, cell 1 the chicane circuit.
constexpr double SHOT_CELL_U = TRACK_SHOT_CELL_U, SHOT_CELL_V = TRACK_SHOT_CELL_V;
constexpr int SHOTS_SIZE = 512;
constexpr double SHOT_W = 1.2, SHOT_H = 0.6; // the picture's size in the box, menu units

double distanceToLine(double x, double z, const std::vector<tVec3>& line)
{
    double best = 1e9;
    for (size_t i = 0; i < line.size(); ++i) {
        const tVec3 a = line[i], b = line[(i + 1) % line.size()];
        const double dx = b.x - a.x, dz = b.z - a.z, l2 = dx * dx + dz * dz;
        const double t = l2 > 0.0 ? std::clamp(((x - a.x) * dx + (z - a.z) * dz) / l2, 0.0, 1.0) : 0.0;
        best = std::min(best, std::hypot(x - a.x - dx * t, z - a.z - dz * t));
    }
    return best;
}

std::string trackShotsPicture()
{
    std::vector<tRgb> pixels(size_t(SHOTS_SIZE) * SHOTS_SIZE, tRgb{0.1, 0.12, 0.16});
    const std::vector<tVec3> chicane = chicaneCircuitLine();
    struct tTrack {
        double minX, maxX, minZ, maxZ;
        // How far a place of the ground is inside the road (> 0 on it), and whether it is on the start line.
        std::function<double(double, double)> road;
        std::function<bool(double, double)> start;
    };
    double cx0 = 1e9, cx1 = -1e9, cz0 = 1e9, cz1 = -1e9;
    for (const tVec3& p : chicane)
        cx0 = std::min(cx0, p.x), cx1 = std::max(cx1, p.x), cz0 = std::min(cz0, p.z), cz1 = std::max(cz1, p.z);
    const tVec3 start = chicane.front(), next = chicane[1];
    const tTrack tracks[2] = {
        // The oval: inside the barriers' octagon, outside the island.
        {-80, 80, -50, 50,
         [](double x, double z) {
             const double outside =
                 std::min({80.0 - std::fabs(x), 50.0 - std::fabs(z), 100.0 - std::fabs(x) - std::fabs(z)});
             const double island = std::max(std::fabs(x) - 40.0, std::fabs(z) - 10.0);
             return std::min(outside, island);
         },
         [](double x, double z) { return std::fabs(x) < 1.5 && z < -10.0; }},
        {cx0 - 8, cx1 + 8, cz0 - 8, cz1 + 8,
         [&](double x, double z) { return CHICANE_HALF_ROAD - distanceToLine(x, z, chicane); },
         [&](double x, double z) {
             const double fx = next.x - start.x, fz = next.z - start.z, l = std::hypot(fx, fz);
             return std::fabs(((x - start.x) * fx + (z - start.z) * fz) / l) < 1.5 &&
                    std::hypot(x - start.x, z - start.z) < CHICANE_HALF_ROAD + 1.0;
         }},
    };
    const int cellW = int(SHOT_CELL_U * SHOTS_SIZE), cellH = int(SHOT_CELL_V * SHOTS_SIZE);
    for (int k = 0; k < 2; ++k) {
        const tTrack& t = tracks[k];
        const int ox = int(std::ceil((k % 4) * SHOT_CELL_U * SHOTS_SIZE)),
                  oy = int(std::ceil((k / 4) * SHOT_CELL_V * SHOTS_SIZE));
        // Metres a menu unit, the same both ways, so the track keeps its shape in the box.
        const double scale = std::max((t.maxX - t.minX) / (SHOT_W * 0.9), (t.maxZ - t.minZ) / (SHOT_H * 0.9));
        const double midX = (t.minX + t.maxX) * 0.5, midZ = (t.minZ + t.maxZ) * 0.5;
        for (int py = 0; py < cellH; ++py)
            for (int px = 0; px < cellW; ++px) {
                const double x = midX + ((px + 0.5) / cellW - 0.5) * SHOT_W * scale;
                const double z = midZ - ((py + 0.5) / cellH - 0.5) * SHOT_H * scale;
                const double n = lattice(px + ox, py + oy, 121);
                tRgb c{0.18 + 0.05 * n, 0.36 + 0.08 * n, 0.14};
                const double in = t.road(x, z);
                if (in > 0.0) {
                    const bool edge = in < scale * 0.012;
                    c = edge ? tRgb{0.95, 0.95, 0.95} : tRgb{0.42, 0.42, 0.45};
                    if (t.start(x, z)) c = (px + py) % 2 ? tRgb{0.95, 0.95, 0.95} : tRgb{0.05, 0.05, 0.05};
                }
                pixels[size_t(oy + py) * SHOTS_SIZE + ox + px] = c;
            }
    }
    return colourTga(SHOTS_SIZE, SHOTS_SIZE, pixels);
}

// The picture behind the pages: a circuit at night seen from the paddock,
// tiling along the row of pages. Stars over a deep blue sky that glows
// towards the horizon, the dark stands and roofs of the circuit with their
// lit windows, and floodlight masts whose lamps light the haze; kept dark
// so that the captions read over it. v runs from the top (0) down.
tRgb nightCircuit(double u, double v)
{
    const double horizon = 0.52;
    const double t = std::min(1.0, v / horizon);
    tRgb c{0.03 + 0.25 * t * t * t, 0.04 + 0.1 * t * t, 0.12 + 0.2 * t};
    // Stars, thinning towards the glow.
    const int sx = int(u * 1024), sy = int(v * 256);
    if (v < 0.4 && lattice(sx, sy, 111) > 0.996) {
        const double b = 0.5 + 0.5 * lattice(sx, sy, 112);
        c = {c.r + b * 0.8, c.g + b * 0.8, c.b + b * 0.7};
    }
    // The floodlights: masts every eighth of the picture, their lamps' glow.
    for (int k = 0; k < 8; ++k) {
        const double mx = (k + 0.5) / 8.0 + 0.02 * (lattice(k, 0, 113) - 0.5);
        const double lampV = 0.3 + 0.03 * lattice(k, 1, 113);
        double dx = std::fabs(u - mx);
        dx = std::min(dx, 1.0 - dx);
        const double d = std::hypot(dx * 4.0, (v - lampV) * 1.0);
        const double glow = 0.35 * std::exp(-d * d * 900.0) + 0.12 * std::exp(-d * d * 60.0);
        c = {c.r + glow, c.g + glow * 0.95, c.b + glow * 0.8};
        if (dx < 0.0016 && v > lampV && v < horizon) c = {0.02, 0.02, 0.04};
        if (dx < 0.006 && std::fabs(v - lampV) < 0.008) c = {1.0, 0.97, 0.85};
    }
    // The stands' and pits' skyline: blocks of different heights with roofs.
    const int block = int(u * 24.0);
    const double top = horizon - 0.04 - 0.1 * lattice(block, 2, 114);
    if (v > horizon + 0.06) return {0.04, 0.045, 0.07}; // the paddock's dark ground
    if (v > top) {
        const double wx = u * 24.0 * 10.0, wy = (v - top) * 256.0 / 4.0;
        const bool window = std::fmod(wx, 1.0) > 0.4 && std::fmod(wy, 1.0) > 0.5 && v > top + 0.015 &&
                            lattice(int(wx), int(wy), 115) > 0.55;
        c = window ? tRgb{0.9, 0.75, 0.4} : tRgb{0.03, 0.035, 0.06};
    }
    return c;
}

bool writeMenuLevel(cOutput& out, const std::string& menuFile)
{
    bool ok = true;
    const std::vector<tPageLayout> pages = readPages(menuFile);
    if (pages.empty()) {
        std::fprintf(stderr, "datagen: the racing menu description <%s> names no pages\n", menuFile.c_str());
        return false;
    }
    std::set<std::string> taken;
    std::vector<tPlaced> placed;
    for (const tPageLayout& page : pages) layOut(page, taken, placed);
    addCarAndRaceObjects(placed);
    // The credits' twenty lines roll up a window in front of the credits
    // camera, their letters at a third of a caption's size: the roll moves
    // them by 0.111 a line, so they stand that far apart, near the camera so
    // that they read.
    for (tPlaced& p : placed) {
        int slot = 0;
        char tail = 0;
        if (std::sscanf(p.name.c_str(), "credits_%2d%c", &slot, &tail) != 1 || slot < 1) continue;
        p.x = groupPlace("credits"), p.y = 1.1 - 0.111 * (slot - 1), p.z = 3.0, p.scale = 0.3;
    }
    // Marks left of a row that the pages show or hide by name: the audio
    // page's highlight of the chosen music track, and the lobby's kick mark
    // beside each joined player.
    const struct {
        const char* row;
        const char* mark;
        int first;
    } marks[] = {{"musicTrack_%d%c", "audio_%02da", 6}, {"lobby_name_%d%c", "lobby_kick.%03d", 1}};
    std::vector<tPlaced> highlights;
    for (const tPlaced& p : placed)
        for (const auto& m : marks) {
            int row = 0;
            char tail = 0;
            if (std::sscanf(p.name.c_str(), m.row, &row, &tail) != 1 || row < 0 || row > 4) continue;
            char name[24];
            std::snprintf(name, sizeof(name), m.mark, row + m.first);
            highlights.push_back({name, p.group, "marker.kmf", p.x - 0.3, p.y, PAGE_DEPTH - 0.05});
        }
    placed.insert(placed.end(), highlights.begin(), highlights.end());
    // The arrows that mark the selected item, and the backdrop behind every page.
    placed.push_back({"icon.001s", "icons", "icon.001s.kmf", -6.0, 0.0, PAGE_DEPTH});
    placed.push_back({"icon.000s", "icons", "icon.000s.kmf", 6.0, 0.0, PAGE_DEPTH});
    placed.push_back({"icon.002s", "icons", "icon.002s.kmf", 0.0, -3.5, PAGE_DEPTH});
    placed.push_back({"menu_backdrop", "", "backdrop.kmf", 0.0, 0.0, 3.0 * PAGE_DEPTH});
    placed.push_back({"menu_floor", "", "floor.kmf", 0.0, -7.0, 3.0 * PAGE_DEPTH - 0.5});
    addRuleObjects(placed);
    // Anchors sharing a beginning are looked up by it: the shorter names go first.
    std::stable_sort(placed.begin(), placed.end(),
                     [](const tPlaced& a, const tPlaced& b) { return a.name.size() < b.name.size(); });

    std::string level = levelHead("The racing menu's scene: one group per page with the anchors of its labels and "
                                  "the panels of its other items; written from menu.xml.",
                                  "racing menu");
    level += "\t<cameras>\n";
    for (const char* group : GROUPS)
        level += camera(std::string("menucam_") + group) + camera(std::string("ccam_") + group + "_t1");
    for (const char* name : CAMERAS)
        if (level.find("name=\"" + std::string(name) + "\"") == std::string::npos) level += camera(name);
    level += mapCameras();
    level += "\t</cameras>\n\t<instances>\n";
    uint32_t iid = 1;
    level += instances(placed, iid);
    level += "\t</instances>\n</level>\n";
    ok &= out.write("levels/menu/menu.klf", level);

    const std::string material = std::string(MENU_SET).substr(1);
    auto flat = [&](const std::string& file, const std::string& colour, tVec3 a, tVec3 b, tVec3 c, tVec3 d) {
        cMesh mesh;
        mesh.quad("/" + material + "/" + colour, a, b, c, d);
        mesh.quad("/" + material + "/" + colour, d, c, b, a);
        ok &= out.write(std::string("objects") + MENU_SET + "/" + file, kmfText(mesh));
    };
    flat("panel.kmf", "panel", {0, -0.05, 0}, {0.6, -0.05, 0}, {0.6, 0.35, 0}, {0, 0.35, 0});
    flat("icon.001s.kmf", "arrow", {-0.3, 0.15, 0}, {0.0, -0.05, 0}, {0.0, 0.35, 0}, {-0.3, 0.15, 0});
    flat("icon.000s.kmf", "arrow", {0.3, 0.15, 0}, {0.0, 0.35, 0}, {0.0, -0.05, 0}, {0.3, 0.15, 0});
    flat("icon.002s.kmf", "arrow", {-0.15, 0.0, 0}, {0.15, 0.0, 0}, {0.0, 0.3, 0}, {-0.15, 0.0, 0});
    flat("coll_road.kmf", "coll_road", {-3, 0, -4}, {3, 0, -4}, {3, 0, 4}, {-3, 0, 4});
    flat("marker.kmf", "arrow", {-0.1, -0.1, 0}, {0.1, -0.1, 0}, {0.1, 0.1, 0}, {-0.1, 0.1, 0});
    flat("bar.kmf", "panel", {-0.1, -0.1, 0}, {0.1, -0.1, 0}, {0.1, 0.1, 0}, {-0.1, 0.1, 0});
    flat("racebox.kmf", "panel", {0, -0.2, 0}, {1.9, -0.2, 0}, {1.9, 1.0, 0}, {0, 1.0, 0});
    ok &= writeRuleObjectModels(out, material);
    // The backdrop and the floor run behind the whole row of cameras.
    const double end = groupPlace(GROUPS[sizeof(GROUPS) / sizeof(GROUPS[0]) - 1]) + 40.0;
    {
        // The picture repeats every 48 m along the row, two pages' width.
        cMesh backdrop;
        const tVec3 a{-40, -25, 0}, b{end, -25, 0}, c{end, 25, 0}, d{-40, 25, 0};
        const double u0 = -40.0 / 48.0, u1 = end / 48.0;
        backdrop.twoSidedQuad("/" + material + "/backdrop", a, b, c, d, {{u0, 1.0}, {u1, 1.0}, {u1, 0.0}, {u0, 0.0}});
        ok &= out.write(std::string("objects") + MENU_SET + "/backdrop.kmf", kmfText(backdrop));
        ok &= out.write("textures/menu/backdrop.tga", texture(1024, 256, nightCircuit));
    }
    {
        // A race box's track picture: the first cell of the track pictures,
        // which the menu moves to the race's own cell.
        cMesh shot;
        const std::string m = "/" + material + "/trackshot";
        shot.quad(m, {0, -0.05, 0}, {SHOT_W, -0.05, 0}, {SHOT_W, SHOT_H - 0.05, 0}, {0, SHOT_H - 0.05, 0},
                  {{0.0, SHOT_CELL_V}, {SHOT_CELL_U, SHOT_CELL_V}, {SHOT_CELL_U, 0.0}, {0.0, 0.0}});
        shot.quad(m, {0, SHOT_H - 0.05, 0}, {SHOT_W, SHOT_H - 0.05, 0}, {SHOT_W, -0.05, 0}, {0, -0.05, 0},
                  {{0.0, 0.0}, {SHOT_CELL_U, 0.0}, {SHOT_CELL_U, SHOT_CELL_V}, {0.0, SHOT_CELL_V}});
        ok &= out.write(std::string("objects") + MENU_SET + "/trackshot.kmf", kmfText(shot));
        ok &= out.write(std::string("textures") + TRACK_SHOTS_TEXTURE, trackShotsPicture());
        ok &= writeTexturedMaterial(out, material + "/trackshot", "racing menu: a race box's picture of its track",
                                    {1.0, 1.0, 1.0}, TRACK_SHOTS_TEXTURE, "hud");
    }
    flat("floor.kmf", "floor", {-40, -6, 0}, {end, -6, 0}, {end, 6, 0}, {-40, 6, 0});
    ok &= writeMaterial(out, material + "/panel", "racing menu: an item without a caption", {0.35, 0.4, 0.5}, true);
    ok &= writeMaterial(out, material + "/coll_road", "racing menu: the road under the menu car",
                        {0.5, 0.5, 0.5});
    ok &= writeMaterial(out, material + "/arrow", "racing menu: the arrows beside the selected item", {1.0, 0.62, 0.1},
                        true);
    ok &= writeTexturedMaterial(out, material + "/backdrop", "racing menu: a circuit at night behind the pages",
                                {1.0, 1.0, 1.0}, "/menu/backdrop.tga", "loading");
    ok &=
        writeMaterial(out, material + "/floor", "racing menu: the dark band under the pages", {0.12, 0.14, 0.24}, true);
    // The label colours the description names (a label's material "x" is "custom/x").
    ok &= writeMaterial(out, "custom/menu_text", "racing menu: a caption", {0.85, 0.87, 0.92});
    ok &= writeMaterial(out, "custom/minimap", "racing menu: a race marker on the campaign world", {0.2, 0.6, 1.0});
    ok &= writeMaterial(out, "custom/minimap_selected", "racing menu: the selected race marker's blink",
                        {1.0, 0.9, 0.2});
    ok &= writeMaterial(out, "custom/menu_selected", "racing menu: the selected item's caption", {1.0, 0.62, 0.1});
    return ok;
}

} // namespace

std::vector<int> menuLetterCodes()
{
    std::vector<int> codes;
    for (const tGlyph& glyph : GLYPHS) {
        codes.push_back(int(glyph.code));
        if (glyph.code >= 'A' && glyph.code <= 'Z') codes.push_back(int(glyph.code - 'A' + 'a'));
    }
    return codes;
}

std::string menuLetterModel(int code, double pixel, const std::string& material)
{
    const bool small = code >= 'a' && code <= 'z';
    const char wanted = small ? char(code - 'a' + 'A') : char(code);
    for (const tGlyph& glyph : GLYPHS)
        if (glyph.code == wanted) return glyphModel(glyph, small ? pixel * SMALL / PIXEL : pixel, material);
    return {};
}

double menuLetterAdvance(int code, double pixel)
{
    return ADVANCE * (code >= 'a' && code <= 'z' ? pixel * SMALL / PIXEL : pixel);
}

bool generateRacingMenuLevel(cOutput& out, const std::string& menuFile)
{
    bool ok = writeFont(out);
    ok &= writeMenuLevel(out, menuFile);
    return ok;
}

} // namespace datagen
