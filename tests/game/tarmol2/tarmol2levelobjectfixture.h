/*
 * Level-object scripts run here inside a loaded level, while what surrounds them is replaced by
 * recorders a test can read. SetUp registers the structs, scripts and services and writes small
 * model files; load() then builds a level from instance text and points the rules record at the
 * fixture's player, capture area and profile. From there a test sets records or the area, drives
 * the scripts with pass() or capture(), and checks the recorded rule calls, sounds and record
 * fields. The fakes are members of the fixture, so TearDown unloads the levels and unhooks the
 * services before those members are destroyed.
 */
#pragma once
// A castle level with the real level, script system and level-object scripts
// on a fixed 20 ms clock: a stand-in for the level rules that records what it
// is told, the player's record, a capture area whose pieces a test sets, and
// sounds that are counted.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/config/configreader.h"
#include "base/level/levelfixture.h"
#include "base/scene/uvanim.h"
#include "game/common/tarmolcapturearea.h"
#include "game/tarmol2/profile/itarmol2profile.h"
#include "game/tarmol2/rules/tarmol2gamescript.h"
#include "game/tarmol2/objects/tarmol2levelobjects.h"
#include "game/tarmol2/player/tarmol2playercontrolscript.h"
#include "implementation/base/nodestate.h"
#include "implementation/kernel/helpers.h"
#include "implementation/sound/isound.h"
#include "script/nativestructcontainer.h"
#include "sound/isoundinstance.h"
#include "support/logcapture.h"
#include "support/nullsound.h"

