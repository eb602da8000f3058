// The racing game's shader variants (each pass of a material's shader is its
// source compiled with the pass's defines) and the car paints: the body and
// glass materials of a car's paint and the colours of its drafting parts.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "base/resource/materialmanager.h"
#include "base/resource/shadermanager.h"
#include "game/brevoldtrack/brevoldtrack.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"

namespace {

// Stands in the kind column of rows that name no kind of their own. Nothing here treats it
// specially: define hands it to createShader like any other value, so its meaning rests with the
// shader manager.
constexpr uint32_t KEEP_KIND = 255;
const char* const MRT = "MULTI_RENDER_TARGET";
// The longest rows use three defines, which leaves one slot spare. Raising this also enlarges the
// list built in define, since that array is sized from it.
constexpr uint32_t MAX_DEFINES = 4;

// One row becomes one createShader call in define. The rows hold plain pointers to string
// literals, so the tables need no set-up and own nothing.
struct tVariant {
    // The key the shader is created under, and the key initCarShaderVariants releases it by, so it
    // has to be unique across both tables.
    const char* name;
    const char* source;
    // Slots a row leaves out are zero-initialised, and that null is what stops the copy loop in
    // define. A gap in the middle would therefore cut off the defines after it.
    const char* defines[MAX_DEFINES]; // null-terminated when shorter
    uint32_t kind;
    // Tells a null list pointer from a list that is merely empty. A row with no defines and false
    // here would still pass a valid array whose first entry is null.
    bool nullList; // defined with no list at all
};

// These rows are kept apart from the scene's because they depend on whether a race is running:
// initCarShaderVariants releases and defines them again as a set, while the scene rows are
// compiled the same way in both cases.
const tVariant CAR_VARIANTS[] = {
    {"car_reflection", "car", {"REFLECTION", "DETAIL_MAPS", MRT}, KEEP_KIND, false},
    {"car_shadow", "car", {"SHADOW", MRT}, KEEP_KIND, false},
    {"car_depth", "car", {"DEPTH", MRT}, KEEP_KIND, false},
    {"car_depth_stencil", "car", {"DEPTH_STENCIL", MRT}, KEEP_KIND, false},
    {"car_cube", "car", {"LODLEVEL_CUBE", MRT}, KEEP_KIND, false},
    {"glass_reflection", "glass", {"ALPHA_BLEND", MRT}, 7, false},
    {"glass_shadow", "glass", {"ALPHA_BLEND", "SHADOW", MRT}, 7, false},
    {"glass_depth", "glass", {"ALPHA_BLEND", "DEPTH", MRT}, 7, false},
    {"glass_depth_stencil", "glass", {"ALPHA_BLEND", "DEPTH_STENCIL", MRT}, 7, false},
    {"glass_cube", "glass", {"LODLEVEL_CUBE", MRT}, KEEP_KIND, false},
    {"wheel_reflection", "wheel", {MRT}, KEEP_KIND, false},
    {"wheel_shadow", "wheel", {"SHADOW", MRT}, KEEP_KIND, false},
    {"wheel_depth", "wheel", {"DEPTH", MRT}, KEEP_KIND, false},
    {"wheel_depth_stencil", "wheel", {"DEPTH_STENCIL", MRT}, KEEP_KIND, false},
    {"wheel_cube", "wheel", {"LODLEVEL_CUBE", MRT}, KEEP_KIND, false},
    {"inner_shadow", "inner", {"SHADOW", MRT}, KEEP_KIND, false},
    {"inner_depth", "inner", {"DEPTH", MRT}, KEEP_KIND, false},
    {"inner_depth_stencil", "glass", {"DEPTH_STENCIL", MRT}, KEEP_KIND, false},
    {"inner_cube", "inner", {"LODLEVEL_CUBE", MRT}, KEEP_KIND, false},
};

// Rows may share source and defines and still be separate shaders through their kind: hud_noshadow
// and hud_text both compile hud with MRT alone, but with kinds 7 and 15. A pass needs its own row
// even when it adds no define.
const tVariant SCENE_VARIANTS[] = {
    {"complex_detail", "complex", {"DETAIL_MAPS", MRT}, KEEP_KIND, false},
    {"complex_reflection", "complex", {"REFLECTION", MRT}, KEEP_KIND, false},
    {"complex_alphablend", "complex", {"ALPHA_BLEND", MRT}, 7, false},
    {"complex_shadow", "complex", {"SHADOW", MRT}, KEEP_KIND, false},
    {"complex_depth", "complex", {"DEPTH", MRT}, KEEP_KIND, false},
    {"complex_shadow_alphablend", "complex", {"ALPHA_BLEND", "SHADOW", MRT}, 7, false},
    {"complex_depth_alphablend", "complex", {"ALPHA_BLEND", "DEPTH", MRT}, 7, false},
    {"complex_depth_stencil", "complex", {"DEPTH_STENCIL", MRT}, KEEP_KIND, false},
    {"complex_depth_stencil_alphablend", "complex", {"ALPHA_BLEND", "DEPTH_STENCIL", MRT}, 7, false},
    {"complex_cube", "complex", {"LODLEVEL_CUBE", MRT}, KEEP_KIND, false},
    {"complex_cube_alphablend", "complex", {"ALPHA_BLEND", "LODLEVEL_CUBE", MRT}, 7, false},
    {"sky_depth_stencil", "sky", {"DEPTH_STENCIL", MRT}, KEEP_KIND, false},
    {"sky_depth", "sky", {"DEPTH_STENCIL", MRT}, KEEP_KIND, false},
    {"sky_cube", "sky", {"LODLEVEL_CUBE", MRT}, KEEP_KIND, false},
    {"flare_cube", "flare", {MRT}, KEEP_KIND, false},
    {"flat_shadow", "flat", {"SHADOW", MRT}, 6, false},
    {"flat_depth", "flat", {"DEPTH", MRT}, 6, false},
    {"flat_depth_stencil", "flat", {"DEPTH_STENCIL", MRT}, 6, false},
    {"flat_cube", "flat", {"LODLEVEL_CUBE", MRT}, 6, false},
    {"menu_reflection", "menu", {"REFLECTION", MRT}, KEEP_KIND, false},
    {"menu_shadow", "menu", {"SHADOW", MRT}, KEEP_KIND, false},
    {"menu_depth", "menu", {"DEPTH", MRT}, KEEP_KIND, false},
    {"menu_depth_stencil", "menu", {"DEPTH_STENCIL", MRT}, KEEP_KIND, false},
    {"menu_noshadow", "menu", {MRT}, KEEP_KIND, false},
    {"menu_cube", "menu", {"LODLEVEL_CUBE", MRT}, KEEP_KIND, false},
    {"startcount", "menu", {"REFLECTION", MRT}, 12, false},
    {"startcount_shadow", "menu", {"SHADOW", MRT}, 12, false},
    {"startcount_depth", "menu", {"DEPTH", MRT}, 12, false},
    {"startcount_depth_stencil", "menu", {"DEPTH_STENCIL", MRT}, 12, false},
    {"startcount_noshadow", "menu", {MRT}, 12, false},
    {"startcount_cube", "menu", {"LODLEVEL_CUBE", MRT}, 12, false},
    {"hud_shadow", "hud", {MRT, "SHADOW"}, 7, false},
    {"hud_noshadow", "hud", {MRT}, 7, false},
    {"hud_depth", "hud", {MRT}, 7, false},
    {"hud_cube", "hud", {MRT}, 7, false},
    {"hud_text", "hud", {MRT}, 15, false},
    {"hud_noshadow2", "menu_grayscale", {MRT}, 5, false},
    {"hud_noshadow_topmost", "hud", {MRT}, 20, false},
    {"hud_depth_stencil", "hud", {"DEPTH_STENCIL", MRT}, 13, false},
    {"hud_noshadow_noztest", "hud", {MRT}, 13, false},
    {"animflame_noshadow", "animflame", {MRT}, 14, false},
    {"animflame_shadow", "animflame", {MRT}, 14, false},
    {"animflame_depth", "animflame", {MRT}, 14, false},
    {"animflame_cube", "animflame", {MRT}, 14, false},
    {"menu_flame", "animflame", {MRT}, 14, false},
    {"animflame_depth_stencil", "animflame", {"DEPTH_STENCIL", MRT}, 14, false},
    {"air_lines", "additive", {MRT}, 14, false},
    {"air_lines_noshadow", "additive", {MRT}, 14, false},
    {"air_lines_shadow", "additive", {MRT}, 14, false},
    {"air_lines_depth", "additive", {MRT}, 14, false},
    {"air_lines_cube", "additive", {MRT}, 14, false},
    {"minimap_noshadow", "minimap", {MRT}, KEEP_KIND, false},
    {"minimap_cube", "minimap", {MRT}, KEEP_KIND, false},
    {"minimap_depth_stencil", "minimap", {MRT}, KEEP_KIND, false},
    {"minimap_shadow", "minimap", {MRT}, KEEP_KIND, false},
    {"minimap_depth", "minimap", {MRT}, KEEP_KIND, false},
    {"minimapDisplay_noshadow", "minimapDisplay", {MRT}, 7, false},
    {"loading", "loading", {MRT}, 22, false},
    {"additive_cube", "additive", {"LODLEVEL_CUBE"}, KEEP_KIND, false},
    {"spotShadow_shadow", "spotShadow", {"SHADOW", MRT}, KEEP_KIND, false},
    {"spotShadow_depth", "spotShadow", {"DEPTH", MRT}, KEEP_KIND, false},
    {"spotShadow_depth_stencil", "spotShadow", {"DEPTH_STENCIL", MRT}, KEEP_KIND, false},
    {"spotShadow_cube", "spotShadow", {"LODLEVEL_CUBE", MRT}, KEEP_KIND, false},
    {"draftlines", "draftlines", {}, 11, true},
    {"draftlines_depth_stencil", "draftlines", {MRT, "DEPTH_STENCIL"}, 11, false},
    {"draftlines_depth", "draftlines", {MRT, "DEPTH"}, 11, false},
    {"draftlines_shadow", "draftlines", {MRT, "SHADOW"}, 11, false},
    {"draftlines_cube", "draftlines", {MRT, "CUBE"}, 11, false},
};

// One variant into the shader manager; `noDamage` appends "NO_DAMAGE".
void define(cShaderManager* shaders, const tVariant& v, bool noDamage)
{
    // Room for four defines, one NO_DAMAGE and the closing null, so even a full row with damage
    // switched off fits in the six entries.
    const char* list[MAX_DEFINES + 2] = {};
    uint32_t n = 0;
    // Two limits end the copy: the first null for a short row, and MAX_DEFINES for a full one,
    // which has no null of its own.
    for (uint32_t i = 0; i < MAX_DEFINES && v.defines[i]; ++i) list[n++] = v.defines[i];
    // Added after the row's own defines. With it, glass_depth becomes ALPHA_BLEND, DEPTH,
    // MULTI_RENDER_TARGET, NO_DAMAGE and then the null written below.
    if (noDamage) list[n++] = "NO_DAMAGE";
    list[n] = nullptr;
    // The && binds before the ?:, so a null pointer goes out just when the row asks for it and
    // nothing was appended. With noDamage set, such a row would need the real list to carry
    // NO_DAMAGE.
    shaders->createShader(v.name, v.source, v.nullList && !noDamage ? nullptr : list, v.kind);
}

// The drafting parts' colours by car and paint 1 to 5, type 1 / 2 / 3; "-" leaves a part as it is.
struct tDraftingRow {
    // Compared without regard to case, so the spelling here need not match the caller's capitals.
    const char* car;
    // The first index is the paint less one, the second the part in the order of DRAFTING_PARTS.
    // The entries are colour suffixes that get "custom/drafting_" put in front, not whole material
    // names.
    const char* paints[5][3];
};
// For example, car_DETROIT_Ingenia in paint 2 has green, gray and "-", which gives
// custom/drafting_green and custom/drafting_gray for the first two parts and leaves
// custom/drafting_type_3 in place. The search stops at the first matching row, so a second row for
// the same car would have no effect.
const tDraftingRow DRAFTING_COLOURS[] = {
    {"car_DETROIT_Ingenia", {{"orange", "gray", "-"}, {"green", "gray", "-"}, {"yellow", "gray", "-"}, {"violet", "gray", "-"}, {"gray", "gray", "-"}}},
    {"car_DETROIT_Raptor", {{"gray", "gray", "blue"}, {"gray", "gray", "red"}, {"gray", "claret", "claret"}, {"gray", "red", "red"}, {"gray", "yellow", "gray"}}},
    {"car_OKINAWA_Raiden", {{"gray", "gray", "-"}, {"gray", "gray", "-"}, {"orange", "gray", "-"}, {"yellow", "gray", "-"}, {"red", "gray", "-"}}},
    {"car_OKINAWA_Junko", {{"red", "gray", "-"}, {"orange", "gray", "-"}, {"yellow", "gray", "-"}, {"gray", "gray", "-"}, {"green", "gray", "-"}}},
    {"car_HESSEN_Silver", {{"orange", "gray", "gray"}, {"gray", "gray", "red"}, {"gray", "gray", "red"}, {"green", "gray", "gray"}, {"violet", "gray", "gray"}}},
    {"car_HESSEN_Platinum", {{"gray", "gray", "gray"}, {"blue", "gray", "gray"}, {"gray", "gray", "gray"}, {"green", "gray", "green"}, {"gray", "gray", "claret"}}},
    {"car_DETROIT_Tanius", {{"red", "gray", "gray"}, {"green", "gray", "gray"}, {"blue", "gray", "gray"}, {"yellow", "gray", "yellow"}, {"red", "gray", "red"}}},
    {"car_HESSEN_Rainbow", {{"orange", "gray", "-"}, {"gray", "gray", "-"}, {"orange", "gray", "-"}, {"red", "gray", "-"}, {"red", "gray", "-"}}},
    {"car_MODENA_Rapido", {{"gray", "gray", "gray"}, {"red", "gray", "red"}, {"orange", "gray", "orange"}, {"gray", "gray", "red"}, {"blue", "gray", "blue"}}},
    {"car_OKINAWA_Taro", {{"red", "gray", "gray"}, {"blue", "gray", "-"}, {"gray", "gray", "-"}, {"gray", "gray", "-"}, {"gray", "gray", "-"}}},
    {"car_MODENA_Evoluto", {{"yellow", "gray", "yellow"}, {"gray", "gray", "red"}, {"gray", "gray", "gray"}, {"orange", "gray", "orange"}, {"orange", "gray", "gray"}}},
    {"car_MODENA_Primo", {{"claret", "gray", "gray"}, {"blue", "gray", "gray"}, {"gray", "blue", "blue"}, {"red", "blue", "gray"}, {"gray", "gray", "gray"}}},
    {"car_OKINAWA_Saburo", {{"gray", "gray", "-"}, {"gray", "gray", "-"}, {"yellow", "gray", "-"}, {"green", "gray", "-"}, {"orange", "gray", "-"}}},
    {"car_DETROIT_Belodon", {{"claret", "gray", "gray"}, {"gray", "gray", "gray"}, {"orange", "gray", "blue"}, {"red", "gray", "blue"}, {"red", "gray", "gray"}}},
    {"car_MODENA_Lampo", {{"green", "gray", "yellow"}, {"gray", "gray", "red"}, {"yellow", "gray", "gray"}, {"orange", "gray", "orange"}, {"blue", "yellow", "gray"}}},
};
// The material names that get replaced. Their order must stay in step with the colour columns
// above and with the out array of draftingMaterials, because the three are matched by index alone.
const char* const DRAFTING_PARTS[3] = {"custom/drafting_type_1", "custom/drafting_type_2", "custom/drafting_type_3"};

} // namespace

