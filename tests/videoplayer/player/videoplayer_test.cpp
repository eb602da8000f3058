// The video player over the real Reelcast library, the DirectSound layer in
// manual output and a renderer that records the video calls. The player's
// clock is a fixed step per pass, and every pass waits until the decoder is
// as far ahead as it goes (nine frames queued, or the end), so what each pass
// shows and what the sound buffer plays is the same on every run.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/win32/win32videoplayer.h"
#include "implementation/kernel/kernelcontext.h"
#include "platform/dsound/dsoundlayer.h"
#include "platform/input/inject.h"
#include "platform/input/input.h"
#include "platform/os/clock.h"
#include "platform/os/threads.h"
#include "platform/window/window.h"
#include "render/fakerender.h"
#include "support/logcapture.h"
#include "support/testfiles.h"
#include "support/threadrights.h"
#include "videoplayer/reelcast.h"

namespace {

std::string clip(const char* name)
{
    return std::string(VIDEOPLAYBACK_CLIP_DIR) + "/" + name;
}

bool waitUntil(const std::function<bool()>& condition)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Each read on the test's thread is one step later than the one before.
std::atomic<uint64_t> clockStep{37000};
std::atomic<uint64_t> clockNow{0};
std::thread::id clockThread;
uint64_t steppedClock()
{
    if (std::this_thread::get_id() != clockThread) return clockNow.load();
    uint64_t now = clockNow.load();
    clockNow.store(now + clockStep.load());
    return now;
}

bool decoderAhead()
{
    return krvGetVideoQueueSize() >= 9 || krvVideoPlayerFinished() != 0 || krvGetAudioQueueSize() >= 299;
}

class cVideoRender : public rendertest::cRecordingRender {
public:
    std::vector<std::pair<int, int>> textures;
    uint32_t released = 0;
    std::vector<float> fades;
    std::vector<uint32_t> shownWords; // the first pixel of each pass's frame
    std::function<void(uint32_t pass)> onPass;
    bool stalled = false;
    // Audio pulled in step with the clock, when set.
    uint32_t sampleRate = 0;
    uint32_t blockAlign = 0;
    std::vector<uint8_t> audio;

    tRenderResult createVideoTexture(uint16_t width, uint16_t height) override
    {
        textures.emplace_back(width, height);
        stalled = stalled || !waitUntil(decoderAhead);
        return 0;
    }
    void releaseVideoTexture() override { ++released; }
    void setFade(float fade) override { fades.push_back(fade); }
    tRenderResult renderVideoFrame(const void* pixels) override
    {
        shownWords.push_back(*static_cast<const uint32_t*>(pixels));
        uint32_t pass = uint32_t(shownWords.size());
        if (sampleRate) {
            uint64_t frames = uint64_t(pass) * clockStep.load() * sampleRate / 1000000;
            size_t wanted = size_t(frames * blockAlign);
            size_t have = audio.size();
            audio.resize(wanted);
            stalled = stalled || !dsound::pullOutput(audio.data() + have, uint32_t(wanted - have), true);
        }
        if (onPass) onPass(pass);
        stalled = stalled || !waitUntil(decoderAhead);
        return 0;
    }
};

class VideoPlayerTest : public testing::Test {
protected:
    void SetUp() override
    {
        createKernelContext();
        setKernelService(ClassID::RENDER, &render);
        ASSERT_TRUE(platform::initVideo());
        ASSERT_TRUE(platform::initInput());
        dsound::setManualOutput(true);
        dsound::clearCallLog();
        clockThread = std::this_thread::get_id();
        clockNow = 0;
        clockStep = 37000;
        platform::setClockSource(steppedClock);
    }
    void TearDown() override
    {
        platform::setClockSource(nullptr);
        dsound::setManualOutput(false);
        platform::shutdownInput();
        platform::shutdownVideo();
        setKernelService(ClassID::RENDER, nullptr);
        destroyKernelContext();
    }

    // The grey level of a pass's picture is eight times its frame index.
    static uint32_t frameWord(uint32_t index)
    {
        uint32_t g = (index % 32) * 8;
        return 0xFF000000u | g << 16 | g << 8 | g;
    }
    // The frame a pass shows: the first whose time (index x 40 ms) is not
    // before the clock; the decoder is always far enough ahead for it.
    static uint32_t expectedFrame(uint32_t pass, uint64_t stepMicros, uint32_t nFrames)
    {
        uint64_t index = (uint64_t(pass) * stepMicros + 39999) / 40000;
        return uint32_t(index < nFrames - 1 ? index : nFrames - 1);
    }
    bool calledDirectSound(const std::string& call)
    {
        for (const std::string& c : dsound::callLog())
            if (c == call) return true;
        return false;
    }