namespace levelobjecttest {

struct tCall {
    std::string function, text;
};

// The level rules as the objects see them: the rules' record, and every call.
class cRulesScript : public cTarmol2Script {
public:
    cRulesScript() : cTarmol2Script("cRulesScript", cTarmol2GameScript::RECORD_NAME) {}
    // Nothing is forwarded to the base class, so no rule logic runs and an object's call has no
    // effect beyond the entry in `calls`. The skipped functions return 0 before `text` is touched,
    // because building a string from a component pointer would read memory that is not text.
    int32_t callFunction(IScriptEnvironment*, const char* function, const char* text) override
    {
        // The level hands components over in place of these texts.
        for (const char* skipped : {"scriptLoaded", "scriptDestroyed", "setProperty"})
            if (std::strcmp(function, skipped) == 0) return 0;
        // A null text is stored as an empty string, so a test cannot tell the two apart.
        calls.push_back({function, text ? text : ""});
        return 1;
    }
    // One script object serves every environment made from its resource, so the calls pile up in a
    // single list. Clear it to look at just the calls of a later step.
    std::vector<tCall> calls;
};

// A record with a few named fields, for scripts of creatures the objects make.
struct tCreatureRecord {
    ILevel* level;
    IObject* object;
    float initPosition[3];
    float initRotation[9];
    int8_t flyingDirection;
    uint8_t isSeakingLevelEdge;
    uint8_t state;
    uint8_t gateId;
    uint8_t orientation;
    float gatePos[2];
    IObject* triggerObj;
    uint8_t* doOpenPtr;
};

class cCreatureDescription : public INativeStruct {
public:
    cCreatureDescription()
    {
// The list repeats the fields of tCreatureRecord in declaration order with their types as text, so
// a field added to the struct needs a line here too. The layout has a gap: gatePos follows five
// one-byte fields and needs four-byte alignment, which leaves three bytes of padding before it.
#define M(field, type) NATIVE_STRUCT_MEMBER(tCreatureRecord, field, type)
        M(level, "ILevel*");
        M(object, "IObject*");
        M(initPosition, "float[3]");
        M(initRotation, "float[9]");
        M(flyingDirection, "int8");
        M(isSeakingLevelEdge, "uint8");
        M(state, "uint8");
        M(gateId, "uint8");
        M(orientation, "uint8");
        M(gatePos, "float[2]");
        M(triggerObj, "IObject*");
        M(doOpenPtr, "uint8*");
#undef M
        // The description has to cover the full sizeof, including bytes the compiler may add after
        // the last field, so that it agrees with getStructSize().
        addTailPadding(sizeof(tCreatureRecord));
    }
    void print() override {}
    void echo() override {}
    uint32_t getStructSize() override { return sizeof(tCreatureRecord); }
};

class cCreatureScript : public cTarmol2Script {
public:
    // Registered under the names of the blood bat, gate opening and tower scripts. Objects that
    // are made with those scripts get a record that a test can inspect, without the real creature
    // behaviour running.
    cCreatureScript() : cTarmol2Script("cCreatureScript", "tCreatureRecord") {}
};

// The captured piece and the edge of the land not captured yet, as set.
class cTestCaptureArea : public ICaptureArea {
public:
    void print() override {}
    void echo() override {}
    void capture(const Vector4*, uint32_t) override {}
    void captureSelf() override {}
    void restore() override {}
    // Copies the points, which lets SetUp pass a local array. `captured` has no setter: a test
    // fills it directly before it calls capture().
    void setLevelEdgePoints(const Vector4* points, uint32_t n) override { edge.assign(points, points + n); }
    const Vector4* getLevelEdgePoints() override { return edge.empty() ? nullptr : edge.data(); }
    uint32_t getNLevelEdgePoint() override { return uint32_t(edge.size()); }
    float getCapturedArea() override { return 0.0f; }
    const Vector4* getCapturedPoints() override { return captured.empty() ? nullptr : captured.data(); }
    uint32_t getNCapturedPoint() override { return uint32_t(captured.size()); }
    std::vector<Vector4> edge, captured;
};

class cCountingSoundInstance : public tNodeState<ISoundInstance> {
public:
    void print() override {}
    void echo() override {}
    void insert(cDependencyGraph*, int32_t) override {}
    void remove(cDependencyGraph*) override {}
    bool resolve() override { return true; }
    void applyChange(uint8_t, float) override {}
    void setVolume(float) override {}
    void setPitch(float) override {}
    void setPosition(const Vector3&) override {}
    void setVelocity(const Vector3&) override {}
    // The positioned form goes through the plain one, so both raise `plays` and the position is
    // dropped.
    void play(const Vector3&) override { play(); }
    void play() override { ++plays, state = STATE_PLAYING; }
    void stop() override { state = STATE_NOT_PLAYING; }
    // Resuming sets the playing state without raising `plays`, so that counter tells starts apart
    // from resumes.
    void pause(bool on) override { state = on ? STATE_PAUSED : STATE_PLAYING; }
    int32_t getState() override { return state; }
    uint16_t getVariableIndex(const char*) override { return 0; }
    void setVariableByName(const char*, float) override {}
    void setVariableByIndex(uint16_t, float) override {}
    std::string cue;
    int plays = 0;
    int32_t state = STATE_NOT_PLAYING;
};

class cCountingSound : public cNullSound {
public:
    ~cCountingSound() override
    {
        // The instances belong to this class and live as long as it does, whatever the scripts
        // have released.
        for (auto* i : instances) delete i;
    }
    void playSound(const char* cue) override { played.push_back(cue); }
    ISoundInstance* createSoundInstance(const char* cue) override
    {
        // The instance is remembered under its cue, so a test can find one that a script created
        // internally and read its plays and state.
        auto* instance = new cCountingSoundInstance();
        instance->cue = cue;
        instances.push_back(instance);
        return instance;
    }
    // A release is counted but nothing is deleted. The instance therefore stays readable after a
    // script has let it go, and the destructor does not delete it twice.
    void releaseSoundInstance(ISoundInstance*) override { ++released; }
    cCountingSoundInstance* instance(const char* cue)
    {
        // Returns the first instance created for the cue. Where several objects use the same cue,
        // the later ones have to be taken from `instances`.
        for (auto* i : instances)
            if (i->cue == cue) return i;
        return nullptr;
    }
    int count(const char* cue) const
    {
        int n = 0;
        // The comparison adds 1 or 0: with "a", "b", "a" played, count("a") is 2. Just playSound()
        // calls are seen here; starts of an instance are in its own `plays`.
        for (const std::string& p : played) n += p == cue;
        return n;
    }
    std::vector<std::string> played;
    std::vector<cCountingSoundInstance*> instances;
    int released = 0;
};

class cFakeProfile : public ITarmol2Profile {
public:
    uint8_t getDifficulty() override { return difficulty; }
    uint32_t getTotalScore(uint8_t) override { return totalScore; }
    // One score stands for all levels, so the arguments are ignored. A test sets bestScore before
    // a script asks, and setLevelBestScore() overwrites it even with a lower value.
    uint32_t getLevelBestScore(uint8_t, uint8_t, uint8_t) override { return bestScore; }
    bool getTerritoryCompleted(uint8_t territory, uint8_t) override { return territory < 32 && completed[territory]; }
    void setTerritoryCompleted(uint8_t territory) override { completed[territory % 32] = true; }
    uint8_t getNumTerritoryCastles(uint8_t) override { return 3; }
    // Counts the calls without keeping which level was meant; getLevelPerfect() goes on answering
    // false.
    void setLevelPerfect(uint8_t, uint8_t) override { ++perfectCalls; }
    void setLevelBestScore(uint32_t score, uint8_t, uint8_t) override { bestScore = score; }
    // The field is unsigned, so compare it through getLives() if the count may be negative.
    void setLives(int32_t value) override { lives = uint32_t(value); }
    bool getAchievementCompleted(uint8_t) override { return false; }

