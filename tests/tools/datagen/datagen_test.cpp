// The generated sample data: the generator is deterministic, and every file
// it writes is read back by the engine's own loader for its kind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/baseinit.h"
#include "base/config/configloader.h"
#include "base/level/kmfloader.h"
#include "base/resource/filetexture.h"
#include "base/resource/tightpackedgeometry.h"
#include "base/scene/bone.h"
#include "base/resource/materialconfigresource.h"
#include "base/text/fontmanager.h"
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
        {"objects/level_02/road.kmf", {"road", "kerb_red", "kerb_white", "startline"}},
    };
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
            const std::string path = "ini/material/" + name + ".ini";
            EXPECT_TRUE(std::filesystem::exists(path)) << path;
            IConfigResource* material = configs->load(path.c_str());
            EXPECT_NE(dynamic_cast<cMaterialConfigResource*>(material), nullptr) << name;
            delete material;
        }
        for (const auto& e : expected) {
            if (file != e.file) continue;
            for (const char* part : e.parts) {
                bool found = false;
                for (const std::string& name : names) found |= name.find(part) != std::string::npos;
                EXPECT_TRUE(found) << part;
            }
        }
        destroyKmfObject(model);
        delete model;
    }
    EXPECT_GE(nModel, 15u);
    EXPECT_FALSE(log->contains("Failed")) << log->all();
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
                                  "position_prediction",
                                  "fehervillanas",
                                  "menutilt",
                                  "menucarselect",
                                  "menu_move",
                                  "menu_select",
                                  "menu_back",
                                  "menube",
                                  "menustep",
                                  "menu_racestart"};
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
    for (const char* title : {"sound/music/menu", "sound/music/race_01", "sound/music/race_02"}) {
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
TEST(SampleDataFiles, TheCastleMovingTextLabelsHoldTheirWordsWhole)
{
    const char* const labels[] = {"textComboBonus2x",     "textComboBonus5x",      "textPowerupCaptured",
                                  "textCatapultCaptured", "textDragonCaptured",    "textTurretDestroyed",
                                  "textTurretCaptured",   "textLomratCaptured",    "textBloodbatCaptured",
                                  "textBallistaCaptured", "textBallistaDestroyed", "textBatcaveCaptured",
                                  "textGateKeyCaptured",  "textMagicOrbDestroyed", "textOgreCaptured"};
    for (const char* label : labels) {
        SCOPED_TRACE(label);
        const std::string tga = readWholeFile(sourceDir() + "/data/textures/Common/texts/" + label + ".tga");
        ASSERT_GT(tga.size(), 18u);
        auto u16 = [&](size_t at) { return int(uint8_t(tga[at])) | int(uint8_t(tga[at + 1])) << 8; };
        const int width = u16(12), height = u16(14);
        ASSERT_EQ(uint8_t(tga[16]), 32);
        ASSERT_EQ(tga.size(), 18u + size_t(width) * size_t(height) * 4u);
        int left = width, right = -1;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (uint8_t(tga[18 + (size_t(y) * width + x) * 4 + 3]) > 128)
                    left = std::min(left, x), right = std::max(right, x);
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
