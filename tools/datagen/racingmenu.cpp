// The racing game menu's flat pictures: the logo, the loading screens'
// backgrounds, their frame and tips, and the shaders that draw them in
// screen fractions over everything else. The notices that stay plain
// colours are told apart by their colour alone.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "parts.h"
#include "texture.h"
#include "truetype.h"

namespace datagen {
namespace {

// Paints the menu's pictures in memory and writes them out with two shaders and the material files
// that tie a shader to a picture or a plain colour. generateRacingMenu drives it: it loads two
// fonts, has the picture functions fill a tCanvas and encode it, and hands the results to cOutput.
// The loading background is painted once and kept, because the flame frames copy their
// surroundings from its pixels. In both shaders a world z of 0 becomes depth 0.5 and a z of 10
// becomes 0, with values beyond the range clamped.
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

// The same quads with a picture: the texture at the quad's corners' texture
// coordinates, in the material's colour.
const char* const PICTURE_SHADER = "// The menu's flat pictures with a texture: the quad's corners are screen\n"
                                   "// fractions from the top left (the screen-aligned matrix), drawn with the\n"
                                   "// texture in the material's colour. A larger depth lies in front.\n"
                                   "// Written by the sample-data generator.\n"
                                   "#ifdef VERTEX_SHADER\n"
                                   "float4x4 matWorld;\n"
                                   "float4x4 matScreenAligned;\n"
                                   "float4 materialDiffuse;\n"
                                   "struct VS_OUTPUT\n{\n"
                                   "    float4 pos : POSITION;\n"
                                   "    float4 color : COLOR0;\n"
                                   "    float2 uv : TEXCOORD0;\n"
                                   "};\n"
                                   "VS_OUTPUT main(float4 pos : POSITION, float2 uv : TEXCOORD0)\n{\n"
                                   "    VS_OUTPUT o;\n"
                                   "    float4 world = mul(pos, matWorld);\n"
                                   "    float4 screen = mul(world, matScreenAligned);\n"
                                   "    o.pos = float4(screen.x, screen.y, saturate(0.5 - 0.05 * world.z), 1);\n"
                                   "    o.color = materialDiffuse;\n"
                                   "    o.uv = uv;\n"
                                   "    return o;\n"
                                   "}\n"
                                   "#endif\n"
                                   "#ifdef PIXEL_SHADER\n"
                                   "sampler2D tex0 : register(s0);\n"
                                   "float4 main(float4 color : COLOR0, float2 uv : TEXCOORD0) : COLOR\n{\n"
                                   "    return float4(color.rgb * tex2D(tex0, uv).rgb, 1);\n"
                                   "}\n"
                                   "#endif\n";

// flamePicture indexes the loading background by these numbers instead of the canvas's own size,
// so the two must agree.
constexpr int SCREEN_W = 512, SCREEN_H = 384; // a full-screen picture, 4:3

// A picture being drawn: its pixels, first row at the top.
struct tCanvas {
    // Pixels are stored row by row, width times height of them. The sizes must stay as
    // constructed, since at() finds a pixel from width.
    int width, height;
    std::vector<tRgb> pixels;
    tCanvas(int w, int h, tRgb fill) : width(w), height(h), pixels(size_t(w) * h, fill) {}
    // There is no bounds check here: x and y must lie inside the picture. blend and rect clip
    // before they call it.
    tRgb& at(int x, int y) { return pixels[size_t(y) * width + x]; }
    // Moves a pixel towards c by the share a: 0 leaves it, 1 replaces it, and a channel of 0.2
    // blended towards 1.0 at 0.25 becomes 0.4. Shares above 1 are not clamped.
    void blend(int x, int y, tRgb c, double a)
    {
        // Letters may hang over the border. Without this test a pixel past the right edge would
        // land at the start of the next row.
        if (x < 0 || y < 0 || x >= width || y >= height || a <= 0.0) return;
        tRgb& p = at(x, y);
        p = {p.r + (c.r - p.r) * a, p.g + (c.g - p.g) * a, p.b + (c.b - p.b) * a};
    }
    void rect(int x0, int y0, int x1, int y1, tRgb c)
    {
        // The right and bottom bounds are exclusive and the rectangle is clipped to the picture,
        // so a reversed or fully outside one draws nothing.
        for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(width, x1); ++x) at(x, y) = c;
    }
    std::string tga() const { return colourTga(width, height, pixels); }
};

// Keeps a TrueType file in memory and draws text from it. The stb_truetype info points into the
// ttf bytes rather than holding its own copy, so those bytes must stay unchanged as long as the
// font is used; pass the object by reference, as a copy's info would still point to the first
// object's bytes.
class cFont {
public:
    explicit cFont(const std::string& file)
    {
        std::ifstream in(file, std::ios::binary);
        ttf.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // A file that can't be opened leaves ttf empty, and the emptiness test must come first
        // because the calls after it read the font's header.
        loaded = !ttf.empty() && stbtt_InitFont(&info, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0));
    }
    bool ok() const { return loaded; }
    // The text's width in pixels at `size` pixels high.
    double width(const std::string& text, double size) const
    {
        if (!loaded) return 0.0;
        // The scale fits the font's whole height, from ascent to descent, into size pixels, so a
        // capital letter comes out lower than size.
        const float scale = stbtt_ScaleForPixelHeight(&info, float(size));
        double w = 0.0;
        // One byte is taken as one character, which holds for the ASCII texts used here; a
        // multi-byte UTF-8 letter would be measured as several.
        for (char c : text) {
            int advance = 0, bearing = 0;
            stbtt_GetCodepointHMetrics(&info, c, &advance, &bearing);
            // Plain advances are summed without kerning, exactly as draw steps, so centred text
            // really ends up in the middle.
            w += advance * scale;
        }
        return w;
    }
    // Draws the text with its baseline at y, starting at x.
    void draw(tCanvas& canvas, const std::string& text, double x, int baseline, double size, tRgb colour) const
    {
        if (!loaded) return;
        const float scale = stbtt_ScaleForPixelHeight(&info, float(size));
        for (char c : text) {
            int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            // The box is relative to the pen on the baseline with y growing downwards, so y0 is
            // negative for the part of a letter above the line.
            stbtt_GetCodepointBitmapBox(&info, c, scale, scale, &x0, &y0, &x1, &y1);
            const int w = x1 - x0, h = y1 - y0;
            // A space has an empty box: there is nothing to rasterise, but the pen must still move
            // on below.
            if (w > 0 && h > 0) {
                std::vector<uint8_t> glyph(size_t(w) * h);
                stbtt_MakeCodepointBitmap(&info, glyph.data(), w, h, w, scale, scale, c);
                // The glyph bitmap holds coverage from 0 to 255. Divided by 255 it becomes the
                // blend share, which gives the letters smooth edges.
                for (int row = 0; row < h; ++row)
                    for (int column = 0; column < w; ++column)
                        canvas.blend(int(x) + x0 + column, baseline + y0 + row, colour,
                                     glyph[size_t(row) * w + column] / 255.0);
            }
            int advance = 0, bearing = 0;
            stbtt_GetCodepointHMetrics(&info, c, &advance, &bearing);
            // x keeps its fraction and is cut to a whole pixel just for drawing, so rounding
            // doesn't add up: advances of 9.4 from 0 place letters at 0, 9, 18 and 28.
            x += advance * scale;
        }
    }
    void centred(tCanvas& canvas, const std::string& text, int baseline, double size, tRgb colour) const
    {
        // Text wider than the canvas gets a negative start and is clipped at both sides by blend.
        draw(canvas, text, (canvas.width - width(text, size)) * 0.5, baseline, size, colour);
    }

private:
    std::vector<unsigned char> ttf;
    stbtt_fontinfo info{};
    bool loaded = false;
};

