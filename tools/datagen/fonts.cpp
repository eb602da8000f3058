// Screen fonts rasterised from DejaVu (fonts-dejavu-core) with stb_truetype:
// per font a glyph sheet (a white TGA whose alpha is the coverage), its text
// material and the font description the font manager reads. One text unit
// is the font's line height, or a line is as many units as its design says;
// each character's quad is its advance wide (plus a margin for overhangs) and
// centred on its advance, as texts lay them out.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "truetype.h"

#include "output.h"
#include "parts.h"

namespace datagen {
namespace {

// Turns a table of font designs into three files a row that must agree with one another: an XML
// list of character quads, a glyph sheet and a material naming that sheet. Glyph cells are laid
// out first, which settles the sheet's height. Only then can the bitmaps be rasterised into it and
// the texture coordinates, which are fractions of that height, be written. The row's name ties the
// three files together, as it forms their paths and the material name inside the XML.
struct tFontDesign {
    const char* name;  // "fonts/<name>.xml", material "font/<name>"
    const char* file;  // in the DejaVu folder
    float pixelHeight; // of the rasterised line
    const char* description;
    const char* shader;     // of its material, or null for the default
    float lineUnits = 1.0f; // text units a line is tall
};

// Several rows rasterise the same DejaVu file under different names. A name must stay unique,
// because two rows sharing one would write to the same three paths.
const tFontDesign FONTS[] = {
    {"dejavu_sans", "DejaVuSans.ttf", 40.0f, "menu and HUD texts and the profiler timeline's", nullptr},
    {"basic", "DejaVuSans-Bold.ttf", 40.0f, "the race HUD's labels, drawn in the colour of each label's material",
     "hud"},
    {"dejavu_sans_bold", "DejaVuSans-Bold.ttf", 48.0f, "titles, positions and the countdown", nullptr},
    {"dejavu_mono", "DejaVuSansMono-Bold.ttf", 40.0f, "lap times and speeds, every character equally wide", nullptr},
    {"Otari-Bold", "DejaVuSans-Bold.ttf", 40.0f, "the castle HUD's labels", "hud"},
    {"Otari-Bold_yellow", "DejaVuSans-Bold.ttf", 40.0f, "the castle HUD's score, coloured by the text", "hud"},
    {"Otari-Bold_simple", "DejaVuSans-Bold.ttf", 40.0f, "the castle achievement banner's name line, the HUD's win statistics and questions", "hud"},
    {"Otari-Bold_menu", "DejaVuSans-Bold.ttf", 60.0f, "the castle menu's captions and page texts", "menutext", 60.0f},
    {"EditorTahoma", "DejaVuSans.ttf", 40.0f, "the level editor's right-panel texts", "hud"},
};

constexpr int SHEET_WIDTH = 512;
// Pixels kept free on both sides of a glyph's advance and once below its line, so neighbouring
// cells do not touch.
constexpr int PAD = 2;
// Both ends are included: the 95 printable ASCII characters from the space to the tilde.
constexpr int FIRST = 32, LAST = 126;

// Expects width * height coverage values, row by row from the top. The colour is white throughout,
// so only the alpha carries the letter shapes.
std::string tga(int width, int height, const std::vector<uint8_t>& alpha)
{
    std::string out = tgaHeader(width, height, true);
    auto u8 = [&](int v) { out.push_back(char(uint8_t(v))); };
    for (uint8_t a : alpha) u8(255), u8(255), u8(255), u8(a);
    return out;
}

bool makeFont(cOutput& out, const tFontDesign& font, const std::string& folder)
{
    const std::string path = folder + "/" + font.file;
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> ttf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    stbtt_fontinfo info;
    // A file that cannot be opened reads as an empty vector, so that is tested before stb_truetype
    // looks at the data. The info keeps pointing into ttf, which therefore has to live until the
    // last glyph is drawn.
    if (ttf.empty() || !stbtt_InitFont(&info, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0))) {
        std::fprintf(stderr, "datagen: cannot read the font %s (fonts-dejavu-core)\n", path.c_str());
        return false;
    }
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    const float scale = stbtt_ScaleForPixelHeight(&info, font.pixelHeight);
    // The descent is negative below the baseline, hence the minus sign in the next step. Both
    // parts are rounded up, so a 40 pixel line takes 40 or 41 rows and its cell 42 or 43 with the
    // padding.
    const int baseline = int(std::ceil(ascent * scale));
    const int cellHeight = baseline + int(std::ceil(-descent * scale)) + PAD;

