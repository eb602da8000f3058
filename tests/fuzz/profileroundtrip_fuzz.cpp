// A profile file of either game read, saved and read again: what the second
// read gives saves to the same bytes as the first save. The first byte picks
// the game (odd: racing "profiles.dat"; even: the castle game's
// "profiles.dat", "@@", "profiles.dat2").
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "fuzz/support/fuzzworld.h"
#include "game/brevoldtrack/profile/brevoldtrackprofile.h"
#include "game/tarmol2/profile/tarmol2profile.h"
#include "platform/os/files.h"

namespace {

std::vector<uint8_t> fileBytes(const char* name)
{
    std::vector<uint8_t> bytes;
    platform::readWholeFile(cFuzzWorld::get().path(name).c_str(), bytes);
    return bytes;
}

// Ends the process on a difference, which the fuzzer records as a failing input. Equal sizes in
// the message mean that the content differs, not the length.
void mustMatch(const std::vector<uint8_t>& first, const std::vector<uint8_t>& second, const char* what)
{
    if (first == second) return;
    std::fprintf(stderr, "profileroundtrip: %s saved differently after a round trip (%zu and %zu bytes)\n", what,
                 first.size(), second.size());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    cFuzzWorld& world = cFuzzWorld::get();
    const tFuzzParts parts = splitFuzzInput(data + 1, size - 1, "@@", 2);
    // Files left by an earlier input could change what this one loads. Removing one that does not
    // exist merely fails, and the result is ignored.
    for (const char* name :
         {"profiles.dat.unreadable", "profiles.dat.backup", "profiles.dat2", "profiles.dat.bad", "profiles.dat2.bad"})
        std::remove(world.path(name).c_str());
    world.write("profiles.dat", parts.data[0], parts.size[0]);
    if (data[0] & 1) {
        std::vector<uint8_t> saved;
        {
            cBrevoldTrackProfile profile;
            profile.load();
            profile.save();
            // Kept in memory because the second save writes to the same file. The inner scope ends
            // the first profile, so the second knows only what the file holds.
            saved = fileBytes("profiles.dat");
        }
        cBrevoldTrackProfile again;
        again.load();
        again.save();
        // The first save is the reference, not the input: a damaged input need not come back byte
        // for byte, but a file the game itself wrote must.
        mustMatch(saved, fileBytes("profiles.dat"), "profiles.dat");
        return 0;
    }
    world.write("profiles.dat2", parts.data[1], parts.size[1]);
    std::vector<uint8_t> main, zombie;
    {
        cTarmol2Profile profile;
        profile.load("profiles.dat");
        // Both encodings are taken before saving, and are later compared with the encodings of a
        // profile loaded from the saved files.
        main = profile.encodeProfiles();
        zombie = profile.encodeZombieModeProgress();
        profile.saveProfiles();
        profile.saveZombieModeProgress();
    }
    cTarmol2Profile again;
    again.load("profiles.dat");
    mustMatch(main, again.encodeProfiles(), "castle profiles.dat");
    mustMatch(zombie, again.encodeZombieModeProgress(), "castle profiles.dat2");
    return 0;
}
