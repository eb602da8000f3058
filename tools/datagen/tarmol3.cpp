// The third castle game's sample level: a field picture whose alpha marks a
// castle (alpha 255) on ordinary ground, the mask and the white flash over
// it, the player, a giant, a dragon, two towers, a catapult and the
// sparkles, with their sprite sheets, materials and monster settings.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "castlefigures.h"
#include "output.h"
#include "parts.h"

namespace datagen {
namespace {

// Builds in memory the files of one sample game: three levels, the sprite and field textures, quad
// models, material settings and monster settings. generateTarmol3 at the end drives it; the
// helpers above it only return text or bytes, and it alone hands them to the output. Pictures go
// from a pixel vector through tga32, while models, materials and levels are put together as
// strings. The pieces meet by name and by number: a model names a material, a material names a
// texture, and a quad's texture corners must match the cell layout of its sheet. The field
// constants are shared by the picture, its mask and the quads that show them.
constexpr int FIELD_WIDTH = 2048, FIELD_HEIGHT = 1024;
// The screen is 800 pixels high: field y is the picture's row 800 - y.
constexpr int SCREEN_HEIGHT = 800;
// The castle painted on the field, in field pixels (y upwards).
constexpr int CASTLE_X0 = 150, CASTLE_X1 = 380, CASTLE_Y0 = 40, CASTLE_Y1 = 200;

// The members stand in the byte order a 32-bit TGA stores, so brace initialisers give blue first:
// {90, 110, 140, 255} is red 140, green 110, blue 90, a light brown.
struct tBgra {
    uint8_t b, g, r, a;
};

// An uncompressed 32-bit TGA, first row at the top.
std::string tga32(int width, int height, const std::vector<tBgra>& pixels)
{
    // The size goes only into the header; the vector is written whole, so it must hold exactly
    // width * height pixels, row by row.
    std::string out = tgaHeader(width, height, true);
    auto u8 = [&](int v) { out.push_back(char(uint8_t(v))); };
    // The comma operator evaluates from left to right, which fixes the byte order in the output.
    for (const tBgra& p : pixels) u8(p.b), u8(p.g), u8(p.r), u8(p.a);
    return out;
}

// Tells whether a field pixel belongs to the castle, with y upwards. Both the field picture and
// the mask ask it, so a change of shape here reaches both and they stay in step.
bool inCastle(int x, int y)
{
    // The ranges are half open: x runs from 150 to 379 and y from 40 to 199. This test must come
    // first, as it keeps x - CASTLE_X0 from being negative in the tooth sum below. There x = 165
    // gives 15 / 20 = 0, a tooth, and x = 175 gives 1, a gap.
    if (x < CASTLE_X0 || x >= CASTLE_X1 || y < CASTLE_Y0 || y >= CASTLE_Y1) return false;
    // Battlements: the top 20 rows keep every other 20-pixel tooth.
    if (y >= CASTLE_Y1 - 20) return ((x - CASTLE_X0) / 20) % 2 == 0;
    return true;
}

std::string fieldPicture()
{
    std::vector<tBgra> pixels(size_t(FIELD_WIDTH) * FIELD_HEIGHT);
    for (int row = 0; row < FIELD_HEIGHT; ++row)
        for (int x = 0; x < FIELD_WIDTH; ++x) {
            // Row 0 is y = 800 and row 1023 is y = -223. The castle's top row, y = 199, is picture
            // row 601 and its lowest, y = 40, is row 760.
            const int y = SCREEN_HEIGHT - row;
            tBgra& p = pixels[size_t(row) * FIELD_WIDTH + x];
            if (inCastle(x, y)) {
                // A chequered pattern of blocks 10 pixels wide and 6 high: at (150, 40) the sum is
                // 15 + 6 = 21, odd, so the darker colour is taken.
                const bool brick = ((x / 10) + (y / 6)) % 2 == 0;
                p = brick ? tBgra{90, 110, 140, 255} : tBgra{70, 90, 120, 255};
            } else {
                // Meadow of long grass in many greens.
                const tRgb c = meadowColour(x, row);
                // The channels are cast without scaling or clamping, so meadowColour has to
                // deliver them in 0 to 255. The alpha of 128 must stay different from the castle's
                // 255, since it is what tells the two kinds of ground apart.
                p = tBgra{uint8_t(c.b), uint8_t(c.g), uint8_t(c.r), 128};
            }
        }
    return tga32(FIELD_WIDTH, FIELD_HEIGHT, pixels);
}

// The castle's outline shown over the field at the start; a quarter of the
// field's resolution is enough.
std::string maskPicture()
{
    // The mask is 512 by 256, and each of its pixels tests a single field point, four field pixels
    // apart. A tooth 20 pixels wide becomes 5 mask pixels: columns 38 to 42 test x = 152 to 168.
    // Outside the castle alpha is 0, so blending leaves the field visible there.
    const int w = FIELD_WIDTH / 4, h = FIELD_HEIGHT / 4;
    std::vector<tBgra> pixels(size_t(w) * h);
    for (int row = 0; row < h; ++row)
        for (int x = 0; x < w; ++x)
            pixels[size_t(row) * w + x] =
                inCastle(x * 4, SCREEN_HEIGHT - row * 4) ? tBgra{80, 230, 255, 200} : tBgra{0, 0, 0, 0};
    return tga32(w, h, pixels);
}

// A sheet of cells of one colour each, with a darker frame so frames differ.
std::string sheet(int cellsX, int cellsY, int cell, tBgra colour)
{
    const int w = cellsX * cell, h = cellsY * cell;
    std::vector<tBgra> pixels(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Cells are numbered row by row, and the frame's width follows that number through 1,
            // 2, 3 and 4 pixels before starting again. In the player's five cells the widths are
            // 1, 2, 3, 4 and 1. The frame is the colour at half brightness, with alpha 255
            // whatever the colour's own alpha is.
            const int cx = x % cell, cy = y % cell, index = (y / cell) * cellsX + x / cell;
            const int inset = 1 + index % 4;
            const bool body = cx >= inset && cy >= inset && cx < cell - inset && cy < cell - inset;
            pixels[size_t(y) * w + x] =
                body ? colour : tBgra{uint8_t(colour.b / 2), uint8_t(colour.g / 2), uint8_t(colour.r / 2), 255};
        }
    return tga32(w, h, pixels);
}

std::string num(double v)
{
    return number(v);
}

// A model of one rectangle in the x-y plane facing the camera (-z), its
// texture corners given; `script` names the script its instances run.
std::string quadModel(const std::string& comment, const std::string& script, const std::string& material, double x0,
                      double y0, double x1, double y1, double u0, double v0, double u1, double v1)
{
    struct tCorner {
        double x, y, u, v;
    };
    // The corners go bottom left, bottom right, top left, top right. v runs against y: the lower
    // corners take v1 and the upper ones v0, because the textures store their top row first.
    // Swapping them would turn the sprites upside down.
    const tCorner c[4] = {{x0, y0, u0, v1}, {x1, y0, u1, v1}, {x0, y1, u0, v0}, {x1, y1, u1, v0}};
    // The model reader takes its lines in order and has no comments.
    (void)comment;
    std::string s = "<?xml version=\"1.0\"?>\n<object version=\"1.0\">\n";
    // An empty script name leaves the line out altogether, as for the background, bullet and
    // sparkle models.
    if (!script.empty()) s += "\t<script name=\"" + script + "\" />\n";
    s += "\t<material id=\"0\" name=\"" + material + "\" />\n\t<mesh>\n\t\t<vertices>\n";
    for (int i = 0; i < 4; ++i)
        s += "\t\t\t<vertex id=\"" + std::to_string(i) + "\">\n\t\t\t\t<position x=\"" + num(c[i].x) + "\" y=\"" +
             num(c[i].y) + "\" z=\"0\" />\n\t\t\t\t<normal x=\"0\" y=\"0\" z=\"-1\" />\n\t\t\t</vertex>\n";
    s += "\t\t</vertices>\n\t\t<polygons>\n";
    // Both triangles run the same way round and share the edge between corners 1 and 2. Reversing
    // just one would make it face away from the other.
    const int triangles[2][3] = {{0, 1, 2}, {2, 1, 3}};
    for (const auto& t : triangles) {
        s += "\t\t\t<triangle materialid=\"0\">\n";
        // Each index refers to a vertex id written above and carries the texture coordinate
        // itself, so c must keep the order in which the vertices were written.
        for (int i : t)
            s += "\t\t\t\t<index id=\"" + std::to_string(i) + "\">\n\t\t\t\t\t<uv id=\"1\" u=\"" + num(c[i].u) +
                 "\" v=\"" + num(c[i].v) + "\" />\n\t\t\t\t</index>\n";
        s += "\t\t\t</triangle>\n";
    }
    return s + "\t\t</polygons>\n\t</mesh>\n</object>\n";
}

std::string material(const std::string& comment, const std::string& shader, const std::string& texture,
                     const std::string& renderState, double r = 1.0, double g = 1.0, double b = 1.0)
{
    // The comment becomes a single line of the settings file, so it must not contain a line break.
    // The diffuse values are on a scale where 1.0 is full, unlike the 0 to 255 of the sheet
    // colours.
    std::string s = "// " + comment + "\n[material]\ndiffuse_r = " + num(r) + "\ndiffuse_g = " + num(g) +
                    "\ndiffuse_b = " + num(b) + "\n";
    // Without a texture the file says so with a count of 0 and has no texture lines; the flat
    // coloured materials use this and rely on their diffuse colour.
    if (texture.empty())
        s += "nTexture = 0\n";
    else
        s += "nTexture = 1\ntexture_0_filename = " + texture + "\ntexture_0_addressmode = clamp\n";
    s += "shader = " + shader + "\n";
    if (!renderState.empty()) s += "renderState = " + renderState + "\n";
    return s;
}

// The animations in the order given; those from `secondRowFrom` on lie in
// the sheet's second row of cells.
std::string animations(const std::vector<std::string>& names, int cell, size_t secondRowFrom, int framesX, int fps)
{
    // The count must equal the number of blocks that follow, which are numbered from 0.
    std::string s = "nAnimations = " + std::to_string(names.size()) + "\n";
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string k = "animation" + std::to_string(i) + "_";
        // `top` is in pixels: with the giant's 16 names, a cell of 32 and a second row from 8,
        // animations 0 to 7 get 0 and 8 to 15 get 32. Names in the same row share the same frames,
        // so all eight directions look alike. Passing the number of names as `secondRowFrom`, as
        // the dragon does, keeps everything in the first row.
        s += k + "name = " + names[i] + "\n" + k + "top = " + std::to_string(i >= secondRowFrom ? cell : 0) + "\n" + k + "left = 0\n" + k +
             "framesX = " + std::to_string(framesX) + "\n" + k + "framesY = 1\n" + k + "fps = " + std::to_string(fps) +
             "\n";
    }
    return s;
}

std::string instance(int iid, const std::string& name, const std::string& file, double x, double y, double z)
{
    std::string s = "\t\t<instance iid=\"" + std::to_string(iid) + "\" name=\"" + name + "\">\n";
    // An empty file name gives an instance with a name and a position but no model, which is how
    // the player is placed.
    if (!file.empty()) s += "\t\t\t<objectref set=\"/game\" filename=\"" + file + "\" />\n";
    return s + "\t\t\t<frame time=\"0\">\n\t\t\t\t<position x=\"" + num(x) + "\" y=\"" + num(y) + "\" z=\"" + num(z) +
           "\" />\n\t\t\t</frame>\n\t\t</instance>\n";
}

// The sample field; `comment` says what the level is for. An undefended
// field has no monsters, towers or catapult.
std::string level(const std::string& comment, int seconds, bool defended = true)
{
    // The text goes into an XML comment and is not escaped, so it must not contain two hyphens in
    // a row.
    std::string s = "<?xml version=\"1.0\"?>\n"
                    "<!-- " + comment + " -->\n"
                    "<level version=\"0.1\">\n\t<properties>\n"
                    "\t\t<property key=\"script\" value=\"tarmol3GameScript\" />\n"
                    "\t\t<property key=\"backgroundMaterial\" value=\"tarmol3/castle_01\" />\n"
                    "\t\t<property key=\"levelTime\" value=\"" + std::to_string(seconds) + "\" />\n"
                    "\t</properties>\n\t<instances>\n";
    // Ids are handed out in writing order without gaps, so they depend on `defended`: the first
    // sparkle is 10 in a defended level and 5 in an undefended one. The names stay the same in
    // both.
    int iid = 1;
    // The models face -z, so a smaller z is nearer to the camera: the field lies furthest back at
    // 190, then the mask at 100 and the flash at 90. The figures stand in front of these, and the
    // sparkles at 21 are in front of everything.
    s += instance(iid++, "background", "background.kmf", 0, 0, 190);
    s += instance(iid++, "background_mask", "background_mask.kmf", 0, 0, 100);
    s += instance(iid++, "whiteFlash", "whiteFlash.kmf", 0, 0, 90);
    // The start point is outside the castle, 40 pixels right of its right edge at 380 and below
    // its lower edge at 40.
    s += instance(iid++, "player", "", 420, 21, 60);
    if (defended) {
        s += instance(iid++, "giant.0", "giant.kmf", 900, 520, 50);
        s += instance(iid++, "dragon.0", "dragon.kmf", 760, 430, 39);
        s += instance(iid++, "tower.0", "tower.kmf", 1050, 300, 55);
        s += instance(iid++, "tower.1", "tower.kmf", 330, 650, 55);
        // This position lies within the castle's walls, whereas the two towers stand out on the
        // field.
        s += instance(iid++, "catapult.0", "catapult.kmf", 260, 120, 55);
    }
    // All hundred start at the same spot and differ only in id and in the number that ends their
    // name.
    for (int i = 0; i < 100; ++i) s += instance(iid++, "magicPowder" + std::to_string(i), "magicPowder.kmf", 0, 0, 21);
    return s + "\t</instances>\n</level>\n";
}

} // namespace

