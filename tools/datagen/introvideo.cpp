// The racing game's intro video "videos/intro.avi", which the menu plays
// before its logo: a car seen from behind driving down a road under the sky
// as the game's name fades in. The frames are drawn here and encoded by the
// ffmpeg program (MPEG-4 video, PCM sound in AVI), bit-exact, so the same
// generator makes the same file.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "truetype.h"

#include "output.h"
#include "parts.h"

namespace datagen {
namespace {

// Draws 70 frames in memory, 2.8 seconds at 25 a second, and pipes them as raw bytes into an
// ffmpeg process that adds a synthesised sound. The title is rasterised once into a mask before
// the encoder starts; then for each frame the scene is painted, the title blended over it and the
// whole scaled by a fade. ffmpeg writes to a temporary file, which is complete only once the pipe
// is closed; it is then read back, deleted and handed to the output.
constexpr int WIDTH = 640, HEIGHT = 360, FPS = 25, FRAMES = 70;
constexpr double HORIZON = 0.52; // of the height

// Channels run from 0 to 1 and become bytes only in cFrame::bytes.
struct tRgb {
    double r, g, b;
};

tRgb mix(tRgb a, tRgb b, double f)
{
    // Callers rely on this clamp: the grass gradient and the title's fade both pass factors above
    // 1.
    f = std::clamp(f, 0.0, 1.0);
    return {a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f};
}

class cFrame {
public:
    cFrame() : pixels(size_t(WIDTH) * HEIGHT) {}
    // Pixels outside the picture are ignored, so shapes may hang over its edges.
    void set(int x, int y, tRgb c)
    {
        if (x >= 0 && x < WIDTH && y >= 0 && y < HEIGHT) pixels[size_t(y) * WIDTH + x] = c;
    }
    void blend(int x, int y, tRgb c, double alpha)
    {
        if (x >= 0 && x < WIDTH && y >= 0 && y < HEIGHT) {
            tRgb& p = pixels[size_t(y) * WIDTH + x];
            p = mix(p, c, alpha);
        }
    }
    // The right and lower edges are left out after rounding, so two rectangles sharing an edge,
    // such as the car's cabin and body, meet without a gap or an overlap.
    void rect(double x0, double y0, double x1, double y1, tRgb c)
    {
        for (int y = int(std::lround(y0)); y < int(std::lround(y1)); ++y)
            for (int x = int(std::lround(x0)); x < int(std::lround(x1)); ++x) set(x, y, c);
    }
    // Appends to out without clearing it, 640 * 360 * 3 = 691200 bytes a frame, in the red, green,
    // blue order that the encoder's rgb24 input expects.
    void bytes(std::string& out, double brightness) const
    {
        for (const tRgb& p : pixels)
            for (double v : {p.r, p.g, p.b})
                out.push_back(char(uint8_t(std::lround(255.0 * std::clamp(v * brightness, 0.0, 1.0)))));
    }

private:
    std::vector<tRgb> pixels;
};

// The title's letters as a coverage mask, rasterised once.
struct tTitle {
    int width = 0, height = 0;
    // Empty when the font could not be read, which is how rasterise reports failure.
    std::vector<uint8_t> alpha;
};

// Goes over the text twice: once to add up the advances and size the mask, once to draw. Both
// passes must round and space the letters alike, or the drawing would not fit the measured width.
// Each char is taken as a code point, so the text has to be plain ASCII.
tTitle rasterise(const std::string& fontFile, const char* text, float pixelHeight)
{
    tTitle title;
    std::ifstream in(fontFile, std::ios::binary);
    const std::vector<unsigned char> ttf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    stbtt_fontinfo info;
    if (ttf.empty() || !stbtt_InitFont(&info, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0))) return title;
    const float scale = stbtt_ScaleForPixelHeight(&info, pixelHeight);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    const int baseline = int(std::ceil(ascent * scale));
    int pen = 0;
    for (const char* c = text; *c; ++c) {
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&info, *c, &advance, &bearing);
        pen += int(std::lround(advance * scale)) + 6; // a little extra tracking
    }
    title.width = pen;
    title.height = baseline + int(std::ceil(-descent * scale));
    title.alpha.assign(size_t(title.width) * title.height, 0);
    pen = 0;
    for (const char* c = text; *c; ++c) {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        stbtt_GetCodepointBitmapBox(&info, *c, scale, scale, &x0, &y0, &x1, &y1);
        const int w = x1 - x0, h = y1 - y0;
        if (w > 0 && h > 0) {
            std::vector<uint8_t> bitmap(size_t(w) * h);
            stbtt_MakeCodepointBitmap(&info, bitmap.data(), w, h, w, scale, scale, *c);
            for (int row = 0; row < h; ++row)
                for (int column = 0; column < w; ++column) {
                    const int px = pen + x0 + column, py = baseline + y0 + row;
                    // Parts of a letter reaching outside the mask are dropped, which keeps the
                    // index within alpha.
                    if (px >= 0 && px < title.width && py >= 0 && py < title.height)
                        title.alpha[size_t(py) * title.width + px] = bitmap[size_t(row) * w + column];
                }
        }
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&info, *c, &advance, &bearing);
        pen += int(std::lround(advance * scale)) + 6;
    }
    return title;
}

