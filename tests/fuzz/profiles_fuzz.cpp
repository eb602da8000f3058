// Player profiles of the racing game ("profiles.dat" with its backup) and of
// the castle game ("profiles.dat" and "profiles.dat2"): the first byte picks
// the game; the input holds the files separated by "@@".
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "game/brevoldtrack/profile/brevoldtrackprofile.h"
#include "game/tarmol2/profile/tarmol2profile.h"
#include "fuzz/support/fuzzworld.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    cFuzzWorld& world = cFuzzWorld::get();
    const tFuzzParts parts = splitFuzzInput(data + 1, size - 1, "@@", 2);
    // The racing game sets an unreadable file aside: nothing of an earlier run may stay.
    for (const char* name : {"profiles.dat.unreadable", "profiles.dat.backup", "profiles.dat2"})
        std::remove(world.path(name).c_str());
    world.write("profiles.dat", parts.data[0], parts.size[0]);
    if (data[0] & 1) {
        world.write("profiles.dat.backup", parts.data[1], parts.size[1]);
        cBrevoldTrackProfile profile;
        profile.load();
        (void)profile.getCompletionPercent(0);
    } else {
        world.write("profiles.dat2", parts.data[1], parts.size[1]);
        cTarmol2Profile profile;
        profile.load("profiles.dat");
        profile.saveProfiles();
    }
    return 0;
}
