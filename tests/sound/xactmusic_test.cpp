#include <sys/resource.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "oggtestfiles.h"
#include "sound/xact/xactmusic.h"
#include "support/logcapture.h"
#include "support/threadrights.h"
#include "xactsoundfixture.h"

namespace soundtest {
namespace {

constexpr uint32_t PACKET = cXACTMusic::READ_LIMIT;

// Index of the first byte where the two differ, or -1.
long firstDifference(const std::string& a, const std::string& b)
{
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return long(i);
    return a.size() == b.size() ? -1 : long(n);
}

std::string repeated(const std::string& pcm, size_t bytes)
{
    std::string out;
    while (out.size() < bytes) out += pcm;
    out.resize(bytes);
    return out;
}

// A player on an engine of the test's own that mixes only when told to, with
// no thread of either: the test decodes, and makes the engine's reads, itself.
// The engine's reads land in `engineReads`.
struct MusicPlayerTest : FileServiceTest {
    struct tRead {
        bool delivered;
        std::string bytes;
    };
    static inline cXACTMusic* reading = nullptr;
    static inline std::vector<tRead> engineReads;

    IXACT3Engine* engine = nullptr;
    cXACTMusic* player = nullptr;
    std::string settings;

    static bool readCallback(void*, void* buffer, uint32_t bytes, uint32_t*, void*)
    {
        bool ok = reading->readStream(buffer, bytes);
        engineReads.push_back({ok, std::string(static_cast<const char*>(buffer), bytes)});
        return ok;
    }
    static bool overlappedCallback(void*, void*, uint32_t*, bool) { return true; }

    void SetUp() override
    {
        FileServiceTest::SetUp();
        files->setRootDirectory(folder.path().c_str());
        ASSERT_EQ(XACT3CreateEngine(XACT_FLAG_ENGINE_CREATE_MANUALMIX, &engine), S_OK);
        settings = buildXactGlobalSettings(serviceProject());
        XACT_RUNTIME_PARAMETERS params;
        params.pGlobalSettingsBuffer = settings.data();
        params.globalSettingsBufferSize = uint32_t(settings.size());
        params.fileIOCallbacks.readFileCallback = readCallback;
        params.fileIOCallbacks.getOverlappedResultCallback = overlappedCallback;
        ASSERT_EQ(engine->Initialize(&params), S_OK);
        engineReads.clear();
        makePlayer(nullptr);
    }
    void TearDown() override
    {
        delete player;
        reading = nullptr;
        engine->Release();
        FileServiceTest::TearDown();
    }

    void makePlayer(cXACTSound* owner)
    {
        delete player;
        player = new cXACTMusic(owner, engine, false);
        reading = player;
        player->start();
    }

    // Writes "music/<name>.ogg" and answers its PCM as a reference decoder reads it.
    std::string writeOgg(const std::string& name, int channels, long rate, double seconds, double frequency = 440.0)
    {
        std::string path = folder.write("music/" + name + ".ogg", makeOgg(channels, rate, seconds, frequency));
        std::string pcm = decodeOgg(path);
        EXPECT_FALSE(pcm.empty()) << name;
        return pcm;
    }

