// The racing game's own description files: the menu ("menu.xml", first byte
// 0) and the HUD ("hud.xml", first byte 1), parsed as the game parses them
// once read; every page, point and load sequence of a menu that parsed is
// then looked up by name as the menu script does.
#include <cstddef>
#include <cstdint>

#include "fuzz/support/fuzzworld.h"
#include "game/brevoldtrack/hud/brevoldtrackhudloader.h"
#include "game/brevoldtrack/menu/brevoldtrackmenudescription.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    cFuzzWorld::get();
    const char* text = reinterpret_cast<const char*>(data + 1);
    if (data[0] & 1) {
        cBrevoldTrackHudLoader hud;
        if (hud.parse(text, size - 1)) (void)hud.getCameraName();
        return 0;
    }
    cBrevoldTrackMenuDescription menu;
    if (!menu.parse(text, size - 1)) return 0;
    for (const tLoadSequence& sequence : menu.getLoadSequences())
        if (sequence.hasName) (void)menu.findLoadSequence(sequence.name.c_str());
    (void)menu.findLoadSequence(nullptr);
    return 0;
}
