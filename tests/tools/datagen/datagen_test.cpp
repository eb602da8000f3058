// The generated sample data: the generator is deterministic, and every file
// it writes is read back by the engine's own loader for its kind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/baseinit.h"
#include "base/config/configloader.h"
#include "base/level/kmfloader.h"
#include "base/resource/filetexture.h"
#include "base/resource/materialconfigresource.h"
#include "base/resource/tightpackedgeometry.h"
#include "base/scene/bone.h"
#include "base/text/fontmanager.h"
#include "game/brevoldtrack/hud/brevoldtrackawardscreen.h"
#include "implementation/base/igeometry.h"
#include "implementation/base/igraph.h"
#include "implementation/kernel/kernelcontext.h"
#include "kernel/kernelinit.h"
#include "script/scriptinit.h"
#include "sound/filewave.h"
#include "sound/isoundinstance.h"
#include "sound/soundinit.h"
#include "sound/xact/soundbank.h"
#include "sound/xact/xactmusic.h"
#include "sound/xact/xactsound.h"
#include "support/logcapture.h"
#include "support/testfiles.h"

namespace {

std::vector<std::string> generatedFiles()
{
    std::vector<std::string> files;
    std::istringstream list(readWholeFile(sourceDir() + "/data/generated.txt"));
    for (std::string line; std::getline(list, line);)
        if (!line.empty()) files.push_back(line);
    return files;
}

bool endsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The engine's services over the sample data, as the games have them.
class SampleData : public testing::Test {
protected:
    SampleData()
    {
        initKernel();
        initScript();
        initBase();
        char* here = getcwd(nullptr, 0);
        previousFolder = here ? here : ".";
        std::free(here);
        if (chdir((sourceDir() + "/data").c_str()) != 0) ADD_FAILURE() << "no sample data";
    }
    ~SampleData() override
    {
        if (chdir(previousFolder.c_str()) != 0) ADD_FAILURE() << "cannot return to " << previousFolder;
        shutdownBase();
        shutdownScript();
        shutdownKernel();
    }

    LogScope log;
    std::string previousFolder;
};

} // namespace

TEST(SampleDataGenerator, TwoRunsWriteTheBytesTheBuildWrote)
{
    const std::vector<std::string> files = generatedFiles();
    ASSERT_GT(files.size(), 100u);
    cTempFolder first, second;
    const std::string program = binaryDir() + "/tools/datagen";
    ASSERT_EQ(std::system((program + " " + first.path() + " > /dev/null").c_str()), 0);
    ASSERT_EQ(std::system((program + " " + second.path() + " > /dev/null").c_str()), 0);
    for (const std::string& file : files) {
        const std::string made = readWholeFile(first.file(file));
        EXPECT_FALSE(made.empty()) << file;
        EXPECT_EQ(made == readWholeFile(second.file(file)), true) << file << " differs between two runs";
        EXPECT_EQ(made == readWholeFile(sourceDir() + "/data/" + file), true) << file << " is not the build's";
    }
    // Nothing is written that the list leaves out.
    size_t onDisk = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(first.path()))
        if (entry.is_regular_file()) ++onDisk;
    EXPECT_EQ(onDisk, files.size() + 1); // and the list itself
}

TEST_F(SampleData, EveryModelLoadsWithAMaterialFileForEachSurface)
{
    // What the car builder and the race look for in each model.
    const struct {
        const char* file;
        std::vector<const char*> parts;
    } expected[] = {
        {"objects/cars/02/car_02.kmf", {"body", "glass", "flare_elso", "flare_fek", "flare_tolato", "_shadow"}},
        {"objects/cars/03/car_03.kmf", {"body", "glass", "flare_elso", "flare_fek", "flare_tolato", "_shadow"}},
        // level_02's road comes in pieces; together they hold every part.
        {"objects/level_02/road_", {"road", "kerb_red", "kerb_white", "startline"}},
    };
    std::map<std::string, std::set<std::string>> namesOf;
    auto* configs = kernelService<cConfigLoader>(ClassID::CONFIG_LOADER);
    ASSERT_NE(configs, nullptr);
    size_t nModel = 0;
    for (const std::string& file : generatedFiles()) {
        if (!endsWith(file, ".kmf")) continue;
        SCOPED_TRACE(file);
        ++nModel;
        cKmfLoader loader;
        cKmfLoader::tObject* model = loader.load(file.c_str());
        ASSERT_NE(model, nullptr);
        ASSERT_GT(model->nSurface, 0);
        std::set<std::string> names;
        for (uint8_t s = 0; s < model->nSurface; ++s) {
            ASSERT_NE(model->surfaces[s].name, nullptr);
            ASSERT_NE(model->surfaces[s].geometry, nullptr);
            names.insert(model->surfaces[s].name);
        }
        // A collision model is one surface: the physics body takes only the first.
        if (file.find("coll_") != std::string::npos || endsWith(file, "_coll.kmf")) {
            EXPECT_EQ(model->nSurface, 1);
        }
        // A missing material file would leave the surface a default grey.
        for (const std::string& name : names) {
            std::string path = "ini/material/" + name + ".ini";
            // A "_blt" level's field is shown as its land's terrain through the game's alias.
            const size_t blt = name.find("_blt/");
            if (name.rfind("/levels/", 0) == 0 && blt != std::string::npos && endsWith(name, "_rgb"))
                path = "ini/material/terrain_" + name.substr(8, blt - 8) + ".ini";
            EXPECT_TRUE(std::filesystem::exists(path)) << path;
            IConfigResource* material = configs->load(path.c_str());
            EXPECT_NE(dynamic_cast<cMaterialConfigResource*>(material), nullptr) << name;
            delete material;
        }
        for (const auto& e : expected)
            if (file.rfind(e.file, 0) == 0) namesOf[e.file].insert(names.begin(), names.end());
        destroyKmfObject(model);
        delete model;
    }
    for (const auto& e : expected) {
        SCOPED_TRACE(e.file);
        for (const char* part : e.parts) {
            bool found = false;
            for (const std::string& name : namesOf[e.file]) found |= name.find(part) != std::string::npos;
            EXPECT_TRUE(found) << part;
        }
    }
    EXPECT_GE(nModel, 15u);
    EXPECT_FALSE(log->contains("Failed")) << log->all();
}