// Paints back to front: sky and ground set every pixel, then the car goes over them. The frame
// number n only moves the lane dashes and rocks the car.
void drawScene(cFrame& frame, int n)
{
    const double horizon = HEIGHT * HORIZON;
    const tRgb zenith{0.2, 0.36, 0.72}, haze{0.76, 0.82, 0.9}, grass{0.3, 0.5, 0.2}, far{0.5, 0.62, 0.45};
    const tRgb tarmac{0.26, 0.26, 0.28}, paint{0.92, 0.92, 0.9};
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x) {
            if (y < horizon) {
                frame.set(x, y, mix(zenith, haze, y / horizon));
                continue;
            }
            // The ground in perspective: depth falls off with the distance below
            // the horizon; the road is 14 m wide, its lines every 6 m.
            const double below = (y - horizon + 0.5) / (HEIGHT - horizon);
            // The half pixel added to below keeps it above zero, so this never divides by zero.
            // The horizon lies at 187.2: row 188 gets a depth of about 266, the bottom row about
            // 2.
            const double depth = 2.0 / below;
            // Half the picture spans depth * 3 metres. At the bottom that is about 6, less than
            // the road's half width of 7, so the grass shows only further up.
            const double across = (x - WIDTH * 0.5) / (WIDTH * 0.5) * depth * 3.0;
            // The frame number shifts the pattern 0.9 m a frame, 22.5 m a second, so a given dash
            // is found at ever smaller depths and runs towards the viewer.
            const double along = depth * 4.0 + n * 0.9;
            tRgb c = mix(far, grass, below * 3.0);
            if (std::fabs(across) < 7.0) {
                c = tarmac;
                // The outer fabs gives the line a width, from 6.22 to 6.58 m, and the inner one
                // mirrors it to both sides.
                const bool edge = std::fabs(std::fabs(across) - 6.4) < 0.18;
                const bool dash = std::fabs(across) < 0.12 && std::fmod(along, 6.0) < 3.0;
                if (edge || dash) c = paint;
            }
            frame.set(x, y, c);
        }
    // The car from behind, rocking a little as it drives.
    const double bob = std::sin(n * 0.7) * 1.5, cx = WIDTH * 0.5, base = HEIGHT * 0.88 + bob;
    const tRgb body{0.78, 0.08, 0.08}, dark{0.45, 0.04, 0.04}, glass{0.1, 0.12, 0.18}, trim{0.07, 0.07, 0.08};
    // Later rectangles cover earlier ones, so the order matters: body and bumper hide the tyres'
    // tops and leave their lowest 14 pixels showing.
    frame.rect(cx - 92, base - 12, cx - 62, base + 14, trim); // tyres
    frame.rect(cx + 62, base - 12, cx + 92, base + 14, trim);
    frame.rect(cx - 100, base - 70, cx + 100, base - 4, body);
    frame.rect(cx - 100, base - 18, cx + 100, base, trim); // bumper
    frame.rect(cx - 70, base - 118, cx + 70, base - 70, dark);
    frame.rect(cx - 60, base - 112, cx + 60, base - 76, glass);
    frame.rect(cx - 92, base - 60, cx - 52, base - 44, {1.0, 0.12, 0.1}); // tail lights
    frame.rect(cx + 52, base - 60, cx + 92, base - 44, {1.0, 0.12, 0.1});
    frame.rect(cx - 26, base - 15, cx + 26, base - 4, {0.92, 0.92, 0.86}); // number plate
}