    cVideoRender render;
    cWin32VideoPlayer player;
};

TEST_F(VideoPlayerTest, IsTheVideoPlayerClass)
{
    cBase* made = createVideoPlayer();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->classId, ClassID::VIDEO_PLAYER);
    delete made;
}

// Each pass shows the frame whose time has come; when the clock runs ahead
// of several frames in one pass, the late ones are popped and only the last
// is shown. A file without sound plays silently.
TEST_F(VideoPlayerTest, ShowsEachFrameWhenItsTimeHasCome)
{
    for (uint64_t step : {37000u, 123000u}) {
        SCOPED_TRACE("step " + std::to_string(step) + " us");
        render = cVideoRender();
        dsound::clearCallLog();
        clockNow = 0;
        clockStep = step;
        player.play(clip("silent.nut").c_str(), true);

        ASSERT_FALSE(render.stalled);
        ASSERT_EQ(render.textures.size(), 1u);
        EXPECT_EQ(render.textures[0], std::make_pair(16, 8));
        EXPECT_EQ(render.released, 1u);
        // The pass after the one that showed the last frame sees the end.
        uint32_t lastFramePass = uint32_t(1120000 / step + 1);
        ASSERT_EQ(render.shownWords.size(), lastFramePass + 1);
        for (uint32_t pass = 1; pass <= render.shownWords.size(); ++pass)
            EXPECT_EQ(render.shownWords[pass - 1], frameWord(expectedFrame(pass, step, 30))) << "pass " << pass;
        ASSERT_EQ(render.fades.size(), render.shownWords.size());
        for (float fade : render.fades) EXPECT_EQ(fade, 1.0f);
        // No channels: the primary format fails and nothing more is made.
        EXPECT_FALSE(calledDirectSound("Play(1)"));
        EXPECT_EQ(dsound::liveObjects(), 0u);
    }
}

// Names come as the data writes them, with "\" and in any case.
TEST_F(VideoPlayerTest, OpensANameAsTheDataWritesIt)
{
    std::string name = std::string(VIDEOPLAYBACK_CLIP_DIR) + "\\SILENT.NUT";
    player.play(name.c_str(), true);
    ASSERT_FALSE(render.stalled);
    EXPECT_EQ(render.textures.size(), 1u);
    EXPECT_EQ(render.shownWords.size(), 32u);
}

TEST_F(VideoPlayerTest, AFileThatCannotPlayShowsNothing)
{
    player.play(clip("notes.txt").c_str(), true);
    player.play(clip("missing.nut").c_str(), true);
    EXPECT_TRUE(render.textures.empty());
    EXPECT_TRUE(render.shownWords.empty());
    EXPECT_TRUE(dsound::callLog().empty());
}

// The library hands the size over in 16 bits: a picture 32768 wide comes out
// negative and is refused rather than sized from it.
TEST_F(VideoPlayerTest, RefusesASizeThatDoesNotFitSixteenBits)
{
    LogScope log;
    player.play(clip("wide.nut").c_str(), true);
    EXPECT_TRUE(log->contains("unusable video size -32768 x 2")) << log->all();
    EXPECT_TRUE(render.textures.empty());
    EXPECT_TRUE(render.shownWords.empty());
    EXPECT_EQ(dsound::liveObjects(), 0u);
}

// The sound buffer is 2 x rate bytes a half whatever the channels: half a
// second of 44.1 kHz stereo, a second of mono.
TEST_F(VideoPlayerTest, SetsTheSoundBufferUpForTheVideosFormat)
{
    struct tCase {
        const char* clip;
        std::vector<std::string> calls;
    };
    const tCase cases[] = {
        {"stereo.nut",
         {"DirectSoundCreate8()", "SetCooperativeLevel(2)", "CreateSoundBuffer(0x99, 0, null)",
          "SetFormat(tag 1, 2 ch, 44100 Hz, 16 bits, align 4, 176400 B/s)",
          "CreateSoundBuffer(0x8188, 176400, tag 1, 2 ch, 44100 Hz, 16 bits, align 4, 176400 B/s)",
          "SetNotificationPositions(44099, 132299)", "Play(1)", "Release(primary)", "Release(secondary)",
          "Release(device)"}},
        {"mono.nut",
         {"DirectSoundCreate8()", "SetCooperativeLevel(2)", "CreateSoundBuffer(0x99, 0, null)",
          "SetFormat(tag 1, 1 ch, 8000 Hz, 16 bits, align 2, 16000 B/s)",
          "CreateSoundBuffer(0x8188, 32000, tag 1, 1 ch, 8000 Hz, 16 bits, align 2, 16000 B/s)",
          "SetNotificationPositions(7999, 23999)", "Play(1)", "Release(primary)", "Release(secondary)",
          "Release(device)"}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.clip);
        dsound::clearCallLog();
        render = cVideoRender();
        LogScope log;
        player.play(clip(c.clip).c_str(), false);
        EXPECT_FALSE(render.stalled);
        EXPECT_EQ(dsound::callLog(), c.calls);
        EXPECT_EQ(dsound::liveObjects(), 0u);
    }
}

