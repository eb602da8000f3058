// The castle player's avatars and their death: frame sheets the player
// control steps through (walking frames in the first row with the standing
// frame 4, one idle animation in the second), the models that cut one frame
// from them, and the death animation the game waits for.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "output.h"
#include "parts.h"

namespace datagen {
namespace {

constexpr int CELL = 16;
// As "ini/config/player.ini" reads them: 16 frames a row, one walking row.
constexpr int FRAMES_X = 16, ROWS = 2;
constexpr int DEATH_FRAMES = 8;
constexpr double DEATH_FRAME_TIME = 0.1;

struct tBgra {
    uint8_t b, g, r, a;
};

std::string tga(int width, int height, const std::vector<tBgra>& pixels)
{
    std::string out = tgaHeader(width, height, true);
    for (const tBgra& p : pixels) out += std::string{char(p.b), char(p.g), char(p.r), char(p.a)};
    return out;
}

// Each cell the avatar's colour with a dark mark that tells its frame: a
// foot stepping round the walking cells, a still centre for the standing
// frame, a bar that rises through the idle cells.
std::string avatarSheet(tBgra colour)
{
    const int w = FRAMES_X * CELL, h = ROWS * CELL;
    const tBgra dark{uint8_t(colour.b / 4), uint8_t(colour.g / 4), uint8_t(colour.r / 4), 255};
    std::vector<tBgra> pixels(size_t(w) * h, colour);
    auto mark = [&](int frame, int x0, int y0, int mw, int mh) {
        const int cx = (frame % FRAMES_X) * CELL, cy = (frame / FRAMES_X) * CELL;
        for (int y = y0; y < y0 + mh; ++y)
            for (int x = x0; x < x0 + mw; ++x) pixels[size_t(cy + y) * w + size_t(cx + x)] = dark;
    };
    for (int f = 0; f < FRAMES_X; ++f) {
        if (f == 4)
            mark(f, 6, 6, 4, 4);
        else
            mark(f, 2 + (f % 4) * 3, f % 8 < 4 ? 9 : 2, 4, 5);
    }
    for (int f = FRAMES_X; f < ROWS * FRAMES_X; ++f) mark(f, 2, 10 - f % 8, 12, 4);
    return tga(w, h, pixels);
}

// A burst that grows and fades over its frames, clear around it.
std::string deathSheet()
{
    const int w = DEATH_FRAMES * CELL, h = CELL;
    std::vector<tBgra> pixels(size_t(w) * h, tBgra{0, 0, 0, 0});
    for (int f = 0; f < DEATH_FRAMES; ++f) {
        const double radius = 2.0 + f * 0.8;
        for (int y = 0; y < CELL; ++y)
            for (int x = 0; x < CELL; ++x) {
                const double d = std::hypot(x + 0.5 - CELL / 2.0, y + 0.5 - CELL / 2.0);
                if (d <= radius) pixels[size_t(y) * w + size_t(f * CELL + x)] = {30, 40, 230, uint8_t(255 - f * 20)};
            }
    }
    return tga(w, h, pixels);
}

// A quad of `half` units each way showing one cell of a sheet of
// `cellsX` x `cellsY`; its frame animation steps the texture offset one
// cell a frame, row by row.
std::string sheetQuad(const std::string& script, const std::string& material, double half, int cellsX, int cellsY,
                      double frameTime)
{
    const double du = 1.0 / cellsX, dv = 1.0 / cellsY;
    // Texture rows run from the top: the quad's upper corners take v 0.
    const double corners[4][2] = {{-half, -half}, {half, -half}, {-half, half}, {half, half}};
    const double uv[4][2] = {{0, dv}, {du, dv}, {0, 0}, {du, 0}};
    std::string out =
        quadMeshKmf(script, material, corners, uv) + "\t<animations>\n\t\t<animation interpolation=\"step\" />\n";
    for (int f = 0; f < cellsX * cellsY; ++f) {
        out += "\t\t\t<frame time=\"" + number(f * frameTime) + "\">\n";
        out += "\t\t\t\t<translate triangleId=\"0\" u=\"" + number((f % cellsX) * du) + "\" v=\"" +
               number((f / cellsX) * dv) + "\" />\n\t\t\t</frame>\n";
    }
    out += "\t\t</animation>\n\t</animations>\n</object>\n";
    return out;
}

std::string spriteMaterial(const std::string& comment, const std::string& texture)
{
    return "// " + comment +
           "\n[material]\ndiffuse_r = 1\ndiffuse_g = 1\ndiffuse_b = 1\nnTexture = 1\ntexture_0_filename = " + texture +
           "\ntexture_0_addressmode = clamp\nshader = simple\nrenderState = ALPHA_BLEND\n";
}

struct tAvatar {
    const char* id;
    const char* comment;
    tBgra colour;
};

// The yellow one first: the one a new profile plays.
const tAvatar AVATARS[] = {
    {"00", "The castle player's first avatar: yellow.", {25, 217, 255, 255}},
    {"01", "The castle player's second avatar: sky blue.", {255, 191, 77, 255}},
    {"02", "The castle player's third avatar: rose.", {179, 115, 255, 255}},
    {"03", "The castle player's fourth avatar: white.", {242, 242, 242, 255}},
    {"04", "The castle player's fifth avatar: orange.", {25, 140, 255, 255}},
};

} // namespace

bool generateCastleAvatars(cOutput& out)
{
    bool ok = true;
    for (const tAvatar& a : AVATARS) {
        const std::string name = std::string("player") + a.id;
        ok &= out.write("textures/characters/player/" + name + ".tga", avatarSheet(a.colour));
        ok &= out.write("ini/material/characters/player/" + name + ".ini",
                        spriteMaterial(std::string(a.comment) + " Its walking and idle frames.",
                                       "/characters/player/" + name + ".tga"));
        // The walking frames' times are the player control's to set; the
        // model's only give their order.
        ok &= out.write("objects/characters/player/" + name + ".kmf",
                        sheetQuad("tarmol2PlayerControlScript", "/characters/player/" + name, 8, FRAMES_X, ROWS, 0.1));
    }
    ok &= out.write("textures/Common/playerDeathAnimation/playerDeathAnimation.tga", deathSheet());
    ok &= out.write("ini/material/Common/playerDeathAnimation.ini",
                    spriteMaterial("The player's death: a red burst that grows and fades.",
                                   "/Common/playerDeathAnimation/playerDeathAnimation.tga"));
    ok &= out.write("objects/Common/playerDeathAnimation/playerDeathAnimation.kmf",
                    sheetQuad("", "/Common/playerDeathAnimation", 12, DEATH_FRAMES, 1, DEATH_FRAME_TIME));
    return ok;
}

} // namespace datagen