    struct tGlyph {
        int code, x, y, width, advance;
    };
    std::vector<tGlyph> glyphs;
    int x = 0, y = 0;
    for (int code = FIRST; code <= LAST; ++code) {
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&info, code, &advance, &bearing);
        const int advancePx = int(std::lround(advance * scale));
        const int width = advancePx + 2 * PAD;
        // A cell is never split over two rows: at x = 490 a 26 pixel cell would end at 516, past
        // 512, so it starts the next row at x = 0.
        if (x + width > SHEET_WIDTH) x = 0, y += cellHeight;
        glyphs.push_back({code, x, y, width, advancePx});
        x += width;
    }
    // The height is the next power of two that holds the last row: three rows of 43 pixels need
    // 129 and get 256.
    int height = 1;
    while (height < y + cellHeight) height *= 2;

    std::vector<uint8_t> alpha(size_t(SHEET_WIDTH) * height, 0);
    for (const tGlyph& g : glyphs) {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        stbtt_GetCodepointBitmapBox(&info, g.code, scale, scale, &x0, &y0, &x1, &y1);
        const int w = x1 - x0, h = y1 - y0;
        // The space has no bitmap. It is skipped here but keeps its cell and its XML entry, so it
        // still advances the text.
        if (w <= 0 || h <= 0) continue;
        std::vector<uint8_t> bitmap(size_t(w) * h);
        stbtt_MakeCodepointBitmap(&info, bitmap.data(), w, h, w, scale, scale, g.code);
        for (int row = 0; row < h; ++row)
            for (int column = 0; column < w; ++column) {
                // The bitmap box is relative to the pen on the baseline, with y0 negative above
                // it. PAD moves the pen inside the cell, leaving equal margins around the advance.
                const int px = g.x + PAD + x0 + column, py = g.y + baseline + y0 + row;
                // What overhangs the cell (a wide italic stroke) is cut off.
                if (px < g.x || px >= g.x + g.width || py < g.y || py >= g.y + cellHeight) continue;
                alpha[size_t(py) * SHEET_WIDTH + px] = bitmap[size_t(row) * w + column];
            }
    }

    // Sheet pixels in one text unit. With a 43 pixel cell and one unit a line, an advance of 20
    // pixels becomes 0.465 units and its 24 pixel quad 0.558.
    const double unit = cellHeight / double(font.lineUnits);
    const std::string units =
        font.lineUnits == 1.0f ? std::string("one unit is a line") : "a line is " + number(font.lineUnits) + " units";
    std::string xml = "<?xml version=\"1.0\"?>\n<!-- " + std::string(font.file) + " at " + number(font.pixelHeight) +
                      " pixels, for " + font.description + "; " + units + ". -->\n<font version=\"1.1\" " +
                      "materialName=\"font/" + font.name + "\" fixSize=\"0\">\n";
    for (const tGlyph& g : glyphs) {
        xml += "\t<char ccode=\"" + std::to_string(g.code) + "\" objectName=\"c" + std::to_string(g.code) +
               "\" posX=\"" + number(double(g.x) / SHEET_WIDTH) + "\" posY=\"" + number(double(g.y) / height) +
               "\" uvSizeX=\"" + number(double(g.width) / SHEET_WIDTH) + "\" uvSizeY=\"" +
               number(double(cellHeight) / height) + "\" sizeX=\"" + number(g.width / unit) + "\" sizeY=\"" +
               number(font.lineUnits) + "\" advanceX=\"" + number(g.advance / unit) + "\" offsetX=\"0\"/>\n";
    }
    xml += "</font>\n";

    bool ok = out.write(std::string("fonts/") + font.name + ".xml", xml);
    ok &= out.write(std::string("textures/font/") + font.name + ".tga", tga(SHEET_WIDTH, height, alpha));
    ok &= out.write(std::string("ini/material/font/") + font.name + ".ini",
                    std::string("// The glyph sheet of the font ") + font.name + " (" + font.file +
                        "), drawn as screen text.\n[material]\n" +
                        (font.shader ? std::string("shader = ") + font.shader + "\n" : std::string()) +
                        "renderState = TEXT_2D\nnTexture = 1\n"
                        "texture_0_filename = /font/" +
                        font.name + ".tga\ntexture_0_addressmode = clamp\n");
    return ok;
}

} // namespace

bool generateFonts(cOutput& out, const std::string& fontFolder)
{
    bool ok = true;
    // The &= does not short-circuit, so a font that fails leaves the rest to be made and still
    // turns the result false.
    for (const tFontDesign& font : FONTS) ok &= makeFont(out, font, fontFolder);
    return ok;
}

} // namespace datagen
