/*
 * Builds small ini texts in memory and passes each to cOutput::write, whose result goes straight
 * back to the caller.
 */
#include "output.h"
#include "parts.h"

namespace datagen {

// Without `flat` no shader line is written at all. The name may hold folders:
// "levels/hud/minimap_road" becomes ini/material/levels/hud/minimap_road.ini. Keep `comment` to
// one line, as only its start gets the slashes.
bool writeMaterial(cOutput& out, const std::string& name, const std::string& comment, tColour colour, bool flat)
{
    std::string text = "// " + comment + "\n[material]\n";
    text += "diffuse_r = " + number(colour.r) + "\n";
    text += "diffuse_g = " + number(colour.g) + "\n";
    text += "diffuse_b = " + number(colour.b) + "\n";
    text += "nTexture = 0\n";
    if (flat) text += "shader = flat\n";
    return out.write("ini/material/" + name + ".ini", text);
}

// A null `renderState` leaves its line out, but `shader` must not be null, because it is turned
// into a std::string.
bool writeTexturedMaterial(cOutput& out, const std::string& name, const std::string& comment, tColour colour,
                           const std::string& texture, const char* shader, const char* renderState)
{
    std::string text = "// " + comment + "\n[material]\n";
    text += "diffuse_r = " + number(colour.r) + "\n";
    text += "diffuse_g = " + number(colour.g) + "\n";
    text += "diffuse_b = " + number(colour.b) + "\n";
    text += "shader = " + std::string(shader) + "\n";
    text += "nTexture = 1\n";
    text += "texture_0_filename = " + texture + "\n";
    if (renderState) text += "renderState = " + std::string(renderState) + "\n";
    return out.write("ini/material/" + name + ".ini", text);
}

bool writeCastsNoShadow(cOutput& out, const std::string& folder, const std::string& comment,
                        const std::vector<std::string>& models)
{
    std::string text = "// " + comment + "\r\n";
    for (const std::string& model : models) text += model + " shadow:none\r\n";
    // The file is named after its folder's last part: "a/b" gives ini/lod/a/b/b.ini. Without a
    // slash, npos + 1 wraps to 0 and the whole name is kept.
    const std::string last = folder.substr(folder.find_last_of('/') + 1);
    return out.write("ini/lod/" + folder + "/" + last + ".ini", text);
}

} // namespace datagen
