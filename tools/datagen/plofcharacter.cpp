// The character game's walker: a skinned figure of boxes (body, head, two
// legs, two arms and a right hand that holds the weapon), each box weighted
// to its own bone, with the clips its control plays laid out one after the
// other on one time line ("ini/anim_character.ini" names their frames). The
// root bone carries no vertex: its z keys are the root motion the control
// turns into the walking speed.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "castlefigures.h"
#include "mesh.h"
#include "output.h"
#include "parts.h"

namespace datagen {
namespace {

constexpr double PI = 3.14159265358979323846;
// Frames of 40 ms (25 a second); the model file counts its key times in ms.
constexpr int FRAME_MS = 40;
constexpr int LAST_FRAME = 292;

// The clips, in frames, as the animation description lists them.
struct tClip {
    const char* name;
    int start, end;
};
const tClip CLIPS[] = {
    {"idle", 2, 26},      {"idle-to-run", 29, 34}, {"run-start", 37, 42}, {"move-forward", 45, 170},
    {"move-backward", 173, 198}, {"jump", 201, 221}, {"climb", 224, 249}, {"kneel", 252, 262},
    {"on-kneel", 265, 290},
};

const tClip* clipAt(int frame)
{
    for (const tClip& c : CLIPS)
        if (frame >= c.start && frame <= c.end) return &c;
    return nullptr;
}

bool in(const tClip* c, const char* name)
{
    return c && std::string(c->name) == name;
}

// How far the root moves over the frame that ends at `frame`: the speed of
// each clip that moves the character.
double rootStep(int frame)
{
    if (frame >= 30 && frame <= 34) return 0.06;
    if (frame >= 38 && frame <= 42) return 0.12;
    if (frame >= 46 && frame <= 170) return 0.16;
    if (frame >= 174 && frame <= 198) return 0.08;
    if (frame >= 202 && frame <= 221) return 0.16;
    if (frame >= 225 && frame <= 249) return 0.04;
    return 0.0;
}

// The stride: one step of each leg a second.
double stride(int frame, const tClip* c)
{
    return std::sin(2.0 * PI * double(frame - c->start) / 25.0);
}

// 0 at the clip's first frame, 1 at its last.
double progress(int frame, const tClip* c)
{
    return c->end > c->start ? double(frame - c->start) / double(c->end - c->start) : 1.0;
}

enum tBone { ROOT, SPINE, LEFT_LEG, RIGHT_LEG, LEFT_ARM, RIGHT_ARM, RIGHT_HAND, BONE_COUNT };

struct tBoneShape {
    const char* name;
    int parent;
    tVec3 joint; // in the model, at rest
};
const tBoneShape BONES[BONE_COUNT] = {
    {"root", -1, {0.0, 0.0, 0.0}},
    {"spine", ROOT, {0.0, 0.95, 0.0}},
    {"lleg", ROOT, {0.12, 0.95, 0.0}},
    {"rleg", ROOT, {-0.12, 0.95, 0.0}},
    {"larm", SPINE, {0.32, 1.42, 0.0}},
    {"rarm", SPINE, {-0.32, 1.42, 0.0}},
    {"rhd", RIGHT_ARM, {-0.32, 0.8, 0.0}},
};

// The turn of a bone about its joint at one frame (x forward swing, z out to
// the side), in radians; frame 0 is the rest pose.
struct tTurn {
    double x = 0.0, z = 0.0;
};

tTurn turnOf(int bone, int frame)
{
    const tClip* c = clipAt(frame);
    tTurn t;
    if (!c) return t;
    const double side = bone == LEFT_LEG || bone == LEFT_ARM ? 1.0 : -1.0;
    const bool leg = bone == LEFT_LEG || bone == RIGHT_LEG;
    const bool arm = bone == LEFT_ARM || bone == RIGHT_ARM;
    if (in(c, "idle")) {
        if (arm) t.z = side * (0.08 + 0.05 * std::sin(2.0 * PI * progress(frame, c)));
        if (bone == SPINE) t.x = 0.03 * std::sin(2.0 * PI * progress(frame, c));
    } else if (in(c, "idle-to-run") || in(c, "run-start")) {
        const double amount = in(c, "idle-to-run") ? progress(frame, c) * 0.5 : 0.5 + 0.5 * progress(frame, c);
        if (leg) t.x = side * 0.6 * amount;
        if (arm) t.x = -side * 0.4 * amount, t.z = side * 0.15;
        if (bone == SPINE) t.x = 0.1 * amount;
    } else if (in(c, "move-forward") || in(c, "move-backward")) {
        const double swing = stride(frame, c) * (in(c, "move-forward") ? 1.0 : 0.6);
        if (leg) t.x = side * 0.6 * swing;
        if (arm) t.x = -side * 0.45 * swing, t.z = side * (0.2 + 0.15 * swing);
        if (bone == SPINE) t.x = in(c, "move-forward") ? 0.1 : -0.05;
    } else if (in(c, "jump")) {
        const double up = std::sin(PI * progress(frame, c));
        if (leg) t.x = -0.7 * up;
        if (arm) t.x = -2.4 * up, t.z = side * 0.3 * up;
    } else if (in(c, "climb")) {
        if (arm) t.x = -2.6 + 0.5 * side * stride(frame, c);
        if (leg) t.x = -0.5 * std::fabs(stride(frame, c)) * (side > 0 ? 1.0 : 0.6);
    } else if (in(c, "kneel") || in(c, "on-kneel")) {
        const double down = in(c, "kneel") ? progress(frame, c) : 1.0;
        if (bone == LEFT_LEG) t.x = -1.2 * down;
        if (bone == RIGHT_LEG) t.x = 0.9 * down;
        if (bone == SPINE) t.x = 0.35 * down;
        if (arm) t.x = -0.6 * down, t.z = side * 0.1;
        if (in(c, "on-kneel") && bone == RIGHT_ARM) t.x += 0.15 * std::sin(2.0 * PI * progress(frame, c));
    }
    return t;
}

std::string keys(const char* channel, const std::function<double(int)>& value, const std::string& indent)
{
    std::string s = indent + "<" + channel + ">\n";
    for (int f = 0; f <= LAST_FRAME; ++f)
        s += indent + "\t<key frame=\"" + std::to_string(f * FRAME_MS) + "\" value=\"" + number(value(f)) + "\" />\n";
    return s + indent + "</" + channel + ">\n";
}

std::string boneText(int bone, const std::string& indent)
{
    const tBoneShape& b = BONES[bone];
    const tVec3 at = b.parent < 0 ? b.joint : b.joint - BONES[b.parent].joint;
    std::string s = indent + "<bone id=\"" + std::to_string(bone) + "\" name=\"" + b.name + "\">\n";
    const std::string inner = indent + "\t";
    if (bone == ROOT) {
        double travelled = 0.0;
        std::vector<double> z(LAST_FRAME + 1, 0.0);
        for (int f = 1; f <= LAST_FRAME; ++f) z[size_t(f)] = travelled += rootStep(f);
        s += keys("positionz", [&](int f) { return z[size_t(f)]; }, inner);
    } else {
        s += inner + "<positionx>\n" + inner + "\t<key frame=\"0\" value=\"" + number(at.x) + "\" />\n" + inner +
             "</positionx>\n";
        s += inner + "<positiony>\n" + inner + "\t<key frame=\"0\" value=\"" + number(at.y) + "\" />\n" + inner +
             "</positiony>\n";
        if (bone != RIGHT_HAND) {
            s += keys("rotationx", [bone](int f) { return turnOf(bone, f).x; }, inner);
            s += keys("rotationz", [bone](int f) { return turnOf(bone, f).z; }, inner);
        }
    }
    for (int child = 0; child < BONE_COUNT; ++child)
        if (BONES[child].parent == bone) s += boneText(child, inner);
    return s + indent + "</bone>\n";
}

struct tPart {
    int bone;
    tVec3 lo, hi;
};
const tPart PARTS[] = {
    {SPINE, {-0.25, 0.93, -0.15}, {0.25, 1.46, 0.15}},
    {SPINE, {-0.14, 1.48, -0.14}, {0.14, 1.8, 0.14}},
    {LEFT_LEG, {0.04, 0.0, -0.1}, {0.21, 0.95, 0.1}},
    {RIGHT_LEG, {-0.21, 0.0, -0.1}, {-0.04, 0.95, 0.1}},
    {LEFT_ARM, {0.27, 0.82, -0.07}, {0.37, 1.44, 0.07}},
    {RIGHT_ARM, {-0.37, 0.82, -0.07}, {-0.27, 1.44, 0.07}},
    {RIGHT_HAND, {-0.36, 0.7, -0.06}, {-0.28, 0.82, 0.06}},
};

std::string characterText()
{
    // Each surface's vertices carry the bone of the box they were made for.
    cMesh mesh;
    std::vector<std::vector<int>> bones;
    for (const tPart& p : PARTS) {
        mesh.box("plof_character", p.lo, p.hi);
        const std::vector<tSurface>& surfaces = mesh.surfaces();
        bones.resize(surfaces.size());
        for (size_t s = 0; s < surfaces.size(); ++s) bones[s].resize(surfaces[s].vertices.size(), p.bone);
    }
    std::string out = "<?xml version=\"1.0\"?>\n<object version=\"1.0\">\n";
    const std::vector<tSurface>& parts = mesh.surfaces();
    for (size_t s = 0; s < parts.size(); ++s)
        out += "\t<material id=\"" + std::to_string(s) + "\" name=\"" + parts[s].material + "\" />\n";
    out += "\t<bones>\n" + boneText(ROOT, "\t\t") + "\t</bones>\n";
    out += "\t<mesh>\n\t\t<vertices>\n";
    uint32_t id = 0;
    for (size_t s = 0; s < parts.size(); ++s)
        for (size_t i = 0; i < parts[s].vertices.size(); ++i) {
            const tVertex& v = parts[s].vertices[i];
            out += "\t\t\t<vertex id=\"" + std::to_string(id++) + "\">\n";
            out += "\t\t\t\t<position x=\"" + number(v.position.x) + "\" y=\"" + number(v.position.y) + "\" z=\"" +
                   number(v.position.z) + "\" />\n";
            out += "\t\t\t\t<normal x=\"" + number(v.normal.x) + "\" y=\"" + number(v.normal.y) + "\" z=\"" +
                   number(v.normal.z) + "\" />\n";
            out += "\t\t\t\t<weight boneid=\"" + std::to_string(bones[s][i]) + "\" value=\"1\" />\n";
            out += "\t\t\t</vertex>\n";
        }
    out += "\t\t</vertices>\n\t\t<polygons>\n";
    uint32_t base = 0;
    for (size_t s = 0; s < parts.size(); ++s) {
        for (size_t i = 0; i + 2 < parts[s].indices.size(); i += 3) {
            out += "\t\t\t<triangle materialid=\"" + std::to_string(s) + "\">\n";
            for (size_t k = 0; k < 3; ++k)
                out += "\t\t\t\t<index id=\"" + std::to_string(base + parts[s].indices[i + k]) + "\">\n\t\t\t\t</index>\n";
            out += "\t\t\t</triangle>\n";
        }
        base += uint32_t(parts[s].vertices.size());
    }
    return out + "\t\t</polygons>\n\t</mesh>\n</object>\n";
}

// The yard's pieces, each a box of its true size round its placement (a
// scaled box would stretch its picture), the picture repeating every `tile`
// metres along each face.
struct tYardPiece {
    const char* name;
    const char* material;
    tVec3 half;
};
const tYardPiece YARD[] = {
    {"yard_floor", "/plof/yard_paving", {20, 0.5, 20}},  {"yard_wall_north", "/plof/yard_brick", {20, 3, 0.5}},
    {"yard_wall_south", "/plof/yard_brick", {20, 3, 0.5}}, {"yard_wall_east", "/plof/yard_brick", {0.5, 3, 20}},
    {"yard_wall_west", "/plof/yard_brick", {0.5, 3, 20}},  {"yard_step", "/plof/yard_step", {20, 0.25, 0.5}},
};
constexpr double YARD_TILE = 2.0;

std::string yardPieceText(const tYardPiece& piece)
{
    cMesh mesh;
    mesh.box(piece.material, piece.half * -1.0, piece.half);
    for (const tSurface& part : mesh.surfaces()) {
        auto& vertices = const_cast<std::vector<tVertex>&>(part.vertices);
        for (tVertex& v : vertices) {
            const tVec3 p = v.position, n = v.normal;
            const double u = std::fabs(n.x) > 0.5 ? p.z : p.x;
            const double w = std::fabs(n.y) > 0.5 ? p.z : -p.y;
            v.u = u / YARD_TILE, v.v = w / YARD_TILE;
        }
    }
    return kmfText(mesh);
}

} // namespace

bool generatePlofCharacter(cOutput& out)
{
    bool ok = out.write("objects/plof/character.kmf", characterText());
    ok &= out.write("textures/plof/yard_brick.tga", stoneTexture(128, {165, 80, 55}, 8));
    ok &= out.write("textures/plof/yard_paving.tga", stoneTexture(128, {150, 145, 130}, 4));
    ok &= out.write("textures/plof/yard_step.tga", stoneTexture(64, {120, 118, 112}, 2));
    ok &= writeTexturedMaterial(out, "plof/yard_brick", "The yard's walls: red brick.", {1, 1, 1},
                                "/plof/yard_brick.tga");
    ok &= writeTexturedMaterial(out, "plof/yard_paving", "The yard's floor: grey flagstones.", {1, 1, 1},
                                "/plof/yard_paving.tga");
    ok &= writeTexturedMaterial(out, "plof/yard_step", "The low step across the yard: dark stone.", {1, 1, 1},
                                "/plof/yard_step.tga");
    for (const tYardPiece& piece : YARD) ok &= out.write(std::string("objects/plof/") + piece.name + ".kmf", yardPieceText(piece));
    return ok;
}

} // namespace datagen
