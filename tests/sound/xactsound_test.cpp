/*
 * Runs the sound service against small banks in a temporary folder and checks three things: its
 * own answers, the values held by the engine, and the captured log. The fixture constructs the
 * service but leaves it uninitialised, so a test can still change the bank name, file manager or
 * audio driver before it calls initialise(). From then on an engine work thread runs beside the
 * test; what it brings about is polled with eventually() instead of being read once. A LogScope
 * has to be open before the call whose message is checked.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "kernel/pc/binaryfile.h"
#include "kernel/win32/filemanager.h"
#include "sound/soundinit.h"
#include "support/logcapture.h"
#include "support/threadrights.h"
#include "xactsoundfixture.h"

namespace soundtest {
namespace {

TEST_F(XactSoundTest, MissingBanksLeaveTheServiceSilentAndEveryLoadIsTried)
{
    sound->setSoundBank("absent");
    LogScope log;
    sound->initialise();
    for (const char* ending : {".xgs", ".xwb", ".xsb"})
        EXPECT_TRUE(log->contains("XACT: Can't open file '" + folder.path() + "/absent" + ending + "'!")) << ending;
    EXPECT_FALSE(sound->isInitialised());
    EXPECT_FALSE(sound->isWorkThreadRunning());
    // Nothing works, nothing fails loudly.
    log->clear();
    EXPECT_EQ(sound->createSoundInstance("short"), nullptr);
    // 0xFFFF is the "no such variable" answer, the same value that setGlobalVariableByIndex()
    // refuses with an assertion.
    EXPECT_EQ(sound->getGlobalVariableIndex("Level"), 0xFFFF);
    sound->playSound("short");
    sound->setGlobalVariableByName("Level", 1.0f);
    sound->setVolume(0.5f, ISound::VOLUME_GLOBAL, nullptr);
    // The 0.5 sent just above is not stored: before a successful initialise() the service keeps
    // its starting volume of 0.85.
    EXPECT_FLOAT_EQ(sound->getVolume(ISound::VOLUME_GLOBAL), 0.85f);
    EXPECT_TRUE(log->lines().empty()) << log->all();
}

TEST_F(XactSoundTest, InitialiseLoadsTheBanksOnceAndStartsTheWorkThread)
{
    sound->initialise();
    ASSERT_TRUE(sound->isInitialised());
    EXPECT_TRUE(sound->isWorkThreadRunning());
    // The indices follow the order of the categories in serviceProject(): Global, Default, Music.
    // Reordering that list breaks these checks.
    EXPECT_EQ(sound->getCategoryIndex(ISound::VOLUME_GLOBAL), 0);
    EXPECT_EQ(sound->getCategoryIndex(ISound::VOLUME_DEFAULT), 1);
    EXPECT_EQ(sound->getCategoryIndex(ISound::VOLUME_MUSIC), 2);
    IXACT3SoundBank* bank = sound->getSoundBankObject();
    sound->initialise(); // the second call does nothing
    EXPECT_EQ(sound->getSoundBankObject(), bank);
    // Three passes and not one, to show that the thread keeps looping after its first pass.
    EXPECT_TRUE(eventually([&] { return sound->getWorkCount() >= 3; }));
    EXPECT_TRUE(sound->resolve());
    EXPECT_TRUE(sound->isValid());

    // Set after initialisation: the assertion, and the text changes all the same.
    LogScope log;
    sound->setSoundBank("other");
    EXPECT_TRUE(log->contains("ASSERT !soundSystemInitialized"));
}

// The engine work thread runs above the normal threads where the system lets
// it; where it does not, that is logged once and the engine works on.
TEST_F(XactSoundTest, TheWorkThreadRunsTimeCriticalWhereAllowed)
{
    for (bool rights : {true, false}) {
        SCOPED_TRACE(rights ? "as the test runs" : "without the right to raise");
        LogScope log;
        // The thread asks for its priority before its first pass.
        auto start = [&] {
            // Both rounds use the same service, so the count may already hold passes from the
            // first. Waiting for a difference covers that: from 40 the wait ends at 43 and not at
            // once.
            const uint64_t passes = sound->getWorkCount();
            sound->initialise();
            return eventually([&] { return sound->getWorkCount() >= passes + 3; });
        };
        ASSERT_TRUE(testsupport::startWithPriorityRights(rights, start));
        // The thread can only be looked up while it runs, so this comes before the shutdown() that
        // ends the round.
        const testsupport::tThreadSchedule work = testsupport::namedThread("xact work");
        ASSERT_NE(work.tid, 0);
        const bool refused = log->contains("XACT: The engine work thread runs at normal priority");
        if (!rights) {
            EXPECT_TRUE(refused) << log->all();
        }
        // Even with the rights of the test run the system may refuse, so the first round demands
        // neither outcome. It only requires that the log and the real schedule agree: raised
        // exactly when no refusal was logged.
        EXPECT_EQ(work.raised(), !refused);
        if (!refused) {
            // Either way of being raised is accepted: scheduling policy 2, or a nice value of -10.
            EXPECT_TRUE(work.policy == 2 || work.nice == -10) << work.policy << " " << work.nice;
        }
        EXPECT_LE(log->count("engine work thread runs at normal priority"), 1u);
        // Without this the second round would test nothing, since initialise() on a running
        // service returns without starting a new thread.
        sound->shutdown();
    }
}

// Files that claim 16 bytes more than they hold, so every whole-file read
// comes up short.
class cShortBinaryFile : public cBinaryFile {
public:
    // A bank of 100 bytes reports 116, so a caller that asks for getSize() bytes gets 100 of them.
    uint32_t getSize() override { return cBinaryFile::getSize() + 16; }
};
class cShortReadFileManager : public cWin32FileManager {
public:
    IBinaryFile* openBinaryFile(const char* filename, uint32_t mode) override
    {
        // An opened file passes to the caller as a raw pointer; one that fails to open is deleted
        // here and reported as null.
        auto* file = new cShortBinaryFile();
        if (file->open(resolveName(filename).c_str(), fileModeText(mode))) return file;
        delete file;
        return nullptr;
    }
};

// A bank read short is reported and dropped: no block is kept or lost (the
// leak check of the sanitizer build sees the second), and nothing is loaded.
TEST_F(XactSoundTest, ShortReadsDropTheirBlockAndAreReported)
{
    cShortReadFileManager shortFiles;
    // Has to be in place before initialise(), which is where the banks are read.
    setKernelService(ClassID::FILE_MANAGER, &shortFiles);
    LogScope log;
    sound->initialise();
    for (const char* ending : {".xgs", ".xsb"})
        EXPECT_TRUE(log->contains("XACT: Can't read file '" + folder.path() + "/test" + ending + "'!")) << ending;
    EXPECT_EQ(sound->getSoundBankObject(), nullptr);
    EXPECT_EQ(sound->createSoundInstance("short"), nullptr);
    // The service goes first, while the file manager it was started with still exists; shortFiles
    // lives on this stack frame. The null keeps TearDown() from deleting the service twice, and
    // the fixture's own manager is put back before shortFiles ends.
    delete sound;
    sound = nullptr;
    setKernelService(ClassID::FILE_MANAGER, files);
}

TEST_F(XactSoundTest, VolumesGoToTheirCategories)
{
    sound->initialise();
    // 0.85 is what the service already holds: the engine's "Global" keeps the bank's 0.7.
    sound->setVolume(0.85f, ISound::VOLUME_GLOBAL, nullptr);
    // Had the unchanged value been passed on to the engine, this would read 0.85.
    EXPECT_FLOAT_EQ(categoryVolume(sound, "Global"), 0.7f);

    // The name counts only for VOLUME_CATEGORY; the other kinds choose their category themselves.
    // Each row has a different volume, so a value that lands in the wrong category shows up.
    struct tCase {
        int32_t kind;
        const char* name;
        float volume;
        const char* category;
    } cases[] = {
        {ISound::VOLUME_GLOBAL, nullptr, 0.5f, "Global"},
        {ISound::VOLUME_DEFAULT, nullptr, 0.25f, "Default"},
        {ISound::VOLUME_MUSIC, nullptr, 0.125f, "Music"},
        {ISound::VOLUME_CATEGORY, "Nitro", 0.75f, "Nitro"},
    };
    for (const tCase& c : cases) {
        sound->setVolume(c.volume, c.kind, c.name);
        EXPECT_FLOAT_EQ(categoryVolume(sound, c.category), c.volume) << c.category;
        // The service holds no volume of its own for VOLUME_CATEGORY: asking for it asserts and
        // gives 0, as checked at the end of this test.
        if (c.kind != ISound::VOLUME_CATEGORY) {
            EXPECT_FLOAT_EQ(sound->getVolume(c.kind), c.volume);
        }
    }

    LogScope log;
    sound->setVolume(0.5f, ISound::VOLUME_CATEGORY, "Drums");
    EXPECT_TRUE(log->contains("XACT: There is no sound category with name 'Drums'!"));
    sound->setVolume(0.5f, ISound::VOLUME_CATEGORY, nullptr);
    EXPECT_TRUE(log->contains("ASSERT categoryName != NULL"));
    EXPECT_FLOAT_EQ(sound->getVolume(ISound::VOLUME_CATEGORY), 0.0f);
    EXPECT_TRUE(log->contains("ASSERT FAILED"));
}

TEST_F(XactSoundTest, TheListenerIsClampedComponentByComponent)
{
    // Works without initialise(). Position components are limited to ±10000 and direction
    // components to ±1, and a NaN ends at the lower limit: position z becomes -10000 and direction
    // y becomes -1. The direction is not normalised, so (2, NaN, -3) is stored as (1, -1, -1).
    sound->setListener(Vector3(20000.0f, -20000.0f, std::nanf("")), Vector3(2.0f, std::nanf(""), -3.0f));
    const X3DAUDIO_LISTENER& l = sound->getListener();
    EXPECT_FLOAT_EQ(l.OrientFront.x, 1.0f);
    EXPECT_FLOAT_EQ(l.OrientFront.y, -1.0f);
    EXPECT_FLOAT_EQ(l.OrientFront.z, -1.0f);
    EXPECT_FLOAT_EQ(l.Position.x, 10000.0f);
    EXPECT_FLOAT_EQ(l.Position.y, -10000.0f);
    EXPECT_FLOAT_EQ(l.Position.z, -10000.0f);
    EXPECT_FLOAT_EQ(l.OrientTop.y, 1.0f); // untouched
}

TEST_F(XactSoundTest, CuesAndGlobalVariablesByName)
{
    sound->initialise();
    LogScope log;
    sound->playSound("short");
    sound->playSound("nothing");
    EXPECT_TRUE(log->contains("XACT: There is no 'nothing' in sound bank!"));
    // Exactly one such line: the "short" played first was found and logged nothing.
    EXPECT_EQ(log->count("There is no"), 1u);

    uint16_t level = sound->getGlobalVariableIndex("Level");
    ASSERT_NE(level, 0xFFFF);
    sound->setGlobalVariableByName("Level", 3.0f);
    XACTVARIABLEVALUE v = 0;
    // Read from the engine itself, so the check fails if the service merely remembers the value.
    // Both 3 and 4 lie inside the 0 to 10 range that serviceProject() gives "Level".
    sound->getEngine()->GetGlobalVariable(level, &v);
    EXPECT_FLOAT_EQ(v, 3.0f);
    sound->setGlobalVariableByIndex(level, 4.0f);
    sound->getEngine()->GetGlobalVariable(level, &v);
    EXPECT_FLOAT_EQ(v, 4.0f);
    // An unknown name is an ordinary miss and gets a log line, while an invalid index trips an
    // assertion.
    sound->setGlobalVariableByName("Speed", 1.0f);
    EXPECT_TRUE(log->contains("XACT: There is no global variable with name 'Speed'!"));
    sound->setGlobalVariableByIndex(0xFFFF, 1.0f);
    EXPECT_TRUE(log->contains("ASSERT index != XACTVARIABLEINDEX_INVALID"));
}

TEST_F(XactSoundTest, InstancesAreMadeListedAndReleased)
{
    sound->initialise();
    {
        LogScope log;
        EXPECT_EQ(create("nothing"), nullptr);
        EXPECT_TRUE(log->contains("XACT: There is no 'nothing' in sound bank!"));
    }
    cXACTSoundInstance* a = create("loop");
    cXACTSoundInstance* b = create("short");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->classId, ClassID::SOUND_INSTANCE);
    EXPECT_STREQ(a->getCueName(), "loop");
    EXPECT_NE(a->getCue(), nullptr);
    EXPECT_EQ(sound->getNumInstances(), 2u);

    // One made elsewhere is not the service's to release.
    cXACTSoundInstance stranger;
    sound->releaseSoundInstance(&stranger);
    sound->releaseSoundInstance(nullptr);
    EXPECT_EQ(sound->getNumInstances(), 2u);

    // "loop" repeats without end, so the state cannot change before it is read; "short" might be
    // over by then.
    a->play();
    EXPECT_EQ(a->getState(), ISoundInstance::STATE_PLAYING);
    sound->releaseSoundInstance(a); // stopped, then deleted
    EXPECT_EQ(sound->getNumInstances(), 1u);
    sound->releaseSoundInstance(b);
    EXPECT_EQ(sound->getNumInstances(), 0u);
}

TEST_F(XactSoundTest, InstancesOutliveAShutdownAndTheServiceStartsAgain)
{
    sound->initialise();
    cXACTSoundInstance* a = create("loop");
    a->play();
    // Instances survive this call but lose their cues, so the pointer stays usable while the state
    // falls back to not playing.
    sound->shutdown();
    EXPECT_FALSE(sound->isInitialised());
    EXPECT_FALSE(sound->isWorkThreadRunning());
    EXPECT_EQ(a->getState(), ISoundInstance::STATE_NOT_PLAYING);
    {
        LogScope log;
        a->play(); // the cue's bank is gone: it cannot be prepared
        EXPECT_EQ(a->getCue(), nullptr);
    }
    sound->initialise();
    EXPECT_TRUE(sound->isInitialised());
    EXPECT_TRUE(sound->isWorkThreadRunning());
    // play() prepares a new cue each time, so the old instance picks up the reloaded bank without
    // being created again.
    a->play();
    EXPECT_EQ(a->getState(), ISoundInstance::STATE_PLAYING);
    sound->releaseSoundInstance(a);
}

TEST_F(XactSoundTest, WithoutAnAudioDeviceTheServiceStillWorks)
{
    // Replaces the fixture's "dummy" and must come before initialise(). The variable belongs to
    // the whole process; the next SetUp() sets it back.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    LogScope log;
    sound->initialise();
    EXPECT_TRUE(log->contains("XACT: No audio output"));
    ASSERT_TRUE(sound->isInitialised());
    EXPECT_FALSE(sound->getEngine()->hasOutputDevice());
    // "short" holds 480 frames at 48000 Hz and does not loop, so it ends by itself after 10 ms.
    cXACTSoundInstance* a = create("short");
    a->play();
    // The silent engine runs the 10 ms cue out by the clock on the work thread.
    EXPECT_TRUE(eventually([&] { return a->getState() == ISoundInstance::STATE_NOT_PLAYING; }));
    sound->releaseSoundInstance(a);
}

TEST_F(XactSoundTest, TheRegistrationMakesTheServiceAndTheInstanceFactory)
{
    // SetUp() has already registered a factory. Clearing it makes sure that the one used below
    // comes from initSound().
    setKernelFactory(ClassID::SOUND_INSTANCE, nullptr);
    initSound();
    auto* service = dynamic_cast<cXACTSound*>(getKernelService(ClassID::SOUND));
    ASSERT_NE(service, nullptr);
    EXPECT_NE(settingsTarget<ISoundVolumes>(ClassID::SOUND), nullptr);
    cBase* instance = getKernelObject(ClassID::SOUND_INSTANCE);
    ASSERT_NE(dynamic_cast<cXACTSoundInstance*>(instance), nullptr);
    // The instance is given back before shutdownSound() takes the service and the factory away.
    releaseKernelObject(instance);
    shutdownSound();
    EXPECT_EQ(getKernelService(ClassID::SOUND), nullptr);
    EXPECT_EQ(getKernelFactory(ClassID::SOUND_INSTANCE), nullptr);
}

} // namespace
} // namespace soundtest
