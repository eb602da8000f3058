// The second sample track, "level_02": a closed circuit of a long start
// straight, two wide ends and a chicane on the back straight, with its level
// file, AI route and the road, verge and barrier models with their collision
// models of true size.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "mesh.h"
#include "output.h"
#include "parts.h"
#include "texture.h"
#include "trackside.h"

namespace datagen {
namespace {

const char* const LEVEL = "level_02";
constexpr double STEP = 3.0; // metres between centre-line samples
constexpr double HALF_ROAD = CHICANE_HALF_ROAD;
constexpr double KERB = 1.0;  // inside the road's edge, on bends only
constexpr double VERGE = 4.0; // grass strip between road and barrier
constexpr double BARRIER_THICKNESS = 0.6;
constexpr double BARRIER_HEIGHT = 1.0;
// The barriers' collision model stands higher than the blocks one sees, so
// that a car thrown against them at speed is kept on the track instead of
// climbing over them into the fields.
constexpr double BARRIER_COLLISION_HEIGHT = 3.0;
constexpr double KERB_CURVATURE = 1.0 / 45.0;
// The inner barrier folds over itself on a bend tighter than its offset.
constexpr double MIN_RADIUS = HALF_ROAD + VERGE + BARRIER_THICKNESS + 1.0;
constexpr uint32_t AI_POINT_EVERY = 3; // samples per AI route point
constexpr uint32_t N_CHECKPOINT = 4;

// The centre line in driving order, (a, b) in metres, from the start line;
// a point stands at x = b, z = -a, so the start straight runs along +x, the
// way an unrotated car faces.
const double CONTROL[][2] = {{0, -20},   {0, 20},   {0, 55},   {10, 84},  {35, 98},  {62, 96},  {80, 80},
                             {85, 58},   {87, 40},  {98, 27},  {107, 11}, {105, -8}, {96, -22}, {93, -42},
                             {100, -62}, {92, -86}, {66, -98}, {36, -96}, {16, -84}, {4, -64},  {0, -45}};
constexpr size_t N_CONTROL = sizeof(CONTROL) / sizeof(CONTROL[0]);

struct tSample {
    tVec3 position;
    tVec3 side;       // unit, to the right of the driving direction
    double curvature; // 1 / radius
};

tVec3 controlPoint(size_t i)
{
    const double* c = CONTROL[i % N_CONTROL];
    return {c[1], 0.0, -c[0]};
}

tVec3 catmullRom(tVec3 p0, tVec3 p1, tVec3 p2, tVec3 p3, double t)
{
    const double t2 = t * t, t3 = t2 * t;
    return (p1 * 2.0 + (p2 - p0) * t + (p0 * 2.0 - p1 * 5.0 + p2 * 4.0 - p3) * t2 +
            (p1 * 3.0 - p0 - p2 * 3.0 + p3) * t3) *
           0.5;
}

// The closed spline through the control points, cut into equal steps of
// about STEP metres along its length.
std::vector<tSample> centreLine()
{
    std::vector<tVec3> dense;
    constexpr int PER_SEGMENT = 100;
    for (size_t i = 0; i < N_CONTROL; ++i)
        for (int j = 0; j < PER_SEGMENT; ++j)
            dense.push_back(catmullRom(controlPoint(i + N_CONTROL - 1), controlPoint(i), controlPoint(i + 1),
                                       controlPoint(i + 2), double(j) / PER_SEGMENT));
    std::vector<double> along{0.0};
    for (size_t i = 0; i < dense.size(); ++i)
        along.push_back(along.back() + length(dense[(i + 1) % dense.size()] - dense[i]));
    const double total = along.back();
    const size_t n = size_t(std::lround(total / STEP));
    const double step = total / double(n);

    std::vector<tSample> samples(n);
    size_t k = 0;
    for (size_t i = 0; i < n; ++i) {
        const double s = double(i) * step;
        while (along[k + 1] < s) ++k;
        const tVec3 a = dense[k], b = dense[(k + 1) % dense.size()];
        const double f = (s - along[k]) / (along[k + 1] - along[k]);
        samples[i].position = a + (b - a) * f;
    }
    for (size_t i = 0; i < n; ++i) {
        const tVec3 before = samples[(i + n - 1) % n].position, here = samples[i].position,
                    after = samples[(i + 1) % n].position;
        const tVec3 t = normalised(after - before);
        samples[i].side = {t.z, 0.0, -t.x};
        const double h1 = std::atan2(here.z - before.z, here.x - before.x);
        const double h2 = std::atan2(after.z - here.z, after.x - here.x);
        double turn = h2 - h1;
        while (turn > M_PI) turn -= 2.0 * M_PI;
        while (turn < -M_PI) turn += 2.0 * M_PI;
        samples[i].curvature = std::fabs(turn) / step;
    }
    return samples;
}

// A flat quad turned to face up, its texture from the ground's plan every 8 m.
void upQuad(cMesh& mesh, const std::string& material, tVec3 p0, tVec3 p1, tVec3 p2, tVec3 p3)
{
    if (cross(p1 - p0, p2 - p0).y >= 0.0)
        mesh.groundQuad(material, p0, p1, p2, p3, 8.0);
    else
        mesh.groundQuad(material, p3, p2, p1, p0, 8.0);
}

// A strip between two offsets from the centre line at height y, facing up
// so that it is drawn from above.
void strip(cMesh& mesh, const std::string& material, const tSample& a, const tSample& b, double from, double to,
           double y)
{
    const tVec3 up{0.0, y, 0.0};
    upQuad(mesh, material, a.position + a.side * from + up, a.position + a.side * to + up,
           b.position + b.side * to + up, b.position + b.side * from + up);
}

// The same strip for a collision model, its corners in the order the cars'
// tyres and the AI drivers were tuned on (the physics mesh is never drawn).
void collisionStrip(cMesh& mesh, const std::string& material, const tSample& a, const tSample& b, double from,
                    double to)
{
    mesh.quad(material, a.position + a.side * from, a.position + a.side * to, b.position + b.side * to,
              b.position + b.side * from);
}

// Adds a quad with its corners turned so that it faces along `facing`, each
// corner keeping its texture coordinate.
void facingQuad(cMesh& mesh, const std::string& material, tVec3 a, tVec3 b, tVec3 c, tVec3 d, tVec3 facing,
                const double (&uv)[4][2])
{
    const tVec3 n = cross(b - a, c - a);
    if (n.x * facing.x + n.y * facing.y + n.z * facing.z >= 0.0) {
        mesh.quad(material, a, b, c, d, uv);
    } else {
        const double back[4][2] = {
            {uv[3][0], uv[3][1]}, {uv[2][0], uv[2][1]}, {uv[1][0], uv[1][1]}, {uv[0][0], uv[0][1]}};
        mesh.quad(material, d, c, b, a, back);
    }
}

// One barrier block between two samples on one side (+1 right, -1 left):
// the face towards the track, the top and the outer face. `u0` and `u1`
// are the samples' distances along the track over the stripes' 4 m.
void barrier(cMesh& mesh, const std::string& material, const tSample& a, const tSample& b, double sign, double height,
             double u0, double u1)
{
    const double inner = sign * (HALF_ROAD + VERGE), outer = sign * (HALF_ROAD + VERGE + BARRIER_THICKNESS);
    const tVec3 top{0.0, height, 0.0}, low{0.0, -0.2, 0.0};
    const tVec3 ai = a.position + a.side * inner, bi = b.position + b.side * inner;
    const tVec3 ao = a.position + a.side * outer, bo = b.position + b.side * outer;
    const tVec3 towardsTrack = a.side * -sign;
    const double side[4][2] = {{u0, 1.0}, {u1, 1.0}, {u1, 0.0}, {u0, 0.0}};
    const double topUv[4][2] = {{u0, 0.02}, {u1, 0.02}, {u1, 0.02}, {u0, 0.02}};
    facingQuad(mesh, material, ai + low, bi + low, bi + top, ai + top, towardsTrack, side);
    facingQuad(mesh, material, ai + top, bi + top, bo + top, ao + top, {0.0, 1.0, 0.0}, topUv);
    facingQuad(mesh, material, ao + low, bo + low, bo + top, ao + top, towardsTrack * -1.0, side);
}

// The track drawn flat for the minimap, above the real road so that only the
// minimap's camera sees it: the road a little wider than it is, and the
// start line. Both windings, so the faces show from above whatever the
// camera's roll.
void minimapDrawing(const std::vector<tSample>& line, cMesh& road, cMesh& start)
{
    const size_t n = line.size();
    const double half = HALF_ROAD + 1.5;
    for (size_t i = 0; i < n; ++i) {
        const tSample& a = line[i];
        const tSample& b = line[(i + 1) % n];
        const tVec3 up{0.0, 0.5, 0.0};
        const tVec3 p0 = a.position + a.side * -half + up, p1 = a.position + a.side * half + up,
                    p2 = b.position + b.side * half + up, p3 = b.position + b.side * -half + up;
        road.quad("levels/hud/minimap_road", p0, p1, p2, p3);
        road.quad("levels/hud/minimap_road", p3, p2, p1, p0);
    }
    // Three metres of white across the road at the line.
    const tSample& s = line[0];
    const tVec3 forwards{-s.side.z, 0.0, s.side.x}, up{0.0, 1.2, 0.0};
    const tVec3 q0 = s.position + s.side * -half + forwards * -1.5 + up, q1 = s.position + s.side * half + forwards * -1.5 + up,
                q2 = s.position + s.side * half + forwards * 1.5 + up, q3 = s.position + s.side * -half + forwards * 1.5 + up;
    start.quad("levels/hud/minimap_start", q0, q1, q2, q3);
    start.quad("levels/hud/minimap_start", q3, q2, q1, q0);
}

std::string frame(tVec3 p, const double* scale = nullptr)
{
    std::string out = "\t\t\t<frame time=\"0\">\n\t\t\t\t<position x=\"" + number(p.x) + "\" y=\"" + number(p.y) +
                      "\" z=\"" + number(p.z) + "\" />\n";
    if (scale)
        out += "\t\t\t\t<rotation _11=\"" + number(scale[0]) + "\" _12=\"0\" _13=\"0\" _21=\"0\" _22=\"" +
               number(scale[1]) + "\" _23=\"0\" _31=\"0\" _32=\"0\" _33=\"" + number(scale[2]) + "\" />\n";
    return out + "\t\t\t</frame>\n";
}

class cLevelText {
public:
    void model(const std::string& name, const std::string& file, tVec3 at, const double* scale = nullptr,
               const char* group = nullptr)
    {
        open(name, group);
        text += "\t\t\t<objectref set=\"\" filename=\"" + file + "\" />\n" + frame(at, scale) + "\t\t</instance>\n";
    }
    void placeholder(const std::string& name, tVec3 at)
    {
        open(name, nullptr);
        text += frame(at) + "\t\t</instance>\n";
    }
    // A camera that flies straight from `from` to `to` in `seconds`, tilted
    // `tilt` degrees up from looking straight down (90 is level) and turned
    // `heading` degrees about the vertical; the loader takes an animated
    // camera's z mirrored, so it is written so.
    void flight(const std::string& name, tVec3 from, tVec3 to, double tilt, double heading, double seconds)
    {
        auto key = [&](double time, tVec3 at) {
            return "\t\t\t<frame time=\"" + number(time) + "\">\n\t\t\t\t<position x=\"" + number(at.x) + "\" y=\"" +
                   number(at.y) + "\" z=\"" + number(-at.z) + "\" />\n\t\t\t\t<rotation x=\"" + number(tilt) +
                   "\" y=\"0\" z=\"" + number(heading) + "\" />\n\t\t\t</frame>\n";
        };
        cameras += "\t\t<camera type=\"animated\" name=\"" + name + "\" fov=\"60\">\n" + key(0.0, from) +
                   key(seconds, to) + "\t\t</camera>\n";
    }
    void graph(const std::string& name, const std::string& file)
    {
        open(name, nullptr);
        text += "\t\t\t<graphref set=\"\" filename=\"" + file + "\" />\n\t\t</instance>\n";
    }
    std::string finish(const std::string& title) const
    {
        return "<?xml version=\"1.0\"?>\n<level version=\"0.1\">\n\t<properties>\n\t\t<property key=\"name\" value=\"" +
               title + "\" />\n\t</properties>\n" +
               (cameras.empty() ? "" : "\t<cameras>\n" + cameras + "\t</cameras>\n") +
               "\t<lights>\n\t\t<light type=\"Distant\">\n\t\t\t<frame>\n"
               "\t\t\t\t<position x=\"0\" y=\"50\" z=\"0\" />\n\t\t\t\t<direction x=\"-0.4\" y=\"-1\" z=\"0.3\" />\n"
               "\t\t\t\t<color r=\"1\" g=\"0.97\" b=\"0.9\" />\n\t\t\t\t<energy value=\"1\" />\n"
               "\t\t\t\t<attenuation value=\"0\" />\n\t\t\t</frame>\n\t\t</light>\n\t</lights>\n\t<instances>\n" +
               text + "\t</instances>\n</level>\n";
    }

private:
    void open(const std::string& name, const char* group)
    {
        text += "\t\t<instance iid=\"" + std::to_string(++iid) + "\" name=\"" + name + "\"";
        if (group) text += std::string(" group=\"") + group + "\"";
        text += ">\n";
    }
    std::string text, cameras;
    uint32_t iid = 0;
};

std::string aiRoute(const std::vector<tSample>& samples)
{
    std::string out = "<?xml version=\"1.0\"?>\n<!-- The AI route of level_02: a closed ring along the middle of the "
                      "road, in driving order from the start line. -->\n<graph>\n\t<points>\n";
    uint32_t n = 0;
    for (size_t i = 0; i < samples.size(); i += AI_POINT_EVERY, ++n) {
        const tVec3 p = samples[i].position;
        out += "\t\t<point id=\"" + std::to_string(n) + "\">\n\t\t\t<position x=\"" + number(p.x) + "\" y=\"0\" z=\"" +
               number(p.z) + "\" />\n\t\t</point>\n";
    }
    out += "\t</points>\n\t<edges>\n";
    for (uint32_t i = 0; i < n; ++i)
        out += "\t\t<edge start=\"" + std::to_string(i) + "\" end=\"" + std::to_string((i + 1) % n) + "\" />\n";
    return out + "\t</edges>\n</graph>\n";
}

// How far a place is from the road's centre line, over the ground.
double clearance(const std::vector<tSample>& line, tVec3 p)
{
    double best = 1e9;
    for (const tSample& s : line) best = std::min(best, std::hypot(p.x - s.position.x, p.z - s.position.z));
    return best;
}

// What stands beyond the barriers: a grandstand outside the start straight,
// boards along the straights, tyre walls outside the bends and woods in the
// fields; nothing closer to any part of the road than its barriers' back.
cMesh trackside(const std::vector<tSample>& line, double minX, double maxX, double minZ, double maxZ, double margin)
{
    cMesh mesh;
    const size_t n = line.size();
    const double back = HALF_ROAD + VERGE + BARRIER_THICKNESS;
    const tVec3 middle{(minX + maxX) * 0.5, 0.0, (minZ + maxZ) * 0.5};
    auto outside = [&](const tSample& s) {
        const tVec3 away = s.position - middle;
        return away.x * s.side.x + away.z * s.side.z >= 0.0 ? 1.0 : -1.0;
    };
    // The stand looks over the start line from the outside of the straight.
    const tSample& start = line[0];
    const tVec3 forwards{-start.side.z, 0.0, start.side.x};
    const double standSide = outside(start);
    const tVec3 standFront = start.position + forwards * 8.0 + start.side * (standSide * (back + 3.0));
    addGrandstand(mesh, standFront, start.side * -standSide, 40.0);
    const tVec3 standMiddle = standFront + start.side * (standSide * 4.0);
    // Boards every 30 m along the straights, on the outside.
    uint32_t design = 0;
    for (size_t i = 5; i < n; i += 10) {
        const tSample& s = line[i];
        if (s.curvature > KERB_CURVATURE) continue;
        const double sign = outside(s);
        const tVec3 at = s.position + s.side * (sign * (back + 1.5));
        if (clearance(line, at) < back + 1.0 || length(at - standMiddle) < 26.0) continue;
        addBoard(mesh, at, s.side * -sign, design++ % N_BOARD_DESIGN);
    }
    // Tyre walls behind the barrier on the outside of the bends, where a car
    // that runs wide would end.
    for (size_t i = 0; i < n; ++i) {
        const tSample& a = line[i];
        const tSample& b = line[(i + 1) % n];
        if (a.curvature <= KERB_CURVATURE) continue;
        const tVec3 ta{-a.side.z, 0.0, a.side.x}, tb{-b.side.z, 0.0, b.side.x};
        const double sign = ta.z * tb.x - ta.x * tb.z > 0.0 ? -1.0 : 1.0; // away from the turn
        const tVec3 from = a.position + a.side * (sign * (back + 0.1)),
                    to = b.position + b.side * (sign * (back + 0.1));
        if (clearance(line, from) < back || clearance(line, to) < back) continue;
        addTyreWall(mesh, from, to, a.side * -sign);
    }
    // Woods: at most one tree a cell, none near the road or the stand.
    constexpr double CELL = 12.0;
    const int i0 = int(std::floor((minX - margin) / CELL)), i1 = int(std::ceil((maxX + margin) / CELL));
    const int j0 = int(std::floor((minZ - margin) / CELL)), j1 = int(std::ceil((maxZ + margin) / CELL));
    uint32_t seed = 100;
    for (int i = i0; i <= i1; ++i)
        for (int j = j0; j <= j1; ++j) {
            const tVec3 at{i * CELL + (lattice(i, j, 91) - 0.5) * CELL * 0.8, 0.0,
                           j * CELL + (lattice(i, j, 92) - 0.5) * CELL * 0.8};
            if (at.x < minX - margin + 4 || at.x > maxX + margin - 4 || at.z < minZ - margin + 4 ||
                at.z > maxZ + margin - 4)
                continue;
            const double gap = clearance(line, at);
            if (gap < back + 6.0 || length(at - standMiddle) < 30.0) continue;
            if (lattice(i, j, 93) > (gap < 36.0 ? 0.4 : 0.03)) continue;
            addTree(mesh, at, 7.0 + 9.0 * lattice(i, j, 94), seed++);
        }
    return mesh;
}

} // namespace

std::vector<tVec3> chicaneCircuitLine()
{
    std::vector<tVec3> points;
    for (const tSample& s : centreLine()) points.push_back(s.position);
    return points;
}

bool generateTrack(cOutput& out)
{
    const std::vector<tSample> line = centreLine();
    const size_t n = line.size();
    for (const tSample& s : line)
        if (s.curvature > 1.0 / MIN_RADIUS) {
            std::fprintf(stderr, "datagen: level_02 bends tighter than %.1f m at (%.1f, %.1f)\n", MIN_RADIUS,
                         s.position.x, s.position.z);
            return false;
        }

    const std::string folder = std::string("objects/") + LEVEL + "/";
    const std::string m = std::string(LEVEL) + "/";
    cMesh road, verge, barriers, ground, collRoad, collVerge, collBarrier, collGround;
    double minX = 0, maxX = 0, minZ = 0, maxZ = 0;
    for (size_t i = 0; i < n; ++i) {
        const tSample& a = line[i];
        const tSample& b = line[(i + 1) % n];
        const bool bend = a.curvature > KERB_CURVATURE || b.curvature > KERB_CURVATURE;
        if (bend) {
            const std::string kerb = m + (i % 2 ? "kerb_red" : "kerb_white");
            strip(road, m + "road", a, b, -HALF_ROAD + KERB, HALF_ROAD - KERB, 0.0);
            strip(road, kerb, a, b, -HALF_ROAD, -HALF_ROAD + KERB, 0.0);
            strip(road, kerb, a, b, HALF_ROAD - KERB, HALF_ROAD, 0.0);
        } else {
            strip(road, m + "road", a, b, -HALF_ROAD, HALF_ROAD, 0.0);
        }
        collisionStrip(collRoad, m + "coll_road", a, b, -HALF_ROAD, HALF_ROAD);
        for (double sign : {-1.0, 1.0}) {
            const double from = sign * HALF_ROAD, to = sign * (HALF_ROAD + VERGE);
            strip(verge, m + "verge", a, b, sign < 0 ? to : from, sign < 0 ? from : to, 0.0);
            collisionStrip(collVerge, m + "coll_verge", a, b, sign < 0 ? to : from, sign < 0 ? from : to);
            const double u0 = double(i) * STEP / 4.0, u1 = double(i + 1) * STEP / 4.0;
            barrier(barriers, m + "barrier", a, b, sign, BARRIER_HEIGHT, u0, u1);
            barrier(collBarrier, m + "coll_barrier", a, b, sign, BARRIER_COLLISION_HEIGHT, u0, u1);
        }
        minX = std::min(minX, a.position.x), maxX = std::max(maxX, a.position.x);
        minZ = std::min(minZ, a.position.z), maxZ = std::max(maxZ, a.position.z);
    }
    // The start line across the road, a hair above it: two rows of
    // half-metre squares, white and black.
    {
        const tVec3 side = line[0].side, forwards{-side.z, 0.0, side.x}, up{0.0, 0.01, 0.0};
        constexpr double SQUARE = 0.5;
        for (int row = 0; row < 2; ++row)
            for (int k = 0; k < int(2.0 * HALF_ROAD / SQUARE); ++k) {
                const tVec3 at = line[0].position + side * (-HALF_ROAD + SQUARE * k) + forwards * (SQUARE * (row - 1)) + up;
                upQuad(road, m + ((k + row) % 2 ? "startline_dark" : "startline"), at, at + side * SQUARE,
                       at + side * SQUARE + forwards * SQUARE, at + forwards * SQUARE);
            }
    }
    // Grass under everything, with a floor for what flies over the barriers.
    const double margin = 60.0;
    const tVec3 g0{minX - margin, -0.05, minZ - margin}, g1{maxX + margin, -0.05, maxZ + margin};
    ground.groundQuad(m + "grass", g0, {g0.x, g0.y, g1.z}, g1, {g1.x, g0.y, g0.z}, 6.0);
    collGround.quad(m + "coll_ground", g0, {g0.x, g0.y, g1.z}, g1, {g1.x, g0.y, g0.z});

    bool ok = true;
    const std::pair<const char*, const cMesh*> models[] = {{"ground", &ground},
                                                           {"coll_road", &collRoad},
                                                           {"coll_verge", &collVerge},
                                                           {"coll_barrier_side", &collBarrier},
                                                           {"coll_ground", &collGround}};
    for (const auto& [name, mesh] : models) ok &= out.write(folder + name + ".kmf", kmfText(*mesh));
    // What is drawn along the track goes in squares of the ground, one model
    // each: a camera sees a few of them, and the driver's per-vertex work on
    // the drawing thread is paid only for those.
    const cMesh props = tracksideAtlas(trackside(line, minX, maxX, minZ, maxZ, margin));
    const std::pair<const char*, const cMesh*> alongTrack[] = {
        {"road", &road}, {"verge", &verge}, {"barrier", &barriers}, {"trackside", &props}};
    std::vector<std::string> pieces;
    for (const auto& [name, mesh] : alongTrack) {
        uint32_t k = 0;
        for (const tGroundCell& cell : splitIntoCells(*mesh, DRAWN_CELL)) {
            char piece[40];
            std::snprintf(piece, sizeof(piece), "%s_%02u", name, ++k);
            ok &= out.write(folder + piece + ".kmf", kmfText(cell.mesh));
            pieces.push_back(piece);
        }
    }
    std::vector<std::string> flat{"ground"};
    for (const std::string& piece : pieces)
        if (piece.rfind("road_", 0) == 0 || piece.rfind("verge_", 0) == 0) flat.push_back(piece);
    ok &= writeCastsNoShadow(out, LEVEL, "level_02's road, verges and grass: flat, they cast on nothing.", flat);
    cMesh minimapRoad, minimapStart;
    minimapDrawing(line, minimapRoad, minimapStart);
    ok &= out.write(std::string("objects/levels/hud/minimap_") + LEVEL + ".kmf", kmfText(minimapRoad));
    ok &= out.write(std::string("objects/levels/hud/minimap_") + LEVEL + "_start.kmf", kmfText(minimapStart));
    ok &= out.write(folder + "ai_path.kgf", aiRoute(line));

    ok &= writeTexturedMaterial(out, m + "road", "level_02's tarmac: a warm dark grey.", {0.29, 0.28, 0.28},
                                "/scenery/asphalt.tga");
    ok &= writeMaterial(out, m + "kerb_red", "level_02's kerbs on the bends, red blocks.", {0.8, 0.12, 0.1});
    ok &= writeMaterial(out, m + "kerb_white", "level_02's kerbs on the bends, white blocks.", {0.92, 0.92, 0.9});
    ok &= writeMaterial(out, m + "startline", "level_02's start line, its white squares.", {0.92, 0.92, 0.9});
    ok &= writeMaterial(out, m + "startline_dark", "level_02's start line, its black squares.", {0.08, 0.08, 0.09});
    ok &= writeTexturedMaterial(out, m + "verge", "level_02's verges: short green grass.", {0.27, 0.57, 0.22},
                                "/scenery/grass.tga");
    ok &= writeTexturedMaterial(out, m + "barrier", "level_02's barriers: blue and white concrete.", {1.0, 1.0, 1.0},
                                "/scenery/barrier_blue.tga");
    ok &= writeTexturedMaterial(out, m + "grass", "The fields around level_02.", {0.38, 0.52, 0.24},
                                "/scenery/grass.tga");
    for (const char* coll : {"coll_road", "coll_verge", "coll_barrier", "coll_ground"})
        ok &= writeMaterial(out, m + coll, "A collision model of level_02: never drawn, grey when shown.",
                            {0.5, 0.5, 0.5});

    cLevelText level;
    for (const std::string& piece : pieces)
        level.model(piece, std::string(LEVEL) + "/" + piece + ".kmf", {0.0, 0.0, 0.0});
    level.model("ground", std::string(LEVEL) + "/ground.kmf", {0.0, 0.0, 0.0});
    level.model("sky", "scenery/sky_dome.kmf", {(minX + maxX) * 0.5, 0.0, (minZ + maxZ) * 0.5});
    level.graph("ai_path", std::string(LEVEL) + "/ai_path.kgf");
    level.model("minimap", std::string("levels/hud/minimap_") + LEVEL + ".kmf", {0.0, 0.0, 0.0});
    level.model("minimap_start", std::string("levels/hud/minimap_") + LEVEL + "_start.kmf", {0.0, 0.0, 0.0});
    level.placeholder("startline", line[0].position);
    // Two columns behind the line, each car a length and a half behind the one before.
    for (uint32_t p = 0; p < 5; ++p) {
        const tVec3 side = line[0].side, forwards{-side.z, 0.0, side.x};
        const tVec3 at =
            line[0].position + side * (p % 2 ? 3.0 : -3.0) + forwards * (-5.0 - 4.0 * p) + tVec3{0, 0.5, 0};
        level.placeholder("startpoint." + std::to_string(p), at);
    }
    for (uint32_t c = 1; c <= N_CHECKPOINT; ++c) {
        char name[32];
        std::snprintf(name, sizeof(name), "checkpoint.%02u", c);
        level.placeholder(name, line[n * c / (N_CHECKPOINT + 1)].position);
    }
    level.placeholder("race_midpoint_01", line[n / 2].position);
    // The race's cut scene: low along the start straight, then high over the
    // whole circuit.
    const tVec3 middle{(minX + maxX) * 0.5, 0.0, (minZ + maxZ) * 0.5};
    level.flight("cutscene_cam_01", line[0].position + tVec3{-40.0, 5.0, -12.0},
                 line[0].position + tVec3{20.0, 5.0, -12.0}, 80.0, 0.0, 5.0);
    level.flight("cutscene_cam_02", middle + tVec3{-60.0, 45.0, minZ - middle.z - 40.0},
                 middle + tVec3{60.0, 45.0, minZ - middle.z - 40.0}, 55.0, 0.0, 6.0);

    // Cones on the verges at the ends of the straights, poles beside the road.
    const double cone[3] = {0.5, 0.5, 0.5}, pole[3] = {0.3, 2.0, 0.3};
    const size_t coneAt[] = {n / 8, n / 8 + 2, n * 3 / 8, n * 5 / 8, n * 7 / 8, n * 7 / 8 + 2};
    uint32_t k = 0;
    for (size_t i : coneAt) {
        const tSample& s = line[i % n];
        const double sign = k % 2 ? 1.0 : -1.0;
        char name[32];
        std::snprintf(name, sizeof(name), "prop_cone_%02u", ++k);
        level.model(name, "prop.kmf", s.position + s.side * (sign * (HALF_ROAD + 2.0)) + tVec3{0, 0.25, 0}, cone,
                    "dynamic");
    }
    for (uint32_t p = 0; p < 6; ++p) {
        const tSample& s = line[(n * (2 * p + 1) / 12) % n];
        const double sign = p % 2 ? 1.0 : -1.0;
        char name[32];
        std::snprintf(name, sizeof(name), "pole_%02u", p + 1);
        level.model(name, "pole.kmf", s.position + s.side * (sign * (HALF_ROAD - 1.5)) + tVec3{0, 1.0, 0}, pole,
                    "hit_the_poles");
    }
    // The barriers' "_side" puts them in the side-wall collision group the
    // AI drivers' look-ahead rays see.
    for (const char* name : {"coll_road", "coll_verge", "coll_barrier_side", "coll_ground"})
        level.model(name, std::string(LEVEL) + "/" + name + ".kmf", {0.0, 0.0, 0.0});
    ok &= out.write(std::string("levels/") + LEVEL + ".klf", level.finish("level 02: the chicane circuit"));
    return ok;
}

} // namespace datagen
