// The racing game's shader variants (name, source, defines, render kind) as a
// race and the menu define them, the car paints' drafting colours, and that
// every sample shader source compiles with every pass's defines.
#include <cstring>
#include <string>
#include <vector>

#include "base/resource/fileshader.h"
#include "base/resource/materialmanager.h"
#include "base/resource/shadermanager.h"
#include "implementation/base/imaterial.h"
#include "platform/d3d9/d3dx9.h"
#include "game/brevoldtrack/racegamefixture.h"

namespace {

// Copies the defines in the order the shader holds them, so a comparison with an expected list
// checks order as well as content. A null shader or a null name array gives an empty list, the
// same answer as a shader without defines; callers that expect no defines must check the pointer
// first. A null entry becomes "".
std::vector<std::string> definesOf(IShader* shader)
{
    std::vector<std::string> out;
    char** names = shader ? shader->getDefines() : nullptr;
    for (uint8_t i = 0; names && i < shader->getNDefine(); ++i) out.push_back(names[i] ? names[i] : "");
    return out;
}

// The game whose menu flag a test sets, as the menu set-up does.
class cVariantGame : public cQuitCountingBrevoldTrack {
public:
    // Changes the flag alone. The variants already defined keep their defines until
    // initCarShaderVariants() runs again, so a test calls both, in that order.
    void setInRace(bool value) { inRace = value; }
};

class BrevoldTrackShaderVariants : public cBrevoldTrackRaceGameFixture {};

} // namespace

// Starts a real game with the menu off, so the table is checked against what a race defines. The
// car variants are then defined again as for the menu and once more as for a race.
TEST_F(BrevoldTrackShaderVariants, EachVariantIsItsSourceWithThePassDefinesAndKind)
{
    auto* game = new cVariantGame();
    game->setOptionsFileName(folder.write("options.ini", "menu=0\nmenuSkip=1\nraceName=level_01_race\n").c_str());
    game->init("vyrant", nullptr, nullptr);
    auto* shaders = kernelService<cShaderManager>(ClassID::SHADER_MANAGER);
    ASSERT_NE(shaders, nullptr);
    const char* const MRT = "MULTI_RENDER_TARGET";
    const struct {
        const char* name;
        const char* file; // the source, under the shader folder
        std::vector<std::string> defines;
        uint32_t kind; // 0: the source's own
    } rows[] = {
        {"car_reflection", "shaders/car", {"REFLECTION", "DETAIL_MAPS", MRT}, 0},
        {"glass_shadow", "shaders/glass", {"ALPHA_BLEND", "SHADOW", MRT}, 7},
        {"glass_cube", "shaders/glass", {"LODLEVEL_CUBE", MRT}, 0},
        // The inside's depth-stencil pass is the glass source's.
        {"inner_depth_stencil", "shaders/glass", {"DEPTH_STENCIL", MRT}, 0},
        {"complex_depth_stencil_alphablend", "shaders/complex", {"ALPHA_BLEND", "DEPTH_STENCIL", MRT}, 7},
        {"sky_depth", "shaders/sky", {"DEPTH_STENCIL", MRT}, 0},
        {"flat_cube", "shaders/flat", {"LODLEVEL_CUBE", MRT}, 6},
        {"startcount_cube", "shaders/menu", {"LODLEVEL_CUBE", MRT}, 12},
        {"hud_text", "shaders/hud", {MRT}, 15},
        {"hud_noshadow2", "shaders/menu_grayscale", {MRT}, 5},
        {"hud_noshadow_topmost", "shaders/hud", {MRT}, 20},
        {"loading", "shaders/loading", {MRT}, 22},
        {"additive_cube", "shaders/additive", {"LODLEVEL_CUBE"}, 0},
        {"draftlines", "shaders/draftlines", {}, 11},
        {"draftlines_cube", "shaders/draftlines", {MRT, "CUBE"}, 11},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A null here ends the whole test, since the lines below use the pointer. It also keeps a
        // missing variant from passing as one with no defines, as "draftlines" expects.
        IShader* shader = shaders->getShader(row.name);
        ASSERT_NE(shader, nullptr);
        // Variants are looked up by their own name, but the file shader's name is its source:
        // "glass_shadow" and "glass_cube" both answer "shaders/glass".
        auto* file = dynamic_cast<cFileShader*>(shader);
        ASSERT_NE(file, nullptr);
        EXPECT_STREQ(file->getName(), row.file);
        EXPECT_EQ(definesOf(shader), row.defines);
        // Rows with kind 0, such as "car_reflection", leave the render state unchecked.
        if (row.kind) {
            EXPECT_EQ(shader->getRenderState(), row.kind);
        }
    }

    // A race's cars are damaged; the menu's are not, save the glass's shadow.
    EXPECT_EQ(definesOf(shaders->getShader("car_depth")), (std::vector<std::string>{"DEPTH", MRT}));
    // The flag has to change before the variants are defined again, because it decides whether
    // NO_DAMAGE is added. Each check fetches its shader by name afresh, so none relies on a
    // pointer taken before the redefinition.
    game->setInRace(false);
    game->initCarShaderVariants();
    EXPECT_EQ(definesOf(shaders->getShader("car_depth")), (std::vector<std::string>{"DEPTH", MRT, "NO_DAMAGE"}));
    EXPECT_EQ(definesOf(shaders->getShader("wheel_cube")),
              (std::vector<std::string>{"LODLEVEL_CUBE", MRT, "NO_DAMAGE"}));
    EXPECT_EQ(definesOf(shaders->getShader("glass_shadow")), (std::vector<std::string>{"ALPHA_BLEND", "SHADOW", MRT}));
    // Going back to a race must drop NO_DAMAGE again: "car_depth" returns from three defines to
    // two, which shows that a redefinition replaces the list and does not add to it.
    game->setInRace(true);
    game->initCarShaderVariants();
    EXPECT_EQ(definesOf(shaders->getShader("car_depth")), (std::vector<std::string>{"DEPTH", MRT}));
    game->shutdown();
    delete game;
}

