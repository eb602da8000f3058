// The castle HUD's dialog pieces as flat coloured quads: the parchment
// panels, the buttons in their normal and highlighted colours, the stars, the
// perfect badge, the lose reasons, the monster descriptions, the capture
// indicator and the banner of an unlocked achievement with its icon. The HUD level "levels/hud/hud.klf" places them.
#include <string>

#include "output.h"
#include "parts.h"

namespace datagen {

namespace {

// A quad of half size w x h in the x-y plane, facing the castle camera.
std::string hudQuad(const std::string& material, double w, double h)
{
    const double corners[4][2] = {{-w, -h}, {w, -h}, {-w, h}, {w, h}};
    const int uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    std::string out = "<?xml version=\"1.0\"?>\n<object version=\"1.0\">\n";
    out += "\t<material id=\"0\" name=\"" + material + "\" />\n\t<mesh>\n\t\t<vertices>\n";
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
    return out + "\t\t</polygons>\n\t</mesh>\n</object>\n";
}

struct tHudPiece {
    const char* model;
    const char* material;
    double w, h;
};

const tHudPiece PIECES[] = {
    {"panel", "parchment", 300, 180},
    {"button", "button", 110, 22},
    {"button_highlighted", "button_highlighted", 110, 22},
    {"blink", "ink", 12, 6},
    {"line", "ink", 240, 2},
    {"star", "star", 18, 18},
    {"perfect", "perfect", 40, 14},
    {"run_out_of_lives", "lives", 120, 16},
    {"run_out_of_time", "time", 120, 16},
    {"description", "ink", 200, 30},
    {"title", "title", 150, 18},
    {"hint_background", "parchment_dark", 320, 120},
    {"capture_indicator", "indicator", 10, 10},
    {"achievement_banner", "parchment", 220, 44},
    {"achievement_title", "title", 120, 8},
    {"achievement_icon", "star", 30, 30},
};

} // namespace

bool generateCastleHud(cOutput& out)
{
    bool ok = writeMaterial(out, "castlehud/parchment", "A HUD dialog's parchment.", {0.87, 0.78, 0.55}, true);
    ok &= writeMaterial(out, "castlehud/parchment_dark", "A hint's darker parchment.", {0.7, 0.6, 0.4}, true);
    ok &= writeMaterial(out, "castlehud/button", "A dialog button: dark brown.", {0.4, 0.2, 0.08}, true);
    ok &= writeMaterial(out, "castlehud/button_highlighted", "The highlighted button: gold.", {0.92, 0.84, 0.25}, true);
    ok &= writeMaterial(out, "castlehud/ink", "Ink on the parchment: the blink, lines and descriptions.",
                        {0.24, 0.09, 0.01}, true);
    ok &= writeMaterial(out, "castlehud/star", "A won star: bright yellow.", {1.0, 0.9, 0.1}, true);
    ok &= writeMaterial(out, "castlehud/perfect", "The perfect badge: green.", {0.2, 0.7, 0.2}, true);
    ok &= writeMaterial(out, "castlehud/lives", "Lost for want of lives: red.", {0.75, 0.1, 0.1}, true);
    ok &= writeMaterial(out, "castlehud/time", "Lost for want of time: blue.", {0.2, 0.3, 0.8}, true);
    ok &= writeMaterial(out, "castlehud/title", "A description's title: dark red.", {0.55, 0.1, 0.05}, true);
    // Added on top, so that its colour black leaves nothing to see.
    ok &= out.write("ini/material/castlehud/indicator.ini",
                    "// The capture indicator: white light, dimmed by its colour.\n[material]\ndiffuse_r = 1\n"
                    "diffuse_g = 1\ndiffuse_b = 1\nnTexture = 0\nshader = flat\nrenderState = ADDITIVE\n");
    for (const tHudPiece& p : PIECES)
        ok &= out.write(std::string("objects/castlehud/") + p.model + ".kmf",
                        hudQuad(std::string("/castlehud/") + p.material, p.w, p.h));
    return ok;
}

} // namespace datagen