    // From here on the methods are mostly inert: setters drop their value and getters give a fixed
    // answer. Difficulty and lives are the exceptions, as they use the same fields as the methods
    // above.
    void createProfile(const char*, uint8_t) override {}
    void deleteProfile(uint32_t) override {}
    const char* getName(int32_t) override { return "test"; }
    uint8_t getGender() override { return 0; }
    uint32_t getNumPlayers() override { return 1; }
    uint8_t getTutorialState() override { return 0; }
    void setTutorialState(uint8_t) override {}
    uint8_t getMapPage() override { return 0; }
    void setMapPage(uint8_t) override {}
    void setDifficulty(uint8_t value) override { difficulty = value; }
    bool getLevelPerfect(uint8_t, uint8_t) override { return false; }
    int32_t getLives() override { return int32_t(lives); }
    uint8_t getClassicsUnlockedShown() override { return 0; }
    void setClassicsUnlockedShown() override {}
    void setAchievementCompleted(uint8_t) override {}
    void indicateAchievementProgress(uint8_t, uint32_t, uint32_t) override {}
    int32_t getStatInt32Value(uint8_t) override { return 0; }
    void setStatInt32Value(uint8_t, int32_t) override {}
    void addStatInt32Value(uint8_t, int32_t) override {}
    float getStatFloatValue(uint8_t) override { return 0; }
    void setStatFloatValue(uint8_t, float) override {}
    void addStatFloatValue(uint8_t, float) override {}
    uint8_t getMusicVolume() override { return 0; }
    void setMusicVolume(uint8_t) override {}
    uint8_t getSoundVolume() override { return 0; }
    void setSoundVolume(uint8_t) override {}
    uint8_t getFullScreen() override { return 0; }
    void setFullScreen(uint8_t) override {}
    uint32_t getActiveProfile() override { return 0; }
    void setActiveProfile(uint32_t) override {}
    uint8_t getAvatarId() override { return 0; }
    void setAvatarId(uint8_t) override {}
    void load(const char*) override {}
    uint8_t buildHighScores() override { return 0; }
    const char* getHighScoreEntry(uint8_t, uint32_t*) override { return nullptr; }
    uint32_t getBestTotalScore() override { return 0; }
    void deleteProgress(uint8_t) override {}
    void noOperation() override {}

