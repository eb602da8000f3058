// The car game's sound bank "qv2": the looping engine hum the car plays
// while the game runs, written as "sound/qv2/<cue>.wav" and built into
// "sound/qv2.xgs", ".xwb" and ".xsb" (described by "sound/qv2.xap").
#include <vector>

#include "output.h"
#include "parts.h"
#include "synth.h"

namespace datagen {

bool generateCarSounds(cOutput& out)
{
    const std::vector<uint16_t> plain = {CUE_VOLUME, CUE_PITCH};
    std::vector<tCue> list;
    list.push_back({"engine", engine(70.0, 0.5, 0.2, 2101), true, -6.0f, plain, 150});
    return writeSoundBank(out, "qv2", "qv2/", list);
}

} // namespace datagen
