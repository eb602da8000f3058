// The castle games' creatures and grounds, painted by the generator. A
// creature is a handful of bones posed once a frame by its own motion (wing
// beats, strides, a club's swing); the painter draws each bone as a rounded
// limb, lighter along its middle and darker at its rim, so a figure reads as
// a body and not as a flat patch. Grounds are tiling value noise with a few
// marks of their land (blades of grass, cracks, scrub).
#include "castlefigures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "output.h"

namespace datagen {
namespace {

constexpr double PI = 3.14159265358979323846;

struct tPoint {
    double x, y;
};

tPoint at(tPoint p, double angle, double length)
{
    return {p.x + std::cos(angle) * length, p.y + std::sin(angle) * length};
}

// One cell being painted: figure units span -1..1 across it, y up.
class cCanvas {
public:
    explicit cCanvas(int cell) : size(cell), rgba(size_t(cell) * cell * 4, 0.0) {}

    // A limb from a to b, `ra` thick at a and `rb` at b.
    void limb(tPoint a, tPoint b, double ra, double rb, tRgb c)
    {
        const double dx = b.x - a.x, dy = b.y - a.y, len2 = std::max(dx * dx + dy * dy, 1e-12);
        paint(std::min(a.x, b.x) - std::max(ra, rb), std::max(a.x, b.x) + std::max(ra, rb),
              std::min(a.y, b.y) - std::max(ra, rb), std::max(a.y, b.y) + std::max(ra, rb), c,
              [&](double x, double y, double& depth) {
                  const double t = std::clamp(((x - a.x) * dx + (y - a.y) * dy) / len2, 0.0, 1.0);
                  const double px = a.x + dx * t - x, py = a.y + dy * t - y;
                  const double r = ra + (rb - ra) * t, d = std::sqrt(px * px + py * py);
                  depth = r > 0 ? 1.0 - d / r : -1.0;
                  return r - d;
              });
    }
    void blob(tPoint c, double r, tRgb colour) { limb(c, c, r, r, colour); }
    // The same in one flat colour, for a painted surface such as a roof.
    void flatBlob(tPoint c, double r, tRgb colour)
    {
        flat = true;
        limb(c, c, r, r, colour);
        flat = false;
    }
    void flatLimb(tPoint a, tPoint b, double r, tRgb colour)
    {
        flat = true;
        limb(a, b, r, r, colour);
        flat = false;
    }
    // A flat membrane or plate, its edge darkened.
    void triangle(tPoint a, tPoint b, tPoint c, tRgb colour)
    {
        const double area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        if (std::fabs(area) < 1e-9) return;
        paint(std::min({a.x, b.x, c.x}), std::max({a.x, b.x, c.x}), std::min({a.y, b.y, c.y}),
              std::max({a.y, b.y, c.y}), colour, [&](double x, double y, double& depth) {
                  auto edge = [&](tPoint p, tPoint q) {
                      const double ex = q.x - p.x, ey = q.y - p.y, l = std::sqrt(ex * ex + ey * ey);
                      return ((x - p.x) * ey - (y - p.y) * ex) / l * (area > 0 ? -1.0 : 1.0);
                  };
                  const double inside = std::min({edge(a, b), edge(b, c), edge(c, a)});
                  depth = 0.6 + std::min(inside * 8.0, 0.4);
                  return inside;
              });
    }
    // Fades what was painted, for smoke that thins out.
    void fade(double alpha)
    {
        for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] *= alpha;
    }

