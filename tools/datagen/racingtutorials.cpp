// The pictures of the racing menu's first-race tutorials: one flat material
// per race type, drawn with the menu's screen shader. Each is told apart by
// its colour alone.
#include <string>

#include "parts.h"

namespace datagen {

bool generateRacingTutorials(cOutput& out)
{
    struct tPicture {
        const char* name;
        const char* what;
        tColour colour;
    } const pictures[] = {
        {"tutorial_introrun", "a race: drive the laps first", {0.1, 0.4, 0.2}},
        {"tutorial_knockout", "a knockout: the last car of each lap is out", {0.45, 0.3, 0.05}},
        {"tutorial_runout", "a run-out: the score runs down, keep it up", {0.3, 0.1, 0.4}},
        {"tutorial_suddendeath", "a sudden death: the first to fall behind loses", {0.5, 0.08, 0.1}},
    };
    bool ok = true;
    for (const tPicture& p : pictures) {
        std::string text = std::string("// The first-race tutorial of ") + p.what + ".\n[material]\n";
        text += "diffuse_r = " + number(p.colour.r) + "\n";
        text += "diffuse_g = " + number(p.colour.g) + "\n";
        text += "diffuse_b = " + number(p.colour.b) + "\n";
        text += "nTexture = 0\nshader = menuscreen\n";
        ok &= out.write(std::string("ini/material/") + p.name + ".ini", text);
    }
    return ok;
}

} // namespace datagen
