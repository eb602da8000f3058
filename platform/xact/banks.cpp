/*
 * Turns bank bytes into structs and project data into the same bytes. A reader parses into a local
 * result, checks the indexes it can resolve, and moves the result to `out` at the end, so a failed
 * read leaves `out` as it was and puts the reason in `error`. The builders must write fields in
 * exactly the order the readers take them, since nothing in the bytes names a field. Global
 * settings have to be read before a sound bank, whose category and RPC indexes are checked against
 * them.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/os/bytecodec.h"
#include "platform/xact/xactbuild.h"
#include "platform/xact/xactdata.h"

namespace platform::xactdata {

namespace {

// The bank formats' fields over the byte codec: a read past the end marks
// the reader failed and answers 0, so a caller checks `ok` once after a group
// of reads. A number that is not finite fails the reader too.
class tReader {
public:
    tReader(const uint8_t* bytes, size_t length) : in(bytes, length) {}
    // Once false it stays false, and `checked` then turns later numbers into 0, so loops and range
    // checks test it before they trust a value.
    bool ok = true;
    bool nonFinite = false;
    const char* failure() const { return nonFinite ? "number not finite" : "truncated"; }

    uint8_t u8() { return checked(in.readU8()); }
    uint16_t u16() { return checked(in.readU16()); }
    int16_t i16() { return int16_t(u16()); }
    uint32_t u32() { return checked(in.readU32()); }
    // NaN would slip through later range checks, as comparisons with it are false, so it is
    // refused here. `nonFinite` is set only while `ok` still holds, which makes failure() name the
    // first cause.
    float f32()
    {
        float value = checked(in.readF32());
        if (ok && !std::isfinite(value)) ok = false, nonFinite = true;
        return ok ? value : 0.0f;
    }
    // One length byte, then that many characters without a terminator. If the length cannot be
    // read, u8 answers 0 and no characters are asked for.
    std::string str8()
    {
        uint8_t length = u8();
        std::string text(length, '\0');
        if (!in.take(text.data(), length)) return ok = false, std::string();
        return text;
    }
    // False for a wrong tag as well as for a short read; the short read also clears `ok`.
    bool magic(const char* text)
    {
        char tag[4];
        if (!in.take(tag, 4)) return ok = false;
        return std::memcmp(tag, text, 4) == 0;
    }

private:
    template <typename T>
    T checked(T value)
    {
        // Testing `ok` too makes a non-finite number, which the codec itself does not notice, stop
        // later reads just as the end of the data does.
        if (!in.ok() || !ok) {
            ok = false;
            return T(0);
        }
        return value;
    }
    tByteReader in;
};

// Returns false so that a failed check can set its reason and leave the reader in one statement.
bool fail(std::string& error, const char* what)
{
    error = what;
    return false;
}

bool header(tReader& in, const char* magic, std::string& error)
{
    if (!in.magic(magic)) return fail(error, "bad magic");
    // A short read answers 0 and so looks like a foreign version; `in.ok` tells the two apart.
    if (in.u16() != FORMAT_VERSION) return fail(error, in.ok ? "unknown version" : "truncated");
    return true;
}

} // namespace

// The order of the tables matters: RPC curves name variables by index, so the variables have to be
// complete before the curves are checked.
bool readGlobalSettings(const uint8_t* data, size_t size, tGlobalSettings& out, std::string& error)
{
    tReader in(data, size);
    if (!header(in, "KXGS", error)) return false;
    tGlobalSettings s;
    uint16_t nCategory = in.u16();
    // Testing `in.ok` in the loop ends a truncated file at its first failed read, however large
    // the count it claims.
    for (uint16_t i = 0; in.ok && i < nCategory; ++i) {
        tCategory c;
        c.name = in.str8();
        c.parent = in.i16();
        c.volume = in.f32();
        // A parent must come earlier in the table, or be -1 for none: category 2 may have -1, 0 or
        // 1. Indexes therefore fall on the way up, which is what ends the walk in
        // tCore::categoryGain.
        if (in.ok && (c.parent >= int32_t(i) || c.parent < -1)) return fail(error, "category parent out of range");
        if (in.ok && c.volume < 0.0f) return fail(error, "negative category volume");
        c.volume = std::min(c.volume, MAX_CATEGORY_VOLUME);
        s.categories.push_back(std::move(c));
    }
    uint16_t nVariable = in.u16();
    for (uint16_t i = 0; in.ok && i < nVariable; ++i) {
        tVariable v;
        v.name = in.str8();
        v.flags = in.u8();
        v.initial = in.f32();
        v.minimum = in.f32();
        v.maximum = in.f32();
        // Setting a variable later clamps it with std::clamp, which requires minimum <= maximum.
        if (in.ok && !(v.minimum <= v.maximum)) return fail(error, "variable range reversed");
        s.variables.push_back(std::move(v));
    }
    uint16_t nRpc = in.u16();
    for (uint16_t i = 0; in.ok && i < nRpc; ++i) {
        tRpc rpc;
        uint8_t nCurve = in.u8();
        for (uint8_t j = 0; in.ok && j < nCurve; ++j) {
            tRpcCurve curve;
            curve.variable = in.u16();
            curve.parameter = in.u8();
            uint8_t nPoint = in.u8();
            if (in.ok && curve.variable >= s.variables.size()) return fail(error, "RPC variable out of range");
            if (in.ok && curve.parameter > PARAMETER_PITCH) return fail(error, "unknown RPC parameter");
            for (uint8_t k = 0; in.ok && k < nPoint; ++k) {
                tRpcPoint point;
                point.x = in.f32();
                point.y = in.f32();
                point.curve = in.u8();
                if (in.ok && point.curve >= CURVE_KINDS) return fail(error, "unknown RPC curve kind");
                // evaluateCurve searches the points from left to right and relies on this order.
                // Equal x values are accepted and make a jump.
                if (in.ok && !curve.points.empty() && point.x < curve.points.back().x)
                    return fail(error, "RPC points out of order");
                curve.points.push_back(point);
            }
            rpc.curves.push_back(std::move(curve));
        }
        s.rpcs.push_back(std::move(rpc));
    }
    if (!in.ok) return fail(error, in.failure());
    out = std::move(s);
    return true;
}

// Samples are not copied: `w.data` points into `data`, so the caller's buffer has to outlive the
// bank and whatever plays from it.
bool readWaveBank(const uint8_t* data, size_t size, tWaveBank& out, std::string& error)
{
    tReader in(data, size);
    if (!header(in, "KXWB", error)) return false;
    tWaveBank bank;
    bank.name = in.str8();
    uint32_t nWave = in.u32();
    // Every entry takes at least 24 bytes, so a count the file cannot hold is refused before anything is reserved.
    if (in.ok && nWave > size / 24) return fail(error, "wave count beyond the file");
    for (uint32_t i = 0; in.ok && i < nWave; ++i) {
        tWave w;
        w.name = in.str8();
        uint8_t formatTag = in.u8();
        w.channels = in.u8();
        w.samplesPerSec = in.u32();
        w.bitsPerSample = in.u8();
        uint32_t offset = in.u32();
        uint32_t length = in.u32();
        w.loopStart = in.u32();
        w.loopLength = in.u32();
        if (!in.ok) break;
        if (formatTag != 0) return fail(error, "wave is not PCM");
        if (w.channels < 1 || w.channels > 2) return fail(error, "wave channel count not 1 or 2");
        if (w.bitsPerSample != 8 && w.bitsPerSample != 16) return fail(error, "wave bits not 8 or 16");
        if (w.samplesPerSec < 1000 || w.samplesPerSec > 200000) return fail(error, "wave rate out of range");
        // Testing the offset first keeps `size - offset` from wrapping. With size 1000 and offset
        // 900, a length of 200 exceeds the remaining 100 and is refused.
        if (offset > size || length > size - offset) return fail(error, "wave data beyond the file");
        // 1, 2 or 4 after the checks above, so the division below cannot be by zero. A trailing
        // partial frame is dropped: 1001 bytes at 4 per frame give 250 frames.
        uint32_t frameBytes = uint32_t(w.channels) * (w.bitsPerSample / 8u);
        w.data = data + offset;
        w.frames = length / frameBytes;
        // The same subtraction form as for the data range. A loop length of 0 passes and makes the
        // mixer loop the whole wave.
        if (w.loopStart > w.frames || w.loopLength > w.frames - w.loopStart)
            return fail(error, "wave loop region beyond its samples");
        bank.waves.push_back(std::move(w));
    }
    if (!in.ok) return fail(error, in.failure());
    out = std::move(bank);
    return true;
}

// Track wave indexes are not checked here, because the bank knows its wave bank only by name;
// cCue::bind checks them once it has found that bank.
bool readSoundBank(const uint8_t* data, size_t size, const tGlobalSettings& settings, tSoundBank& out,
                   std::string& error)
{
    tReader in(data, size);
    if (!header(in, "KXSB", error)) return false;
    tSoundBank bank;
    bank.name = in.str8();
    bank.waveBankName = in.str8();
    uint16_t nSound = in.u16();
    for (uint16_t i = 0; in.ok && i < nSound; ++i) {
        tSound s;
        s.category = in.u16();
        s.volume = in.f32();
        s.pitch = in.f32();
        s.volume = std::clamp(s.volume, MIN_VOLUME_DB, MAX_VOLUME_DB);
        s.pitch = std::clamp(s.pitch, MIN_PITCH, MAX_PITCH);
        s.priority = in.u8();
        s.releaseMs = in.u16();
        // NONE stands for a sound without a category, whose category gain is 1.
        if (in.ok && s.category != NONE && s.category >= settings.categories.size())
            return fail(error, "sound category out of range");
        uint8_t nRpc = in.u8();
        for (uint8_t j = 0; in.ok && j < nRpc; ++j) {
            uint16_t rpc = in.u16();
            if (in.ok && rpc >= settings.rpcs.size()) return fail(error, "sound RPC out of range");
            s.rpcs.push_back(rpc);
        }
        uint8_t nTrack = in.u8();
        for (uint8_t j = 0; in.ok && j < nTrack; ++j) {
            tTrack t;
            t.wave = in.u16();
            t.volume = in.f32();
            t.volume = std::clamp(t.volume, MIN_VOLUME_DB, MAX_VOLUME_DB);
            t.loopCount = in.u8();
            s.tracks.push_back(t);
        }
        bank.sounds.push_back(std::move(s));
    }
    uint16_t nCue = in.u16();
    for (uint16_t i = 0; in.ok && i < nCue; ++i) {
        tCue c;
        c.name = in.str8();
        c.sound = in.u16();
        // Cues follow the sounds in the file, so the sound count is final here and the mixer can
        // use the index unchecked.
        if (in.ok && c.sound >= bank.sounds.size()) return fail(error, "cue sound out of range");
        bank.cues.push_back(std::move(c));
    }
    if (!in.ok) return fail(error, in.failure());
    out = std::move(bank);
    return true;
}

// Outside the points the nearest end value holds, and an empty curve adds 0. On a straight segment
// from (0, -10) to (100, 0), x = 25 gives t = 0.25 and the result -7.5.
float evaluateCurve(const tRpcCurve& curve, float x)
{
    const std::vector<tRpcPoint>& p = curve.points;
    if (p.empty()) return 0.0f;
    if (x <= p.front().x) return p.front().y;
    if (x >= p.back().x) return p.back().y;
    for (size_t i = 0; i + 1 < p.size(); ++i) {
        if (x > p[i + 1].x) continue;
        float span = p[i + 1].x - p[i].x;
        float t = span > 0.0f ? (x - p[i].x) / span : 1.0f;
        float shaped = t;
        // The kind stored with the left point shapes the segment. At t = 0.5 kind 1 gives 0.875,
        // kind 2 gives 0.125 and kind 3 gives 0.5; the shapes meet the end points, so neighbouring
        // segments join.
        switch (p[i].curve) {
        case 1: shaped = 1.0f - (1.0f - t) * (1.0f - t) * (1.0f - t); break;
        case 2: shaped = t * t * t; break;
        case 3: shaped = 0.5f - 0.5f * std::cos(t * 3.14159265f); break;
        default: break;
        }
        return p[i].y + (p[i + 1].y - p[i].y) * shaped;
    }
    return p.back().y;
}

} // namespace platform::xactdata

namespace platform {

namespace {

// The counterpart of tReader: numbers are appended little-endian whatever the host's byte order.
class tWriter {
public:
    std::string bytes;
    // Keeps the low eight bits, so counts passed here must be at most 255.
    void u8(uint32_t v) { bytes.push_back(char(v & 0xFF)); }
    void u16(uint32_t v)
    {
        uint8_t b[2];
        storeLE16(b, uint16_t(v));
        bytes.append(reinterpret_cast<const char*>(b), 2);
    }
    void u32(uint32_t v)
    {
        uint8_t b[4];
        storeLE32(b, v);
        bytes.append(reinterpret_cast<const char*>(b), 4);
    }
    void f32(float v)
    {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        u32(bits);
    }
    void str8(const std::string& s)
    {
        // The length has to fit one byte, so longer names are cut. buildXactWaveBank counts on the
        // same cut when it computes the table size.
        size_t n = s.size() < 255 ? s.size() : 255;
        u8(uint32_t(n));
        bytes.append(s, 0, n);
    }
    void magic(const char* m)
    {
        bytes.append(m, 4);
        u16(xactdata::FORMAT_VERSION);
    }
};

} // namespace

std::string buildXactGlobalSettings(const tXactProject& project)
{
    tWriter out;
    out.magic("KXGS");
    out.u16(uint32_t(project.categories.size()));
    for (const tXactProjectCategory& c : project.categories) {
        out.str8(c.name);
        // -1 becomes 0xFFFF here and is -1 again when the reader takes it as signed.
        out.u16(uint16_t(c.parent));
        out.f32(c.volume);
    }
    out.u16(uint32_t(project.variables.size()));
    for (const tXactProjectVariable& v : project.variables) {
        out.str8(v.name);
        out.u8((v.global ? xactdata::VARIABLE_GLOBAL : 0) | (v.readOnly ? xactdata::VARIABLE_READONLY : 0));
        out.f32(v.initial);
        out.f32(v.minimum);
        out.f32(v.maximum);
    }
    out.u16(uint32_t(project.rpcs.size()));
    for (const tXactProjectRpc& rpc : project.rpcs) {
        out.u8(uint32_t(rpc.curves.size()));
        for (const tXactProjectRpcCurve& curve : rpc.curves) {
            out.u16(curve.variable);
            out.u8(curve.parameter);
            out.u8(uint32_t(curve.points.size()));
            for (const tXactProjectRpcPoint& p : curve.points) {
                out.f32(p.x);
                out.f32(p.y);
                out.u8(p.curve);
            }
        }
    }
    return out.bytes;
}

std::string buildXactWaveBank(const tXactProject& project)
{
    tWriter out;
    out.magic("KXWB");
    out.str8(project.waveBankName);
    out.u32(uint32_t(project.waves.size()));
    // The samples follow the table, in order: the table's size is known first.
    size_t tableSize = 0;
    // An entry is a length byte, the name and 23 fixed bytes: four one-byte fields would not do,
    // it is three of them plus five 32-bit numbers. A wave named "horn" takes 1 + 4 + 23 = 28. A
    // field added below must be added here too, or the offsets miss the samples.
    for (const tXactProjectWave& w : project.waves) tableSize += 1 + std::min<size_t>(w.name.size(), 255) + 23;
    // Offsets count from the start of the file, so the bytes already written are included. A
    // 14-byte start and one 28-byte entry put the first samples at 42.
    uint32_t offset = uint32_t(out.bytes.size() + tableSize);
    for (const tXactProjectWave& w : project.waves) {
        out.str8(w.name);
        out.u8(0);
        out.u8(w.channels);
        out.u32(w.samplesPerSec);
        out.u8(w.bitsPerSample);
        out.u32(offset);
        out.u32(uint32_t(w.samples.size()));
        out.u32(w.loopStart);
        out.u32(w.loopLength);
        offset += uint32_t(w.samples.size());
    }
    // The samples must be appended in the order in which the offsets were handed out above.
    for (const tXactProjectWave& w : project.waves) out.bytes += w.samples;
    return out.bytes;
}

// The wave bank's name is written along with the sounds, because cues find their samples through
// it when they are prepared.
std::string buildXactSoundBank(const tXactProject& project)
{
    tWriter out;
    out.magic("KXSB");
    out.str8(project.soundBankName);
    out.str8(project.waveBankName);
    out.u16(uint32_t(project.sounds.size()));
    for (const tXactProjectSound& s : project.sounds) {
        out.u16(s.category);
        out.f32(s.volume);
        out.f32(s.pitch);
        out.u8(s.priority);
        out.u16(s.releaseMs);
        out.u8(uint32_t(s.rpcs.size()));
        for (uint16_t rpc : s.rpcs) out.u16(rpc);
        out.u8(uint32_t(s.tracks.size()));
        for (const tXactProjectTrack& t : s.tracks) {
            out.u16(t.wave);
            out.f32(t.volume);
            out.u8(t.loopCount);
        }
    }
    out.u16(uint32_t(project.cues.size()));
    for (const tXactProjectCue& c : project.cues) {
        out.str8(c.name);
        out.u16(c.sound);
    }
    return out.bytes;
}

} // namespace platform