    void decodeUntilFull()
    {
        for (int i = 0; i < 100000 && !player->readOgg(); ++i) {
        }
    }
    void decodeAtLeast(uint32_t bytes)
    {
        for (int i = 0; i < 100000 && player->getRingFill() < bytes; ++i) player->readOgg();
    }
    // The engine's read of n bytes, which must be delivered.
    std::string take(uint32_t bytes)
    {
        std::string out(bytes, '\0');
        EXPECT_TRUE(player->readStream(out.data(), bytes));
        return out;
    }
};

// The Ogg thread runs above the normal threads where the system lets it;
// where it does not, that is logged and it decodes on.
TEST_F(MusicPlayerTest, TheOggThreadRunsAtHighestPriorityWhereAllowed)
{
    // A refused thread keeps the nice value it was started with, the test's own
    // (not 0 when the tests themselves run under nice).
    const int ownNice = getpriority(PRIO_PROCESS, 0);
    for (bool rights : {true, false}) {
        SCOPED_TRACE(rights ? "as the test runs" : "without the right to raise");
        LogScope log;
        cXACTMusic music(nullptr, engine, true);
        // The thread is named before it asks for its priority.
        const char* refusal = "XACT: The Ogg thread runs at normal priority";
        auto start = [&] {
            music.start();
            return XactSoundTest::eventually(
                [&] { return log->contains(refusal) || testsupport::namedThread("ogg decode").raised(); });
        };
        ASSERT_TRUE(testsupport::startWithPriorityRights(rights, start));
        const testsupport::tThreadSchedule ogg = testsupport::namedThread("ogg decode");
        ASSERT_NE(ogg.tid, 0);
        const bool refused = log->contains(refusal);
        if (!rights) {
            EXPECT_TRUE(refused) << log->all();
        }
        EXPECT_EQ(ogg.nice, refused ? ownNice : -5);
        music.shutdown();
    }
}

// Whether the track ends into the playlist's only entry or into no playlist,
// it starts again seamlessly; the ring wraps and refills.
TEST_F(MusicPlayerTest, DecodedSamplesReachTheEngineInOrderAndTheTrackLoops)
{
    const std::string pcm = writeOgg("a", 1, 22050, 0.5);
    for (bool playlist : {false, true}) {
        SCOPED_TRACE(playlist ? "one-entry playlist" : "no playlist");
        makePlayer(nullptr);
        engineReads.clear();
        if (playlist) {
            player->addToPlaylist("music/a");
            player->playNextInPlaylist();
        } else {
            player->playMusic("music/a", false);
        }
        ASSERT_NE(player->getMusicWave(), nullptr);
        EXPECT_EQ(player->getStreamChannels(), 1);
        EXPECT_EQ(player->getStreamRate(), 22050);
        uint32_t state = 0;
        player->getMusicWave()->GetState(&state);
        EXPECT_EQ(state, XACT_STATE_PLAYING);
        // The wave got prepared before anything was decoded: its first packet was silence.
        ASSERT_FALSE(engineReads.empty());
        EXPECT_EQ(engineReads[0].bytes.size(), PACKET);
        EXPECT_FALSE(engineReads[0].delivered);
        EXPECT_EQ(engineReads[0].bytes, std::string(PACKET, '\0'));

        decodeUntilFull();
        EXPECT_EQ(player->getRingFill(), cXACTMusic::RING_SIZE);
        EXPECT_TRUE(player->readOgg()); // full: nothing to do

        std::string got;
        for (int i = 0; i < 40; ++i) {
            got += take(PACKET);
            decodeUntilFull();
        }
        EXPECT_EQ(firstDifference(got, repeated(pcm, got.size())), -1);
        EXPECT_STREQ(player->getOggFilename(), "music/a.ogg");
    }
}

TEST_F(MusicPlayerTest, TooLittleDecodedGivesSilenceAndKeepsThePositions)
{
    const std::string pcm = writeOgg("a", 2, 44100, 0.5);
    player->playMusic("music/a", false);
    std::string buffer(PACKET, '\x5A');
    EXPECT_FALSE(player->readStream(buffer.data(), 1024)); // nothing decoded yet
    EXPECT_EQ(buffer.substr(0, 1024), std::string(1024, '\0'));
    EXPECT_EQ(player->getRingReadPosition(), 0u);

    decodeAtLeast(8192);
    const uint32_t fill = player->getRingFill();
    ASSERT_GE(fill, 8192u);
    // Taking all of it would make both positions equal, which reads as a full ring.
    EXPECT_FALSE(player->readStream(buffer.data(), fill));
    EXPECT_EQ(player->getRingReadPosition(), 0u);
    EXPECT_EQ(take(fill - 4), pcm.substr(0, fill - 4));
    EXPECT_EQ(player->getRingReadPosition(), fill - 4);
    EXPECT_EQ(player->getRingFill(), 4u);
}

TEST_F(MusicPlayerTest, SameFormatFromThePlaylistKeepsTheWave)
{
    const std::string a = writeOgg("a", 1, 22050, 0.5);
    const std::string b = writeOgg("b", 1, 22050, 0.5, 660.0);
    player->addToPlaylist("music/a");
    player->addToPlaylist("music/b");
    player->playNextInPlaylist();
    IXACT3Wave* wave = player->getMusicWave();
    ASSERT_NE(wave, nullptr);
    for (int i = 0; i < 100000 && std::string(player->getOggFilename()) != "music/b.ogg"; ++i) player->readOgg();
    EXPECT_STREQ(player->getOggFilename(), "music/b.ogg");
    EXPECT_EQ(player->getPlaylistIndex(), 1);
    EXPECT_EQ(player->getMusicWave(), wave);
    // b's samples follow a's in the ring.
    decodeAtLeast(uint32_t(a.size() + 4096 + 1));
    EXPECT_EQ(firstDifference(take(uint32_t(a.size() + 4096)), a + b.substr(0, 4096)), -1);
}

TEST_F(MusicPlayerTest, AnotherFormatMakesTheWaveAnewOnAnEmptyRing)
{
    writeOgg("a", 1, 22050, 0.5);
    const std::string c = writeOgg("c", 2, 44100, 0.5);
    player->addToPlaylist("music/a");
    player->addToPlaylist("music/c");
    player->playNextInPlaylist();
    ASSERT_NE(player->getMusicWave(), nullptr);
    for (int i = 0; i < 100000 && std::string(player->getOggFilename()) != "music/c.ogg"; ++i) player->readOgg();
    ASSERT_NE(player->getMusicWave(), nullptr);
    EXPECT_EQ(player->getStreamChannels(), 2);
    EXPECT_EQ(player->getStreamRate(), 44100);
    uint32_t state = 0;
    player->getMusicWave()->GetState(&state);
    EXPECT_EQ(state, XACT_STATE_PLAYING);
    // What a decoded before the switch is gone: the new wave starts with c.
    decodeAtLeast(PACKET + 1);
    EXPECT_EQ(firstDifference(take(PACKET), c.substr(0, PACKET)), -1);
}

TEST_F(MusicPlayerTest, PlayingTheCurrentTrackAgainChangesNothing)
{
    writeOgg("win", 1, 22050, 0.5);
    player->playMusic("music/win", false);
    decodeAtLeast(10000);
    IXACT3Wave* wave = player->getMusicWave();
    const uint32_t fill = player->getRingFill();
    player->playMusic("music/win", false);
    player->playMusic("music/win", true);
    EXPECT_EQ(player->getMusicWave(), wave);
    EXPECT_EQ(player->getRingFill(), fill);
    EXPECT_TRUE(player->isStreaming());
    EXPECT_FALSE(player->fadeRequested());
}

TEST_F(MusicPlayerTest, PlaylistGrowsAndWraps)
{
    for (int i = 0; i < 10; ++i) player->addToPlaylist(("music/t" + std::to_string(i)).c_str());
    EXPECT_EQ(player->getPlaylistCapacity(), 2560u);
    player->addToPlaylist("music/t10");
    EXPECT_EQ(player->getPlaylistCapacity(), 5120u);
    EXPECT_EQ(player->getPlaylistCount(), 11u);
    EXPECT_STREQ(player->getPlaylistEntry(0), "music/t0");
    EXPECT_STREQ(player->getPlaylistEntry(10), "music/t10");
    const std::string longName(300, 'x');
    player->addToPlaylist(longName.c_str());
    EXPECT_EQ(std::string(player->getPlaylistEntry(11)), longName.substr(0, 255));

    // Missing files play nothing and say nothing; the index still moves on.
    LogScope log;
    player->clearPlaylist();
    EXPECT_EQ(player->getPlaylistIndex(), -1);
    player->playNextInPlaylist(); // empty: nothing
    EXPECT_EQ(player->getPlaylistIndex(), -1);
    for (const char* name : {"music/x", "music/y", "music/z"}) player->addToPlaylist(name);
    std::vector<int32_t> indices;
    for (int i = 0; i < 4; ++i) {
        player->playNextInPlaylist();
        indices.push_back(player->getPlaylistIndex());
    }
    EXPECT_EQ(indices, (std::vector<int32_t>{0, 1, 2, 0}));
    EXPECT_EQ(player->getMusicWave(), nullptr);
    EXPECT_TRUE(log->lines().empty()) << log->all();

    // After a clear and one new name, the next track is that entry.
    writeOgg("c", 1, 22050, 0.2);
    player->clearPlaylist();
    player->addToPlaylist("music/c");
    player->playNextInPlaylist();
    EXPECT_EQ(player->getPlaylistIndex(), 0);
    EXPECT_STREQ(player->getOggFilename(), "music/c.ogg");
    EXPECT_NE(player->getMusicWave(), nullptr);
}

TEST_F(MusicPlayerTest, BadFilesStartNothingAndLeaveTheOldTrackPlaying)
{
    struct tCase {
        const char* name;
        std::string bytes; // written when not empty or when `write` is set
        bool write;
        const char* message; // null: nothing is logged
    };
    const tCase cases[] = {
        {"missing", "", false, nullptr},
        {"empty", "", true, "Invalid Ogg file size in <music/empty.ogg>!"},
        {"garbage", "this is no ogg file at all", true, "Could not read Ogg file from memory!"},
    };
    writeOgg("a", 1, 22050, 0.5);
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.write) folder.write(std::string("music/") + c.name + ".ogg", c.bytes);
        const std::string name = std::string("music/") + c.name;

