// The castle game's moving texts: one model each for the capture points and
// the combo bonus, whose frame animation steps through a sheet of the numbers
// "+<points>" at every difficulty, and the label of each kind of gain, its
// words on one quad (DejaVu Sans Bold).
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

constexpr int CELL_WIDTH = 128, CELL_HEIGHT = 32;
constexpr float PIXEL_HEIGHT = 28.0f;
// A label's texture and its letters' height; it is drawn, as the numbers are,
// at 0.75 level units a pixel.
constexpr int LABEL_WIDTH = 256, LABEL_HEIGHT = 32;
constexpr float LABEL_PIXEL_HEIGHT = 20.0f;
constexpr double HALF_UNITS = 0.375;

struct tLabel {
    const char* name; // "Common/texts/<name>": model, material and texture
    const char* words;
};

// The labels of the gains, by the moving-text type that loads them.
const tLabel LABELS[] = {
    {"textComboBonus2x", "Combo x2"},
    {"textComboBonus3x", "Combo x3"},
    {"textComboBonus4x", "Combo x4"},
    {"textComboBonus5x", "Combo x5"},
    {"textPowerupCaptured", "Power-up!"},
    {"textCatapultCaptured", "Catapult!"},
    {"textDragonCaptured", "Dragon captured!"},
    {"textTurretDestroyed", "Tower destroyed!"},
    {"textTurretCaptured", "Tower captured!"},
    {"textLomratCaptured", "Lomrat captured!"},
    {"textBloodbatCaptured", "Blood bat captured!"},
    {"textBallistaCaptured", "Ballista captured!"},
    {"textBallistaDestroyed", "Ballista destroyed!"},
    {"textBatcaveCaptured", "Bat cave captured!"},
    {"textGateKeyCaptured", "Key captured!"},
    {"textMagicOrbDestroyed", "Magic orb destroyed!"},
    {"textOgreCaptured", "Ogre captured!"},
};
// Points of each difficulty against the plain points.
const double FACTORS[4] = {1.0, 1.5, 2.0, 3.0};

struct tSheet {
    const char* name; // "Common/texts/<name>": model, material and texture
    const char* description;
    std::vector<int> points; // per frame; 0 leaves the frame empty
};

// Capture numbers: frame difficulty + 0 for the 1000-point gains, + 4 for
// 500, + 8 for 2000, + 20 for 4000 (12-19 are not shown by any gain).
std::vector<int> capturePoints()
{
    std::vector<int> points(24, 0);
    const int families[][2] = {{0, 1000}, {4, 500}, {8, 2000}, {20, 4000}};
    for (const auto& f : families)
        for (int d = 0; d < 4; ++d) points[size_t(f[0] + d)] = int(std::lround(f[1] * FACTORS[d]));
    return points;
}

// Combo numbers: frame 2 x (difficulty + 4 x (level / 2)) + level % 2 for the
// bonuses 1000, 1500, 2000 and 2500 of levels 0-3.
std::vector<int> comboPoints()
{
    std::vector<int> points(16, 0);
    for (int level = 0; level < 4; ++level)
        for (int d = 0; d < 4; ++d)
            points[size_t(2 * (d + 4 * (level / 2)) + level % 2)] = int(std::lround((1000 + 500 * level) * FACTORS[d]));
    return points;
}

std::string tga(int width, int height, const std::vector<uint8_t>& alpha)
{
    std::string out = tgaHeader(width, height, true);
    auto u8 = [&](int v) { out.push_back(char(uint8_t(v))); };
    for (uint8_t a : alpha) u8(64), u8(215), u8(255), u8(a); // gold
    return out;
}

// The text centred in its cell of the sheet.
void drawText(const stbtt_fontinfo& info, float scale, int baseline, const std::string& text, int cellTop,
              std::vector<uint8_t>& alpha, int cellWidth = CELL_WIDTH, int cellHeight = CELL_HEIGHT)
{
    int width = 0;
    for (char c : text) {
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&info, c, &advance, &bearing);
        width += int(std::lround(advance * scale));
    }
    int x = (cellWidth - width) / 2;
    for (char c : text) {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        stbtt_GetCodepointBitmapBox(&info, c, scale, scale, &x0, &y0, &x1, &y1);
        const int w = x1 - x0, h = y1 - y0;
        if (w > 0 && h > 0) {
            std::vector<uint8_t> bitmap(size_t(w) * h);
            stbtt_MakeCodepointBitmap(&info, bitmap.data(), w, h, w, scale, scale, c);
            for (int row = 0; row < h; ++row)
                for (int column = 0; column < w; ++column) {
                    const int px = x + x0 + column, py = baseline + y0 + row;
                    if (px < 0 || px >= cellWidth || py < 0 || py >= cellHeight) continue;
                    alpha[size_t(cellTop + py) * cellWidth + px] = bitmap[size_t(row) * w + column];
                }
        }
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&info, c, &advance, &bearing);
        x += int(std::lround(advance * scale));
    }
}