    void copyTo(std::vector<uint8_t>& sheet, int sheetWidth, int left, int top) const
    {
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const double* p = &rgba[(size_t(y) * size + x) * 4];
                uint8_t* q = &sheet[(size_t(top + y) * sheetWidth + left + x) * 4];
                q[0] = uint8_t(std::clamp(p[2], 0.0, 255.0)), q[1] = uint8_t(std::clamp(p[1], 0.0, 255.0));
                q[2] = uint8_t(std::clamp(p[0], 0.0, 255.0)), q[3] = uint8_t(std::clamp(p[3] * 255.0, 0.0, 255.0));
            }
    }

private:
    // `cover(x, y, depth)` gives the signed distance inside the shape (figure
    // units) and how deep in it the point lies (1 at its spine, 0 at its rim).
    template <typename tCover>
    void paint(double x0, double x1, double y0, double y1, tRgb c, tCover cover)
    {
        const double pixel = 2.0 / size;
        const int c0 = std::max(0, int(std::floor((x0 + 1.0) / pixel)) - 1);
        const int c1 = std::min(size - 1, int(std::ceil((x1 + 1.0) / pixel)) + 1);
        const int r0 = std::max(0, int(std::floor((1.0 - y1) / pixel)) - 1);
        const int r1 = std::min(size - 1, int(std::ceil((1.0 - y0) / pixel)) + 1);
        for (int row = r0; row <= r1; ++row)
            for (int col = c0; col <= c1; ++col) {
                const double x = -1.0 + (col + 0.5) * pixel, y = 1.0 - (row + 0.5) * pixel;
                double depth = 0.0;
                const double inside = cover(x, y, depth);
                const double a = std::clamp(inside / pixel + 0.5, 0.0, 1.0);
                if (a <= 0.0) continue;
                // Light from the upper left: the rim is dark, the spine bright.
                const double shade = flat ? 1.0 : 0.45 + 0.75 * std::clamp(depth, 0.0, 1.0);
                double* p = &rgba[(size_t(row) * size + col) * 4];
                const double rgb[3] = {c.r * shade, c.g * shade, c.b * shade};
                for (int k = 0; k < 3; ++k) p[k] = p[k] * (1.0 - a) + rgb[k] * a;
                p[3] = p[3] + (1.0 - p[3]) * a;
            }
    }

    int size;
    std::vector<double> rgba;
    bool flat = false;
};

tRgb scaled(tRgb c, double f)
{
    return {int(std::min(255.0, c.r * f)), int(std::min(255.0, c.g * f)), int(std::min(255.0, c.b * f))};
}
tRgb mixed(tRgb a, tRgb b, double t)
{
    return {int(a.r + (b.r - a.r) * t), int(a.g + (b.g - a.g) * t), int(a.b + (b.b - a.b) * t)};
}

// Wings seen from above: upper arm and forearm from the shoulder, the
// membrane spanned back to the hips. `beat` is 1 with the wings spread flat
// and small with them raised, when they are seen end on.
void wings(cCanvas& c, tPoint shoulder, tPoint hips, double span, double beat, tRgb bone, tRgb skin, bool ribbed)
{
    for (int side : {-1, 1}) {
        const double out = side > 0 ? 0.0 : PI;
        const double sweep = side * (0.25 - 0.35 * (1.0 - beat));
        const tPoint elbow = at(shoulder, out + sweep, span * 0.5 * beat);
        const tPoint tip = at(elbow, out - side * 0.6, span * 0.55 * beat);
        const tPoint trail = at(elbow, out - side * 1.4, span * 0.45 * beat);
        c.triangle(shoulder, elbow, hips, skin);
        c.triangle(elbow, tip, trail, skin);
        c.triangle(elbow, trail, hips, skin);
        if (ribbed) c.limb(elbow, trail, 0.025, 0.012, bone);
        c.limb(shoulder, elbow, 0.05, 0.035, bone);
        c.limb(elbow, tip, 0.035, 0.015, bone);
    }
}

void eyes(cCanvas& c, tPoint head, double heading, double apart, tRgb colour)
{
    c.blob(at(at(head, heading, apart * 0.6), heading + PI / 2, apart), apart * 0.45, colour);
    c.blob(at(at(head, heading, apart * 0.6), heading - PI / 2, apart), apart * 0.45, colour);
}