void cBrevoldTrack::registerShaderVariants()
{
    auto* shaders = kernelService<cShaderManager>(ClassID::SHADER_MANAGER);
    // Without a shader manager the call quietly does nothing.
    if (!shaders) return;
    for (const tVariant& v : SCENE_VARIANTS) define(shaders, v, false);
}

// The result depends on inRace at the moment of the call, so inRace has to be set first, and a
// later change takes effect when this runs again.
void cBrevoldTrack::initCarShaderVariants()
{
    auto* shaders = kernelService<cShaderManager>(ClassID::SHADER_MANAGER);
    if (!shaders) return;
    // The whole set is released before any row is defined again, so that createShader does not
    // meet the names still held by the earlier set, whose defines may differ. After this loop the
    // names have no shader until the next one is through.
    for (const tVariant& v : CAR_VARIANTS) shaders->releaseShader(v.name);
    // The menu's cars are drawn whole: only a race shows damage.
    for (const tVariant& v : CAR_VARIANTS) define(shaders, v, !inRace && std::strcmp(v.name, "glass_shadow") != 0);
}

// Works out the three material names without touching the material manager. Each part starts as
// itself and is overwritten where the table has a colour, so out holds three terminated strings on
// every path.
void cBrevoldTrack::draftingMaterials(const char* carName, uint8_t paint, char out[3][DRAFTING_NAME_SIZE])
{
    for (uint32_t i = 0; i < 3; ++i) std::snprintf(out[i], DRAFTING_NAME_SIZE, "%s", DRAFTING_PARTS[i]);
    // Paints outside 1 to 5 have no column in the table; this check is what keeps paint - 1 within
    // 0 to 4 further down. Paint 0, used for a car without a paint, leaves here with the parts'
    // own names.
    if (!carName || paint < 1 || paint > 5) return;
    for (const tDraftingRow& row : DRAFTING_COLOURS) {
        if (strcasecmp(row.car, carName) != 0) continue;
        for (uint32_t i = 0; i < 3; ++i) {
            const char* colour = row.paints[paint - 1][i];
            // A "-" skips the write, so the default put in at the top survives.
            if (std::strcmp(colour, "-") != 0) std::snprintf(out[i], DRAFTING_NAME_SIZE, "custom/drafting_%s", colour);
        }
        // A car that is not in the table falls out of the loop instead and also keeps the
        // defaults.
        return;
    }
}