    uint8_t difficulty = 0;
    uint32_t totalScore = 0, bestScore = 0, lives = 0;
    int perfectCalls = 0;
    bool completed[32] = {};
};

inline Vector4 pt(float x, float y) { return Vector4(x, y, 60.0f, 0.0f); }

// A square model with the script, or none.
inline std::string squareModel(const char* script)
{
    // The result is a complete object file, built as text. With a null script the script line is
    // left out, which gives a model that is drawn but runs nothing.
    std::string s = "<?xml version=\"1.0\"?>\n<object version=\"1.0\">\n";
    if (script) s += std::string("\t<script name=\"") + script + "\" />\n";
    s += "\t<material id=\"0\" name=\"sample_box\" />\n\t<mesh>\n\t\t<vertices>\n";
    // The corners make a square of 12 by 12 units centred on the origin, so an instance's position
    // is also the middle of its model.
    const int corners[4][2] = {{-6, -6}, {6, -6}, {-6, 6}, {6, 6}};
    for (int i = 0; i < 4; ++i)
        s += "\t\t\t<vertex id=\"" + std::to_string(i) + "\">\n\t\t\t\t<position x=\"" + std::to_string(corners[i][0]) +
             "\" y=\"" + std::to_string(corners[i][1]) +
             "\" z=\"0\" />\n\t\t\t\t<normal x=\"0\" y=\"0\" z=\"-1\" />\n\t\t\t</vertex>\n";
    s += "\t\t</vertices>\n\t\t<polygons>\n";
    // Both triangles share the edge between vertices 1 and 2 and wind the same way: 0 1 2 covers
    // the corner at (-6, -6), and 2 1 3 the one at (6, 6).
    for (const char* t : {"0 1 2", "2 1 3"}) {
        int a, b, c;
        std::sscanf(t, "%d %d %d", &a, &b, &c);
        s += "\t\t\t<triangle materialid=\"0\">\n";
        for (int v : {a, b, c})
            s += "\t\t\t\t<index id=\"" + std::to_string(v) + "\">\n\t\t\t\t\t<uv id=\"1\" u=\"0\" v=\"0\" />\n\t\t\t\t</index>\n";
        s += "\t\t\t</triangle>\n";
    }
    return s + "\t\t</polygons>\n\t</mesh>\n</object>\n";
}

// The same square with an animation "(default)" of `frames` frames a quarter second apart.
inline std::string animatedModel(const char* script, int frames)
{
    std::string s = squareModel(script);
    std::string animation = "\t<animations>\n\t\t<animation interpolation=\"linear\" />\n";
    // The u offset equals the frame's index, so it tells which frame is showing. Three frames give
    // times 0, 0.25 and 0.5 with u at 0, 1 and 2.
    for (int i = 0; i < frames; ++i)
        animation += "\t\t\t<frame time= \"" + std::to_string(0.25 * i) +
                     "\">\n\t\t\t\t<translate triangleId= \"0\" u= \"" + std::to_string(i) +
                     "\" v= \"0\" />\n\t\t\t</frame >\n";
    animation += "\t\t</animation >\n\t</animations >\n";
    // The animations have to be inside the object element, so they are inserted before its closing
    // tag. rfind() finds it because squareModel() ends with that tag.
    return s.insert(s.rfind("</object>"), animation);
}

// An instance of a model under objects/ at (x, y), turned by `angle` about z.
inline std::string placed(const std::string& name, const std::string& set, const std::string& file, float x, float y,
                          float angle = 0.0f, const std::string& group = "")
{
    char frame[512];
    // The rotation rows are (c, s) and (-s, c). A quarter turn gives about (0, 1) and (-1, 0), so
    // the model's x axis then points along y.
    const double c = std::cos(angle), s = std::sin(angle);
    // %g keeps six significant digits, so a position such as 1234.567 is written as 1234.57. Tests
    // that compare positions exactly should use short numbers.
    std::snprintf(frame, sizeof(frame),
                  "<frame time=\"0\"><position x=\"%g\" y=\"%g\" z=\"50\"/><rotation _11=\"%g\" _12=\"%g\" "
                  "_13=\"0\" _21=\"%g\" _22=\"%g\" _23=\"0\" _31=\"0\" _32=\"0\" _33=\"1\"/></frame>\n",
                  x, y, c, s, -s, c);
    // An empty group leaves the attribute out altogether instead of writing an empty one.
    return klftext::model(name, set, file, group.empty() ? "" : " group=\"" + group + "\"", frame);
}

class LevelObjects : public leveltest::LevelFixture {
protected:
    void SetUp() override
    {
        // The base fixture goes first, since the registrations below add to what it has set up.
        LevelFixture::SetUp();
        setKernelFactory(ClassID::SCRIPT_ENVIRONMENT, createScriptEnvironment);
        setKernelFactory(ClassID::CONFIG_READER, createConfigReader);
        setKernelFactory(ClassID::UV_ANIM_COMPONENT, createUvAnimComponent);
        setKernelService(ClassID::NATIVE_STRUCT_CONTAINER, &structs);
        setKernelService(ClassID::SOUND, &sound);
        structs.registerStruct(new cTarmol2GameScriptNativeStructDescription(), cTarmol2GameScript::RECORD_NAME);
        structs.registerStruct(new cTarmol2PlayerControlScriptNativeStructDescription(),
                               cTarmol2PlayerControlScript::RECORD_NAME);
        structs.registerStruct(new cCreatureDescription(), "tCreatureRecord");
        registerTarmol2LevelObjectNativeStructs(&structs);
        registerTarmol2LevelObjectScripts(&scripts);
        // The pointer is kept because rulesScript() reaches the recorded calls through it. It has
        // to be registered before load(), which creates the level's rules component.
        rulesResource = new tTarmol2ScriptResource<cRulesScript>();
        scripts.registerScriptResource(rulesResource, cTarmol2GameScript::SCRIPT_NAME);
        for (const char* name : {"tarmol2BloodBatScript", "tarmol2GateOpeningScript", "tarmol2TowerScript"})
            scripts.registerScriptResource(new tTarmol2ScriptResource<cCreatureScript>(), name);
        krvSrand(1);

        // The player has no script or object here, just an environment holding the record. The
        // objects read it through rules->playerControlScriptEnvironment, so setting fields of `p`
        // is how a test moves the player.
        player = createKernelObject<IScriptEnvironment>(ClassID::SCRIPT_ENVIRONMENT);
        player->addParameter(SCRIPT_PARAMETER_NATIVE_STRUCT, cTarmol2PlayerControlScript::RECORD_NAME);
        p = static_cast<cTarmol2PlayerControlScriptNativeStruct*>(
            player->getParameter(cTarmol2PlayerControlScript::RECORD_NAME));
        p->radius = 8.0f;
        // The player starts on the field's edge, halfway along the side at y = 96: (28 + 1252) / 2
        // = 640.
        p->objectPos[0] = 640.0f;
        p->objectPos[1] = 96.0f;
        const Vector4 field[] = {pt(28, 96), pt(1252, 96), pt(1252, 772), pt(28, 772), pt(28, 96)};
        area.setLevelEdgePoints(field, 5);
        // Every model the objects make.
        for (const char* model : {"sets/Dark/cannonball_dark/cannonball", "sets/Dark/ruins_dark/ruins",
                                  "sets/Dark/tower_dark/tower_dark_flash", "Common/ballista/ballista_arrow",
                                  "Common/ballista/ballista_explosion", "Common/catapult/catapult_flare",
                                  "Common/catapult/bullet", "Common/catapult/catapult_marker",
                                  "characters/lomrat/lomrat_lighting/lomratLightning", "characters/lomrat/fission_glow",
                                  "characters/lomrat/fission_blur", "Common/death/dragonDeath",
                                  "Common/magic_orb/magicOrb", "Common/magic_orb/magicOrbBroken",
                                  "Common/magic_orb/magicOrb_magic", "Common/bat_cave/bat_eye", "Common/key/gateKey"})
            write(std::string("objects/") + model + ".kmf", squareModel(nullptr));
        // These models carry a script, so an instance or a spawned object gets a component of that
        // name. The lomrat and its replica share one script, and therefore both count in the same
        // index of component() and record().
        const std::pair<const char*, const char*> scripted[] = {
            {"sets/Dark/tower_dark/tower_dark", "tarmol2TowerDarkScript"},
            {"Common/ballista/ballista", "tarmol2BallistaScript"},
            {"Common/catapult/catapult", "tarmol2CatapultScript"},
            {"characters/lomrat/lomrat", "tarmol2LomratScript"},
            {"characters/lomrat/lomrat_replica", "tarmol2LomratScript"},
            {"Common/magic_orb/magicOrbBase", "tarmol2MagicOrbScript"},
            {"sets/Dark/gate_dark/gate_dark", "tarmol2GateDarkScript"},
            {"Common/bat_cave/bat_cave", "tarmol2BatcaveScript"},
            {"characters/bat/bloodBat", "tarmol2BloodBatScript"},
            {"Common/key/gate_open", "tarmol2GateOpeningScript"},
            {"sets/Green/tower/tower", "tarmol2TowerScript"},
        };
        for (const auto& [model, script] : scripted)
            write(std::string("objects/") + model + ".kmf", squareModel(script));
    }
    void TearDown() override
    {
        // The levels go first, while the player's environment, the sound and the struct container
        // that their scripts may still use exist. The services are then cleared because they point
        // at members that die with the fixture.
        for (cLevel* l : levels) l->unload();
        releaseKernelObject(player);
        setKernelService(ClassID::SOUND, nullptr);
        setKernelService(ClassID::NATIVE_STRUCT_CONTAINER, nullptr);
        LevelFixture::TearDown();
    }

