// What the racing tracks stand in: the sky dome with its clouds, the textures
// of tarmac and grass, and the flat oval's painted surface (its tarmac, edge
// and centre lines, the chequered start line) and the fields around it. The
// flat oval's level file is written by hand and places these models; the
// chicane circuit's part uses the same textures and dome.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "mesh.h"
#include "output.h"
#include "parts.h"
#include "texture.h"

namespace datagen {
namespace {

constexpr double PI = 3.14159265358979323846;

// Tarmac: a fine grain of stones over faint patches, close to mid grey so the
// material's colour sets its shade. The grain is kept low so the road reads
// as one surface from a distance.
tRgb asphalt(double u, double v)
{
    const double patches = fractal(u, v, 4, 4, 3, 11);
    const double grain = lattice(int(u * 256), int(v * 256), 12);
    const double stone = grain > 0.92 ? 0.14 : grain < 0.06 ? -0.12 : 0.0;
    const double g = 0.88 + 0.16 * (patches - 0.5) + 0.1 * (grain - 0.5) + stone;
    return {g, g, g * 1.01};
}

// Grass: clumps of lighter and darker green with short blades.
tRgb grass(double u, double v)
{
    const double clumps = fractal(u, v, 8, 8, 4, 21);
    const double blades = lattice(int(u * 256), int(v * 128), 22);
    const double g = 0.8 + 0.35 * (clumps - 0.5) + 0.12 * (blades - 0.5);
    return {g * 0.95, g, g * 0.8};
}

// The clouds of the sky dome: how white the sky is at each place, wrapped
// around the dome (u) from the horizon (v = 1) to the top (v = 0). Puffy
// clouds thin out towards the zenith.
tRgb clouds(double u, double v)
{
    const double n = fractal(u, v, 16, 12, 5, 31);
    const double height = 1.0 - v;
    double c = (n - 0.52) * 3.0;
    c = c < 0.0 ? 0.0 : c > 1.0 ? 1.0 : c;
    c *= 1.0 - 0.5 * height;
    return {c, c, c};
}

// A flat rectangle facing up, its texture repeating every `tile` metres.
void groundRect(cMesh& mesh, const std::string& material, double x0, double z0, double x1, double z1, double y,
                double tile)
{
    mesh.groundQuad(material, {x0, y, z0}, {x0, y, z1}, {x1, y, z1}, {x1, y, z0}, tile);
}

// The dome: a hemisphere seen from inside, a little below the horizon so no
// gap shows over the fields' edge.
cMesh skyDome(double radius)
{
    constexpr int SEGMENTS = 32, RINGS = 8;
    cMesh mesh;
    auto at = [&](int s, int r) {
        const double azimuth = 2.0 * PI * s / SEGMENTS;
        const double elevation = -0.08 + (PI / 2 + 0.08) * r / RINGS;
        return tVec3{radius * std::cos(elevation) * std::cos(azimuth), radius * std::sin(elevation),
                     radius * std::cos(elevation) * std::sin(azimuth)};
    };
    for (int r = 0; r < RINGS; ++r)
        for (int s = 0; s < SEGMENTS; ++s) {
            // The clouds wrap the dome three times; v runs from the horizon up.
            const double u0 = 3.0 * s / SEGMENTS, u1 = 3.0 * (s + 1) / SEGMENTS;
            const double v0 = 1.0 - double(r) / RINGS, v1 = 1.0 - double(r + 1) / RINGS;
            const double uv[4][2] = {{u1, v0}, {u1, v1}, {u0, v1}, {u0, v0}};
            mesh.quad("scenery/sky", at(s + 1, r), at(s + 1, r + 1), at(s, r + 1), at(s, r), uv);
        }
    return mesh;
}

// The flat oval's painted surface: its tarmac ring between the outer
// barriers (x +-80, z +-50) and the island (x +-40, z +-10), the white lines
// a metre inside both, a dashed line round the middle of the ring and the
// chequered start line at z -30 across the south straight (x 0).
cMesh ovalSurface()
{
    cMesh mesh;
    const double y = 0.02, lines = 0.03;
    groundRect(mesh, "scenery/asphalt", -80, -50, 80, 50, y, 8.0);
    auto line = [&](double x0, double z0, double x1, double z1) {
        groundRect(mesh, "scenery/line_white", x0, z0, x1, z1, lines, 1.0);
    };
    // Edge lines, 0.3 m wide: outside, then round the island.
    line(-79, -49, 79, -48.7), line(-79, 48.7, 79, 49);
    line(-79, -48.7, -78.7, 48.7), line(78.7, -48.7, 79, 48.7);
    line(-41, -11, 41, -10.7), line(-41, 10.7, 41, 11);
    line(-41, -10.7, -40.7, 10.7), line(40.7, -10.7, 41, 10.7);
    // The middle of the ring: dashes of 3 m every 8 m.
    for (double x = -56; x < 56; x += 8) line(x, -30.1, x + 3, -29.9), line(x, 29.9, x + 3, 30.1);
    for (double z = -26; z < 26; z += 8) line(-60.1, z, -59.9, z + 3), line(59.9, z, 60.1, z + 3);
    // The start line: two rows of half-metre squares across the straight.
    for (int row = 0; row < 2; ++row)
        for (int k = 0; k < 78; ++k) {
            const double z0 = -49 + 0.5 * k, x0 = -0.5 + 0.5 * row;
            groundRect(mesh, (k + row) % 2 ? "scenery/start_black" : "scenery/line_white", x0, z0, x0 + 0.5,
                       z0 + 0.5, lines, 1.0);
        }
    return mesh;
}

// Fields all round the oval, under and beyond its barriers.
cMesh ovalFields()
{
    cMesh mesh;
    groundRect(mesh, "scenery/grass", -360, -360, 360, 360, -0.05, 6.0);
    return mesh;
}

// A blocker obstacle: a red road block, 1.5 m high, on whose track-facing
// side its warning light runs down. One material only: a one-surface model's
// level object carries the model's name, by which the race finds blockers.
cMesh blocker()
{
    cMesh mesh;
    mesh.box("scenery/blocker", tVec3{-0.3, 0.0, -1.0}, tVec3{0.3, 1.5, 1.0});
    return mesh;
}

// The blocker's warning light: a small lamp in front of the block's face.
cMesh blockerLight()
{
    cMesh mesh;
    mesh.box("scenery/blocker_light", tVec3{-0.45, -0.12, -0.12}, tVec3{-0.3, 0.12, 0.12});
    return mesh;
}

} // namespace

bool generateScenery(cOutput& out)
{
    bool ok = true;
    ok &= out.write("objects/sets/misc_a_simblock/simblock.004.kmf", kmfText(blocker()));
    ok &= out.write("objects/sets/misc_a_lightobjs/blockerlight.kmf", kmfText(blockerLight()));
    ok &= writeMaterial(out, "scenery/blocker", "Blocker obstacles: road-block red.", {0.8, 0.08, 0.06});
    ok &= writeMaterial(out, "scenery/blocker_light", "A blocker's running warning light.", {1.0, 0.6, 0.0}, true);
    ok &= out.write("textures/scenery/asphalt.tga", texture(256, 256, asphalt));
    ok &= out.write("textures/scenery/grass.tga", texture(256, 256, grass));
    ok &= out.write("textures/scenery/clouds.tga", texture(512, 256, clouds));
    ok &= out.write("objects/scenery/sky_dome.kmf", kmfText(skyDome(SKY_DOME_RADIUS)));
    ok &= out.write("objects/scenery/level_01_surface.kmf", kmfText(ovalSurface()));
    ok &= out.write("objects/scenery/level_01_fields.kmf", kmfText(ovalFields()));
    ok &= writeCastsNoShadow(out, "scenery", "The oval's tarmac and fields: flat, they cast on nothing.",
                             {"level_01_surface", "level_01_fields"});
    ok &= writeTexturedMaterial(out, "scenery/sky", "The sky dome: blue from the horizon's haze up, with clouds.",
                           {1.0, 1.0, 1.0}, "/scenery/clouds.tga", "sky");
    ok &= writeTexturedMaterial(out, "scenery/asphalt", "Tarmac of the tracks: dark grey stones.", {0.27, 0.27, 0.28},
                           "/scenery/asphalt.tga");
    ok &= writeTexturedMaterial(out, "scenery/grass", "The fields around the tracks.", {0.36, 0.52, 0.22},
                           "/scenery/grass.tga");
    ok &= writeMaterial(out, "scenery/line_white", "The white paint on the tarmac.", {0.92, 0.92, 0.9});
    ok &= writeMaterial(out, "scenery/start_black", "The dark squares of the chequered start line.",
                        {0.08, 0.08, 0.09});
    return ok;
}

} // namespace datagen
