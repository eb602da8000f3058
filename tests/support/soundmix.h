#pragma once

// Reading the mix a program writes to disk with the disk sound output:
// stereo 32-bit floats at 48 kHz, appended as the program plays.

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

constexpr size_t MIX_FRAME_BYTES = 2 * sizeof(float);
constexpr size_t MIX_RATE = 48000;

// A program's environment with its sound written to `mixFile` by the disk
// sound output instead of played.
inline std::vector<std::string> withMixFile(std::vector<std::string> environment, const std::string& mixFile)
{
    environment.push_back("SDL_AUDIODRIVER=disk");
    environment.push_back("SDL_DISKAUDIOFILE=" + mixFile);
    return environment;
}

// Seconds of mix the program has written so far.
inline double mixSeconds(const std::string& file)
{
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    return error ? 0.0 : double(size) / double(MIX_FRAME_BYTES * MIX_RATE);
}

// How much of a block's energy lies at one frequency (Goertzel), 0 to 1.
inline double toneShare(const std::string& mix, size_t firstFrame, size_t frames, double frequency)
{
    const double k = 2.0 * std::cos(2.0 * M_PI * frequency / double(MIX_RATE));
    double s1 = 0.0, s2 = 0.0, energy = 0.0;
    for (size_t i = 0; i < frames; ++i) {
        float left, right;
        std::memcpy(&left, mix.data() + (firstFrame + i) * MIX_FRAME_BYTES, sizeof left);
        std::memcpy(&right, mix.data() + (firstFrame + i) * MIX_FRAME_BYTES + sizeof left, sizeof right);
        const double v = 0.5 * (double(left) + double(right));
        const double s = v + k * s1 - s2;
        s2 = s1;
        s1 = s;
        energy += v * v;
    }
    const double power = s1 * s1 + s2 * s2 - k * s1 * s2;
    return energy > 0.0 ? power / (energy * double(frames) / 2.0) : 0.0;
}

// The frequency between low and high (in steps of `step` Hz) that holds the
// most of a block's energy: the pitch of a steady note, or of one of its
// harmonics (a note resampled higher moves every harmonic by one ratio).
inline double strongestTone(const std::string& mix, size_t firstFrame, size_t frames, double low, double high,
                            double step = 0.5)
{
    double best = 0.0, bestShare = -1.0;
    for (double f = low; f <= high; f += step) {
        const double share = toneShare(mix, firstFrame, frames, f);
        if (share > bestShare) bestShare = share, best = f;
    }
    return best;
}

// The times (seconds) at which a tone of the first frequency is followed
// within a quarter of a second by one of the second: the games' two-note cues.
// A cue that sounds over a loud mix (the whole field's engines at the start)
// keeps less of each block's energy in its notes: the shares say how much
// each note needs.
inline std::vector<double> twoNoteCues(const std::string& mix, double first, double second, double firstShare = 0.3,
                                       double secondShare = 0.3)
{
    constexpr size_t BLOCK = MIX_RATE / 50;
    const size_t blocks = mix.size() / MIX_FRAME_BYTES / BLOCK;
    std::vector<double> found;
    for (size_t b = 0; b < blocks; ++b) {
        if (toneShare(mix, b * BLOCK, BLOCK, first) < firstShare) continue;
        for (size_t c = b + 1; c < blocks && c <= b + 13; ++c)
            if (toneShare(mix, c * BLOCK, BLOCK, second) >= secondShare) {
                found.push_back(double(b * BLOCK) / double(MIX_RATE));
                b = c + 25; // one cue, however many blocks it holds
                break;
            }
    }
    return found;
}