// A chequered band across the picture, two rows of squares.
void chequers(tCanvas& canvas, int y, int square)
{
    // Column number plus row decides the colour, so the lower row is shifted by one square against
    // the upper. square must be above 0, or the inner loop would not advance.
    for (int row = 0; row < 2; ++row)
        for (int x = 0; x < canvas.width; x += square)
            canvas.rect(x, y + row * square, x + square, y + (row + 1) * square,
                        (x / square + row) % 2 ? tRgb{0.95, 0.95, 0.95} : tRgb{0.05, 0.05, 0.06});
}

// The logo: the title in white on the deep blue, over a chequered band.
std::string logoPicture(const cFont& bold, const cFont& plain)
{
    tCanvas c(SCREEN_W, SCREEN_H, {0.08, 0.16, 0.45});
    // The band covers rows 232 to 247, between the title's baseline at 200 and the subtitle's at
    // 290.
    chequers(c, 232, 8);
    bold.centred(c, "VYRANT", 200, 96, {1.0, 1.0, 1.0});
    plain.centred(c, "a racing game on the Korvane engine", 290, 20, {0.75, 0.82, 0.95});
    return c.tga();
}

// The loading screens' background: a road running away under an evening sky
// between fields, dark enough below for the frame and tips to stand out.
tCanvas loadingPicture()
{
    tCanvas c(SCREEN_W, SCREEN_H, {0, 0, 0});
    const int horizon = 150;
    for (int y = 0; y < SCREEN_H; ++y)
        for (int x = 0; x < SCREEN_W; ++x) {
            // Sampling at pixel centres keeps u and v strictly between 0 and 1.
            const double u = (x + 0.5) / SCREEN_W, v = (y + 0.5) / SCREEN_H;
            if (y < horizon) {
                const double t = double(y) / horizon;
                // Noise below 0.55 leaves clear sky. A value of 0.75 gives 0.5, which is then cut
                // to 0.15 at the top of the picture and kept almost whole at the horizon.
                const double cloud = std::max(0.0, (fractal(u, v * 2.0, 8, 4, 4, 101) - 0.55) * 2.5) * (0.3 + 0.7 * t);
                // t is squared for red and green, so the warm glow stays close to the horizon: red
                // is 0.18 at the top, about 0.36 halfway and nearly 0.88 at the bottom of the sky.
                const tRgb sky{0.18 + 0.7 * t * t, 0.22 + 0.4 * t * t, 0.5 + 0.1 * t};
                c.at(x, y) = {sky.r + (1.0 - sky.r) * cloud * 0.6, sky.g + (0.9 - sky.g) * cloud * 0.6,
                              sky.b + (0.85 - sky.b) * cloud * 0.6};
                // The ground formulas below need a depth of 0 or more, so sky pixels must leave
                // here.
                continue;
            }
            // Below the horizon: the road's half width grows towards the viewer.
            const double depth = double(y - horizon) / (SCREEN_H - horizon);
            // The half width runs from 6 pixels at the horizon to about 255 in the last row, where
            // the road nearly fills the 512 pixels.
            const double half = 6.0 + 250.0 * depth, centre = SCREEN_W * 0.5;
            const double dx = std::fabs(x + 0.5 - centre);
            // Brightness falls from 1 at the horizon to about 0.55 at the bottom.
            const double dark = 0.55 + 0.45 * (1.0 - depth);
            const double grain = 0.9 + 0.2 * lattice(x, y, 102);
            if (dx < half) {
                // The reciprocal of depth acts as distance along the road, so the dashes shrink
                // towards the horizon. Depth 0.48 gives 2.0, remainder 0, which is painted; depth
                // 0.38 gives 2.5, remainder 0.5, which is a gap. The added 0.02 avoids dividing by
                // zero in the horizon's own row.
                const double stripe = std::fmod(1.0 / (depth + 0.02), 1.0);
                // Line and edge widths are shares of the half width, so the markings taper
                // together with the road.
                const bool line = dx < half * 0.025 && stripe < 0.5;
                const bool edge = dx > half * 0.9 && dx < half * 0.95;
                const double g = (line || edge) ? 0.85 : 0.22 * grain;
                c.at(x, y) = {g * dark, g * dark, (g + 0.01) * dark};
            } else {
                const double n = fractal(u, v, 16, 12, 3, 103);
                c.at(x, y) = {(0.16 + 0.1 * n) * dark * grain, (0.34 + 0.16 * n) * dark * grain, 0.1 * dark * grain};
            }
        }
    return c;
}

