// The award screen's pictures, which the race's HUD loads from the menu
// folder: the time medals' cups, the unlocked cars seen from the side in their
// paint and the unlocked tracks seen from above, on picture sheets whose cells
// the screen picks by texture offset; and the thirty achievement badges, the
// first of which carries the three time medals on its sheet. All are drawn
// by the HUD shader: the texture in the material's colour, moved by the
// object's texture offset.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "mesh.h"
#include "output.h"
#include "parts.h"
#include "texture.h"

namespace datagen {
namespace {

const char* const MENU_SET = "/levels/menu";

// The award screen stacks its sections in bands of fixed heights (the layout
// that closes the gap of an absent section moves the rest by them), the
// medal's under a glyph cell tall and the others under two: a cup fills most
// of the medal's band, a picture half of a race's or a car's, leaving room for
// the heading above it and the name below. A picture is at most 1.3 cells
// wide, which the backdrop holds beside the names.
constexpr double AWARD_PICTURE_SCALE = 1.1;
constexpr double PICTURE_WIDTH = 1.16;

// The cells of the car sheet: five cars a row, car c in column c mod 5 and
// row c div 5, as the award screen moves the picture.
constexpr double CAR_CELL_U = 0.20009765, CAR_CELL_V = 0.25351563;
constexpr int CAR_SHEET_W = 512, CAR_SHEET_H = 256;
constexpr int MENU_CARS = 15;

// The first badge's sheet: eight cells a row, two rows; the badge in the
// first cell, the gold, silver and bronze medal in the first three of the
// second row, where the in-race notice moves it.
constexpr int ICON_SIZE = 64;
constexpr int ICON_SHEET_COLUMNS = 8, ICON_SHEET_ROWS = 2;

constexpr double PI = 3.14159265358979;

// No channel reaches pure white: the screen's texts are the only pure white
// it shows.
constexpr double BRIGHTEST = 0.94;

tRgb clamped(tRgb c)
{
    auto f = [](double v) { return std::clamp(v, 0.0, BRIGHTEST); };
    return {f(c.r), f(c.g), f(c.b)};
}
tRgb scaled(tRgb c, double k)
{
    return {c.r * k, c.g * k, c.b * k};
}
tRgb mixed(tRgb a, tRgb b, double t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
tRgb rgbOf(tColour c)
{
    return {c.r, c.g, c.b};
}

// Whether a point lies inside a polygon of the x-y plane (even-odd rule).
bool inside(const std::vector<tVec3>& polygon, double x, double y)
{
    bool in = false;
    for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const tVec3 &a = polygon[i], &b = polygon[j];
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}

// Paints a cell of a sheet: `colour` at (u, v) in [0, 1] over the cell (v
// from its top), averaged over three by three points of each pixel, so that
// outlines come out smooth.
void paintCell(std::vector<tRgb>& sheet, int sheetWidth, int left, int top, int width, int height,
               const std::function<tRgb(double, double)>& colour)
{
    for (int py = 0; py < height; ++py)
        for (int px = 0; px < width; ++px) {
            tRgb sum{0, 0, 0};
            for (int sy = 0; sy < 3; ++sy)
                for (int sx = 0; sx < 3; ++sx) {
                    const tRgb c = colour((px + (sx + 0.5) / 3.0) / width, (py + (sy + 0.5) / 3.0) / height);
                    sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b};
                }
            sheet[size_t(top + py) * sheetWidth + left + px] = clamped(scaled(sum, 1.0 / 9.0));
        }
}

// One car in a studio: a dark wall lit behind the car, the floor with the
// car's soft shadow, and the car from its left side, front to the right.
tRgb carPicture(const tCarSideView& car, double aspect, double u, double v)
{
    const double length = car.front - car.rear;
    const double width = length / 0.86, height = width / aspect;
    const double ground = car.axleY - car.wheelRadius;
    const double x = car.rear - (width - length) * 0.5 + u * width;
    const double y = ground + (0.8 - v) * height;

    const tRgb trim{0.07, 0.07, 0.08};
    // The wheels, in front of everything: a tyre with its wall, an alloy rim
    // with five spokes, the hub.
    for (const double axle : {car.axleFront, car.axleRear}) {
        const double dx = x - axle, dy = y - car.axleY, d = std::hypot(dx, dy) / car.wheelRadius;
        if (d >= 1.0) continue;
        if (d > 0.64) return d > 0.82 && d < 0.88 ? tRgb{0.16, 0.16, 0.17} : tRgb{0.06, 0.06, 0.065};
        if (d > 0.58 || d < 0.14) return {0.62, 0.63, 0.66};
        const double a = std::atan2(dy, dx) * 5.0 / (2.0 * PI);
        const double spoke = std::fabs(a - std::floor(a) - 0.5);
        if (d > 0.22 && d < 0.52 && spoke < 0.3) return {0.09, 0.09, 0.1};
        return scaled(tRgb{0.8, 0.81, 0.84}, 0.8 + 0.2 * dy / car.wheelRadius);
    }
    auto painted = [&](double shade, double gloss) {
        const tRgb p = rgbOf(car.paint);
        return mixed(scaled(p, shade), tRgb{0.92, 0.92, 0.92}, gloss);
    };
    // The wedge's low wing over its tail.
    if (car.wing) {
        if (x > car.rear + 0.02 && x < car.rear + 0.4 && y > car.belt + 0.16 && y < car.belt + 0.2)
            return painted(0.85, 0.15);
        if (x > car.rear + 0.1 && x < car.rear + 0.2 && y > car.belt && y < car.belt + 0.16) return trim;
    }
    // The side window: dark glass lit from above, with a streak of the sky.
    if (inside(car.window, x, y)) {
        const double t = (y - car.belt) / (car.roof - car.belt);
        tRgb g = mixed(rgbOf(car.glass), tRgb{0.45, 0.52, 0.62}, 0.55 * t);
        const double streak = std::fmod(std::fabs(x * 2.2 + y * 3.0), 1.7);
        if (streak < 0.22) g = mixed(g, tRgb{0.75, 0.8, 0.88}, 0.45);
        return g;
    }
    if (inside(car.cabin, x, y)) {
        const double t = (y - car.belt) / (car.roof - car.belt);
        return painted(0.62 + 0.3 * t, 0.25 * std::exp(-std::pow((y - car.roof + 0.03) / 0.03, 2)));
    }
    if (!inside(car.body, x, y)) {
        // The studio behind and under the car.
        if (y > ground) {
            const double t = std::clamp((y - ground) / (height * 0.8), 0.0, 1.0);
            tRgb wall = mixed(tRgb{0.24, 0.28, 0.38}, tRgb{0.07, 0.08, 0.14}, t);
            const double spot = std::hypot((u - 0.5) * 1.4, v - 0.38);
            return mixed(wall, tRgb{0.45, 0.5, 0.6}, 0.35 * std::exp(-spot * spot * 9.0));
        }
        const double depth = std::clamp((ground - y) / (height * 0.2), 0.0, 1.0);
        tRgb floor = mixed(tRgb{0.2, 0.21, 0.26}, tRgb{0.1, 0.1, 0.13}, depth);
        const double along = std::clamp((std::fabs(x - (car.front + car.rear) * 0.5) - length * 0.4) / 0.4, 0.0, 1.0);
        const double shadow = (1.0 - along) * std::exp(-std::pow((ground - y) / 0.12, 2));
        return scaled(floor, 1.0 - 0.7 * shadow);
    }
    // The lamps, the bumpers and the sills, then the wheel arches cut in the body.
    if (x > car.front - 0.1 && std::fabs(y - car.lampY) < 0.07) return {0.94, 0.9, 0.7};
    if (x < car.rear + 0.1 && std::fabs(y - car.tailY) < 0.07) return {0.8, 0.07, 0.05};
    const double bumperTop = car.bottom + 0.22;
    if ((x > car.front - 0.12 || x < car.rear + 0.12) && y < bumperTop) return scaled(trim, 1.0 + (y - car.bottom));
    for (const double axle : {car.axleFront, car.axleRear})
        if (std::hypot(x - axle, y - car.axleY) < car.wheelRadius + 0.06) return {0.025, 0.025, 0.03};
    if (x > car.rear + 0.7 && x < car.front - 0.7 && y < car.bottom + 0.1) return trim;
    // The painted flank: darker towards the floor, a bright line of the
    // studio's lights along the waist, the doors' seams and handle.
    const double t = std::clamp((y - car.bottom) / (car.belt - car.bottom), 0.0, 1.0);
    double shade = 0.5 + 0.45 * t;
    const double door = (car.cabin[0].x + car.cabin[1].x) * 0.5;
    if ((std::fabs(x - door) < 0.012 || std::fabs(x - car.cabin[1].x - 0.05) < 0.012) && y > car.bottom + 0.1)
        shade *= 0.55;
    if (x > door - 0.32 && x < door - 0.16 && std::fabs(y - (car.belt - 0.08)) < 0.02) return trim;
    return painted(shade, 0.5 * std::exp(-std::pow((y - car.belt + 0.07) / 0.035, 2)));
}

std::string carSheet()
{
    std::vector<tRgb> sheet(size_t(CAR_SHEET_W) * CAR_SHEET_H, tRgb{0.07, 0.08, 0.14});
    const int cellW = int(CAR_CELL_U * CAR_SHEET_W), cellH = int(CAR_CELL_V * CAR_SHEET_H);
    for (int c = 0; c < MENU_CARS; ++c) {
        // The menu's cars take the sample shapes in turn; each wears a paint of its own.
        const tCarSideView car = sampleCarSide(uint32_t(c % 3), uint32_t(c / 3));
        const int left = int(std::ceil((c % 5) * CAR_CELL_U * CAR_SHEET_W));
        const int top = int(std::ceil((c / 5) * CAR_CELL_V * CAR_SHEET_H));
        paintCell(sheet, CAR_SHEET_W, left, top, cellW, cellH,
                  [&](double u, double v) { return carPicture(car, double(cellW) / cellH, u, v); });
    }
    return colourTga(CAR_SHEET_W, CAR_SHEET_H, sheet);
}

// A badge's and a medal's outline, scaled by `s` about its middle, in
// co-ordinates from -1 to 1 (y up): a disc, a shield or a hexagon.
bool inFrame(int shape, double x, double y, double s)
{
    x /= s, y /= s;
    switch (shape) {
    case 0: return std::hypot(x, y) < 0.86;
    case 1: {
        if (y > 0.78 || y < -0.9) return false;
        if (y >= -0.1) return std::fabs(x) < 0.76;
        const double t = (y + 0.1) / -0.8;
        return std::fabs(x) < 0.76 * std::sqrt(std::max(0.0, 1.0 - t * t));
    }
    default: return std::max(std::fabs(x) * 0.866 + std::fabs(y) * 0.5, std::fabs(y)) < 0.84;
    }
}

// An outline from its corners' x and y in turn.
std::vector<tVec3> outline(std::initializer_list<double> xy)
{
    std::vector<tVec3> corners;
    for (auto at = xy.begin(); at + 1 < xy.end(); at += 2) corners.push_back({at[0], at[1], 0.0});
    return corners;
}

std::vector<tVec3> starOutline(double cx, double cy, double outer, double inner)
{
    std::vector<tVec3> star;
    for (int k = 0; k < 10; ++k) {
        const double a = PI * k / 5.0, r = k % 2 ? inner : outer;
        star.push_back({cx + r * std::sin(a), cy + r * std::cos(a), 0});
    }
    return star;
}

// The badge's emblem, `k` of ten, in co-ordinates from -1 to 1: a star, a
// lightning bolt, speed chevrons, a chequered flag, a wheel, a flame, a
// stopwatch, a crown, a cup and an arrow. Answers 0 outside, 1 on its light
// parts, 2 on its dark parts.
int emblem(int k, double x, double y)
{
    const double r = std::hypot(x, y);
    switch (k) {
    case 0: return inside(starOutline(0, 0.02, 0.52, 0.22), x, y) ? 1 : 0;
    case 1:
        return inside(outline({0.14, 0.58, -0.3, -0.02, -0.03, -0.02, -0.16, -0.58, 0.3, 0.08, 0.03, 0.08}), x, y) ? 1
                                                                                                                   : 0;
    case 2:
        for (const double dx : {-0.3, 0.08})
            if (inside(outline({dx - 0.08, 0.45, dx + 0.1, 0.45, dx + 0.38, 0, dx + 0.1, -0.45, dx - 0.08, -0.45,
                                dx + 0.2, 0}),
                       x, y))
                return 1;
        return 0;
    case 3:
        if (x > -0.5 && x < -0.42 && y > -0.62 && y < 0.56) return 1;
        if (x > -0.42 && x < 0.48 && y > -0.12 && y < 0.52) {
            const int cx = int(std::floor((x + 0.42) / 0.225)), cy = int(std::floor((y + 0.12) / 0.213));
            return (cx + cy) % 2 ? 2 : 1;
        }
        return 0;
    case 4: {
        if (r > 0.32 && r < 0.5) return 1;
        if (r < 0.1) return 1;
        const double a = std::atan2(y, x) * 5.0 / (2.0 * PI);
        return r < 0.32 && std::fabs(a - std::floor(a) - 0.5) < 0.09 ? 1 : 0;
    }
    case 5: {
        const bool drop = std::pow(x / 0.34, 2) + std::pow((y + 0.18) / 0.36, 2) < 1.0 ||
                          inside(outline({-0.32, -0.08, 0.0, 0.6, 0.32, -0.08}), x, y);
        if (!drop) return 0;
        const bool core = std::pow(x / 0.16, 2) + std::pow((y + 0.28) / 0.2, 2) < 1.0 ||
                          inside(outline({-0.15, -0.22, 0.02, 0.18, 0.15, -0.22}), x, y);
        return core ? 2 : 1;
    }
    case 6: {
        const double d = std::hypot(x, y + 0.08);
        if (d > 0.33 && d < 0.46) return 1;
        if (std::fabs(x) < 0.07 && y > 0.38 && y < 0.56) return 1;
        if (std::fabs(x) < 0.035 && y > -0.08 && y < 0.24) return 1;
        if (y > -0.115 && y < -0.045 && x > -0.02 && x < 0.2) return 1;
        return 0;
    }
    case 7:
        if (x > -0.48 && x < 0.48 && y > -0.42 && y < -0.28) return 2;
        return inside(outline({-0.48, -0.28, -0.52, 0.38, -0.24, 0.06, 0.0, 0.5, 0.24, 0.06, 0.52, 0.38, 0.48, -0.28}),
                      x, y)
                   ? 1
                   : 0;
    case 8:
        if (y < 0.48 && y > 0.05 && std::hypot(x, (y - 0.48) * 0.95) < 0.4) return 1;
        if (std::fabs(x) < 0.06 && y > -0.3 && y <= 0.05) return 1;
        if (std::fabs(x) < 0.26 && y > -0.48 && y <= -0.3) return 2;
        return 0;
    default:
        return inside(outline({0, 0.58, 0.42, 0.12, 0.16, 0.12, 0.16, -0.52, -0.16, -0.52, -0.16, 0.12, -0.42, 0.12}),
                      x, y)
                   ? 1
                   : 0;
    }
}

// The dark tile every badge and medal stands on.
tRgb tile(double x, double y)
{
    return scaled(tRgb{0.1, 0.11, 0.17}, 1.0 - 0.35 * std::min(1.0, (x * x + y * y) / 2.0));
}

// Achievement i (0-29): its emblem on a badge in the colour of its place on
// the colour wheel, in a metal rim; shapes and emblems vary together.
tRgb badge(int i, double u, double v)
{
    const double x = u * 2.0 - 1.0, y = 1.0 - v * 2.0;
    const int shape = i % 3;
    if (!inFrame(shape, x, y, 1.0)) return tile(x, y);
    const double lightFromTopLeft = std::clamp(0.5 + 0.35 * (y - x), 0.0, 1.0);
    if (!inFrame(shape, x, y, 0.88)) return scaled(tRgb{0.85, 0.74, 0.42}, 0.55 + 0.5 * lightFromTopLeft);
    const double h = double(i) / 30.0 * 6.0;
    const double f = h - double(int(h));
    const double ramp[6][3] = {{1, f, 0}, {1 - f, 1, 0}, {0, 1, f}, {0, 1 - f, 1}, {f, 0, 1}, {1, 0, 1 - f}};
    const double* c = ramp[int(h) % 6];
    const tRgb hue{0.25 + 0.65 * c[0], 0.25 + 0.65 * c[1], 0.25 + 0.65 * c[2]};
    tRgb fill = scaled(hue, 0.45 + 0.5 * lightFromTopLeft);
    // A sheen across the upper half.
    if (y > 0.1 && y - 0.35 * x < 0.62) fill = mixed(fill, tRgb{0.9, 0.9, 0.9}, 0.08);
    const int k = i / 3;
    const int mark = emblem(k, x, y);
    if (mark == 1) return scaled(tRgb{0.94, 0.92, 0.84}, 0.85 + 0.15 * lightFromTopLeft);
    if (mark == 2) return scaled(hue, 0.25);
    // The emblem's shadow, down and to the right.
    if (emblem(k, x - 0.06, y + 0.06)) return scaled(fill, 0.55);
    return fill;
}

// A time medal (0 gold, 1 silver, 2 bronze): a ribbon and a struck disc
// with a star.
tRgb medal(int kind, double u, double v)
{
    const double x = u * 2.0 - 1.0, y = 1.0 - v * 2.0;
    const tRgb metals[3] = {{0.95, 0.74, 0.16}, {0.78, 0.8, 0.86}, {0.78, 0.47, 0.22}};
    const tRgb metal = metals[kind];
    const double cy = -0.22, d = std::hypot(x, y - cy);
    if (d < 0.62) {
        const double light = std::clamp(0.5 + 0.6 * (y - cy - x) / 0.62 * 0.5, 0.0, 1.0);
        if (d > 0.52) return scaled(metal, 0.5 + 0.5 * light);
        if (inside(starOutline(0, cy, 0.34, 0.14), x, y)) return mixed(scaled(metal, 0.95), tRgb{0.94, 0.94, 0.9}, 0.3);
        if (inside(starOutline(0.04, cy - 0.04, 0.34, 0.14), x, y)) return scaled(metal, 0.45);
        return scaled(metal, 0.62 + 0.3 * (1.0 - light));
    }
    // The ribbon: two bands from the top edge down behind the disc.
    for (const double side : {-1.0, 1.0}) {
        const double t = (0.95 - y) / 0.9;
        const double centre = side * (0.42 - 0.3 * t);
        if (y < 0.95 && y > 0.05 && std::fabs(x - centre) < 0.17) {
            const bool stripe = std::fabs(x - centre) < 0.05;
            return stripe ? tRgb{0.9, 0.86, 0.78} : side < 0 ? tRgb{0.7, 0.1, 0.12} : tRgb{0.12, 0.2, 0.6};
        }
    }
    return tile(x, y);
}

// A cup's metal at a point of its model (the cups' co-ordinates, y up):
// the bowl, rim, handles, stem and foot each shaded as a polished cylinder,
// a star struck into the bowl.
constexpr double CUP_LEFT = -0.45, CUP_RIGHT = 0.45, CUP_TOP = 0.33, CUP_BOTTOM = -0.31;
tRgb cupMetal(tColour colour, double u, double v)
{
    const double x = CUP_LEFT + u * (CUP_RIGHT - CUP_LEFT), y = CUP_TOP - v * (CUP_TOP - CUP_BOTTOM);
    const tRgb metal = rgbOf(colour);
    auto polished = [&](double s, double dim) {
        s = std::clamp(s, -1.0, 1.0);
        const double shade = (0.35 + 0.55 * std::sqrt(1.0 - s * s)) * dim;
        const double glint = 0.55 * std::exp(-std::pow((s + 0.45) / 0.14, 2));
        return mixed(scaled(metal, shade), tRgb{0.94, 0.93, 0.88}, glint);
    };
    if (y > 0.25) return polished(x / 0.34, 1.05);
    if (std::fabs(x) > 0.28 && y > 0.06) {
        const double ring = std::fabs(std::hypot(std::fabs(x) - 0.35, y - 0.15) - 0.05) / 0.05;
        return polished(ring, 0.8);
    }
    if (y > -0.06) {
        const double halfWidth = std::sqrt(std::max(0.0, 0.09 - std::pow(std::min(0.0, y - 0.25), 2)));
        if (inside(starOutline(0, 0.1, 0.09, 0.04), x, y)) return polished(x / 0.3, 0.6);
        return polished(halfWidth > 0.0 ? x / halfWidth : 0.0, 1.0 - 0.25 * (0.25 - y));
    }
    if (y > -0.2) return polished(x / 0.05, 0.85);
    if (y < -0.235 && y > -0.265 && std::fabs(x) < 0.14) return scaled(metal, 0.35);
    return polished(x / 0.2, 0.75);
}

template <class F>
std::string squarePicture(int size, F colour)
{
    std::vector<tRgb> pixels(size_t(size) * size);
    paintCell(pixels, size, 0, 0, size, size, colour);
    return colourTga(size, size, pixels);
}

// The badges' sheet of the first one: the badge, then the three medals a row below.
std::string firstBadgeSheet()
{
    const int w = ICON_SIZE * ICON_SHEET_COLUMNS, h = ICON_SIZE * ICON_SHEET_ROWS;
    std::vector<tRgb> sheet(size_t(w) * h);
    for (int cell = 0; cell < ICON_SHEET_COLUMNS * ICON_SHEET_ROWS; ++cell) {
        const int column = cell % ICON_SHEET_COLUMNS, row = cell / ICON_SHEET_COLUMNS;
        std::function<tRgb(double, double)> colour = [](double u, double v) { return tile(u * 2 - 1, 1 - v * 2); };
        if (cell == 0) colour = [](double u, double v) { return badge(0, u, v); };
        if (row == 1 && column < 3) colour = [column](double u, double v) { return medal(column, u, v); };
        paintCell(sheet, w, column * ICON_SIZE, row * ICON_SIZE, ICON_SIZE, ICON_SIZE, colour);
    }
    return colourTga(w, h, sheet);
}

// A picture's quad of the given width and height, centred, laid out turned
// by pi/2 so that it stands upright once the award screen turns it by -pi/2
// about the view axis, showing the cell (0, 0) of its sheet of `cellU` by
// `cellV`, from both sides.
void uprightPicture(cMesh& mesh, const std::string& material, double width, double height, double cellU, double cellV)
{
    const double x0 = -width / 2, x1 = width / 2, y0 = -height / 2, y1 = height / 2;
    auto turned = [](double x, double y) { return tVec3{-y * AWARD_PICTURE_SCALE, x * AWARD_PICTURE_SCALE, 0.0}; };
    const tVec3 a = turned(x0, y0), b = turned(x1, y0), c = turned(x1, y1), d = turned(x0, y1);
    mesh.twoSidedQuad(material, a, b, c, d, {{0.0, cellV}, {cellU, cellV}, {cellU, 0.0}, {0.0, 0.0}});
}

bool writeCups(cOutput& out, const std::string& material)
{
    bool ok = true;
    const struct {
        const char* file;
        const char* name;
        tColour colour;
    } cups[] = {{"icon.030.kmf", "cup_gold", {1.0, 0.78, 0.15}},
                {"icon.029.kmf", "cup_silver", {0.8, 0.82, 0.88}},
                {"icon.028.kmf", "cup_bronze", {0.8, 0.48, 0.22}}};
    for (const auto& cup : cups) {
        const std::string m = "/" + material + "/" + cup.name;
        cMesh mesh;
        // The texture lies flat over the cup's outline.
        auto uvOf = [](tVec3 p, double(&uv)[2]) {
            uv[0] = (p.x - CUP_LEFT) / (CUP_RIGHT - CUP_LEFT);
            uv[1] = (CUP_TOP - p.y) / (CUP_TOP - CUP_BOTTOM);
        };
        auto both = [&](tVec3 a, tVec3 b, tVec3 c, tVec3 d) {
            double uv[4][2];
            uvOf(a, uv[0]), uvOf(b, uv[1]), uvOf(c, uv[2]), uvOf(d, uv[3]);
            mesh.twoSidedQuad(m, a, b, c, d, uv);
        };
        // The bowl: a half disc under a rim, in slices.
        const int slices = 12;
        for (int i = 0; i < slices; ++i) {
            const double a0 = PI * i / slices, a1 = PI * (i + 1) / slices;
            const tVec3 p0{-0.3 * std::cos(a0), 0.25 - 0.3 * std::sin(a0), 0};
            const tVec3 p1{-0.3 * std::cos(a1), 0.25 - 0.3 * std::sin(a1), 0};
            both({p0.x, 0.25, 0}, p0, p1, {p1.x, 0.25, 0});
        }
        both({-0.32, 0.25, 0}, {0.32, 0.25, 0}, {0.32, 0.3, 0}, {-0.32, 0.3, 0});     // rim
        both({-0.42, 0.08, 0}, {-0.28, 0.08, 0}, {-0.28, 0.22, 0}, {-0.42, 0.22, 0}); // handles
        both({0.28, 0.08, 0}, {0.42, 0.08, 0}, {0.42, 0.22, 0}, {0.28, 0.22, 0});
        both({-0.04, -0.2, 0}, {0.04, -0.2, 0}, {0.04, -0.04, 0}, {-0.04, -0.04, 0}); // stem
        both({-0.18, -0.28, 0}, {0.18, -0.28, 0}, {0.18, -0.2, 0}, {-0.18, -0.2, 0}); // foot
        ok &= out.write(std::string("objects") + MENU_SET + "/" + cup.file, kmfText(mesh));
        const std::string texture = std::string("/menu/") + cup.name + ".tga";
        const tColour colour = cup.colour;
        ok &= out.write("textures" + texture,
                        squarePicture(ICON_SIZE, [colour](double u, double v) { return cupMetal(colour, u, v); }));
        ok &= writeTexturedMaterial(out, material + "/" + cup.name,
                                    std::string("award screen: the ") + cup.name + " medal, polished metal",
                                    {1.0, 1.0, 1.0}, texture, "hud");
    }
    return ok;
}

} // namespace

bool generateAwardPictures(cOutput& out)
{
    bool ok = true;
    const std::string material = std::string(MENU_SET).substr(1);
    ok &= writeCups(out, material);

    // An unlocked car: its cell of the cars' sheet, as wide as the picture's cell.
    cMesh car;
    uprightPicture(car, "/" + material + "/award_cars", PICTURE_WIDTH,
                   PICTURE_WIDTH * (CAR_CELL_V * CAR_SHEET_H) / (CAR_CELL_U * CAR_SHEET_W), CAR_CELL_U, CAR_CELL_V);
    ok &= out.write(std::string("objects") + MENU_SET + "/unlocked_car_shot.001.kmf", kmfText(car));
    ok &= out.write("textures/menu/award_cars.tga", carSheet());
    ok &= writeTexturedMaterial(out, material + "/award_cars", "award screen: the unlocked cars in their paint",
                                {1.0, 1.0, 1.0}, "/menu/award_cars.tga", "hud");
    // An unlocked race: its track from above, a cell of the race boxes' picture.
    cMesh track;
    uprightPicture(track, "/" + material + "/award_tracks", PICTURE_WIDTH, PICTURE_WIDTH * 0.5, TRACK_SHOT_CELL_U,
                   TRACK_SHOT_CELL_V);
    ok &= out.write(std::string("objects") + MENU_SET + "/unlocked_shot_top.001.kmf", kmfText(track));
    ok &= writeTexturedMaterial(out, material + "/award_tracks", "award screen: the unlocked races' tracks",
                                {1.0, 1.0, 1.0}, TRACK_SHOTS_TEXTURE, "hud");

    // The thirty achievement badges, each a model and a material of its own.
    for (int i = 1; i <= 30; ++i) {
        char icon[64];
        std::snprintf(icon, sizeof(icon), "sets/misc_c_achi/achi_icon.%03d", i);
        const double cellU = i == 1 ? 1.0 / ICON_SHEET_COLUMNS : 1.0, cellV = i == 1 ? 1.0 / ICON_SHEET_ROWS : 1.0;
        const std::string m = std::string("/") + icon;
        cMesh mesh;
        mesh.twoSidedQuad(m, {-0.3, -0.3, 0}, {0.3, -0.3, 0}, {0.3, 0.3, 0}, {-0.3, 0.3, 0},
                          {{0.0, cellV}, {cellU, cellV}, {cellU, 0.0}, {0.0, 0.0}});
        ok &= out.write(std::string("objects/") + icon + ".kmf", kmfText(mesh));
        const std::string texture = std::string("/") + icon + ".tga";
        ok &= out.write("textures" + texture,
                        i == 1 ? firstBadgeSheet()
                               : squarePicture(ICON_SIZE, [i](double u, double v) { return badge(i - 1, u, v); }));
        // Blended, so that the notice and the award screen's pages fade it by its colour's alpha.
        ok &= writeTexturedMaterial(out, icon, "racing game: an achievement's badge", {1.0, 1.0, 1.0}, texture, "hud",
                                    "ALPHA_BLEND");
    }
    return ok;
}

} // namespace datagen