        makePlayer(nullptr);
        {
            LogScope log;
            player->playMusic(name.c_str(), false);
            EXPECT_EQ(player->getMusicWave(), nullptr);
            EXPECT_FALSE(player->isStreaming());
            EXPECT_TRUE(player->readOgg());
            if (c.message)
                EXPECT_TRUE(log->contains(c.message)) << log->all();
            else
                EXPECT_TRUE(log->lines().empty()) << log->all();
        }

        // While a track plays, its wave keeps playing what the ring holds.
        makePlayer(nullptr);
        player->playMusic("music/a", false);
        decodeAtLeast(20000);
        IXACT3Wave* wave = player->getMusicWave();
        const uint32_t fill = player->getRingFill();
        {
            LogScope log;
            player->playMusic(name.c_str(), false);
        }
        EXPECT_EQ(player->getMusicWave(), wave);
        EXPECT_EQ(player->getRingFill(), fill);
        EXPECT_TRUE(player->readOgg()); // decoding has stopped
        take(PACKET / 8);
    }
}

// A file with headers and no samples ends at once on every pass: the decoder
// rests instead of spinning, with or without a playlist to move through.
TEST_F(MusicPlayerTest, ATrackWithoutSamplesLetsTheDecoderRest)
{
    const std::string path = folder.write("music/silent.ogg", makeOgg(1, 22050, 0.0));
    EXPECT_TRUE(decodeOgg(path).empty());
    for (bool playlist : {false, true}) {
        SCOPED_TRACE(playlist ? "playlist" : "no playlist");
        makePlayer(nullptr);
        if (playlist) {
            player->addToPlaylist("music/silent");
            player->addToPlaylist("music/silent");
            player->playNextInPlaylist();
        } else {
            player->playMusic("music/silent", false);
        }
        ASSERT_TRUE(player->isStreaming());
        for (int i = 0; i < 5; ++i) EXPECT_TRUE(player->readOgg());
        EXPECT_EQ(player->getRingFill(), 0u);
    }
}