// A car's trim and number plate are one surface, one draw a pass: the plate's
// co-ordinates must land on the trim texture's white and every other face's
// on its black, whatever the texture's filter or wrap.
TEST_F(SampleData, ACarsTrimAndPlateShareOneSurfaceInTheirOwnColours)
{
    cFileTexture texture("textures/cars/trim.tga");
    texture.preload();
    const uint32_t w = texture.getWidth(), h = texture.getHeight();
    const auto* texels = static_cast<const uint8_t*>(texture.getData(0, 0));
    ASSERT_TRUE(texels && w > 0 && h > 0 && texture.getDataSize() == w * h * 3);
    // The brightness (0-1) the four texels around (u, v) give, and whether
    // they differ: a face whose point falls between two colours blends them.
    auto sample = [&](float u, float v, bool* mixed) {
        const float x = u * float(w) - 0.5f, y = v * float(h) - 0.5f;
        const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
        float low = 1.0f, high = 0.0f, sum = 0.0f;
        for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx) {
                const uint32_t tx = uint32_t(x0 + dx + int(w)) % w, ty = uint32_t(y0 + dy + int(h)) % h;
                const uint8_t* t = texels + (size_t(ty) * w + tx) * 3;
                const float b = (t[0] + t[1] + t[2]) / (3.0f * 255.0f);
                low = std::min(low, b), high = std::max(high, b), sum += b;
            }
        *mixed = high - low > 0.05f;
        return sum / 4.0f;
    };
    for (const char* file :
         {"objects/cars/01/car_01.kmf", "objects/cars/02/car_02.kmf", "objects/cars/03/car_03.kmf"}) {
        SCOPED_TRACE(file);
        cKmfLoader loader;
        cKmfLoader::tObject* model = loader.load(file);
        ASSERT_NE(model, nullptr);
        cKmfGeometryTightPacked* trim = nullptr;
        for (uint8_t s = 0; s < model->nSurface; ++s) {
            EXPECT_STRNE(model->surfaces[s].name, "cars/plate");
            if (std::strcmp(model->surfaces[s].name, "cars/trim") == 0)
                trim = static_cast<cKmfGeometryTightPacked*>(model->surfaces[s].geometry);
        }
        ASSERT_NE(trim, nullptr);
        const float* uv = trim->getAttribute(ATTRIBUTE_UV0);
        const float* position = trim->getAttribute(ATTRIBUTE_POSITION);
        ASSERT_TRUE(uv && position);
        uint32_t nWhite = 0, nBlack = 0;
        float rearmost = 0.0f, whiteX = 1e9f;
        for (uint32_t v = 0; v < trim->getVertexCount(); ++v) {
            bool mixed = false;
            const float b = sample(uv[v * 2], uv[v * 2 + 1], &mixed);
            EXPECT_FALSE(mixed) << "vertex " << v;
            rearmost = std::min(rearmost, position[v * 3]);
            if (b > 0.8f)
                ++nWhite, whiteX = std::min(whiteX, position[v * 3]);
            else if (b < 0.15f)
                ++nBlack;
            else
                ADD_FAILURE() << "vertex " << v << " is neither trim nor plate: " << b;
        }
        // One plate quad, on the tail; the bumpers, sills and grille around it.
        EXPECT_GE(nWhite, 4u);
        EXPECT_LE(nWhite, 6u);
        EXPECT_GT(nBlack, 3u * 24u);
        EXPECT_LT(std::fabs(whiteX - rearmost), 0.05f);
        destroyKmfObject(model);
        delete model;
    }
    EXPECT_FALSE(log->contains("Failed")) << log->all();
}

// What the tracks draw along their length comes in pieces of the ground, so
// that the view, each shadow split and each reflection face can leave out
// what they do not see: no piece spans the track, and the levels place every
// piece.
TEST_F(SampleData, TheDrawnTracksComeInPiecesThatCamerasCanLeaveOut)
{
    const struct {
        const char* prefix;
        std::vector<const char*> levels;
    } kinds[] = {
        {"objects/level_02/road_", {"levels/level_02.klf"}},
        {"objects/level_02/verge_", {"levels/level_02.klf"}},
        {"objects/level_02/barrier_", {"levels/level_02.klf"}},
        {"objects/level_02/trackside_", {"levels/level_02.klf"}},
        // The oval's props, which the car game's level shares.
        {"objects/scenery/level_01_props_", {"levels/level_01.klf", "levels/ardentia2.klf"}},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.prefix);
        float lowX = 1e9f, highX = -1e9f, widest = 0.0f;
        uint32_t nPiece = 0;
        for (const std::string& file : generatedFiles()) {
            if (file.rfind(kind.prefix, 0) != 0) continue;
            SCOPED_TRACE(file);
            ++nPiece;
            for (const char* level : kind.levels)
                EXPECT_NE(readWholeFile(level).find("filename=\"" + file.substr(8) + "\""), std::string::npos)
                    << "not placed by " << level;
            cKmfLoader loader;
            cKmfLoader::tObject* model = loader.load(file.c_str());
            ASSERT_NE(model, nullptr);
            float pieceLow[2] = {1e9f, 1e9f}, pieceHigh[2] = {-1e9f, -1e9f};
            for (uint8_t k = 0; k < model->nSurface; ++k) {
                Vector4 min, max;
                model->surfaces[k].geometry->getMinMax(&min, &max);
                pieceLow[0] = std::min(pieceLow[0], min.x), pieceHigh[0] = std::max(pieceHigh[0], max.x);
                pieceLow[1] = std::min(pieceLow[1], min.z), pieceHigh[1] = std::max(pieceHigh[1], max.z);
            }
            widest = std::max({widest, pieceHigh[0] - pieceLow[0], pieceHigh[1] - pieceLow[1]});
            lowX = std::min(lowX, pieceLow[0]), highX = std::max(highX, pieceHigh[0]);
            destroyKmfObject(model);
            delete model;
        }
        EXPECT_GE(nPiece, 4u);
        // And no level places a piece the generator no longer makes.
        for (const char* level : kind.levels) {
            const std::string text = readWholeFile(level), placed = "filename=\"" + std::string(kind.prefix + 8);
            uint32_t nPlaced = 0;
            for (size_t at = text.find(placed); at != std::string::npos; at = text.find(placed, at + 1)) ++nPlaced;
            EXPECT_EQ(nPlaced, nPiece) << level;
        }
        // A piece is a square of the grid and what reaches over its edge.
        EXPECT_LT(widest, (highX - lowX) * 0.6f);
    }
    // The whole models are gone from the levels.
    for (const auto& [level, whole] : {std::pair{"levels/level_02.klf", "level_02/road.kmf"},
                                       {"levels/level_02.klf", "level_02/trackside.kmf"},
                                       {"levels/level_01.klf", "scenery/level_01_props.kmf"},
                                       {"levels/ardentia2.klf", "scenery/level_01_props.kmf"}})
        EXPECT_EQ(readWholeFile(level).find(whole), std::string::npos) << level << " " << whole;
}

