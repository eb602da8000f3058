// The castle lands' grounds: for each of the green, orc and dark lands the
// wild ground the player has not taken yet (drawn over the whole field by the
// game's background, which maps 2048 x 1024 field units onto its picture) and
// the tended ground under it that a capture uncovers (a field model whose
// picture repeats every few hundred units).
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "castlefigures.h"
#include "mesh.h"
#include "output.h"
#include "parts.h"

namespace datagen {
namespace {

struct tLand {
    const char* name;
    const char* wild;
    const char* taken;
};
const tLand LANDS[] = {
    {"green", "The green land not taken yet: long meadow grass.", "The green land taken: short bright grass."},
    {"orc", "The orc land not taken yet: red dust, cracks and scrub.", "The orc land taken: packed sand."},
    {"dark", "The dark land not taken yet: ash and cracked rock.", "The dark land taken: grey flagstones."},
};

// The field's rectangle in level units and how often its picture repeats.
constexpr double FIELD_X0 = 28, FIELD_Y0 = 96, FIELD_X1 = 1252, FIELD_Y1 = 772, FIELD_TILE = 256;

std::string picture(const std::string& comment, const std::string& texture, bool clamp)
{
    return "// " + comment +
           "\n[material]\ndiffuse_r = 1\ndiffuse_g = 1\ndiffuse_b = 1\nnTexture = 1\n"
           "texture_0_filename = " +
           texture + "\n" + (clamp ? "texture_0_addressmode = clamp\n" : "") + "shader = simple\n";
}

std::string fieldKmf(const std::string& material)
{
    const double x[2] = {FIELD_X0, FIELD_X1}, y[2] = {FIELD_Y0, FIELD_Y1};
    double corners[4][2], uv[4][2];
    for (int i = 0; i < 4; ++i) {
        corners[i][0] = x[i % 2], corners[i][1] = y[i / 2];
        uv[i][0] = x[i % 2] / FIELD_TILE, uv[i][1] = (800.0 - y[i / 2]) / FIELD_TILE;
    }
    return quadMeshKmf("", material, corners, uv) + "</object>\n";
}

// Pieces of a castle seen from above. The camera looks along +z, so a piece
// nearer to it (a merlon on its wall, a roof on its tower) has a smaller z.
constexpr double PI = 3.14159265358979323846;
constexpr double TILE = 64; // units a stone or water picture covers

class cPieces {
public:
    // A rectangle of a tiled picture.
    void rect(const std::string& material, double x0, double y0, double x1, double y1, double z)
    {
        const double uv[4][2] = {{x0 / TILE, -y0 / TILE}, {x1 / TILE, -y0 / TILE}, {x1 / TILE, -y1 / TILE},
                                 {x0 / TILE, -y1 / TILE}};
        mesh.quad(material, {x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}, uv);
    }
    // A block standing out of its wall: its shadow falls to the lower right.
    void block(double x0, double y0, double x1, double y1, double z)
    {
        const double d = std::min(x1 - x0, y1 - y0) * 0.3;
        rect("/castlelevels/shadow", x0 + d, y0 - d, x1 + d, y1 - d, z + 0.1);
        rect("/castlelevels/merlon", x0, y0, x1, y1, z);
    }
    // A wall from (x0, y0) to (x1, y1) (along x or y), `t` thick, with
    // merlons along its outer edge.
    void wall(double x0, double y0, double x1, double y1, double t, bool merlonsHigh)
    {
        const bool alongX = std::fabs(x1 - x0) >= std::fabs(y1 - y0);
        const double lo = alongX ? std::min(x0, x1) : std::min(y0, y1), hi = alongX ? std::max(x0, x1) : std::max(y0, y1);
        const double mid = alongX ? y0 : x0;
        if (alongX)
            rect("/castlelevels/stone", lo, mid - t / 2, hi, mid + t / 2, -0.5);
        else
            rect("/castlelevels/stone", mid - t / 2, lo, mid + t / 2, hi, -0.5);
        const double m = t * 0.4, edge = (merlonsHigh ? 1 : -1) * (t / 2 - m / 2);
        const int n = std::max(1, int((hi - lo) / (m * 2.2)));
        for (int i = 0; i < n; ++i) {
            const double c = lo + (hi - lo) * (i + 0.5) / n;
            if (alongX)
                block(c - m / 2, mid + edge - m / 2, c + m / 2, mid + edge + m / 2, -1.0);
            else
                block(mid + edge - m / 2, c - m / 2, mid + edge + m / 2, c + m / 2, -1.0);
        }
    }
    // A round tower: stone, a ring of merlons and a cone of roof tiles.
    void tower(double cx, double cy, double r)
    {
        const int sides = 10;
        auto p = [&](int i, double radius, double z) {
            const double a = 2.0 * PI * i / sides;
            return tVec3{cx + std::cos(a) * radius, cy + std::sin(a) * radius, z};
        };
        for (int i = 0; i < sides; ++i) {
            mesh.triangle("/castlelevels/shadow", {cx + r * 0.25, cy - r * 0.25, -1.4}, p(i, r, -1.4), p(i + 1, r, -1.4));
            const tVec3 a = p(i, r, -1.5), b = p(i + 1, r, -1.5), c{cx, cy, -1.5};
            const double uv[3][2] = {{a.x / TILE, -a.y / TILE}, {b.x / TILE, -b.y / TILE}, {cx / TILE, -cy / TILE}};
            mesh.triangle("/castlelevels/stone", c, a, b, uv);
        }
        for (int i = 0; i < sides; ++i) {
            const tVec3 m = p(i, r * 0.85, 0);
            block(m.x - r * 0.12, m.y - r * 0.12, m.x + r * 0.12, m.y + r * 0.12, -2.0);
        }
        // The roof's facets in two shades, lit from the upper left.
        for (int i = 0; i < sides; ++i) {
            const double a = 2.0 * PI * (i + 0.5) / sides;
            const bool lit = std::cos(a - 2.4) > 0;
            mesh.triangle(lit ? "/castlelevels/roof_lit" : "/castlelevels/roof", {cx, cy, -3}, p(i, r * 0.68, -2.5),
                          p(i + 1, r * 0.68, -2.5));
        }
    }
    // The keep: a square of stone under a four-sided roof.
    void keep(double cx, double cy, double s)
    {
        rect("/castlelevels/shadow", cx - s + s * 0.2, cy - s - s * 0.2, cx + s + s * 0.2, cy + s - s * 0.2, -1.4);
        rect("/castlelevels/stone", cx - s, cy - s, cx + s, cy + s, -1.5);
        const tVec3 top{cx, cy, -3}, c[4] = {{cx - s * 0.85, cy - s * 0.85, -2.5}, {cx + s * 0.85, cy - s * 0.85, -2.5},
                                              {cx + s * 0.85, cy + s * 0.85, -2.5}, {cx - s * 0.85, cy + s * 0.85, -2.5}};
        for (int i = 0; i < 4; ++i)
            mesh.triangle(i == 2 || i == 3 ? "/castlelevels/roof_lit" : "/castlelevels/roof", top, c[i], c[(i + 1) % 4]);
    }