void drawTitle(cFrame& frame, const tTitle& title, double alpha)
{
    if (alpha <= 0.0) return;
    const int left = (WIDTH - title.width) / 2, top = int(HEIGHT * 0.12);
    // The shadow is finished for the whole title before any letter is drawn; in a single pass a
    // letter's shadow could darken its neighbour.
    for (int y = 0; y < title.height; ++y)
        for (int x = 0; x < title.width; ++x) {
            const double a = title.alpha[size_t(y) * title.width + x] / 255.0 * alpha;
            if (a <= 0.0) continue;
            frame.blend(left + x + 3, top + y + 3, {0.02, 0.03, 0.08}, a * 0.6); // shadow
        }
    for (int y = 0; y < title.height; ++y)
        for (int x = 0; x < title.width; ++x) {
            const double a = title.alpha[size_t(y) * title.width + x] / 255.0 * alpha;
            if (a > 0.0) frame.blend(left + x, top + y, {1.0, 0.97, 0.9}, a);
        }
}

} // namespace

bool generateIntroVideo(cOutput& out, const std::string& fontFolder)
{
    const tTitle title = rasterise(fontFolder + "/DejaVuSans-Bold.ttf", "VYRANT", 96.0f);
    if (title.alpha.empty()) {
        std::fprintf(stderr, "datagen: cannot read the intro's font in %s\n", fontFolder.c_str());
        return false;
    }
    // The process id keeps two generators working in the same folder from writing to one file.
    const std::string temporary = out.rootFolder() + "/.intro." + std::to_string(getpid()) + ".avi";
    // The sound: an engine note that climbs as the car pulls away, under a
    // soft chord; made by ffmpeg's expression source, as long as the picture.
    const std::string sound =
        "aevalsrc='0.2*sin(2*PI*(70+40*t)*t)*(0.6+0.4*sin(2*PI*3*t))+0.06*sin(2*PI*220*t)+0.05*sin(2*PI*277*t)'"
        ":s=22050:d=" +
        std::to_string(double(FRAMES) / FPS);
    // Raw video has no header, so size, rate and pixel format are told here and must match what
    // cFrame::bytes produces.
    const std::string command = "ffmpeg -hide_banner -loglevel error -y -f rawvideo -pix_fmt rgb24 -s " +
                                std::to_string(WIDTH) + "x" + std::to_string(HEIGHT) + " -r " + std::to_string(FPS) +
                                " -i - -f lavfi -i \"" + sound +
                                "\" -shortest -c:v mpeg4 -q:v 3 -pix_fmt yuv420p -c:a pcm_s16le"
                                " -fflags +bitexact -flags +bitexact -map_metadata -1 '" +
                                temporary + "'";
    // popen starts a shell, so it succeeds even where ffmpeg is not installed; that shows up only
    // in the status from pclose.
    FILE* encoder = popen(command.c_str(), "w");
    if (!encoder) {
        std::fprintf(stderr, "datagen: cannot start ffmpeg for the intro video\n");
        return false;
    }
    bool written = true;
    std::string bytes;
    for (int n = 0; n < FRAMES && written; ++n) {
        cFrame frame;
        drawScene(frame, n);
        // The title starts to appear after frame 12, is half there at frame 21 and full at frame
        // 30.
        drawTitle(frame, title, (n - 12) / 18.0);
        // In from black over the first third of a second, out over the last.
        const double brightness = std::min({1.0, n / 8.0, (FRAMES - 1 - n) / 8.0});
        bytes.clear();
        frame.bytes(bytes, brightness);
        written = std::fwrite(bytes.data(), 1, bytes.size(), encoder) == bytes.size();
    }
    // Waits for ffmpeg to end, so the file must not be read before this.
    const int status = pclose(encoder);
    std::ifstream in(temporary, std::ios::binary);
    const std::string video((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Removed before the checks below, so a failed run leaves no temporary file either.
    std::remove(temporary.c_str());
    if (!written || status != 0 || video.empty()) {
        std::fprintf(stderr, "datagen: ffmpeg could not encode the intro video (is the ffmpeg package installed?)\n");
        return false;
    }
    return out.write("videos/intro.avi", video);
}

} // namespace datagen
