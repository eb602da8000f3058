#pragma once
// The castle game's profile file in a run's user folder, written before the
// run as the game itself writes it.
#include "game/tarmol2/profile/tarmol2profile.h"
#include "implementation/kernel/kernelcontext.h"
#include "support/programrun.h"
#include "support/userfolder.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>

// Where the run's castle game keeps its profiles.
inline std::string castleProfilesFile(const cProgramRun& run)
{
    return run.userFolder("Tarmol2") + "profiles.dat";
}

// A profile file of one player, anna, past the tutorial, who has conquered
// the territories; `more` sets what else the test needs before it is saved.
inline void writeCastleProfile(const std::string& path, std::initializer_list<uint8_t> conquered,
                               const std::function<void(cTarmol2Profile&)>& more = {})
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    inUserFolder("", [&] {
        {
            cTarmol2Profile profile;
            profile.load(path.c_str());
            profile.createProfile("anna", ITarmol2Profile::GENDER_FEMALE);
            profile.setActiveProfile(0);
            profile.setTutorialState(2);
            for (uint8_t t : conquered) profile.setTerritoryCompleted(t);
            if (more) more(profile);
            profile.saveProfiles();
        }
    });
}

// Whether the profile file's one player has conquered the territory's castle
// at the difficulty (ITarmol2Profile::ACTIVE_DIFFICULTY for the player's own),
// read as the game reads it.
inline bool castleProfileHasConquered(const std::string& path, uint8_t territory, uint8_t difficulty)
{
    if (!std::filesystem::exists(path)) return false;
    bool conquered = false;
    inUserFolder("", [&] {
        {
            cTarmol2Profile profile;
            profile.load(path.c_str());
            conquered = profile.getNumPlayers() == 1 && profile.getTerritoryCompleted(territory, difficulty);
        }
    });
    return conquered;
}
