/*
 * Writes small sample files to a temporary folder, loads them through cFileWave and checks the
 * format, rate, channel count and bytes that result. Expected values mostly come from the same
 * tWavSpec or byte strings the files were built from, so a change to a case changes both sides.
 * Where a load must be refused, the tests look for null sample data and usually for a logged
 * message. The log scope is opened before the call that should write to it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "sound/filewave.h"
#include "soundfixture.h"
#include "support/logcapture.h"

namespace {

// Copies getSize() bytes, so the string outlives the wave; a wave without data gives an empty
// string. The length is passed because samples may contain zero bytes.
std::string waveBytes(cFileWave& wave)
{
    const uint8_t* data = wave.getData(0);
    return data ? std::string(reinterpret_cast<const char*>(data), size_t(wave.getSize())) : std::string();
}

struct FileWaveTest : FileServiceTest {
    // A wave named by the full path of a file written with these bytes, loaded.
    void load(cFileWave& wave, const std::string& name, const std::string& bytes)
    {
        // The name has to be set before load(), which takes no argument, and its ending picks the
        // reader.
        wave.setFileName(folder.write(name, bytes).c_str());
        wave.load();
    }
};

TEST_F(FileWaveTest, NewWaveHoldsNothing)
{
    cFileWave wave;
    EXPECT_EQ(wave.classId, ClassID::WAVE);
    EXPECT_EQ(wave.getFileName(), nullptr);
    EXPECT_EQ(wave.getData(0), nullptr);
    EXPECT_EQ(wave.getFormat(), WAVE_FORMAT_NOT_LOADED);
    EXPECT_EQ(wave.getSize(), 0);
    EXPECT_EQ(wave.getSamplesPerSec(), 0);
    EXPECT_EQ(wave.getBitsPerSample(), 0);
    EXPECT_EQ(wave.getChannels(), 0);
    EXPECT_FALSE(wave.getLoop());
    EXPECT_EQ(wave.getLength(), 0);
}

TEST_F(FileWaveTest, PcmWavLoadsFormatAndSamples)
{
    struct tCase {
        const char* what;
        tWavSpec spec;
    } cases[] = {
        {"plain 16-byte format chunk", {}},
        {"18-byte format chunk", [] { tWavSpec s; s.fmtExtra = le16(0); return s; }()},
        {"LIST chunk before the data",
         [] { tWavSpec s; s.beforeData = "LIST" + le32(6) + "INFOab"; return s; }()},
        {"mono 8-bit, channel count above a byte keeps its low byte",
         [] { tWavSpec s; s.channels = 0x0101; s.bits = 8; s.rate = 11025; return s; }()},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.what);
        cFileWave wave;
        load(wave, "tone.wav", makeWav(c.spec));
        EXPECT_EQ(wave.getFormat(), WAVE_FORMAT_WAV_PCM);
        EXPECT_EQ(wave.getSamplesPerSec(), int32_t(c.spec.rate));
        EXPECT_EQ(wave.getBitsPerSample(), int16_t(c.spec.bits));
        // The channel count has 16 bits in the file but is read back as one byte: 0x0101 is 257,
        // and its low byte gives 1.
        EXPECT_EQ(wave.getChannels(), uint8_t(c.spec.channels & 0xFF));
        EXPECT_EQ(waveBytes(wave), c.spec.samples);
        // The sample block has to start at an address divisible by 128.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(wave.getData(0)) % 128, 0u);
    }
}

TEST_F(FileWaveTest, NonPcmFormatTagIsAssertedAndStillLoads)
{
    LogScope log;
    tWavSpec spec;
    spec.formatTag = 3;
    cFileWave wave;
    load(wave, "float.wav", makeWav(spec));
    // A tag other than 1 logs the failed condition but does not stop the load.
    EXPECT_TRUE(log->contains("i_wFormatTag == 0x0001"));
    EXPECT_EQ(waveBytes(wave), spec.samples);
}

TEST_F(FileWaveTest, BadOrTruncatedWavIsRefused)
{
    // The good file has 52 bytes: "fmt " at 12, the 16 format bytes at 20, "data" at 36, its size
    // at 40 and the samples at 44. Cutting at 28 therefore leaves half of the format bytes, and
    // cutting at 36 + 6 leaves two of the four size bytes.
    std::string good = makeWav({});
    std::string noData = good;
    // The new tag is as long as the old one, so offsets and sizes stay right and only the name is
    // unknown.
    noData.replace(noData.find("data"), 4, "dat_");
    std::string longData = good;
    // The size field now claims 1000 bytes while 8 follow it.
    longData.replace(longData.find("data") + 4, 4, le32(1000));
    struct tCase {
        const char* what;
        std::string bytes;
        const char* logged;
    } cases[] = {
        {"empty file", "", "Invalid WAV file <"},
        {"not RIFF", "RIFX" + good.substr(4), "Invalid WAV file <"},
        {"not WAVE", good.substr(0, 8) + "AVI " + good.substr(12), "Invalid WAV file <"},
        {"no format chunk", good.substr(0, 12) + "junk" + good.substr(16), "Invalid WAV file <"},
        {"cut inside the format fields", good.substr(0, 28), "Invalid WAV file <"},
        {"no data chunk", noData, "No sample data in WAV file"},
        {"cut after the data tag", good.substr(0, good.find("data") + 6), "No sample data in WAV file"},
        {"data size beyond the file", longData, "is truncated"},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.what);
        LogScope log;
        cFileWave wave;
        load(wave, "bad.wav", c.bytes);
        EXPECT_TRUE(log->contains(c.logged)) << log->all();
        // A refused file leaves no partial result, even where its format chunk was valid.
        EXPECT_EQ(wave.getData(0), nullptr);
        EXPECT_EQ(wave.getFormat(), WAVE_FORMAT_NOT_LOADED);
        EXPECT_EQ(wave.getSize(), 0);
    }
}

TEST_F(FileWaveTest, VagKeepsTheBytesAfterItsHeader)
{
    // The header takes 48 bytes, 4 of tag and 44 of zeros; what follows is kept as samples.
    std::string header = "VAGp" + std::string(44, '\0');
    std::string samples = "\x0c\x00\x11\x22\x33\x44\x55\x66\x77\x88\x99\xaa\xbb\xcc\xdd\xee";
    samples.resize(16);
    cFileWave wave;
    load(wave, "voice.vag", header + samples);
    EXPECT_EQ(wave.getFormat(), WAVE_FORMAT_VAG);
    EXPECT_EQ(waveBytes(wave), samples);
    EXPECT_EQ(wave.getSamplesPerSec(), 0);
    EXPECT_EQ(wave.getChannels(), 0);

    LogScope log;
    cFileWave headerOnly;
    load(headerOnly, "empty.vag", header);
    // A file of 48 bytes is not larger than the 48-byte header, so one without samples is refused.
    EXPECT_TRUE(log->contains("fileSize > sizeOfVagHeader"));
    EXPECT_EQ(headerOnly.getData(0), nullptr);
    EXPECT_EQ(headerOnly.getFormat(), WAVE_FORMAT_NOT_LOADED);
}

TEST_F(FileWaveTest, AtracSkipsItsHeaderAndReadsChannels)
{
    std::string header(64, '\0');
    header.replace(0, 4, std::string("RIF\x01", 4));
    // The reader takes the channel count from this byte.
    header[8] = 2;
    std::string samples = "abcdefgh";
    cFileWave wave;
    load(wave, "music.atrac", header + samples);
    EXPECT_EQ(wave.getFormat(), WAVE_FORMAT_ATRAC);
    // The header written above holds no rate, so 48000 is set by the reader.
    EXPECT_EQ(wave.getSamplesPerSec(), 48000);
    EXPECT_EQ(wave.getChannels(), 2);
    EXPECT_EQ(waveBytes(wave), samples);
    wave.unload();
    EXPECT_EQ(wave.getData(0), nullptr);

    LogScope log;
    cFileWave shortFile;
    // These ten bytes include the channel count at 8, yet a file below 64 bytes is refused.
    load(shortFile, "short.atrac", header.substr(0, 10));
    EXPECT_TRUE(log->contains("shorter than its header"));
    EXPECT_EQ(shortFile.getData(0), nullptr);
}

TEST_F(FileWaveTest, EndingPicksTheReader)
{
    struct tCase {
        const char* name;
        std::string bytes;
        int32_t format;
    } cases[] = {
        {"song.mp3", "ID3-bytes", WAVE_FORMAT_MP3},
        {"song.m4a", "ftyp-bytes", WAVE_FORMAT_M4A},
        // ".wav" comes first in the name, so the WAV reader takes it.
        {"tone.wav.vag", makeWav({}), WAVE_FORMAT_WAV_PCM},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.name);
        cFileWave wave;
        load(wave, c.name, c.bytes);
        EXPECT_EQ(wave.getFormat(), c.format);
        EXPECT_NE(wave.getData(0), nullptr);
    }
    // MP3 bytes come back whole: nothing is cut off the front, and made-up content is accepted.
    EXPECT_EQ(std::string("ID3-bytes"), [&] {
        cFileWave wave;
        load(wave, "again.mp3", "ID3-bytes");
        return waveBytes(wave);
    }());

    LogScope log;
    cFileWave unknown;
    load(unknown, "noise.ogg", "OggS");
    EXPECT_TRUE(log->contains("Unrecognized file format! "));
    EXPECT_EQ(unknown.getData(0), nullptr);
}

TEST_F(FileWaveTest, MissingFileOrNameLeavesItUnloaded)
{
    LogScope log;
    cFileWave missing;
    missing.setFileName(folder.file("absent.wav").c_str());
    missing.load();
    EXPECT_EQ(missing.getData(0), nullptr);
    // A missing file is told apart from an empty one, which does log this message.
    EXPECT_FALSE(log->contains("Invalid WAV file"));

    cFileWave unnamed;
    unnamed.load();
    EXPECT_TRUE(log->contains("fileName != NULL"));
    EXPECT_EQ(unnamed.getData(0), nullptr);
}

TEST_F(FileWaveTest, UnloadClearsAndLoadRestores)
{
    cFileWave wave;
    load(wave, "tone.wav", makeWav({}));
    wave.setLoop(true);
    // Comparing addresses shows that a second load() does not read the file into a new block.
    const uint8_t* first = wave.getData(0);
    wave.load(); // already loaded: kept as is
    EXPECT_EQ(wave.getData(0), first);

    wave.unload();
    EXPECT_EQ(wave.getData(0), nullptr);
    EXPECT_EQ(wave.getFormat(), WAVE_FORMAT_NOT_LOADED);
    EXPECT_EQ(wave.getSize(), 0);
    EXPECT_EQ(wave.getSamplesPerSec(), 0);
    EXPECT_EQ(wave.getBitsPerSample(), 0);
    EXPECT_EQ(wave.getChannels(), 0);
    // The loop flag is reset too, although it came from setLoop() and not from the file.
    EXPECT_FALSE(wave.getLoop());
    wave.unload(); // nothing left to free

    // The file name survives unload(), so it need not be set again.
    wave.load();
    EXPECT_EQ(waveBytes(wave), tWavSpec{}.samples);
}

TEST_F(FileWaveTest, NameIsSetOnceAndPrinted)
{
    LogScope log;
    cFileWave wave;
    wave.setFileName("a.wav");
    EXPECT_FALSE(log->contains("fileName == NULL"));
    wave.setFileName("b.wav");
    // Setting a name over an existing one logs the failed condition, yet the new name still
    // replaces the old one.
    EXPECT_TRUE(log->contains("fileName == NULL"));
    EXPECT_STREQ(wave.getFileName(), "b.wav");
    wave.print();
    EXPECT_TRUE(log->contains("fileName: b.wav (format: 5)"));
    EXPECT_TRUE(log->contains("nSamplePerSec: 0, nBitsPerSample: 0, nChannels: 0"));
    wave.setFileName(nullptr);
    EXPECT_EQ(wave.getFileName(), nullptr);
}

} // namespace
