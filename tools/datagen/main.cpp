// The sample-data generator: writes every generated file of the games'
// data under the data folder it is given. Deterministic: no clock, no
// unseeded randomness, the C locale for every number.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "output.h"
#include "parts.h"

// Exits with 2 on a wrong argument count, 1 when a part or a write failed, and 0 otherwise. One
// cOutput is handed to each part in turn, then asked for its state and its list of files.
int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: datagen <data folder> [<stamp file>]\n");
        return 2;
    }
    // The time goes only into the closing message, never into a generated file, so the output
    // stays the same from run to run.
    const auto start = std::chrono::steady_clock::now();
    datagen::cOutput out(argv[1]);
    // The lambdas in the table capture this by reference, so it has to outlive the loop that calls
    // them.
    const std::string fontFolder = DATAGEN_FONT_FOLDER;
    struct tPart {
        const char* name;
        std::function<bool(datagen::cOutput&)> generate;
    };
    // Parts run in this order. The name serves only the failure message; the lambdas fit
    // generators that need a second argument to the one-argument signature.
    const tPart parts[] = {
        {"track level_02", datagen::generateTrack},
        {"scenery", datagen::generateScenery},
        {"trackside", [&](datagen::cOutput& o) { return datagen::generateTrackside(o, fontFolder); }},
        {"cars", datagen::generateCars},
        {"menu cars", datagen::generateMenuCars},
        {"castle objects", datagen::generateCastleObjects},
        {"fonts", [&](datagen::cOutput& o) { return datagen::generateFonts(o, fontFolder); }},
        {"sounds", datagen::generateSounds},
        {"music", datagen::generateMusic},
        {"castle sounds", datagen::generateCastleSounds},
        {"car sounds", datagen::generateCarSounds},
        {"textures", datagen::generateTextures},
        {"object viewer sprites", datagen::generateSprites},
        {"castle defenders", datagen::generateCastleDefenders},
        {"castle avatars", datagen::generateCastleAvatars},
        {"castle campaign", datagen::generateCastleCampaign},
        {"castle terrain", datagen::generateCastleTerrain},
        {"effect textures", datagen::generateEffectTextures},
        {"castle menu", datagen::generateTarmol2Menu},
        {"tarmol3", datagen::generateTarmol3},
        {"shaders", datagen::generateShaders},
        {"racing menu screens", [&](datagen::cOutput& o) { return datagen::generateRacingMenu(o, fontFolder); }},
        {"racing tutorials", datagen::generateRacingTutorials},
        {"intro video", [&](datagen::cOutput& o) { return datagen::generateIntroVideo(o, fontFolder); }},
        {"racing menu level",
         [](datagen::cOutput& o) { return datagen::generateRacingMenuLevel(o, DATAGEN_MENU_FILE); }},
        {"award pictures", datagen::generateAwardPictures},
        {"minimap", datagen::generateMinimap},
        {"racing hud panels", datagen::generateRacingHudPanels},
        {"racing name glyphs", datagen::generateRacingNameGlyphs},
        {"castle graves", datagen::generateCastleGraves},
        {"castle hud", datagen::generateCastleHud},
        {"castle captions", [&](datagen::cOutput& o) { return datagen::generateCastleCaptions(o, fontFolder); }},
        {"castle score numbers", [&](datagen::cOutput& o) { return datagen::generateCastleScores(o, fontFolder); }},
        {"character game walker", datagen::generatePlofCharacter},
        {"space game", datagen::generateSpaceGame},
    };
    bool ok = true;
    for (const tPart& part : parts) {
        // A failed part doesn't stop the loop, so one run names every part that failed.
        if (!part.generate(out)) {
            std::fprintf(stderr, "datagen: %s failed\n", part.name);
            ok = false;
        }
    }
    ok &= out.ok();
    // The list of what was made, for git's ignore check and the tests.
    std::string list;
    // The list is finished before generated.txt is written, so that write can't add its own name
    // to it.
    for (const std::string& file : out.files()) list += file + "\n";
    // Written even after a failure, since &= evaluates its right side whatever ok already holds.
    ok &= out.write("generated.txt", list);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("datagen: %zu files, %u rewritten, in %.0f ms\n", out.files().size(), out.changedCount(), ms);
    // Opening with "w" creates the stamp or empties it; no content is written. After a failed run
    // it isn't touched, so a stamp from an earlier success keeps its old time.
    if (ok && argc == 3) {
        if (FILE* stamp = std::fopen(argv[2], "w")) std::fclose(stamp);
    }
    return ok ? 0 : 1;
}