// The function is static and works from the car name and paint number alone, so no game is
// started. Paint numbers count from 1: paint 3 of the Raptor gives gray, claret, claret.
TEST(BrevoldTrackCarPaint, DraftingPartsTakeTheColoursOfTheCarsPaint)
{
    const struct {
        const char* car;
        uint8_t paint;
        const char* parts[3];
    } rows[] = {
        {"car_DETROIT_Raptor", 1, {"custom/drafting_gray", "custom/drafting_gray", "custom/drafting_blue"}},
        // The name matches in any letter case.
        {"CAR_DETROIT_RAPTOR", 3, {"custom/drafting_gray", "custom/drafting_claret", "custom/drafting_claret"}},
        // "-": the third part keeps its placeholder.
        {"car_OKINAWA_Junko", 5, {"custom/drafting_green", "custom/drafting_gray", "custom/drafting_type_3"}},
        {"car_MODENA_Lampo", 5, {"custom/drafting_blue", "custom/drafting_yellow", "custom/drafting_gray"}},
        // Paint 0, a paint above 5 and a car outside the table keep all three.
        {"car_DETROIT_Raptor", 0, {"custom/drafting_type_1", "custom/drafting_type_2", "custom/drafting_type_3"}},
        {"car_DETROIT_Raptor", 6, {"custom/drafting_type_1", "custom/drafting_type_2", "custom/drafting_type_3"}},
        {"car_01", 2, {"custom/drafting_type_1", "custom/drafting_type_2", "custom/drafting_type_3"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.car) + " paint " + std::to_string(row.paint));
        // The buffers start out unset, so all three names must be written on every call, including
        // those where the placeholders stay.
        char out[3][cBrevoldTrack::DRAFTING_NAME_SIZE];
        cBrevoldTrack::draftingMaterials(row.car, row.paint, out);
        for (int i = 0; i < 3; ++i) EXPECT_STREQ(out[i], row.parts[i]);
    }
}

