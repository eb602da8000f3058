/*
 * Runs the level rules script against a fake player, HUD, level objects, sound, timer and profile.
 * The fixture registers the record layouts, creates the player and HUD environments and links them
 * into the game record, so tests set state through p, h and r and read back there what the rules
 * wrote. Some tests call a single rule such as stepCapture, stepPowerups or playerWin, while
 * others go through init and step or through callFunction with text. An environment that has been
 * through init needs script.exit before it is destroyed, and the fixture tracks this for its own
 * one with a flag.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "base/level/level.h"
#include "base/object/object.h"
#include "base/resource/linegeometry.h"
#include "base/resource/loddata.h"
#include "base/scene/graph.h"
#include "base/scene/transform.h"
#include "game/common/tarmolcapturearea.h"
#include "game/tarmol2/fakeprofile.h"
#include "game/tarmol2/rules/tarmol2gamescript.h"
#include "implementation/base/icursor.h"
#include "implementation/base/igraph.h"
#include "implementation/base/nodestate.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/sound/isound.h"
#include "kernel/kerneltimer.h"
#include "render/rendercomponent.h"
#include "script/nativestructcontainer.h"
#include "script/scriptcomponent.h"
#include "script/scriptenvironment.h"
#include "script/scriptsystem.h"
#include "sound/isoundinstance.h"
#include "support/logcapture.h"
#include "support/nullrendertarget.h"
#include "support/nullsound.h"

namespace {

using tRecord = cTarmol2GameScriptNativeStruct;

// The player and HUD members the level rules read and write by name.
struct tPlayerRecord {
    uint32_t life;
    uint32_t score;
    uint32_t totalScoreOnLevelStart;
    IObject* object;
    float objectPos[3];
    float speed;
    float speedOverride;
    float maxSpeed;
    // drawLine allocates the points and the fixture's destructor frees them.
    IScript::tArray capturingLinePointArray;
    ILineGeometry* capturingLineGeometry;
    uint8_t updateCapturingLineGeometry;
    uint8_t isCapturing;
    uint8_t isInvulnerable;
    uint8_t isFlying;
    uint8_t isOverObstacle;
    // Tests set 1 to have the next step work on a closed line. A refused capture leaves 2 here.
    int32_t playerCapturedState;
    uint32_t pixelTravelled;
    ICursor* cursor;
};

// Describes tPlayerRecord field by field, in declaration order, so that the rules can look members
// up by name. A field added to the record needs its own entry here, at the same place in the
// order.
class cPlayerDescription : public INativeStruct {
public:
    cPlayerDescription()
    {
// The macro fixes the record type for the list below and is undefined right after it, so the
// one-letter name cannot clash with later code.
#define P(field, type) NATIVE_STRUCT_MEMBER(tPlayerRecord, field, type)
        P(life, "uint32");
        P(score, "uint32");
        P(totalScoreOnLevelStart, "uint32");
        P(object, "IObject *");
        P(objectPos, "float[3]");
        P(speed, "float");
        P(speedOverride, "float");
        P(maxSpeed, "float");
        P(capturingLinePointArray, "IScript::tArray");
        P(capturingLineGeometry, "ILineGeometry *");
        P(updateCapturingLineGeometry, "uint8");
        P(isCapturing, "uint8");
        P(isInvulnerable, "uint8");
        P(isFlying, "uint8");
        P(isOverObstacle, "uint8");
        P(playerCapturedState, "ePlayerCaptureState");
        P(pixelTravelled, "uint32");
        P(cursor, "ICursor *");
#undef P
        // Takes the full sizeof, so the bytes the compiler adds after the last member are part of
        // the described record too.
        addTailPadding(sizeof(tPlayerRecord));
    }
    void print() override {}
    void echo() override {}
    uint32_t getStructSize() override { return sizeof(tPlayerRecord); }
};

struct tHudRecord {
    // The tests below expect 2 after a win, 3 when the time has run out and 5 for the description
    // of a monster.
    uint8_t dialogType;
    int8_t visible;
    // The win test expects bonuses in slots 0 to 2 and the score in slot 3. For a cheater slots 2
    // and 3 hold uint32_t(-1).
    uint32_t stats[4];
    int32_t monsterType;
    bool allowStars;
};

class cHudDescription : public INativeStruct {
public:
    cHudDescription()
    {
        NATIVE_STRUCT_MEMBER(tHudRecord, dialogType, "uint8");
        NATIVE_STRUCT_MEMBER(tHudRecord, visible, "int8");
        NATIVE_STRUCT_MEMBER(tHudRecord, stats, "uint32[NUM_STAT_TYPES]");
        NATIVE_STRUCT_MEMBER(tHudRecord, monsterType, "eTarmol2MonsterTypes");
        NATIVE_STRUCT_MEMBER(tHudRecord, allowStars, "bool");
        addTailPadding(sizeof(tHudRecord));
    }
    void print() override {}
    void echo() override {}
    uint32_t getStructSize() override { return sizeof(tHudRecord); }
};

// A stand-in for a castle level object: a record with "active" and
// "canBeKilledByPowerup", answering "handlePlayerCapture" as told.
struct tEntityRecord {
    int8_t active;
    int8_t canBeKilledByPowerup;
    int8_t tainted;
    // The three int8 members fill three bytes. This fourth one puts answer at offset 4 without a
    // hidden gap, and it is described like any other member.
    char padding[1];
    // What the number means depends on the list the object is in. A level flag answering 0 is
    // taken and one answering -1 stays, while -1 from a capturable object refuses the whole
    // capture.
    int32_t answer;
    // Lets a test tell an object that was asked from one that was passed over, since both can
    // leave the same game state.
    int32_t nCaptureCalls;
};

class cEntityDescription : public INativeStruct {
public:
    cEntityDescription()
    {
        NATIVE_STRUCT_MEMBER(tEntityRecord, active, "int8");
        NATIVE_STRUCT_MEMBER(tEntityRecord, canBeKilledByPowerup, "int8");
        NATIVE_STRUCT_MEMBER(tEntityRecord, tainted, "int8");
        NATIVE_STRUCT_MEMBER(tEntityRecord, padding, "char[1]");
        NATIVE_STRUCT_MEMBER(tEntityRecord, answer, "int32");
        NATIVE_STRUCT_MEMBER(tEntityRecord, nCaptureCalls, "int32");
    }
    void print() override {}
    void echo() override {}
    uint32_t getStructSize() override { return sizeof(tEntityRecord); }
};

class cEntityScript : public cTarmol2Script {
public:
    cEntityScript() : cTarmol2Script("cEntityScript", "tEntityRecord") {}
    int32_t callFunction(IScriptEnvironment* env, const char* name, const char* text) override
    {
        (void)text;
        // The record is tested for null before anything touches it. Calls with another function
        // name get 0 and are not counted, so nCaptureCalls holds capture notifications alone.
        auto* r = static_cast<tEntityRecord*>(getRecord(env));
        if (!r || std::strcmp(name, "handlePlayerCapture") != 0) return 0;
        ++r->nCaptureCalls;
        return r->answer;
    }
};

// Does nothing but count its starts. getState reports STATE_NOT_PLAYING at all times, so the rules
// never find a sound still running, and plays rises with each start they ask for.
class cFakeSoundInstance : public tNodeState<ISoundInstance> {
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
    void play(const Vector3&) override { ++plays; }
    void play() override { ++plays; }
    void stop() override {}
    void pause(bool) override {}
    int32_t getState() override { return STATE_NOT_PLAYING; }
    uint16_t getVariableIndex(const char*) override { return 0; }
    void setVariableByName(const char*, float) override {}
    void setVariableByIndex(uint16_t, float) override {}
    int plays = 0;
};

// Records what the rules play and keeps the sound instances it hands out. Releasing one just adds
// to a counter; the objects live until the destructor, so a test can still read countdown->plays
// after the script has let go of the instance.
class cFakeSound : public cNullSound {
public:
    ~cFakeSound() override
    {
        for (auto* i : instances) delete i;
    }
    void setVolume(float volume, int32_t kind, const char*) override
    {
        // Music is the one volume that is remembered. The other kinds are dropped here and read
        // back as 1.
        if (kind == VOLUME_MUSIC) musicVolume = volume;
    }
    float getVolume(int32_t kind) override { return kind == VOLUME_MUSIC ? musicVolume : 1.0f; }
    void playSound(const char* cue) override { played.push_back(cue); }
    ISoundInstance* createSoundInstance(const char* cue) override
    {
        auto* instance = new cFakeSoundInstance();
        instances.push_back(instance);
        // The countdown instance is picked out by its cue name, so tests can count its starts
        // without searching the list. It stays null until the rules create one.
        if (std::strcmp(cue, "countdown") == 0) countdown = instance;
        return instance;
    }
    void releaseSoundInstance(ISoundInstance*) override { ++released; }
    void playMusic(const char* name, bool) override { music.push_back(name); }

    // Neither 0 nor 1, so a test can tell a volume put back after a fade from one merely set to
    // full.
    float musicVolume = 0.8f;
    std::vector<std::string> played, music;
    std::vector<cFakeSoundInstance*> instances;
    cFakeSoundInstance* countdown = nullptr;
    int released = 0;
};

// Replaces measured time by a fixed step, so that every pass lasts as long as the test says. Tests
// change step between passes to cross a pause at once or to creep up to a limit.
class cStepTimer : public cWin32KernelTimer {
public:
    float getDeltaSeconds() override { return step; }
    float step = 0.1f;
};

// The query is a free function and cannot reach the fixture, so its answer lives at file scope. It
// outlasts a single test, which is why the constructor resets it.
bool zombieMode = false;
bool queryZombieMode() { return zombieMode; }

// Sound is not registered here: a test that needs it sets the service itself before init, and the
// destructor clears it in any case. The pointers p, h and r lead into records held by the three
// environments and are valid as long as those are.
class Tarmol2GameScript : public testing::Test {
protected:
    Tarmol2GameScript()
    {
        createKernelContext();
        setKernelFactory(ClassID::SCRIPT_ENVIRONMENT, createScriptEnvironment);
        setKernelFactory(ClassID::CAPTURE_AREA, createCaptureArea);
        setKernelFactory(ClassID::GRAPH, createGraph);
        setKernelService(ClassID::NATIVE_STRUCT_CONTAINER, &structs);
        setKernelService(ClassID::SCRIPT_SYSTEM, &scripts);
        setKernelService(ClassID::KERNEL_TIMER, &timer);
        // The descriptions have to be registered before the environments below are made, because
        // each environment gets its record by one of these names.
        structs.registerStruct(new cTarmol2GameScriptNativeStructDescription(), cTarmol2GameScript::RECORD_NAME);
        structs.registerStruct(new cPlayerDescription(), "cTarmol2PlayerControlScriptNativeStruct");
        structs.registerStruct(new cHudDescription(), "cTarmol2HudScriptNativeStruct");
        structs.registerStruct(new cEntityDescription(), "tEntityRecord");
        zombieMode = false;
        cTarmol2GameScript::setZombieModeQuery(queryZombieMode);
        // A fixed seed makes the random choices the same in every run.
        krvSrand(1);

        player = makeEnvironment("cTarmol2PlayerControlScriptNativeStruct");
        hud = makeEnvironment("cTarmol2HudScriptNativeStruct");
        p = static_cast<tPlayerRecord*>(player->getParameter("cTarmol2PlayerControlScriptNativeStruct"));
        h = static_cast<tHudRecord*>(hud->getParameter("cTarmol2HudScriptNativeStruct"));
        p->life = 3;

        env = script.createEnvironment();
        r = static_cast<tRecord*>(env->getParameter(cTarmol2GameScript::RECORD_NAME));
        // The rules reach player and HUD through these two environments, so they are linked before
        // any rule runs.
        r->playerControlScriptEnvironment = player;
        r->hudScriptEnvironment = hud;
        r->profile = &profile;
        // The field is 1252 - 28 = 1224 wide and 772 - 96 = 676 high, an area of 827424. The
        // expected shares and scores below rest on these four numbers.
        r->gameAreaMin[0] = 28;
        r->gameAreaMin[1] = 96;
        r->gameAreaMax[0] = 1252;
        r->gameAreaMax[1] = 772;
        r->levelTime = 100.0f;
        r->currTerritory = 17;
    }
    ~Tarmol2GameScript() override
    {
        // Has to come before exit, while the record still points at the vector's storage.
        detachEntities();
        // Tests that call exit themselves reset the flag, so that the script does not leave the
        // same environment twice.
        if (initialised)
            script.exit(env);
        else
            script.releaseMovingTexts(r); // the gains a test scores start moving texts
        script.destroyEnvironment(env);
        for (cScriptComponent* c : entities) delete c;
        // p points into the player environment's record, so the line is freed before that
        // environment is released.
        std::free(p->capturingLinePointArray.data);
        releaseKernelObject(player);
        releaseKernelObject(hud);
        cTarmol2GameScript::setZombieModeQuery(nullptr);
        // These services point at members of the fixture, which are destroyed after this body.
        // They are cleared while the kernel context still exists.
        setKernelService(ClassID::SOUND, nullptr);
        setKernelService(ClassID::KERNEL_TIMER, nullptr);
        setKernelService(ClassID::SCRIPT_SYSTEM, nullptr);
        setKernelService(ClassID::NATIVE_STRUCT_CONTAINER, nullptr);
        destroyKernelContext();
    }

    // Makes an environment around one registered record. The caller owns the result and gives it
    // back with releaseKernelObject.
    IScriptEnvironment* makeEnvironment(const char* structName)
    {
        auto* e = createKernelObject<IScriptEnvironment>(ClassID::SCRIPT_ENVIRONMENT);
        e->addParameter(SCRIPT_PARAMETER_NATIVE_STRUCT, structName);
        return e;
    }
    void init()
    {
        script.init(env);
        initialised = true;
    }
    // A level object in the capturable registry answering handlePlayerCapture.
    tEntityRecord* addEntity(int32_t answer, int8_t active = 1, int8_t killable = 0)
    {
        auto* c = new cScriptComponent();
        // The resource brings the script and its record, so it is set before the environment is
        // asked for that record.
        c->setResource(&entityResource);
        entities.push_back(c);
        auto* e = static_cast<tEntityRecord*>(c->getEnvironment()->getParameter("tEntityRecord"));
        e->answer = answer;
        e->active = active;
        e->canBeKilledByPowerup = killable;
        registry.push_back(c);
        // Written again on each call, because push_back may move the vector's storage and leave
        // the old pointer dangling.
        r->capturableEntityScriptComponents = registry.data();
        r->nCapturableEntityScriptComponents = uint32_t(registry.size());
        return e;
    }
    // The player's closed line: from the edge at (x0, minY) up to y and across to (x1, minY).
    void drawLine(float x0, float x1, float y)
    {
        IScript::tArray& line = p->capturingLinePointArray;
        // Frees the line drawn before, so a test may draw more than once. On the first call the
        // pointer is null, which free accepts.
        std::free(line.data);
        // Vector4 needs 16-byte alignment. Memory from aligned_alloc is returned with plain free,
        // as done above and in the destructor.
        auto* v = static_cast<Vector4*>(std::aligned_alloc(16, sizeof(Vector4) * 4));
        v[0] = Vector4(x0, 96, 60, 0);
        v[1] = Vector4(x0, y, 60, 0);
        v[2] = Vector4(x1, y, 60, 0);
        v[3] = Vector4(x1, 96, 60, 0); // the live end at index count
        line.data = v;
        // Three points are counted but four are stored, so capacity must be 4 for the last one to
        // be inside the array. drawLine(100, 300, 400) encloses 200 x 304 = 60800 units, from the
        // lower edge at 96 up to 400.
        line.count = 3;
        line.capacity = 4;
        line.elementSize = sizeof(Vector4);
    }
    void detachEntities()
    {
        // The registry belongs to the fixture; exit would free it.
        r->capturableEntityScriptComponents = nullptr;
        r->nCapturableEntityScriptComponents = 0;
    }

    cNativeStructContainer structs;
    cScriptSystem scripts;
    cStepTimer timer;
    cFakeSound sound;
    cTarmol2GameScript script;
    tTarmol2ScriptResource<cEntityScript> entityResource;
    std::vector<cScriptComponent*> entities;
    // The storage behind r->capturableEntityScriptComponents. The components themselves are owned
    // by entities, so clearing this vector deletes none of them.
    std::vector<IScriptComponent*> registry;
    cFakeProfile profile;
    IScriptEnvironment* player = nullptr;
    IScriptEnvironment* hud = nullptr;
    IScriptEnvironment* env = nullptr;
    tPlayerRecord* p = nullptr;
    tHudRecord* h = nullptr;
    tRecord* r = nullptr;
    bool initialised = false;
};

} // namespace

TEST_F(Tarmol2GameScript, SkeletonRunsAfterTheTimerAndAnswersNothingElse)
{
    EXPECT_EQ(script.getNumBlockers(), 1u);
    EXPECT_EQ(script.getBlocker(0), SCRIPT_DEPENDENCY_TIMER);
    EXPECT_EQ(script.getNumDependents(), 0u);
    EXPECT_FALSE(script.isDisabled());
    {
        LogScope log;
        // Index 1 is one past the single blocker. The call is expected to report the failed
        // condition in the log and to return.
        script.getBlocker(1);
        EXPECT_TRUE(log->contains("index < nBlockers"));
    }
    r->levelTime = 42.0f;
    // An unknown name must give 0 even when its text holds numbers that could be read, and the
    // record must keep its values.
    EXPECT_EQ(script.callFunction(env, "noSuchFunction", "1.0, 2.0"), 0);
    EXPECT_FLOAT_EQ(r->levelTime, 42.0f);
}

TEST_F(Tarmol2GameScript, EachEnvironmentHoldsItsOwnZeroedRecordFoundByMemberName)
{
    IScriptEnvironment* other = script.createEnvironment();
    auto* second = static_cast<tRecord*>(other->getParameter(cTarmol2GameScript::RECORD_NAME));
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, r);
    // Everything but the achievement queue's set-up is zero.
    EXPECT_EQ(second->unlockedAchievementQueue.capacity, NUM_TARMOL2_ACHIEVEMENTS);
    EXPECT_EQ(second->unlockedAchievementQueue.elementSize, 1u);
    EXPECT_EQ(second->unlockedAchievementQueue.count, 0u);
    tRecord zero;
    // memcmp also looks at the padding between members, so the record is zeroed byte by byte with
    // memset. The queue is copied over next, because its capacity, element size and data are set
    // up at creation.
    std::memset(&zero, 0, sizeof(zero));
    zero.unlockedAchievementQueue = second->unlockedAchievementQueue;
    EXPECT_EQ(std::memcmp(&zero, second, sizeof(zero)), 0);

    // Members sit where the record has them, and a write by name touches one record only.
    EXPECT_EQ(static_cast<char*>(other->getParameter("levelTime")), reinterpret_cast<char*>(&second->levelTime));
    EXPECT_EQ(static_cast<char*>(other->getParameter("dangerousObjectPositions")),
              reinterpret_cast<char*>(&second->dangerousObjectPositions));
    EXPECT_EQ(other->getParameterSize("magicPowderObjects"), sizeof(second->magicPowderObjects));
    EXPECT_EQ(other->getParameterType("unlockedAchievementQueue"), SCRIPT_PARAMETER_ARRAY);
    // Writes through the second environment and checks both records, since two environments of one
    // script must not share state.
    other->setFloat("levelTime", 7.0f);
    EXPECT_FLOAT_EQ(second->levelTime, 7.0f);
    EXPECT_FLOAT_EQ(r->levelTime, 100.0f);
    script.destroyEnvironment(other);

    // The casual record is four bytes of padding.
    cTarmol2GameScriptCasualNativeStructDescription casual;
    EXPECT_EQ(casual.getStructSize(), 4u);
    EXPECT_EQ(casual.getNMember(), 1);
}

TEST_F(Tarmol2GameScript, InitSetsUpTheShippedGameAreaAndStartsOnTheFadeIn)
{
    setKernelService(ClassID::SOUND, &sound);
    // The profile is filled before init, which reads the difficulty and both scores from it.
    profile.difficulty = 2;
    profile.totalScore = 5000;
    profile.bestScore = 1200;
    init();
    EXPECT_FLOAT_EQ(r->totalLevelAreaSize, 827424.0f);
    ASSERT_NE(r->captureArea, nullptr);
    // Four corners and the first one repeated, as the edge is a closed outline.
    EXPECT_EQ(r->captureArea->getNLevelEdgePoint(), 5u);
    EXPECT_EQ(r->difficulty, 2);
    EXPECT_FLOAT_EQ(r->levelTimeRemaining, 100.0f);
    // FLT_MAX stands for no flash running.
    EXPECT_EQ(r->whiteFlashTimer, FLT_MAX);
    EXPECT_TRUE(r->dragonsHarmed);  // no dragons in the level
    EXPECT_TRUE(r->catapultsUsed);  // no catapults either
    // The best score of this level is taken out of the total: 5000 - 1200 = 3800. Otherwise
    // playing a level again would count its old score as well.
    EXPECT_EQ(p->totalScoreOnLevelStart, 3800u);
    EXPECT_TRUE(h->allowStars); // territory 17 is a classic level
    // isGlobalFadeInFinished is still 0 in this record, so the level waits and stays paused. The
    // second environment below sets it before init and runs at once.
    EXPECT_EQ(r->levelStartState, LEVEL_START_WAITING);
    EXPECT_EQ(r->paused, 1);
    // powerup.ini is absent here: the defaults hold.
    EXPECT_EQ(r->powerupFrames, 31);
    EXPECT_FLOAT_EQ(r->powerupPopTime, 10.0f);
    EXPECT_FLOAT_EQ(r->powerupRadius, 8.0f);
    EXPECT_FLOAT_EQ(r->originalMusicVolume, 0.8f);
    ASSERT_EQ(sound.music.size(), 1u);

    // The next level plays the land's other track.
    IScriptEnvironment* nextEnv = script.createEnvironment();
    auto* next = static_cast<tRecord*>(nextEnv->getParameter(cTarmol2GameScript::RECORD_NAME));
    next->isGlobalFadeInFinished = 1;
    next->currTerritory = 17;
    script.init(nextEnv);
    ASSERT_EQ(sound.music.size(), 2u);
    // Only the change of track is fixed. Which of the two comes first is left open, so the names
    // are checked in either order.
    EXPECT_NE(sound.music[0], sound.music[1]);
    EXPECT_TRUE(sound.music[0] == "music/Greemland1" || sound.music[0] == "music/Greemland2");
    EXPECT_TRUE(sound.music[1] == "music/Greemland1" || sound.music[1] == "music/Greemland2");
    // With the fade-in already over the level runs at once.
    EXPECT_EQ(next->levelStartState, LEVEL_START_RUNNING);
    EXPECT_EQ(next->paused, 0);
    // The destructor looks after env alone, so this second environment is left and destroyed here.
    script.exit(nextEnv);
    script.destroyEnvironment(nextEnv);
}

TEST_F(Tarmol2GameScript, ScoreIsScaledByDifficultyAndRoundedHalvesAway)
{
    struct tCase {
        uint8_t difficulty;
        // The factors are 1, 1.5, 2 and 3 for difficulties 0 to 3. The row with 3 points decides
        // the rounding: 3 x 1.5 = 4.5 must give 5, where rounding halves to even would give 4.
        uint32_t points, expected;
    } cases[] = {
        {2, 1000, 2000}, // a tenth of the map at Hard
        {1, 1, 2},       // 1.5 rounds away from zero
        {1, 3, 5},       // 4.5 as well
        {3, 7, 21},
        {0, 9, 9},
    };
    for (const tCase& c : cases) {
        r->difficulty = c.difficulty;
        // Cleared for each row so that the score can be compared with that row's gain alone.
        p->score = 0;
        EXPECT_EQ(script.addScore(r, c.points), c.expected);
        EXPECT_EQ(p->score, c.expected);
        EXPECT_FLOAT_EQ(r->scoreStampFlashTimer, 0.5f);
    }
}

TEST_F(Tarmol2GameScript, AGainGivesAtMostOneLifeHoweverManyThresholdsItCrosses)
{
    r->difficulty = 0;
    // Lives depend on the total, this start value plus the level's score. 95000 + 110000 = 205000
    // passes two thresholds in one gain and still gives one life.
    p->totalScoreOnLevelStart = 95000;
    p->life = 2;
    script.addScore(r, 110000); // crosses 100000 and 200000
    EXPECT_EQ(p->life, 3u);
    EXPECT_FLOAT_EQ(r->extraLifeTextTime, 5.0f);
    script.addScore(r, 1); // crosses nothing
    EXPECT_EQ(p->life, 3u);
    // 205001 + 94999 = 300000, so reaching a threshold exactly is enough.
    script.addScore(r, 94999); // reaches 300000 exactly
    EXPECT_EQ(p->life, 4u);
    // The tutorial gives no lives.
    IScriptEnvironment* tutorial = makeEnvironment("tEntityRecord");
    // An environment of any kind will do, since its presence alone marks the tutorial. The next
    // gain lifts the total from 300000 to 600000 and would give a life outside it.
    r->tutorialScriptEnvironment = tutorial;
    script.addScore(r, 300000);
    EXPECT_EQ(p->life, 4u);
    // The record lets go of the environment before it is released, so no rule can reach it
    // afterwards.
    r->tutorialScriptEnvironment = nullptr;
    releaseKernelObject(tutorial);
}

TEST_F(Tarmol2GameScript, ACaptureScoresItsShareAndTellsTheFlags)
{
    setKernelService(ClassID::SOUND, &sound);
    r->isGlobalFadeInFinished = 1;
    init();
    // Set after init, because init copies the profile's difficulty over whatever the record held.
    r->difficulty = 2;
    tEntityRecord* standing = addEntity(0);
    // A strip across the bottom: 1224 x 67.6 is a tenth of the field.
    drawLine(28, 1252, 96 + 67.6f);
    script.stepCapture(r, env);
    EXPECT_NEAR(r->capturedLevelAreaSize, 82742.4f, 1.0f);
    // A tenth of the field is worth 1000 points, doubled at difficulty 2.
    EXPECT_EQ(p->score, 2000u);
    EXPECT_EQ(standing->nCaptureCalls, 1);
    // 82742 / 1500 is about 55.2, and the fraction is dropped.
    EXPECT_EQ(r->nMagicPowders, 55u); // 82742 / 1500
    EXPECT_EQ(r->isMagicPowderFinished, 0);
    EXPECT_GE(r->whiteFlashTimer, 0.0f); // flashing since the capture
    EXPECT_LT(r->whiteFlashTimer, 0.5f);
    EXPECT_NE(std::find(sound.played.begin(), sound.played.end(), "player_capture"), sound.played.end());
    EXPECT_NEAR(r->lastCapturedAreaMin[1], 96.0f, 0.01f);
    EXPECT_NEAR(r->lastCapturedAreaMax[1], 163.6f, 0.01f);
}

TEST_F(Tarmol2GameScript, ARefusedCaptureRestoresTheEdgeAndScoresNothing)
{
    r->isGlobalFadeInFinished = 1;
    init();
    // The order in the registry is the point of this test: one object before the refusing one and
    // one behind it. The first has been told when the refusal comes, and the last must not be told
    // at all.
    tEntityRecord* first = addEntity(1);
    tEntityRecord* refusing = addEntity(-1);
    tEntityRecord* after = addEntity(1);
    drawLine(100, 300, 400);
    // Asks for the capture through the state the player would set, so that step takes the whole
    // path and writes the state back.
    p->playerCapturedState = 1;
    script.step(env);
    EXPECT_EQ(p->playerCapturedState, 2);
    EXPECT_EQ(first->nCaptureCalls, 1); // told already; not told of the restore
    EXPECT_EQ(refusing->nCaptureCalls, 1);
    EXPECT_EQ(after->nCaptureCalls, 0);
    EXPECT_FLOAT_EQ(r->capturedLevelAreaSize, 0.0f);
    EXPECT_EQ(p->score, 0u);
    // Five points and the full area show that the cut was undone, not just left unscored.
    EXPECT_EQ(r->captureArea->getNLevelEdgePoint(), 5u);
    EXPECT_FLOAT_EQ(polygonArea(5, r->captureArea->getLevelEdgePoints()), 827424.0f);
    EXPECT_GE(r->whiteFlashTimer, 0.0f); // the refused area flashes
    EXPECT_LT(r->whiteFlashTimer, 1.0f);
}

TEST_F(Tarmol2GameScript, LevelFlagsCountDownAndTowersBlockTheWin)
{
    r->isGlobalFadeInFinished = 1;
    init();
    registry.clear();
    std::vector<IScriptComponent*> flags;
    tEntityRecord* kept = addEntity(-1);
    tEntityRecord* taken = addEntity(0);
    // addEntity is used here just to build the two components. Their pointers move to the flag
    // list and the registry is emptied, so each object is asked as a flag and not a second time as
    // a capturable object.
    flags.assign(registry.begin(), registry.end());
    detachEntities();
    registry.clear();
    // Allocated with malloc and handed over to the record. The fixture frees nothing of it, unlike
    // the registry, which it takes back before exit.
    r->levelFlagScriptComponents = static_cast<IScriptComponent**>(std::malloc(sizeof(IScriptComponent*) * 2));
    r->levelFlagScriptComponents[0] = flags[0];
    r->levelFlagScriptComponents[1] = flags[1];
    r->nLevelFlag = 2;
    r->numActiveTowers = 1;
    drawLine(100, 300, 400);
    p->playerCapturedState = 1;
    script.step(env);
    EXPECT_EQ(r->numRemainingLevelFlags, 1u);
    // A taken flag leaves a null slot and the array is not closed up, so code walking the list has
    // to skip empty entries.
    EXPECT_EQ(r->levelFlagScriptComponents[1], nullptr);
    EXPECT_EQ(kept->nCaptureCalls, 1);
    EXPECT_EQ(taken->nCaptureCalls, 1);
    // One flag stands and a tower too: still playing.
    EXPECT_EQ(r->playerWinPostCaptureState, tRecord::POSTCAPTURE_PLAYING);
    // Without flags, the last tower falling wins at once.
    r->numRemainingLevelFlags = 0;
    // The win needs both counts at zero. The first pass that finds them so starts the waiting
    // stage and pauses the level, without any further capture.
    r->numActiveTowers = 0;
    script.step(env);
    EXPECT_EQ(r->playerWinPostCaptureState, tRecord::POSTCAPTURE_WAITING);
    EXPECT_EQ(r->paused, 1);
}

TEST_F(Tarmol2GameScript, APowerUpJustOutsideTheCaptureButWithinTheRadiusIsTaken)
{
    r->isGlobalFadeInFinished = 1;
    init();
    // Only type 1 is unlocked on a fresh campaign profile.
    r->currTerritory = 0;
    // The mask from init belongs to territory 17, so it is worked out again for the campaign. With
    // a single bit set, the random choice at pick-up can give type 1 and nothing else.
    script.updateUnlockedPowerups(r);
    ASSERT_EQ(r->powerupMask, 1);
    // 5 units above the line's top edge at 400 is within the default radius of 8. The power-up at
    // (600, 600) is out of reach in both directions.
    script.spawnPowerup(r, Vector4(200, 405, 39.3f, 0)); // 5 above the line's top at 400
    script.spawnPowerup(r, Vector4(600, 600, 39.3f, 0)); // far away
    EXPECT_FLOAT_EQ(r->powerupTimeLeft[0], 20.0f);
    drawLine(100, 300, 400);
    p->playerCapturedState = 1;
    r->difficulty = 0;
    script.step(env);
    // A waiting power-up has type 0 and gets its type on being taken. The same time field then
    // changes meaning, from the 20 s it waits to the 10 s its effect lasts.
    EXPECT_EQ(r->powerupTypes[0], 1);
    EXPECT_GT(r->powerupTimeLeft[0], 9.0f); // the effect's 10 s, less this pass
    EXPECT_EQ(r->powerupTypes[1], 0);       // still waiting
    EXPECT_FLOAT_EQ(p->speed, 180.0f);
    EXPECT_GT(p->score, 1000u); // the pick-up's 1000 and the capture
}

TEST_F(Tarmol2GameScript, UnlockedPowerUpsFollowTheProfileModeAndDifficulty)
{
    struct tCase {
        uint8_t territory, difficulty;
        bool zombie, allCompleted;
        // Type n has bit n - 1. 0x1BF is 0x1FF without bit 6, the extra time of type 7, and 0x1AF
        // lacks bit 4 as well, the tower stop of type 5.
        int16_t mask;
    } cases[] = {
        {0, 1, false, false, 0x001},  // campaign, nothing completed: type 1 only
        {0, 1, false, true, 0x1FF},   // campaign, every land completed
        {0, 0, false, true, 0x1BF},   // no extra time at Easy
        {20, 1, false, false, 0x1FF}, // classic levels offer everything
        {20, 1, true, false, 0x1AF},  // zombie mode: no tower stop, no extra time
    };
    for (const tCase& c : cases) {
        r->currTerritory = c.territory;
        r->difficulty = c.difficulty;
        zombieMode = c.zombie;
        // Written for every row, so that a row with all lands completed leaves nothing behind for
        // the next one.
        for (bool& done : profile.completed) done = c.allCompleted;
        script.updateUnlockedPowerups(r);
        EXPECT_EQ(r->powerupMask, c.mask) << int(c.territory) << " " << int(c.difficulty);
        EXPECT_EQ(r->numUnlockedPowerups, __builtin_popcount(uint16_t(c.mask)));
    }
}

TEST_F(Tarmol2GameScript, PickUpEffectsAndTheEnemyRemoval)
{
    setKernelService(ClassID::SOUND, &sound);
    // Only type 3 (remove an enemy) unlocked.
    r->powerupMask = 1 << 2;
    r->numUnlockedPowerups = 1;
    // The immune object is put first, so the rule has to pass over it and find the second one, not
    // just take the first active object.
    tEntityRecord* immune = addEntity(0, 1, 0);
    tEntityRecord* killable = addEntity(0, 1, 1);
    script.pickUpPowerup(r, env, 0);
    EXPECT_EQ(r->powerupTypes[0], 3);
    EXPECT_FLOAT_EQ(r->powerupTimeLeft[0], 5.0f);
    EXPECT_EQ(immune->active, 1);
    EXPECT_EQ(killable->active, 0);
    EXPECT_EQ(p->score, 1000u);
    EXPECT_EQ(sound.played.back(), "powerup_3");
    // Nothing killable left: only score and sound, and the second gain in a row starts a combo.
    script.pickUpPowerup(r, env, 1);
    EXPECT_EQ(immune->active, 1);
    // The first 1000, then another 1000 for the second pick-up and 1000 more for the combo. The
    // record's difficulty is still 0 here, so nothing is scaled.
    EXPECT_EQ(p->score, 1000u + 1000u + 1000u);

    // Extra life and extra time.
    r->powerupMask = 1 << 1;
    script.pickUpPowerup(r, env, 2);
    EXPECT_EQ(p->life, 4u);
    r->powerupMask = 1 << 6;
    r->levelTimeRemaining = 10.0f;
    // 10 s left plus 60 s from the power-up gives 70.
    script.pickUpPowerup(r, env, 3);
    EXPECT_FLOAT_EQ(r->levelTimeRemaining, 70.0f);
}

TEST_F(Tarmol2GameScript, TimeStopFreezesTheWaitingPowerUps)
{
    r->isGlobalFadeInFinished = 1;
    init();
    r->paused = 0;
    // Puts the next spawn far off, so that no further power-up appears during the passes. The
    // value is set again after the spawn to give the comparison below a known start.
    r->powerupPopTime = 1000.0f;
    script.spawnPowerup(r, Vector4(500, 500, 39.3f, 0));
    r->powerupPopTime = 1000.0f;
    r->powerupTypes[1] = 4; // an active time stop
    r->powerupTimeLeft[1] = 8.0f;
    timer.step = 1.0f;
    // Five passes of 1 s take the time stop from 8 to 3, while the waiting power-up keeps its 20
    // s.
    for (int i = 0; i < 5; ++i) script.stepPowerups(r);
    EXPECT_FLOAT_EQ(r->powerupTimeLeft[0], 20.0f);
    EXPECT_FLOAT_EQ(r->powerupTimeLeft[1], 3.0f);
    EXPECT_EQ(r->timeStopped, 1);
    EXPECT_FLOAT_EQ(r->powerupPopTime, 1000.0f);
    // Four more passes use up the last 3 s, and from then on the waiting power-up ages again.
    for (int i = 0; i < 4; ++i) script.stepPowerups(r);
    EXPECT_EQ(r->timeStopped, 0); // run out
    EXPECT_LT(r->powerupTimeLeft[0], 20.0f);
}

TEST_F(Tarmol2GameScript, TheClockEndsTheLevelOnlyAboveEasy)
{
    setKernelService(ClassID::SOUND, &sound);
    r->isGlobalFadeInFinished = 1;
    init();
    timer.step = 0.1f;
    r->difficulty = 0;
    r->levelTimeRemaining = 0.05f;
    // One second against 0.05 s left: the clock runs out, yet at difficulty 0 no dialog opens and
    // nothing pauses.
    script.stepLevelTime(r, 1.0f);
    EXPECT_EQ(h->visible, 0);
    EXPECT_EQ(r->paused, 0);

    r->difficulty = 1;
    r->levelTimeRemaining = 20.0f;
    int turns = 0;
    for (int i = 0; i < 100; ++i) { // ten seconds in tenths
        script.stepLevelTime(r, 0.1f);
        // Read after each pass, because the countdown instance does not exist until the rules
        // create it.
        turns = sound.countdown ? sound.countdown->plays : 0;
    }
    // About one start per second is expected over the ten seconds. Adding 0.1 a hundred times is
    // not exact in float, so one more or one less is allowed.
    EXPECT_GE(turns, 9);
    EXPECT_LE(turns, 11);
    EXPECT_LT(sound.musicVolume, 0.8f * 0.01f); // faded out over 4 s
    r->levelTimeRemaining = 0.05f;
    script.stepLevelTime(r, 0.1f);
    // The clock is held at exactly 0 although the pass was longer than the time left. The music
    // volume returns to 0.8, or the losing tune would play at the faded level.
    EXPECT_FLOAT_EQ(r->levelTimeRemaining, 0.0f);
    EXPECT_EQ(h->visible, 1);
    EXPECT_EQ(h->dialogType, 3);
    EXPECT_EQ(sound.music.back(), "music/lose");
    EXPECT_FLOAT_EQ(sound.musicVolume, 0.8f);
}

// The sample castle levels name no "levelTime": above easy such a level
// runs without a limit instead of being lost at its first pass.
TEST_F(Tarmol2GameScript, ALevelWithoutATimeLimitIsNotLostAboveEasy)
{
    setKernelService(ClassID::SOUND, &sound);
    // 0 means that no limit was given. Thirty passes of 0.1 s then take the clock to about -3 with
    // no loss, no flashing and no countdown.
    r->levelTime = 0.0f;
    r->isGlobalFadeInFinished = 1;
    init();
    r->difficulty = 2;
    for (int i = 0; i < 30; ++i) script.stepLevelTime(r, 0.1f);
    EXPECT_EQ(r->paused, 0);
    EXPECT_EQ(h->visible, 0);
    EXPECT_FLOAT_EQ(r->timeFlashTime, 0.0f);
    EXPECT_EQ(sound.countdown ? sound.countdown->plays : 0, 0);
    EXPECT_LT(r->levelTimeRemaining, -2.9f) << "the clock counts the time played";
}

TEST_F(Tarmol2GameScript, TheWinSequenceCapturesTheRestAndPaysTheBonuses)
{
    struct tCase {
        int8_t cheater, lostALife;
        uint8_t difficulty, castle;
        uint32_t life;
        // At Normal the last castle lifts the lives to at least 4, while 7 lives at Easy stay 7.
        // The last row expects 0, the value set before the sequence, so nothing is stored there.
        uint32_t expectedLives;
    } cases[] = {
        {0, 0, 1, 2, 1, 4}, // last castle at Normal: at least 4 lives
        {0, 1, 0, 2, 7, 7}, // more lives than the minimum are kept
        {1, 0, 2, 0, 1, 0}, // a cheater forfeits; not the last castle
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(int(c.cheater) * 100 + c.lostALife * 10 + c.difficulty);
        IScriptEnvironment* e = script.createEnvironment();
        auto* w = static_cast<tRecord*>(e->getParameter(cTarmol2GameScript::RECORD_NAME));
        // The struct copy below also copies the queue's data pointer. Saving this record's own
        // queue and putting it back keeps the two records from sharing one buffer and losing the
        // other.
        const IScript::tArray queue = w->unlockedAchievementQueue;
        *w = *r;
        w->unlockedAchievementQueue = queue;
        // The profile is shared by all rows, so what the sequence reads or changes in it is set
        // anew. This happens before init, which reads the difficulty and best score.
        profile.difficulty = c.difficulty;
        profile.bestScore = 10;
        profile.lives = 0;
        profile.perfectCalls = 0;
        for (bool& done : profile.completed) done = false;
        w->isGlobalFadeInFinished = 1;
        w->currTerritory = 4;
        w->currCastle = c.castle;
        script.init(e);
        w->isCheater = c.cheater;
        w->playerHasLostALife = c.lostALife;
        w->capturedLevelAreaSize = 0.5f * w->totalLevelAreaSize;
        w->levelTimeRemaining = 50.0f; // of 100
        p->life = c.life;
        p->score = 100;
        *h = tHudRecord{};

        script.playerWin(w);
        EXPECT_EQ(w->playerWinPostCaptureState, tRecord::POSTCAPTURE_WAITING);
        // A step of 1 s is longer than the 0.8 s pause, so a single pass ends it and the next one
        // captures the rest.
        timer.step = 1.0f;
        script.playerWin(w); // the 0.8 s pause runs out
        script.playerWin(w); // the rest is captured
        EXPECT_EQ(w->playerWinPostCaptureState, tRecord::POSTCAPTURE_CAPTURING);
        EXPECT_EQ(w->isMagicPowderFinished, 0);
        w->magicPowderTimer = 0.0f;
        // Without sparkle objects there is nothing to run this down, so the test marks it finished
        // by hand. The sequence does not go on to the bonuses before that.
        w->isMagicPowderFinished = 1; // no sparkle objects in this level
        script.playerWin(w);
        EXPECT_EQ(w->playerWinPostCaptureState, tRecord::POSTCAPTURE_FINISHED);
        EXPECT_EQ(h->visible, 1);
        EXPECT_EQ(h->dialogType, 2);
        const float factor = c.difficulty == 1 ? 1.5f : c.difficulty == 2 ? 2.0f : 1.0f;
        // At factor 1.5 the three bonuses are 1650, 3750 and 3000. The third is paid only when no
        // life was lost.
        EXPECT_EQ(h->stats[0], uint32_t(roundToNearest(1100 * factor))); // 5000 x 0.22
        EXPECT_EQ(h->stats[1], uint32_t(roundToNearest(2500 * factor)));
        if (c.cheater) {
            // The largest uint32 marks a slot without a value, which keeps it apart from a bonus
            // of 0 in the row with a lost life.
            EXPECT_EQ(h->stats[2], uint32_t(-1));
            EXPECT_EQ(h->stats[3], uint32_t(-1));
            EXPECT_EQ(p->score, 0u);
            EXPECT_EQ(profile.bestScore, 10u); // the best score stays
        } else {
            EXPECT_EQ(h->stats[2], c.lostALife ? 0u : uint32_t(roundToNearest(2000 * factor)));
            EXPECT_EQ(h->stats[3], p->score);
            EXPECT_EQ(profile.bestScore, p->score);
            EXPECT_EQ(profile.perfectCalls, c.lostALife ? 0 : 1);
        }
        EXPECT_EQ(profile.lives, c.expectedLives);
        script.exit(e);
        script.destroyEnvironment(e);
    }
}

TEST_F(Tarmol2GameScript, MonsterDescriptionsByLandAndCastle)
{
    struct tCase {
        uint8_t t, c;
        bool zombie;
        // -1 means that there is nothing to show.
        int32_t type;
    } cases[] = {
        {0, 0, true, 17}, {4, 0, true, -1}, {0, 2, false, 0},  {3, 0, false, 13},
        {3, 1, false, -1}, {7, 1, false, 5}, {11, 1, false, 6}, {12, 0, false, -1},
    };
    for (const tCase& c : cases) EXPECT_EQ(cTarmol2GameScript::chooseMonsterType(&profile, c.t, c.c, c.zombie), c.type);
    // The same call for land 3 and castle 0 gave 13 in the table above, so the change to -1 comes
    // from land 9 being completed.
    profile.completed[9] = true; // the tower monster was shown in the other land
    EXPECT_EQ(cTarmol2GameScript::chooseMonsterType(&profile, 3, 0, false), -1);
}

TEST_F(Tarmol2GameScript, ALevelStartFadesInThenShowsTheMonster)
{
    r->currTerritory = 1;
    init();
    timer.step = 0.25f;
    // One pass before the fade-in is over must not move the start on, however long the step is.
    script.step(env);
    EXPECT_EQ(r->levelStartState, LEVEL_START_WAITING);
    r->isGlobalFadeInFinished = 1;
    // At most eight passes of 0.25 s, so a start that never finishes fails the next check and does
    // not hang the test.
    for (int i = 0; i < 8 && r->levelStartState != LEVEL_START_RUNNING; ++i) script.step(env);
    EXPECT_EQ(r->levelStartState, LEVEL_START_RUNNING);
    EXPECT_EQ(h->dialogType, 5);
    EXPECT_EQ(h->monsterType, 1);
    // The start is over, but the game stays paused while the monster dialog is open.
    EXPECT_EQ(r->paused, 1);
    script.step(env);
    EXPECT_FLOAT_EQ(r->levelObjectsFadeTotalTime, 0.0f);
}

TEST_F(Tarmol2GameScript, OnlyClosedTerrainGraphsAreKept)
{
    cLevel level;
    // Builds a chain of n nodes, 10 apart in x and swinging between 0 and 10 in y. The extra link
    // from the last node to the first is what separates a valid outline from an ignored one.
    auto ring = [&](const char* name, uint32_t n, bool closed) {
        IGraph* g = level.createGraph(name);
        for (uint32_t i = 0; i < n; ++i) g->addNode(Vector4(float(i * 10), float(i % 2) * 10, 0, 0));
        for (uint32_t i = 0; i + 1 < n; ++i) g->linkNodes(i, i + 1);
        if (closed) g->linkNodes(n - 1, 0);
    };
    ring("graph.wall.1", 4, true);
    ring("graph.wall.2", 3, false); // open: ignored
    ring("graph.water.1", 5, true);
    ring("graph.wall.3", 3, true);
    r->level = &level;
    LogScope log;
    Vector4** points = nullptr;
    uint32_t* counts = nullptr;
    // Starts at a wrong value, so the 2 checked below must have been written by the call.
    uint32_t n = 99;
    cTarmol2GameScript::getPointsFromLevelGraphs(r, "graph.wall.", &points, &counts, &n);
    ASSERT_EQ(n, 2u);
    EXPECT_EQ(counts[0], 4u);
    // The three points belong to graph.wall.3. The open graph leaves no gap in the lists, so an
    // index here is not the number in the graph's name.
    EXPECT_EQ(counts[1], 3u);
    EXPECT_FLOAT_EQ(points[0][2].x, 20.0f);
    EXPECT_TRUE(log->contains("Graph <graph.wall.2> is not valid. Graph has been ignored."));
    cTarmol2GameScript::freeGraphPoints(&points, &counts, &n);
    EXPECT_EQ(points, nullptr);
    // The level is a local object, so the record must drop its pointer before the fixture's
    // destructor uses the script again.
    r->level = nullptr;
    for (const char* name : {"graph.wall.1", "graph.wall.2", "graph.water.1", "graph.wall.3"}) level.removeGraph(name);
}

TEST_F(Tarmol2GameScript, InitOnALevelWithoutTheCommonModelsGoesOnWithoutThem)
{
    cLevel level;
    cLevel hudLevel;
    r->level = &level;
    r->hudLevel = &hudLevel;
    r->isGlobalFadeInFinished = 1;
    {
        LogScope log;
        init();
    }
    EXPECT_EQ(r->powerupObjs[0], nullptr);
    EXPECT_EQ(r->magicPowderObjects[99], nullptr);
    EXPECT_EQ(r->extraLifeTextObjs[0], nullptr);
    EXPECT_EQ(r->achievementUnlockedObjects[0], nullptr);
    EXPECT_EQ(r->nLevelFlag, 0u);
    EXPECT_EQ(r->nWalls, 0u);
    EXPECT_FLOAT_EQ(r->showAchievementTimeLeft, 5.0f);
    // A pass with nothing loaded still runs every rule.
    script.step(env);
    EXPECT_EQ(r->levelStartState, LEVEL_START_RUNNING);
    // Left here and not in the destructor, because both levels end with this test while the record
    // still points at them. Clearing the flag keeps the destructor from calling exit again.
    script.exit(env);
    initialised = false;
    r->level = nullptr;
    r->hudLevel = nullptr;
}

// The render target hears of every component added and removed.
class cCountingRenderTarget : public cNullRenderTarget {
public:
    // Notes the pointer and neither draws nor owns it, so the two lists show whether each
    // component that was added also leaves.
    void addRenderComponent(IRenderComponent* c) override { added.push_back(c); }
    void removeRenderComponent(IRenderComponent* c) override { removed.push_back(c); }
    std::vector<IRenderComponent*> added, removed;
};

TEST_F(Tarmol2GameScript, TheEdgeLineIsDrawnAndFollowsEveryCapture)
{
    // The fixture leaves these factories out. They are set before init, which creates the edge
    // line and the white flash with them.
    setKernelFactory(ClassID::OBJECT, createObject);
    setKernelFactory(ClassID::TRANSFORM, createTransform);
    setKernelFactory(ClassID::LOD_DATA, createLodData);
    setKernelFactory(ClassID::RENDER_COMPONENT, createRenderComponent);
    setKernelFactory(ClassID::LINE_GEOMETRY, createLineGeometry);
    cCountingRenderTarget target;
    r->mainRenderTarget = &target;
    r->isGlobalFadeInFinished = 1;
    init();
    ASSERT_NE(r->levelEdgeLineObject, nullptr);
    ASSERT_NE(r->levelEdgeLineGeometry, nullptr);
    // The edge line, then the white flash (no background material is set).
    ASSERT_EQ(target.added.size(), 2u);
    auto* render = static_cast<IRenderComponent*>(r->levelEdgeLineObject->getComponent(OBJECT_RENDER_COMPONENT));
    ASSERT_NE(render, nullptr);
    EXPECT_EQ(target.added[0], render);
    EXPECT_EQ(render->getLodData()->getGeometry(LOD_KEY_DEFAULT), r->levelEdgeLineGeometry);
    auto* lines = static_cast<cLineGeometry*>(r->levelEdgeLineGeometry);
    const uint32_t before = lines->getVertexCount();
    // Each side of the edge is drawn with six vertices, so the rectangle has 24.
    EXPECT_EQ(before, 4u * 6u); // the rectangle's four sides
    drawLine(100, 300, 400);
    script.stepCapture(r, env);
    // The edge now has the notch: three more sides than the rectangle.
    EXPECT_EQ(lines->getVertexCount(), (r->captureArea->getNLevelEdgePoint() - 1) * 6u);
    EXPECT_GT(lines->getVertexCount(), before);
    // The render target is a local object, so the components must be taken out of it before the
    // test returns.
    script.exit(env);
    initialised = false;
    EXPECT_EQ(target.removed.size(), 2u);
    EXPECT_EQ(r->levelEdgeLineObject, nullptr);
    EXPECT_EQ(r->whiteFlashObject, nullptr);
}

TEST_F(Tarmol2GameScript, LevelObjectNotificationsScoreOnceAndOnlyWhileTheLevelPlays)
{
    r->numActiveTowers = 2;
    struct tCase {
        const char* function;
        const char* text;
        int32_t result;
        uint32_t points;
        // The rows share one record and build on each other: the count goes from 2 to 1 at the
        // destroyed tower and to 0 at the captured one. Moving a row changes the numbers behind
        // it.
        uint32_t towersAfter;
    };
    const tCase cases[] = {
        {"lomratCapturedAtPosition", "100.0, 200.0", 1, 4000, 2},
        {"lomratCapturedAtPosition", "100.0", -1, 0, 2},          // half a position
        {"towerDestroyedAtPosition", "1, 2", 1, 500, 1},
        {"towerCapturedAtPosition", "1, 2, 0", 1, 1000, 0},
        {"towerCapturedAtPosition", "1, 2", -1, 0, 0},           // the type is missing
        {"graveCapturedAtPosition", nullptr, -1, 0, 0},
    };
    for (const tCase& c : cases) {
        script.releaseMovingTexts(r); // each gain alone: no combo with the one before
        // The score keeps growing over the rows, so the difference is compared and not the total.
        const uint32_t before = p->score;
        EXPECT_EQ(script.callFunction(env, c.function, c.text), c.result) << c.function;
        EXPECT_EQ(p->score - before, c.points) << c.function;
        EXPECT_EQ(r->numActiveTowers, c.towersAfter) << c.function;
    }
    {
        // A tower type outside 0-2 is reported and still counted.
        LogScope log;
        r->numActiveTowers = 1;
        // Type 3 is one past the last valid one. The call still answers 1 and lowers the count,
        // since a tower left in it would block the win.
        EXPECT_EQ(script.callFunction(env, "towerCapturedAtPosition", "1, 2, 3"), 1);
        EXPECT_TRUE(log->contains("third < 3")) << log->all();
        EXPECT_EQ(r->numActiveTowers, 0u);
    }
    // Once the win sequence runs a notification is taken and changes nothing.
    r->playerWinPostCaptureState = tRecord::POSTCAPTURE_WAITING;
    const uint32_t won = p->score;
    // The answer is 1 although nothing is scored: the name is known and the text is valid, but the
    // level is already won.
    EXPECT_EQ(script.callFunction(env, "dragonRedCapturedAtPosition", "5, 5"), 1);
    EXPECT_EQ(p->score, won);
    EXPECT_FALSE(r->dragonsHarmed);
}

TEST_F(Tarmol2GameScript, LevelFilesSetOnlyTheMembersMeantForThem)
{
    LogScope log;
    // The text holds a member name, a space and the value. 1 means accepted and -1 refused.
    EXPECT_EQ(script.callFunction(env, "setProperty", "backgroundMaterial /sets/Green/ground/uncaptured"), 1);
    EXPECT_STREQ(r->backgroundMaterialName, "/sets/Green/ground/uncaptured");
    EXPECT_EQ(script.callFunction(env, "setProperty", "backgroundTextureName /t/grass.ktf"), 1);
    EXPECT_STREQ(r->backgroundTextureName, "/t/grass.ktf");
    EXPECT_EQ(script.callFunction(env, "setProperty", "levelTime 90.5"), 1);
    EXPECT_FLOAT_EQ(r->levelTime, 90.5f);
    EXPECT_EQ(script.callFunction(env, "setProperty", "name green level"), 1); // the level's own name
    // Counts that index the record's arrays, pointers and bad values are refused.
    r->nLevelFlag = 0;
    EXPECT_EQ(script.callFunction(env, "setProperty", "nLevelFlag 1000"), -1);
    EXPECT_EQ(r->nLevelFlag, 0u);
    EXPECT_EQ(script.callFunction(env, "setProperty", "nMovingTexts 7"), -1);
    // A negative time, a missing value and a refused name all give -1. The check below shows that
    // levelTime still holds the 90.5 from the accepted call.
    EXPECT_EQ(script.callFunction(env, "setProperty", "levelTime -3"), -1);
    EXPECT_EQ(script.callFunction(env, "setProperty", "levelTime"), -1);
    EXPECT_FLOAT_EQ(r->levelTime, 90.5f);
    EXPECT_TRUE(log->contains("The parameter <nLevelFlag> cannot be set by a level")) << log->all();
    // A name as long as the buffer is cut there, not overrun.
    const std::string longName = std::string(200, 'a') + " 1";
    EXPECT_EQ(script.callFunction(env, "setProperty", longName.c_str()), -1);
}

TEST_F(Tarmol2GameScript, IndicatorsAreFoundByTheFullAddressOfTheirObject)
{
    char text[32];
    int dummy = 0;
    formatTarmol2ObjectId(text, sizeof(text), &dummy);
    // Two characters for "0x" and two digits for each byte of a pointer, so 18 in a 64-bit build.
    // The width does not depend on the value.
    EXPECT_EQ(std::strlen(text), 2u + 2u * sizeof(void*)); // every digit of a 64-bit address
    void* parsed = nullptr;
    ASSERT_TRUE(parseTarmol2ObjectId(text, &parsed));
    EXPECT_EQ(parsed, static_cast<void*>(&dummy));
    // Has digits above the lower 32 bits, which a conversion through a 32-bit integer would lose.
    // The address is only formatted and compared, never read through.
    const uintptr_t high = uintptr_t(0x7ffd12345678abcdULL);
    formatTarmol2ObjectId(text, sizeof(text), reinterpret_cast<void*>(high));
    EXPECT_STREQ(text, "0x7ffd12345678abcd");
    ASSERT_TRUE(parseTarmol2ObjectId(text, &parsed));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(parsed), high);
    // No prefix, no digits, digits that are not hexadecimal, text after the number and no text at
    // all must each be refused.
    for (const char* bad : {"12", "0x", "0xZZ", "0x12 junk", ""}) EXPECT_FALSE(parseTarmol2ObjectId(bad, &parsed)) << bad;
    EXPECT_EQ(script.callFunction(env, "hideIndicator", "12"), -1);
    // A well-formed id that belongs to no indicator is answered with 1, while a malformed one
    // gives -1.
    EXPECT_EQ(script.callFunction(env, "showIndicator", "0x00000000deadbeef"), 1); // not registered: nothing
}

TEST_F(Tarmol2GameScript, AnAchievementIdPastTheTableLeavesTheBannerQueue)
{
    // The elements are one byte each, so the data is written directly, and count is set by hand to
    // match.
    auto* queue = static_cast<uint8_t*>(r->unlockedAchievementQueue.data);
    ASSERT_NE(queue, nullptr);
    queue[0] = 200; // no such achievement
    queue[1] = 3;
    r->unlockedAchievementQueue.count = 2;
    LogScope log;
    script.step(env);
    EXPECT_TRUE(log->contains("queue[0] < NUM_TARMOL2_ACHIEVEMENTS")) << log->all();
    // The bad entry is removed and the next one moves to the front. If it stayed there, it would
    // block every banner behind it.
    EXPECT_EQ(r->unlockedAchievementQueue.count, 1u);
    EXPECT_EQ(queue[0], 3);
}
