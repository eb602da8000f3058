#pragma once
// Sound synthesis shared by the generator's sound banks: noise, filters,
// bursts, hisses and melodies as samples in -1..1 at RATE, their 16-bit PCM
// and WAV forms, and the bank writer that turns a list of cues into the
// project text and the three banks.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "output.h"

namespace datagen {

constexpr uint32_t RATE = 22050;

using tSamples = std::vector<double>;

// The engine's own generator (state x 214013 + 2531011), seeded per sound,
// so that every run makes the same noise.
class cNoise {
public:
    explicit cNoise(uint32_t seed) : state(seed) {}
    double next() // -1 .. 1
    {
        state = state * 214013u + 2531011u;
        return double((state >> 16) & 0x7FFF) / 16383.5 - 1.0;
    }

private:
    uint32_t state;
};

struct tNote {
    double hz, seconds;
};

size_t frames(double seconds);
void lowPass(tSamples& s, double hz);
void highPass(tSamples& s, double hz);
// The end of a loop is blended into its start, so it wraps without a click.
void makeLoop(tSamples& s, size_t fade);
// Engine hum at f0 with its harmonics; one second, looping.
tSamples engine(double f0, double brightness, double roughness, uint32_t seed);
// Filtered noise decaying over `decay` seconds with a low thump under it.
tSamples burst(double seconds, double decay, double corner, double thumpHz, double thump, uint32_t seed);
// A looping band of noise with an optional whine.
tSamples hiss(double low, double high, double whineHz, double whine, double wobbleHz, uint32_t seed);
// Notes one after another, sine or square; 0 Hz is a rest.
tSamples melody(const std::vector<tNote>& notes, bool square);
// Peak at `peak` of full scale, as signed 16-bit little-endian frames.
std::string pcm(const tSamples& s, double peak = 0.8);
std::string wav(const std::string& samples);

// The RPC presets every bank carries.
enum tRpc : uint16_t { CUE_VOLUME, CUE_PITCH, DISTANCE, ENGINE_RPM, ENGINE_ON_LOAD, ENGINE_OFF_LOAD };

struct tCue {
    std::string name;
    tSamples samples;
    bool loop;
    float volume; // decibels
    std::vector<uint16_t> rpcs;
    uint16_t releaseMs;
};

// "sound/<waveFolder><cue>.wav" for every cue, the project "sound/<bank>.xap"
// and the banks "sound/<bank>.xgs", ".xwb" and ".xsb".
bool writeSoundBank(cOutput& out, const std::string& bank, const std::string& waveFolder,
                    const std::vector<tCue>& list);

} // namespace datagen
