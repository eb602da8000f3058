// The space game's scenery: the ship (a pointed hull with a canopy, swept
// wings with fins and two engines glowing at the back, nose along +z as the
// ship thrusts) and a sphere of stars round it, placed by the level
// "levels/zentar/space.klf" that the game loads.
#include <cmath>
#include <cstdint>
#include <string>

#include "mesh.h"
#include "output.h"
#include "parts.h"

namespace datagen {
namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double STAR_RADIUS = 1500.0; // inside the cameras' far plane of 4000

// A tapered body of `sides` around the z axis: rings of (z, half width, half height).
void hull(cMesh& mesh, const std::string& material, const double (*rings)[3], int nRing, int sides)
{
    auto at = [&](int r, int k) {
        const double a = 2.0 * PI * k / sides;
        return tVec3{rings[r][1] * std::cos(a), rings[r][2] * std::sin(a), rings[r][0]};
    };
    for (int r = 0; r + 1 < nRing; ++r)
        for (int k = 0; k < sides; ++k) mesh.quad(material, at(r, k), at(r, k + 1), at(r + 1, k + 1), at(r + 1, k));
    // The tail's cap, facing back.
    for (int k = 0; k < sides; ++k) mesh.triangle(material, {0, 0, rings[0][0]}, at(0, k + 1), at(0, k));
}

// A flat plate of some thickness: its outline's corners in the x-z plane.
void plate(cMesh& mesh, const std::string& material, tVec3 a, tVec3 b, tVec3 c, tVec3 d, double t)
{
    const tVec3 up{0, t, 0};
    mesh.quad(material, a + up, b + up, c + up, d + up);
    mesh.quad(material, d - up, c - up, b - up, a - up);
    const tVec3 p[4] = {a, b, c, d};
    for (int i = 0; i < 4; ++i) mesh.quad(material, p[i] - up, p[(i + 1) % 4] - up, p[(i + 1) % 4] + up, p[i] + up);
}

std::string shipModel()
{
    cMesh mesh;
    const double body[][3] = {{-1.3, 0.32, 0.22}, {-0.6, 0.42, 0.3}, {0.4, 0.36, 0.26}, {1.2, 0.18, 0.14}, {1.8, 0.02, 0.02}};
    hull(mesh, "/zentar/hull", body, 5, 10);
    const double canopy[][3] = {{-0.2, 0.16, 0.12}, {0.3, 0.2, 0.16}, {0.8, 0.02, 0.02}};
    hull(mesh, "/zentar/canopy", canopy, 3, 8);
    // Lift the canopy onto the hull's back: its vertices are the last ones made.
    for (const tSurface& s : mesh.surfaces())
        if (s.material == "/zentar/canopy")
            for (tVertex& v : const_cast<std::vector<tVertex>&>(s.vertices)) v.position.y += 0.24;
    for (int side : {-1, 1}) {
        const double x = side;
        // Swept wings, their tips further back; a fin standing at each tip.
        plate(mesh, "/zentar/wing", {0.3 * x, 0, 0.5}, {1.9 * x, 0, -0.7}, {1.9 * x, 0, -1.1}, {0.3 * x, 0, -1.0}, 0.04);
        mesh.quad("/zentar/wing", {1.85 * x, 0, -0.7}, {1.85 * x, 0.55, -1.05}, {1.85 * x, 0.55, -1.2},
                  {1.85 * x, 0, -1.1});
        mesh.quad("/zentar/wing", {1.85 * x, 0, -1.1}, {1.85 * x, 0.55, -1.2}, {1.85 * x, 0.55, -1.05},
                  {1.85 * x, 0, -0.7});
        // An engine under each wing root, its nozzle glowing.
        const double engine[][3] = {{-1.45, 0.16, 0.16}, {-1.2, 0.2, 0.2}, {-0.2, 0.18, 0.18}, {0.1, 0.08, 0.08}};
        cMesh pod;
        hull(pod, "/zentar/engine", engine, 4, 8);
        for (const tSurface& s : pod.surfaces()) {
            tSurface& into = mesh.surface(s.material);
            const uint32_t first = uint32_t(into.vertices.size());
            for (tVertex v : s.vertices) {
                v.position = v.position + tVec3{0.62 * x, -0.12, 0};
                into.vertices.push_back(v);
            }
            for (uint32_t i : s.indices) into.indices.push_back(first + i);
        }
        const tVec3 c{0.62 * x, -0.12, -1.47};
        for (int k = 0; k < 8; ++k) {
            const double a0 = 2.0 * PI * k / 8, a1 = 2.0 * PI * (k + 1) / 8;
            mesh.triangle("/zentar/glow", c + tVec3{0, 0, -0.25}, c + tVec3{0.15 * std::cos(a1), 0.15 * std::sin(a1), 0},
                          c + tVec3{0.15 * std::cos(a0), 0.15 * std::sin(a0), 0});
        }
    }
    return kmfText(mesh);
}

// Stars spread over a sphere by a golden-angle spiral, each a small quad
// facing the middle, in a few sizes and tints.
std::string starModel()
{
    cMesh mesh;
    const int n = 900;
    uint32_t seed = 12345u;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return double(seed >> 8) / double(1u << 24);
    };
    for (int i = 0; i < n; ++i) {
        const double y = 1.0 - 2.0 * (i + 0.5) / n, r = std::sqrt(1.0 - y * y), a = i * 2.39996323;
        const tVec3 dir{r * std::cos(a), y, r * std::sin(a)};
        const tVec3 centre = dir * STAR_RADIUS;
        const tVec3 side = normalised(cross(dir, std::fabs(dir.y) < 0.9 ? tVec3{0, 1, 0} : tVec3{1, 0, 0}));
        const tVec3 up = cross(side, dir);
        const double size = 3.0 + 9.0 * next() * next();
        const double tint = next();
        const char* material = tint < 0.15 ? "/zentar/star_blue" : tint < 0.3 ? "/zentar/star_gold" : "/zentar/star";
        const tVec3 s = side * size, u = up * size;
        // Counter-clockwise seen from the middle.
        mesh.quad(material, centre - s - u, centre + s - u, centre + s + u, centre - s + u);
    }
    return kmfText(mesh);
}