TEST_F(MusicPlayerTest, StopMusicEndsTheWaveAndTheNextPlayStartsAfresh)
{
    const std::string pcm = writeOgg("a", 1, 22050, 0.5);
    player->playMusic("music/a", false);
    decodeAtLeast(30000);
    take(PACKET / 4);
    player->stopMusic();
    EXPECT_EQ(player->getMusicWave(), nullptr);
    EXPECT_EQ(player->getOggFilename(), nullptr);
    EXPECT_FALSE(player->isStreaming());
    EXPECT_TRUE(player->readOgg());

    player->playMusic("music/a", false);
    EXPECT_NE(player->getMusicWave(), nullptr);
    EXPECT_EQ(player->getRingFill(), 0u);
    decodeAtLeast(PACKET + 1);
    EXPECT_EQ(firstDifference(take(PACKET), repeated(pcm, PACKET)), -1);
}

TEST(MusicFade, SwitchesAtPass101AndEndsAtPass201)
{
    tMusicFade fade;
    int switchedAt = 0, finishedAt = 0;
    float factorAt50 = -1.0f, lastFactor = -1.0f;
    for (int pass = 1; pass <= 400 && finishedAt == 0; ++pass) {
        bool finished = false;
        if (fade.step(finished)) switchedAt = pass;
        if (finished) finishedAt = pass;
        if (pass == 50) factorAt50 = fade.volumeFactor();
        lastFactor = fade.volumeFactor();
    }
    EXPECT_EQ(switchedAt, 101);
    EXPECT_EQ(finishedAt, 201);
    EXPECT_NEAR(factorAt50, 0.5f, 1e-4f);
    EXPECT_EQ(lastFactor, 1.0f);
    EXPECT_TRUE(fade.starting());
}

