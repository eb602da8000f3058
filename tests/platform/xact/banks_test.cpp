/*
 * Checks that banks built from a small project load with the expected names, indices and variable
 * ranges, and that damaged data is refused with an error code and a logged reason. Intact bytes
 * come from the fixture once start has set up the engine; spoilt ones are rebuilt from a changed
 * copy of the project, one fault at a time. The other tests cover a cue's need for its wave bank
 * and who owns a settings block given to the engine.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "support/logcapture.h"
#include "xactfixture.h"

namespace xacttest {
namespace {

using BankTest = XactEngineTest;

TEST_F(BankTest, BuiltBanksLoadAndNameTheirCuesCategoriesAndVariables)
{
    start();
    XACTINDEX n = 0;
    EXPECT_EQ(soundBank->GetNumCues(&n), S_OK);
    EXPECT_EQ(n, 7);
    EXPECT_EQ(waveBank->GetNumWaves(&n), S_OK);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(soundBank->GetCueIndex("loop"), 2);
    EXPECT_EQ(soundBank->GetCueIndex("Loop"), XACTINDEX_INVALID); // names match exactly
    EXPECT_EQ(soundBank->GetCueIndex(nullptr), XACTINDEX_INVALID);
    EXPECT_EQ(engine->GetCategory("Music"), 2);
    EXPECT_EQ(engine->GetCategory("Nitro"), XACTCATEGORY_INVALID);

    // Global and cue variables live in separate name spaces; the 3D ones are built in.
    XACTVARIABLEINDEX level = engine->GetGlobalVariableIndex("Level");
    ASSERT_NE(level, XACTVARIABLEINDEX_INVALID);
    // This name exists only on cues, so the global lookup has to miss it; "Level" is the opposite
    // case further down.
    EXPECT_EQ(engine->GetGlobalVariableIndex("volume"), XACTVARIABLEINDEX_INVALID);
    XACTVARIABLEVALUE v = 0;
    ASSERT_NE(engine->GetGlobalVariableIndex("SpeedOfSound"), XACTVARIABLEINDEX_INVALID);
    EXPECT_EQ(engine->GetGlobalVariable(engine->GetGlobalVariableIndex("SpeedOfSound"), &v), S_OK);
    EXPECT_FLOAT_EQ(v, 343.5f);
    // Values are clamped to the variable's range.
    EXPECT_EQ(engine->SetGlobalVariable(level, 99.0f), S_OK);
    EXPECT_EQ(engine->GetGlobalVariable(level, &v), S_OK);
    // The set call returned S_OK for 99 yet stored 10, the top of the range, so a caller can
    // notice the clamp only by reading the value back.
    EXPECT_FLOAT_EQ(v, 10.0f);
    EXPECT_EQ(engine->SetGlobalVariable(XACTVARIABLEINDEX_INVALID, 1.0f), XACTENGINE_E_INVALIDVARIABLEINDEX);

    IXACT3Cue* cue = prepare("plain");
    ASSERT_NE(cue, nullptr);
    EXPECT_EQ(stateOf(cue), XACT_STATE_PREPARED);
    for (const char* name : {"Distance", "DopplerPitchScalar", "OrientationAngle", "volume", "pitch"})
        EXPECT_NE(cue->GetVariableIndex(name), XACTVARIABLEINDEX_INVALID) << name;
    EXPECT_EQ(cue->GetVariableIndex("Level"), XACTVARIABLEINDEX_INVALID);
    // An index that is valid for the engine must still be refused by a cue, or it would reach an
    // unrelated variable.
    EXPECT_EQ(cue->SetVariable(level, 1.0f), XACTENGINE_E_INVALIDVARIABLEINDEX);
    cue->Destroy();
}

TEST_F(BankTest, ACueOfAWaveBankNotLoadedCannotBePrepared)
{
    start();
    waveBank->Destroy();
    // The bank is gone after Destroy, so the member must not keep pointing at it.
    waveBank = nullptr;
    IXACT3Cue* cue = nullptr;
    // Cue 0 exists, so the error is about the missing wave bank. Index 99 below gets the index
    // error although the wave bank is still missing, so the index is judged first.
    EXPECT_EQ(soundBank->Prepare(0, 0, 0, &cue), XACTENGINE_E_NOWAVEBANK);
    EXPECT_EQ(cue, nullptr);
    EXPECT_EQ(soundBank->Prepare(99, 0, 0, &cue), XACTENGINE_E_INVALIDCUEINDEX);
}

// Every cut of a valid file, and each field that points outside its table, is refused.
TEST_F(BankTest, BrokenFilesAreRefusedWithALoggedReason)
{
    start();
    LogScope log;
    // Runs from the empty file up to one byte short; the full length is left out because that file
    // is valid.
    for (size_t cut = 0; cut < sounds.size(); ++cut) {
        IXACT3SoundBank* bank = nullptr;
        EXPECT_EQ(engine->CreateSoundBank(sounds.data(), uint32_t(cut), 0, 0, &bank), XACTENGINE_E_INVALIDDATA) << cut;
        EXPECT_EQ(bank, nullptr);
    }
    for (size_t cut = 0; cut < waves.size(); ++cut) {
        // Cuts inside the samples leave the table whole but the data beyond the end.
        IXACT3WaveBank* bank = nullptr;
        EXPECT_EQ(engine->CreateInMemoryWaveBank(waves.data(), uint32_t(cut), 0, 0, &bank), XACTENGINE_E_INVALIDDATA)
            << cut;
    }
    // The log has gathered messages from both loops, so each reason needs to have appeared for at
    // least one cut.
    EXPECT_TRUE(log->contains("XACT: Invalid sound bank (truncated)!"));
    EXPECT_TRUE(log->contains("XACT: Invalid wave bank (wave data beyond the file)!"));

    // One fault: spoil changes a project copy, file picks which output is built and loaded, and
    // reason is text the log must then contain.
    struct tCase {
        const char* what;
        std::function<void(tXactProject&)> spoil;
        int file; // 0 settings, 1 wave bank, 2 sound bank
        const char* reason;
    };
    // Several rows use the first index past a table: category 3 where the last is 2, RPC 1 where
    // only 0 exists, sound 7 where the last is 6. The loop row ends at 400 + 100 = 500, beyond the
    // samples of wave 0. NaN needs a check of its own, since it compares false with both ends of a
    // range.
    const tCase cases[] = {
        {"parent after child", [](tXactProject& p) { p.categories[0].parent = 2; }, 0, "category parent out of range"},
        {"RPC variable", [](tXactProject& p) { p.rpcs[0].curves[0].variable = 40; }, 0, "RPC variable out of range"},
        {"RPC points", [](tXactProject& p) { p.rpcs[0].curves[0].points[1].x = -5.0f; }, 0, "RPC points out of order"},
        {"curve kind", [](tXactProject& p) { p.rpcs[0].curves[0].points[0].curve = 9; }, 0, "unknown RPC curve kind"},
        {"range", [](tXactProject& p) { p.variables[0].minimum = 5.0f; }, 0, "variable range reversed"},
        {"NaN volume", [](tXactProject& p) { p.categories[1].volume = std::nanf(""); }, 0, "number not finite"},
        {"channels", [](tXactProject& p) { p.waves[0].channels = 6; }, 1, "wave channel count not 1 or 2"},
        {"bits", [](tXactProject& p) { p.waves[0].bitsPerSample = 24; }, 1, "wave bits not 8 or 16"},
        {"loop", [](tXactProject& p) { p.waves[0].loopStart = 400, p.waves[0].loopLength = 100; }, 1,
         "wave loop region beyond its samples"},
        {"category", [](tXactProject& p) { p.sounds[0].category = 3; }, 2, "sound category out of range"},
        {"RPC", [](tXactProject& p) { p.sounds[0].rpcs = {1}; }, 2, "sound RPC out of range"},
        {"cue sound", [](tXactProject& p) { p.cues[0].sound = 7; }, 2, "cue sound out of range"},
    };
    for (const tCase& c : cases) {
        // A fresh project for each row, so that faults don't add up and the reported reason
        // belongs to this row.
        tXactProject spoilt = smallProject();
        c.spoil(spoilt);
        // Without this, a reason logged by an earlier row could satisfy the check.
        log->clear();
        HRESULT hr = S_OK;
        if (c.file == 0) {
            // Settings are read by Initialize, which refuses an engine that is already
            // initialised, so each of these rows needs an engine of its own.
            IXACT3Engine* other = nullptr;
            ASSERT_EQ(XACT3CreateEngine(XACT_FLAG_ENGINE_CREATE_MANUALMIX, &other), S_OK);
            std::string bytes = buildXactGlobalSettings(spoilt);
            XACT_RUNTIME_PARAMETERS params;
            // The engine gets a bare pointer and no ownership flag, so bytes stays the owner and
            // must live through Initialize.
            params.pGlobalSettingsBuffer = bytes.data();
            params.globalSettingsBufferSize = uint32_t(bytes.size());
            hr = other->Initialize(&params);
            other->Release();
        } else if (c.file == 1) {
            // Banks go into the fixture's engine, which was started with intact settings, so the
            // bank is the only thing at fault.
            std::string bytes = buildXactWaveBank(spoilt);
            IXACT3WaveBank* bank = nullptr;
            hr = engine->CreateInMemoryWaveBank(bytes.data(), uint32_t(bytes.size()), 0, 0, &bank);
        } else {
            std::string bytes = buildXactSoundBank(spoilt);
            IXACT3SoundBank* bank = nullptr;
            hr = engine->CreateSoundBank(bytes.data(), uint32_t(bytes.size()), 0, 0, &bank);
        }
        EXPECT_EQ(hr, XACTENGINE_E_INVALIDDATA) << c.what;
        EXPECT_TRUE(log->contains(c.reason)) << c.what << ": " << log->all();
    }
}

TEST_F(BankTest, TheEngineFreesAHandedOverSettingsBlock)
{
    tXactProject p = smallProject();
    std::string bytes = buildXactGlobalSettings(p);
    // The engine is to free this block itself, so it has to come from the COM task allocator and
    // not from new or a string.
    void* block = CoTaskMemAlloc(uint32_t(bytes.size()));
    std::memcpy(block, bytes.data(), bytes.size());
    XACT_RUNTIME_PARAMETERS params;
    params.pGlobalSettingsBuffer = block;
    params.globalSettingsBufferSize = uint32_t(bytes.size());
    // This flag moves ownership: once Initialize is called, the test must neither free nor reuse
    // the block.
    params.globalSettingsFlags = XACT_FLAG_GLOBAL_SETTINGS_MANAGEDATA;
    EXPECT_EQ(engine->Initialize(&params), S_OK); // the leak checker sees it freed
    // Handed over is handed over, even to an engine that refuses it.
    params.pGlobalSettingsBuffer = CoTaskMemAlloc(4);
    // The ownership flag is still set in params, so the refusing call takes this block as well;
    // the test frees neither.
    EXPECT_EQ(engine->Initialize(&params), XACTENGINE_E_ALREADYINITIALIZED);
}

} // namespace
} // namespace xacttest
