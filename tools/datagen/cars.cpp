// The sample cars car_01, car_02 and car_03: body, glass, lights and shadow in one
// model, a collision model, left and right wheels, the nitro flame every car
// shares and the paint materials. A car's chassis frame has x forward (where
// the physics car puts its front axle), y up and z across; the wheels are
// placed by the physics car, so a wheel model is centred on its axle (z).
#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "mesh.h"
#include "output.h"
#include "parts.h"
#include "texture.h"

namespace datagen {
namespace {

struct tCarShape {
    const char* number; // "02": the car is "car_02", its wheels "wheel_02"
    const char* description;
    double length, width;
    double bottom, belt;                      // the body's floor and its waist line (y)
    double noseDrop;                          // how far the bonnet falls towards the front
    double cabinRear, cabinFront, roof, rake; // cabin along x, its roof (y), the pillars' slant
    double cabinInset;                        // the cabin's sides stand in from the body's
    double wheelRadius, wheelWidth;
    tColour paints[5]; // paint "01" to "05"
    tColour glass;
};

const tCarShape CARS[] = {
    {"01",
     "a light coupe",
     4.2,
     1.8,
     -0.2,
     0.32,
     0.15,
     -1.3,
     0.55,
     0.85,
     0.4,
     0.14,
     0.33,
     0.24,
     {{0.8, 0.1, 0.1}, {0.1, 0.3, 0.75}, {0.95, 0.95, 0.92}, {0.15, 0.15, 0.17}, {0.2, 0.6, 0.25}},
     {0.12, 0.15, 0.22}},
    {"02",
     "a short hatchback",
     3.9,
     1.75,
     -0.22,
     0.38,
     0.12,
     -1.6,
     0.45,
     0.95,
     0.35,
     0.12,
     0.31,
     0.22,
     {{0.15, 0.35, 0.8}, {0.9, 0.9, 0.88}, {0.1, 0.55, 0.3}, {0.85, 0.45, 0.1}, {0.2, 0.2, 0.22}},
     {0.15, 0.2, 0.3}},
    {"03",
     "a long, low wedge",
     4.3,
     1.85,
     -0.25,
     0.3,
     0.2,
     -1.1,
     0.7,
     0.75,
     0.45,
     0.15,
     0.34,
     0.26,
     {{0.95, 0.8, 0.1}, {0.75, 0.05, 0.1}, {0.55, 0.1, 0.7}, {0.1, 0.7, 0.75}, {0.92, 0.92, 0.92}},
     {0.1, 0.12, 0.18}},
};

// Extrudes a convex profile in the x-y plane (counter-clockwise seen from +z)
// between z0 and z1 (z0 < z1).
void prism(cMesh& mesh, const std::string& material, const std::vector<tVec3>& profile, double z0, double z1)
{
    const size_t n = profile.size();
    auto at = [&](size_t i, double z) { return tVec3{profile[i % n].x, profile[i % n].y, z}; };
    for (size_t i = 1; i + 1 < n; ++i) {
        mesh.triangle(material, at(0, z1), at(i, z1), at(i + 1, z1));
        mesh.triangle(material, at(0, z0), at(i + 1, z0), at(i, z0));
    }
    for (size_t i = 0; i < n; ++i) mesh.quad(material, at(i, z1), at(i, z0), at(i + 1, z0), at(i + 1, z1));
}

// The car seen from its left side as its model cuts it: the lower body's,
// the cabin's and the side window's outlines and the lamps' heights.
tCarSideView sideOutlines(const tCarShape& car)
{
    tCarSideView side;
    side.front = car.length * 0.5;
    side.rear = -side.front;
    side.bottom = car.bottom;
    side.belt = car.belt;
    side.roof = car.roof;
    // Flat floor, square tail, the bonnet falling to the nose.
    side.body = {{side.rear, car.bottom, 0},
                 {side.front, car.bottom, 0},
                 {side.front, car.belt - car.noseDrop, 0},
                 {side.front - 0.6, car.belt, 0},
                 {side.rear, car.belt, 0}};
    const double c0 = car.cabinRear, c1 = car.cabinFront, top = car.roof, r = car.rake;
    side.cabin = {{c0, car.belt, 0}, {c1, car.belt, 0}, {c1 - r, top, 0}, {c0 + r * 0.6, top, 0}};
    // The side window, a little inside the cabin's outline.
    const double y0 = car.belt + 0.06, y1 = top - 0.06;
    side.window = {{c0 + r * 0.6 * (y0 - car.belt) / (top - car.belt) + 0.08, y0, 0},
                   {c1 - r * (y0 - car.belt) / (top - car.belt) - 0.08, y0, 0},
                   {c1 - r * (y1 - car.belt) / (top - car.belt) - 0.08, y1, 0},
                   {c0 + r * 0.6 * (y1 - car.belt) / (top - car.belt) + 0.08, y1, 0}};
    side.lampY = car.belt - car.noseDrop - 0.12;
    side.tailY = car.belt - 0.12;
    return side;
}

cMesh carModel(const tCarShape& car, const std::string& name)
{
    const std::string body = "custom/" + name + "_body_01";
    const std::string glass = "custom/" + name + "_glass_01";
    const tCarSideView outlines = sideOutlines(car);
    const double front = outlines.front, rear = outlines.rear, half = car.width * 0.5;
    cMesh mesh;
    prism(mesh, body, outlines.body, -half, half);
    // Cabin, with its windows a hair proud of it.
    const double c0 = car.cabinRear, c1 = car.cabinFront, top = car.roof, r = car.rake;
    const double side = half - car.cabinInset;
    prism(mesh, body, outlines.cabin, -side, side);
    const double e = 0.01, m = 0.06;
    auto lerp = [](tVec3 a, tVec3 b, double f) { return a + (b - a) * f; };
    {
        // Windscreen and rear window on the slanted faces.
        const tVec3 fb{c1, car.belt, 0}, ft{c1 - r, top, 0};
        const tVec3 rb{c0, car.belt, 0}, rt{c0 + r * 0.6, top, 0};
        const tVec3 fn = normalised(cross(ft - fb, {0, 0, 1})) * e, rn = normalised(cross({0, 0, 1}, rt - rb)) * e;
        const tVec3 f0 = lerp(fb, ft, 0.12) + fn, f1 = lerp(fb, ft, 0.9) + fn;
        mesh.quad(glass, f0 + tVec3{0, 0, side - m}, f0 + tVec3{0, 0, -side + m}, f1 + tVec3{0, 0, -side + m},
                  f1 + tVec3{0, 0, side - m});
        const tVec3 r0 = lerp(rb, rt, 0.15) + rn, r1 = lerp(rb, rt, 0.9) + rn;
        mesh.quad(glass, r0 + tVec3{0, 0, -side + m}, r0 + tVec3{0, 0, side - m}, r1 + tVec3{0, 0, side - m},
                  r1 + tVec3{0, 0, -side + m});
        // Side windows, one each side.
        const std::vector<tVec3>& w = outlines.window;
        const double y0 = w[0].y, y1 = w[2].y, x0 = w[0].x, x1 = w[1].x, x2 = w[2].x, x3 = w[3].x;
        mesh.quad(glass, {x0, y0, side + e}, {x1, y0, side + e}, {x2, y1, side + e}, {x3, y1, side + e});
        mesh.quad(glass, {x1, y0, -side - e}, {x0, y0, -side - e}, {x3, y1, -side - e}, {x2, y1, -side - e});
    }
    // Lights: one quad each, as the flares want them.
    auto lamp = [&](const char* material, double x, double y, double z, double w, double h, bool forwards) {
        if (forwards)
            mesh.quad(material, {x, y - h, z + w}, {x, y - h, z - w}, {x, y + h, z - w}, {x, y + h, z + w});
        else
            mesh.quad(material, {x, y - h, z - w}, {x, y - h, z + w}, {x, y + h, z + w}, {x, y + h, z - w});
    };
    const double lampY = outlines.lampY, lampZ = half - 0.3, tailY = outlines.tailY;
    for (double s : {-1.0, 1.0}) lamp("cars/flare_elso", front + e, lampY, s * lampZ, 0.14, 0.07, true);
    for (double s : {-1.0, 1.0}) lamp("cars/flare_fek", rear - e, tailY, s * lampZ, 0.16, 0.07, false);
    for (double s : {-1.0, 1.0}) lamp("cars/flare_tolato", rear - e, tailY, s * (lampZ - 0.3), 0.06, 0.05, false);
    // Bumpers: dark trim a little proud of the body at both ends, the grille
    // between the head lights and a number plate under the tail lights.
    const double bumperTop = car.bottom + 0.22, proud = 0.05;
    mesh.box("cars/trim", {front - 0.12, car.bottom - 0.02, -half - 0.02}, {front + proud, bumperTop, half + 0.02});
    mesh.box("cars/trim", {rear - proud, car.bottom - 0.02, -half - 0.02}, {rear + 0.12, bumperTop, half + 0.02});
    mesh.quad("cars/trim", {front + e, lampY - 0.06, lampZ - 0.2}, {front + e, lampY - 0.06, -lampZ + 0.2},
              {front + e, lampY + 0.06, -lampZ + 0.2}, {front + e, lampY + 0.06, lampZ - 0.2});
    // The plate shares the trim's material, and so its draws: it takes the
    // trim texture's light middle, where every other trim face keeps the
    // default co-ordinates (0, 0) on the dark border.
    const double plateUv[4][2] = {{0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}};
    mesh.quad("cars/trim", {rear - proud - e, bumperTop - 0.17, -0.26}, {rear - proud - e, bumperTop - 0.17, 0.26},
              {rear - proud - e, bumperTop - 0.04, 0.26}, {rear - proud - e, bumperTop - 0.04, -0.26}, plateUv);
    // Dark sills along both sides between the wheels, and the mirrors by
    // the windscreen's foot.
    mesh.box("cars/trim", {rear + 0.7, car.bottom - 0.02, -half - 0.03}, {front - 0.7, car.bottom + 0.1, half + 0.03});
    for (double s : {-1.0, 1.0}) {
        const double z0 = s * (side + 0.02), z1 = s * std::min(side + 0.2, half);
        mesh.box(body, {c1 - 0.12, car.belt + 0.04, std::min(z0, z1)}, {c1, car.belt + 0.16, std::max(z0, z1)});
    }
    // The wedge carries a low wing over its tail.
    if (car.noseDrop > 0.18) {
        mesh.box(body, {rear + 0.1, car.belt, -half + 0.25}, {rear + 0.2, car.belt + 0.16, -half + 0.35});
        mesh.box(body, {rear + 0.1, car.belt, half - 0.35}, {rear + 0.2, car.belt + 0.16, half - 0.25});
        mesh.box(body, {rear + 0.02, car.belt + 0.16, -half + 0.15}, {rear + 0.4, car.belt + 0.2, half - 0.15});
    }
    // Slipstream lines: flat ribbons one metre long whose front edge sits on
    // the tail (type 1, along the body's sides) or on the cabin's back (type 2
    // along the roof's edges, type 3 down the middle), six vertices each (two
    // triangles), as the loader wants them. The race turns each one about its
    // front edge, which mirrors it in height only: a flat ribbon keeps the
    // side it faces, so they face the sky here, for the chase camera above.
    // The race then stretches them back to the car that drafts and narrows
    // them to nothing while nobody does; 10 cm wide, they still show a few
    // pixels across at the far end of a stretch. The streak texture runs
    // once along a line (u from its front edge back) and once across it.
    auto line = [&](const char* material, double x1, double y, double z) {
        const double w = 0.05, x0 = x1 - 1.0;
        mesh.triangle(material, {x0, y, z + w}, {x1, y, z + w}, {x1, y, z - w}, {{1, 0}, {0, 0}, {0, 1}});
        mesh.triangle(material, {x0, y, z + w}, {x1, y, z - w}, {x0, y, z - w}, {{1, 0}, {0, 1}, {1, 1}});
    };
    for (double s : {-1.0, 1.0}) line("custom/drafting_type_1", rear - e, car.belt - 0.05, s * (half - 0.1));
    for (double s : {-1.0, 1.0}) line("custom/drafting_type_2", c0 + r * 0.6 - e, top - 0.02, s * (side - 0.1));
    line("custom/drafting_type_3", c0 + r * 0.6 - e, top - 0.02, 0.0);
    // The soft shadow the car casts right under itself.
    const double floor = -0.1 - car.wheelRadius + 0.02;
    mesh.quad("cars/car_shadow", {rear - 0.1, floor, half + 0.1}, {front + 0.1, floor, half + 0.1},
              {front + 0.1, floor, -half - 0.1}, {rear - 0.1, floor, -half - 0.1});
    return mesh;
}

cMesh collisionModel(const tCarShape& car)
{
    cMesh mesh;
    mesh.box("coll_body", {-car.length * 0.5, car.bottom, -car.width * 0.5},
             {car.length * 0.5, car.roof, car.width * 0.5});
    return mesh;
}

// A wheel around the z axis, the same on either side: a sixteen-sided disc
// whose faces show the rim, its spokes and the tyre's wall from the wheel
// texture, and whose tread takes the texture's dark corner. One material, so
// the wheel stays one object for the physics car.
cMesh wheelModel(const tCarShape& car)
{
    constexpr int SIDES = 16;
    const std::string material = std::string("cars/tyre_") + car.number;
    cMesh mesh;
    const double w = car.wheelWidth * 0.5, r = car.wheelRadius;
    auto at = [&](int i, double z) {
        const double a = 2.0 * M_PI * (i + 0.5) / SIDES;
        return tVec3{r * std::cos(a), r * std::sin(a), z};
    };
    auto uvOf = [&](tVec3 p) { return std::pair<double, double>{0.5 + 0.5 * p.x / r, 0.5 - 0.5 * p.y / r}; };
    const double tread[4][2] = {{0.02, 0.02}, {0.03, 0.02}, {0.03, 0.03}, {0.02, 0.03}};
    for (int i = 0; i < SIDES; ++i) {
        for (double z : {w, -w}) {
            const tVec3 c{0, 0, z}, p0 = at(i, z), p1 = at(i + 1, z);
            const auto [u0, v0] = uvOf(p0);
            const auto [u1, v1] = uvOf(p1);
            if (z > 0) {
                const double uv[3][2] = {{0.5, 0.5}, {u0, v0}, {u1, v1}};
                mesh.triangle(material, c, p0, p1, uv);
            } else {
                const double uv[3][2] = {{0.5, 0.5}, {u1, v1}, {u0, v0}};
                mesh.triangle(material, c, p1, p0, uv);
            }
        }
        mesh.quad(material, at(i, w), at(i, -w), at(i + 1, -w), at(i + 1, w), tread);
    }
    return mesh;
}

// The wheel's face seen straight on: the tyre's black wall, a bright alloy
// rim with five dark holes between its spokes, and the hub.
double wheelFace(double u, double v)
{
    const double x = (u - 0.5) * 2.0, y = (v - 0.5) * 2.0, d = std::sqrt(x * x + y * y);
    if (d > 0.64) return 0.12;                      // tyre
    if (d > 0.58 || d < 0.14) return 0.55;          // the rim's lip, the hub
    const double a = std::atan2(y, x) * 5.0 / (2.0 * M_PI);
    const double spoke = std::fabs(a - std::floor(a) - 0.5);
    return d > 0.22 && d < 0.52 && spoke < 0.3 ? 0.1 : 0.8; // holes between spokes
}

cMesh nitroFlame()
{
    // A flame cone pointing backwards from the exhaust.
    cMesh mesh;
    const tVec3 tip{-0.9, 0, 0};
    constexpr int SIDES = 6;
    for (int i = 0; i < SIDES; ++i) {
        const double a0 = 2.0 * M_PI * i / SIDES, a1 = 2.0 * M_PI * (i + 1) / SIDES;
        const tVec3 p0{0, 0.12 * std::cos(a0), 0.12 * std::sin(a0)}, p1{0, 0.12 * std::cos(a1), 0.12 * std::sin(a1)};
        mesh.triangle("cars/nitro_flame", tip, p1, p0);
        mesh.triangle("cars/nitro_flame", tVec3{0, 0, 0}, p0, p1);
    }
    return mesh;
}

// The parcel a car carries on its roof in a delivery race.
cMesh deliveryPackage()
{
    cMesh mesh;
    mesh.box("cars/package", tVec3{-0.35, 0.0, -0.3}, tVec3{0.35, 0.4, 0.3});
    return mesh;
}

// One car of a shape under a name: its model in "objects/cars/<name without
// "car_", lower case>/", its wheels as "<wheel>_left" and "_right", and its
// five paints; the car file is the caller's.
bool writeCar(cOutput& out, const tCarShape& car, const std::string& name, const std::string& wheelName,
              bool withCollision)
{
    bool ok = true;
    std::string folder = name.size() > 4 ? name.substr(4) : name;
    for (char& c : folder) c = char(std::tolower(static_cast<unsigned char>(c)));
    folder = "objects/cars/" + folder + "/";
    ok &= out.write(folder + name + ".kmf", kmfText(carModel(car, name)));
    if (withCollision) ok &= out.write(folder + name + "_coll.kmf", kmfText(collisionModel(car)));
    const std::string wheel = kmfText(wheelModel(car));
    ok &= out.write("objects/cars/wheels/" + wheelName + "_left.kmf", wheel);
    ok &= out.write("objects/cars/wheels/" + wheelName + "_right.kmf", wheel);
    for (int p = 0; p < 5; ++p) {
        const std::string paint = "0" + std::to_string(p + 1);
        ok &= writeMaterial(out, "custom/" + name + "_body_" + paint,
                            name + " (" + car.description + "), paint " + paint + ".", car.paints[p]);
        ok &= writeMaterial(out, "custom/" + name + "_glass_" + paint, name + "'s windows, paint " + paint + ".",
                            car.glass);
    }
    return ok;
}

} // namespace

tCarSideView sampleCarSide(uint32_t shape, uint32_t paint)
{
    const tCarShape& car = CARS[shape % (sizeof CARS / sizeof CARS[0])];
    tCarSideView side = sideOutlines(car);
    side.wheelRadius = car.wheelRadius;
    // The physics car's axles, a wheelbase of about three fifths of the length apart.
    side.axleFront = car.length * 0.31;
    side.axleRear = -car.length * 0.31;
    side.axleY = -0.1;
    side.wing = car.noseDrop > 0.18;
    const tColour p = car.paints[paint % 5];
    side.paint = {p.r, p.g, p.b};
    side.glass = {car.glass.r, car.glass.g, car.glass.b};
    return side;
}

bool writeSampleCarAs(cOutput& out, uint32_t shape, const std::string& name, const std::string& wheelName)
{
    return writeCar(out, CARS[shape % (sizeof CARS / sizeof CARS[0])], name, wheelName, true);
}

bool generateCars(cOutput& out)
{
    bool ok = true;
    for (const tCarShape& car : CARS) {
        const std::string name = std::string("car_") + car.number;
        // The first car keeps its hand-made collision box: the oval's races
        // are tuned to it.
        ok &= writeCar(out, car, name, std::string("wheel_") + car.number, std::string(car.number) != "01");
        ok &= writeTexturedMaterial(out, std::string("cars/tyre_") + car.number,
                                    name + "'s wheels: tyre and rim in one.", {1.0, 1.0, 1.0}, "/cars/wheel.tga");
    }
    // The tutorial's own car: car_01's body and collision box with the tyres
    // and engine of a car a new player can slide (its car file is apart, so
    // the AI races that run car_01 keep their tuning).
    ok &= writeCar(out, CARS[0], "car_04", "wheel_04", false);
    // The tutorial's opponent: car_01 again, under a car file whose rubber
    // band can hold it back for the drafting lesson without touching the
    // races that run car_01.
    ok &= writeCar(out, CARS[0], "car_05", "wheel_05", false);
    ok &= out.write("objects/cars/common/nitro.kmf", kmfText(nitroFlame()));
    ok &= out.write("objects/cars/common/package.kmf", kmfText(deliveryPackage()));
    ok &= writeMaterial(out, "cars/flare_elso", "Head lights.", {1.0, 0.97, 0.8}, true);
    ok &= writeMaterial(out, "cars/flare_fek", "Brake lights.", {0.9, 0.05, 0.05}, true);
    ok &= writeMaterial(out, "cars/flare_tolato", "Reversing lights.", {0.95, 0.95, 0.95}, true);
    ok &= out.write("textures/cars/wheel.tga", greyTga(128, wheelFace));
    // Black plastic trim and the white number plate in one material, so one
    // draw a pass: the plate takes the texture's light middle, the trim its
    // dark border. A face's co-ordinates are one point, so it reads the
    // full-size texture at any distance, and (0, 0) falls on the border
    // whether the texture wraps or clamps.
    const tRgb trimBlack{0.07, 0.07, 0.08}, plateWhite{0.92, 0.92, 0.86};
    ok &= out.write("textures/cars/trim.tga", texture(4, 4, [&](double u, double v) {
                        return u > 0.25 && u < 0.75 && v > 0.25 && v < 0.75 ? plateWhite : trimBlack;
                    }));
    ok &= writeTexturedMaterial(out, "cars/trim", "Bumpers, sills and grilles: black plastic; number plates: white.",
                                {1.0, 1.0, 1.0}, "/cars/trim.tga");
    ok &= writeMaterial(out, "cars/car_shadow", "The dark patch under a car.", {0.05, 0.05, 0.05}, true);
    ok &= writeMaterial(out, "cars/nitro_flame", "Nitro flames behind the exhaust.", {1.0, 0.55, 0.1}, true);
    // The slipstream lines: the three neutral parts a car model carries and
    // the colours each car's paint turns them into. Light added to the road:
    // long streaks, bright down the middle and soft at the sides, which the
    // race scrolls back along a line and fades as the draft weakens.
    ok &= out.write("textures/cars/drafting_line.tga", texture(64, 8, [](double u, double v) {
                        const double along = std::fmod(u * 4.0, 1.0);
                        const double streak = std::clamp(std::min(along, 0.8 - along) * 10.0, 0.0, 1.0);
                        const double across = 1.0 - std::pow(std::fabs(2.0 * v - 1.0), 3.0);
                        const double light = 0.25 + 0.75 * streak * across;
                        return tRgb{light, light, light};
                    }));
    auto draftingMaterial = [&](const std::string& name, const std::string& comment, tColour colour) {
        return writeTexturedMaterial(out, name, comment, colour, "/cars/drafting_line.tga", "draftlines", "ADDITIVE");
    };
    ok &= draftingMaterial("custom/drafting_type_1", "Slipstream lines along the sides.", {0.85, 0.88, 0.92});
    ok &= draftingMaterial("custom/drafting_type_2", "Slipstream lines along the roof.", {0.85, 0.88, 0.92});
    ok &= draftingMaterial("custom/drafting_type_3", "The middle slipstream line.", {0.85, 0.88, 0.92});
    const std::pair<const char*, tColour> draftingColours[] = {
        {"orange", {1.0, 0.55, 0.1}}, {"gray", {0.75, 0.77, 0.8}},    {"green", {0.3, 0.9, 0.35}},
        {"yellow", {1.0, 0.9, 0.2}},  {"violet", {0.65, 0.35, 0.95}}, {"blue", {0.25, 0.5, 1.0}},
        {"red", {0.95, 0.15, 0.12}},  {"claret", {0.6, 0.08, 0.22}}};
    for (const auto& [colour, rgb] : draftingColours)
        ok &= draftingMaterial(std::string("custom/drafting_") + colour,
                               std::string("Slipstream lines: ") + colour + ".", rgb);
    ok &= writeMaterial(out, "cars/package", "A delivery race's parcel: brown cardboard.", {0.62, 0.42, 0.2});
    return ok;
}

} // namespace datagen
