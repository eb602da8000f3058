// The race summary's and the award screen's backdrops: dark, see-through
// panels with a light edge that the screens draw behind their texts, so that
// they stay legible over the race. The HUD scene
// (levels/race_hud/race_hud.klf) places them; one unit is one glyph cell.
#include <algorithm>
#include <cmath>
#include <string>

#include "mesh.h"
#include "parts.h"
#include "texture.h"

namespace datagen {

namespace {

// Width of the light edge, in glyph cells.
constexpr double EDGE_WIDTH = 0.06;
// Behind the texts: the HUD's instances stand at z = 10 and the HUD camera
// looks along +z.
constexpr double BEHIND = 0.3;
// How much of the scene behind the fill is covered.
constexpr double FILL_ALPHA = 0.72;

struct tPanel {
    const char* name;
    const char* comment;
    double left, bottom, right, top;
    int textureWidth, textureHeight;
};

// One material a model: the screens show and hide a backdrop by its
// instance's own render component, which a model of several materials would
// leave to child objects. So the edge is painted into each panel's texture,
// at its own size.
const tPanel PANELS[] = {
    {"panel_summary", "The race summary's backdrop: its title, headings, five result lines and winner.", -7.35, -4.0,
     7.35, 4.0, 256, 128},
    {"panel_button", "The frame of a button of the race summary.", -2.6, -0.45, 2.6, 0.45, 128, 32},
    // As tall as the award screen with all its sections, and as wide as its
    // outer pictures' longest names, within a 4:3 window: the screen shrinks
    // it, both ways, to what it shows.
    {"panel_award", "The award screen's backdrop: its title, sections and buttons.", -7.7, -4.0, 7.7, 4.0, 256, 128},
};

// Deep blue, lighter at the top, inside a light edge; see-through by the
// texture's alpha, which the HUD shader draws with: a 32-bit TGA, first row
// at the top.
std::string panelTexture(const tPanel& p)
{
    const double edgeU = EDGE_WIDTH / (p.right - p.left), edgeV = EDGE_WIDTH / (p.top - p.bottom);
    std::string tga = tgaHeader(p.textureWidth, p.textureHeight, true);
    auto u8 = [&](double v) { tga.push_back(char(uint8_t(std::lround(255.0 * std::clamp(v, 0.0, 1.0))))); };
    for (int y = 0; y < p.textureHeight; ++y)
        for (int x = 0; x < p.textureWidth; ++x) {
            const double u = (x + 0.5) / p.textureWidth, v = (y + 0.5) / p.textureHeight;
            const bool edge = u < edgeU || u > 1.0 - edgeU || v < edgeV || v > 1.0 - edgeV;
            const tRgb c = edge ? tRgb{0.55, 0.68, 0.9} : tRgb{0.09 - 0.07 * v, 0.12 - 0.09 * v, 0.22 - 0.15 * v};
            u8(c.b), u8(c.g), u8(c.r), u8(edge ? 0.9 : FILL_ALPHA);
        }
    return tga;
}

// The HUD shader multiplies the texture by the material's colour, alpha and
// all; ALPHA_BLEND draws it over the scene before the texts.
std::string panelMaterial(const tPanel& p)
{
    return "// " + std::string(p.comment) +
           "\n[material]\ndiffuse_r = 1\ndiffuse_g = 1\ndiffuse_b = 1\nnTexture = 1\ntexture_0_filename = "
           "/levels/hud/" +
           p.name + ".tga\ntexture_0_addressmode = clamp\nshader = hud\nrenderState = ALPHA_BLEND\n";
}

// Both windings, so that the face shows whichever way the camera turns.
cMesh panelMesh(const tPanel& p)
{
    cMesh mesh;
    const std::string material = std::string("levels/hud/") + p.name;
    const double z = BEHIND;
    const double front[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    const double back[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    mesh.quad(material, {p.left, p.bottom, z}, {p.right, p.bottom, z}, {p.right, p.top, z}, {p.left, p.top, z}, front);
    mesh.quad(material, {p.left, p.top, z}, {p.right, p.top, z}, {p.right, p.bottom, z}, {p.left, p.bottom, z}, back);
    return mesh;
}

} // namespace

bool generateRacingHudPanels(cOutput& out)
{
    bool ok = true;
    for (const tPanel& p : PANELS) {
        const std::string name = std::string("levels/hud/") + p.name;
        ok &= out.write("textures/" + name + ".tga", panelTexture(p));
        ok &= out.write("ini/material/" + name + ".ini", panelMaterial(p));
        ok &= out.write("objects/" + name + ".kmf", kmfText(panelMesh(p)));
    }
    return ok;
}

} // namespace datagen