// Compiles every pairing of source, pass and stage, 19 x 9 x 2 = 342 compilations, whether or not
// a variant pairs them. A source must therefore accept defines it has no use for.
TEST(BrevoldTrackShaderSources, EverySourceCompilesForEveryPass)
{
    const char* const sources[] = {"car",     "glass",    "wheel",          "inner",     "complex",  "sky",
                                   "flare",   "flat",     "menu",           "hud",       "menu_grayscale",
                                   "animflame", "additive", "minimap",      "minimapDisplay", "loading",
                                   "spotShadow", "draftlines", "polygonemitter"};
    const std::vector<std::vector<const char*>> passes = {
        {},
        {"MULTI_RENDER_TARGET"},
        {"REFLECTION", "DETAIL_MAPS", "MULTI_RENDER_TARGET"},
        {"ALPHA_BLEND", "SHADOW", "MULTI_RENDER_TARGET"},
        {"DEPTH", "MULTI_RENDER_TARGET", "NO_DAMAGE"},
        {"ALPHA_BLEND", "DEPTH_STENCIL", "MULTI_RENDER_TARGET"},
        {"LODLEVEL_CUBE", "MULTI_RENDER_TARGET"},
        {"MULTI_RENDER_TARGET", "CUBE"},
        {"GLOW"},
    };
    for (const char* name : sources) {
        // An unreadable or empty source ends the test here, while a failed compilation below is
        // only recorded and the remaining ones still run.
        const std::string text = readWholeFile(sourceDir() + "/data/shaders/" + name + ".shader");
        ASSERT_FALSE(text.empty()) << name;
        for (const auto& pass : passes) {
            for (const char* stage : {"VERTEX_SHADER", "PIXEL_SHADER"}) {
                // Both stages come from the same text and the same entry point "main"; this define
                // picks the stage and must agree with the vs_3_0 or ps_3_0 profile passed below.
                std::vector<D3DXMACRO> macros{{stage, "1"}};
                std::string label = std::string(name) + " " + stage;
                for (const char* d : pass) {
                    macros.push_back({d, "1"});
                    label += std::string(" ") + d;
                }
                // The compiler is given no count: the null pair marks the end of the macros.
                macros.push_back({nullptr, nullptr});
                ID3DXBuffer* code = nullptr;
                ID3DXBuffer* errors = nullptr;
                ID3DXConstantTable* table = nullptr;
                // No include handler is passed, so each source has to be complete in itself.
                const HRESULT hr = D3DXCompileShader(text.c_str(), UINT(text.size()), macros.data(), nullptr, "main",
                                                     std::strcmp(stage, "VERTEX_SHADER") == 0 ? "vs_3_0" : "ps_3_0",
                                                     0, &code, &errors, &table);
                // The label names the failing combination, for example "glass PIXEL_SHADER
                // ALPHA_BLEND SHADOW MULTI_RENDER_TARGET". The error text lives in the buffer, so
                // it is read before the release below.
                EXPECT_TRUE(SUCCEEDED(hr) && code)
                    << label << ": " << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
                // Any of the three may be null, depending on the outcome; a successful compilation
                // can still leave a buffer of warnings.
                for (IUnknown* object : {static_cast<IUnknown*>(code), static_cast<IUnknown*>(errors),
                                         static_cast<IUnknown*>(table)})
                    if (object) object->Release();
            }
        }
    }
}

TEST_F(BrevoldTrackShaderVariants, ACarIsMadeWithItsPaintsBodyAndGlass)
{
    auto* materials = kernelService<cMaterialManager>(ClassID::MATERIAL_MANAGER);
    ASSERT_NE(materials, nullptr);
    // Returns a copy of the colour and gives the material back at once, so no reference is held
    // across the paint changes below. An unknown material gives an empty list.
    auto diffuseOf = [&](const char* name) {
        IMaterial* material = materials->getMaterial(name, -1.0f);
        std::vector<float> rgb = material ? std::vector<float>{material->getDiffuseR(), material->getDiffuseG(),
                                                               material->getDiffuseB()}
                                          : std::vector<float>{};
        if (material) materials->releaseMaterial(material);
        return rgb;
    };
    const std::vector<float> own = diffuseOf("custom/car_02_body_01");
    const std::vector<float> third = diffuseOf("custom/car_02_body_03");
    ASSERT_EQ(own.size(), 3u);
    // With equal colours the checks below could not tell a painted car from an unpainted one.
    ASSERT_NE(own, third) << "the sample paints differ";
    cVariantGame game;
    std::vector<float> inside;
    // The callback asks for the model's own body 01 while paint 03 is in force, and must receive
    // the colour of body 03.
    game.withCarPaint("car_02", "03", [&] { inside = diffuseOf("custom/car_02_body_01"); });
    EXPECT_EQ(inside, third);
    // Afterwards the model's own materials are its own again, and "NULL" paints nothing.
    EXPECT_EQ(diffuseOf("custom/car_02_body_01"), own);
    // Before this call "inside" still holds the third paint's colour, so the check also fails if
    // the callback is never run.
    game.withCarPaint("car_02", "NULL", [&] { inside = diffuseOf("custom/car_02_body_01"); });
    EXPECT_EQ(inside, own);
}
