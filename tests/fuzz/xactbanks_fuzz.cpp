// The three sound-bank files (global settings, wave bank, sound bank,
// separated by "@@") and the mixer: every cue of banks that load is played,
// its variables set from the input, and mixed for a tenth of a second.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/resource/resourcefile.h"
#include "fuzz/support/fuzzworld.h"
#include "platform/xact/xact3.h"

using namespace platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    cFuzzWorld& world = cFuzzWorld::get();
    const tFuzzParts parts = splitFuzzInput(data, size, "@@", 4);
    const char* names[3] = {"b/settings.xgs", "b/waves.xwb", "b/sounds.xsb"};
    std::vector<uint8_t> files[3];
    for (int i = 0; i < 3; ++i) {
        world.write(names[i], parts.data[i], parts.size[i]);
        if (!readResourceFile(names[i], files[i])) return 0;
    }
    IXACT3Engine* engine = nullptr;
    if (XACT3CreateEngine(XACT_FLAG_ENGINE_CREATE_MANUALMIX, &engine) != S_OK || !engine) return 0;
    XACT_RUNTIME_PARAMETERS params;
    params.pGlobalSettingsBuffer = files[0].data();
    params.globalSettingsBufferSize = uint32_t(files[0].size());
    IXACT3WaveBank* waveBank = nullptr;
    IXACT3SoundBank* soundBank = nullptr;
    if (engine->Initialize(&params) == S_OK &&
        engine->CreateInMemoryWaveBank(files[1].data(), uint32_t(files[1].size()), 0, 0, &waveBank) == S_OK &&
        engine->CreateSoundBank(files[2].data(), uint32_t(files[2].size()), 0, 0, &soundBank) == S_OK) {
        XACTINDEX nCue = 0;
        soundBank->GetNumCues(&nCue);
        // The fourth part drives the cue variables, four bytes a value.
        const uint8_t* values = parts.data[3];
        size_t nValues = parts.size[3] / 4;
        std::vector<IXACT3Cue*> cues;
        for (XACTINDEX c = 0; c < nCue && c < 16; ++c) {
            IXACT3Cue* cue = nullptr;
            if (soundBank->Prepare(c, 0, 0, &cue) != S_OK || !cue) continue;
            for (XACTVARIABLEINDEX v = 0; v < 8 && nValues; ++v, --nValues, values += 4) {
                float value;
                std::memcpy(&value, values, 4);
                cue->SetVariable(v, value);
            }
            cue->Play();
            cues.push_back(cue);
        }
        std::vector<float> out(4800 * 2);
        for (int pass = 0; pass < 4; ++pass) engine->renderMix(out.data(), 1200);
        for (IXACT3Cue* cue : cues) cue->Destroy();
    }
    engine->ShutDown();
    engine->Release();
    return 0;
}
