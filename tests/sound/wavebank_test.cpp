/*
 * Checks how a wave bank maps file names to shared wave objects and counts their users. The
 * fixture gives its three tests a fresh bank and two written wave files, while the last test takes
 * the bank that initSound registers with the kernel. Whether a wave holds samples is read from
 * getData(0), which is null before load() and after an unload.
 */
#include <gtest/gtest.h>

#include <string>

#include "implementation/kernel/kernelcontext.h"
#include "soundfixture.h"
#include "sound/filewave.h"
#include "sound/soundinit.h"
#include "sound/wavebank.h"

namespace {

struct WaveBankTest : FileServiceTest {
    cWaveBank bank;
    std::string tone, bell;

    void SetUp() override
    {
        FileServiceTest::SetUp();
        tone = folder.write("tone.wav", makeWav({}));
        bell = folder.write("bell.wav", makeWav({}));
    }
};

TEST_F(WaveBankTest, SharesOneWavePerNameAndUnloadsWithTheLastUser)
{
    cFileWave* a = bank.getWave(tone.c_str());
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->getFileName(), tone.c_str());
    EXPECT_EQ(a->getData(0), nullptr); // the caller loads it
    a->load();
    cFileWave* b = bank.getWave(tone.c_str());
    EXPECT_EQ(a, b);
    EXPECT_EQ(bank.getNumWaves(), 1);
    EXPECT_EQ(bank.getUseCount(a), 2);

    // Two getWave calls made the count 2, so this release only lowers it to 1 and the samples
    // stay; the next reaches 0 and unloads them.
    bank.releaseWave(a);
    EXPECT_EQ(bank.getUseCount(a), 1);
    EXPECT_NE(a->getData(0), nullptr);
    bank.releaseWave(a);
    EXPECT_EQ(bank.getUseCount(a), 0);
    EXPECT_EQ(a->getData(0), nullptr);
    EXPECT_EQ(bank.getNumWaves(), 1); // the entry and its object stay

    // Released again at count 0: unloaded again, the count stays at 0.
    a->load();
    bank.releaseWave(a);
    EXPECT_EQ(a->getData(0), nullptr);
    EXPECT_EQ(bank.getUseCount(a), 0);

    // The entry kept at count 0 is found by name, so the same object returns, with its count back
    // at 1.
    EXPECT_EQ(bank.getWave(tone.c_str()), a);
    EXPECT_EQ(bank.getUseCount(a), 1);
}

TEST_F(WaveBankTest, NamesMatchExactly)
{
    cFileWave* lower = bank.getWave("sound/tone.wav");
    cFileWave* upper = bank.getWave("sound/Tone.wav");
    EXPECT_NE(lower, upper);
    EXPECT_EQ(bank.getNumWaves(), 2);
    EXPECT_EQ(bank.getWave(nullptr), nullptr);
    EXPECT_EQ(bank.getNumWaves(), 2);
}

TEST_F(WaveBankTest, AddedWavesAreReleasedAndRemovedWithoutBeingDeleted)
{
    cFileWave stranger;
    bank.releaseWave(&stranger); // not in the bank: nothing
    bank.removeWave(&stranger);

    auto* own = new cFileWave();
    own->setFileName(bell.c_str());
    bank.addWave(own, bell.c_str());
    // Adding a wave doesn't count as using it; getWave does.
    EXPECT_EQ(bank.getUseCount(own), 0);
    EXPECT_EQ(bank.getWave(bell.c_str()), own);
    cFileWave* shared = bank.getWave(tone.c_str());
    cFileWave* last = bank.getWave("last.wav");
    ASSERT_EQ(bank.getNumWaves(), 3);

    own->load();
    shared->load();
    // Unloads even waves that still have users, and keeps their entries.
    bank.unloadAll();
    EXPECT_EQ(own->getData(0), nullptr);
    EXPECT_EQ(shared->getData(0), nullptr);

    // The last entry takes the removed one's place; the removed wave lives on.
    own->load();
    bank.removeWave(own);
    EXPECT_EQ(bank.getNumWaves(), 2);
    EXPECT_NE(own->getData(0), nullptr);
    // The count and name must move along with the entry, or the lookup below would add a third
    // wave.
    EXPECT_EQ(bank.getUseCount(last), 1);
    EXPECT_EQ(bank.getWave("last.wav"), last);
    EXPECT_EQ(bank.getNumWaves(), 2);
    delete own;
}

TEST(WaveBankService, IsRegisteredBySoundInit)
{
    createKernelContext();
    initSound();
    auto* bank = kernelService<cWaveBank>(ClassID::WAVE_BANK);
    ASSERT_NE(bank, nullptr);
    EXPECT_EQ(bank->classId, ClassID::WAVE_BANK);
    // This use is never released, yet shutdownSound still unregisters the bank.
    bank->getWave("tone.wav");
    shutdownSound();
    EXPECT_EQ(getKernelService(ClassID::WAVE_BANK), nullptr);
    destroyKernelContext();
}

} // namespace