// The fade step as the work thread runs it, driven pass by pass; the owner
// keeps the music volume.
struct MusicFadeTest : MusicPlayerTest {
    cXACTSound* sound = nullptr;

    void SetUp() override
    {
        MusicPlayerTest::SetUp();
        writeServiceBanks();
        sound = new cXACTSound();
        sound->setMusic(nullptr);
        sound->setSoundDirectory(folder.path().c_str());
        sound->setSoundBank("test");
        sound->initialise();
        ASSERT_TRUE(sound->isInitialised());
        makePlayer(sound);
    }
    void TearDown() override
    {
        delete player;
        player = nullptr;
        delete sound;
        MusicPlayerTest::TearDown();
    }
    void writeServiceBanks()
    {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        const tXactProject p = serviceProject();
        folder.write("test.xgs", buildXactGlobalSettings(p));
        folder.write("test.xwb", buildXactWaveBank(p));
        folder.write("test.xsb", buildXactSoundBank(p));
    }
    float musicVolume() { return sound->getVolume(ISound::VOLUME_MUSIC); }
    void passes(int n)
    {
        for (int i = 0; i < n; ++i) player->fadeStep();
    }
};

TEST_F(MusicFadeTest, FadesOutSwitchesAndFadesBackIn)
{
    writeOgg("a", 1, 22050, 0.5);
    writeOgg("b", 2, 44100, 0.5);
    sound->setVolume(0.8f, ISound::VOLUME_MUSIC, nullptr);
    player->playMusic("music/a", false);
    player->playMusic("music/b", true);
    EXPECT_TRUE(player->fadeRequested());
    EXPECT_STREQ(player->getOggFilename(), "music/b.ogg");
    EXPECT_EQ(player->getStreamRate(), 22050); // still a

    passes(50);
    EXPECT_NEAR(musicVolume(), 0.4f, 1e-3f);
    passes(50);
    EXPECT_EQ(player->getStreamRate(), 22050);
    EXPECT_LT(musicVolume(), 0.001f);
    passes(1); // the 101st: the switch
    EXPECT_EQ(player->getStreamRate(), 44100);
    EXPECT_EQ(player->getStreamChannels(), 2);
    EXPECT_NE(player->getMusicWave(), nullptr);
    passes(99);
    EXPECT_TRUE(player->fadeRequested());
    passes(1); // the 201st ends it
    EXPECT_FALSE(player->fadeRequested());
    EXPECT_FLOAT_EQ(musicVolume(), 0.8f);
    passes(5); // no fade: nothing
    EXPECT_FLOAT_EQ(musicVolume(), 0.8f);
}

