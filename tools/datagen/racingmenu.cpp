// The racing game menu's flat pictures: the materials of the loadImage
// pictures and of the loading screens, and the shader that draws them in
// screen fractions over everything else. Plain colours stand in for the
// pictures: each one is told apart by its colour alone.
#include <cstdio>
#include <string>

#include "parts.h"

namespace datagen {
namespace {

const char* const SCREEN_SHADER =
    "// The menu's flat pictures: the quad's corners are screen fractions from the\n"
    "// top left (the screen-aligned matrix), drawn in the material's colour times\n"
    "// the object's colour. A larger depth lies in front of a smaller one.\n"
    "// Written by the sample-data generator.\n"
    "#ifdef VERTEX_SHADER\n"
    "float4x4 matWorld;\n"
    "float4x4 matScreenAligned;\n"
    "float4 materialDiffuse;\n"
    "struct VS_OUTPUT\n{\n"
    "    float4 pos : POSITION;\n"
    "    float4 color : COLOR0;\n"
    "};\n"
    "VS_OUTPUT main(float4 pos : POSITION)\n{\n"
    "    VS_OUTPUT o;\n"
    "    float4 world = mul(pos, matWorld);\n"
    "    float4 screen = mul(world, matScreenAligned);\n"
    "    o.pos = float4(screen.x, screen.y, saturate(0.5 - 0.05 * world.z), 1);\n"
    "    o.color = materialDiffuse;\n"
    "    return o;\n"
    "}\n"
    "#endif\n"
    "#ifdef PIXEL_SHADER\n"
    "float4 main(float4 color : COLOR0) : COLOR\n{\n"
    "    return float4(color.rgb, 1);\n"
    "}\n"
    "#endif\n";

bool screenMaterial(cOutput& out, const std::string& name, const std::string& comment, tColour c)
{
    std::string text = "// " + comment + "\n[material]\n";
    text += "diffuse_r = " + number(c.r) + "\n";
    text += "diffuse_g = " + number(c.g) + "\n";
    text += "diffuse_b = " + number(c.b) + "\n";
    text += "nTexture = 0\nshader = menuscreen\n";
    return out.write("ini/material/" + name + ".ini", text);
}

} // namespace

bool generateRacingMenu(cOutput& out)
{
    bool ok = out.write("shaders/menuscreen.shader", SCREEN_SHADER);
    ok &= screenMaterial(out, "logo", "The logo shown when the game starts: deep blue.", {0.08, 0.16, 0.45});
    ok &= screenMaterial(out, "performance_test_failed",
                         "The notice that the machine is too slow for the chosen graphics: dark red.",
                         {0.45, 0.06, 0.05});
    ok &= screenMaterial(out, "custom/ending", "The picture after the last campaign race: gold.", {0.75, 0.6, 0.2});
    ok &= screenMaterial(out, "custom/loading_race", "The loading screens' background: charcoal.", {0.12, 0.12, 0.14});
    ok &= screenMaterial(out, "custom/copyright_info", "The game loading screen's notice: dark grey.",
                         {0.2, 0.2, 0.2});
    ok &= screenMaterial(out, "custom/loading_elems", "The loading screens' frame and tips: light grey.",
                         {0.7, 0.7, 0.72});
    ok &= screenMaterial(out, "custom/loading_elems_scroll", "The loading screens' progress bar: green.",
                         {0.2, 0.75, 0.25});
    for (int i = 1; i <= 16; ++i) {
        char name[64];
        std::snprintf(name, sizeof(name), "custom/animflame_tiled_loading_frame_%02d", i);
        // The flame flickers from orange to yellow over its sixteen frames.
        const double t = double(i - 1) / 15.0;
        ok &= screenMaterial(out, name, "One frame of the loading screens' burning flame.", {0.95, 0.35 + 0.45 * t, 0.05});
    }
    return ok;
}

} // namespace datagen