// The first frame starts the sound with what has been decoded by then, from
// the buffer's first byte; the rest follows as it is decoded, each half
// written while playback is in the other one.
TEST_F(VideoPlayerTest, FeedsTheDecodedSoundFromTheFirstFrameOn)
{
    render.sampleRate = 44100;
    render.blockAlign = 4;
    LogScope log;
    player.play(clip("stereo.nut").c_str(), false);
    ASSERT_FALSE(render.stalled);

    // 32 passes of 37 ms: two notifications passed and the buffer wrapped.
    ASSERT_EQ(render.audio.size(), size_t(1184000ull * 44100 / 1000000) * 4);
    const auto* samples = reinterpret_cast<const int16_t*>(render.audio.data());
    size_t nFrames = render.audio.size() / 4;
    ASSERT_GT(nFrames, size_t(44100)) << "the buffer plays its first half a second time";
    for (size_t n = 0; n < nFrames; ++n) {
        ASSERT_EQ(samples[2 * n], int16_t(n % 32768)) << "sample frame " << n;
        ASSERT_EQ(samples[2 * n + 1], int16_t(32767 - n % 32768)) << "sample frame " << n;
    }
    EXPECT_EQ(log->count("not enough data"), 0u) << log->all();
}

// The sound of the sample data's intro, as the library decodes it.
std::vector<int16_t> decodedSound(const std::string& file)
{
    std::vector<int16_t> sound;
    if (krvInitVideoPlayer(file.c_str()) == 0) return sound;
    bool done = false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done && std::chrono::steady_clock::now() < deadline) {
        done = krvVideoPlayerFinished() && krvVideoQueueIsEmpty() && krvAudioQueueIsEmpty();
        krvLockVideoQueue();
        tVideoFrameRecord frame{};
        while (krvGetVideoQueueSize() != 0) krvGetVideoQueueElem(&frame);
        krvUnlockVideoQueue();
        krvLockAudioQueue();
        while (krvGetAudioQueueSize() != 0) {
            tAudioChunkRecord chunk;
            krvGetAudioQueueElem(&chunk);
            const auto* first = reinterpret_cast<const int16_t*>(chunk.samples);
            sound.insert(sound.end(), first, first + chunk.nBytes / 2);
        }
        krvUnlockAudioQueue();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    krvKillVideoPlayer();
    return sound;
}

// The intro's sound (22,050 Hz mono, interleaved with the pictures, so less
// than a half is decoded when the first picture shows) comes out with its
// first picture: its first sample is the first the buffer plays, and the
// rest follows without a gap.
TEST_F(VideoPlayerTest, TheIntrosSoundStartsWithItsFirstPicture)
{
    const std::string intro = sourceDir() + "/data/videos/intro.avi";
    const std::vector<int16_t> decoded = decodedSound(intro);
    ASSERT_GT(decoded.size(), 22050u * 2) << intro;

    render.sampleRate = 22050;
    render.blockAlign = 2;
    LogScope log;
    player.play(intro.c_str(), false);
    ASSERT_FALSE(render.stalled);
    ASSERT_FALSE(render.shownWords.empty());

    const auto* played = reinterpret_cast<const int16_t*>(render.audio.data());
    const size_t nPlayed = render.audio.size() / 2;
    auto firstSound = [](const int16_t* samples, size_t n) {
        size_t i = 0;
        while (i < n && samples[i] == 0) ++i;
        return i;
    };
    // The picture of pass 1 shows while the first 37 ms are pulled.
    const long offset = long(firstSound(played, nPlayed)) - long(firstSound(decoded.data(), decoded.size()));
    EXPECT_EQ(offset, 0) << "the sound starts " << double(offset) / 22050.0 << " s after the first picture";
    const size_t compared = std::min(nPlayed, decoded.size());
    size_t differ = 0;
    while (differ < compared && played[differ] == decoded[differ]) ++differ;
    EXPECT_EQ(differ, compared) << "the played sound leaves the decoded one at sample " << differ;
    EXPECT_EQ(log->count("not enough data"), 0u) << log->all();
}

