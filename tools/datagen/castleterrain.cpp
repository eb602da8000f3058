// The castle lands' grounds: for each of the green, orc and dark lands the
// wild ground the player has not taken yet (drawn over the whole field by the
// game's background, which maps 2048 x 1024 field units onto its picture) and
// the tended ground under it that a capture uncovers (a field model whose
// picture repeats every few hundred units).
#include <string>

#include "castlefigures.h"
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
    std::string out = "<?xml version=\"1.0\"?>\n<object version=\"1.0\">\n";
    out += "\t<material id=\"0\" name=\"" + material + "\" />\n\t<mesh>\n\t\t<vertices>\n";
    for (int i = 0; i < 4; ++i)
        out += "\t\t\t<vertex id=\"" + std::to_string(i) + "\">\n\t\t\t\t<position x=\"" + number(x[i % 2]) +
               "\" y=\"" + number(y[i / 2]) + "\" z=\"0\" />\n\t\t\t\t<normal x=\"0\" y=\"0\" z=\"-1\" />\n" +
               "\t\t\t</vertex>\n";
    out += "\t\t</vertices>\n\t\t<polygons>\n";
    const int triangles[2][3] = {{0, 1, 2}, {2, 1, 3}};
    for (const auto& t : triangles) {
        out += "\t\t\t<triangle materialid=\"0\">\n";
        for (int k : t)
            out += "\t\t\t\t<index id=\"" + std::to_string(k) + "\">\n\t\t\t\t\t<uv id=\"1\" u=\"" +
                   number(x[k % 2] / FIELD_TILE) + "\" v=\"" + number((800.0 - y[k / 2]) / FIELD_TILE) +
                   "\" />\n\t\t\t\t</index>\n";
        out += "\t\t\t</triangle>\n";
    }
    return out + "\t\t</polygons>\n\t</mesh>\n</object>\n";
}

} // namespace

std::string castleLandOf(const std::string& levelPath)
{
    if (levelPath.rfind("orc", 0) == 0) return "orc";
    if (levelPath.rfind("dark", 0) == 0) return "dark";
    return "green";
}

bool generateCastleTerrain(cOutput& out)
{
    bool ok = true;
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
        ++territory;
    }
    return ok;
}

} // namespace datagen
