#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

struct tVec3 {
    double x = 0.0, y = 0.0, z = 0.0;
};
inline tVec3 operator+(tVec3 a, tVec3 b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline tVec3 operator-(tVec3 a, tVec3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline tVec3 operator*(tVec3 a, double s)
{
    return {a.x * s, a.y * s, a.z * s};
}
tVec3 cross(tVec3 a, tVec3 b);
tVec3 normalised(tVec3 a);
double length(tVec3 a);

struct tVertex {
    tVec3 position;
    tVec3 normal;
    double u = 0.0, v = 0.0;
};

// One material's part of a model; its vertices are numbered in the file after
// those of the surfaces before it.
struct tSurface {
    std::string material;
    std::vector<tVertex> vertices;
    std::vector<uint32_t> indices; // three per triangle, into `vertices`
};

// A flat-shaded model: every face gets vertices of its own with the face's
// normal, which is the look of the sample data.
class cMesh {
public:
    tSurface& surface(const std::string& material);

    // Corners counter-clockwise seen from the side the face shows.
    void triangle(const std::string& material, tVec3 a, tVec3 b, tVec3 c);
    // The same with a texture coordinate (u, v) for each corner.
    void triangle(const std::string& material, tVec3 a, tVec3 b, tVec3 c, const double (&uv)[3][2]);
    void quad(const std::string& material, tVec3 a, tVec3 b, tVec3 c, tVec3 d);
    // The same with a texture coordinate (u, v) for each corner.
    void quad(const std::string& material, tVec3 a, tVec3 b, tVec3 c, tVec3 d, const double (&uv)[4][2]);
    // The textured quad and its back, so that it shows from both sides with
    // its picture the right way round.
    void twoSidedQuad(const std::string& material, tVec3 a, tVec3 b, tVec3 c, tVec3 d, const double (&uv)[4][2]);
    // A quad facing up whose texture repeats every `tile` metres of the ground.
    void groundQuad(const std::string& material, tVec3 a, tVec3 b, tVec3 c, tVec3 d, double tile);
    // An axis-aligned box, all six faces outward.
    void box(const std::string& material, tVec3 min, tVec3 max);

    const std::vector<tSurface>& surfaces() const { return parts; }
    uint32_t vertexCount() const;

private:
    std::vector<tSurface> parts;
};

// A model that spans a whole track cut into the squares of a `cell`-metre
// grid over the ground, each triangle going to the square its centre is in,
// so that every camera (the view, each shadow split, each reflection face)
// skips the squares it does not see. Squares that hold nothing are left out;
// the rest come in the order of their columns, then rows.
struct tGroundCell {
    int column = 0, row = 0;
    cMesh mesh;
};
std::vector<tGroundCell> splitIntoCells(const cMesh& mesh, double cell);

// The model as the engine's text model file (".kmf", version "1.0").
std::string kmfText(const cMesh& mesh);

} // namespace datagen