// A key press or a left click at 3 s fades the picture from full to black in
// half a second, then playback ends though frames remain.
TEST_F(VideoPlayerTest, ASkipFadesOutOverHalfASecond)
{
    platform::tWindowHandle window = platform::createWindow("video", 0, 0, 64, 32, 0);
    ASSERT_NE(window, nullptr);
    for (bool click : {false, true}) {
        SCOPED_TRACE(click ? "left click" : "key");
        render = cVideoRender();
        render.sampleRate = 8000;
        render.blockAlign = 2;
        clockNow = 0;
        const uint32_t skipPass = 82; // the first pass at 3 s or later
        render.onPass = [&](uint32_t pass) {
            if (pass != skipPass) return;
            if (click) {
                platform::injectMouseButton(window, 0, true);
                platform::injectMouseButton(window, 0, false);
            } else {
                platform::injectKey(window, 57, true);
                platform::injectKey(window, 57, false);
            }
        };
        LogScope log;
        player.play(clip("long.nut").c_str(), true);
        ASSERT_FALSE(render.stalled);

        // 0.5 s in steps of 37 ms: 14 passes fading, and one black.
        ASSERT_EQ(render.fades.size(), skipPass + 15);
        for (uint32_t pass = 1; pass <= skipPass + 1; ++pass) EXPECT_EQ(render.fades[pass - 1], 1.0f);
        for (uint32_t m = 1; m < 14; ++m)
            EXPECT_NEAR(render.fades[skipPass + m], 2.0f * (0.5f - 0.037f * float(m)), 1e-4f) << "fade pass " << m;
        EXPECT_EQ(render.fades.back(), 0.0f);
        EXPECT_EQ(render.shownWords.back(), frameWord(expectedFrame(skipPass + 15, 37000, 200)));
        EXPECT_EQ(render.released, 1u);
        EXPECT_EQ(dsound::liveObjects(), 0u);
    }
    platform::destroyWindow(window);
}

TEST_F(VideoPlayerTest, ANonSkippableVideoIgnoresKeysAndClicks)
{
    render.onPass = [](uint32_t pass) {
        if (pass != 5) return;
        platform::injectKey(nullptr, 1, true);
        platform::injectMouseButton(nullptr, 0, true);
    };
    player.play(clip("silent.nut").c_str(), false);
    ASSERT_FALSE(render.stalled);
    EXPECT_EQ(render.shownWords.size(), 32u);
    for (float fade : render.fades) EXPECT_EQ(fade, 1.0f);
    EXPECT_EQ(render.shownWords.back(), frameWord(29));
}

// The play loop runs on the lowest-numbered of its processors, and has them
// all back once the video has ended.
TEST_F(VideoPlayerTest, PinsThePlayLoopToOneProcessorWhilePlaying)
{
    const std::vector<int> before = testsupport::threadProcessors();
    ASSERT_FALSE(before.empty());
    std::vector<std::vector<int>> during;
    render.onPass = [&](uint32_t) { during.push_back(testsupport::threadProcessors()); };
    player.play(clip("silent.nut").c_str(), false);
    ASSERT_FALSE(during.empty());
    for (const std::vector<int>& processors : during) EXPECT_EQ(processors, std::vector<int>{before.front()});
    EXPECT_EQ(testsupport::threadProcessors(), before);
}

// With SDL's disk driver the callback's thread plays the buffer while the
// feed thread refills it: playback ends with everything released.
TEST_F(VideoPlayerTest, PlaysThroughTheAudioDevice)
{
    cTempFolder folder;
    setenv("SDL_DISKAUDIOFILE", folder.file("out.raw").c_str(), 1);
    dsound::setManualOutput(false);
    // A step of real time per pass, so the device plays along.
    render.onPass = [](uint32_t) { std::this_thread::sleep_for(std::chrono::milliseconds(37)); };
    LogScope log;
    player.play(clip("stereo.nut").c_str(), false);
    EXPECT_FALSE(render.stalled);
    EXPECT_EQ(render.shownWords.size(), 32u);
    EXPECT_TRUE(calledDirectSound("Play(1)"));
    EXPECT_EQ(dsound::liveObjects(), 0u);
    EXPECT_FALSE(readWholeFile(folder.file("out.raw")).empty());
}

} // namespace
