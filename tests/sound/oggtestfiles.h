/*
 * Encodes a sine tone into an Ogg Vorbis file in memory with libvorbis, and decodes Ogg files on
 * disk back to PCM, which gives tests both an input and a reference to compare with. Both
 * functions return an empty string when the library refuses to start.
 */
#pragma once
#include <vorbis/vorbisenc.h>
#ifndef OV_EXCLUDE_STATIC_CALLBACKS
#define OV_EXCLUDE_STATIC_CALLBACKS
#endif
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace soundtest {

// An Ogg Vorbis file of a sine tone, encoded here so no binary sample lives in
// the repository. Channel c plays the tone at `frequency` x (c + 1).
inline std::string makeOgg(int channels, long rate, double seconds, double frequency = 440.0)
{
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, 0.1f) != 0) {
        vorbis_info_clear(&info);
        return std::string();
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    // The block is built on the dsp state and the dsp state on `info`, so they are set up in this
    // order and cleared in reverse at the end.
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1234);

    std::string out;
    ogg_page page;
    ogg_packet packet;
    auto writePage = [&] {
        out.append(reinterpret_cast<const char*>(page.header), size_t(page.header_len));
        out.append(reinterpret_cast<const char*>(page.body), size_t(page.body_len));
    };
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    // The three header packets must come first, and the flush after them makes the audio start on
    // a new page.
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    while (ogg_stream_flush(&stream, &page)) writePage();

    // Half a second at 22050 gives 11025 frames: ten chunks of 1024 and a last one of 785.
    const long frames = long(seconds * double(rate));
    const long chunk = 1024;
    bool done = false;
    for (long at = 0; !done;) {
        long n = frames - at < chunk ? frames - at : chunk;
        if (n > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, int(n));
            for (long i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] = float(0.5 * std::sin(2.0 * M_PI * frequency * (c + 1) * double(at + i) / double(rate)));
            vorbis_analysis_wrote(&dsp, int(n));
            at += n;
        } else {
            // Writing zero frames tells the encoder that the input has ended, so that it can emit
            // its last blocks and mark the end of the stream.
            vorbis_analysis_wrote(&dsp, 0);
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page)) {
                    writePage();
                    if (ogg_page_eos(&page)) done = true;
                }
            }
        }
        // Ends the loop even if no page with the end mark came out above.
        if (n <= 0 && !done) {
            while (ogg_stream_flush(&stream, &page)) writePage();
            done = true;
        }
    }
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

// The whole 16-bit little-endian PCM of an Ogg file on disk, decoded apart
// from the code under test.
inline std::string decodeOgg(const std::string& path)
{
    OggVorbis_File file;
    if (ov_fopen(path.c_str(), &file) != 0) return std::string();
    std::string pcm;
    char buffer[4096];
    int bitstream = 0;
    for (;;) {
        // Asks for little-endian, 2-byte, signed samples. Zero is the end and a negative value an
        // error; both stop the loop, and what was decoded before is returned.
        long got = ov_read(&file, buffer, int(sizeof(buffer)), 0, 2, 1, &bitstream);
        if (got <= 0) break;
        pcm.append(buffer, size_t(got));
    }
    ov_clear(&file);
    return pcm;
}

} // namespace soundtest
