// The car game's sound bank "qv2": the looping engine hum the car plays
// while the game runs, its pitch following the cue variable "rpm" (the note
// is made at 3000 rpm), written as "sound/qv2/<cue>.wav" and built into
// "sound/qv2.xgs", ".xwb" and ".xsb" (described by "sound/qv2.xap").
#include <vector>

#include "output.h"
#include "parts.h"
#include "synth.h"

namespace datagen {

bool generateCarSounds(cOutput& out)
{
    const std::vector<uint16_t> byRpm = {CUE_VOLUME, ENGINE_RPM};
    std::vector<tCue> list;
    list.push_back({"engine", engine(70.0, 0.5, 0.2, 2101), true, -6.0f, byRpm, 150});
    return writeSoundBank(out, "qv2", "qv2/", list);
}

} // namespace datagen