void dragon(cCanvas& c, double t, tRgb body)
{
    const double beat = 0.35 + 0.65 * (0.5 + 0.5 * std::cos(2.0 * PI * t));
    const double sway = 0.35 * std::sin(2.0 * PI * t);
    const tPoint hips{0.0, -0.2}, chest = at(hips, PI / 2, 0.32);
    wings(c, chest, hips, 0.95, beat, scaled(body, 0.7), scaled(body, 0.55), true);
    // The tail swings from side to side, each bone a little further.
    tPoint a = hips;
    double angle = -PI / 2;
    for (int i = 0; i < 3; ++i) {
        angle += sway * 0.5;
        const tPoint b = at(a, angle, 0.22 - i * 0.03);
        c.limb(a, b, 0.11 - i * 0.03, 0.08 - i * 0.03, body);
        a = b;
    }
    c.triangle(at(a, angle + 0.6, 0.08), at(a, angle, 0.14), at(a, angle - 0.6, 0.08), scaled(body, 0.7));
    const tPoint neck = at(chest, PI / 2 - sway * 0.2, 0.2), head = at(neck, PI / 2 - sway * 0.3, 0.12);
    c.limb(hips, chest, 0.17, 0.15, body);
    c.limb(chest, neck, 0.1, 0.08, body);
    // Horns, then the head over them.
    for (int side : {-1, 1}) c.limb(head, at(head, PI / 2 + side * 2.4, 0.16), 0.03, 0.008, {230, 220, 190});
    c.limb(head, at(head, PI / 2, 0.1), 0.1, 0.06, body);
    eyes(c, head, PI / 2, 0.05, {255, 220, 40});
    // The spine's ridge, paler than the back.
    c.limb(at(hips, -PI / 2, 0.05), neck, 0.025, 0.02, mixed(body, {255, 240, 200}, 0.45));
}

void bat(cCanvas& c, double t, tRgb body)
{
    const double beat = 0.25 + 0.75 * (0.5 + 0.5 * std::cos(2.0 * PI * t));
    const tPoint hips{0.0, -0.15}, chest{0.0, 0.12};
    wings(c, chest, hips, 1.0, beat, scaled(body, 0.6), scaled(body, 0.8), true);
    c.limb(hips, chest, 0.14, 0.16, scaled(body, 0.7));
    const tPoint head{0.0, 0.32};
    for (int side : {-1, 1})
        c.triangle(at(head, PI / 2 + side * 0.5, 0.1), at(head, PI / 2 + side * 0.25, 0.26),
                   at(head, PI / 2 + side * 0.05, 0.1), scaled(body, 0.6));
    c.blob(head, 0.12, scaled(body, 0.75));
    eyes(c, head, PI / 2, 0.045, {255, 240, 120});
}

// A walker seen from above: feet stepping under the body, arms out in
// front (the zombie) or one arm swinging a club (the ogre).
void walker(cCanvas& c, double t, tRgb skin, tRgb clothes, bool ogre)
{
    const double step = std::sin(2.0 * PI * t);
    const double wide = ogre ? 0.34 : 0.27;
    for (int side : {-1, 1}) {
        const tPoint hip{side * wide * 0.45, -0.05};
        const double reach = 0.28 * step * side;
        c.limb(hip, {hip.x, hip.y + reach}, 0.1, 0.09, scaled(clothes, 0.6));
        c.blob({hip.x, hip.y + reach + 0.05 * side * step}, 0.085, {70, 50, 35});
    }
    const tPoint left{-wide, 0.05}, right{wide, 0.05};
    if (ogre) {
        // The club sways out front and back with the stride.
        const tPoint hand = at(right, PI / 2 - 0.4 - 0.35 * step, 0.42);
        c.limb(left, at(left, PI / 2 + 0.3 + 0.3 * step, 0.36), 0.09, 0.08, skin);
        c.limb(right, hand, 0.09, 0.08, skin);
        c.limb(hand, at(hand, PI / 2 - 1.1 - 0.35 * step, 0.42), 0.05, 0.1, {120, 80, 40});
    } else {
        // Arms reaching forward, swaying out of step with the feet.
        for (int side : {-1, 1}) {
            const tPoint shoulder = side < 0 ? left : right;
            const tPoint elbow = at(shoulder, PI / 2 + side * 0.1 * step, 0.26 + 0.05 * side * step);
            c.limb(shoulder, elbow, 0.075, 0.065, clothes);
            c.limb(elbow, at(elbow, PI / 2 - side * 0.15, 0.22), 0.06, 0.05, skin);
        }
    }
    c.limb(left, right, 0.16, 0.16, clothes);
    const tPoint head{0.0, 0.1 + 0.02 * step};
    c.blob(head, ogre ? 0.18 : 0.15, skin);
    if (ogre) {
        c.limb({-0.1, 0.18}, {0.1, 0.18}, 0.06, 0.06, {150, 150, 160}); // a helmet's rim
        for (int side : {-1, 1}) c.limb({side * 0.1, 0.2}, {side * 0.2, 0.33}, 0.04, 0.01, {235, 230, 210});
    } else {
        c.blob({0.05, 0.14}, 0.05, scaled(skin, 0.6)); // a rotten patch
    }
    eyes(c, {head.x, head.y + 0.05}, PI / 2, 0.05, ogre ? tRgb{250, 200, 50} : tRgb{250, 40, 30});
}

