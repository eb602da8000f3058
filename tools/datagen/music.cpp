// Short music for the racing game and the castle games, synthesised and
// encoded as Ogg Vorbis with libvorbisenc: a few bars of bass, chords and an
// arpeggio per title, made to loop through the playlist. The stream serial and the input are
// fixed, so the same library makes the same bytes.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <vorbis/vorbisenc.h>

#include "output.h"
#include "parts.h"

namespace datagen {
namespace {

constexpr int RATE = 22050;

struct tTitle {
    const char* name; // "<name>.ogg" under the data folder
    double bpm;
    int rootSemitones[4]; // the chords' roots, one a bar, from A2
    bool minor;
    int bars = 8; // the four chords twice
};

const tTitle TITLES[] = {
    // The racing game's eight titles, under the names its menu and races play
    // them by: the menu's own, then the seven of the races' playlist, which
    // the audio page's music list offers as well.
    {"sound/menu", 96, {0, 5, 7, 3}, false},
    {"sound/002", 132, {0, -4, 3, -2}, true},
    {"sound/003", 144, {0, 3, 5, 7}, true},
    {"sound/004", 138, {0, -2, -5, -7}, true},
    {"sound/005", 126, {0, 5, 3, 7}, false},
    {"sound/006", 150, {0, -3, -5, 2}, true},
    {"sound/007", 120, {0, 7, 5, 2}, false},
    {"sound/008", 156, {0, 1, -2, 3}, true},
    // The castle games: two titles a land, the zombie mode, the third
    // game's three, and the short win and lose tunes.
    {"music/Greemland1", 104, {0, 5, 7, 5}, false},
    {"music/Greemland2", 112, {0, -3, 5, 7}, false},
    {"music/Rudozeri1", 120, {0, -2, -4, -5}, true},
    {"music/Rudozeri2", 126, {0, 3, -2, 5}, true},
    {"music/Rurevodiv1", 92, {0, 1, -4, -5}, true},
    {"music/Rurevodiv2", 100, {0, -5, 1, 3}, true},
    {"music/ZombieMode", 138, {0, 1, 0, -1}, true},
    {"music/game1", 116, {0, 7, 9, 5}, false},
    {"music/game2", 124, {0, -4, -7, -5}, true},
    {"music/game3", 132, {0, 2, 5, 7}, false},
    {"music/win", 120, {0, 5, 7, 12}, false, 4},
    {"music/lose", 72, {0, -2, -4, -7}, true, 4},
};

double noteHz(double semitonesFromA2)
{
    return 110.0 * std::pow(2.0, semitonesFromA2 / 12.0);
}

std::vector<float> compose(const tTitle& t)
{
    const double beat = 60.0 / t.bpm;
    const size_t total = size_t(t.bars * 4 * beat * RATE);
    std::vector<float> s(total, 0.0f);
    const int third = t.minor ? 3 : 4;
    for (size_t i = 0; i < total; ++i) {
        const double time = double(i) / RATE;
        const int beatIndex = int(time / beat);
        const int bar = beatIndex / 4;
        const double root = t.rootSemitones[bar % 4];
        const double inBeat = time - beatIndex * beat;
        // Bass on every beat, fading within it.
        double v = 0.35 * std::sin(2.0 * M_PI * noteHz(root - 12) * time) * std::exp(-inBeat * 3.0);
        // The chord, soft and steady.
        for (int step : {0, third, 7}) v += 0.08 * std::sin(2.0 * M_PI * noteHz(root + 12 + step) * time);
        // An arpeggio of eighths over two octaves.
        const int eighth = int(time / (beat / 2));
        const int steps[] = {0, third, 7, 12, 7, third};
        const double inEighth = time - eighth * (beat / 2);
        const double arp = noteHz(root + 24 + steps[eighth % 6]);
        v += 0.12 * (std::sin(2.0 * M_PI * arp * time) > 0 ? 1.0 : -1.0) * std::exp(-inEighth * 8.0);
        // A hi-hat tick on the off-beats, from a fixed noise pattern.
        if (eighth % 2 == 1 && inEighth < 0.03) v += 0.05 * std::sin(double(i) * 2.39996) * (1.0 - inEighth / 0.03);
        s[i] = float(v * 0.8);
    }
    // Ends as it starts, so the playlist's repeat does not click.
    const size_t fade = RATE / 50;
    for (size_t i = 0; i < fade; ++i) s[total - 1 - i] *= float(i) / fade;
    return s;
}

bool encode(const std::vector<float>& samples, std::string& out)
{
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, 1, RATE, 0.1f) != 0) {
        vorbis_info_clear(&info);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "TITLE", "Korvane sample music");
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 0x4B52564E); // a fixed serial: same input, same bytes
    ogg_packet header, commentHeader, codeHeader;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    ogg_page page;
    auto append = [&]() {
        out.append(reinterpret_cast<const char*>(page.header), size_t(page.header_len));
        out.append(reinterpret_cast<const char*>(page.body), size_t(page.body_len));
    };
    while (ogg_stream_flush(&stream, &page)) append();

    constexpr size_t CHUNK = 1024;
    size_t at = 0;
    bool ended = false;
    while (!ended) {
        const size_t n = std::min(CHUNK, samples.size() - at);
        if (n == 0) {
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, int(n));
            for (size_t i = 0; i < n; ++i) buffer[0][i] = samples[at + i];
            vorbis_analysis_wrote(&dsp, int(n));
            at += n;
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page)) {
                    append();
                    if (ogg_page_eos(&page)) ended = true;
                }
            }
        }
    }
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return true;
}

} // namespace

bool generateMusic(cOutput& out)
{
    bool ok = true;
    for (const tTitle& t : TITLES) {
        std::string ogg;
        if (!encode(compose(t), ogg)) {
            std::fprintf(stderr, "datagen: the Vorbis encoder refused the music %s\n", t.name);
            ok = false;
            continue;
        }
        ok &= out.write(std::string(t.name) + ".ogg", ogg);
    }
    return ok;
}

} // namespace datagen
