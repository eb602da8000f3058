// The castle game's menu: the menu description with its pages, the one
// menu level they stand in (flat coloured panels, buttons and the campaign
// map with its seventeen territories and the tutorial), the territory outlines
// and the menu settings. Pages are laid out in layout pixels with y down, as
// the castle game draws; the level stands with y upwards, as the castle
// camera shows it, and the territory outlines with it.
#include <cstdio>
#include <string>
#include <vector>

#include "mesh.h"
#include "output.h"
#include "parts.h"

namespace datagen {
namespace {

// Both forms of this path are used: with its slash after "objects", as the set attribute and in
// the models' material names, and without it (substr(1)) for the material files. Dropping the
// slash here would join it to "objects" and cost the material path its first letter.
const char* const SET = "/tarmol2menu";
// Mirrors rows in up(), which is its own inverse: row 153 becomes height 647, and up(647) is 153
// again. The backdrop panel is 800 tall around row 400, so both depend on the same height.
constexpr double LAYOUT_HEIGHT = 800;

// A layout row (y down) as a height in the menu level (y up).
double up(double y) { return LAYOUT_HEIGHT - y; }
// The castle font the captions and page texts are written in, and how many
// text units its line is tall (as the font generator makes it): a caption's
// locator scales it to its line height in layout pixels.
const char* const FONT = "Otari-Bold_menu";
// A locator's scale is divided by this when the level is written: a caption 26 layout pixels tall
// gets 26 / 60, about 0.433.
constexpr double FONT_LINE_UNITS = 60;

// Depths, nearer the smaller: a page's captions stand just before its
// buttons, and a message box, shown over the page that opened it, stands
// with its buttons and captions before every page's own.
constexpr double CAPTION_Z = 110, BUTTON_Z = 120, BOX_Z = 100, BOX_BUTTON_Z = 95, BOX_CAPTION_Z = 90;

// One flat rectangle, kept in layout pixels until the level is written at the end; only then is y
// turned upwards.
struct tPanel {
    // The name is both the instance's name and its model's file name, so it has to be unique over
    // all pages, not just within one. The group is the id of the page it belongs to, or empty for
    // none. The colour must be a name from COLOURS, because it is turned into a material path
    // without a lookup.
    std::string name, group, colour;
    // x and y are the centre, not a corner; w and h are full sizes.
    double x, y, w, h, z;
};

// Where a caption stands; `scale` is its line height in layout pixels.
struct tLocator {
    // An item or label finds its locator by this name; button captions use the item's object name
    // plus "_text".
    std::string name, group;
    double x, y, z, scale;
};

// Collects what the pages need in the level while they are described. Panels and locators reach
// the disk only after the last page, but an outline's file is written at once and just its id is
// remembered here.
struct tBuilder {
    std::vector<tPanel> panels;
    std::vector<tLocator> locators;
    // Each entry becomes the file "graph_<entry>.kgf" and the instance "graph.<entry>". Besides
    // the padded territory ids, the castle page adds its part names with ".0000" here.
    std::vector<std::string> graphs; // territory ids with an outline
    void panel(const std::string& name, const std::string& group, const std::string& colour, double x, double y,
               double w, double h, double z)
    {
        panels.push_back({name, group, colour, x, y, w, h, z});
    }
    // The scale comes before the depth, so a caption in a message box has to spell out 26.0 to be
    // able to pass BOX_CAPTION_Z.
    void locator(const std::string& name, const std::string& group, double x, double y, double scale = 26.0,
                 double z = CAPTION_Z)
    {
        // tLocator holds z before scale, the reverse of the parameters. Both are doubles, so a
        // swap would compile and give captions of the wrong size and depth.
        locators.push_back({name, group, x, y, z, scale});
    }
};

// The name is what tPanel::colour refers to and the material's file name; the comment is passed on
// as the material's description.
struct tColourRow {
    const char* name;
    tColour colour;
    const char* comment;
};

// The last step of the generator writes one material for each row. A panel in a colour without a
// row would refer to a material that is not written here.
const tColourRow COLOURS[] = {
    {"backdrop", {0.12, 0.16, 0.30}, "the sky behind every menu page"},
    {"parchment", {0.86, 0.78, 0.58}, "page panels"},
    {"button", {0.55, 0.33, 0.12}, "buttons"},
    {"land", {0.42, 0.55, 0.30}, "a territory of the map not conquered yet"},
    {"conquered", {0.85, 0.15, 0.12}, "a conquered territory"},
    {"glow", {1.0, 0.95, 0.55}, "the glow of the chosen territory"},
    {"halberd", {0.20, 0.20, 0.22}, "the marker of a playable territory"},
    {"crown", {1.0, 0.84, 0.0}, "the crown of a perfect castle"},
    {"sea", {0.16, 0.36, 0.62}, "the sea of the map"},
    {"cloud", {0.95, 0.95, 0.98}, "clouds"},
    {"leaf", {0.25, 0.60, 0.20}, "the leaf beside the selected entry"},
    {"icon", {0.80, 0.55, 0.95}, "an earned achievement"},
    {"grey", {0.45, 0.45, 0.45}, "locks and greyed parts"},
    {"bird", {0.62, 0.18, 0.42}, "the bird in the main menu's scenery"},
    {"note", {0.98, 0.93, 0.80}, "the note the bird shows"},
};

// One frame at time 0 with a position already in level space (y up). A scale of 0 stands for "none
// given" and leaves the matrix out, as for panels, whose models already have their full size.
std::string placement(double x, double y, double z, double scale = 0.0)
{
    std::string text = "\t\t\t<frame time=\"0\">\n\t\t\t\t<position x=\"" + number(x) + "\" y=\"" + number(y) + "\" z=\"" +
                       number(z) + "\" />\n";
    // Only the first two diagonal entries carry the scale and the third stays 1, so a caption
    // shrinks in x and y but not in depth. A locator of 20 layout pixels writes 0.333 for both.
    if (scale != 0.0)
        text += "\t\t\t\t<rotation _11=\"" + number(scale) + "\" _12=\"0\" _13=\"0\" _21=\"0\" _22=\"" + number(scale) +
                "\" _23=\"0\" _31=\"0\" _32=\"0\" _33=\"1\" />\n";
    return text + "\t\t\t</frame>\n";
}

// The rectangle is built round its own origin and the instance's position moves it into place. A
// button of 260 by 44 has corners from (-130, -22) to (130, 22).
std::string quadModel(const tPanel& p)
{
    cMesh mesh;
    const double hw = p.w / 2.0, hh = p.h / 2.0;
    // The corners run anticlockwise with y up, starting at the lower left. The material name keeps
    // the leading slash, while its file is written under the same path without it.
    mesh.quad(std::string(SET) + "/" + p.colour, {-hw, -hh, 0}, {hw, -hh, 0}, {hw, hh, 0}, {-hw, hh, 0});
    return kmfText(mesh);
}

// Takes the centre in level space, so callers pass up(y). The points are absolute, as the graph's
// instance has no position of its own: territory 0 at (345, 153) gives x from 320 to 370 and y
// from 629 to 665.
std::string ringGraph(double x, double y, double w, double h)
{
    // px and py are read in pairs by index and walk round the rectangle; another order would make
    // the edges cross.
    const double px[4] = {x - w / 2, x + w / 2, x + w / 2, x - w / 2};
    const double py[4] = {y - h / 2, y - h / 2, y + h / 2, y + h / 2};
    std::string text = "<?xml version=\"1.0\"?>\n<!-- A territory's outline: one closed ring. -->\n<graph>\n\t<points>\n";
    for (int i = 0; i < 4; ++i)
        text += "\t\t<point id=\"" + std::to_string(i) + "\">\n\t\t\t<position x=\"" + number(px[i]) + "\" y=\"" +
                number(py[i]) + "\" z=\"0\" />\n\t\t</point>\n";
    text += "\t</points>\n\t<edges>\n";
    // The remainder closes the ring: the edges are 0-1, 1-2, 2-3 and 3-0.
    for (int i = 0; i < 4; ++i)
        text += "\t\t<edge start=\"" + std::to_string(i) + "\" end=\"" + std::to_string((i + 1) % 4) + "\" />\n";
    return text + "\t</edges>\n</graph>\n";
}

// Where the map's territories lie (the cursor targets of the territory buttons).
const double TERRITORY_AT[18][2] = {{345, 153}, {487, 204}, {299, 269}, {155, 356},  {215, 416}, {289, 481},
                                    {260, 568}, {317, 626}, {460, 537}, {512, 322},  {568, 464}, {832, 453},
                                    {698, 362}, {917, 519}, {906, 334}, {1069, 369}, {1088, 630}, {647, 112}};
// How many crowns a territory gets on the map. It has one entry fewer than TERRITORY_AT, whose
// last row is the tutorial, so it must not be read with index 17.
const int CASTLES[17] = {1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 3, 1};
// Shared by the land, its conquered cover and the outline, so that the visible panel and the ring
// agree.
constexpr double TERRITORY_W = 50, TERRITORY_H = 36;

// One page: its items and labels as menu XML.
struct tPage {
    // The id is also the group of the page's panels and locators. An empty script leaves the
    // attribute out. Extra is raw attribute text that xml() appends as it stands, so it would need
    // a leading space; addPage leaves it empty.
    std::string id, script, extra;
    // Grows in the order in which item() and label() are called, and that order is the one in the
    // page file.
    std::string body;
    // The attributes are pasted directly behind the object's closing quote, so they must start
    // with a space. Nothing is escaped: values inside them use single quotes, since a double quote
    // would end the attribute.
    void item(const std::string& id, const std::string& object, const std::string& attributes,
              const std::string& label = "", const std::string& labelObject = "")
    {
        body += "\t<item id=\"" + id + "\"" + (object.empty() ? "" : " object=\"" + object + "\"") + attributes + ">";
        // Without a labelObject the caption is placed at the object's name plus "_text", and a
        // locator of that name has to be added to the builder. An item without a label closes on
        // its own line and needs no locator.
        if (!label.empty())
            body += "\n\t\t<label font=\"" + std::string(FONT) + "\" object=\"" + (labelObject.empty() ? object + "_text" : labelObject) +
                    "\" align=\"center\" colorR=\"0.235294\" colorG=\"0.094118\" colorB=\"0.007843\">" + label +
                    "</label>\n\t";
        body += "</item>\n";
    }
    // A text outside any item. Its object is a locator's name used as given, with no "_text"
    // added, and the id is written only when there is one.
    void label(const std::string& object, const std::string& text, const std::string& id = "")
    {
        body += "\t<label font=\"" + std::string(FONT) + "\" object=\"" + object + "\"" + (id.empty() ? "" : " id=\"" + id + "\"") +
                " align=\"center\" colorR=\"0.235294\" colorG=\"0.094118\" colorB=\"0.007843\">" + text + "</label>\n";
    }
    std::string xml() const
    {
        // groupName repeats the page id, which ties the page to the level instances carrying that
        // group. The source is the level file written near the end of generateTarmol2Menu; the two
        // paths have to stay equal.
        return "<?xml version=\"1.0\"?>\n<page id=\"" + id + "\" source=\"levels/tarmol2menu/menu.klf\" groupName=\"" + id +
               "\"" + (script.empty() ? "" : " script=\"" + script + "\"") + extra + ">\n" + body + "</page>\n";
    }
};

// A button: its panel, the locator of its caption and the item.
void button(tBuilder& b, tPage& page, const std::string& id, double x, double y, const std::string& attributes,
            const std::string& caption, double w = 260, double h = 44, double z = BUTTON_Z)
{
    // The one id names the panel, the item and, with "_text", the locator. Because the panel name
    // must be unique over the whole menu, so must a button's id, hence prefixes such as
    // "settings_" and "deleteProfile_".
    b.panel(id, page.id, "button", x, y, w, h, z);
    // The caption's depth follows from the button's: exactly BUTTON_Z gives 110, any other value
    // gives the message box depth of 90. A button at a new depth in front of 90 would therefore
    // hide its own caption.
    b.locator(id + "_text", page.id, x, y, 26.0, z == BUTTON_Z ? CAPTION_Z : BOX_CAPTION_Z);
    page.item(id, id, attributes, caption);
}

// A button of a message box.
void boxButton(tBuilder& b, tPage& page, const std::string& id, double x, double y, const std::string& attributes,
               const std::string& caption, double w = 160)
{
    // At the default width, two buttons at x 540 and 740 cover 460 to 620 and 660 to 820, leaving
    // 40 pixels between them and fitting the 480 wide box panel.
    button(b, page, id, x, y, attributes, caption, w, 44, BOX_BUTTON_Z);
}

} // namespace

// First describes every page into the builder and the page list, then writes the page files, the
// menu, the models and level, the materials and the settings. A failed write clears the result but
// does not stop the rest, since &= on a bool still evaluates its right side. The result is true
// only if every write succeeded.
bool generateTarmol2Menu(cOutput& out)
{
    bool ok = true;
    tBuilder b;
    std::vector<tPage> pages;
    // The returned reference points into the vector and the next call may move its contents. Each
    // page is therefore filled inside its own block and its reference is not used after another
    // addPage.
    auto addPage = [&](const std::string& id, const std::string& script) -> tPage& {
        // The values follow tPage's field order: id, script, extra, body.
        pages.push_back(tPage{id, script, "", ""});
        return pages.back();
    };
    // With no group it belongs to no page and serves them all. Its depth of 195 is behind every
    // other panel, the farthest of which are the clouds at 180.
    b.panel("menu_background", "", "backdrop", 640, 400, 1280, 800, 195);

    // Main menu.
    {
        // Passing p.id as the group below is what makes a panel or locator part of this page.
        tPage& p = addPage("main_menu", "tarmol2MenuMainMenuPageScript");
        b.panel("main_panel", p.id, "parchment", 640, 420, 420, 520, 150);
        b.locator("main_greeting", p.id, 640, 210);
        p.label("main_greeting", "GREETING");
        // The play button has two looks, new game and continue, each with a glow one step nearer.
        // All four panels share one place and size, so a change to one position has to be made in
        // all of them.
        b.panel("menu_newGame", p.id, "button", 640, 290, 260, 44, 118);
        b.panel("menu_newGameOver", p.id, "glow", 640, 290, 260, 44, 117);
        b.panel("menu_continueGame", p.id, "button", 640, 290, 260, 44, 118);
        b.panel("menu_continueGameOver", p.id, "glow", 640, 290, 260, 44, 117);
        // Built by hand rather than with button(), because one caption serves both looks and is
        // named after the item, not after a panel.
        b.locator("button_new_game_text", p.id, 640, 290);
        // The locator is named explicitly: the default would be "menu_newGame_text", which does
        // not exist.
        p.item("button_new_game", "menu_newGame", " script=\"tarmol2MenuNewGameButtonScript\" initItem onClick=\"onClick()\"",
               "MENU_PLAY", "button_new_game_text");
        button(b, p, "button_highscores", 640, 350, " onClick=\"setPage('highscores')\"", "MENU_HIGHSCORES");
        button(b, p, "button_achievements", 640, 410, " onClick=\"setPage('achievements')\"", "MENU_ACHIEVEMENTS");
        button(b, p, "button_options", 640, 470, " onClick=\"setPage('options')\"", "MENU_OPTIONS");
        button(b, p, "button_profiles", 640, 530, " onClick=\"setPage('profiles')\"", "MENU_PROFILES");
        button(b, p, "button_exit", 640, 590, " backItem onClick=\"exit()\"", "MENU_EXIT");
        // The bird sits right of the panel; its note belongs to no page, so
        // that only the bird shows and hides it.
        b.panel("menu_bird", p.id, "bird", 1000, 560, 60, 40, 140);
        // An item without a caption: the panel itself is the target for the pointer.
        p.item("menu_bird", "menu_bird",
               " script=\"tarmol2MenuBirdScript\" onMouseEnter=\"mouseEnter()\" onMouseLeave=\"mouseLeave()\"");
        b.panel("menu_note", "", "note", 1000, 480, 160, 60, 139);
        // Gives big clouds at (200, 90) and (800, 110) and small ones at (400, 700) and (900,
        // 670). At depth 180 they pass behind the parchment at 150 but in front of the backdrop.
        for (int i = 0; i < 2; ++i) {
            b.panel("menu_cloudBig_" + std::to_string(i), p.id, "cloud", 200 + 600 * i, 90 + 20 * i, 180, 50, 180);
            b.panel("menu_cloudSmall_" + std::to_string(i), p.id, "cloud", 400 + 500 * i, 700 - 30 * i, 90, 26, 180);
        }
    }
    // Tutorial question.
    {
        tPage& p = addPage("messageBoxSelectTutorial", "tarmol2MenuMsgBoxSelectTutorialScript");
        // Depth 100 lies in front of an ordinary page's captions at 110, so the box covers the
        // main menu's text and buttons; its own buttons at 95 and captions at 90 lie in front of
        // it again.
        b.panel("tutorial_panel", p.id, "parchment", 640, 400, 480, 240, BOX_Z);
        b.locator("tutorial_question", p.id, 640, 330, 26.0, BOX_CAPTION_Z);
        p.label("tutorial_question", "TUTORIAL_QUESTION");
        // The names given to runFunction here and on the other pages are the functions defined in
        // the script block of menu.xml, and have to match them.
        boxButton(b, p, "tutorial_no", 540, 440, " initItem onClick=\"runFunction('skipTutorial')\"", "MENU_NO");
        boxButton(b, p, "tutorial_yes", 740, 440, " backItem onClick=\"runFunction('playTutorial')\"", "MENU_YES");
    }
    // Profiles.
    {
        tPage& p = addPage("profiles", "tarmol2MenuProfilePageScript");
        b.panel("profiles_panel", p.id, "parchment", 640, 400, 560, 620, 150);
        // Six rows 62 pixels apart, from y 190 to 500. The row number goes into the panel name,
        // the selectProfile argument and the caption key alike, so row 2 is "profile_field_2",
        // selectProfile(2) and PROFILE_NAME2.
        for (int i = 0; i < 6; ++i) {
            const std::string id = "profile_field_" + std::to_string(i);
            const double y = 190 + 62 * i;
            b.panel(id, p.id, "button", 620, y, 320, 40, 120);
            b.locator(id + "_text", p.id, 620, y);
            p.item(id, id,
                   " script=\"tarmol2MenuProfileFieldScript\" onClick=\"selectProfile(" + std::to_string(i) +
                       ")\" onKey=\"handleKeyEvent()\"",
                   "PROFILE_NAME" + std::to_string(i));
        }
        // The leaf and the details button are made once, not per row, and are placed beside row 0.
        b.panel("profile_leaf", p.id, "leaf", 440, 190, 24, 24, 110);
        b.panel("profile_details", p.id, "crown", 810, 190, 30, 30, 110);
        p.item("profile_details", "profile_details", " script=\"tarmol2MenuProfileDetailsButtonScript\" onKey=\"handleKeyEvent()\"");
        b.panel("genderSir", p.id, "halberd", 560, 156, 26, 26, 110);
        b.panel("genderLady", p.id, "halberd", 700, 156, 26, 26, 110);
        // The item ids differ from the panel names here: "profiles_sir" acts on the panel
        // "genderSir".
        p.item("profiles_sir", "genderSir", " script=\"tarmol2MenuGenderCheckboxScript\" onClick=\"setGender(0)\" onKey=\"handleKeyEvent()\"");
        p.item("profiles_lady", "genderLady", " script=\"tarmol2MenuGenderCheckboxScript\" onClick=\"setGender(1)\" onKey=\"handleKeyEvent()\"");
        b.locator("profile_text_sir", p.id, 600, 156, 20);
        b.locator("profile_text_lady", p.id, 740, 156, 20);
        // Separate labels with ids of their own, as the check box items carry no caption. The
        // texts are written out instead of being keys like the others.
        p.label("profile_text_sir", "Sir", "profile_text_sir");
        p.label("profile_text_lady", "Lady", "profile_text_lady");
        button(b, p, "profiles_delete", 520, 640, " onClick=\"setPage('messageBoxDeleteProfile', false)\" onKey=\"handleKeyEvent()\"",
               "MENU_DELETE", 200);
        button(b, p, "profiles_back", 760, 640, " backItem onClick=\"onProfilesOK()\" onKey=\"handleKeyEvent()\"", "MENU_OK",
               200);
    }
    {
        tPage& p = addPage("messageBoxDeleteProfile", "tarmol2MenuMsgBoxDeleteProfileScript");
        b.panel("deleteProfile_panel", p.id, "parchment", 640, 400, 480, 240, BOX_Z);
        b.locator("deleteProfile_question", p.id, 640, 330, 26.0, BOX_CAPTION_Z);
        p.label("deleteProfile_question", "DELETE_PROFILE_QUESTION");
        boxButton(b, p, "deleteProfile_no", 540, 440, " initItem backItem onClick=\"setPage('profiles')\"", "MENU_NO");
        boxButton(b, p, "deleteProfile_yes", 740, 440, " onClick=\"runFunction('deleteProfileYes')\"", "MENU_YES");
    }
    // Profile settings.
    {
        tPage& p = addPage("profile_settings", "tarmol2MenuProfileSettingsPageScript");
        b.panel("settings_panel", p.id, "parchment", 640, 400, 560, 620, 150);
        b.locator("settings_name", p.id, 640, 160);
        p.label("settings_name", "SETTINGS_NAME");
        // The position in this list is the difficulty number passed to the scripts, so the order
        // matters. Entry 2 gives the locator "profileSettings_difficultyHard" and the caption
        // DIFFICULTY_Hard.
        static const char* const MARKERS[4] = {"Easy", "Normal", "Hard", "Impossible"};
        for (int d = 0; d < 4; ++d) {
            const std::string id = "profileSettings_difficulty" + std::to_string(d);
            const double y = 250 + 60 * d;
            b.panel(id, p.id, "button", 600, y, 280, 40, 120);
            // Ten pixels wider, eight taller and one step farther away than the button, so it
            // shows as a rim of 5 pixels at the sides and 4 above and below.
            b.panel(id + "Highlight", p.id, "glow", 600, y, 290, 48, 121);
            // Two locators share the spot: this one is named after the difficulty and carries no
            // caption, the next one holds the button's text.
            b.locator(std::string("profileSettings_difficulty") + MARKERS[d], p.id, 600, y);
            b.locator(id + "_text", p.id, 600, y);
            p.item(id, id,
                   " script=\"tarmol2MenuDifficultyButtonScript\" onClick=\"onSelectDifficulty(" + std::to_string(d) +
                       ")\" onKey=\"checkSpecialKeys()\"",
                   std::string("DIFFICULTY_") + MARKERS[d]);
            // A separate panel right of the row with the same number, so that clearing a
            // difficulty's progress is not part of selecting it.
            const std::string del = "profileSettings_deleteProgress" + std::to_string(d);
            b.panel(del, p.id, "grey", 800, y, 40, 40, 120);
            p.item(del, del, " onClick=\"deleteProgress(" + std::to_string(d) + ")\"");
        }
        // Stands beside row 0, just left of the buttons, whose left edge is at 460.
        b.panel("profileSettings_leaf", p.id, "leaf", 430, 250, 24, 24, 110);
        b.locator("settings_stats", p.id, 640, 500, 20);
        p.label("settings_stats", "SETTINGS_STATS");
        button(b, p, "settings_back", 640, 640, " initItem backItem onClick=\"setPage('main_menu')\"", "MENU_OK", 200);
    }
    {
        tPage& p = addPage("messageBoxDeleteProgress", "tarmol2MenuMsgBoxDeleteProgressScript");
        b.panel("deleteProgress_panel", p.id, "parchment", 640, 400, 480, 240, BOX_Z);
        b.locator("deleteProgress_question", p.id, 640, 330, 26.0, BOX_CAPTION_Z);
        p.label("deleteProgress_question", "DELETE_PROGRESS_QUESTION");
        boxButton(b, p, "deleteProgress_no", 540, 440, " initItem backItem onClick=\"setPage('profile_settings')\"", "MENU_NO");
        boxButton(b, p, "deleteProgress_yes", 740, 440, " onClick=\"runFunction('deleteProgressYes')\"", "MENU_YES");
    }
    {
        // With an empty script name xml() leaves the script attribute out; the box consists of its
        // text and one button.
        tPage& p = addPage("msgBoxTryOtherDifficulty", "");
        b.panel("tryOther_panel", p.id, "parchment", 640, 400, 480, 240, BOX_Z);
        b.locator("tryOther_text", p.id, 640, 350, 26.0, BOX_CAPTION_Z);
        p.label("tryOther_text", "TRY_OTHER_DIFFICULTY");
        boxButton(b, p, "tryOther_ok", 640, 440, " initItem backItem onClick=\"setPage('profile_settings')\"", "MENU_OK");
    }
    // Zombie mode, the first time it is switched on: a box over the main menu
    // announces it.
    {
        tPage& p = addPage("zombieModeUnlocked", "");
        b.panel("zombieUnlocked_panel", p.id, "parchment", 640, 400, 480, 240, BOX_Z);
        b.locator("zombieUnlocked_text", p.id, 640, 350, 26.0, BOX_CAPTION_Z);
        p.label("zombieUnlocked_text", "ZOMBIE_MODE_UNLOCKED");
        boxButton(b, p, "zombieUnlocked_ok", 640, 440, " initItem backItem onClick=\"setPage('main_menu')\"",
                  "MENU_OK");
    }
    // A save that failed: the player is told over the page on screen, and goes on there.
    {
        tPage& p = addPage("messageBoxSaveFailed", "");
        b.panel("saveFailed_panel", p.id, "parchment", 640, 400, 480, 240, BOX_Z);
        b.locator("saveFailed_text", p.id, 640, 350, 26.0, BOX_CAPTION_Z);
        p.label("saveFailed_text", "SAVE_FAILED");
        boxButton(b, p, "saveFailed_ok", 640, 440, " initItem backItem onClick=\"closeSaveFailedBox()\"", "MENU_OK");
    }
    // Campaign map.
    {
        tPage& p = addPage("map", "tarmol2MapPageScript");
        b.panel("map_sea", p.id, "sea", 640, 400, 1200, 720, 170);
        // The first seventeen rows of TERRITORY_AT are the campaign's and the last is the
        // tutorial. The tutorial gets id 254 rather than 17 because 17 is the number of the first
        // classic level on the page map1.
        for (int t = 0; t < 18; ++t) {
            const bool tutorial = t == 17;
            const int id = tutorial ? 254 : t;
            const std::string n = std::to_string(id);
            const double x = TERRITORY_AT[t][0], y = TERRITORY_AT[t][1];
            b.panel("map_land" + n, p.id, "land", x, y, TERRITORY_W, TERRITORY_H, 150);
            // Lies behind the land at 150 and is 10 pixels larger each way, so only a rim of 5
            // pixels shows round it.
            b.panel("map_territory_glow" + n + "_0", p.id, "glow", x, y, TERRITORY_W + 10, TERRITORY_H + 10, 152);
            if (!tutorial) {
                // Same size as the land and nearer, so it hides the land completely while it is
                // shown. The tutorial has no such cover, no halberd and no crowns.
                b.panel("map_territory" + n + "_0", p.id, "conquered", x, y, TERRITORY_W, TERRITORY_H, 140);
                b.panel("map_halberd" + n + "_0", p.id, "halberd", x + 18, y - 10, 8, 20, 130);
                p.item("map_halberd" + n + "_0", "map_halberd" + n + "_0", " dynamic=\"true\"");
                // One crown per castle, placed from the left: a single one stands at x - 15, three
                // at x - 15, x and x + 15. As y runs down in the layout, y + 12 is near the
                // territory's lower edge.
                for (int c = 0; c < CASTLES[t]; ++c) {
                    const std::string crown = "map_crownPerfect" + n + "_" + std::to_string(c);
                    b.panel(crown, p.id, "crown", x - 15 + 15 * c, y + 12, 10, 8, 130);
                    p.item(crown, crown, " dynamic=\"true\"");
                }
            }
            char graph[16];
            // Graph names pad the id to four digits, the panel names do not: the tutorial is
            // "0254" here but "map_land254" above.
            std::snprintf(graph, sizeof(graph), "%04d", id);
            b.graphs.push_back(graph);
            // The ring needs up(y) at once because it is written in level space, whereas the
            // panels keep layout rows until the level is written. Leaving it out would mirror the
            // outline away from its land.
            ok &= out.write(std::string("objects") + SET + "/graph_" + graph + ".kgf",
                            ringGraph(x, up(y), TERRITORY_W, TERRITORY_H));
            // The item acts on the land panel, which exists for all eighteen places, and not on
            // the conquered cover, which the tutorial lacks. Territory 0 alone gets initItem.
            p.item("territory" + n, "map_land" + n,
                   std::string(" script=\"tarmol2MenuTerritoryButtonScript\"") + (id == 0 ? " initItem" : "") +
                       " onClick=\"runFunction('prepareTerritory')\" onKey=\"handleKeyEvent()\"");
        }
        // The power-up box uses depths 60 to 55, in front of everything else on the map; its
        // background is farthest, then the icons, then the close button.
        b.panel("map_powerupBackground", p.id, "parchment", 640, 720, 420, 90, 60);
        b.panel("map_powerupUnlocked", p.id, "button", 640, 695, 300, 20, 58);
        // Nine icons 30 pixels apart, from x 520 to 760, within the background's 430 to 850. Their
        // numbers have two digits.
        for (int i = 0; i < 9; ++i) {
            char name[40];
            std::snprintf(name, sizeof(name), "map_powerupDescription%02d", i);
            b.panel(name, p.id, "icon", 520 + 30 * i, 735, 20, 20, 58);
        }
        b.panel("map_powerupClose", p.id, "button", 830, 690, 24, 24, 55);
        p.item("map_powerupClose", "map_powerupClose", " onClick=\"onCloseClick()\"");
        b.panel("compass", p.id, "grey", 1200, 730, 40, 40, 150);
        b.panel("map_button_classics", p.id, "button", 1200, 680, 60, 30, 150);
        // The item's id names its role on the page and the object its panel, so the two differ, as
        // with "previousMap" on the classic levels' page.
        p.item("nextMap", "map_button_classics", " onKey=\"onNextMapKey()\" onClick=\"runFunction('toClassics')\"");
        b.panel("map_back", p.id, "button", 90, 740, 120, 40, 120);
        p.item("map_back", "map_back", " backItem onClick=\"runSequence('backToMenu')\" onKey=\"backButtonOnKey()\"");
    }
    // The classic levels, three rows of five.
    {
        tPage& p = addPage("map1", "tarmol2MenuLevelSelectPageScript");
        b.panel("mapClassics_sea", p.id, "sea", 640, 400, 1200, 720, 170);
        for (int k = 0; k < 15; ++k) {
            // The rows wind like a snake: the middle one runs from right to left, so that
            // neighbouring levels stay side by side. Level k = 4 ends the first row at x 920, y
            // 220; k = 5 has place 4 and stands right below it at (920, 380); k = 9 ends up at x
            // 360.
            const int t = 17 + k, row = k / 5, place = row == 1 ? 4 - k % 5 : k % 5;
            const double x = 360 + 140 * place, y = 220 + 160 * row;
            char n[8];
            std::snprintf(n, sizeof(n), "%02d", k);
            // Two numbers are in use: panels are named by the position k with two digits, items
            // and scripts by the level number t. For k = 3 the panel is "mapClassics_land_03", the
            // item "territory20" and the call startLevel(20).
            const std::string s = n;
            b.panel("mapClassics_land_" + s, p.id, "land", x, y, 90, 70, 150);
            b.panel("mapClassics_territory_" + s, p.id, "conquered", x, y, 90, 70, 140);
            b.panel("mapClassics_territoryGlow_" + s, p.id, "glow", x, y, 100, 80, 152);
            for (int j = 0; j < 3; ++j)
                b.panel("mapClassics_star_" + s + "_" + std::to_string(j), p.id, "crown", x - 25 + 25 * j, y + 45, 14, 14, 130);
            // Only a place in the middle of the land: no label is written for it here.
            b.locator("mapClassics_counter_" + s, p.id, x, y);
            b.panel("sword_" + s, p.id, "halberd", x + 35, y - 25, 8, 20, 130);
            p.item("sword_" + s, "sword_" + s, " dynamic=\"true\"");
            b.panel("crownPerfect_" + s, p.id, "crown", x - 35, y - 25, 12, 10, 130);
            p.item("crownPerfect_" + s, "crownPerfect_" + s, " dynamic=\"true\"");
            p.item("territory" + std::to_string(t), "mapClassics_land_" + s,
                   std::string(" script=\"tarmol2MenuLevelSelectButtonScript\"") + (k == 0 ? " initItem" : "") +
                       " onClick=\"startLevel(" + std::to_string(t) + ")\" onKey=\"onLevelSelectKey()\"");
        }
        b.panel("mapClassics_button_artalom", p.id, "button", 120, 220, 80, 40, 120);
        p.item("previousMap", "mapClassics_button_artalom",
               " backItem onClick=\"setPage('map')\" onKey=\"previousMapOnKey()\"");
    }
    // Two pages of the same form that differ only in id and text; both lead back to the classic
    // levels.
    for (const char* id : {"classicsUnlocked", "map1Finished"}) {
        tPage& p = addPage(id, "");
        b.locator(std::string(id) + "_text", p.id, 640, 400);
        // The id is wrapped in a string so that the characters are compared; comparing the bare
        // pointers would test addresses instead.
        p.label(std::string(id) + "_text", std::string(id) == "map1Finished" ? "CLASSICS_FINISHED" : "CLASSICS_UNLOCKED");
        button(b, p, std::string(id) + "_ok", 640, 500, " initItem backItem onClick=\"setPage('map1')\"", "MENU_OK", 200);
    }
    // Castle select (replaying a completed territory of several castles).
    {
        tPage& p = addPage("castleSelect", "tarmol2MenuCastleSelectPageScript");
        // The panel, its buttons, crowns and captions use depths 60, 55, 50 and 45, all nearer
        // than the message boxes.
        b.panel("castleSelect_panel", p.id, "parchment", 640, 400, 240, 200, 60);
        for (int c = 0; c < 3; ++c) {
            // The number counts from 0 in the names and in the functions castle0 to castle2, but
            // the caption keys count from 1: item 2 runs castle2 and shows CASTLE_3.
            const std::string id = "castleSelect_item" + std::to_string(c);
            const std::string label = "castleSelect_" + std::to_string(c);
            b.panel(id, p.id, "button", 640, 340 + 60 * c, 200, 40, 55);
            b.panel("castleSelect_crown_" + std::to_string(c), p.id, "crown", 720, 340 + 60 * c, 14, 10, 50);
            b.locator(label, p.id, 640, 340 + 60 * c, 26.0, 45);
            p.item(id, id, std::string(c == 0 ? " initItem" : "") + " onClick=\"runFunction('castle" + std::to_string(c) + "')\"");
            // The caption is a label of its own, with the locator's name as its id, and not part
            // of the item as with button().
            p.label(label, "CASTLE_" + std::to_string(c + 1), label);
        }
        b.panel("castleSelect_back", p.id, "grey", 750, 310, 20, 20, 55);
        p.item("castleSelect_back", "castleSelect_back", " backItem onClick=\"setPage('map')\"");
    }
    // Story.
    {
        tPage& p = addPage("story", "tarmol2MenuScrollingStoryPageScript");
        b.panel("story_panel", p.id, "parchment", 640, 400, 900, 700, 150);
        // All six lines start at the same spot, just above the panel's lower edge at 750, so
        // without the scrolling they would lie on top of each other.
        for (int i = 0; i < 6; ++i) {
            const std::string line = "story_line" + std::to_string(i);
            b.locator(line, p.id, 640, 736, 22);
            p.label(line, "STORY_" + std::to_string(i));
        }
        // Every label of the page scrolls as a story line: the button has none.
        b.panel("story_continue", p.id, "button", 1080, 720, 160, 44, BUTTON_Z);
        p.item("story_continue", "story_continue", " initItem backItem onClick=\"setPage('castle')\"");
    }
    // The ruined castle after the story: each key brings back the next part
    // with a burst of sparks; the button goes on to the map.
    {
        tPage& p = addPage("castle", "tarmol2MenuCastlePageScript");
        struct tPart {
            std::string name, colour;
            double x, y, w, h;
        };
        // The order of this list decides the depth: each later part stands one step nearer, so a
        // part meant to cover another must come after it.
        std::vector<tPart> parts = {{"bg_stormy", "grey", 640, 330, 760, 460}, {"bg_sunny", "sea", 640, 330, 760, 460},
                                    {"ruin", "halberd", 640, 470, 420, 120}};
        // Nine parts in three columns 120 pixels apart and three rows built upwards, 80 pixels
        // each. Part 5 has column 1 and row 1 and stands at (520, 360); part 9 is at (640, 280).
        for (int i = 1; i <= 9; ++i)
            parts.push_back({"castlepart_0" + std::to_string(i), "parchment", 400 + 60.0 * ((i - 1) % 3) * 2,
                             440 - 80.0 * ((i - 1) / 3), 100, 70});
        // The two sides mirror each other, 320 pixels either way from the middle at 640. The live
        // tree follows the dead one and is slightly larger, so it covers it.
        for (const char* side : {"L", "R"}) {
            const double x = side[0] == 'L' ? 320 : 960;
            parts.push_back({std::string("tree_") + side + "_dead", "halberd", x, 420, 50, 160});
            parts.push_back({std::string("tree_") + side + "_live", "leaf", x, 420, 60, 170});
            parts.push_back({std::string("grass_") + side, "leaf", x, 530, 120, 20});
            parts.push_back({std::string("mud_") + side, "button", x, 545, 130, 16});
        }
        for (const char* name : {"treetrunks", "greenery", "animals_birdy", "animals_rabbit", "animals_birds", "cloud"})
            parts.push_back({name, name == std::string("cloud") ? "cloud" : "leaf", 640, 560, 60, 20});
        // Nine flags from x 380 to 900 in one row above the castle parts.
        for (int i = 0; i < 9; ++i)
            parts.push_back({"smallflag_" + std::to_string(i), "conquered", 380 + 65.0 * i, 170, 14, 10});
        for (int i = 0; i < 3; ++i)
            parts.push_back({"water_glitter_" + std::to_string(i), "glow", 520 + 120.0 * i, 585, 40, 6});
        // The skies stay at 145 but still use up a step, so the ruin gets 138 and the last of the
        // 38 parts gets 103. Each part added to the list moves the last ones closer to the message
        // boxes at 100.
        double z = 140;
        for (const tPart& part : parts) {
            // rfind with start 0 can match only at the beginning, so this tests for the prefix
            // "bg_".
            b.panel(part.name, p.id, part.colour, part.x, part.y, part.w, part.h, part.name.rfind("bg_", 0) == 0 ? 145 : z);
            z -= 1;
            p.item(part.name, part.name, " script=\"tarmol2MenuCastleItemScript\"");
            // The part shows while the pointer is inside its outline
            // "graph.<part>.0000", a ring round its panel; the two skies
            // cover the whole page and have none.
            if (part.name.rfind("bg_", 0) == 0) continue;
            const std::string graph = part.name + ".0000";
            b.graphs.push_back(graph);
            // As on the map, the outline is written in level space and has the size of the panel
            // it belongs to.
            ok &= out.write(std::string("objects") + SET + "/graph_" + graph + ".kgf",
                            ringGraph(part.x, up(part.y), part.w, part.h));
        }
        button(b, p, "castle_continue", 1080, 720,
               " initItem backItem onKey=\"handleKeyEvent()\" onClick=\"setPage('map')\"", "MENU_OK", 160);
    }
    // High scores.
    {
        tPage& p = addPage("highscores", "tarmol2MenuHighScoresPageScript");
        b.panel("highscores_panel", p.id, "parchment", 640, 400, 560, 620, 150);
        // Eight rows 52 pixels apart, from y 170 to 534, each filled through its own key.
        for (int i = 0; i < 8; ++i) {
            const std::string row = "highscore_row" + std::to_string(i);
            b.locator(row, p.id, 640, 170 + 52 * i, 22);
            p.label(row, "HIGHSCORE_ROW" + std::to_string(i));
        }
        button(b, p, "highscores_back", 640, 640, " initItem backItem onClick=\"onClickBack()\"", "MENU_OK", 200);
    }
    // The submit-score box.
    {
        tPage& p = addPage("messageBoxSubmitScore", "tarmol2MenuMsgBoxSubmitScoreScript");
        b.panel("submit_panel", p.id, "parchment", 640, 400, 480, 260, BOX_Z);
        b.panel("profile_field.000", p.id, "button", 640, 370, 300, 40, BOX_BUTTON_Z);
        b.locator("submit_name_text", p.id, 640, 370, 26.0, BOX_CAPTION_Z);
        // The item's id and its panel's name differ, so the caption's locator is named explicitly;
        // the default would be "profile_field.000_text".
        p.item("submit_name", "profile_field.000",
               " script=\"tarmol2MenuMsgBoxSubmitNameFieldScoreScript\" initItem onClick=\"enterName()\" onKey=\"handleKeyEvent()\"",
               "SUBMIT_NAME", "submit_name_text");
        boxButton(b, p, "submit_ok", 640, 450, " backItem onClick=\"onProfilesOK()\" onKey=\"handleKeyEvent()\"", "MENU_OK");
    }
    // Achievements.
    {
        tPage& p = addPage("achievements", "tarmol2MenuAchievementsPageScript");
        b.panel("achievements_panel", p.id, "parchment", 640, 400, 900, 620, 150);
        // The achievements of one of the two pages; the other fifteen of the 26 go on the other.
        // Despite the name, the loop counts those listed here in column[1].
        static const int PAGE_ONE[] = {1, 11, 13, 14, 18, 20, 21, 22, 23, 24, 25};
        int column[2] = {0, 0};
        for (int a = 0; a < 26; ++a) {
            bool second = false;
            for (int s : PAGE_ONE) second = second || s == a;
            // Each page counts its own places, so both fill the same grid of five columns from the
            // top left. Achievements 0 and 1 both get place 0 at (300, 200); number 25 is the
            // eleventh in its list, so k = 10 puts it at (300, 380).
            const int k = column[second ? 1 : 0]++;
            char id[16];
            std::snprintf(id, sizeof(id), "achi_%02d", a);
            const double x = 300 + 110 * (k % 5), y = 200 + 90 * (k / 5);
            b.panel(id, p.id, "icon", x, y, 60, 60, 120);
            p.item(id, id,
                   " onMouseEnter=\"onAchievementEnter(" + std::to_string(a) + ")\" onMouseLeave=\"onAchievementLeave()\" onKey=\"onAchievementKey()\"");
        }
        // Covers achievement 25, one step in front of it. The position is written out and not
        // computed, so it has to be changed together with the grid or with PAGE_ONE.
        b.panel("achi_25_locked", p.id, "grey", 300, 380, 60, 60, 119);
        // Starts at the first place of the grid, behind the icons and 10 pixels larger, so it
        // shows as a rim.
        b.panel("achi_hlight", p.id, "glow", 300, 200, 70, 70, 125);
        b.panel("achievement_notearned00", p.id, "grey", 640, 560, 300, 10, 130);
        b.panel("achievement_notearned01", p.id, "grey", 640, 560, 300, 10, 130);
        b.locator("achievements_name", p.id, 640, 600, 22);
        p.label("achievements_name", "ACHI_NAME");
        // Built by hand because the panel is called "achievements_backButton" while the item is
        // "achievements_back", which button() cannot express.
        b.panel("achievements_backButton", p.id, "button", 640, 680, 200, 40, 120);
        b.locator("achievements_back_text", p.id, 640, 680);
        p.item("achievements_back", "achievements_backButton", " initItem backItem onClick=\"setPage('main_menu')\" onKey=\"onBackKey()\"",
               "MENU_OK", "achievements_back_text");
        b.panel("achievements_prevPage", p.id, "button", 420, 680, 80, 40, 120);
        p.item("achievements_prevPage", "achievements_prevPage", " onClick=\"changePage(-1)\" onKey=\"onPrevPageKey()\"");
        b.panel("achievements_nextPage", p.id, "button", 860, 680, 80, 40, 120);
        p.item("achievements_nextPage", "achievements_nextPage", " onClick=\"changePage(1)\" onKey=\"onNextPageKey()\"");
    }
    // Options.
    {
        tPage& p = addPage("options", "tarmol2MenuOptionsPageScript");
        b.panel("options_panel", p.id, "parchment", 640, 400, 560, 620, 150);
        // The order is used by the loop below: even entries go left and odd ones right, and each
        // pair is one row. Entry 3 lands at x 820, y 300, beside the sound button.
        const char* const ARROWS[6] = {"musicVol_minus", "musicVol_plus", "soundVol_minus",
                                       "soundVol_plus",  "avatar_previous", "avatar_next"};
        for (int i = 0; i < 6; ++i) b.panel(ARROWS[i], p.id, "halberd", i % 2 ? 820 : 460, 220 + 80 * (i / 2), 24, 24, 120);
        button(b, p, "options_music", 640, 220, " initItem onKey=\"handleMusicKeyEvent()\"", "OPTIONS_MUSIC");
        button(b, p, "options_sound", 640, 300, " onKey=\"handleSoundKeyEvent()\" onClick=\"modifySoundVol(10)\"", "OPTIONS_SOUND");
        // The five avatars share one place, each 0.1 nearer than the one before, from 118 to
        // 117.6. That keeps them all in front of the glow at 119 and behind the lock at 110.
        for (int a = 0; a < 5; ++a) {
            char name[32];
            std::snprintf(name, sizeof(name), "options_avatar%02d", a);
            b.panel(name, p.id, "icon", 640, 380, 60, 60, 118 - a * 0.1);
        }
        b.panel("options_avatarGlow", p.id, "glow", 640, 380, 70, 70, 119);
        b.panel("options_lock", p.id, "grey", 640, 380, 30, 30, 110);
        // The target for keys and pointer is this flat strip behind the avatar pictures, so one
        // item serves all five.
        b.panel("options_avatarButton", p.id, "button", 640, 380, 260, 20, 121);
        p.item("options_avatar", "options_avatarButton",
               " onKey=\"handleAvatarKeyEvent()\" onMouseEnter=\"mouseEnterAvatar()\" onMouseLeave=\"mouseLeaveAvatar()\"");
        b.panel("fullscreenOnOff", p.id, "button", 640, 460, 260, 44, 120);
        b.panel("fullscreen_marked", p.id, "crown", 740, 460, 20, 20, 110);
        b.locator("fullscreenOnOff_text", p.id, 640, 460);
        p.item("fullscreenOnOff", "fullscreenOnOff", " script=\"tarmol2MenuFullScreenButtonScript\" onClick=\"fullscreenOnOff()\"",
               "OPTIONS_FULLSCREEN");
        button(b, p, "options_back", 640, 640, " backItem onClick=\"runFunction('leaveOptions')\"", "MENU_OK", 200);
        // Three hamsters at x 430, 630 and 830, in front of the parchment at 150 but behind the
        // buttons at 120.
        for (int h = 0; h < 3; ++h) {
            const std::string id = "menu_hamster" + std::to_string(h);
            b.panel(id, p.id, "button", 430 + 200 * h, 560, 40, 40, 140);
            // Dynamic: a hamster's place changes as it pops up and ducks, and
            // its hit area has to follow it.
            p.item(id, id, " script=\"tarmol2MenuOptionsHamsterScript\" dynamic=\"true\" onClick=\"mouseClick()\"");
        }
    }
    // Final win.
    {
        tPage& p = addPage("finalWin", "tarmol2MenuFinalWinPageScript");
        b.locator("finalWin_text", p.id, 640, 400);
        p.label("finalWin_text", "FINAL_WIN");
        // Both start under the window's bottom edge and scroll up.
        b.panel("finalWin_victory", p.id, "crown", 640, up(-100), 400, 120, 100);
        // up() is used here the other way round: it turns the level height -400 into layout row
        // 1200, and writing the level turns that back. With a height of 400 the credits' top edge
        // is at row 1000, well under the edge at 800.
        b.panel("finalWin_credits", p.id, "parchment", 640, up(-400), 300, 400, 101);
        button(b, p, "finalWin_ok", 640, 640, " initItem backItem onClick=\"runFunction('afterFinalWin')\"", "MENU_OK", 200);
    }
    {
        tPage& p = addPage("newLandType", "tarmol2NewLandTypePageScript");
        b.locator("newLandType_text", p.id, 640, 400);
        b.panel("newLandType_worldMarker", p.id, "icon", 640, 320, 80, 80, 60);
        p.label("newLandType_text", "NEW_LAND");
        button(b, p, "newLandType_ok", 640, 500, " initItem backItem onClick=\"setPage('map')\"", "MENU_OK", 200);
    }

    // The menu description with the flow between the pages and the game.
    std::string menu = "<?xml version=\"1.0\"?>\n<!-- The castle game's menu: its pages and the sequences between them and the levels. -->\n<menu>\n";
    // The menu lists each page under the same path it is written to, in the order in which the
    // pages were added above.
    for (const tPage& p : pages) {
        menu += "\t<page source=\"menu/tarmol2/page_" + p.id + ".xml\"/>\n";
        ok &= out.write("menu/tarmol2/page_" + p.id + ".xml", p.xml());
    }
    // Answering the tutorial question "no" closes the box back onto the main
    // menu, which the map then replaces as after the play button.
    // The play button opens the map the player last left, the classic
    // levels' when they went there; the first visit there announces them.
    menu += R"(	<script>
		sequence initMainMenu() { initMenu(); setPage('main_menu'); }
		sequence goToMapSeq() { setMapPage(); showStoryIfNeeded(); }
		sequence backToMenu() { setPage('main_menu'); }
		sequence startTerritory() { killMenu(); initGame(); unpauseGame(); }
		sequence retryAndContinue() { killGame(); initGame(); unpauseGame(); }
		sequence retryLevel() { killGame(); initGame(); unpauseGame(); }
		sequence backToMapFromGame() { killGame(); initMenu(); setPage('map'); startConqueringAnimation(); showNewLandTypeIfNeeded(); }
		sequence backToMainMenu() { killGame(); initMenu(); setPage('main_menu'); }
		sequence backToMenuFromGame() { killGame(); initMenu(); setPage('main_menu'); }
		sequence showFinalWin() { killGame(); initMenu(); setPage('finalWin'); }
		sequence showTeaserEnd() { killGame(); initMenu(); setPage('main_menu'); }
		sequence switchZombieMode() { switchZombieMode(); showZombieModeUnlocked(); }
		function skipTutorial() { setTutorialSkipped(); setPage('main_menu'); runSequence('goToMapSeq'); }
		function playTutorial() { setTutorial(); runSequence('startTerritory'); }
		function prepareTerritory() { selectCastleIfNecessary(); }
		function castle0() { startCastle(0); }
		function castle1() { startCastle(1); }
		function castle2() { startCastle(2); }
		function deleteProfileYes() { deleteProfile(); setPage('profiles'); }
		function deleteProgressYes() { deleteProgress(); setPage('profile_settings'); }
		function leaveOptions() { applyAndSaveOptionsChanges(); setPage('main_menu'); }
		function afterFinalWin() { setPage('highscores'); comingFromFinalWin(); }
		function toClassics() { setPage('map1'); showClassicsUnlockedIfNeeded(); }
	</script>
</menu>
)";
    // The raw text above also closes the menu element that was opened before the page list.
    ok &= out.write("menu/tarmol2/menu.xml", menu);

