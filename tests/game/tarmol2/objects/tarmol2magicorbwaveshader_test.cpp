// The magic orb's wave shader as the sample data holds it: both stages
// compile, and they take what the renderer hands them (the world matrix for
// the ring's centre, the wave's progress in uvOffset).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/d3d9/d3dx9.h"
#include "support/testfiles.h"

TEST(Tarmol2MagicOrbWaveShader, BothStagesCompileWithTheConstantsTheRendererSets)
{
    const std::string text = readWholeFile(sourceDir() + "/data/shaders/magicOrbWave.shader");
    ASSERT_FALSE(text.empty());
    const struct {
        const char* stage;
        const char* profile;
        const char* constants[3];
    } STAGES[] = {{"VERTEX_SHADER", "vs_3_0", {"matWorld", "matView", "matProj"}},
                  {"PIXEL_SHADER", "ps_3_0", {"uvOffset", nullptr, nullptr}}};
    for (const auto& s : STAGES) {
        const D3DXMACRO macros[] = {{s.stage, "1"}, {"ALPHA_BLEND", "1"}, {nullptr, nullptr}};
        ID3DXBuffer* code = nullptr;
        ID3DXBuffer* errors = nullptr;
        ID3DXConstantTable* table = nullptr;
        const HRESULT hr = D3DXCompileShader(text.c_str(), UINT(text.size()), macros, nullptr, "main", s.profile, 0,
                                             &code, &errors, &table);
        EXPECT_TRUE(SUCCEEDED(hr) && code) << s.stage << ": "
                                           << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
        for (const char* name : s.constants) {
            if (!name || !table) continue;
            EXPECT_NE(table->GetConstantByName(nullptr, name), nullptr) << s.stage << " " << name;
        }
        for (IUnknown* object :
             {static_cast<IUnknown*>(code), static_cast<IUnknown*>(errors), static_cast<IUnknown*>(table)})
            if (object) object->Release();
    }
}