void fireball(cCanvas& c, double t, tRgb colour)
{
    for (int i = 0; i < 6; ++i) {
        const double a = 2.0 * PI * (i / 6.0 + t * 0.5);
        const double r = 0.5 + 0.12 * std::sin(2.0 * PI * (t * 2.0 + i * 0.37));
        c.limb({0, 0}, at({0, 0}, a, r), 0.3, 0.05, scaled(colour, 0.85));
    }
    c.blob({0, 0}, 0.42, colour);
    c.blob({0.02 * std::sin(2.0 * PI * t), 0.0}, 0.24, mixed(colour, {255, 255, 230}, 0.7));
}

// A cloud of smoke that grows and thins while bones fly apart and spin.
void death(cCanvas& c, double t)
{
    for (int i = 0; i < 7; ++i) {
        const double a = 2.0 * PI * i / 7.0 + 0.4;
        c.blob(at({0, 0}, a, 0.15 + 0.45 * t), 0.18 + 0.25 * t, {120 - i * 6, 115 - i * 6, 110 - i * 4});
    }
    c.blob({0, 0}, 0.25 + 0.25 * t, {140, 135, 125});
    c.fade(1.0 - 0.85 * t);
    for (int i = 0; i < 5; ++i) {
        const double a = 2.0 * PI * i / 5.0 + 0.9;
        const tPoint centre = at({0, 0}, a, 0.1 + 0.7 * t);
        const double spin = a + 5.0 * t * (i % 2 ? 1 : -1);
        c.limb(at(centre, spin, 0.12), at(centre, spin + PI, 0.12), 0.035, 0.035, {235, 230, 210});
        c.blob(at(centre, spin, 0.13), 0.045, {235, 230, 210});
        c.blob(at(centre, spin + PI, 0.13), 0.045, {235, 230, 210});
    }
    if (t < 0.6) {
        const tPoint skull{0.0, 0.15 + 0.3 * t};
        c.blob(skull, 0.17, {240, 235, 220});
        c.blob({skull.x - 0.06, skull.y}, 0.045, {30, 25, 25});
        c.blob({skull.x + 0.06, skull.y}, 0.045, {30, 25, 25});
    }
}