// One of the sixteen frames of the flame that burns on the race and menu
// loading screens over the middle of their picture (screen x 0.241-0.759,
// y 0.2-0.7): that part of the picture with a fire on the road, its tongues
// rising and flickering from frame to frame, so the frames need no
// see-through edge.
std::string flamePicture(const tCanvas& background, int frame)
{
    constexpr int SIZE = 128;
    tCanvas c(SIZE, SIZE, {0, 0, 0});
    // Frames 0 to 15 give phases from 0 to 0.9375.
    const double phase = frame / 16.0;
    for (int y = 0; y < SIZE; ++y)
        for (int x = 0; x < SIZE; ++x) {
            const double u = (x + 0.5) / SIZE, v = (y + 0.5) / SIZE;
            // Maps the frame's 128 columns onto background columns 124 to 387, so roughly every
            // second pixel is taken. This window must match where the flame is shown, or the
            // copied road would not line up with the picture around it.
            const int bx = std::min(SCREEN_W - 1, int((0.24141414 + u * 0.5171717) * SCREEN_W));
            const int by = std::min(SCREEN_H - 1, int((0.2 + v * 0.5) * SCREEN_H));
            tRgb p = background.pixels[size_t(by) * SCREEN_W + bx];
            // The fire's shape: widest at its foot, noise rising through it.
            const double height = 1.0 - v, across = std::fabs(u - 0.5);
            // Adding the phase to v makes a given noise feature appear at a smaller v in the next
            // frame, that is higher up, so the flames seem to rise.
            const double n = fractal(u * 2.0, v + phase, 8, 4, 3, 131);
            // The half width of the fire at this height. With noise at 0.5 it is 0.2 at the foot
            // and shrinks to nothing at a height of about 0.71; the noise counts for more further
            // up, which makes the tongues ragged.
            const double reach = 0.2 * (1.0 - height * 1.4) + 0.2 * (n - 0.5) * (0.4 + height);
            // The first factor softens the sides over about 0.11 of the width. The second is 0
            // down to v 0.3 and full from 0.55, so the upper part of the frame stays pure
            // background.
            const double heat = std::clamp((reach - across) * 9.0, 0.0, 1.0) * std::clamp(v * 4.0 - 1.2, 0.0, 1.0);
            if (heat > 0.0) {
                // Weak heat is deep orange; full heat reaches 1.0, 0.95, 0.65, a pale yellow. Blue
                // rises with the cube and so shows mainly in the core.
                const tRgb fire{1.0, 0.25 + 0.7 * heat * heat, 0.05 + 0.6 * heat * heat * heat};
                p = {p.r + (fire.r - p.r) * heat, p.g + (fire.g - p.g) * heat, p.b + (fire.b - p.b) * heat};
            }
            c.at(x, y) = p;
        }
    return c.tga();
}

