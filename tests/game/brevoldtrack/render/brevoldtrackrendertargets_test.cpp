// The racing game's render-target network per graphics level: which targets
// a menu-off race gets (kind, size, name), what the level and the menu are
// handed, and that shutdown gives every one of them back.
#include <algorithm>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "base/config/options.h"
#include "game/brevoldtrack/racefakes.h"
#include "game/brevoldtrack/racegamefixture.h"
#include "base/object/display.h"
#include "implementation/base/iobject.h"
#include "render/camera/cubemapcamera.h"
#include "implementation/render/iintermediaterender.h"
#include "render/camera/suncameracascaded.h"
#include "render/rendercomponent.h"
#include "render/rendertarget.h"

namespace {

// A real target that remembers the shadow splits it is handed.
class cSplitRecordingTarget : public cRenderTarget {
public:
    IRenderTarget* splits[3] = {};
    std::vector<IRenderComponent*> added;
    std::multiset<IRenderComponent*> held;
    std::vector<IRenderComponent*> removed;
    ITexture* input = nullptr;
    void addRenderComponent(IRenderComponent* c) override
    {
        added.push_back(c);
        if (!held.count(c)) held.insert(c);
        cRenderTarget::addRenderComponent(c);
    }
    void removeRenderComponent(IRenderComponent* c) override
    {
        held.erase(c);
        removed.push_back(c);
        cRenderTarget::removeRenderComponent(c);
    }
    void setInputTexture(ITexture* t) override { cRenderTarget::setInputTexture(input = t); }
    void setShadowSplitRenderTarget0(IRenderTarget* t) override { cRenderTarget::setShadowSplitRenderTarget0(splits[0] = t); }
    void setShadowSplitRenderTarget1(IRenderTarget* t) override { cRenderTarget::setShadowSplitRenderTarget1(splits[1] = t); }
    void setShadowSplitRenderTarget2(IRenderTarget* t) override { cRenderTarget::setShadowSplitRenderTarget2(splits[2] = t); }
};

// A real display that remembers its inputs in order: target names, and "texture" for a texture.
class cInputRecordingDisplay : public cDisplay {
public:
    std::vector<std::string> inputs;
    std::vector<IRenderTarget*> targets;
    void addRenderTarget(IRenderTarget* t) override
    {
        inputs.push_back(t && t->getName() ? t->getName() : "?");
        targets.push_back(t);
        cDisplay::addRenderTarget(t);
    }
    void addTexture(ITexture* t) override
    {
        inputs.push_back(t ? "texture" : "no texture");
        cDisplay::addTexture(t);
    }
};
// Every recording display made, oldest first (the test clears it).
std::vector<cInputRecordingDisplay*> recordingDisplays;
cBase* createInputRecordingDisplay()
{
    recordingDisplays.push_back(new cInputRecordingDisplay());
    return recordingDisplays.back();
}

// Makes real targets (no device behind them) and counts what comes back.
class cTargetMakingRender : public rendertest::cRecordingRender {
public:
    std::vector<IRenderTarget*> made;
    std::set<IRenderTarget*> destroyed;
    std::set<std::string> drawnInto;
    void setRenderTarget(IRenderTarget* target) override
    {
        rendertest::cRecordingRender::setRenderTarget(target);
        if (target) drawnInto.insert(target->getName() ? target->getName() : "");
    }
    IRenderTarget* createRenderTarget(uint16_t w, uint16_t h, int32_t x, int32_t y, int32_t type) override
    {
        auto* target = new cSplitRecordingTarget();
        target->setWidth(w);
        target->setHeight(h);
        target->setX(x);
        target->setY(y);
        target->setType(type);
        made.push_back(target);
        return target;
    }
    void destroyRenderTarget(IRenderTarget* target) override
    {
        if (!target) return;
        EXPECT_TRUE(destroyed.insert(target).second) << "destroyed twice";
        delete target;
    }
};

struct tMade {
    std::string name;
    int32_t kind;
    uint16_t width, height;
    bool operator<(const tMade& o) const
    {
        return std::tie(name, kind, width, height) < std::tie(o.name, o.kind, o.width, o.height);
    }
    bool operator==(const tMade& o) const { return !(*this < o) && !(o < *this); }
};

void PrintTo(const tMade& m, std::ostream* out)
{
    *out << "<" << m.name << "> kind " << m.kind << " " << m.width << "x" << m.height;
}

std::multiset<tMade> described(const std::vector<IRenderTarget*>& targets)
{
    std::multiset<tMade> out;
    for (IRenderTarget* t : targets)
        out.insert({t->getName() ? t->getName() : "", t->getType(), t->getWidth(), t->getHeight()});
    return out;
}

std::vector<std::string> listNames(IRenderTarget* const* list)
{
    std::vector<std::string> names;
    for (uint32_t i = 0; i < cBrevoldTrack::RENDER_TARGET_LIST_SIZE && list[i]; ++i)
        names.push_back(list[i]->getName() ? list[i]->getName() : "");
    return names;
}

// A game whose menu sequences a test can run, and whose profile asks for
// anti-aliasing when the test says so (only the profile can switch it on).
class cMenuSequenceGame : public cQuitCountingBrevoldTrack {
public:
    using cBrevoldTrack::runMenuLoadSequence;
    explicit cMenuSequenceGame(bool withAntiAliasing) : antiAliasing(withAntiAliasing) {}
    void initProfile(const char* line) override
    {
        cBrevoldTrack::initProfile(line);
        if (auto* options = kernelService<cOptions>(ClassID::OPTIONS)) options->setAntiAliasing(antiAliasing);
    }

private:
    bool antiAliasing;
};

class BrevoldTrackRenderTargets : public cBrevoldTrackRaceGameFixture {
protected:
    BrevoldTrackRenderTargets()
    {
        setKernelFactory(ClassID::CAMERA_CUBEMAP, createCubemapCamera);
        setKernelFactory(ClassID::CAMERA_SUN, createCameraSunCascaded_v2);
        setKernelService(ClassID::RENDER, &render);
    }
    ~BrevoldTrackRenderTargets() override { setKernelService(ClassID::RENDER, nullptr); }