// The giant from the front: legs striding, arms swinging, or the club
// brought down from over its head.
void giant(cCanvas& c, double t, tRgb body, bool attack)
{
    const double step = attack ? 0.0 : std::sin(2.0 * PI * t);
    const tPoint hips{0.0, -0.2 + 0.03 * std::fabs(step)}, neck{0.0, 0.35};
    for (int side : {-1, 1}) {
        const tPoint hip{hips.x + side * 0.15, hips.y};
        const double lift = std::max(0.0, step * side) * 0.2;
        const tPoint knee{hip.x + side * 0.04, hip.y - 0.33 + lift};
        const tPoint foot{knee.x, knee.y - 0.33 + lift * 0.5};
        c.limb(hip, knee, 0.11, 0.1, scaled(body, 0.65));
        c.limb(knee, foot, 0.1, 0.09, scaled(body, 0.65));
        c.limb(foot, {foot.x + side * 0.1, foot.y}, 0.08, 0.07, {80, 55, 35});
    }
    c.limb(hips, neck, 0.27, 0.3, body);
    const tPoint left{-0.3, 0.3}, right{0.3, 0.3};
    c.limb(left, at(left, -PI / 2 - 0.2 - 0.3 * step, 0.55), 0.1, 0.09, scaled(body, 0.9));
    // The club: hanging at the side while walking, raised and brought down in attack.
    const double swing = attack ? PI / 2 + 0.3 - t * 2.6 : -PI / 2 + 0.2 + 0.3 * step;
    const tPoint hand = at(right, swing, 0.55);
    c.limb(right, hand, 0.1, 0.09, scaled(body, 0.9));
    c.limb(hand, at(hand, swing + (attack ? 0.0 : 0.5), 0.45), 0.05, 0.13, {120, 80, 40});
    const tPoint head{0.0, 0.58};
    c.blob(head, 0.2, scaled(body, 1.15));
    eyes(c, {head.x, head.y - 0.05}, -PI / 2, 0.08, {255, 230, 60});
    c.limb({-0.08, 0.5}, {0.08, 0.5}, 0.025, 0.025, {60, 20, 20});
}

void dragonFront(cCanvas& c, double t, tRgb body)
{
    const double lift = std::cos(2.0 * PI * t);
    const tPoint chest{0.0, 0.1}, hips{0.0, -0.3};
    for (int side : {-1, 1}) {
        const tPoint shoulder{side * 0.12, 0.18};
        const tPoint elbow = at(shoulder, side > 0 ? 0.5 * lift : PI - 0.5 * lift, 0.45);
        const tPoint tip = at(elbow, side > 0 ? 0.9 * lift - 0.3 : PI - 0.9 * lift + 0.3, 0.45);
        c.triangle(shoulder, elbow, {side * 0.1, -0.1}, scaled(body, 0.55));
        c.triangle(elbow, tip, {side * 0.1, -0.1}, scaled(body, 0.55));
        c.limb(shoulder, elbow, 0.05, 0.04, scaled(body, 0.7));
        c.limb(elbow, tip, 0.04, 0.015, scaled(body, 0.7));
    }
    c.limb(hips, {0.25 * std::sin(2.0 * PI * t), -0.85}, 0.1, 0.02, body);
    c.limb(hips, chest, 0.2, 0.17, body);
    c.limb({-0.06, -0.2}, {-0.06, 0.05}, 0.05, 0.05, mixed(body, {255, 240, 190}, 0.5));
    const tPoint head{0.0, 0.45};
    c.limb(chest, head, 0.09, 0.08, body);
    c.blob(head, 0.14, body);
    eyes(c, head, PI / 2, 0.055, {255, 220, 40});
}

// A round tower from above: its shadow, the stone drum, merlons round its
// top and the roof in the tower's own colour, with its ridges.
void tower(cCanvas& c, tRgb roof, tRgb stone = {170, 140, 100})
{
    c.flatBlob({0.08, -0.08}, 0.9, {20, 20, 20});
    // Sandstone by default: neither the grey of the editor's panels nor the
    // bone of the creatures.
    c.blob({0, 0}, 0.88, stone);
    for (int i = 0; i < 12; ++i) c.blob(at({0, 0}, 2.0 * PI * i / 12, 0.78), 0.11, scaled(stone, 1.25));
    c.flatBlob({0, 0}, 0.64, roof);
    for (int i = 0; i < 4; ++i)
        c.flatLimb(at({0, 0}, PI / 4 + PI / 2 * i, 0.12), at({0, 0}, PI / 4 + PI / 2 * i, 0.6), 0.025,
                   scaled(roof, 0.7));
    c.flatBlob({0, 0}, 0.1, scaled(roof, 0.7));
}