// The character game's walker: every vertex follows one bone of the
// skeleton, the weapon hand is there, and the limbs move within the clip the
// walk plays while frame 0 is the rest pose.
TEST_F(SampleData, TheCharacterIsASkinnedFigureWhoseLimbsSwingWhileItWalks)
{
    cKmfLoader loader;
    cKmfLoader::tObject* model = loader.load("objects/plof/character.kmf");
    ASSERT_NE(model, nullptr);
    ASSERT_NE(model->rootBone, nullptr);
    std::vector<cBone*> bones;
    std::vector<cBone*> open{dynamic_cast<cBone*>(model->rootBone)};
    while (!open.empty()) {
        cBone* bone = open.back();
        open.pop_back();
        ASSERT_NE(bone, nullptr);
        bones.push_back(bone);
        for (uint16_t i = 0; i < bone->getNChildBone(); ++i) open.push_back(bone->getChildBone(i));
    }
    std::set<std::string> names;
    std::set<int32_t> indices;
    for (cBone* bone : bones) {
        names.insert(bone->getObjectName());
        indices.insert(bone->getBoneIndex());
    }
    EXPECT_EQ(names, (std::set<std::string>{"root", "spine", "lleg", "rleg", "larm", "rarm", "rhd"}));
    EXPECT_EQ(indices.size(), bones.size());
    EXPECT_EQ(*indices.rbegin(), int32_t(bones.size()) - 1);

    ASSERT_EQ(model->nSurface, 1);
    auto* geometry = dynamic_cast<cKmfGeometryTightPacked*>(model->surfaces[0].geometry);
    ASSERT_NE(geometry, nullptr);
    const float* ids = geometry->getAttribute(ATTRIBUTE_BONE_IDS);
    const float* weights = geometry->getAttribute(ATTRIBUTE_BONE_WEIGHTS);
    ASSERT_NE(ids, nullptr);
    ASSERT_NE(weights, nullptr);
    const uint32_t nVertex = geometry->getBufferLength(IGeometry::POSITION_BUFFER);
    std::set<float> used;
    for (uint32_t v = 0; v < nVertex; ++v) {
        EXPECT_EQ(weights[4 * v], 1.0f) << v;
        used.insert(ids[4 * v]);
    }
    // Every bone but the root carries a box of its own.
    EXPECT_EQ(used.size(), bones.size() - 1);
    EXPECT_EQ(used.count(0.0f), 0u);

    // The walk ("move-forward", frames 45-170 at 25 a second) swings the legs.
    for (cBone* bone : bones) {
        if (std::strcmp(bone->getObjectName(), "lleg") != 0) continue;
        constexpr uint8_t ROTATION_X = 3;
        const cBone::tKey* keys = bone->getKeys(ROTATION_X);
        const uint32_t n = bone->getKeyCount(ROTATION_X);
        ASSERT_GT(n, 0u);
        EXPECT_EQ(keys[0].value, 0.0f);
        float low = 0.0f, high = 0.0f;
        for (uint32_t k = 0; k < n; ++k)
            if (keys[k].time >= 45 / 25.0f && keys[k].time <= 170 / 25.0f)
                low = std::min(low, keys[k].value), high = std::max(high, keys[k].value);
        EXPECT_GT(high - low, 1.0f);
    }
    destroyKmfObject(model);
    delete model;
}

TEST_F(SampleData, RouteGraphFontsAndGlyphSheetsLoad)
{
    auto* graphs = kernelService<IGraphLoader>(ClassID::GRAPH_LOADER);
    ASSERT_NE(graphs, nullptr);
    IGraph* route = graphs->load("objects/level_02/ai_path.kgf");
    ASSERT_NE(route, nullptr);
    EXPECT_GT(route->getNNodes(), 40u);
    releaseKernelObject(route);

    auto* fonts = kernelService<cFontManager>(ClassID::FONT_MANAGER);
    ASSERT_NE(fonts, nullptr);
    for (const char* name : {"dejavu_sans", "dejavu_sans_bold", "dejavu_mono", "Otari-Bold_menu"}) {
        SCOPED_TRACE(name);
        fonts->loadFont(name);
        const tFont* font = fonts->findFont(name);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->nCharacter, 126 - 32 + 1);
        // Every printable character, each inside the sheet and advancing.
        for (int code = 32; code <= 126; ++code) {
            const tFontCharacter* c = font->find(uint8_t(code));
            ASSERT_NE(c, nullptr) << code;
            EXPECT_GE(c->posX, 0.0f);
            EXPECT_LE(c->posX + c->uvSizeX, 1.0f + 1e-5f) << code;
            EXPECT_LE(c->posY + c->uvSizeY, 1.0f + 1e-5f) << code;
            EXPECT_GT(c->advanceX, 0.0f) << code;
            EXPECT_NE(c->objectID, -1) << code;
        }
        // Monospaced digits for the times.
        if (std::strcmp(name, "dejavu_mono") == 0) {
            EXPECT_FLOAT_EQ(font->find('1')->advanceX, font->find('8')->advanceX);
        }
        // The castle menu's line is 60 units, the others' one.
        EXPECT_FLOAT_EQ(font->find('A')->sizeY, std::strcmp(name, "Otari-Bold_menu") == 0 ? 60.0f : 1.0f);
        cFileTexture sheet(("textures/font/" + std::string(name) + ".tga").c_str());
        sheet.preload();
        EXPECT_EQ(sheet.getWidth(), 512);
        EXPECT_GE(sheet.getHeight(), 256);
        EXPECT_GT(sheet.getDataSize(), 0u);
    }
    EXPECT_FALSE(log->contains("Not supported")) << log->all();
    EXPECT_FALSE(log->contains("not found")) << log->all();
}

TEST_F(SampleData, SoundBanksHoldEveryCueTheRacingGamePlays)
{
    // Engines, crashes by what was hit, running effects, the race and the menu.
    const char* const played[] = {"car1_on",
                                  "car1_off",
                                  "car2_on",
                                  "car2_off",
                                  "car3_on",
                                  "car3_off",
                                  "crash_big",
                                  "crash_med",
                                  "crash_small",
                                  "crash_verysmall",
                                  "crash_extrabig",
                                  "carcar_big",
                                  "carcar_med",
                                  "carcar_verysmall",
                                  "simblock.000",
                                  "simblock.008",
                                  "roadsign",
                                  "kasztni",
                                  "garbage_container",
                                  "woobox",
                                  "crash_1",
                                  "crash_2",
                                  "crash_3",
                                  "surlodas",
                                  "skid",
                                  "sodrodas_mely",
                                  "nitroready",
                                  "nitro",
                                  "NitroUse",
                                  "gear_change",
                                  "horn",
                                  "countdown",
                                  "countdown_go",
                                  "lap",
                                  "versenyvege",
                                  "knockout",
                                  "position_prediction",
                                  "fehervillanas",
                                  "menutilt",
                                  "menucarselect",
                                  "menu_move",
                                  "menu_select",
                                  "menu_back",
                                  "menube",
                                  "menustep",
                                  "menu_racestart",
                                  "achievement"};
    // The project the banks were built from, each cue with a wave file the
    // sample reader takes.
    cSoundBank project;
    project.setWaveDirectory("sound");
    project.load("sound/vyrant.xap");
    ASSERT_GT(project.getNumCues(), 40u);
    for (const char* cue : played) EXPECT_NE(project.getCueData(cue), nullptr) << cue;
    for (uint32_t i = 0; i < project.getNumCues(); ++i) {
        const tXapCue* cue = project.getCue(i);
        ASSERT_NE(cue, nullptr);
        ASSERT_EQ(cue->data.nTrack, 1) << cue->name;
        ASSERT_NE(cue->data.waves[0], nullptr) << cue->name;
        cue->data.waves[0]->load();
        EXPECT_GT(cue->data.waves[0]->getSize(), 0) << cue->name;
    }

    // The banks as the sound service loads them hold every cue of the project.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    initSound();
    auto* sound = kernelService<cXACTSound>(ClassID::SOUND);
    ASSERT_NE(sound, nullptr);
    sound->setSoundDirectory("sound");
    sound->setSoundBank("vyrant");
    sound->initialise();
    ASSERT_TRUE(sound->isInitialised()) << log->all();
    for (uint32_t i = 0; i < project.getNumCues(); ++i) {
        const char* name = project.getCue(i)->name.c_str();
        ISoundInstance* instance = sound->createSoundInstance(name);
        EXPECT_NE(instance, nullptr) << name;
        if (!instance) continue;
        // The variables the engine sound and the cue settings drive.
        for (const char* variable : {"rpm", "load", "volume", "pitch"}) instance->setVariableByName(variable, 0.5f);
        sound->releaseSoundInstance(instance);
    }

    // The music streams from its Ogg files.
    auto* music = dynamic_cast<cXACTMusic*>(sound->getMusic());
    ASSERT_NE(music, nullptr);
    for (const char* title :
         {"sound/menu", "sound/002", "sound/003", "sound/004", "sound/005", "sound/006", "sound/007", "sound/008"}) {
        sound->playMusic(title, false);
        EXPECT_TRUE(music->isStreaming()) << title;
        EXPECT_EQ(music->getStreamRate(), 22050) << title;
        sound->stopMusic();
    }
    sound->shutdown();
    shutdownSound();
    EXPECT_FALSE(log->contains("XACT:")) << log->all();
    EXPECT_FALSE(log->contains("ASSERT")) << log->all();
    EXPECT_FALSE(log->contains("parse error")) << log->all();
}