// Replaces whatever drafting changes are in force. A null carName is the way to clear them without
// setting new ones, and the paint is then ignored.
void cBrevoldTrack::setCarDraftingMaterials(const char* carName, uint8_t paint)
{
    auto* materials = kernelService<cMaterialManager>(ClassID::MATERIAL_MANAGER);
    if (!materials) return;
    // Removal comes before the null check so that the clearing call does its work, and before the
    // new changes so that none from the previous car remains.
    for (const char* part : DRAFTING_PARTS) materials->removeMaterialChange(part);
    if (!carName) return;
    char targets[3][DRAFTING_NAME_SIZE];
    draftingMaterials(carName, paint, targets);
    // A part without a colour is mapped to its own name here, so three changes are registered
    // whichever car is given.
    for (uint32_t i = 0; i < 3; ++i) materials->setMaterialChange(DRAFTING_PARTS[i], targets[i]);
}

// Puts the paint's material changes in force around one call of create and takes them away again.
// The car's materials must therefore be looked up inside create itself; work that create puts off
// until later would find the unpainted names.
void cBrevoldTrack::withCarPaint(const char* carName, const char* paintName, const std::function<void()>& create)
{
    auto* materials = kernelService<cMaterialManager>(ClassID::MATERIAL_MANAGER);
    // A null, an empty string and the text "NULL" each mean no paint. The body and glass then keep
    // their 01 materials.
    const bool painted = carName && paintName && *paintName && std::strcmp(paintName, "NULL") != 0;
    // The names live outside the if because the clean-up at the end needs the same keys that were
    // registered.
    char body[160] = {}, bodyPaint[160] = {}, glass[160] = {}, glassPaint[160] = {};
    if (materials && painted) {
        std::snprintf(glass, sizeof(glass), "custom/%s_glass_01", carName);
        std::snprintf(glassPaint, sizeof(glassPaint), "custom/%s_glass_%s", carName, paintName);
        std::snprintf(body, sizeof(body), "custom/%s_body_01", carName);
        std::snprintf(bodyPaint, sizeof(bodyPaint), "custom/%s_body_%s", carName, paintName);
        // The car is modelled with its 01 materials, and the change redirects those names: with
        // paint "03", custom/<car>_glass_01 leads to custom/<car>_glass_03. Paint "01" maps the
        // name to itself.
        materials->setMaterialChange(glass, glassPaint);
        materials->setMaterialChange(body, bodyPaint);
    }
    // strtol reads leading digits in base 10, so "03" gives 3 and a name that starts with no
    // number gives 0, for which the drafting parts keep their own materials.
    const long paint = painted ? std::strtol(paintName, nullptr, 10) : 0;
    setCarDraftingMaterials(carName, uint8_t(paint));
    create();
    // The null name clears the three drafting changes; 255 is never looked at. Drafting changes
    // that were in force before withCarPaint are not brought back.
    setCarDraftingMaterials(nullptr, 255);
    // The same condition as at the top, so a change is removed just when it was set.
    if (materials && painted) {
        materials->removeMaterialChange(glass);
        materials->removeMaterialChange(body);
    }
}