    cQuitCountingBrevoldTrack* start(const std::string& graphics, bool antiAliasing, const std::string& menu = "menu=0\nmenuSkip=1\n")
    {
        auto* game = new cMenuSequenceGame(antiAliasing);
        game->setOptionsFileName(
            // The texture size comes last: the reader takes a key that begins
            // a longer one written before it for that one.
            folder.write("options.ini", menu + "raceName=level_01_race\nwindowWidth=800\n"
                                        "windowHeight=600\n" + graphics + "realReflectionTextureSize=128\n")
                .c_str());
        game->init("vyrant", nullptr, nullptr);
        return game;
    }
    void stop(cQuitCountingBrevoldTrack* game)
    {
        game->shutdown();
        delete game;
        if (auto* options = kernelService<cOptions>(ClassID::OPTIONS)) options->setAntiAliasing(false);
    }

    cTargetMakingRender render;
};

constexpr int32_t K3D = RENDER_TARGET_3D, GLOW = RENDER_TARGET_GLOW, MULTI = RENDER_TARGET_MULTI;
constexpr int32_t COLOR = RENDER_TARGET_COLOR, CUBE = RENDER_TARGET_CUBE, FACE = RENDER_TARGET_CUBE_FACE;
constexpr int32_t SPLIT = RENDER_TARGET_SHADOW_DEPTH;

// What every level has: the scene, its glow and depth, the blurs, the minimap.
std::multiset<tMade> base(int32_t depthKind, uint16_t h = 600)
{
    return {{"renderTarget3D", K3D, 800, h},          {"glowRenderTarget", GLOW, 800, h},
            {"depthRenderTarget", depthKind, 800, h}, {"multiRenderTarget", MULTI, 800, h},
            {"horizontalRenderTarget", COLOR, 256, 256}, {"verticalRenderTarget", COLOR, 256, 256},
            {"minimapRenderTarget", K3D, 256, 256}};
}

void addCube(std::multiset<tMade>& set, const char* name)
{
    set.insert({name, CUBE, 128, 128});
    for (int i = 0; i < 6; ++i) set.insert({"cubeFaceRenderTarget", FACE, 128, 128});
}

void addShadows(std::multiset<tMade>& set, uint16_t size)
{
    for (const char* name : {"shadowRenderTargetSubRT 0", "shadowRenderTargetSubRT 1", "shadowRenderTargetSubRT 2"})
        set.insert({name, SPLIT, size, size});
}

} // namespace