TEST_F(MusicFadeTest, ANewTrackDuringTheFadeInFadesOutAgainAndPlays)
{
    writeOgg("a", 1, 22050, 0.5);
    writeOgg("b", 2, 44100, 0.5);
    writeOgg("c", 1, 11025, 0.5);
    player->playMusic("music/a", false);
    player->playMusic("music/b", true);
    passes(150); // b fades in, half way
    EXPECT_EQ(player->getStreamRate(), 44100);
    const float halfWay = musicVolume();
    EXPECT_NEAR(halfWay, 0.5f, 1e-3f);

    player->playMusic("music/c", true);
    passes(1); // from where the volume was, downwards
    EXPECT_LT(musicVolume(), halfWay);
    EXPECT_GT(musicVolume(), halfWay - 0.02f);
    passes(50);
    EXPECT_EQ(player->getStreamRate(), 11025);
    EXPECT_STREQ(player->getOggFilename(), "music/c.ogg");
    passes(200);
    EXPECT_FALSE(player->fadeRequested());
    EXPECT_FLOAT_EQ(musicVolume(), 1.0f);
}

// The service's own player, with its decoder thread and the engine's work
// thread: decoded music reaches the engine, and shutdown ends it all.
struct ServiceMusicTest : XactSoundTest {
    void SetUp() override
    {
        XactSoundTest::SetUp();
        files->setRootDirectory(folder.path().c_str());
    }
    cXACTMusic* player() { return dynamic_cast<cXACTMusic*>(sound->getMusic()); }
    void writeOgg(const std::string& name, int channels, long rate, double seconds)
    {
        folder.write("music/" + name + ".ogg", makeOgg(channels, rate, seconds));
    }
};

TEST_F(ServiceMusicTest, MusicStreamsThroughTheServiceThreads)
{
    writeOgg("win", 2, 44100, 1.0);
    ASSERT_NE(player(), nullptr);
    sound->playMusic("music/win", false); // not initialised: nothing
    EXPECT_EQ(player()->getMusicWave(), nullptr);

    sound->initialise();
    sound->playMusic("music/win", false);
    ASSERT_NE(player()->getMusicWave(), nullptr);
    // The decoder thread fills the ring; the engine's work thread takes packets from it.
    EXPECT_TRUE(eventually([&] { return player()->getRingReadPosition() > 0; }));
    EXPECT_TRUE(eventually([&] { return player()->getRingFill() == cXACTMusic::RING_SIZE; }));
    sound->setVolume(0.5f, ISound::VOLUME_MUSIC, nullptr);

    sound->shutdown();
    EXPECT_EQ(player()->getMusicWave(), nullptr);
    EXPECT_EQ(player()->getOggFilename(), nullptr);
    EXPECT_FALSE(player()->isStreaming());

    sound->initialise();
    sound->playMusic("music/win", false);
    EXPECT_NE(player()->getMusicWave(), nullptr);
    EXPECT_TRUE(eventually([&] { return player()->getRingReadPosition() > 0; }));
}

// Main-thread operations against short tracks that the decoder thread moves
// through on its own, and fades on the work thread. The playlist's tracks
// share a format, so they pile up in the ring until the engine takes them.
TEST_F(ServiceMusicTest, OperationsFromAllThreadsInterleaveSafely)
{
    writeOgg("a", 1, 22050, 0.2);
    writeOgg("b", 1, 22050, 0.2);
    writeOgg("c", 2, 44100, 0.2);
    sound->initialise();
    sound->addToPlaylist("music/a");
    sound->addToPlaylist("music/b");
    sound->playNextInPlaylist();
    const char* names[] = {"music/a", "music/b", "music/c"};
    for (int i = 0; i < 150; ++i) {
        sound->playMusic(names[i % 3], i % 7 == 0);
        if (i % 10 == 0) sound->playNextInPlaylist();
        if (i % 13 == 0) sound->setVolume(0.2f + 0.01f * float(i % 50), ISound::VOLUME_GLOBAL, nullptr);
        if (i % 17 == 0) sound->addToPlaylist(names[i % 2]);
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    EXPECT_TRUE(eventually([&] { return player()->getRingReadPosition() > 0; }));
    sound->shutdown();
    EXPECT_EQ(player()->getMusicWave(), nullptr);
    EXPECT_FALSE(player()->fadeRequested());
}

} // namespace
} // namespace soundtest