    // Loads the level with its instances and connects the rules to the player,
    // the capture area and the profile.
    cLevel* load(const std::string& instances)
    {
        level = levelFrom(klftext::klf("<properties>\n" + klftext::property("script", "tarmol2LevelScript") +
                                        "</properties>\n<instances>\n" + instances + "</instances>\n"));
        // Null is returned when the level text could not be turned into a level. `level` is null
        // as well then, and component() copes with that, but pass() does not.
        if (!level) return nullptr;
        level->loadAll();
        // The rules component is fetched after loadAll(), so the links below are not there yet
        // while the level loads. They are in place before the first pass(), in which the objects
        // initialise.
        rulesComponent = level->getLevelScript();
        rules = rulesComponent ? static_cast<cTarmol2GameScriptNativeStruct*>(
                                     rulesComponent->getEnvironment()->getParameter(cTarmol2GameScript::RECORD_NAME))
                               : nullptr;
        // A level without a rules component is still returned, with `rules` left null. A test that
        // uses the rules record should check it first.
        if (rules) {
            rules->captureArea = &area;
            rules->playerControlScriptEnvironment = player;
            rules->profile = &profile;
            rules->level = level;
        }
        return level;
    }
    // The cast holds because SetUp builds the resource for cRulesScript. Registering another class
    // there would make it invalid without a compile error.
    cRulesScript* rulesScript() const { return static_cast<cRulesScript*>(rulesResource->getScript()); }
    std::vector<tCall>& calls() const { return rulesScript()->calls; }
    // The calls of that name, in order.
    std::vector<std::string> told(const char* function) const
    {
        std::vector<std::string> texts;
        // Filters by exact name and keeps the order: for calls f "1", g "2", f "3", told("f")
        // gives "1" and "3". An empty result means that the function was not called.
        for (const tCall& c : calls())
            if (c.function == function) texts.push_back(c.text);
        return texts;
    }
    IScriptComponent* component(const char* script, uint32_t index = 0) const
    {
        return level ? level->getScriptComponent(script, index) : nullptr;
    }
    // The record of the index-th object that runs the script.
    template <typename Script, typename Record>
    Record* record(uint32_t index = 0) const
    {
        // Script supplies both the component name and the record name, but nothing ties Record to
        // them: the cast trusts the caller to give the matching struct. Null means that no such
        // object exists at that index.
        IScriptComponent* c = component(Script::SCRIPT_NAME, index);
        return c ? static_cast<Record*>(c->getEnvironment()->getParameter(Script::RECORD_NAME)) : nullptr;
    }
    // One scheduler pass of every script the level runs (the first initialises).
    void pass(uint32_t n = 1)
    {
        for (uint32_t k = 0; k < n; ++k) {
            // The components are collected before the first one is resolved, so an object created
            // during a pass has its turn in the next one. It also keeps the loop off a list that
            // the scripts may change.
            std::vector<IScriptComponent*> all;
            for (const char* name : {"tarmol2TowerDarkScript", "tarmol2BallistaScript", "tarmol2CatapultScript",
                                     "tarmol2LomratScript", "tarmol2MagicOrbScript", "tarmol2GateDarkScript",
                                     "tarmol2BatcaveScript"})
                for (uint32_t i = 0, count = level->getNScriptComponent(name); i < count; ++i)
                    all.push_back(level->getScriptComponent(name, i));
            // With pass(2), an object present from the start initialises in the first round and
            // does its first real step in the second.
            for (IScriptComponent* c : all) c->resolve();
        }
    }
    int32_t capture(const char* script, uint32_t index = 0)
    {
        // Calls the script's capture handler directly and returns its result. Nothing is captured
        // by this, so area.captured and, if needed, the level edge must be set beforehand.
        return scripts.callFunction(component(script, index), "handlePlayerCapture", nullptr);
    }
    // The player drawing a line from the first point to the last, its live end.
    void drawLine(std::vector<Vector4> points)
    {
        // The record's array borrows this vector's memory, so the points are kept in a member that
        // outlives the call. Changing `line` elsewhere could leave a.data pointing at freed
        // memory.
        line = points;
        IScript::tArray& a = p->capturingLinePointArray;
        a.data = line.data();
        // The live end is in the buffer but not in the count: three points give count 2 and
        // capacity 3, and the third becomes objectPos. The list must not be empty, as back() needs
        // an element and the count would wrap.
        a.count = uint32_t(line.size()) - 1;
        a.capacity = uint32_t(line.size());
        a.elementSize = sizeof(Vector4);
        p->isCapturing = 1;
        p->collisionWithLineEnabled = true;
        const Vector4& end = line.back();
        p->objectPos[0] = end.x;
        p->objectPos[1] = end.y;
    }
    void stopCapturing()
    {
        p->isCapturing = 0;
        // Replacing the array drops the borrowed pointer without freeing it, since the memory
        // belongs to `line`. The player stays where the line ended, because objectPos is not
        // reset.
        p->capturingLinePointArray = IScript::tArray{};
    }

    cNativeStructContainer structs;
    cCountingSound sound;
    cTestCaptureArea area;
    cFakeProfile profile;
    tTarmol2ScriptResource<cRulesScript>* rulesResource = nullptr;
    IScriptEnvironment* player = nullptr;
    // Points into the record inside `player`, so it is dead once TearDown has released that
    // environment.
    cTarmol2PlayerControlScriptNativeStruct* p = nullptr;
    std::vector<Vector4> line;
    cLevel* level = nullptr;
    IScriptComponent* rulesComponent = nullptr;
    // Belongs to the level's rules component and is replaced by each successful load(); do not
    // keep a copy from an earlier level.
    cTarmol2GameScriptNativeStruct* rules = nullptr;
};

} // namespace levelobjecttest