TEST_F(SampleData, TheCastleBankHoldsEveryCueTheCastleGamesPlay)
{
    // The player, the level objects and creatures, the rules and the menus.
    const char* const played[] = {
        "player_capture", "player_die", "shield", "lineIntersection", "wallCollision", "walk_ground", "walk_water",
        "walk_swamp", "tank", "countdown", "magicPowder", "powerup_1", "powerup_9", "powerup_dissolve", "Zombie",
        "Zombie1", "Zombie7", "tower_shoot", "tower_destroyed", "orcTower_shoot", "orcTower_destroyed",
        "darkTower_shoot", "darkTower_destroyed", "ballista_shoot", "ballista_turn", "ballista_destroyed",
        "catapult_shoot", "catapult_turn", "catapult_trigger", "gate_green", "gate_orc", "gate_dark", "lomrat_fire",
        "lomrat_mirrorEffect", "lomratDeath", "magicOrb_wave", "magicOrb_destroyed", "batCave", "batReleased",
        "dragon_fireball", "bloodBat_death", "patrolDeath", "zombie_death", "dragon_death0", "menu_move",
        "menu_select", "bird", "bird_zombie", "gopher"};
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    initSound();
    auto* sound = kernelService<cXACTSound>(ClassID::SOUND);
    ASSERT_NE(sound, nullptr);
    sound->setSoundDirectory("sound");
    sound->setSoundBank("tarmol2");
    sound->initialise();
    ASSERT_TRUE(sound->isInitialised()) << log->all();
    for (const char* cue : played) {
        ISoundInstance* instance = sound->createSoundInstance(cue);
        EXPECT_NE(instance, nullptr) << cue;
        if (instance) sound->releaseSoundInstance(instance);
    }
    // The menu's sounds the game preloads by their wave files.
    for (const char* wave : {"magicPowder", "menu_move", "menu_select", "bird", "bird_zombie", "gopher", "Zombie"})
        EXPECT_TRUE(std::filesystem::exists(std::string("sound/") + wave + ".wav")) << wave;

    auto* music = dynamic_cast<cXACTMusic*>(sound->getMusic());
    ASSERT_NE(music, nullptr);
    for (const char* title : {"music/Greemland1", "music/Greemland2", "music/Rudozeri1", "music/Rudozeri2",
                              "music/Rurevodiv1", "music/Rurevodiv2", "music/ZombieMode", "music/win", "music/lose",
                              "music/game1", "music/game2", "music/game3"}) {
        sound->playMusic(title, false);
        EXPECT_TRUE(music->isStreaming()) << title;
        sound->stopMusic();
    }
    sound->shutdown();
    shutdownSound();
    EXPECT_FALSE(log->contains("XACT:")) << log->all();
    EXPECT_FALSE(log->contains("ASSERT")) << log->all();
}

// Each label of the castle moving texts holds its words: ink across a good part
// of its one line, with an empty margin on both sides (nothing cut off).
// The pictures are stored run-length encoded; each must still come out whole
// through the engine's picture reader, at the size its header names.
TEST_F(SampleData, EveryGeneratedPictureDecodesWhole)
{
    size_t nPicture = 0, nEncoded = 0;
    for (const std::string& file : generatedFiles()) {
        if (!endsWith(file, ".tga")) continue;
        SCOPED_TRACE(file);
        const std::string bytes = readWholeFile(file);
        ASSERT_GT(bytes.size(), 18u);
        ++nPicture;
        if (bytes[2] == 10) ++nEncoded;
        cFileTexture picture(file.c_str());
        picture.preload();
        const uint32_t width = uint8_t(bytes[12]) | uint32_t(uint8_t(bytes[13])) << 8;
        EXPECT_EQ(picture.getWidth(), width);
        EXPECT_EQ(picture.getDataSize(),
                  uint32_t(picture.getWidth()) * picture.getHeight() * (bytes[16] == 32 ? 4 : 3));
    }
    EXPECT_GT(nPicture, 50u);
    EXPECT_GT(nEncoded, nPicture / 2);
    EXPECT_FALSE(log->contains("TGA")) << log->all();
    EXPECT_FALSE(log->contains("ASSERT")) << log->all();
}

TEST_F(SampleData, TheCastleMovingTextLabelsHoldTheirWordsWhole)
{
    const char* const labels[] = {"textComboBonus2x",     "textComboBonus5x",      "textPowerupCaptured",
                                  "textCatapultCaptured", "textDragonCaptured",    "textTurretDestroyed",
                                  "textTurretCaptured",   "textLomratCaptured",    "textBloodbatCaptured",
                                  "textBallistaCaptured", "textBallistaDestroyed", "textBatcaveCaptured",
                                  "textGateKeyCaptured",  "textMagicOrbDestroyed", "textOgreCaptured"};
    for (const char* label : labels) {
        SCOPED_TRACE(label);
        cFileTexture picture(("textures/Common/texts/" + std::string(label) + ".tga").c_str());
        picture.preload();
        ASSERT_EQ(picture.getFormat(), uint32_t(ITexture::RGBA));
        const int width = picture.getWidth(), height = picture.getHeight();
        const uint8_t* pixels = static_cast<const uint8_t*>(picture.getData(0, 0));
        ASSERT_NE(pixels, nullptr);
        int left = width, right = -1;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (pixels[(size_t(y) * width + x) * 4 + 3] > 128) left = std::min(left, x), right = std::max(right, x);
        EXPECT_GT(right - left, width / 5) << left << " - " << right;
        EXPECT_GT(left, 0);
        EXPECT_LT(right, width - 1);
    }
}