std::string instance(int iid, const char* name, const char* file)
{
    return "\t\t<instance iid=\"" + std::to_string(iid) + "\" name=\"" + name +
           "\">\n\t\t\t<objectref set=\"\" filename=\"" + file +
           "\" />\n\t\t\t<frame time=\"0\">\n\t\t\t\t<position x=\"0\" y=\"0\" z=\"0\" />\n\t\t\t</frame>\n\t\t</instance>\n";
}

} // namespace

bool generateSpaceGame(cOutput& out)
{
    bool ok = out.write("objects/zentar/ship.kmf", shipModel());
    ok &= out.write("objects/zentar/stars.kmf", starModel());
    ok &= writeMaterial(out, "zentar/hull", "The ship's hull: light steel.", {0.72, 0.74, 0.8});
    ok &= writeMaterial(out, "zentar/wing", "The ship's wings and fins: dark blue-grey.", {0.25, 0.3, 0.45});
    ok &= writeMaterial(out, "zentar/engine", "The engine pods: gunmetal.", {0.35, 0.35, 0.38});
    ok &= writeMaterial(out, "zentar/canopy", "The cockpit's canopy: tinted glass, unlit.", {0.2, 0.55, 0.8}, true);
    ok &= writeMaterial(out, "zentar/glow", "The engines' glow: hot orange, unlit.", {1.0, 0.6, 0.15}, true);
    ok &= writeMaterial(out, "zentar/star", "A white star, unlit.", {1.0, 1.0, 1.0}, true);
    ok &= writeMaterial(out, "zentar/star_blue", "A blue star, unlit.", {0.65, 0.75, 1.0}, true);
    ok &= writeMaterial(out, "zentar/star_gold", "A gold star, unlit.", {1.0, 0.85, 0.55}, true);
    const std::string level = "<?xml version=\"1.0\"?>\n<!-- The space game's ship and its stars. -->\n"
                              "<level version=\"0.1\">\n\t<properties>\n"
                              "\t\t<property key=\"name\" value=\"zentar: the ship among the stars\" />\n"
                              "\t</properties>\n\t<instances>\n" +
                              instance(1, "ship", "zentar/ship.kmf") + instance(2, "stars", "zentar/stars.kmf") +
                              "\t</instances>\n</level>\n";
    ok &= out.write("levels/zentar/space.klf", level);
    return ok;
}

} // namespace datagen
