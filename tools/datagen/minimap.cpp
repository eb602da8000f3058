// The racing game's minimap pieces: the car cursors drawn into the minimap
// (the player's and the opponents'), the quad that shows the minimap on the
// HUD, and their materials. The HUD directory of English is "levels/hud".
#include <string>

#include "mesh.h"
#include "parts.h"

namespace datagen {

namespace {

// A flat arrow pointing along +z, seen from above and below.
cMesh arrow(const std::string& material, double size)
{
    cMesh mesh;
    const double y = 2.0;
    const tVec3 tip{0.0, y, size * 0.6}, left{-size * 0.4, y, -size * 0.4}, right{size * 0.4, y, -size * 0.4},
        notch{0.0, y, -size * 0.15};
    mesh.triangle(material, tip, right, notch);
    mesh.triangle(material, tip, notch, left);
    mesh.triangle(material, tip, notch, right);
    mesh.triangle(material, tip, left, notch);
    return mesh;
}

// Both windings, so that the face shows whichever way it is seen.
void bothSides(cMesh& mesh, const std::string& material, tVec3 a, tVec3 b, tVec3 c)
{
    mesh.triangle(material, a, b, c);
    mesh.triangle(material, a, c, b);
}

// Track "level_01" drawn flat for the minimap: the octagon of the road inside
// its outer barriers (corners cut where the corner barriers stand), the
// island on top of it; and the start line across the south straight.
cMesh level01Drawing()
{
    cMesh mesh;
    const double y = 0.5;
    const tVec3 octagon[] = {{50, y, -50}, {80, y, -20}, {80, y, 20},   {50, y, 50},
                             {-50, y, 50}, {-80, y, 20}, {-80, y, -20}, {-50, y, -50}};
    const tVec3 centre{0, y, 0};
    for (int i = 0; i < 8; ++i) bothSides(mesh, "levels/hud/minimap_road", centre, octagon[i], octagon[(i + 1) % 8]);
    const double top = y + 0.5;
    bothSides(mesh, "levels/hud/minimap_island", {-40, top, -10}, {40, top, -10}, {40, top, 10});
    bothSides(mesh, "levels/hud/minimap_island", {-40, top, -10}, {40, top, 10}, {-40, top, 10});
    return mesh;
}

cMesh level01Start()
{
    cMesh mesh;
    const double y = 1.2;
    bothSides(mesh, "levels/hud/minimap_start", {-1.5, y, -50}, {1.5, y, -50}, {1.5, y, -10});
    bothSides(mesh, "levels/hud/minimap_start", {-1.5, y, -50}, {1.5, y, -10}, {-1.5, y, -10});
    return mesh;
}

} // namespace

bool generateMinimap(cOutput& out)
{
    bool ok = writeMaterial(out, "levels/hud/minimap_player", "The player's cursor on the minimap.",
                            {1.0, 0.85, 0.1}, true);
    ok &= writeMaterial(out, "levels/hud/minimap_opponent", "An opponent's cursor on the minimap.",
                        {0.9, 0.1, 0.1}, true);
    ok &= writeMaterial(out, "levels/hud/minimap_road", "The road on the minimap.", {0.6, 0.6, 0.62}, true);
    ok &= writeMaterial(out, "levels/hud/minimap_island", "The ground inside the track on the minimap.",
                        {0.15, 0.35, 0.15}, true);
    ok &= writeMaterial(out, "levels/hud/minimap_start", "The start line on the minimap.", {1.0, 1.0, 1.0}, true);
    ok &= out.write("objects/levels/hud/minimap_level_01.kmf", kmfText(level01Drawing()));
    ok &= out.write("objects/levels/hud/minimap_level_01_start.kmf", kmfText(level01Start()));
    ok &= out.write("ini/material/levels/hud/minimap_mask.ini",
                    "// The minimap on the HUD: the game gives it the minimap target's picture.\n"
                    "[material]\ndiffuse_r = 1\ndiffuse_g = 1\ndiffuse_b = 1\nnTexture = 0\n"
                    "shader = minimapDisplay_noshadow\n");
    ok &= out.write("objects/levels/hud/minimap_minicar.kmf", kmfText(arrow("levels/hud/minimap_player", 16.0)));
    ok &= out.write("objects/levels/hud/minimap_minicar_opp.kmf",
                    kmfText(arrow("levels/hud/minimap_opponent", 16.0)));
    // A square of 2.4 glyph cells, both sides, in the HUD's x-y plane.
    cMesh display;
    const double h = 1.2;
    display.quad("/levels/hud/minimap_mask", {-h, -h, 0.0}, {h, -h, 0.0}, {h, h, 0.0}, {-h, h, 0.0});
    display.quad("/levels/hud/minimap_mask", {-h, h, 0.0}, {h, h, 0.0}, {h, -h, 0.0}, {-h, -h, 0.0});
    ok &= out.write("objects/levels/hud/minimap_display.kmf", kmfText(display));
    return ok;
}

} // namespace datagen