TEST_F(BrevoldTrackRenderTargets, EachGraphicsLevelMakesItsTargetsAndShutdownReleasesThemAll)
{
    struct tCase {
        const char* label;
        std::string graphics;
        bool antiAliasing;
        std::multiset<tMade> expected;
        std::vector<std::string> list;
    };
    std::vector<tCase> cases;
    {
        tCase low{"low", "shadow=0\nrealReflection=0\nmotionBlur=0\ndepthOfField=0\n", false,
                  base(RENDER_TARGET_DEPTH), {"multiRenderTarget", "depthRenderTarget"}};
        cases.push_back(low);
        // Shadow 3 is no level of its own: no sun, no splits.
        tCase three = low;
        three.label = "shadow 3";
        three.graphics = "shadow=3\nrealReflection=0\nmotionBlur=0\n";
        cases.push_back(three);
    }
    {
        tCase high{"high", "shadow=1\nrealReflection=1\nmotionBlur=1\ndepthOfField=1\n", false,
                   base(RENDER_TARGET_DEPTH_STENCIL),
                   {"multiRenderTarget", "depthRenderTarget", "cubeRenderTarget", "shadowRenderTargetSubRT 0",
                    "shadowRenderTargetSubRT 1", "shadowRenderTargetSubRT 2"}};
        addCube(high.expected, "cubeRenderTarget");
        addShadows(high.expected, 2048);
        cases.push_back(high);
    }
    {
        tCase medium{"medium shadows, anti-aliasing", "shadow=2\nrealReflection=0\nmotionBlur=0\n", true,
                     base(RENDER_TARGET_DEPTH),
                     {"multiRenderTarget", "depthRenderTarget", "shadowRenderTargetSubRT 0",
                      "shadowRenderTargetSubRT 1", "shadowRenderTargetSubRT 2"}};
        addShadows(medium.expected, 1024);
        medium.expected.insert({"AntiAliasingRenderTarget", K3D, 800, 600});
        cases.push_back(medium);
    }
    {
        tCase split{"split screen", "shadow=2\nrealReflection=2\nmotionBlur=0\nsplitScreen=1\n", false,
                    base(RENDER_TARGET_DEPTH),
                    {"splitScreenPlayerOneMainRenderTarget", "splitScreenPlayerTwoMainRenderTarget",
                     "cubeRenderTarget", "splitScreenCubeRenderTarget", "shadowRenderTargetSubRT 0",
                     "shadowRenderTargetSubRT 1", "shadowRenderTargetSubRT 2", "shadowRenderTargetSubRT 0",
                     "shadowRenderTargetSubRT 1", "shadowRenderTargetSubRT 2"}};
        for (const char* player : {"One", "Two"}) {
            split.expected.insert({std::string("splitScreenPlayer") + player + "MainRenderTarget", MULTI, 800, 300});
            split.expected.insert({std::string("splitScreenPlayer") + player + "RenderTarget3D", K3D, 800, 300});
            split.expected.insert({"", GLOW, 800, 300});
        }
        split.expected.insert({"splitScreenHorizontalRenderTarget", COLOR, 256, 256});
        split.expected.insert({"splitScreenVerticalRenderTarget", COLOR, 256, 256});
        addCube(split.expected, "cubeRenderTarget");
        addCube(split.expected, "splitScreenCubeRenderTarget");
        addShadows(split.expected, 1024);
        addShadows(split.expected, 1024);
        cases.push_back(split);
    }

    for (const tCase& c : cases) {
        SCOPED_TRACE(c.label);
        render.made.clear();
        render.destroyed.clear();
        cQuitCountingBrevoldTrack* game = start(c.graphics, c.antiAliasing);
        EXPECT_EQ(described(render.made), c.expected);
        EXPECT_EQ(listNames(game->getRenderTargetList()), c.list);
        if (c.antiAliasing) {
            ASSERT_NE(game->getView3dRenderTarget(), nullptr);
            EXPECT_STREQ(game->getView3dRenderTarget()->getName(), "AntiAliasingRenderTarget");
        }
        passes(5);
        stop(game);
        EXPECT_EQ(render.destroyed.size(), render.made.size());
        for (IRenderTarget* t : render.made) EXPECT_EQ(render.destroyed.count(t), 1u);
        for (const char* refused : {"No sun camera", "No reflection cube", "made no scene targets"})
            EXPECT_FALSE(log->contains(refused)) << refused;
    }
}

