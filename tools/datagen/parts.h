#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "mesh.h"
#include "output.h"

// The parts of the generator, each writing the files of one kind of content
// under the data folder. Each returns false when a file could not be written.
namespace datagen {

struct tColour {
    double r = 0.0, g = 0.0, b = 0.0;
};

// "ini/material/<name>.ini" for a flat colour; `flat` draws it unlit.
bool writeMaterial(cOutput& out, const std::string& name, const std::string& comment, tColour colour,
                   bool flat = false);
// The same with one texture (a path under "textures", such as "/scenery/grass.tga"),
// drawn by `shader`: lit by default; blended as `renderState` names when one is given.
bool writeTexturedMaterial(cOutput& out, const std::string& name, const std::string& comment, tColour colour,
                           const std::string& texture, const char* shader = "complex_textured",
                           const char* renderState = nullptr);
// The LOD description of a model folder ("ini/lod<folder>/<last part>.ini")
// that keeps the named models out of the sun's shadow splits: flat ground
// casts on nothing. Its lines end in CR LF, as the description reader wants.
bool writeCastsNoShadow(cOutput& out, const std::string& folder, const std::string& comment,
                        const std::vector<std::string>& models);

bool generateTrack(cOutput& out);
// The middle of level_02's road in driving order from the start line, a
// point every few metres, for the menu's picture of the track.
std::vector<tVec3> chicaneCircuitLine();
constexpr double CHICANE_HALF_ROAD = 6.0;
// The sky dome, the scenery textures and the flat oval's surface and fields.
bool generateScenery(cOutput& out);
// The sky dome's radius around a track's origin ("scenery/sky_dome.kmf").
constexpr double SKY_DOME_RADIUS = 450.0;
// The trackside objects' textures and materials, the flat oval's barriers
// and props; the boards' names in DejaVu Sans Bold from `fontFolder`.
bool generateTrackside(cOutput& out, const std::string& fontFolder);
bool generateCastleHud(cOutput& out);
// The castle HUD's button captions and tutorial messages, in DejaVu Sans Bold from the font folder.
bool generateCastleCaptions(cOutput& out, const std::string& fontFolder);
// The castle campaign's and classics' levels with their defenders and terrain.
bool generateCastleCampaign(cOutput& out);
bool generateCars(cOutput& out);
// Sample car shape `shape` (0-2, taken modulo 3) under another car and wheel name.
bool writeSampleCarAs(cOutput& out, uint32_t shape, const std::string& name, const std::string& wheelName);
// The cars of the racing menu's car table, each one of the sample shapes.
bool generateMenuCars(cOutput& out);
// A sample car seen from its left side, for the pictures of it: outlines in
// the x-y plane of its model (x forward, y up, metres, counter-clockwise),
// where its lamps and wheels sit, and its colours in paint `paint` (0-4).
struct tCarSideView {
    std::vector<tVec3> body, cabin, window;
    double front = 0.0, rear = 0.0, bottom = 0.0, belt = 0.0, roof = 0.0;
    double lampY = 0.0, tailY = 0.0;
    double wheelRadius = 0.0, axleFront = 0.0, axleRear = 0.0, axleY = 0.0;
    bool wing = false; // a low wing over the tail
    tColour paint, glass;
};
tCarSideView sampleCarSide(uint32_t shape, uint32_t paint);
bool generateCastleObjects(cOutput& out);
// The TrueType files come from `fontFolder` (DejaVu).
bool generateFonts(cOutput& out, const std::string& fontFolder);
bool generateSounds(cOutput& out);
bool generateMusic(cOutput& out);
// The castle games' sound bank "tarmol2".
bool generateCastleSounds(cOutput& out);
// The car game's sound bank "qv2".
bool generateCarSounds(cOutput& out);
bool generateTextures(cOutput& out);
// A square grey TGA of `size` pixels, `value` (0 black to 1 white) at each
// pixel's centre in [0, 1] x [0, 1], first row at the top.
std::string greyTga(int size, double (*value)(double x, double y));
bool generateSprites(cOutput& out);
// The castle game's defended levels with their towers, gates and creatures.
bool generateCastleDefenders(cOutput& out);
// The castle player's avatars with their walking and idle frames, and its death animation.
bool generateCastleAvatars(cOutput& out);
bool generateEffectTextures(cOutput& out);
bool generateTarmol2Menu(cOutput& out);
// The third castle game's sample level with its pictures, models and settings.
bool generateTarmol3(cOutput& out);
bool generateShaders(cOutput& out);
// The racing menu's logo, loading screens and tips, with their shaders (the
// titles and tips in DejaVu from `fontFolder`).
bool generateRacingMenu(cOutput& out, const std::string& fontFolder);
bool generateRacingTutorials(cOutput& out);
// The racing menu's intro video, drawn here and encoded by ffmpeg (the title in DejaVu from `fontFolder`).
bool generateIntroVideo(cOutput& out, const std::string& fontFolder);
// The racing menu's level, laid out from the menu description `menuFile`
// (data/menu.xml), and the character set of its labels.
bool generateRacingMenuLevel(cOutput& out, const std::string& menuFile);
// The campaign's track pictures, which the menu level writes: cells of one
// picture (under "textures"), picked by a race's picture number n at
// (n mod 4, n div 4) cells of this size.
constexpr double TRACK_SHOT_CELL_U = 0.23779297, TRACK_SHOT_CELL_V = 0.10009766;
constexpr const char* TRACK_SHOTS_TEXTURE = "/menu/track_shots.tga";
// The award screen's cups, car and track pictures and the achievement badges.
bool generateAwardPictures(cOutput& out);
// The menu's block letters for other letter sets: the codes that have one,
// and a letter's model at a capital's pixel size (small letters are small capitals).
std::vector<int> menuLetterCodes();
std::string menuLetterModel(int code, double pixel, const std::string& material);
double menuLetterAdvance(int code, double pixel);
// The glyph objects of the driver names over the cars and their character set level.
bool generateRacingNameGlyphs(cOutput& out);
// The racing game's minimap cursors, its HUD quad and their materials.
bool generateMinimap(cOutput& out);
// The racing HUD's see-through backdrops of the race summary.
bool generateRacingHudPanels(cOutput& out);
// The zombie mode's graves.
bool generateCastleGraves(cOutput& out);
// The score numbers of the castle game's moving texts (DejaVu from `fontFolder`).
bool generateCastleScores(cOutput& out, const std::string& fontFolder);
// The castle lands' grounds (green, orc, dark): pictures, materials and field models.
bool generateCastleTerrain(cOutput& out);
// The models of a castle level's terrain outline of half size w x h, centred:
// water or swamp as a pool, a wall or a whole castle built of pieces (walls
// with merlons, towers, keep, gate). One model a material, named by it; and
// the materials they draw with.
std::vector<std::pair<std::string, std::string>> castleZonePieces(const std::string& kind, double w, double h);
bool writeCastleZoneMaterials(cOutput& out);
// The land ("green", "orc" or "dark") of a castle level by its path under levels/.
std::string castleLandOf(const std::string& levelPath);
// The field of a "_blt" level (its path under data/): its material is named
// after the level and reaches the land's terrain through the game's alias.
std::string castleBltFieldKmf(const std::string& levelFile);
// The space game's ship, its stars and the level that places them.
bool generateSpaceGame(cOutput& out);
// The character game's skinned walker with its clips.
bool generatePlofCharacter(cOutput& out);

} // namespace datagen