    cMesh mesh;
};

} // namespace

std::vector<std::pair<std::string, std::string>> castleZonePieces(const std::string& kind, double w, double h)
{
    cPieces pieces;
    if (kind == "castle") {
        // Court, curtain walls round it, a tower at each corner, the keep and
        // a gate in the wall that faces the player's start.
        const double t = std::clamp(std::min(w, h) * 0.22, 6.0, 16.0);
        pieces.rect("/castlelevels/castle", -w, -h, w, h, 0);
        pieces.wall(-w, h - t / 2, w, h - t / 2, t, true);
        pieces.wall(-w, -h + t / 2, w, -h + t / 2, t, false);
        pieces.wall(-w + t / 2, -h, -w + t / 2, h, t, false);
        pieces.wall(w - t / 2, -h, w - t / 2, h, t, true);
        pieces.rect("/castlelevels/gate", -t, -h, t, -h + t, -1.2);
        if (std::min(w, h) > 3.5 * t) pieces.keep(0, t * 0.3, std::min(w, h) * 0.32);
        const double r = std::min(t * 1.4, std::min(w, h) * 0.45);
        for (double sx : {-1.0, 1.0})
            for (double sy : {-1.0, 1.0}) pieces.tower(sx * (w - r * 0.8), sy * (h - r * 0.8), r);
    } else if (kind == "wall") {
        if (w >= h)
            pieces.wall(-w, 0, w, 0, 2 * h, true);
        else
            pieces.wall(0, -h, 0, h, 2 * w, true);
    } else {
        pieces.rect("/castlelevels/" + kind, -w, -h, w, h, 0);
    }
    // One model a material: a castle level shows a model of one surface only.
    std::vector<std::pair<std::string, std::string>> models;
    for (const tSurface& part : pieces.mesh.surfaces()) {
        cMesh single;
        single.surface(part.material) = part;
        models.push_back({part.material.substr(part.material.rfind('/') + 1), kmfText(single)});
    }
    return models;
}

bool writeCastleZoneMaterials(cOutput& out)
{
    struct tPicture {
        const char* name;
        const char* comment;
        std::string tga;
    };
    const tPicture pictures[] = {
        {"water", "Water on a castle's land: rippling blue.", poolTexture(128, false)},
        {"swamp", "Swamp on a castle's land: murky green with weed.", poolTexture(128, true)},
        {"castle", "A castle's court: pale flagstones.", stoneTexture(128, {185, 175, 150}, 2)},
        {"stone", "A castle's walls and towers: grey stone blocks.", stoneTexture(128, {150, 148, 140})},
        {"merlon", "A wall's merlons: the stone in the light.", stoneTexture(64, {200, 196, 185}, 2)},
    };
    bool ok = true;
    for (const tPicture& p : pictures) {
        const std::string texture = std::string("castle/pieces/") + p.name + ".tga";
        ok &= out.write("textures/" + texture, p.tga);
        ok &= out.write(std::string("ini/material/castlelevels/") + p.name + ".ini",
                        picture(p.comment, "/" + texture, false));
    }
    // The stone wall across the land is the same stone.
    ok &= out.write("ini/material/castlelevels/wall.ini",
                    picture("A wall across a castle's land: grey stone blocks.", "/castle/pieces/stone.tga", false));
    ok &= writeMaterial(out, "castlelevels/shadow", "The shadow a castle's piece throws.", {0.12, 0.1, 0.08}, true);
    ok &= writeMaterial(out, "castlelevels/roof", "A roof's facets in the shade: dark red tiles.", {0.5, 0.14, 0.1},
                        true);
    ok &= writeMaterial(out, "castlelevels/roof_lit", "A roof's facets in the light: red tiles.", {0.78, 0.26, 0.16},
                        true);
    ok &= writeMaterial(out, "castlelevels/gate", "A castle's gate: dark oak.", {0.3, 0.18, 0.08}, true);
    return ok;
}

std::string castleBltFieldKmf(const std::string& levelFile)
{
    // "levels/green_blt/13/green_level_13.klf" draws "/levels/green_blt/13/green_level_13_rgb".
    return fieldKmf("/" + levelFile.substr(0, levelFile.rfind(".klf")) + "_rgb");
}

std::string castleLandOf(const std::string& levelPath)
{
    if (levelPath.rfind("orc", 0) == 0) return "orc";
    if (levelPath.rfind("dark", 0) == 0) return "dark";
    return "green";
}

// The castle game's top texture: a frame round the window's edge, clear
// inside, laid over the whole layout (half its size, so a texel covers two
// layout pixels). The zombie mode's frame is the same in grave colours.
std::string topTexture(const tRgb& outer, const tRgb& inner)
{
    const int width = 640, height = 400, border = 5;
    std::string t = tgaHeader(width, height, true);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int edge = std::min(std::min(x, width - 1 - x), std::min(y, height - 1 - y));
            const tRgb& c = edge == border - 1 ? inner : outer;
            const bool drawn = edge < border;
            // Stored blue, green, red, alpha.
            t.push_back(char(uint8_t(drawn ? c.b : 0)));
            t.push_back(char(uint8_t(drawn ? c.g : 0)));
            t.push_back(char(uint8_t(drawn ? c.r : 0)));
            t.push_back(char(uint8_t(drawn ? 255 : 0)));
        }
    return t;
}