    // The level: every panel a model of its own size and colour.
    std::string level = "<?xml version=\"1.0\"?>\n<!-- The castle game's menu scene: one group of panels per page. -->\n"
                        "<level version=\"0.1\">\n\t<properties>\n\t\t<property key=\"name\" value=\"castle menu\" />\n"
                        "\t</properties>\n\t<instances>\n";
    // One counter runs through all the loops below, so each instance has its own number. Adding a
    // panel shifts the numbers of everything after it.
    uint32_t iid = 1;
    // An empty group writes no attribute at all, which keeps the backdrop and the bird's note
    // outside every page.
    auto groupAttribute = [](const std::string& group) { return group.empty() ? std::string() : " group=\"" + group + "\""; };
    for (const tPanel& p : b.panels) {
        // Each panel gets a model of its own, as size and colour are built into it. Here the rows
        // are finally turned upwards, once for each panel.
        ok &= out.write(std::string("objects") + SET + "/" + p.name + ".kmf", quadModel(p));
        level += "\t\t<instance iid=\"" + std::to_string(iid++) + "\" name=\"" + p.name + "\"" + groupAttribute(p.group) +
                 ">\n\t\t\t<objectref set=\"" + SET + "\" filename=\"" + p.name + ".kmf\" />\n" +
                 placement(p.x, up(p.y), p.z) + "\t\t</instance>\n";
    }
    // Locators have no model, only a name, a place and the text scale.
    for (const tLocator& l : b.locators)
        level += "\t\t<instance iid=\"" + std::to_string(iid++) + "\" name=\"" + l.name + "\"" + groupAttribute(l.group) +
                 ">\n" + placement(l.x, up(l.y), l.z, l.scale / FONT_LINE_UNITS) + "\t\t</instance>\n";
    // No frame is written, because the outline's points are already absolute level positions.
    for (const std::string& g : b.graphs)
        level += "\t\t<instance iid=\"" + std::to_string(iid++) + "\" name=\"graph." + g +
                 "\">\n\t\t\t<graphref set=\"" + SET + "\" filename=\"graph_" + g + ".kgf\" />\n\t\t</instance>\n";
    // The pop-up of an achievement earned in the menu: the in-game banner's
    // models and places, in front of every page.
    auto banner = [&](const std::string& name, const char* model, double x, double y, double z) {
        level += "\t\t<instance iid=\"" + std::to_string(iid++) + "\" name=\"" + name + "\">\n";
        // Without a model the instance is a bare place for text. The models come from another set,
        // which is not written here.
        if (model) level += std::string("\t\t\t<objectref set=\"/castlehud\" filename=\"") + model + "\" />\n";
        level += placement(x, up(y), z) + "\t\t</instance>\n";
    };
    // Depths 30 to 28 are nearer than anything on the pages, where the castle select captions at
    // 45 are the nearest.
    banner("achiUnlocked.bck", "achievement_banner.kmf", 640, 700, 30);
    banner("achiUnlocked.title", "achievement_title.kmf", 690, 720, 29);
    banner("achiUnlocked.text", nullptr, 520, 686, 28);
    // One icon for each of the 26 achievements, all at the same place in the banner. The names
    // have no underscore, which keeps them apart from the "achi_" panels of the achievements page.
    for (int i = 0; i < 26; ++i) {
        char name[8];
        std::snprintf(name, sizeof(name), "achi%02d", i);
        banner(name, "achievement_icon.kmf", 470, 700, 29);
    }
    level += "\t</instances>\n</level>\n";
    // Each page's source attribute refers to this path.
    ok &= out.write("levels/tarmol2menu/menu.klf", level);

    for (const tColourRow& c : COLOURS)
        ok &= writeMaterial(out, std::string(SET).substr(1) + "/" + c.name, std::string("castle menu: ") + c.comment,
                            c.colour, true);
    // Fixed text: nothing in it is taken from the cloud panels above, so moving those does not
    // change these values.
    ok &= out.write("ini/config/main_menu.ini",
                    "// The main menu's clouds: speeds in pixels a second, heights in layout pixels.\n[clouds]\n"
                    "cloudSmallSpeedMin = 15\ncloudSmallSpeedMax = 15\ncloudSmallYMin = 500\ncloudSmallYMax = 650\n"
                    "cloudBigSpeedMin = 20\ncloudBigSpeedMax = 20\ncloudBigYMin = 300\ncloudBigYMax = 450\n"
                    "finalWinTranslationYMin = 0\nfinalWinTranslationYMax = 0\n");
    return ok;
}

} // namespace datagen