TEST_F(BrevoldTrackRenderTargets, TheSplitScreenViewsShareOnlyTheirOwnShadowSplits)
{
    cQuitCountingBrevoldTrack* game = start("shadow=1\nrealReflection=0\nmotionBlur=0\nsplitScreen=1\n", false);
    IRenderTarget* const* list = game->getRenderTargetList();
    ASSERT_EQ(listNames(list).size(), 8u);
    // Entries 2-4 the first view's splits, 5-7 the second view's.
    auto* one = dynamic_cast<cSplitRecordingTarget*>(list[0]);
    auto* two = dynamic_cast<cSplitRecordingTarget*>(list[1]);
    ASSERT_TRUE(one && two);
    for (uint8_t i = 0; i < 3; ++i) {
        EXPECT_EQ(one->splits[i], list[2 + i]);
        EXPECT_EQ(two->splits[i], list[5 + i]);
    }
    stop(game);
}

namespace {

// Debug renders by name, each with one render component.
class cNamedDebugRender : public IIntermediateRender {
public:
    explicit cNamedDebugRender(const char* name) : name(name) {}
    void setName(const char*) override {}
    IIntermediateLineObject* getLineObject() override { return nullptr; }
    IIntermediateLineObject* addLineObject() override { return nullptr; }
    const char* getName() override { return name; }
    uint32_t getNRenderComponent() override { return 1; }
    IRenderComponent* getRenderComponent(uint32_t) override { return &component; }
    const char* name;
    cRenderComponent component;
};

class cDebugRenders : public IIntermediateRenderManager {
public:
    void print() override {}
    void echo() override {}
    IIntermediateRender* createIntermediateRender() override { return nullptr; }
    void releaseIntermediateRender(IIntermediateRender*) override {}
    uint32_t getNIntermediateRender() override { return 2; }
    IIntermediateRender* getIntermediateRender(uint32_t i) override { return i == 0 ? &ai : &gps; }
    cNamedDebugRender ai{"AiIntermediateRender"}, gps{"BrevoldTrackGPS"};
};

} // namespace

// The debug lines go into the scene's target, among the models: the view's
// target draws the colour display's picture, which would cover them.
TEST_F(BrevoldTrackRenderTargets, OnlyTheDebugRendersTheOptionsNameAreDrawnIntoTheScene)
{
    cDebugRenders renders;
    setKernelService(ClassID::INTERMEDIATE_RENDER_MANAGER, &renders);
    // With anti-aliasing the view's target is one of the game's own.
    cQuitCountingBrevoldTrack* game = start(
        "shadow=0\nrealReflection=0\nmotionBlur=0\nnIntermediateRender=1\nintermediateRender_0_name=AiIntermediateRender\n",
        true);
    auto* view = dynamic_cast<cSplitRecordingTarget*>(game->getView3dRenderTarget());
    auto* scene = dynamic_cast<cSplitRecordingTarget*>(game->getMultiRenderTarget());
    ASSERT_NE(view, nullptr);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->added, std::vector<IRenderComponent*>{&renders.ai.component});
    EXPECT_EQ(std::count(view->added.begin(), view->added.end(), &renders.ai.component), 0);
    stop(game);
    setKernelService(ClassID::INTERMEDIATE_RENDER_MANAGER, nullptr);
}

TEST_F(BrevoldTrackRenderTargets, TheRaceNetworkDrawsOnlyWhileARaceRuns)
{
    // Every detail on: the scene, depth, minimap, reflection faces and shadow splits.
    cQuitCountingBrevoldTrack* game = start("shadow=1\nrealReflection=2\nmotionBlur=1\ndepthOfField=1\n", false);
    ASSERT_TRUE(game->isRaceDrawing());
    // The race's level loads first.
    passes(30);
    render.drawnInto.clear();
    passes(3);
    const std::set<std::string> sceneTargets = {"minimapRenderTarget", "cubeFaceRenderTarget",
                                                "shadowRenderTargetSubRT 0", "shadowRenderTargetSubRT 1"};
    for (const std::string& name : sceneTargets) EXPECT_EQ(render.drawnInto.count(name), 1u) << name;
    // Outside a race (the menu) the scene no longer drives them; the next race does again.
    // (The minimap target also hangs on the race's own minimap camera, which
    // goes with the race; here the race stays.)
    game->setRaceDrawing(false);
    passes(1);
    render.drawnInto.clear();
    passes(3);
    for (const std::string& name : sceneTargets) {
        if (name == "minimapRenderTarget") continue;
        EXPECT_EQ(render.drawnInto.count(name), 0u) << name;
    }
    game->setRaceDrawing(true);
    passes(3);
    for (const std::string& name : sceneTargets) EXPECT_EQ(render.drawnInto.count(name), 1u) << name;
    stop(game);
}