bool generateCastleTerrain(cOutput& out)
{
    bool ok = true;
    // Dark oak with a gilt inner line; for the zombie mode grave violet with a
    // sickly green line.
    ok &= out.write("textures/Common/toptexture/top_texture.ktf", topTexture({74, 46, 24}, {212, 170, 60}));
    ok &= out.write("textures/Common/toptexture/top_texture_zombie.ktf", topTexture({52, 24, 64}, {120, 220, 70}));
    int territory = 0;
    for (const tLand& land : LANDS) {
        const std::string name = land.name, folder = "castle/terrain/" + name;
        ok &= out.write("textures/" + folder + "/wild.tga", terrainTexture(territory, false, 1024, 512));
        ok &= out.write("textures/" + folder + "/taken.tga", terrainTexture(territory, true, 256, 256));
        // The game draws "<background material>_b" over the land not taken.
        ok &= out.write("ini/material/" + folder + "/uncaptured_b.ini",
                        picture(land.wild, "/" + folder + "/wild.tga", true));
        ok &= out.write("ini/material/" + folder + "/uncaptured.ini",
                        picture(land.wild, "/" + folder + "/wild.tga", true));
        ok &=
            out.write("ini/material/" + folder + "/field.ini", picture(land.taken, "/" + folder + "/taken.tga", false));
        ok &= out.write("objects/" + folder + "/ground.kmf", fieldKmf("/" + folder + "/field"));
        // A "_blt" level's field names a material of its own, which the game
        // shows as its land's terrain.
        ok &= out.write("ini/material/terrain_" + name + ".ini", picture(land.taken, "/" + folder + "/taken.tga", false));
        ++territory;
    }
    return ok;
}

} // namespace datagen