// A wooden gate between two stone posts: planks, iron bands and studs.
void gate(cCanvas& c, tRgb wood)
{
    for (int side : {-1, 1}) c.limb({side * 0.88, -0.95}, {side * 0.88, 0.95}, 0.12, 0.12, {170, 140, 100});
    for (int i = 0; i < 7; ++i) {
        const double x = -0.7 + 1.4 * i / 6.0;
        c.limb({x, -0.85}, {x, 0.85}, 0.11, 0.11, scaled(wood, 0.9 + 0.1 * (i % 2)));
    }
    for (double y : {-0.5, 0.5}) {
        c.limb({-0.78, y}, {0.78, y}, 0.07, 0.07, {70, 70, 78});
        for (int i = 0; i < 7; ++i) c.blob({-0.7 + 1.4 * i / 6.0, y}, 0.035, {170, 170, 180});
    }
}

void ballista(cCanvas& c, tRgb wood)
{
    c.flatBlob({0.05, -0.4}, 0.58, {25, 22, 20}); // the turntable's shadow
    c.flatBlob({0, -0.35}, 0.55, wood);             // the turntable
    c.flatLimb({0, -0.8}, {0, 0.75}, 0.18, wood);
    for (int side : {-1, 1}) {
        // The bow's arms bend back from the stock's head; the string spans them.
        const tPoint tip{side * 0.85, 0.25};
        c.limb({0, 0.55}, {side * 0.45, 0.5}, 0.07, 0.06, scaled(wood, 0.75));
        c.limb({side * 0.45, 0.5}, tip, 0.06, 0.04, scaled(wood, 0.75));
        c.limb(tip, {0, -0.1}, 0.015, 0.015, {230, 225, 200});
    }
    c.limb({0, -0.1}, {0, 0.9}, 0.035, 0.035, {235, 25, 25});
    c.triangle({-0.08, 0.85}, {0.08, 0.85}, {0, 1.0}, {90, 90, 100});
}

void catapult(cCanvas& c, tRgb wood)
{
    for (int side : {-1, 1}) {
        c.blob({side * 0.7, 0.5}, 0.16, {60, 45, 30});
        c.blob({side * 0.7, -0.5}, 0.16, {60, 45, 30});
        c.flatLimb({side * 0.55, -0.75}, {side * 0.55, 0.75}, 0.12, wood);
    }
    // The platform between the beams, where the crew stands.
    c.flatLimb({-0.3, -0.35}, {0.3, -0.35}, 0.3, wood);
    c.flatLimb({-0.55, -0.15}, {0.55, -0.15}, 0.09, wood);
    c.limb({0, -0.15}, {0, 0.7}, 0.08, 0.06, scaled(wood, 0.7));
    c.blob({0, 0.72}, 0.2, scaled(wood, 0.55));
    c.blob({0, 0.72}, 0.13, {120, 118, 110});
}

void cave(cCanvas& c, tRgb mouth)
{
    const tPoint rocks[] = {{-0.6, 0.3}, {-0.3, 0.55}, {0.1, 0.6}, {0.5, 0.45}, {0.7, 0.05},
                            {0.55, -0.4}, {0.1, -0.6}, {-0.4, -0.5}, {-0.7, -0.1}};
    int i = 0;
    for (const tPoint& r : rocks) c.blob(r, 0.32 + 0.06 * (i++ % 3), {95 + 8 * (i % 3), 88, 82});
    c.flatBlob({0, 0}, 0.45, mouth);
}

void pedestal(cCanvas& c, tRgb stone)
{
    c.flatBlob({0.06, -0.06}, 0.95, {25, 25, 28});
    c.blob({0, 0}, 0.92, scaled(stone, 1.2));
    c.flatBlob({0, 0}, 0.7, stone);
}