namespace {

// The characters the translations of a language file use.
std::set<char> translatedCharacters(const std::string& file)
{
    std::set<char> used;
    std::istringstream lines(readWholeFile(file));
    for (std::string line; std::getline(lines, line);) {
        const size_t tab = line.find('\t');
        if (tab == std::string::npos || line.compare(0, tab, "__LANG__") == 0) continue;
        used.insert(line.begin() + long(tab) + 1, line.end());
    }
    return used;
}

// The characters the named character set of a HUD or menu description lists,
// with the glyph model each names.
std::vector<std::pair<int, std::string>> setCharacters(const std::string& description, const std::string& set)
{
    std::vector<std::pair<int, std::string>> listed;
    const std::string text = readWholeFile(description);
    const size_t begin = text.find("<characterSet name=\"" + set + "\"");
    const size_t end = text.find("</characterSet>", begin);
    if (begin == std::string::npos || end == std::string::npos) return listed;
    std::istringstream lines(text.substr(begin, end - begin));
    for (std::string line; std::getline(lines, line);) {
        int code = 0;
        char model[128] = {};
        if (std::sscanf(line.c_str(), " <char ccode=\"%d\" objectname=\"%127[^\"]\"", &code, model) == 2)
            listed.emplace_back(code, model);
    }
    return listed;
}

} // namespace

// What a game draws comes from its language file and from its own texts (hints
// such as "Press 'R' to reset your car!", driver and profile names), so every
// font and character set holds every printable character and every character
// of both language files: none drops a letter.
TEST_F(SampleData, EveryFontAndCharacterSetHoldsEveryCharacterTheTextsUse)
{
    std::set<char> used = translatedCharacters("english.lang");
    const std::set<char> castle = translatedCharacters("language.lang");
    used.insert(castle.begin(), castle.end());
    for (char c = 32; c < 127; ++c) used.insert(c);
    EXPECT_GT(translatedCharacters("english.lang").count('!'), 0u); // the reader sees the translations

    // The race HUD's labels, the driver names over the cars and the menu's letters.
    const struct {
        const char* description;
        const char* set;
        const char* models; // the folder of the glyph models, or null for a font's quads
    } sets[] = {{"hud.xml", "basic", nullptr},
                {"hud.xml", "names", "objects/levels/characterset_DEX_LAR/"},
                {"menu.xml", "menu", "objects/levels/menu_font/"}};
    auto* fonts = kernelService<cFontManager>(ClassID::FONT_MANAGER);
    ASSERT_NE(fonts, nullptr);
    for (const auto& s : sets) {
        SCOPED_TRACE(std::string(s.description) + " " + s.set);
        std::set<char> listed;
        for (const auto& [code, model] : setCharacters(s.description, s.set)) {
            listed.insert(char(code));
            if (s.models) {
                EXPECT_TRUE(std::filesystem::exists(s.models + model)) << model;
            }
        }
        for (char c : used) EXPECT_EQ(listed.count(c), 1u) << "'" << c << "'";
        if (!s.models) {
            fonts->loadFont(s.set);
            const tFont* font = fonts->findFont(s.set);
            ASSERT_NE(font, nullptr);
            for (char c : used) EXPECT_NE(font->find(uint8_t(c)), nullptr) << "'" << c << "'";
        }
    }
    // The screen fonts of the castle games, the editor and the profiler.
    for (const auto& entry : std::filesystem::directory_iterator("fonts")) {
        const std::string name = entry.path().stem().string();
        SCOPED_TRACE(name);
        fonts->loadFont(name.c_str());
        const tFont* font = fonts->findFont(name.c_str());
        ASSERT_NE(font, nullptr);
        for (char c : used) EXPECT_NE(font->find(uint8_t(c)), nullptr) << "'" << c << "'";
    }
    EXPECT_FALSE(log->contains("not found")) << log->all();
}

namespace {

// The anchors of the racing menu's level: name to (x, y).
std::map<std::string, std::pair<double, double>> menuAnchors()
{
    std::map<std::string, std::pair<double, double>> anchors;
    std::istringstream lines(readWholeFile(sourceDir() + "/data/levels/menu/menu.klf"));
    std::string name;
    for (std::string line; std::getline(lines, line);) {
        const size_t at = line.find("<instance iid=");
        if (at != std::string::npos) {
            const size_t begin = line.find("name=\"", at) + 6;
            name = line.substr(begin, line.find('"', begin) - begin);
        }
        double x = 0, y = 0;
        const size_t position = line.find("<position ");
        if (!name.empty() && position != std::string::npos &&
            std::sscanf(line.c_str() + position, "<position x=\"%lf\" y=\"%lf\"", &x, &y) == 2) {
            anchors[name] = {x, y};
            name.clear();
        }
    }
    return anchors;
}

// A label's text in the menu description ("" when it has none).
std::string menuLabelValue(const std::string& menu, const std::string& label)
{
    const size_t at = menu.find("<label name=\"" + label + "\"");
    if (at == std::string::npos) return {};
    const size_t value = menu.find(" value=\"", at);
    if (value == std::string::npos || value > menu.find('\n', at)) return {};
    const size_t begin = value + 8;
    return menu.substr(begin, menu.find('"', begin) - begin);
}

} // namespace

// Every setting's value and every control's key stand on the row of their
// name, to its right, and the controls page names the controls in the order
// the profile keeps their keys (the car's control input reads them so).
TEST(SampleDataFiles, TheMenuShowsEachValueBesideItsNameAndTheControlsInTheProfilesOrder)
{
    const auto anchors = menuAnchors();
    const std::string menu = readWholeFile(sourceDir() + "/data/menu.xml");
    ASSERT_GT(anchors.size(), 100u);
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const auto& [name, place] : anchors) {
        const std::string value = "_value";
        if (name.size() > value.size() && name.compare(name.size() - value.size(), value.size(), value) == 0 &&
            anchors.count(name.substr(0, name.size() - value.size()) + "_text"))
            pairs.push_back({name.substr(0, name.size() - value.size()) + "_text", name});
    }
    EXPECT_GE(pairs.size(), 15u); // free race, video, audio and game settings
    const char* const controls[] = {"Accelerate", "Brake",       "Handbrake", "Left",  "Right",
                                    "Nitro",      "Look_behind", "Camera",    "Reset", "Speed_match"};
    for (int c = 0; c < 10; ++c) {
        char key[32];
        std::snprintf(key, sizeof(key), "controls_%02db", c + 1);
        pairs.push_back({"control_" + std::to_string(c) + "_text", key});
        EXPECT_EQ(menuLabelValue(menu, "control_" + std::to_string(c) + "_text"), controls[c]) << c;
    }
    for (const auto& [name, value] : pairs) {
        SCOPED_TRACE(name + " / " + value);
        ASSERT_TRUE(anchors.count(name) && anchors.count(value));
        EXPECT_DOUBLE_EQ(anchors.at(value).second, anchors.at(name).second);
        EXPECT_GT(anchors.at(value).first, anchors.at(name).first + 4.0);
    }
    // Each translated, so the page shows words, not its own names.
    const std::string english = readWholeFile(sourceDir() + "/data/english.lang");
    for (const char* control : controls)
        EXPECT_NE(english.find(std::string("\n") + control + "\t"), std::string::npos) << control;
}