// The game's loading screen: the title and the notice of where the content comes from.
std::string noticePicture(const cFont& bold, const cFont& plain)
{
    tCanvas c(SCREEN_W, SCREEN_H, {0.1, 0.1, 0.12});
    bold.centred(c, "VYRANT", 120, 64, {0.95, 0.95, 0.95});
    const tRgb grey{0.6, 0.6, 0.64};
    plain.centred(c, "Korvane engine - sample content", 300, 15, grey);
    plain.centred(c, "Every track, car, picture and sound here is made", 322, 13, grey);
    plain.centred(c, "by the project's own generator.", 340, 13, grey);
    return c.tga();
}

// The hints of the race loading screens, one a strip; a loading screen shows one at random.
const char* const TIPS[13] = {
    "Nitro fills up as you drift and draft: spend it on the straights.",
    "Brake before the bend, not in it, and power out of the apex.",
    "Tuck in behind a rival to draft, then pull out and pass.",
    "A long drift earns more than a short one: hold the line.",
    "Knock-out: the last car at the end of a lap is out.",
    "Run out: beat the clock; checkpoints give you more time.",
    "Sudden death: every crash costs you. Keep it clean.",
    "Hit the poles: knock them all down before the time is up.",
    "The minimap shows the rivals' cars: plan your overtakes.",
    "Stuck against a barrier? Hold still and the car is put back.",
    "Win races to unlock new cars and tracks on the map.",
    "Change the camera in a race to find the view you like.",
    "Set the graphics lower in the options if the race stutters.",
};

// The loading screens' elements: the thirteen tip strips (a sixteenth of the
// picture each, from the top) and the progress bar's trough near the bottom.
std::string elementsPicture(const cFont& bold)
{
    constexpr int W = 512, H = 512, ROW = H / 16;
    tCanvas c(W, H, {0.06, 0.07, 0.1});
    // The count must match TIPS. Strips take rows 0 to 415, which leaves the bottom free for the
    // trough.
    for (int k = 0; k < 13; ++k) {
        const int top = k * ROW;
        // Two rows are left at the top and bottom of the strip, so neighbours are separated by
        // four rows of the background colour.
        c.rect(0, top + 2, W, top + ROW - 2, {0.12, 0.14, 0.2});
        c.rect(0, top + 2, 6, top + ROW - 2, {1.0, 0.62, 0.1});
        // The size drops in half-pixel steps until the tip fits 488 pixels, leaving 14 at the left
        // and 10 at the right. It stops at 9 even if the tip is still too wide, and the rest is
        // then clipped.
        double size = 16.0;
        while (size > 9.0 && bold.width(TIPS[k], size) > W - 24) size -= 0.5;
        bold.draw(c, TIPS[k], 14.0, top + ROW / 2 + 6, size, {0.95, 0.95, 0.95});
    }
    // The trough (u 0.094-0.901, v 0.973-0.989): a light frame round a dark well.
    const int x0 = int(0.09375 * W), x1 = int(std::ceil(0.9013672 * W)), y0 = int(0.97265625 * H),
              y1 = int(std::ceil(0.98925781 * H));
    // Starts are rounded down and ends up, so partly covered pixels belong to the frame: columns
    // 48 to 461 and rows 498 to 506. The well is inset by two pixels on each side.
    c.rect(x0, y0, x1, y1, {0.8, 0.8, 0.82});
    c.rect(x0 + 2, y0 + 2, x1 - 2, y1 - 2, {0.15, 0.16, 0.2});
    return c.tga();
}

