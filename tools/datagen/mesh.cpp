/*
 * Builds models in memory as one vertex and index list per material, cuts them into ground squares
 * and writes them out as text. The shape methods all come down to the plain triangle and quad,
 * which append vertices with a shared face normal to the surface of their material. Indices count
 * from the start of their own surface; only kmfText turns them into numbers that run through the
 * whole model.
 */
#include "mesh.h"

#include <cmath>
#include <map>

#include "output.h"

namespace datagen {

tVec3 cross(tVec3 a, tVec3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double length(tVec3 a)
{
    return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
}

// A zero-length vector gives straight up instead of a division by zero, so a face with no area
// still gets a unit normal.
tVec3 normalised(tVec3 a)
{
    const double l = length(a);
    return l > 0.0 ? a * (1.0 / l) : tVec3{0.0, 1.0, 0.0};
}

// Finds the material's surface or appends an empty one. The order of first use becomes the
// material ids in kmfText. Adding another surface can move the vector's storage, so don't hold the
// reference across a call with a new material.
tSurface& cMesh::surface(const std::string& material)
{
    for (tSurface& s : parts)
        if (s.material == material) return s;
    parts.push_back(tSurface{material, {}, {}});
    return parts.back();
}

void cMesh::triangle(const std::string& material, tVec3 a, tVec3 b, tVec3 c)
{
    tSurface& s = surface(material);
    // Corner order decides the side: (0,0,0), (1,0,0), (0,0,-1) gives the normal (0,1,0), facing
    // up. Swapping two corners turns it down.
    const tVec3 n = normalised(cross(b - a, c - a));
    const uint32_t first = uint32_t(s.vertices.size());
    s.vertices.push_back({a, n, 0.0, 1.0});
    s.vertices.push_back({b, n, 1.0, 1.0});
    s.vertices.push_back({c, n, 1.0, 0.0});
    s.indices.insert(s.indices.end(), {first, first + 1, first + 2});
}

void cMesh::quad(const std::string& material, tVec3 a, tVec3 b, tVec3 c, tVec3 d)
{
    tSurface& s = surface(material);
    // The sum of both halves' cross products, each as long as twice its triangle's area, so in a
    // bent quad the larger half weighs more.
    const tVec3 n = normalised(cross(b - a, c - a) + cross(c - a, d - a));
    const uint32_t first = uint32_t(s.vertices.size());
    s.vertices.push_back({a, n, 0.0, 1.0});
    s.vertices.push_back({b, n, 1.0, 1.0});
    s.vertices.push_back({c, n, 1.0, 0.0});
    s.vertices.push_back({d, n, 0.0, 0.0});
    // Split along the diagonal from a to c; both triangles share those two vertices.
    s.indices.insert(s.indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
}

void cMesh::triangle(const std::string& material, tVec3 a, tVec3 b, tVec3 c, const double (&uv)[3][2])
{
    triangle(material, a, b, c);
    tSurface& s = surface(material);
    // The plain overload has just appended exactly three vertices, so the last three are this
    // triangle's; only their default coordinates are replaced.
    const size_t first = s.vertices.size() - 3;
    for (size_t i = 0; i < 3; ++i) s.vertices[first + i].u = uv[i][0], s.vertices[first + i].v = uv[i][1];
}

void cMesh::quad(const std::string& material, tVec3 a, tVec3 b, tVec3 c, tVec3 d, const double (&uv)[4][2])
{
    quad(material, a, b, c, d);
    tSurface& s = surface(material);
    const size_t first = s.vertices.size() - 4;
    for (size_t i = 0; i < 4; ++i) s.vertices[first + i].u = uv[i][0], s.vertices[first + i].v = uv[i][1];
}

void cMesh::twoSidedQuad(const std::string& material, tVec3 a, tVec3 b, tVec3 c, tVec3 d, const double (&uv)[4][2])
{
    quad(material, a, b, c, d, uv);
    // Reversing the corners turns the normal round; the coordinates are reversed with them, so
    // each corner keeps its own.
    const double back[4][2] = {{uv[3][0], uv[3][1]}, {uv[2][0], uv[2][1]}, {uv[1][0], uv[1][1]}, {uv[0][0], uv[0][1]}};
    quad(material, d, c, b, a, back);
}

void cMesh::groundQuad(const std::string& material, tVec3 a, tVec3 b, tVec3 c, tVec3 d, double tile)
{
    // Coordinates come from the position, not the quad's corners, so the texture runs on across
    // neighbouring quads. With a tile of 4, x = 10 gives u = 2.5.
    const double uv[4][2] = {{a.x / tile, a.z / tile}, {b.x / tile, b.z / tile}, {c.x / tile, c.z / tile},
                             {d.x / tile, d.z / tile}};
    quad(material, a, b, c, d, uv);
}

void cMesh::box(const std::string& material, tVec3 lo, tVec3 hi)
{
    // Corners 0 to 3 lie at lo.z and 4 to 7 at hi.z, with the same x and y four places on. Each of
    // `lo`'s values must be below `hi`'s, or the windings below no longer face outward.
    const tVec3 c[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                        {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
    quad(material, c[1], c[0], c[3], c[2]); // -z
    quad(material, c[4], c[5], c[6], c[7]); // +z
    quad(material, c[0], c[4], c[7], c[3]); // -x
    quad(material, c[5], c[1], c[2], c[6]); // +x
    quad(material, c[3], c[7], c[6], c[2]); // +y
    quad(material, c[0], c[1], c[5], c[4]); // -y
}

uint32_t cMesh::vertexCount() const
{
    uint32_t n = 0;
    for (const tSurface& s : parts) n += uint32_t(s.vertices.size());
    return n;
}

std::vector<tGroundCell> splitIntoCells(const cMesh& mesh, double cell)
{
    // The sorted map gives the squares their column-then-row order, the same on each run.
    std::map<std::pair<int, int>, cMesh> cells;
    for (const tSurface& s : mesh.surfaces()) {
        // Each square's copy of a corner, so that corners a square's triangles
        // share stay shared.
        std::map<std::pair<std::pair<int, int>, uint32_t>, uint32_t> copied;
        for (size_t t = 0; t + 2 < s.indices.size(); t += 3) {
            const tVertex* corner[3] = {&s.vertices[s.indices[t]], &s.vertices[s.indices[t + 1]],
                                        &s.vertices[s.indices[t + 2]]};
            const double x = (corner[0]->position.x + corner[1]->position.x + corner[2]->position.x) / 3.0;
            const double z = (corner[0]->position.z + corner[1]->position.z + corner[2]->position.z) / 3.0;
            // floor, not a plain cast: with 50-metre cells, x = -10 belongs to column -1, while a
            // cast would give 0 and merge the squares on both sides of the origin.
            const std::pair<int, int> key{int(std::floor(x / cell)), int(std::floor(z / cell))};
            tSurface& part = cells[key].surface(s.material);
            for (int k = 0; k < 3; ++k) {
                const uint32_t index = s.indices[t + size_t(k)];
                // Offers the next free slot as the new index; if this square already has the
                // corner, the earlier slot stays and no vertex is added. The square is part of the
                // key because a corner on a border is copied into each square that uses it.
                auto [at, added] = copied.try_emplace({key, index}, uint32_t(part.vertices.size()));
                if (added) part.vertices.push_back(s.vertices[index]);
                part.indices.push_back(at->second);
            }
        }
    }
    std::vector<tGroundCell> out;
    for (auto& [key, part] : cells) out.push_back({key.first, key.second, std::move(part)});
    return out;
}

std::string kmfText(const cMesh& mesh)
{
    std::string out = "<?xml version=\"1.0\"?>\n<object version=\"1.0\">\n";
    const std::vector<tSurface>& parts = mesh.surfaces();
    for (size_t s = 0; s < parts.size(); ++s)
        out += "\t<material id=\"" + std::to_string(s) + "\" name=\"" + parts[s].material + "\" />\n";
    out += "\t<mesh>\n\t\t<vertices>\n";
    // Ids run on across surfaces in the order the vertices are stored, which the triangles below
    // rely on.
    uint32_t id = 0;
    for (const tSurface& s : parts)
        for (const tVertex& v : s.vertices) {
            out += "\t\t\t<vertex id=\"" + std::to_string(id++) + "\">\n";
            out += "\t\t\t\t<position x=\"" + number(v.position.x) + "\" y=\"" + number(v.position.y) + "\" z=\"" +
                   number(v.position.z) + "\" />\n";
            out += "\t\t\t\t<normal x=\"" + number(v.normal.x) + "\" y=\"" + number(v.normal.y) + "\" z=\"" +
                   number(v.normal.z) + "\" />\n";
            out += "\t\t\t</vertex>\n";
        }
    out += "\t\t</vertices>\n\t\t<polygons>\n";
    // Number of vertices in the surfaces before this one. After a surface of 4 vertices, local
    // index 2 of the next is written as id 6.
    uint32_t base = 0;
    for (size_t s = 0; s < parts.size(); ++s) {
        const tSurface& part = parts[s];
        for (size_t i = 0; i + 2 < part.indices.size(); i += 3) {
            out += "\t\t\t<triangle materialid=\"" + std::to_string(s) + "\">\n";
            for (size_t k = 0; k < 3; ++k) {
                const uint32_t local = part.indices[i + k];
                const tVertex& v = part.vertices[local];
                out += "\t\t\t\t<index id=\"" + std::to_string(base + local) + "\">\n";
                // Texture coordinates go with the triangle's corner; the vertex entries above hold
                // only position and normal.
                out += "\t\t\t\t\t<uv id=\"1\" u=\"" + number(v.u) + "\" v=\"" + number(v.v) + "\" />\n";
                out += "\t\t\t\t</index>\n";
            }
            out += "\t\t\t</triangle>\n";
        }
        base += uint32_t(part.vertices.size());
    }
    out += "\t\t</polygons>\n\t</mesh>\n</object>\n";
    return out;
}

} // namespace datagen