// A setting the menu steps through is shown by name: for each label whose
// format names its values ("raceType_%d"), every value between the limits its
// page's actions step to has a translation, and so has every race the
// campaign map can name.
TEST(SampleDataFiles, TheMenuShowsSettingsAndRacesByName)
{
    const std::string menu = readWholeFile(sourceDir() + "/data/menu.xml");
    const std::string english = readWholeFile(sourceDir() + "/data/english.lang");
    auto translated = [&](const std::string& key) { return english.find("\n" + key + "\t") != std::string::npos; };
    size_t named = 0;
    std::istringstream lines(menu);
    for (std::string line; std::getline(lines, line);) {
        const size_t format = line.find(" format=\"");
        const size_t ref = line.find(" refValue=\"");
        if (format == std::string::npos || ref == std::string::npos) continue;
        const std::string pattern = line.substr(format + 9, line.find('"', format + 9) - format - 9);
        const std::string member = line.substr(ref + 11, line.find('"', ref + 11) - ref - 11);
        // A video setting is a choice, not an amount: the player reads its name.
        if (member.rfind("video", 0) == 0) {
            EXPECT_NE(pattern, "%d") << member << " shows a bare number";
        }
        if (pattern == "%d" || pattern.size() < 3 || pattern.compare(pattern.size() - 2, 2, "%d") != 0) continue;
        const std::string stem = pattern.substr(0, pattern.size() - 2);
        // The highest value an action steps the member to.
        int highest = -1;
        for (size_t at = menu.find(">" + member + "</increase>"); at != std::string::npos;
             at = menu.find(">" + member + "</increase>", at + 1)) {
            const size_t limit = menu.rfind("limit=", at);
            if (limit != std::string::npos) highest = std::max(highest, std::atoi(menu.c_str() + limit + 6));
        }
        SCOPED_TRACE(member);
        EXPECT_GE(highest, 1);
        for (int v = 0; v <= highest; ++v) EXPECT_TRUE(translated(stem + std::to_string(v))) << stem << v;
        ++named;
    }
    EXPECT_GE(named, 10u);
    // The races of the campaign, named on its map.
    std::istringstream unlock(readWholeFile(sourceDir() + "/data/ini/unlock.ini"));
    for (std::string line; std::getline(unlock, line);) {
        const size_t at = line.find("_Name=");
        if (line.rfind("race", 0) != 0 || at == std::string::npos) continue;
        std::string race = line.substr(at + 6);
        race.erase(race.find_last_not_of(" \r") + 1);
        EXPECT_TRUE(translated(race)) << race;
    }
}

namespace {

struct tMenuAnchor {
    std::string group;
    double x = 0, y = 0;
};

std::map<std::string, tMenuAnchor> menuAnchorsWithGroups()
{
    std::map<std::string, tMenuAnchor> anchors;
    std::istringstream lines(readWholeFile(sourceDir() + "/data/levels/menu/menu.klf"));
    std::string name, group;
    for (std::string line; std::getline(lines, line);) {
        const size_t at = line.find("<instance iid=");
        if (at != std::string::npos) {
            const size_t begin = line.find("name=\"", at) + 6;
            name = line.substr(begin, line.find('"', begin) - begin);
            const size_t g = line.find("group=\"", at);
            group = g == std::string::npos ? "" : line.substr(g + 7, line.find('"', g + 7) - g - 7);
        }
        double x = 0, y = 0;
        const size_t position = line.find("<position ");
        if (!name.empty() && position != std::string::npos &&
            std::sscanf(line.c_str() + position, "<position x=\"%lf\" y=\"%lf\"", &x, &y) == 2) {
            anchors[name] = {group, x, y};
            name.clear();
        }
    }
    return anchors;
}

std::string attributeOf(const std::string& line, const std::string& key)
{
    const size_t at = line.find(" " + key + "=\"");
    if (at == std::string::npos) return {};
    const size_t begin = at + key.size() + 3;
    return line.substr(begin, line.find('"', begin) - begin);
}

} // namespace

// Every page of the racing menu as its camera shows it, at 4:3 (1024 x 768)
// and 16:9 (800 x 450): each label's letters, measured by the menu font's
// advances, in the English texts (the longest a value can take), stay on the
// screen and off every other label of the page.
TEST(SampleDataFiles, EveryMenuPageFitsTheScreenWithoutOverlappingLabels)
{
    const auto anchors = menuAnchorsWithGroups();
    const std::string menu = readWholeFile(sourceDir() + "/data/menu.xml");
    std::map<std::string, std::string> english;
    {
        std::istringstream lines(readWholeFile(sourceDir() + "/data/english.lang"));
        for (std::string line; std::getline(lines, line);)
            if (const size_t tab = line.find('\t'); tab != std::string::npos)
                english[line.substr(0, tab)] = line.substr(tab + 1);
    }
    auto localised = [&](const std::string& key) { return english.count(key) ? english[key] : key; };
    // The letters' advances, as the font level gives them.
    std::map<int, double> advance;
    {
        std::istringstream lines(readWholeFile(sourceDir() + "/data/levels/menu_font/menu_font.klf"));
        int code = -1;
        for (std::string line; std::getline(lines, line);) {
            if (std::sscanf(line.c_str(), " <instance iid=\"%*d\" name=\"menu_font_%d(", &code) == 1) continue;
            double x = 0;
            if (code >= 0 && std::sscanf(line.c_str(), " <position x=\"%lf\"", &x) == 1) advance[code] = x, code = -1;
        }
    }
    ASSERT_GT(advance.size(), 90u);
    auto width = [&](const std::string& text) {
        double w = 0;
        for (char c : text) w += advance.count(uint8_t(c)) ? advance[uint8_t(c)] : advance['W'];
        return w;
    };
    constexpr double LETTER_HEIGHT = 7 * 0.045, PAGE_DEPTH = 10.0, HALF_FOV = 30.0 * 3.14159265358979 / 180.0;

    struct tBox {
        std::string label, text;
        double left, right, bottom, top;
    };
    std::string page, group;
    std::vector<tBox> boxes;
    size_t pages = 0, measured = 0;
    auto check = [&]() {
        if (page.empty()) return;
        ++pages;
        measured += boxes.size();
        SCOPED_TRACE(page);
        for (size_t i = 0; i < boxes.size(); ++i)
            for (size_t j = i + 1; j < boxes.size(); ++j) {
                const tBox &a = boxes[i], &b = boxes[j];
                const bool apart = a.right <= b.left || b.right <= a.left || a.top <= b.bottom || b.top <= a.bottom;
                EXPECT_TRUE(apart) << a.label << " \"" << a.text << "\" over " << b.label << " \"" << b.text << "\"";
            }
        for (const double aspect : {1024.0 / 768.0, 800.0 / 450.0}) {
            const double halfHeight = PAGE_DEPTH * std::tan(HALF_FOV), halfWidth = halfHeight * aspect;
            for (const tBox& box : boxes) {
                EXPECT_GE(box.left, -halfWidth) << box.label << " \"" << box.text << "\" at " << aspect;
                EXPECT_LE(box.right, halfWidth) << box.label << " \"" << box.text << "\" at " << aspect;
                EXPECT_GE(box.bottom, -halfHeight) << box.label;
                EXPECT_LE(box.top, halfHeight) << box.label;
            }
        }
        boxes.clear();
    };
    std::istringstream lines(menu);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("<page ") != std::string::npos) {
            check();
            page = attributeOf(line, "name");
            group = attributeOf(line, "groupName");
            continue;
        }
        if (page.empty() || line.find("<label ") == std::string::npos) continue;
        const std::string name = attributeOf(line, "name");
        // A label another page placed first stands on that page.
        if (!anchors.count(name) || anchors.at(name).group != group) continue;
        std::string text;
        const std::string format = attributeOf(line, "format");
        if (line.find(" refValue=\"") == std::string::npos) {
            text = localised(attributeOf(line, "value"));
        } else if (format == "%d") {
            text = "100";
        } else if (!format.empty()) {
            // The longest name of the values.
            const std::string stem = format.substr(0, format.size() - 2);
            for (int v = 0; english.count(stem + std::to_string(v)); ++v)
                if (width(english[stem + std::to_string(v)]) > width(text)) text = english[stem + std::to_string(v)];
        } else {
            continue; // a text the game fills in: a name, a time; its own page code keeps it short
        }
        if (text.empty() || text == "-") continue;
        const tMenuAnchor& at = anchors.at(name);
        // Across the page, from its camera's middle.
        const double x = at.x - std::round(at.x / 24.0) * 24.0, w = width(text);
        const std::string align = attributeOf(line, "align");
        const double left = align == "right" ? x - w : align == "middle" ? x - w / 2 : x;
        boxes.push_back({name, text, left, left + w, at.y, at.y + LETTER_HEIGHT});
    }
    check();
    EXPECT_GE(pages, 15u);
    EXPECT_GE(measured, 60u); // the pages' captions, settings and values
}