// Tiling value noise: a lattice of `period` cells whose values repeat.
double lattice(int x, int y, int period, uint32_t seed)
{
    x = ((x % period) + period) % period, y = ((y % period) + period) % period;
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return double((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
}
double noise(double x, double y, int period, uint32_t seed)
{
    const int ix = int(std::floor(x)), iy = int(std::floor(y));
    double fx = x - ix, fy = y - iy;
    fx = fx * fx * (3 - 2 * fx), fy = fy * fy * (3 - 2 * fy);
    const double a = lattice(ix, iy, period, seed), b = lattice(ix + 1, iy, period, seed);
    const double c = lattice(ix, iy + 1, period, seed), d = lattice(ix + 1, iy + 1, period, seed);
    return (a + (b - a) * fx) * (1 - fy) + (c + (d - c) * fx) * fy;
}
// Octaves over the picture's width `w`: u, v in 0..1 tile.
double fractal(double u, double v, int base, uint32_t seed)
{
    double sum = 0.0, weight = 0.5;
    for (int o = 0; o < 4; ++o, base *= 2, weight *= 0.5) sum += weight * noise(u * base, v * base, base, seed + o);
    return sum / 0.9375;
}

} // namespace

std::string figureSheet(tFigure figure, tRgb colour, int cell, int nFrame)
{
    std::vector<uint8_t> pixels(size_t(cell) * nFrame * cell * 4, 0);
    for (int f = 0; f < nFrame; ++f) {
        cCanvas canvas(cell);
        const double t = double(f) / nFrame;
        switch (figure) {
        case tFigure::DRAGON: dragon(canvas, t, colour); break;
        case tFigure::BAT: bat(canvas, t, colour); break;
        case tFigure::ZOMBIE: walker(canvas, t, colour, {90, 80, 110}, false); break;
        case tFigure::PATROL: walker(canvas, t, colour, {110, 70, 40}, true); break;
        case tFigure::FIREBALL: fireball(canvas, t, colour); break;
        case tFigure::DEATH: death(canvas, nFrame > 1 ? double(f) / (nFrame - 1) : 1.0); break;
        case tFigure::GIANT_WALK: giant(canvas, t, colour, false); break;
        // The blow ends with the club on the ground: its last frame is the end.
        case tFigure::GIANT_ATTACK: giant(canvas, nFrame > 1 ? double(f) / (nFrame - 1) : 1.0, colour, true); break;
        case tFigure::DRAGON_FRONT: dragonFront(canvas, t, colour); break;
        case tFigure::TOWER: tower(canvas, colour); break;
        case tFigure::GATE: gate(canvas, colour); break;
        case tFigure::DARK_TOWER: tower(canvas, colour, {75, 70, 85}); break;
        case tFigure::BALLISTA: ballista(canvas, colour); break;
        case tFigure::CATAPULT: catapult(canvas, colour); break;
        case tFigure::CAVE: cave(canvas, colour); break;
        case tFigure::PEDESTAL: pedestal(canvas, colour); break;
        }
        canvas.copyTo(pixels, cell * nFrame, f * cell, 0);
    }
    return tgaHeader(cell * nFrame, cell, true) + std::string(pixels.begin(), pixels.end());
}

std::string terrainTexture(int territory, bool captured, int width, int height)
{
    struct tLand {
        tRgb low, high, mark;
    };
    // Uncaptured land is wilder and darker; what the player took is tended.
    const tLand lands[3][2] = {
        {{{34, 78, 28}, {70, 110, 40}, {110, 140, 60}}, {{70, 140, 50}, {120, 185, 80}, {170, 210, 110}}},
        {{{95, 62, 38}, {140, 100, 60}, {70, 75, 35}}, {{165, 125, 80}, {205, 170, 115}, {120, 130, 70}}},
        {{{36, 32, 44}, {70, 62, 80}, {20, 16, 24}}, {{100, 96, 112}, {145, 140, 158}, {70, 66, 80}}},
    };
    const tLand& land = lands[std::clamp(territory, 0, 2)][captured ? 1 : 0];
    const uint32_t seed = uint32_t(territory * 2 + (captured ? 1 : 0)) * 17u + 3u;
    std::string out = tgaHeader(width, height, false);
    out.reserve(out.size() + size_t(width) * height * 3);
    const int base = std::max(2, width / 128);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double u = double(x) / width, v = double(y) / height;
            const double n = fractal(u, v * height / width, base, seed);
            tRgb c = mixed(land.low, land.high, std::clamp((n - 0.25) * 1.8, 0.0, 1.0));
            const double fine = noise(u * width / 3.0, v * height / 3.0, width / 3, seed + 9);
            if (territory == 0) {
                // Blades: short vertical streaks of the light green.
                const double blade = noise(u * width / 2.0, v * height / 9.0, width / 2, seed + 11);
                if (blade > 0.78) c = mixed(c, land.mark, (blade - 0.78) * 4.0);
            } else {
                // Cracks where the coarse noise crosses its middle.
                const double crack = std::fabs(fractal(u, v * height / width, base * 2, seed + 21) - 0.5);
                if (crack < 0.02) c = mixed(c, land.mark, 1.0 - crack / 0.02);
                if (territory == 1 && fine > 0.85) c = mixed(c, land.mark, 0.7); // scrub
            }
            c = scaled(c, 0.9 + 0.2 * fine);
            out.push_back(char(uint8_t(c.b))), out.push_back(char(uint8_t(c.g))), out.push_back(char(uint8_t(c.r)));
        }
    return out;
}