// Writes every file of the sample and returns false if any single write failed.
bool generateTarmol3(cOutput& out)
{
    bool ok = true;
    // `&=` does not short-circuit, so a failed write is remembered but the remaining files are
    // still written.
    auto write = [&](const std::string& path, const std::string& bytes) { ok &= out.write(path, bytes); };
    // This order sets the animation numbers in the monster files: N is 0 and NW is 7 within each
    // group of eight.
    const std::vector<std::string> compass = {"N", "NE", "E", "SE", "S", "SW", "W", "NW"};
    std::vector<std::string> walk, attack, fly;
    for (const std::string& c : compass) {
        walk.push_back("walk_" + c);
        attack.push_back("attack_" + c);
        fly.push_back("fly_" + c);
    }
    // The walks must come before the attacks, because the settings below use walk.size() as the
    // place where the sheet's second row begins.
    std::vector<std::string> giantAnimations = walk;
    giantAnimations.insert(giantAnimations.end(), attack.begin(), attack.end());

    write("levels/tarmol3/level0.klf",
          level("The third castle game's first level: capture the castle in the lower left corner.", 120));
    write("levels/tarmol3/level1.klf", level("The same field against the clock: six seconds.", 6));
    write("levels/tarmol3/level2.klf", level("The same field undefended: nothing hurts the player.", 120, false));
    write("textures/tarmol3/castle_01.tga", fieldPicture());
    write("textures/tarmol3/castle_01_mask.tga", maskPicture());
    write("textures/tarmol3/player.tga", sheet(5, 1, 16, {30, 220, 250, 255}));
    // The giant's walk in the sheet's first row of cells and its club's blow
    // in the second; both painted from its skeleton, as the dragon's flight.
    const std::string giantWalk = figureSheet(tFigure::GIANT_WALK, {170, 60, 60}, 32, 4);
    const std::string giantBlow = figureSheet(tFigure::GIANT_ATTACK, {170, 60, 60}, 32, 4);
    // Both sheets are uncompressed with the top row first, so their pixel bytes can simply be
    // joined under one new header of double height. Each must be 128 by 32, four cells of 32,
    // which is 16384 bytes after its header; only the length of that header is needed here.
    const size_t header = tgaHeader(128, 32, true).size();
    write("textures/tarmol3/giant.tga", tgaHeader(128, 64, true) + giantWalk.substr(header) + giantBlow.substr(header));
    write("textures/tarmol3/dragon.tga", figureSheet(tFigure::DRAGON_FRONT, {40, 170, 40}, 32, 4));
    write("textures/tarmol3/catapult.tga", sheet(2, 1, 32, {40, 90, 140, 255}));
    write("textures/tarmol3/magicPowder.tga", sheet(8, 8, 8, {255, 255, 255, 255}));

    // The field quads cover the whole picture: (0, 800) is its top left.
    const double bottom = SCREEN_HEIGHT - FIELD_HEIGHT;
    // The quad reaches from y = -224 to 800, which makes one unit of the level one pixel of the
    // picture. The mask and the flash take the same rectangle, so the outline falls exactly on the
    // painted castle.
    write("objects/game/background.kmf", quadModel("the field picture", "", "background", 0, bottom, FIELD_WIDTH,
                                                   SCREEN_HEIGHT, 0, 0, 1, 1));
    write("objects/game/background_mask.kmf", quadModel("the castle's outline, shown at the start", "",
                                                        "background_mask", 0, bottom, FIELD_WIDTH, SCREEN_HEIGHT, 0, 0,
                                                        1, 1));
    write("objects/game/whiteFlash.kmf", quadModel("the white flash over a fresh capture", "", "whiteFlash", 0,
                                                   bottom, FIELD_WIDTH, SCREEN_HEIGHT, 0, 0, 1, 1));
    // The u range up to 0.2 shows the first of the sheet's five cells; a change in the number of
    // cells needs a matching change here.
    write("objects/game/player.kmf", quadModel("the player", "tarmol3PlayerControlScript", "tarmol3/player", -8, -8,
                                               8, 8, 0, 0, 0.2, 1));
    write("objects/game/playerCursor.kmf", quadModel("where a mouse click walks to", "", "tarmol3/marker", -4, -4, 4,
                                                     4, 0, 0, 1, 1));
    write("objects/game/bullet.kmf", quadModel("a tower's or catapult's bullet", "", "tarmol3/bullet", -3, -3, 3, 3,
                                               0, 0, 1, 1));
    // The sheet has four cells across and two rows, so 0.25 by 0.5 is the first walking frame. The
    // dragon's sheet has one row only and therefore takes the full height.
    write("objects/game/giant.kmf", quadModel("the giant", "tarmol3GiantScript", "tarmol3/giant", -16, -16, 16, 16,
                                              0, 0, 0.25, 0.5));
    write("objects/game/dragon.kmf", quadModel("the green dragon", "tarmol3DragonScript", "tarmol3/dragon", -16, -16,
                                               16, 16, 0, 0, 0.25, 1));
    write("objects/game/tower.kmf", quadModel("a tower", "tarmol3TowerScript", "tarmol3/tower", -12, -12, 12, 12, 0,
                                              0, 1, 1));
    write("objects/game/catapult.kmf", quadModel("a catapult", "tarmol3CatapultScript", "tarmol3/catapult", -16, -16,
                                                 16, 16, 0, 0, 0.5, 1));
    // One cell of an 8 by 8 sheet is 1 / 8 = 0.125 of it each way.
    write("objects/game/magicPowder.kmf", quadModel("a sparkle", "", "tarmol3/magicPowder", -4, -4, 4, 4, 0, 0,
                                                    0.125, 0.125));

    // The path below ini/material, without its ending, is the name that levels and models use,
    // here the level's "tarmol3/castle_01". No render state is given, as alpha is a marker in this
    // picture and not a transparency.
    write("ini/material/tarmol3/castle_01.ini",
          material("The field picture; its alpha marks the castle and what is captured.", "tarmol3field",
                   "/tarmol3/castle_01.tga", ""));
    write("ini/material/tarmol3/castle_01_b.ini",
          material("The field picture's second layer (unused by the sample level).", "simple",
                   "/tarmol3/castle_01.tga", ""));
    write("ini/material/tarmol3/castle_01_mask.ini",
          material("The castle's outline that flashes at the start.", "simple", "/tarmol3/castle_01_mask.tga",
                   "ALPHA_BLEND"));
    // What the field's models draw when a level names no "backgroundMaterial".
    write("ini/material/background.ini",
          material("The field picture of a level that names none.", "tarmol3field", "/tarmol3/castle_01.tga", ""));
    write("ini/material/background_mask.ini",
          material("The castle's outline of a level that names no field.", "simple", "/tarmol3/castle_01_mask.tga",
                   "ALPHA_BLEND"));
    write("ini/material/whiteFlash.ini",
          material("The white flash; the game gives it its pixel texture.", "simple", "", "ALPHA_BLEND"));
    write("ini/material/cursor.ini", material("The mouse cursor.", "flat", "", "", 1.0, 1.0, 1.0));
    write("ini/material/tarmol3/player.ini",
          material("The player's walk frames.", "simple", "/tarmol3/player.tga", "ALPHA_BLEND"));
    write("ini/material/tarmol3/marker.ini", material("A click's destination.", "flat", "", "", 1.0, 1.0, 0.3));
    write("ini/material/tarmol3/bullet.ini", material("Bullets.", "flat", "", "", 0.15, 0.15, 0.15));
    write("ini/material/tarmol3/giant.ini",
          material("The giant's walk and attack frames.", "simple", "/tarmol3/giant.tga", "ALPHA_BLEND"));
    write("ini/material/tarmol3/dragon.ini",
          material("The dragon's flight frames.", "simple", "/tarmol3/dragon.tga", "ALPHA_BLEND"));
    write("ini/material/tarmol3/tower.ini", material("A tower.", "flat", "", "", 0.45, 0.4, 0.4));
    write("ini/material/tarmol3/catapult.ini",
          material("The catapult, waiting and fired.", "simple", "/tarmol3/catapult.tga", "ALPHA_BLEND"));
    write("ini/material/tarmol3/magicPowder.ini",
          material("The sparkles' frames.", "simple", "/tarmol3/magicPowder.tga", "ADDITIVE"));

    // The animation lines are appended last and have no section header of their own, so they
    // belong to [giant]. Four frames at 8 per second make a cycle of half a second; the dragon's
    // four at 10 take 0.4 seconds.
    write("ini/monster/giant.ini", "// The giant.\n[giant]\nspeed = 75\nradius = 19\ndirChangeTimeMin = 2\n"
                                   "dirChangeTimeMax = 4\nattackTimeIntervalMin = 10\nattackTimeIntervalMax = 20\n" +
                                       animations(giantAnimations, 32, walk.size(), 4, 8));
    write("ini/monster/green_dragon.ini",
          "// The green dragon: it turns towards a player who draws a line.\n[dragon]\nspeed = 130\nradius = 19\n"
          "homingEnabled = 1\n" +
              animations(fly, 32, fly.size(), 4, 10));
    write("ini/monster/tower.ini", "// The towers.\n[tower]\nradius = 16\n");
    return ok;
}

} // namespace datagen
