// The letters of the driver names that float over the cars in a network race:
// one glyph object per character under "objects/levels/characterset_DEX_LAR/"
// ("char_<code>.kmf", the code three digits at least), which the race copies
// into the track, and the character set level the HUD measures them by (one
// anchor per character whose x is the letter's advance). The letters are the
// menu's block letters, larger.
#include <cstdio>
#include <string>

#include "output.h"
#include "parts.h"

namespace datagen {
namespace {

const char* const NAME_SET = "/levels/characterset_DEX_LAR";
const char* const NAME_DIR = "characterset_DEX_LAR";
constexpr double NAME_PIXEL = 0.1; // a capital's pixel: letters 0.7 high

std::string glyphFile(int code)
{
    char name[32];
    std::snprintf(name, sizeof(name), "char_%03d.kmf", code);
    return name;
}

} // namespace

bool generateRacingNameGlyphs(cOutput& out)
{
    bool ok = true;
    const std::string material = std::string(NAME_SET).substr(1) + "/glyph";
    std::string level = "<?xml version=\"1.0\"?>\n<!-- The driver names' letters: one instance per character named as "
                        "its anchor, whose x is the letter's advance. -->\n<level version=\"0.1\">\n\t<properties>\n"
                        "\t\t<property key=\"name\" value=\"driver name character set\" />\n\t</properties>\n"
                        "\t<instances>\n";
    uint32_t iid = 1;
    for (int code : menuLetterCodes()) {
        const std::string file = glyphFile(code);
        const std::string model = menuLetterModel(code, NAME_PIXEL, material);
        if (model.empty()) continue;
        ok &= out.write(std::string("objects") + NAME_SET + "/" + file, model);
        const double advance = menuLetterAdvance(code, NAME_PIXEL);
        level += "\t\t<instance iid=\"" + std::to_string(iid++) + "\" name=\"" + NAME_DIR + "_" + std::to_string(code) +
                 "(" + NAME_SET + "/" + file + ")\">\n\t\t\t<objectref set=\"" + NAME_SET + "\" filename=\"" + file +
                 "\" />\n\t\t\t<frame time=\"0\">\n\t\t\t\t<position x=\"" + number(advance) +
                 "\" y=\"0\" z=\"0\" />\n\t\t\t</frame>\n\t\t</instance>\n";
    }
    level += "\t</instances>\n</level>\n";
    ok &= out.write(std::string("levels/") + NAME_DIR + "/" + NAME_DIR + ".klf", level);
    ok &= writeMaterial(out, material, "driver name letters over the cars", {1.0, 0.85, 0.2}, true);
    return ok;
}

} // namespace datagen