tRgb meadowColour(int x, int y)
{
    const double u = (x & 255) / 256.0, v = (y & 255) / 256.0;
    const double n = fractal(u, v, 4, 51u);
    tRgb c = mixed({35, 118, 40}, {62, 172, 55}, std::clamp((n - 0.25) * 1.8, 0.0, 1.0));
    const double blade = noise(u * 128.0, v * 28.0, 128, 53u);
    if (blade > 0.75) c = mixed(c, {85, 195, 70}, (blade - 0.75) * 4.0);
    return c;
}

std::string stoneTexture(int size, tRgb stone, int rows)
{
    std::string out = tgaHeader(size, size, false);
    const int columns = 2, mortar = std::max(1, size / 48);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const int row = y * rows / size;
            const int shifted = (x + (row % 2) * size / (2 * columns)) % size;
            const int bx = shifted % (size / columns), by = y % (size / rows);
            const bool joint = bx < mortar || by < mortar;
            const double n = fractal(double(x) / size, double(y) / size, 4, 77u);
            const double block = lattice(shifted / (size / columns), row, 64, 5u);
            tRgb c = joint ? scaled(stone, 0.45) : scaled(stone, 0.8 + 0.25 * block + 0.3 * (n - 0.5));
            out.push_back(char(uint8_t(c.b))), out.push_back(char(uint8_t(c.g))), out.push_back(char(uint8_t(c.r)));
        }
    return out;
}

std::string poolTexture(int size, bool swamp)
{
    std::string out = tgaHeader(size, size, false);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double u = double(x) / size, v = double(y) / size;
            const double n = fractal(u, v, 4, swamp ? 41u : 31u);
            tRgb c;
            if (swamp) {
                c = mixed({45, 55, 25}, {85, 95, 40}, n);
                // Weed and duckweed in bright green flecks.
                if (noise(u * 24, v * 24, 24, 43u) > 0.8) c = mixed(c, {110, 150, 50}, 0.8);
            } else {
                c = mixed({25, 60, 140}, {55, 110, 190}, n);
                // Ripples: bands along the coarse noise's contours.
                const double band = std::fabs(std::sin(n * 40.0));
                if (band > 0.93) c = mixed(c, {170, 210, 240}, (band - 0.93) * 10.0);
            }
            out.push_back(char(uint8_t(c.b))), out.push_back(char(uint8_t(c.g))), out.push_back(char(uint8_t(c.r)));
        }
    return out;
}

} // namespace datagen
