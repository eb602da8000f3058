// The castle HUD's words: each dialog button with its caption burnt into its
// picture (a normal and a highlighted one), the lose reasons, and the
// tutorial's message boxes, parchment with the message's lines in ink
// (DejaVu Sans Bold). The HUD level "levels/hud/hud.klf" places them.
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

struct tRgb {
    uint8_t r, g, b;
};

// The HUD's own colours (castlehud.cpp): parchment, ink, the dark button and the gold highlight.
constexpr tRgb PARCHMENT{222, 199, 140}, INK{61, 23, 3}, BUTTON{102, 51, 20}, GOLD{235, 214, 64};

class cCanvas {
public:
    cCanvas(int w, int h, tRgb paper) : width(w), height(h), pixels(size_t(w) * h, paper) {}

    // One line of text centred on x at the baseline; returns false when it
    // does not fit the picture's width.
    bool line(const stbtt_fontinfo& font, float pixelHeight, const std::string& text, int centreX, int baseline,
              tRgb ink)
    {
        const float scale = stbtt_ScaleForPixelHeight(&font, pixelHeight);
        const int w = textWidth(font, scale, text);
        int x = centreX - w / 2;
        if (x < 0 || x + w > width) return false;
        for (char c : text) {
            int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            stbtt_GetCodepointBitmapBox(&font, c, scale, scale, &x0, &y0, &x1, &y1);
            const int gw = x1 - x0, gh = y1 - y0;
            if (gw > 0 && gh > 0) {
                std::vector<uint8_t> glyph(size_t(gw) * gh);
                stbtt_MakeCodepointBitmap(&font, glyph.data(), gw, gh, gw, scale, scale, c);
                for (int row = 0; row < gh; ++row)
                    for (int column = 0; column < gw; ++column) {
                        const int px = x + x0 + column, py = baseline + y0 + row;
                        if (px < 0 || px >= width || py < 0 || py >= height) continue;
                        blend(pixels[size_t(py) * width + px], ink, glyph[size_t(row) * gw + column]);
                    }
            }
            int advance = 0, bearing = 0;
            stbtt_GetCodepointHMetrics(&font, c, &advance, &bearing);
            x += int(std::lround(advance * scale));
        }
        return true;
    }

    // An uncompressed true-colour TGA, first row at the top, opaque.
    std::string tga() const
    {
        std::string out = tgaHeader(width, height, true);
        auto u8 = [&](int v) { out.push_back(char(uint8_t(v))); };
        for (const tRgb& p : pixels) u8(p.b), u8(p.g), u8(p.r), u8(255);
        return out;
    }

    static int textWidth(const stbtt_fontinfo& font, float scale, const std::string& text)
    {
        int w = 0;
        for (char c : text) {
            int advance = 0, bearing = 0;
            stbtt_GetCodepointHMetrics(&font, c, &advance, &bearing);
            w += int(std::lround(advance * scale));
        }
        return w;
    }

    const int width, height;

private:
    static void blend(tRgb& under, tRgb over, uint8_t alpha)
    {
        auto mix = [alpha](uint8_t a, uint8_t b) { return uint8_t((a * (255 - alpha) + b * alpha + 127) / 255); };
        under = {mix(under.r, over.r), mix(under.g, over.g), mix(under.b, over.b)};
    }

    std::vector<tRgb> pixels;
};

// A quad of half size w x h facing the castle camera, the whole picture on it.
std::string quad(const std::string& material, double w, double h)
{
    const double corners[4][2] = {{-w, -h}, {w, -h}, {-w, h}, {w, h}};
    const double uv[4][2] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
    return quadMeshKmf("", material, corners, uv) + "</object>\n";
}

bool writePicture(cOutput& out, const std::string& name, const std::string& what, const cCanvas& canvas, double w,
                  double h)
{
    const std::string path = "castlehud/captions/" + name;
    bool ok = out.write("textures/" + path + ".tga", canvas.tga());
    ok &= out.write("ini/material/" + path + ".ini",
                    "// " + what + "\n[material]\nshader = hud\nrenderState = TEXT_2D\nnTexture = 1\n"
                    "texture_0_filename = /" + path + ".tga\ntexture_0_addressmode = clamp\n");
    ok &= out.write("objects/" + path + ".kmf", quad("/" + path, w, h));
    return ok;
}

struct tCaption {
    const char* name; // the model "castlehud/captions/<name>.kmf"; "<name>_highlighted" for the gold one
    const char* words;
};

// The buttons of the pause, confirm, lose, win and monster-description
// dialogs and the tutorial's OK.
const tCaption BUTTONS[] = {
    {"return_to_game", "Return to game"}, {"retry", "Retry"}, {"back_to_map", "Back to map"},
    {"leave", "Leave"},                   {"back", "Back"},   {"quit_to_menu", "Quit to menu"},
    {"continue", "Continue"},             {"ok", "OK"},
};