// A quad of half size w x h showing the texture's rows 0 to cell (of 1), its
// first row at the top.
std::string quad(const char* name, double w, double h, double cell)
{
    const double corners[4][2] = {{-w, -h}, {w, -h}, {-w, h}, {w, h}};
    const double uv[4][2] = {{0, cell}, {1, cell}, {0, 0}, {1, 0}};
    return quadMeshKmf("", std::string("/Common/texts/") + name, corners, uv);
}

// A quad of one cell, its texture offset stepped a cell down each frame.
std::string model(const tSheet& sheet, int sheetHeight)
{
    const double cell = double(CELL_HEIGHT) / sheetHeight;
    std::string out = quad(sheet.name, CELL_WIDTH * HALF_UNITS, CELL_HEIGHT * HALF_UNITS, cell);
    out += "\t<animations>\n\t\t<animation interpolation=\"step\" />\n";
    for (size_t f = 0; f < sheet.points.size(); ++f) {
        out += "\t\t\t<frame time=\"" + number(0.1 * double(f)) + "\">\n";
        out +=
            "\t\t\t\t<translate triangleId=\"0\" u=\"0\" v=\"" + number(cell * double(f)) + "\" />\n\t\t\t</frame>\n";
    }
    out += "\t\t</animation>\n\t</animations>\n</object>\n";
    return out;
}

} // namespace

bool generateCastleScores(cOutput& out, const std::string& fontFolder)
{
    const std::string path = fontFolder + "/DejaVuSans-Bold.ttf";
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> ttf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    stbtt_fontinfo info;
    if (ttf.empty() || !stbtt_InitFont(&info, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0))) {
        std::fprintf(stderr, "datagen: cannot read the font %s (fonts-dejavu-core)\n", path.c_str());
        return false;
    }
    const float scale = stbtt_ScaleForPixelHeight(&info, PIXEL_HEIGHT);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    const int baseline = (CELL_HEIGHT + int(std::lround((ascent + descent) * scale))) / 2;

    const tSheet sheets[] = {
        {"textCaptureScore", "the points of a captured or destroyed object", capturePoints()},
        {"textComboScore", "the bonus of a combo", comboPoints()},
    };
    bool ok = true;
    for (const tSheet& sheet : sheets) {
        int height = 1;
        while (height < CELL_HEIGHT * int(sheet.points.size())) height *= 2;
        std::vector<uint8_t> alpha(size_t(CELL_WIDTH) * height, 0);
        for (size_t f = 0; f < sheet.points.size(); ++f)
            if (sheet.points[f] > 0)
                drawText(info, scale, baseline, "+" + std::to_string(sheet.points[f]), CELL_HEIGHT * int(f), alpha);
        const std::string name = std::string("Common/texts/") + sheet.name;
        ok &= out.write("textures/" + name + ".tga", tga(CELL_WIDTH, height, alpha));
        ok &= out.write("ini/material/" + name + ".ini",
                        std::string("// The castle moving texts' numbers: ") + sheet.description +
                            ", a frame a difficulty.\n[material]\nshader = hud\nrenderState = TEXT_2D\nnTexture = 1\n"
                            "texture_0_filename = /" +
                            name + ".tga\ntexture_0_addressmode = clamp\n");
        ok &= out.write("objects/" + name + ".kmf", model(sheet, height));
    }
    const float labelScale = stbtt_ScaleForPixelHeight(&info, LABEL_PIXEL_HEIGHT);
    const int labelBaseline = (LABEL_HEIGHT + int(std::lround((ascent + descent) * labelScale))) / 2;
    for (const tLabel& label : LABELS) {
        std::vector<uint8_t> alpha(size_t(LABEL_WIDTH) * LABEL_HEIGHT, 0);
        drawText(info, labelScale, labelBaseline, label.words, 0, alpha, LABEL_WIDTH, LABEL_HEIGHT);
        const std::string name = std::string("Common/texts/") + label.name;
        ok &= out.write("textures/" + name + ".tga", tga(LABEL_WIDTH, LABEL_HEIGHT, alpha));
        ok &=
            out.write("ini/material/" + name + ".ini",
                      std::string("// A castle moving text's label: \"") + label.words +
                          "\".\n[material]\nshader = hud\nrenderState = TEXT_2D\nnTexture = 1\ntexture_0_filename = /" +
                          name + ".tga\ntexture_0_addressmode = clamp\n");
        ok &= out.write("objects/" + name + ".kmf",
                        quad(label.name, LABEL_WIDTH * HALF_UNITS, LABEL_HEIGHT * HALF_UNITS, 1.0) + "</object>\n");
    }
    return ok;
}

} // namespace datagen
