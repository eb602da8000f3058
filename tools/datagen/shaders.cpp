// The racing game's shader sources (and the castle games' magic orb wave and Lomrat):
// one HLSL file per source that its shader variants compile, each honouring the pass defines of the variants:
//   SHADOW             the shadow-split pass (depth only, colour is not written)
//   DEPTH, DEPTH_STENCIL  the depth targets: the view distance / 1000 in red
//   LODLEVEL_CUBE, CUBE   a reflection cube face: plain colour, no glow
//   ALPHA_BLEND        see-through
//   REFLECTION         a brighter, glossier surface
//   DETAIL_MAPS        a fine darker grain across the surface
//   MULTI_RENDER_TARGET, GLOW  the second output is the glow target
//   NO_DAMAGE          (cars) the menu's undamaged cars: no scratched darkening
//   PER_SPLIT_TEXTURE_SHADOW  (textured lit scenery) darkened where the sun's
//                      shadow splits, bound after the material's own texture, hold
//                      something nearer the sun
// The renderer binds a material's textures to the samplers tex0, tex1, ...
#include <string>

#include "parts.h"

namespace datagen {
namespace {

enum eLook { LIT, LIT_TEXTURED, UNLIT_TEXTURED, SKY, SHADOWED_SPOT };

struct tSource {
    const char* name;
    const char* comment;
    eLook look;
    float alpha;      // below 1: see-through even without ALPHA_BLEND
    float glow;       // the share of the colour that glows
    bool damage;      // darkens with the car's damage unless NO_DAMAGE
    bool additive;    // the texture's brightness is the colour (flames, lines)
    bool fades;       // drawn as bright as the draw's "visibility" (an occluded flare fades)
    bool scrolls;     // the texture moves by the material's animated UV offset
    bool colourAlpha = false; // the drawn colour's alpha fades it (texts that fade in and out)
};

const tSource SOURCES[] = {
    {"car", "A car's painted body: lit, glossy with REFLECTION.", LIT, 1.0f, 0.0f, true, false, false, false},
    {"glass", "A car's windows: dark, see-through and glossy.", LIT, 0.45f, 0.0f, true, false, false, false},
    {"wheel", "A car's wheels and tyres: lit, matt.", LIT, 1.0f, 0.0f, true, false, false, false},
    {"inner", "A car's inside seen through the windows: lit, dim.", LIT, 1.0f, 0.0f, true, false, false, false},
    {"sky", "The sky dome: unlit, from the horizon's haze to the zenith's blue, its clouds the texture's brightness.",
     SKY, 1.0f, 0.0f, false, false, false, false},
    {"complex_textured", "Tarmac, grass and other textured scenery: lit, the texture in the material's colour.",
     LIT_TEXTURED, 1.0f, 0.0f, false, false, false, false},
    {"flare", "Lens-flare sprites: the texture added on top.", UNLIT_TEXTURED, 1.0f, 0.5f, false, true, true, false},
    {"menu", "The menu scene's surfaces and the start lights: lit.", LIT, 1.0f, 0.0f, false, false, false, false},
    {"hud", "HUD objects and text: the texture in the material's colour, unlit, moved by its UV animation.",
     UNLIT_TEXTURED, 1.0f, 0.0f, false, false, false, true},
    {"menu_grayscale", "Grey HUD backgrounds: the texture's brightness in the material's colour.", UNLIT_TEXTURED, 1.0f,
     0.0f, false, false, false, false},
    {"animflame", "The nitro flame strip: the texture added on top, glowing.", UNLIT_TEXTURED, 1.0f, 1.0f, false, true,
     false, false},
    {"additive", "Air lines and other added light: the texture added on top.", UNLIT_TEXTURED, 1.0f, 0.3f, false, true,
     true, false},
    {"minimap", "The minimap's track seen from above: the texture in the material's colour.", UNLIT_TEXTURED, 1.0f,
     0.0f, false, false, false, false},
    {"minimapDisplay", "The minimap on the HUD: the minimap target's picture, a little see-through.", UNLIT_TEXTURED,
     0.85f, 0.0f, false, false, false, false},
    {"loading", "The loading screen: the texture as it is.", UNLIT_TEXTURED, 1.0f, 0.0f, false, false, false, false},
    {"spotShadow", "The soft dark patch under a car: black, half see-through.", SHADOWED_SPOT, 0.5f, 0.0f, false, false,
     false, false},
    {"draftlines",
     "The drafting lines behind a car: the texture added on top, glowing, scrolling, as bright as the colour alpha.",
     UNLIT_TEXTURED, 1.0f, 0.8f, false, true, false, true, true},
    {"polygonemitter", "Skid marks and other strips of polygons: the texture darkening the road.", UNLIT_TEXTURED, 0.8f,
     0.0f, false, false, false, false},
    {"menutext", "The castle menu's texts: the glyph sheet in the text's colour, faded by its alpha.", UNLIT_TEXTURED,
     1.0f, 0.0f, false, false, false, false, true},
};

std::string num(float v) { return number(double(v)); }

// The shadow splits reach a material's draws of the scene passes only: the
// split, depth and reflection passes draw with variants that have no splits.
#define RECEIVES_SHADOW                                                                                                \
    "#if defined(PER_SPLIT_TEXTURE_SHADOW) && !defined(SHADOW) && !defined(DEPTH) && !defined(DEPTH_STENCIL) && "      \
    "!defined(LODLEVEL_CUBE) && !defined(CUBE)\n"

// The world point as each split's sun camera sees it, in the split's texture
// space (x, y) and depth (z).
#define SHADOW_COORDS                                                                                                  \
    RECEIVES_SHADOW "    float4 split0 : TEXCOORD2;\n"                                                                 \
                    "    float4 split1 : TEXCOORD3;\n"                                                                 \
                    "    float4 split2 : TEXCOORD4;\n"                                                                 \
                    "#endif\n"

// The nearest split that holds the point decides: a split keeps the depth of
// what is nearest the sun, and a point behind it is in shadow. The small
// margin (some half a metre of a split's depth) keeps the ground under a split's texel
// steps out of its own shadow; outside every split the sun shines.
#define SHADOW_LOOKUP                                                                                                  \
    RECEIVES_SHADOW                                                                                                    \
    "float inSplit(float3 p)\n{\n"                                                                                     \
    "    return (p.x > 0.0 && p.x < 1.0 && p.y > 0.0 && p.y < 1.0 && p.z > 0.0 && p.z < 1.0) ? 1.0 : 0.0;\n"           \
    "}\n"                                                                                                              \
    "float sunLight(float4 split0, float4 split1, float4 split2)\n{\n"                                                 \
    "    float3 p0 = split0.xyz / split0.w;\n"                                                                         \
    "    float3 p1 = split1.xyz / split1.w;\n"                                                                         \
    "    float3 p2 = split2.xyz / split2.w;\n"                                                                         \
    "    float nearest = 0.0;\n"                                                                                       \
    "    float depth = 2.0;\n"                                                                                         \
    "    if (inSplit(p0) > 0.0) { nearest = tex2D(tex1, p0.xy).r; depth = p0.z; }\n"                                   \
    "    else if (inSplit(p1) > 0.0) { nearest = tex2D(tex2, p1.xy).r; depth = p1.z; }\n"                              \
    "    else if (inSplit(p2) > 0.0) { nearest = tex2D(tex3, p2.xy).r; depth = p2.z; }\n"                              \
    "    return depth - 0.0005 > nearest ? 0.55 : 1.0;\n"                                                              \
    "}\n"                                                                                                              \
    "#endif\n"

std::string shaderText(const tSource& s)
{
    std::string t = "// " + std::string(s.comment) +
                    "\n// Written by the sample-data generator; the pass defines are listed in its shaders part.\n";
    t += "#ifdef VERTEX_SHADER\n"
         "float4x4 matWorld;\n"
         "float4x4 matView;\n"
         "float4x4 matProj;\n"
         "float4 light1Vector;\n"
         "float4 materialDiffuse;\n";
    if (s.look == LIT_TEXTURED)
        t += RECEIVES_SHADOW "float4x4 matShadowViewProjSplit1;\n"
                             "float4x4 matShadowViewProjSplit2;\n"
                             "float4x4 matShadowViewProjSplit3;\n"
                             "#endif\n";
    t += "struct VS_OUTPUT\n{\n"
         "    float4 pos : POSITION;\n"
         "    float4 color : COLOR0;\n"
         "    float2 uv : TEXCOORD0;\n"
         "    float4 extra : TEXCOORD1; // view distance, world height, grain, sun share\n";
    if (s.look == LIT_TEXTURED) t += SHADOW_COORDS;
    t += "};\n"
         "VS_OUTPUT main(float4 pos : POSITION, float3 normal : NORMAL, float2 uv : TEXCOORD0)\n{\n"
         "    VS_OUTPUT o;\n"
         "    float4 world = mul(pos, matWorld);\n"
         "    float4 inView = mul(world, matView);\n"
         "    o.pos = mul(inView, matProj);\n"
         "    o.uv = uv;\n"
         "    o.extra = float4(inView.z, world.y, world.x * 7.0 + world.z * 5.0, 0);\n";
    if (s.look == LIT_TEXTURED)
        t += RECEIVES_SHADOW "    o.split0 = mul(world, matShadowViewProjSplit1);\n"
                             "    o.split1 = mul(world, matShadowViewProjSplit2);\n"
                             "    o.split2 = mul(world, matShadowViewProjSplit3);\n"
                             "#endif\n";
    if (s.look == LIT || s.look == LIT_TEXTURED) {
        t += "    float3 n = normalize(mul(normal, (float3x3)matWorld));\n"
             "    float3 toLight = dot(light1Vector.xyz, light1Vector.xyz) > 0.0 ? -normalize(light1Vector.xyz)\n"
             "                                                                   : normalize(float3(0.3, 0.8, -0.5));\n"
             "#if defined(LODLEVEL_CUBE) || defined(CUBE)\n"
             "    float light = 0.8;\n"
             "#else\n"
             "    float light = saturate(dot(n, toLight)) * 0.6 + 0.45;\n"
             "#endif\n"
             "#ifdef REFLECTION\n"
             "    light = light * 1.1 + 0.1 * pow(saturate(n.y), 8.0);\n"
             "#endif\n"
             "    o.color = float4(materialDiffuse.rgb * light, 1);\n";
        // How much of the sun a face takes: a face turned from the sun is lit
        // by the fill alone, and the sun's shadow must not darken it again.
        if (s.look == LIT_TEXTURED) t += "    o.extra.w = saturate(dot(n, toLight) * 4.0);\n";
    } else {
        t += s.colourAlpha ? "    o.color = materialDiffuse;\n" : "    o.color = float4(materialDiffuse.rgb, 1);\n";
    }
    t += "    return o;\n}\n#endif\n";

    t += "#ifdef PIXEL_SHADER\n";
    if (s.look == UNLIT_TEXTURED || s.look == LIT_TEXTURED || s.look == SKY) t += "sampler2D tex0 : register(s0);\n";
    if (s.look == LIT_TEXTURED)
        t += RECEIVES_SHADOW "sampler2D tex1 : register(s1);\n"
                             "sampler2D tex2 : register(s2);\n"
                             "sampler2D tex3 : register(s3);\n"
                             "#endif\n";
    if (s.fades) t += "float visibility;\n";
    // A frame animation steps through a sheet by this offset; without one it is 0.
    if (s.scrolls) t += "float4 uvOffset;\n";
    t += "struct PS_OUTPUT\n{\n"
         "    float4 color : COLOR0;\n"
         "    float4 glow : COLOR1;\n"
         "};\n";
    if (s.look == LIT_TEXTURED) t += SHADOW_LOOKUP;
    t += "PS_OUTPUT main(float4 color : COLOR0, float2 uv : TEXCOORD0, float4 extra : TEXCOORD1";
    if (s.look == LIT_TEXTURED)
        t += "\n" RECEIVES_SHADOW ", float4 split0 : TEXCOORD2, float4 split1 : TEXCOORD3, float4 split2 : TEXCOORD4\n"
             "#endif\n";
    t += ")\n{\n"
         "    PS_OUTPUT o;\n"
         "    float4 c = color;\n";
    if (s.scrolls) t += "    uv += uvOffset.xy;\n";
    switch (s.look) {
    case SKY:
        t += "    c.rgb = lerp(float3(0.75, 0.82, 0.9), float3(0.22, 0.4, 0.78), saturate(extra.y / 140.0));\n"
             "    c.rgb = lerp(c.rgb, float3(0.97, 0.97, 1.0), tex2D(tex0, uv).r * 0.85);\n";
        break;
    case SHADOWED_SPOT: t += "    c.rgb = float3(0, 0, 0);\n"; break;
    case UNLIT_TEXTURED:
        t += s.additive ? "    c.rgb *= tex2D(tex0, uv).rgb;\n" : "    c *= tex2D(tex0, uv);\n";
        // Added light fades by its brightness: the blend takes no alpha.
        if (s.additive && s.colourAlpha) t += "    c.rgb *= c.a;\n";
        break;
    case LIT_TEXTURED:
        t += "    c.rgb *= tex2D(tex0, uv).rgb;\n" RECEIVES_SHADOW
             "    c.rgb *= lerp(1.0, sunLight(split0, split1, split2), extra.w);\n"
             "#endif\n";
        break;
    case LIT: break;
    }
    if (s.fades) t += "    c.rgb *= saturate(visibility);\n";
    t += "#ifdef DETAIL_MAPS\n"
         "    c.rgb *= 0.94 + 0.06 * frac(sin(extra.z) * 43758.5);\n"
         "#endif\n";
    if (s.damage)
        t += "#ifndef NO_DAMAGE\n"
             "    // The race's cars carry a little road dust the menu's showroom cars do not.\n"
             "    c.rgb *= 0.97;\n"
             "#endif\n";
    const bool seeThrough = s.alpha < 1.0f;
    t += "#ifdef ALPHA_BLEND\n"
         "    c.a *= " +
         num(seeThrough ? s.alpha : 0.6f) + ";\n";
    if (seeThrough) t += "#else\n    c.a *= " + num(s.alpha) + ";\n";
    t += "#endif\n";
    t += "#if defined(DEPTH) || defined(DEPTH_STENCIL) || defined(SHADOW)\n"
         "    o.color = float4(saturate(extra.x / 1000.0), 0, 0, 1);\n"
         "    o.glow = float4(0, 0, 0, 0);\n"
         "#else\n"
         "    o.color = c;\n"
         "#if (defined(MULTI_RENDER_TARGET) || defined(GLOW)) && !defined(LODLEVEL_CUBE) && !defined(CUBE)\n"
         "    o.glow = float4(c.rgb * " +
         num(s.glow) +
         ", c.a);\n"
         "#else\n"
         "    o.glow = float4(0, 0, 0, 0);\n"
         "#endif\n"
         "#endif\n"
         "    return o;\n}\n#endif\n";
    return t;
}

} // namespace

// The castle games' magic orb wave. The wave object's world matrix flattens
// its geometry onto the orb, so its translation is the ring's centre, while
// the geometry's own points (the captured area, in field pixels) are where
// it draws. The first UV value is the wave's progress, 0 to 7.545.
const char* const MAGIC_ORB_WAVE =
    "// The magic orb's wave: a pale ring that runs out from the orb over the\n"
    "// captured ground and fades as it goes. uvOffset.x is the wave's progress\n"
    "// (0 to 7.545); the ring's radius grows 120 pixels a unit of it.\n"
    "// Written by the sample-data generator.\n"
    "#ifdef VERTEX_SHADER\n"
    "float4x4 matWorld;\n"
    "float4x4 matView;\n"
    "float4x4 matProj;\n"
    "struct VS_OUTPUT\n"
    "{\n"
    "    float4 pos : POSITION;\n"
    "    float2 field : TEXCOORD0;\n"
    "    float2 centre : TEXCOORD1;\n"
    "};\n"
    "VS_OUTPUT main(float4 pos : POSITION)\n"
    "{\n"
    "    VS_OUTPUT o;\n"
    "    float4 centre = mul(float4(0, 0, 0, 1), matWorld);\n"
    "    o.pos = mul(mul(float4(pos.x, pos.y, centre.z, 1), matView), matProj);\n"
    "    o.field = pos.xy;\n"
    "    o.centre = centre.xy;\n"
    "    return o;\n"
    "}\n"
    "#endif\n"
    "#ifdef PIXEL_SHADER\n"
    "float4 uvOffset;\n"
    "float4 main(float2 field : TEXCOORD0, float2 centre : TEXCOORD1) : COLOR\n"
    "{\n"
    "    float progress = uvOffset.x;\n"
    "    float radius = progress * 120.0;\n"
    "    float ring = saturate(1.0 - abs(distance(field, centre) - radius) / 36.0);\n"
    "    float fade = saturate(1.0 - progress / 7.545);\n"
    "    return float4(0.6, 0.9, 1.0, ring * ring * fade * 0.85);\n"
    "}\n"
    "#endif\n";

// Debug lines: each point carries its colour as its first property set, drawn
// as it is, with no glow.
const char* const DEBUG_LINES = "// Debug lines in the colour their points carry, unlit.\n"
                                "// Written by the sample-data generator.\n"
                                "struct VS_OUTPUT\n"
                                "{\n"
                                "    float4 pos : POSITION;\n"
                                "    float4 color : TEXCOORD0;\n"
                                "};\n"
                                "#ifdef VERTEX_SHADER\n"
                                "float4x4 matWorld;\n"
                                "float4x4 matView;\n"
                                "float4x4 matProj;\n"
                                "VS_OUTPUT main(float4 pos : POSITION, float4 color : TEXCOORD0)\n"
                                "{\n"
                                "    VS_OUTPUT o;\n"
                                "    o.pos = mul(mul(mul(float4(pos.xyz, 1), matWorld), matView), matProj);\n"
                                "    o.color = color;\n"
                                "    return o;\n"
                                "}\n"
                                "#endif\n"
                                "#ifdef PIXEL_SHADER\n"
                                "struct PS_OUTPUT\n"
                                "{\n"
                                "    float4 color : COLOR0;\n"
                                "    float4 glow : COLOR1;\n"
                                "};\n"
                                "PS_OUTPUT main(float4 color : TEXCOORD0)\n"
                                "{\n"
                                "    PS_OUTPUT o;\n"
                                "    o.color = color;\n"
                                "    o.glow = float4(0, 0, 0, 0);\n"
                                "    return o;\n"
                                "}\n"
                                "#endif\n";

// The castle game's Lomrat and its fission effects: unlit, the material's
// colour, half of it glowing where the pass has a glow target.
const char* const LOMRAT =
    "// The Lomrat and its fission effects: unlit, the material's colour.\n"
    "// Written by the sample-data generator.\n"
    "#ifdef VERTEX_SHADER\n"
    "float4x4 matWorld;\n"
    "float4x4 matView;\n"
    "float4x4 matProj;\n"
    "float4 materialDiffuse;\n"
    "struct VS_OUTPUT\n{\n"
    "    float4 pos : POSITION;\n"
    "    float4 color : COLOR0;\n"
    "};\n"
    "VS_OUTPUT main(float4 pos : POSITION)\n{\n"
    "    VS_OUTPUT o;\n"
    "    o.pos = mul(mul(mul(pos, matWorld), matView), matProj);\n"
    "    o.color = float4(materialDiffuse.rgb, 1);\n"
    "    return o;\n}\n"
    "#endif\n"
    "#ifdef PIXEL_SHADER\n"
    "struct PS_OUTPUT\n{\n"
    "    float4 color : COLOR0;\n"
    "    float4 glow : COLOR1;\n"
    "};\n"
    "PS_OUTPUT main(float4 color : COLOR0)\n{\n"
    "    PS_OUTPUT o;\n"
    "    o.color = color;\n"
    "    o.glow = float4(color.rgb * 0.5, color.a);\n"
    "    return o;\n}\n"
    "#endif\n";

bool generateShaders(cOutput& out)
{
    bool ok = true;
    for (const tSource& s : SOURCES) {
        const std::string text = shaderText(s);
        ok &= out.write(std::string("shaders/") + s.name + ".shader", text);
        // The menu's backdrop is a loading-screen picture in the menu scene,
        // whose depth pass asks for the shader's depth variant: the game
        // defines none for the loading screen, so the variant is a file of its own.
        if (std::string(s.name) == "loading")
            ok &= out.write("shaders/loading_depth_stencil.shader",
                            "#define DEPTH_STENCIL\n#define MULTI_RENDER_TARGET\n" + text);
    }
    ok &= out.write("shaders/magicOrbWave.shader", MAGIC_ORB_WAVE);
    ok &= out.write("shaders/debuglines.shader", DEBUG_LINES);
    ok &= out.write("shaders/lomrat.shader", LOMRAT);
    return ok;
}

} // namespace datagen