// Why a level was lost, in red and blue as the flat pieces were.
const struct {
    const char* name;
    const char* words;
    tRgb paper;
} REASONS[] = {
    {"run_out_of_lives", "You have run out of lives!", {191, 26, 26}},
    {"run_out_of_time", "You have run out of time!", {51, 77, 204}},
};

struct tMessage {
    const char* name; // the message's instance name up to "(" in the HUD level
    std::vector<const char*> lines;
};

// The tutorial's messages, in the order it shows them.
const tMessage MESSAGES[] = {
    {"controlInfo",
     {"Welcome to the castle lands!", "Move with the arrow keys, or hold the left", "mouse button and steer.",
      "Hold Space and move to cut a line into", "the land. Esc pauses the game."}},
    {"greetingsSir", {"Greetings, Sir!", "I shall teach you how to win back", "the land, one castle at a time."}},
    {"greetingsLady", {"Greetings, my Lady!", "I shall teach you how to win back", "the land, one castle at a time."}},
    {"moving", {"First, walk along the edge of the land", "with the arrow keys."}},
    {"conquering",
     {"Hold Space and walk into the land:", "you draw a line behind you.", "Close it on the edge to conquer",
      "the land you cut off. Follow the", "blinking line."}},
    {"waterAndSwamp", {"Water and swamp slow you down:", "walk round them where you can."}},
    {"firstLandConquered", {"Well done! That land is yours.", "The more you take, the nearer the win."}},
    {"captureTheBadge", {"Cut off the flag to capture it."}},
    {"firstBadgeCaptured", {"The flag is yours! Every flag", "you capture earns points."}},
    {"aimOfTheGame", {"Conquer the share of the land the level", "asks for to win it. Mind your lives."}},
    {"dragonIntroduction", {"A dragon! If it touches your line,", "you lose a life."}},
    {"killADragon", {"Cut the dragon off from the land", "to capture it. Follow the line."}},
    {"dragonKilled", {"The dragon is captured!"}},
    {"towerIntroduction",
     {"Towers shoot at you while you draw.", "Stay out of their reach, or take", "them in a capture."}},
    {"catapultIntroduction", {"Capture the catapult: it will", "destroy the tower for you."}},
    {"towerDestroyed", {"The tower has fallen!"}},
    {"powerupIntroduction", {"Power-ups help you for a while:", "capture the one that appears."}},
    {"powerupCaptured", {"A power-up! Now take the last flag."}},
    {"lastBadgeToCapture", {"Capture the last flag to finish", "the tutorial."}},
    {"completed", {"You have finished the tutorial.", "The castles wait for you!"}},
};

} // namespace

bool generateCastleCaptions(cOutput& out, const std::string& fontFolder)
{
    const std::string path = fontFolder + "/DejaVuSans-Bold.ttf";
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> ttf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    stbtt_fontinfo font;
    if (ttf.empty() || !stbtt_InitFont(&font, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0))) {
        std::fprintf(stderr, "datagen: cannot read the font %s (fonts-dejavu-core)\n", path.c_str());
        return false;
    }
    bool ok = true;
    auto fits = [&](bool drawn, const std::string& name) {
        if (!drawn) std::fprintf(stderr, "datagen: the words of %s do not fit their picture\n", name.c_str());
        return drawn;
    };
    // A button is 220 x 44 units (castlehud.cpp); its picture 256 x 64.
    for (const tCaption& c : BUTTONS)
        for (bool highlighted : {false, true}) {
            cCanvas canvas(256, 64, highlighted ? GOLD : BUTTON);
            ok &= fits(canvas.line(font, 28.0f, c.words, 128, 42, highlighted ? INK : PARCHMENT), c.name);
            ok &= writePicture(out, std::string(c.name) + (highlighted ? "_highlighted" : ""),
                               std::string("A dialog button: \"") + c.words + "\"" +
                                   (highlighted ? ", highlighted." : "."),
                               canvas, 110, 22);
        }
    for (const auto& r : REASONS) {
        cCanvas canvas(256, 32, r.paper);
        ok &= fits(canvas.line(font, 20.0f, r.words, 128, 23, {255, 255, 255}), r.name);
        ok &= writePicture(out, r.name, std::string("A lost level's reason: \"") + r.words + "\".", canvas, 120, 16);
    }
    // A message box is 512 x 256 units, one unit a pixel of its picture.
    for (const tMessage& m : MESSAGES) {
        cCanvas canvas(512, 256, PARCHMENT);
        const int spacing = 32, first = 128 - int(m.lines.size() - 1) * spacing / 2 + 8;
        for (size_t i = 0; i < m.lines.size(); ++i)
            ok &= fits(canvas.line(font, 23.0f, m.lines[i], 256, first + int(i) * spacing, INK), m.name);
        ok &= writePicture(out, std::string("tutorial_") + m.name,
                           std::string("The tutorial's message \"") + m.name + "\".", canvas, 256, 128);
    }
    return ok;
}

} // namespace datagen