namespace {

cSplitRecordingTarget* recorded(IRenderTarget* t) { return dynamic_cast<cSplitRecordingTarget*>(t); }

IRenderTarget* madeNamed(const std::vector<IRenderTarget*>& made, const char* name)
{
    for (IRenderTarget* t : made)
        if (t->getName() && std::string(t->getName()) == name) return t;
    return nullptr;
}

IRenderComponent* quadOf(IDisplay* display)
{
    IObject* object = display ? display->getDisplayObject() : nullptr;
    return object ? dynamic_cast<IRenderComponent*>(object->getComponent(OBJECT_RENDER_COMPONENT)) : nullptr;
}

} // namespace

TEST_F(BrevoldTrackRenderTargets, TheMenuDrawsItsSceneThroughItsColourDisplayAndTakesItDownForTheRace)
{
    setKernelFactory(ClassID::DISPLAY, createInputRecordingDisplay);
    setKernelFactory(ClassID::RENDER_COMPONENT, createRenderComponent);
    // With anti-aliasing the view's target is one the renderer made here (this game has no window).
    auto* game = static_cast<cMenuSequenceGame*>(
        start("shadow=0\nrealReflection=2\nmotionBlur=1\ndepthOfField=0\n", true, "menu=1\nmenuSkip=0\n"));
    ASSERT_TRUE(game->isInMenu());
    auto* scene = recorded(madeNamed(render.made, "multiRenderTarget"));
    auto* cube = recorded(madeNamed(render.made, "cubeRenderTarget"));
    auto* view = recorded(game->getView3dRenderTarget());
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(cube, nullptr);
    ASSERT_NE(view, nullptr);
    // The menu's default sequence shows its logos, then loads its level.
    auto untilMenuLevel = [&] {
        for (int i = 0; i < 3000 && scene->held.empty(); i += 10) passes(10);
    };
    untilMenuLevel();

    // The colour display of the menu, fed by the scene targets in order, draws into the view's target.
    // The menu's still scene goes without the race's speed smear: no screen mask.
    auto checkMenuDisplay = [&](const char* when) {
        SCOPED_TRACE(when);
        auto* display = dynamic_cast<cInputRecordingDisplay*>(game->getColorDisplay());
        ASSERT_NE(display, nullptr);
        EXPECT_EQ(display->inputs,
                  (std::vector<std::string>{"renderTarget3D", "verticalRenderTarget", "texture", "depthRenderTarget"}));
        EXPECT_EQ(view->held.count(quadOf(display)), 1u);
        EXPECT_EQ(scene->input, cube->getColorTexture());
        // The level is drawn into the scene targets; its pages over it in the view's target, never in both.
        EXPECT_FALSE(scene->held.empty());
        EXPECT_FALSE(view->held.empty());
        for (IRenderComponent* c : view->held) EXPECT_EQ(scene->held.count(c), 0u);
    };
    checkMenuDisplay("first menu");
    IRenderComponent* menuQuad = quadOf(game->getColorDisplay());

    auto displayQuadsInView = [&] {
        return std::count_if(view->held.begin(), view->held.end(), [](IRenderComponent* c) {
            const char* name = c ? c->getName() : nullptr;
            return name && std::string(name) == "display renderComponent";
        });
    };

    // The menu's race sequence takes the menu's display down; the race builds its own once its level is in.
    // The first race, with its intro flight round the car.
    if (auto* options = kernelService<cOptions>(ClassID::OPTIONS)) options->setRaceName("level_01_race");
    view->removed.clear();
    game->runMenuLoadSequence("startRaceSeq");
    for (int i = 0; i < 3000 && game->isInMenu(); i += 10) passes(10);
    EXPECT_FALSE(game->isInMenu());
    // The menu's quad is freed with its display, and a component of the race
    // may take its address: its leaving shows in the removals and in the one
    // display quad left, never in the address.
    EXPECT_EQ(std::count(view->removed.begin(), view->removed.end(), menuQuad), 1);
    for (int i = 0; i < 3000 && !game->getColorDisplay(); i += 10) passes(10);
    auto* raceDisplay = dynamic_cast<cInputRecordingDisplay*>(game->getColorDisplay());
    ASSERT_NE(raceDisplay, nullptr);
    EXPECT_EQ(raceDisplay->inputs, (std::vector<std::string>{"renderTarget3D", "verticalRenderTarget", "texture",
                                                              "depthRenderTarget", "texture"}));
    EXPECT_EQ(displayQuadsInView(), 1);
    EXPECT_EQ(view->held.count(quadOf(raceDisplay)), 1u);

    // Back in the menu: one colour display again, the race's quad gone from the view's target.
    game->runMenuLoadSequence("returnAfterFreePlaySeq");
    for (int i = 0; i < 3000 && !game->isInMenu(); i += 10) passes(10);
    ASSERT_TRUE(game->isInMenu());
    untilMenuLevel();
    EXPECT_EQ(displayQuadsInView(), 1);
    checkMenuDisplay("menu after the race");
    EXPECT_FALSE(log->contains("colorDisplay == NULL"));
    stop(game);
    setKernelFactory(ClassID::DISPLAY, createDisplay);
}

