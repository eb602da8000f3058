// The HUD shader as the sample data holds it: its pixel stage takes the
// material's UV offset, so a frame animation (the castle's score numbers)
// steps through its sheet; the other textured sources leave it alone.
#include <gtest/gtest.h>

#include <string>

#include "platform/d3d9/d3dx9.h"
#include "support/testfiles.h"

namespace {

// Whether the source's pixel stage compiles and reads "uvOffset".
bool pixelStageReadsUvOffset(const std::string& file, bool* compiled)
{
    const std::string text = readWholeFile(sourceDir() + "/data/shaders/" + file);
    const D3DXMACRO macros[] = {{"PIXEL_SHADER", "1"}, {nullptr, nullptr}};
    ID3DXBuffer* code = nullptr;
    ID3DXBuffer* errors = nullptr;
    ID3DXConstantTable* table = nullptr;
    const HRESULT hr =
        D3DXCompileShader(text.c_str(), UINT(text.size()), macros, nullptr, "main", "ps_3_0", 0, &code, &errors, &table);
    *compiled = !text.empty() && SUCCEEDED(hr) && code;
    const bool reads = table && table->GetConstantByName(nullptr, "uvOffset") != nullptr;
    for (IUnknown* object : {static_cast<IUnknown*>(code), static_cast<IUnknown*>(errors), static_cast<IUnknown*>(table)})
        if (object) object->Release();
    return reads;
}

} // namespace

TEST(Tarmol2HudShader, OnlyTheHudSourceMovesItsTextureByTheUvOffset)
{
    const struct {
        const char* file;
        bool readsOffset;
    } rows[] = {
        {"hud.shader", true},
        {"loading.shader", false},  // textured, unlit, no animation
        {"animflame.shader", false}, // added light
        {"menu_grayscale.shader", false},
    };
    for (const auto& row : rows) {
        bool compiled = false;
        EXPECT_EQ(pixelStageReadsUvOffset(row.file, &compiled), row.readsOffset) << row.file;
        EXPECT_TRUE(compiled) << row.file;
    }
}