// Every screen of the race HUD as its camera shows it, at 4:3 (1024 x 768) and
// 16:9 (800 x 450): the labels shown together (the screen's group; the award
// screen's six groups with all its sections), in the "basic" font's advances
// and with the longest texts the race gives them, stay on the screen and off
// each other.
TEST_F(SampleData, EveryRaceHudScreenFitsTheScreenWithoutOverlappingLabels)
{
    auto* fonts = kernelService<cFontManager>(ClassID::FONT_MANAGER);
    ASSERT_NE(fonts, nullptr);
    fonts->loadFont("basic");
    const tFont* font = fonts->findFont("basic");
    ASSERT_NE(font, nullptr);
    auto width = [&](const std::string& text) {
        double w = 0;
        for (char c : text)
            if (const tFontCharacter* glyph = font->find(uint8_t(c))) w += glyph->advanceX;
        return w;
    };
    // What the race writes into the labels that take their text from it: the
    // longest of each (a nine-letter name, a three-lap time, a bonus).
    const std::map<std::string, std::string> filled = {
        {"sumscrTitle", "RACE RESULT"},  {"sumscrWinner", "AND THE WINNER IS..."},
        {"sumscrNoWinner", "DRAW GAME"}, {"summaryWinnerName", "Anonymous"},
        {"sumscrPosText", "POS"},        {"sumscrName", "NAME"},
        {"sumscrPoint", "SCORE"},        {"sumscrTime", "TIME"},
        {"sumscrContinue", "CONTINUE"},  {"sumscrRestart", "RESTART"},
        {"summaryTime", "01:46:89"},     {"summaryScore", "99999"},
        {"summaryName", "Anonymous"},    {"sumscrPos", "5TH"},
        {"summaryBonus", "+50%"}};
    auto textOf = [&](const std::string& ref) -> std::string {
        for (const auto& [key, text] : filled)
            if (ref == key || (ref.rfind(key, 0) == 0 && std::isdigit(uint8_t(ref[key.size()])) &&
                               (ref.size() == key.size() + 1 || ref[key.size()] == '_')))
                return text;
        if (ref.rfind("summaryName_", 0) == 0) return "Anonymous";
        if (ref.rfind("summaryScore_", 0) == 0) return "99999";
        if (ref.rfind("summaryTime_", 0) == 0) return "01:46:89";
        if (ref.rfind("summaryBonus_", 0) == 0) return "+50%";
        return {};
    };
    std::map<std::string, std::string> english;
    {
        std::istringstream lines(readWholeFile("english.lang"));
        for (std::string line; std::getline(lines, line);)
            if (const size_t tab = line.find('\t'); tab != std::string::npos)
                english[line.substr(0, tab)] = line.substr(tab + 1);
    }
    // The anchors of the HUD level, by group.
    struct tAnchor {
        std::string group;
        double x, y, scale;
    };
    std::map<std::string, tAnchor> anchors;
    {
        std::istringstream lines(readWholeFile("levels/race_hud/race_hud.klf"));
        std::string name, group;
        for (std::string line; std::getline(lines, line);) {
            if (line.find("<instance iid=") != std::string::npos) {
                name = attributeOf(line, "name");
                group = attributeOf(line, "group");
            }
            double x = 0, y = 0, scale = 1;
            const size_t at = line.find("<position ");
            if (!name.empty() && at != std::string::npos &&
                std::sscanf(line.c_str() + at, "<position x=\"%lf\" y=\"%lf\"", &x, &y) == 2)
                anchors[name] = {group, x, y, 1.0};
            // A scaled place draws its label smaller (the first column's length).
            const size_t rotation = line.find("<rotation _11=\"");
            if (!anchors.empty() && rotation != std::string::npos &&
                std::sscanf(line.c_str() + rotation, "<rotation _11=\"%lf\"", &scale) == 1 && anchors.count(name))
                anchors[name].scale = scale;
            if (line.find("</instance>") != std::string::npos) name.clear();
        }
    }
    struct tBox {
        std::string label, text;
        double left, right, bottom, top;
    };
    // The menu's car table: every car of the grid has a display name, and the
    // name has its English text, which the award screen shows.
    std::string longestCar;
    {
        std::map<std::string, std::string> menu;
        std::istringstream lines(readWholeFile("ini/menu.ini"));
        for (std::string line; std::getline(lines, line);)
            if (const size_t eq = line.find('='); eq != std::string::npos && line.rfind("//", 0) != 0)
                menu[line.substr(0, eq)] = line.substr(eq + 1);
        EXPECT_EQ(menu["nCarProperty"], "15");
        for (int car = 0; car < 15; ++car) {
            const std::string name = menu["car_" + std::to_string(car) + "_Name"];
            EXPECT_FALSE(name.empty() || name == "NULL") << "car " << car << " has no name";
            EXPECT_FALSE(english[name].empty()) << "car " << car << " \"" << name << "\" has no English text";
            if (width(english[name]) > width(longestCar)) longestCar = english[name];
        }
    }
    // The award screen's texts, each the longest it can show: its headings,
    // the medal lines, the achievements', the races' and the cars' names.
    auto longest = [&](const std::string& prefix) {
        std::string text;
        for (const auto& [key, value] : english)
            if (key.rfind(prefix, 0) == 0 && width(value) > width(text)) text = value;
        return text;
    };
    std::string goldTime = english["GO AHEAD FOR GOLD TIME[%d:%02d:%02d]"];
    goldTime.replace(goldTime.find("%d:%02d:%02d"), 12, "59:59:99");
    const std::map<std::string, std::string> awards = {{"awardsHeader", english["AWARDS !"]},
                                                       {"awardedMedalTextHeader", longest("YOU REACHED ")},
                                                       {"awardedMedalTextDesc", goldTime},
                                                       {"achivementsUnlockedHeader", english["ACHIEVEMENTS UNLOCKED"]},
                                                       {"leftAchivementDesc", longest("achievementName")},
                                                       {"rightAchivementDesc", longest("achievementName")},
                                                       {"tracksUnlockedHeader", english["TRACKS UNLOCKED"]},
                                                       {"mapName01", longest("level_")},
                                                       {"mapName02", longest("level_")},
                                                       {"mapName03", longest("level_")},
                                                       {"mapName04", longest("level_")},
                                                       {"carsUnlockedHeader", english["CARS UNLOCKED"]},
                                                       {"carName01", longestCar},
                                                       {"carName02", longestCar},
                                                       {"carName03", longestCar},
                                                       {"carName04", longestCar},
                                                       {"awardContinue", english["CONTINUE"]},
                                                       {"awardRestart", english["RESTART"]}};
    // The ink of a line of the font: its capitals stand on the baseline, a
    // fifth of the line up, and reach to its top sixth; descenders go below.
    constexpr double BASELINE = 0.2, DESCENDER = 0.17, INK_TOP = 0.83, PAGE_DEPTH = 10.0,
                     HALF_FOV = 30.0 * 3.14159265358979 / 180.0;
    std::map<std::string, std::vector<tBox>> screens;
    std::map<std::string, std::string> awardGroups;
    std::istringstream lines(readWholeFile("hud.xml"));
    for (std::string line; std::getline(lines, line);) {
        if (line.find("<label ") == std::string::npos || line.find("charset=\"basic\"") == std::string::npos) continue;
        const std::string name = attributeOf(line, "name");
        if (!anchors.count(name)) continue;
        const tAnchor& at = anchors.at(name);
        // The race's running HUD shows some lines only in some modes; the
        // screens that come up whole are checked.
        const bool award = at.group.rfind("award_", 0) == 0;
        if (at.group != "summary_screen" && at.group != "pause" && at.group != "yes_no" &&
            at.group != "sumscr_contrest" && !award)
            continue;
        const std::string ref = attributeOf(line, "refValue");
        std::string text = line.find(" refValue=\"") == std::string::npos ? attributeOf(line, "value")
                           : award                                        ? (awards.count(ref) ? awards.at(ref) : "")
                                                                          : textOf(ref);
        if (english.count(text)) text = english[text];
        // The question's lines: the longest questions the race asks.
        if (name == "yesno_question") text = english["Are_you_sure_you_want_to_restart?"];
        if (name == "yesno_question.001") text = english["all_clients_left_the_game_line1"];
        if (name == "yesno_question.002") text = english["all_clients_left_the_game_line2"];
        if (text.empty()) continue;
        const double w = width(text) * at.scale;
        const std::string align = attributeOf(line, "align");
        const double left = align == "right" ? at.x - w : align == "middle" ? at.x - w / 2 : at.x;
        const double bottom = BASELINE - (text.find_first_of("gjpqy,;") != std::string::npos ? DESCENDER : 0.0);
        screens[award ? "award" : at.group].push_back(
            {name, text, left, left + w, at.y + bottom * at.scale, at.y + INK_TOP * at.scale});
        if (award) awardGroups[name] = at.group;
    }
    EXPECT_EQ(screens.size(), 5u);
    // The award screen with some of its sections absent: the layout moves the
    // groups below an absent section up and centres the rest, which must still
    // stand apart and on the screen.
    const char* const groups[cBrevoldTrackAwardScreen::NUM_GROUPS] = {"award_header", "award_medal", "award_achi",
                                                                      "award_track",  "award_cars",  "award_buttons"};
    for (int shown = 1; shown < 15; ++shown) {
        const bool present[cBrevoldTrackAwardScreen::NUM_GROUPS] = {
            true, (shown & 1) != 0, (shown & 2) != 0, (shown & 4) != 0, (shown & 8) != 0, true};
        float dy[cBrevoldTrackAwardScreen::NUM_GROUPS];
        cBrevoldTrackAwardScreen::layoutOffsets(present[1], present[2], present[3], present[4], dy);
        std::string screen = "award with";
        for (int g = 1; g < 5; ++g)
            if (present[g]) screen += std::string(" ") + groups[g];
        for (const tBox& box : screens.at("award"))
            for (int g = 0; g < cBrevoldTrackAwardScreen::NUM_GROUPS; ++g)
                if (present[g] && awardGroups.at(box.label) == groups[g])
                    screens[screen].push_back(
                        {box.label, box.text, box.left, box.right, box.bottom + dy[g], box.top + dy[g]});
    }
    // Every line of each layout stands on the award screen's backdrop, which
    // the screen shrinks to its sections: the panel is 15.4 by the backdrop's
    // height of glyph cells, centred, 0.3 behind the texts' plane.
    for (int shown = 1; shown <= 15; ++shown) {
        const bool present[cBrevoldTrackAwardScreen::NUM_GROUPS] = {
            true, (shown & 1) != 0, (shown & 2) != 0, (shown & 4) != 0, (shown & 8) != 0, true};
        float dy[cBrevoldTrackAwardScreen::NUM_GROUPS];
        cBrevoldTrackAwardScreen::layoutOffsets(present[1], present[2], present[3], present[4], dy);
        const double near = PAGE_DEPTH / (PAGE_DEPTH + 0.3);
        const double halfWidth = 7.7 * near,
                     halfHeight =
                         cBrevoldTrackAwardScreen::BACKDROP_HEIGHT / 2.0 * near *
                         cBrevoldTrackAwardScreen::backdropScale(present[1], present[2], present[3], present[4]);
        for (const tBox& box : screens.at("award"))
            for (int g = 0; g < cBrevoldTrackAwardScreen::NUM_GROUPS; ++g)
                if (present[g] && awardGroups.at(box.label) == groups[g]) {
                    const bool inside = box.left >= -halfWidth && box.right <= halfWidth &&
                                        box.bottom + dy[g] >= -halfHeight && box.top + dy[g] <= halfHeight;
                    EXPECT_TRUE(inside) << box.label << " \"" << box.text << "\" off the backdrop, sections " << shown;
                }
    }
    for (const auto& [screen, boxes] : screens) {
        SCOPED_TRACE(screen);
        for (size_t i = 0; i < boxes.size(); ++i)
            for (size_t j = i + 1; j < boxes.size(); ++j) {
                const tBox &a = boxes[i], &b = boxes[j];
                // The winner line and the no-winner line take turns.
                if ((a.label == "sumscr_winner" && b.label == "sumscr_noWinner") ||
                    (a.label == "sumscr_noWinner" && b.label == "sumscr_winner"))
                    continue;
                const bool apart = a.right <= b.left || b.right <= a.left || a.top <= b.bottom || b.top <= a.bottom;
                EXPECT_TRUE(apart) << a.label << " \"" << a.text << "\" over " << b.label << " \"" << b.text << "\"";
            }
        for (const double aspect : {1024.0 / 768.0, 800.0 / 450.0}) {
            const double halfHeight = PAGE_DEPTH * std::tan(HALF_FOV), halfWidth = halfHeight * aspect;
            for (const tBox& box : boxes) {
                EXPECT_GE(box.left, -halfWidth) << box.label << " \"" << box.text << "\" at " << aspect;
                EXPECT_LE(box.right, halfWidth) << box.label << " \"" << box.text << "\" at " << aspect;
                EXPECT_GE(box.bottom, -halfHeight) << box.label;
                EXPECT_LE(box.top, halfHeight) << box.label;
            }
        }
    }
}
