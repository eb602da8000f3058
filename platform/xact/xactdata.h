#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What the three bank files hold once read (private to the layer).
namespace platform::xactdata {

inline constexpr uint16_t FORMAT_VERSION = 1;
inline constexpr uint8_t VARIABLE_GLOBAL = 1;
inline constexpr uint8_t VARIABLE_READONLY = 2;
inline constexpr uint8_t PARAMETER_VOLUME = 0;
inline constexpr uint8_t PARAMETER_PITCH = 1;
inline constexpr uint8_t CURVE_KINDS = 4;
inline constexpr uint16_t NONE = 0xFFFF;
// What the mixer plays: a bank value or a sum outside these is clamped to them.
// Two octaves either way keep the resampling step, and with it the mix of a
// buffer, bounded; gains past +24 dB only clip.
inline constexpr float MIN_PITCH = -24.0f; // semitones
inline constexpr float MAX_PITCH = 24.0f;
inline constexpr float MIN_VOLUME_DB = -96.0f;
inline constexpr float MAX_VOLUME_DB = 24.0f;
inline constexpr float MAX_CATEGORY_VOLUME = 16.0f; // linear, +24 dB
inline constexpr float MAX_DOPPLER = 4.0f;

struct tCategory {
    std::string name;
    int16_t parent = -1;
    float volume = 1.0f;
};
struct tVariable {
    std::string name;
    uint8_t flags = 0;
    float initial = 0.0f, minimum = 0.0f, maximum = 0.0f;
};
struct tRpcPoint {
    float x = 0.0f, y = 0.0f;
    uint8_t curve = 0;
};
struct tRpcCurve {
    uint16_t variable = 0;
    uint8_t parameter = 0;
    std::vector<tRpcPoint> points;
};
struct tRpc {
    std::vector<tRpcCurve> curves;
};
struct tGlobalSettings {
    std::vector<tCategory> categories;
    std::vector<tVariable> variables;
    std::vector<tRpc> rpcs;
};

struct tWave {
    std::string name;
    uint8_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint8_t bitsPerSample = 0;
    const uint8_t* data = nullptr; // inside the caller's buffer
    uint32_t frames = 0;
    uint32_t loopStart = 0, loopLength = 0;
};
struct tWaveBank {
    std::string name;
    std::vector<tWave> waves;
};

struct tTrack {
    uint16_t wave = 0;
    float volume = 0.0f;
    uint8_t loopCount = 0;
};
struct tSound {
    uint16_t category = NONE;
    float volume = 0.0f, pitch = 0.0f;
    uint8_t priority = 0;
    uint16_t releaseMs = 0;
    std::vector<uint16_t> rpcs;
    std::vector<tTrack> tracks;
};
struct tCue {
    std::string name;
    uint16_t sound = 0;
};
struct tSoundBank {
    std::string name;
    std::string waveBankName;
    std::vector<tSound> sounds;
    std::vector<tCue> cues;
};

// Each reader checks every count, index and offset against the buffer and the
// tables it refers to; on failure `error` says what was wrong.
bool readGlobalSettings(const uint8_t* data, size_t size, tGlobalSettings& out, std::string& error);
bool readWaveBank(const uint8_t* data, size_t size, tWaveBank& out, std::string& error);
bool readSoundBank(const uint8_t* data, size_t size, const tGlobalSettings& settings, tSoundBank& out,
                   std::string& error);

// The value of one RPC curve at x: the first point's y before it, the last
// one's after it.
float evaluateCurve(const tRpcCurve& curve, float x);

} // namespace platform::xactdata