bool pictureMaterial(cOutput& out, const std::string& name, const std::string& comment, const std::string& picture)
{
    // The comment must be a single line, since just its first line gets the comment mark in the
    // material file.
    std::string text = "// " + comment + "\n[material]\n";
    text += "diffuse_r = 1\ndiffuse_g = 1\ndiffuse_b = 1\n";
    // The picture path starts with a slash and is relative to the textures folder:
    // "/menu/logo.tga" names the file written as "textures/menu/logo.tga". White diffuse leaves
    // its colours unchanged.
    text += "shader = menupicture\nnTexture = 1\ntexture_0_filename = " + picture + "\n";
    return out.write("ini/material/" + name + ".ini", text);
}

bool screenMaterial(cOutput& out, const std::string& name, const std::string& comment, tColour c)
{
    std::string text = "// " + comment + "\n[material]\n";
    text += "diffuse_r = " + number(c.r) + "\n";
    text += "diffuse_g = " + number(c.g) + "\n";
    text += "diffuse_b = " + number(c.b) + "\n";
    // With no texture the whole look comes from the diffuse colour, which the menuscreen shader
    // outputs as it is.
    text += "nTexture = 0\nshader = menuscreen\n";
    return out.write("ini/material/" + name + ".ini", text);
}

} // namespace

bool generateRacingMenu(cOutput& out, const std::string& fontFolder)
{
    // Results are gathered with &=, which still runs the right-hand side after a failure, so one
    // failed write doesn't stop the others but makes the function return false.
    bool ok = out.write("shaders/menuscreen.shader", SCREEN_SHADER);
    ok &= out.write("shaders/menupicture.shader", PICTURE_SHADER);
    const cFont bold(fontFolder + "/DejaVuSans-Bold.ttf"), plain(fontFolder + "/DejaVuSans.ttf");
    // Missing fonts make the run fail, yet the pictures are still written, without their words,
    // because cFont draws nothing when it isn't loaded.
    if (!bold.ok() || !plain.ok()) {
        std::fprintf(stderr, "datagen: no DejaVu Sans in %s for the racing menu's pictures\n", fontFolder.c_str());
        ok = false;
    }
    ok &= out.write("textures/menu/logo.tga", logoPicture(bold, plain));
    const tCanvas loading = loadingPicture();
    ok &= out.write("textures/menu/loading_race.tga", loading.tga());
    ok &= out.write("textures/menu/copyright_info.tga", noticePicture(bold, plain));
    ok &= out.write("textures/menu/loading_elems.tga", elementsPicture(bold));
    ok &=
        pictureMaterial(out, "logo", "The logo shown when the game starts: the title on deep blue.", "/menu/logo.tga");
    ok &= pictureMaterial(out, "custom/loading_race", "The loading screens' background: a road under an evening sky.",
                          "/menu/loading_race.tga");
    ok &= pictureMaterial(out, "custom/copyright_info", "The game loading screen: the title and the content notice.",
                          "/menu/copyright_info.tga");
    ok &= pictureMaterial(out, "custom/loading_elems", "The loading screens' progress trough and tip strips.",
                          "/menu/loading_elems.tga");
    ok &= screenMaterial(out, "performance_test_failed",
                         "The notice that the machine is too slow for the chosen graphics: dark red.",
                         {0.45, 0.06, 0.05});
    ok &= screenMaterial(out, "custom/ending", "The picture after the last campaign race: gold.", {0.75, 0.6, 0.2});
    ok &= screenMaterial(out, "custom/loading_elems_scroll", "The loading screens' progress bar: green.",
                         {0.2, 0.75, 0.25});
    // File and material names count from 01 to 16, while flamePicture counts its frames from 0.
    for (int i = 1; i <= 16; ++i) {
        char name[64];
        std::snprintf(name, sizeof(name), "custom/animflame_tiled_loading_frame_%02d", i);
        char picture[64];
        // Kept without a leading slash because it is used twice: after "textures/" for the file
        // and after "/" for the material's reference.
        std::snprintf(picture, sizeof(picture), "menu/flame_%02d.tga", i);
        ok &= out.write(std::string("textures/") + picture, flamePicture(loading, i - 1));
        ok &=
            pictureMaterial(out, name, "One frame of the loading screens' burning flame.", std::string("/") + picture);
    }
    return ok;
}

} // namespace datagen