// With two players each half's picture takes its glow from its own glow
// target: the halves' glow targets are blurred into the split blur targets,
// which the race's colour display reads in place of the whole screen's blur.
TEST_F(BrevoldTrackRenderTargets, TheSplitScreenRaceGlowsFromEachHalfsOwnGlowTarget)
{
    recordingDisplays.clear();
    setKernelFactory(ClassID::DISPLAY, createInputRecordingDisplay);
    setKernelFactory(ClassID::RENDER_COMPONENT, createRenderComponent);
    // With anti-aliasing the view's target is one the renderer made here (this game has no window).
    cQuitCountingBrevoldTrack* game =
        start("shadow=0\nrealReflection=0\nmotionBlur=1\ndepthOfField=1\nsplitScreen=1\n", true);
    for (int i = 0; i < 3000 && !game->getColorDisplay(); i += 10) passes(10);
    auto* display = dynamic_cast<cInputRecordingDisplay*>(game->getColorDisplay());
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->inputs,
              (std::vector<std::string>{"splitScreenPlayerOneRenderTarget3D", "splitScreenPlayerTwoRenderTarget3D",
                                        "splitScreenVerticalRenderTarget", "texture", "depthRenderTarget"}));
    // The halves go without motion blur and depth of field whatever the options say.
    EXPECT_TRUE(log->contains("Colour display: flatdisplay_glow_fade_split_screen"));

    // The display that draws into a target, and what it reads.
    auto drawing = [&](IRenderTarget* target) -> cInputRecordingDisplay* {
        auto* recording = recorded(target);
        for (cInputRecordingDisplay* d : recordingDisplays)
            if (recording && recording->held.count(quadOf(d))) return d;
        return nullptr;
    };
    std::vector<IRenderTarget*> halfGlows;
    for (IRenderTarget* t : render.made)
        if (t->getType() == RENDER_TARGET_GLOW && t->getHeight() == 300) halfGlows.push_back(t);
    ASSERT_EQ(halfGlows.size(), 2u);
    std::sort(halfGlows.begin(), halfGlows.end(),
              [](IRenderTarget* a, IRenderTarget* b) { return a->getY() < b->getY(); });
    cInputRecordingDisplay* across = drawing(madeNamed(render.made, "splitScreenHorizontalRenderTarget"));
    cInputRecordingDisplay* down = drawing(madeNamed(render.made, "splitScreenVerticalRenderTarget"));
    ASSERT_TRUE(across && down);
    // Player one's glow (the upper half) first.
    EXPECT_EQ(across->targets, halfGlows);
    EXPECT_EQ(down->inputs, (std::vector<std::string>{"splitScreenHorizontalRenderTarget"}));
    // The whole screen's blur still reads the scene target's glow, for the menu.
    cInputRecordingDisplay* wholeAcross = drawing(madeNamed(render.made, "horizontalRenderTarget"));
    ASSERT_NE(wholeAcross, nullptr);
    EXPECT_EQ(wholeAcross->inputs, (std::vector<std::string>{"glowRenderTarget", "renderTarget3D"}));
    stop(game);
    setKernelFactory(ClassID::DISPLAY, createDisplay);
}
