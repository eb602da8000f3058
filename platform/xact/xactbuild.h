#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Builds our three bank files (README.md) from a project description held in
// code. Indices refer to the lists of the same project.
namespace platform {

struct tXactProjectCategory {
    std::string name;
    int16_t parent = -1;  // a category earlier in the list, -1 for none
    float volume = 1.0f;  // linear gain
};

struct tXactProjectVariable {
    std::string name;
    bool global = false;  // false: every cue has its own value
    bool readOnly = false;
    float initial = 0.0f, minimum = 0.0f, maximum = 1.0f;
};

struct tXactProjectRpcPoint {
    float x = 0.0f;
    float y = 0.0f;
    uint8_t curve = 0;    // segment to the next point: 0 linear, 1 fast, 2 slow, 3 sine/cosine
};
struct tXactProjectRpcCurve {
    uint16_t variable = 0;  // into the variable list
    uint8_t parameter = 0;  // 0 volume (y in decibels), 1 pitch (y in semitones)
    std::vector<tXactProjectRpcPoint> points;
};
struct tXactProjectRpc {
    std::vector<tXactProjectRpcCurve> curves;
};

struct tXactProjectWave {
    std::string name;
    uint8_t channels = 1;
    uint32_t samplesPerSec = 48000;
    uint8_t bitsPerSample = 16;  // 8 (unsigned) or 16 (signed)
    std::string samples;         // interleaved little-endian PCM
    uint32_t loopStart = 0, loopLength = 0; // frames; length 0: the whole wave loops
};

struct tXactProjectTrack {
    uint16_t wave = 0;
    float volume = 0.0f;        // decibels
    uint8_t loopCount = 0;      // extra plays; 255 loops for ever
};
struct tXactProjectSound {
    uint16_t category = 0xFFFF; // 0xFFFF: none
    float volume = 0.0f;        // decibels
    float pitch = 0.0f;         // semitones
    uint8_t priority = 0;
    uint16_t releaseMs = 0;     // fade-out when a cue is stopped with its release
    std::vector<uint16_t> rpcs; // into the RPC list of the global settings
    std::vector<tXactProjectTrack> tracks;
};
struct tXactProjectCue {
    std::string name;
    uint16_t sound = 0;
};

struct tXactProject {
    std::vector<tXactProjectCategory> categories;
    std::vector<tXactProjectVariable> variables;
    std::vector<tXactProjectRpc> rpcs;
    std::string waveBankName = "Wave Bank";
    std::vector<tXactProjectWave> waves;
    std::string soundBankName = "Sound Bank";
    std::vector<tXactProjectSound> sounds;
    std::vector<tXactProjectCue> cues;
};

std::string buildXactGlobalSettings(const tXactProject& project); // ".xgs"
std::string buildXactWaveBank(const tXactProject& project);       // ".xwb"
std::string buildXactSoundBank(const tXactProject& project);      // ".xsb"

} // namespace platform
