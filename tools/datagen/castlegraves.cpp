// The zombie mode's graves: the grave with its opening animation and the glow
// it shows while it wakes, as flat coloured quads.
#include <string>

#include "output.h"
#include "parts.h"

namespace datagen {

namespace {

// A flat quad facing the castle camera; `nFrame` frames of a frame animation
// a tenth of a second apart, none for 0.
std::string graveQuad(const char* script, const char* material, double w, double h, int nFrame)
{
    const double corners[4][2] = {{-w, -h}, {w, -h}, {-w, h}, {w, h}};
    const int uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    std::string out = "<?xml version=\"1.0\"?>\n<object version=\"1.0\">\n";
    if (script) out += std::string("\t<script name=\"") + script + "\" />\n";
    out += std::string("\t<material id=\"0\" name=\"") + material + "\" />\n\t<mesh>\n\t\t<vertices>\n";
    for (int i = 0; i < 4; ++i)
        out += "\t\t\t<vertex id=\"" + std::to_string(i) + "\">\n\t\t\t\t<position x=\"" + number(corners[i][0]) +
               "\" y=\"" + number(corners[i][1]) + "\" z=\"0\" />\n\t\t\t\t<normal x=\"0\" y=\"0\" z=\"-1\" />\n" +
               "\t\t\t</vertex>\n";
    out += "\t\t</vertices>\n\t\t<polygons>\n";
    const int triangles[2][3] = {{0, 1, 2}, {2, 1, 3}};
    for (const auto& t : triangles) {
        out += "\t\t\t<triangle materialid=\"0\">\n";
        for (int k = 0; k < 3; ++k)
            out += "\t\t\t\t<index id=\"" + std::to_string(t[k]) + "\">\n\t\t\t\t\t<uv id=\"1\" u=\"" +
                   std::to_string(uv[t[k]][0]) + "\" v=\"" + std::to_string(uv[t[k]][1]) + "\" />\n\t\t\t\t</index>\n";
        out += "\t\t\t</triangle>\n";
    }
    out += "\t\t</polygons>\n\t</mesh>\n";
    if (nFrame) {
        out += "\t<animations>\n\t\t<animation interpolation=\"step\" />\n";
        for (int f = 0; f < nFrame; ++f)
            out += "\t\t\t<frame time=\"" + number(f * 0.1) +
                   "\">\n\t\t\t\t<translate triangleId=\"0\" u=\"0\" v=\"0\" />\n\t\t\t</frame>\n";
        out += "\t\t</animation>\n\t</animations>\n";
    }
    return out + "</object>\n";
}

} // namespace

bool generateCastleGraves(cOutput& out)
{
    bool ok = writeMaterial(out, "castle/grave", "A grave: moss grey-green.", {0.4, 0.45, 0.35}, true);
    ok &= writeMaterial(out, "castle/grave_glow", "A waking grave's glow: sickly green.", {0.6, 1.0, 0.3}, true);
    ok &= out.write("objects/Common/grave/grave.kmf", graveQuad("tarmol2GraveScript", "/castle/grave", 12, 14, 6));
    ok &= out.write("objects/Common/grave/grave_lightsup.kmf", graveQuad(nullptr, "/castle/grave_glow", 16, 8, 0));
    return ok;
}

} // namespace datagen
