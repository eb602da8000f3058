// The trackside objects of both racing tracks and the textures they are
// painted with, and the flat oval's props and barriers. The chicane circuit
// places the same objects along its own road (track.cpp).
#include "trackside.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "parts.h"
#include "texture.h"
#include "truetype.h"

namespace datagen {
namespace {

constexpr double PI = 3.14159265358979323846;

// A level frame: x along the object's front, y up, z out of its front.
struct tFrame {
    tVec3 origin, along, facing;
    tVec3 at(double x, double y, double z) const { return origin + along * x + tVec3{0.0, y, 0.0} + facing * z; }
};

tFrame frameFacing(tVec3 origin, tVec3 facing)
{
    const tVec3 f = normalised({facing.x, 0.0, facing.z});
    return {origin, {f.z, 0.0, -f.x}, f};
}

// A box in a frame, its faces outward, each face's texture repeating every
// `tile` metres (v down from the top, as the pictures are drawn).
void frameBox(cMesh& mesh, const std::string& material, const tFrame& f, tVec3 lo, tVec3 hi, double tile,
              bool withBottom = false)
{
    const tVec3 l[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                        {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
    const int faces[6][4] = {{1, 0, 3, 2}, {4, 5, 6, 7}, {0, 4, 7, 3}, {5, 1, 2, 6}, {3, 7, 6, 2}, {0, 1, 5, 4}};
    for (int i = 0; i < (withBottom ? 6 : 5); ++i) {
        tVec3 p[4];
        double uv[4][2];
        for (int k = 0; k < 4; ++k) {
            const tVec3 c = l[faces[i][k]];
            p[k] = f.at(c.x, c.y, c.z);
            // Side faces run along x or z; the top and bottom take x and z.
            const double u = i < 2 || i >= 4 ? c.x : c.z, v = i >= 4 ? c.z : -c.y;
            uv[k][0] = u / tile, uv[k][1] = v / tile;
        }
        mesh.quad(material, p[0], p[1], p[2], p[3], uv);
    }
}

// A closed, lumpy ball: `segments` round, `rings` from top to bottom, each
// corner pushed in or out by the seed so that no two crowns are alike.
void lumpyBall(cMesh& mesh, const std::string& material, tVec3 centre, double radius, double tall, uint32_t seed)
{
    constexpr int SEGMENTS = 5, RINGS = 3;
    auto at = [&](int s, int r) {
        const double elevation = PI * r / RINGS, azimuth = 2.0 * PI * s / SEGMENTS;
        const double lump = (r == 0 || r == RINGS) ? 1.0 : 0.82 + 0.36 * lattice(s % SEGMENTS, r, seed);
        return centre + tVec3{radius * lump * std::sin(elevation) * std::cos(azimuth), tall * std::cos(elevation),
                              radius * lump * std::sin(elevation) * std::sin(azimuth)};
    };
    for (int r = 0; r < RINGS; ++r)
        for (int s = 0; s < SEGMENTS; ++s) {
            const double u0 = double(s) / SEGMENTS, u1 = double(s + 1) / SEGMENTS;
            const double v0 = double(r) / RINGS, v1 = double(r + 1) / RINGS;
            // The top and bottom rings meet in one point: triangles, not quads.
            if (r == 0)
                mesh.triangle(material, at(s, 0), at(s + 1, 1), at(s, 1), {{u0, v0}, {u1, v1}, {u0, v1}});
            else if (r == RINGS - 1)
                mesh.triangle(material, at(s, r), at(s + 1, r), at(s, r + 1), {{u0, v0}, {u1, v0}, {u0, v1}});
            else
                mesh.quad(material, at(s, r), at(s + 1, r), at(s + 1, r + 1), at(s, r + 1),
                          {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}});
        }
}

// An upright prism of `sides` sides from y0 to y1 round `foot`, with its top.
void prism(cMesh& mesh, const std::string& side, const std::string& top, tVec3 foot, double radius, double y0,
           double y1, int sides)
{
    auto at = [&](int s, double y) {
        const double a = 2.0 * PI * s / sides;
        return foot + tVec3{radius * std::cos(a), y, radius * std::sin(a)};
    };
    for (int s = 0; s < sides; ++s) {
        const double uv[4][2] = {{double(s) / sides, 1.0},
                                 {double(s) / sides, 0.0},
                                 {double(s + 1) / sides, 0.0},
                                 {double(s + 1) / sides, 1.0}};
        mesh.quad(side, at(s, y0), at(s, y1), at(s + 1, y1), at(s + 1, y0), uv);
        if (!top.empty()) mesh.triangle(top, foot + tVec3{0.0, y1, 0.0}, at(s + 1, y1), at(s, y1));
    }
}

// The sides of a cone of `sides` sides: its base at height y round `foot`, its tip `tall` above.
void cone(cMesh& mesh, const std::string& material, tVec3 foot, double radius, double y, double tall, int sides)
{
    const tVec3 tip = foot + tVec3{0.0, y + tall, 0.0}, centre = foot + tVec3{0.0, y, 0.0};
    for (int s = 0; s < sides; ++s) {
        const double a0 = 2.0 * PI * s / sides, a1 = 2.0 * PI * (s + 1) / sides;
        const tVec3 b0 = centre + tVec3{radius * std::cos(a0), 0.0, radius * std::sin(a0)};
        const tVec3 b1 = centre + tVec3{radius * std::cos(a1), 0.0, radius * std::sin(a1)};
        const double u0 = double(s) / sides, u1 = double(s + 1) / sides;
        // No bottom: the camera never looks up from under a branch.
        mesh.triangle(material, b0, tip, b1, {{u0, 1.0}, {(u0 + u1) * 0.5, 0.0}, {u1, 1.0}});
    }
}

// --- Textures -------------------------------------------------------------

// Leaves: dark gaps between lighter clumps.
tRgb leaves(double u, double v)
{
    const double n = fractal(u, v, 8, 8, 4, 41);
    const double speck = lattice(int(u * 128), int(v * 128), 42);
    const double g = 0.45 + 0.9 * (n - 0.5) + 0.15 * (speck - 0.5);
    return {0.22 * g + 0.05, 0.62 * g + 0.12, 0.16 * g + 0.03};
}

// Rows of spectators on the stand's steps: four rows a picture, a seat back
// under each row of heads, shirts of many colours; tiles every 16 seats.
tRgb crowd(double u, double v)
{
    constexpr int SEATS = 16, ROWS = 4;
    const int seat = std::min(SEATS - 1, int(u * SEATS)), row = std::min(ROWS - 1, int(v * ROWS));
    const double x = u * SEATS - seat, y = v * ROWS - row; // within the seat, y down
    const tRgb concrete{0.6, 0.6, 0.58}, seatBack{0.12, 0.3, 0.7};
    if (y > 0.84) return concrete;
    const bool taken = lattice(seat, row, 51) > 0.22;
    const double shirtPick = lattice(seat, row, 52);
    const tRgb shirts[] = {{0.85, 0.15, 0.12}, {0.95, 0.85, 0.2}, {0.15, 0.45, 0.85}, {0.92, 0.92, 0.92},
                           {0.2, 0.6, 0.25},   {0.95, 0.5, 0.1},  {0.15, 0.15, 0.18}, {0.6, 0.2, 0.6}};
    const tRgb shirt = shirts[int(shirtPick * 8) % 8];
    const tRgb skin = lattice(seat, row, 53) > 0.5 ? tRgb{0.93, 0.75, 0.6} : tRgb{0.55, 0.38, 0.25};
    if (taken) {
        const double hx = x - 0.5, hy = y - 0.22;
        if (hx * hx + hy * hy * 0.55 < 0.025) return skin;
        if (y > 0.36 && y < 0.84 && std::fabs(x - 0.5) < 0.36 - 0.1 * (0.6 - y)) return shirt;
    }
    return y > 0.5 ? seatBack : tRgb{0.08, 0.1, 0.16};
}

// A barrier's paint: blocks of `colour` and white, 2 m each (half the
// picture), on worn concrete; a grey foot where it meets the ground.
tRgb barrierPaint(double u, double v, tRgb colour)
{
    const double wear = 0.9 + 0.2 * fractal(u, v, 8, 2, 3, 61) + 0.06 * (lattice(int(u * 256), int(v * 64), 62) - 0.5);
    if (v > 0.85) return {0.45 * wear, 0.45 * wear, 0.44 * wear};
    const tRgb base = u < 0.5 ? colour : tRgb{0.94, 0.94, 0.92};
    return {base.r * wear, base.g * wear, base.b * wear};
}

// A wall of tyre stacks seen from the side: four stacks a picture, each of
// four tyres, their treads dark with grooves between, the top tyres painted
// red and white by turns.
tRgb tyreWall(double u, double v)
{
    const int stack = std::min(3, int(u * 4.0));
    const double x = u * 4.0 - stack, y = v * 4.0 - std::floor(v * 4.0);
    const double edge = std::min(x, 1.0 - x), round = std::min(y, 1.0 - y);
    if (edge < 0.04) return {0.03, 0.03, 0.03};
    if (round < 0.08) return {0.05, 0.05, 0.055};
    const double tread = 0.13 + 0.05 * lattice(int(u * 128), int(v * 64), 63);
    if (v < 0.25) return stack % 2 ? tRgb{0.9, 0.9, 0.88} : tRgb{0.78, 0.1, 0.08};
    return {tread, tread, tread * 1.05};
}

struct tBoardDesign {
    const char* text;
    tRgb background, ink, stripe;
};
const tBoardDesign BOARDS[N_BOARD_DESIGN] = {
    {"VYRANT", {0.78, 0.08, 0.07}, {1.0, 1.0, 1.0}, {1.0, 0.8, 0.1}},
    {"KORVANE", {0.08, 0.22, 0.62}, {1.0, 1.0, 1.0}, {0.9, 0.9, 0.95}},
    {"REELCAST", {0.98, 0.82, 0.1}, {0.08, 0.08, 0.1}, {0.78, 0.08, 0.07}},
    {"TURBO OIL", {0.1, 0.5, 0.22}, {1.0, 1.0, 1.0}, {0.1, 0.1, 0.1}},
};

// A board's print: its colour, a stripe along the foot and the name in
// DejaVu Sans Bold across the middle, as big as fits.
std::vector<tRgb> boardPicture(const stbtt_fontinfo* font, const tBoardDesign& design)
{
    constexpr int W = 512, H = 128;
    std::vector<tRgb> pixels(size_t(W) * H, design.background);
    for (int y = H - 18; y < H - 8; ++y)
        for (int x = 0; x < W; ++x) pixels[size_t(y) * W + x] = design.stripe;
    if (font) {
        float scale = stbtt_ScaleForPixelHeight(font, 92.0f);
        int width = 0;
        for (const char* c = design.text; *c; ++c) {
            int advance = 0, bearing = 0;
            stbtt_GetCodepointHMetrics(font, *c, &advance, &bearing);
            width += advance;
        }
        if (width * scale > W - 40) scale = float(W - 40) / float(width);
        int ascent = 0, descent = 0, gap = 0;
        stbtt_GetFontVMetrics(font, &ascent, &descent, &gap);
        const int baseline = (H - 18) / 2 + int(std::lround((ascent + descent) * scale * 0.5)) - 2;
        double pen = (W - width * scale) * 0.5;
        for (const char* c = design.text; *c; ++c) {
            int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            stbtt_GetCodepointBitmapBox(font, *c, scale, scale, &x0, &y0, &x1, &y1);
            const int w = x1 - x0, h = y1 - y0;
            if (w > 0 && h > 0) {
                std::vector<uint8_t> glyph(size_t(w) * h);
                stbtt_MakeCodepointBitmap(font, glyph.data(), w, h, w, scale, scale, *c);
                for (int row = 0; row < h; ++row)
                    for (int column = 0; column < w; ++column) {
                        const int px = int(pen) + x0 + column, py = baseline + y0 + row;
                        if (px < 0 || px >= W || py < 0 || py >= H) continue;
                        const double a = glyph[size_t(row) * w + column] / 255.0;
                        tRgb& p = pixels[size_t(py) * W + px];
                        p = {p.r + (design.ink.r - p.r) * a, p.g + (design.ink.g - p.g) * a,
                             p.b + (design.ink.b - p.b) * a};
                    }
            }
            int advance = 0, bearing = 0;
            stbtt_GetCodepointHMetrics(font, *c, &advance, &bearing);
            pen += advance * scale;
        }
    }
    return pixels;
}

// --- The atlas ------------------------------------------------------------

// Every trackside object is drawn from one picture, so that a track's props
// are one model part and one draw a pass, however many there are. Each of
// the objects' materials has its place in it: a picture the texture
// coordinates (0 to 1) map into, or a patch of one colour.
constexpr int ATLAS_W = 1024, ATLAS_H = 512, BOARD_W = 512, BOARD_H = 128;
struct tRegion {
    const char* material;
    int x0, y0, x1, y1;
};
const tRegion REGIONS[] = {
    {"scenery/leaves", 0, 0, 256, 256},         {"scenery/fir", 256, 0, 512, 256},
    {"scenery/crowd", 512, 0, 768, 256},        {"scenery/tyre_wall", 768, 0, 1024, 128},
    {"scenery/bark", 768, 128, 832, 192},       {"scenery/stand_concrete", 832, 128, 896, 192},
    {"scenery/stand_roof", 896, 128, 960, 192}, {"scenery/post", 960, 128, 1024, 192},
    {"scenery/board_back", 768, 192, 832, 256}, {"scenery/kerb_red", 832, 192, 896, 256},
    {"scenery/kerb_white", 896, 192, 960, 256}, {"scenery/board_01", 0, 256, 512, 384},
    {"scenery/board_02", 512, 256, 1024, 384},  {"scenery/board_03", 0, 384, 512, 512},
    {"scenery/board_04", 512, 384, 1024, 512},
};
// The patches of one colour, in the order of their regions from "scenery/bark".
const tRgb SOLIDS[] = {{0.36, 0.25, 0.15}, {0.7, 0.7, 0.68}, {0.7, 0.12, 0.1}, {0.45, 0.46, 0.48},
                       {0.3, 0.31, 0.33},  {0.8, 0.12, 0.1}, {0.92, 0.92, 0.9}};
constexpr size_t FIRST_SOLID = 4, N_SOLID = sizeof(SOLIDS) / sizeof(SOLIDS[0]);

std::string atlasPicture(const stbtt_fontinfo* font)
{
    std::vector<tRgb> pixels(size_t(ATLAS_W) * ATLAS_H, tRgb{0.5, 0.5, 0.5});
    auto fill = [&](const tRegion& r, auto colour) {
        for (int y = r.y0; y < r.y1; ++y)
            for (int x = r.x0; x < r.x1; ++x)
                pixels[size_t(y) * ATLAS_W + x] =
                    colour((x - r.x0 + 0.5) / (r.x1 - r.x0), (y - r.y0 + 0.5) / (r.y1 - r.y0), x - r.x0, y - r.y0);
    };
    fill(REGIONS[0], [](double u, double v, int, int) {
        const tRgb c = leaves(u, v);
        return tRgb{c.r * 0.9, c.g, c.b * 0.85};
    });
    fill(REGIONS[1], [](double u, double v, int, int) {
        const tRgb c = leaves(u, v);
        return tRgb{c.r * 0.55, c.g * 0.75, c.b * 0.6};
    });
    fill(REGIONS[2], [](double u, double v, int, int) { return crowd(u, v); });
    fill(REGIONS[3], [](double u, double v, int, int) { return tyreWall(u, v); });
    for (size_t k = 0; k < N_SOLID; ++k)
        fill(REGIONS[FIRST_SOLID + k], [&](double, double, int, int) { return SOLIDS[k]; });
    for (uint32_t d = 0; d < N_BOARD_DESIGN; ++d) {
        const std::vector<tRgb> board = boardPicture(font, BOARDS[d]);
        fill(REGIONS[FIRST_SOLID + N_SOLID + d],
             [&](double, double, int x, int y) { return board[size_t(y) * BOARD_W + x]; });
    }
    return colourTga(ATLAS_W, ATLAS_H, pixels);
}

} // namespace

cMesh tracksideAtlas(const cMesh& mesh)
{
    cMesh out;
    for (const tSurface& s : mesh.surfaces()) {
        const tRegion* region = nullptr;
        size_t index = 0;
        for (const tRegion& r : REGIONS) {
            if (s.material == r.material) region = &r;
            if (!region) ++index;
        }
        if (!region) {
            std::fprintf(stderr, "datagen: no place in the trackside atlas for <%s>\n", s.material.c_str());
            continue;
        }
        const bool solid = index >= FIRST_SOLID && index < FIRST_SOLID + N_SOLID;
        // Half a texel in from the region's edge, so that filtering stays inside it.
        const double u0 = (region->x0 + 0.5) / ATLAS_W, u1 = (region->x1 - 0.5) / ATLAS_W;
        const double v0 = (region->y0 + 0.5) / ATLAS_H, v1 = (region->y1 - 0.5) / ATLAS_H;
        auto map = [&](const tVertex& v, double(&uv)[2]) {
            const double u = solid ? 0.5 : std::clamp(v.u, 0.0, 1.0), w = solid ? 0.5 : std::clamp(v.v, 0.0, 1.0);
            uv[0] = u0 + (u1 - u0) * u, uv[1] = v0 + (v1 - v0) * w;
        };
        // The corners stay shared as they were, only their coordinates move.
        tSurface& part = out.surface(TRACKSIDE_MATERIAL);
        const uint32_t first = uint32_t(part.vertices.size());
        for (const tVertex& v : s.vertices) {
            double uv[2];
            map(v, uv);
            part.vertices.push_back({v.position, v.normal, uv[0], uv[1]});
        }
        for (uint32_t index : s.indices) part.indices.push_back(first + index);
    }
    return out;
}

namespace {

// --- The flat oval --------------------------------------------------------

// A kerb along a line on the tarmac, `width` towards `inward`, in red and
// white blocks of 1.5 m, a hair over the painted lines.
void kerb(cMesh& mesh, tVec3 from, tVec3 to, tVec3 inward, double width)
{
    const double len = length(to - from);
    const tVec3 dir = normalised(to - from), in = normalised(inward) * width, up{0.0, 0.035, 0.0};
    const int blocks = std::max(1, int(std::lround(len / 1.5)));
    for (int k = 0; k < blocks; ++k) {
        const tVec3 a = from + dir * (len * k / blocks) + up, b = from + dir * (len * (k + 1) / blocks) + up;
        const std::string material = k % 2 ? "scenery/kerb_white" : "scenery/kerb_red";
        tVec3 p[4] = {a, b, b + in, a + in};
        if (cross(p[1] - p[0], p[2] - p[0]).y < 0.0) std::swap(p[1], p[3]);
        mesh.quad(material, p[0], p[1], p[2], p[3]);
    }
}

// The oval's barriers at their true size, so that their stripes keep their
// length: outside round the ring, the island's block and, with `corners`, the
// four corners cut across at 45 degrees (the car game's oval has none).
cMesh ovalBarriers(bool corners)
{
    cMesh mesh;
    const std::string m = "scenery/barrier_red";
    const double t = 1.0, h = 2.0;
    addBarrier(mesh, m, {-80, 0, 50}, {80, 0, 50}, t, h);
    addBarrier(mesh, m, {80, 0, -50}, {-80, 0, -50}, t, h);
    addBarrier(mesh, m, {80, 0, 50}, {80, 0, -50}, t, h);
    addBarrier(mesh, m, {-80, 0, -50}, {-80, 0, 50}, t, h);
    // The island: one block of 80 by 20 metres.
    frameBox(mesh, m, frameFacing({0, 0, 0}, {0, 0, 1}), {-40, 0, -10}, {40, h, 10}, 4.0);
    if (!corners) return mesh;
    addBarrier(mesh, m, {50, 0, -50}, {80, 0, -20}, t, h);
    addBarrier(mesh, m, {80, 0, 20}, {50, 0, 50}, t, h);
    addBarrier(mesh, m, {-50, 0, 50}, {-80, 0, 20}, t, h);
    addBarrier(mesh, m, {-80, 0, -20}, {-50, 0, -50}, t, h);
    return mesh;
}

// Everything beside the oval: two grandstands along the straights by the
// start line, boards above the barriers, kerbs in the corners and at the
// island's ends, and woods all round beyond the barriers.
cMesh ovalProps()
{
    cMesh mesh;
    addGrandstand(mesh, {10, 0, -53}, {0, 0, 1}, 40.0);
    addGrandstand(mesh, {-20, 0, 53}, {0, 0, -1}, 30.0);
    uint32_t design = 0;
    for (double z = -40; z <= 40; z += 16) addBoard(mesh, {83, 0, z}, {-1, 0, 0}, design++ % N_BOARD_DESIGN);
    for (double z = -40; z <= 40; z += 16) addBoard(mesh, {-83, 0, z}, {1, 0, 0}, design++ % N_BOARD_DESIGN);
    for (double x = 20; x <= 60; x += 14) addBoard(mesh, {x, 0, 53}, {0, 0, -1}, design++ % N_BOARD_DESIGN);
    for (double x = -60; x <= -20; x += 14) addBoard(mesh, {x, 0, -53}, {0, 0, 1}, design++ % N_BOARD_DESIGN);
    // Kerbs on the track side of the corner barriers (half their thickness
    // in from their middle) and round the island's ends.
    const double r = std::sqrt(0.5);
    kerb(mesh, {50 - 0.5 * r, 0, -50 + 0.5 * r}, {80 - 0.5 * r, 0, -20 + 0.5 * r}, {-1, 0, 1}, 1.2);
    kerb(mesh, {80 - 0.5 * r, 0, 20 - 0.5 * r}, {50 - 0.5 * r, 0, 50 - 0.5 * r}, {-1, 0, -1}, 1.2);
    kerb(mesh, {-50 + 0.5 * r, 0, 50 - 0.5 * r}, {-80 + 0.5 * r, 0, 20 - 0.5 * r}, {1, 0, -1}, 1.2);
    kerb(mesh, {-80 + 0.5 * r, 0, -20 + 0.5 * r}, {-50 + 0.5 * r, 0, -50 + 0.5 * r}, {1, 0, 1}, 1.2);
    kerb(mesh, {40, 0, -10}, {40, 0, 10}, {1, 0, 0}, 1.2);
    kerb(mesh, {-40, 0, 10}, {-40, 0, -10}, {-1, 0, 0}, 1.2);
    // Woods: one tree a cell at most, thinner further out, none on the stands.
    constexpr double CELL = 13.0;
    uint32_t seed = 0;
    for (int i = -15; i <= 15; ++i)
        for (int j = -13; j <= 13; ++j) {
            const double x = i * CELL + (lattice(i, j, 71) - 0.5) * CELL * 0.8;
            const double z = j * CELL + (lattice(i, j, 72) - 0.5) * CELL * 0.8;
            const double outX = std::fabs(x) - 80.0, outZ = std::fabs(z) - 50.0;
            const double out = std::max(outX, outZ);
            if (out < 9.0) continue;
            if (std::fabs(z) < 70.0 && std::fabs(x) < 45.0) continue; // the stands and their boards
            const double keep = out < 30.0 ? 0.4 : 0.04;
            if (lattice(i, j, 73) > keep) continue;
            addTree(mesh, {x, 0, z}, 7.0 + 9.0 * lattice(i, j, 74), seed++);
        }
    return mesh;
}

} // namespace

void addTree(cMesh& mesh, tVec3 foot, double height, uint32_t seed)
{
    const bool fir = lattice(int(seed), 3, 81) < 0.35;
    if (fir) {
        prism(mesh, "scenery/bark", "", foot, 0.05 * height + 0.05, 0.0, 0.3 * height, 3);
        for (int k = 0; k < 2; ++k) {
            const double base = (0.2 + 0.32 * k) * height, radius = (0.3 - 0.1 * k) * height;
            cone(mesh, "scenery/fir", foot, radius, base, (0.55 - 0.07 * k) * height, 6);
        }
        return;
    }
    prism(mesh, "scenery/bark", "", foot, 0.04 * height + 0.08, 0.0, 0.5 * height, 3);
    const double radius = (0.28 + 0.08 * lattice(int(seed), 5, 82)) * height;
    lumpyBall(mesh, "scenery/leaves", foot + tVec3{0.0, 0.64 * height, 0.0}, radius, 0.36 * height, seed);
}

void addGrandstand(cMesh& mesh, tVec3 front, tVec3 facing, double length)
{
    const tFrame f = frameFacing(front, facing);
    constexpr int ROWS = 8;
    const double x0 = -length * 0.5, x1 = length * 0.5, low = 1.2, high = low + 0.55 * ROWS, depth = 0.9 * ROWS;
    const double roof = high + 3.0;
    // The seats with their spectators, one slope from the front wall up, in
    // pieces of 4 m by half the rows: one picture each, as the atlas holds it once.
    const int pieces = std::max(1, int(std::lround(length / 4.0)));
    for (int p = 0; p < pieces; ++p)
        for (int half = 0; half < 2; ++half) {
            const double a = x0 + length * p / pieces, b = x0 + length * (p + 1) / pieces;
            const double y0 = low + (high - low) * half * 0.5, y1 = low + (high - low) * (half + 1) * 0.5;
            const double z0 = -depth * half * 0.5, z1 = -depth * (half + 1) * 0.5;
            mesh.quad("scenery/crowd", f.at(a, y0, z0), f.at(b, y0, z0), f.at(b, y1, z1), f.at(a, y1, z1),
                      {{0.0, 1.0}, {1.0, 1.0}, {1.0, 0.0}, {0.0, 0.0}});
        }
    frameBox(mesh, "scenery/stand_concrete", f, {x0, 0.0, -0.3}, {x1, low, 0.0}, 4.0);
    mesh.quad("scenery/stand_concrete", f.at(x0, low, 0), f.at(x0, high, -depth), f.at(x0, 0, -depth), f.at(x0, 0, 0));
    mesh.quad("scenery/stand_concrete", f.at(x1, 0, 0), f.at(x1, 0, -depth), f.at(x1, high, -depth), f.at(x1, low, 0));
    frameBox(mesh, "scenery/stand_concrete", f, {x0, 0.0, -depth - 0.3}, {x1, roof, -depth}, 4.0);
    frameBox(mesh, "scenery/stand_roof", f, {x0 - 0.5, roof, -depth - 0.5}, {x1 + 0.5, roof + 0.3, 1.5}, 4.0, true);
    const int posts = std::max(2, int(length / 10.0) + 1);
    for (int p = 0; p < posts; ++p) {
        const double x = x0 + (x1 - x0) * p / (posts - 1);
        frameBox(mesh, "scenery/post", f, {x - 0.12, 0.0, 1.0}, {x + 0.12, roof, 1.24}, 4.0);
    }
}

void addBoard(cMesh& mesh, tVec3 foot, tVec3 facing, uint32_t design)
{
    const tFrame f = frameFacing(foot, facing);
    const double half = 3.0, y0 = 2.2, y1 = 3.8;
    for (double x : {-half + 0.4, half - 0.4})
        frameBox(mesh, "scenery/post", f, {x - 0.06, 0.0, -0.2}, {x + 0.06, y1, -0.08}, 4.0);
    frameBox(mesh, "scenery/board_back", f, {-half, y0, -0.08}, {half, y1, 0.0}, 4.0, true);
    const std::string print = "scenery/board_0" + std::to_string(design % N_BOARD_DESIGN + 1);
    // The level's axes are left-handed: seen from the front, the frame's x
    // runs to the left, so the print starts at its far end.
    mesh.quad(print, f.at(-half, y0, 0.01), f.at(half, y0, 0.01), f.at(half, y1, 0.01), f.at(-half, y1, 0.01),
              {{1.0, 1.0}, {0.0, 1.0}, {0.0, 0.0}, {1.0, 0.0}});
}

void addTyreWall(cMesh& mesh, tVec3 from, tVec3 to, tVec3 facing)
{
    constexpr double TALL = 1.2, DEEP = 0.7;
    const tFrame f = frameFacing((from + to) * 0.5, facing);
    const double half = length(to - from) * 0.5;
    const double u0 = 0.0, u1 = 1.0; // one picture of four stacks a block
    mesh.quad("scenery/tyre_wall", f.at(-half, 0, 0), f.at(half, 0, 0), f.at(half, TALL, 0), f.at(-half, TALL, 0),
              {{u0, 1.0}, {u1, 1.0}, {u1, 0.0}, {u0, 0.0}});
    mesh.quad("scenery/tyre_wall", f.at(-half, TALL, 0), f.at(half, TALL, 0), f.at(half, TALL, -DEEP),
              f.at(-half, TALL, -DEEP), {{u0, 0.02}, {u1, 0.02}, {u1, 0.02}, {u0, 0.02}});
    // No back: it is seen from the track only, over the barrier.
}

void addBarrier(cMesh& mesh, const std::string& material, tVec3 from, tVec3 to, double thickness, double height)
{
    const tVec3 dir = normalised(to - from);
    const tFrame f = frameFacing((from + to) * 0.5, {-dir.z, 0.0, dir.x});
    const double half = length(to - from) * 0.5, t = thickness * 0.5;
    const tVec3 l[8] = {{-half, 0, -t}, {half, 0, -t}, {half, height, -t}, {-half, height, -t},
                        {-half, 0, t},  {half, 0, t},  {half, height, t},  {-half, height, t}};
    const int faces[5][4] = {{1, 0, 3, 2}, {4, 5, 6, 7}, {0, 4, 7, 3}, {5, 1, 2, 6}, {3, 7, 6, 2}};
    for (int i = 0; i < 5; ++i) {
        tVec3 p[4];
        double uv[4][2];
        for (int k = 0; k < 4; ++k) {
            const tVec3 c = l[faces[i][k]];
            p[k] = f.at(c.x, c.y, c.z);
            // The stripes run along the block; the top shows the paint's upper edge.
            uv[k][0] = (i == 2 || i == 3 ? c.z : c.x + half) / 4.0;
            uv[k][1] = i == 4 ? 0.02 : (height - c.y) / height;
        }
        mesh.quad(material, p[0], p[1], p[2], p[3], uv);
    }
}

bool generateTrackside(cOutput& out, const std::string& fontFolder)
{
    bool ok = true;
    ok &= out.write("textures/scenery/barrier_red.tga", texture(256, 64, [](double u, double v) {
                        return barrierPaint(u, v, {0.8, 0.1, 0.08});
                    }));
    ok &= out.write("textures/scenery/barrier_blue.tga", texture(256, 64, [](double u, double v) {
                        return barrierPaint(u, v, {0.12, 0.3, 0.75});
                    }));
    std::ifstream in(fontFolder + "/DejaVuSans-Bold.ttf", std::ios::binary);
    const std::vector<unsigned char> ttf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    stbtt_fontinfo font;
    const bool haveFont = !ttf.empty() && stbtt_InitFont(&font, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0));
    if (!haveFont) {
        std::fprintf(stderr, "datagen: no DejaVu Sans Bold in %s for the advertising boards\n", fontFolder.c_str());
        ok = false;
    }
    ok &= out.write("textures/scenery/trackside.tga", atlasPicture(haveFont ? &font : nullptr));
    ok &= writeTexturedMaterial(out, TRACKSIDE_MATERIAL,
                                "Everything beside the tracks: trees, stands, boards, tyre walls and kerbs, from one "
                                "picture.",
                                {1.0, 1.0, 1.0}, "/scenery/trackside.tga");
    ok &= writeTexturedMaterial(out, "scenery/barrier_red", "The flat oval's barriers: red and white concrete.",
                                {1.0, 1.0, 1.0}, "/scenery/barrier_red.tga");
    ok &= writeTexturedMaterial(out, "scenery/barrier_blue", "The chicane circuit's barriers: blue and white concrete.",
                                {1.0, 1.0, 1.0}, "/scenery/barrier_blue.tga");
    ok &= out.write("objects/scenery/level_01_barriers.kmf", kmfText(ovalBarriers(true)));
    ok &= out.write("objects/scenery/oval_barriers_square.kmf", kmfText(ovalBarriers(false)));
    // In squares of the ground, as level_02's: "levels/level_01.klf" and
    // "levels/ardentia2.klf" place each piece.
    uint32_t k = 0;
    for (const tGroundCell& cell : splitIntoCells(tracksideAtlas(ovalProps()), DRAWN_CELL)) {
        char file[64];
        std::snprintf(file, sizeof(file), "objects/scenery/level_01_props_%02u.kmf", ++k);
        ok &= out.write(file, kmfText(cell.mesh));
    }
    return ok;
}

} // namespace datagen
