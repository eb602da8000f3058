/*
 * Drives the game's menu as a script: one step per pass moves pages, events, load sequences, car
 * and race boxes on. The state sits in a native record inside the script environment; init fetches
 * it and hands the same pointer to the page, car, race box and level helpers, and exit takes it
 * back from them. A load sequence reaches the rest of the game through the small methods at the
 * end, such as loadPage, playVideo or setRace. The constructor must have wired the helpers
 * together before init runs, and the menu level is loaded by the first loadPage, not by init.
 */
#include "game/brevoldtrack/menu/brevoldtrackmenuscript.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/config/configfile.h"
#include "base/config/configloader.h"
#include "base/config/options.h"
#include "base/resource/materialmanager.h"
#include "base/win32/win32videoplayer.h"
#include "game/brevoldtrack/brevoldtrack.h"
#include "game/brevoldtrack/menu/brevoldtrackmenuscriptinputcomponent.h"
#include "game/brevoldtrack/menu/brevoldtrackmenuunlocks.h"
#include "game/brevoldtrack/profile/brevoldtrackprofile.h"
#include "game/brevoldtrack/race/brevoldtrackracetype.h"
#include "game/brevoldtrack/records/brevoldtrackmenuscriptdata.h"
#include "implementation/base/iloddata.h"
#include "implementation/base/imaterial.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/iinput.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/render/irender.h"
#include "implementation/render/irendertarget.h"
#include "implementation/script/iscriptenvironment.h"
#include "implementation/sound/isound.h"
#include "kernel/kerneltimer.h"
#include "kernel/scheduler.h"
#include "platform/os/process.h"

#define KLOG_TRG(module, method, ...) KLOG(trigger, module, method, __VA_ARGS__)

// Set only at the end of an init that found its record, so a script that failed there never
// appears here. Constructing a script clears it, and the destructor clears it only when it still
// points to the script being destroyed.
cBrevoldTrackMenuScript* currentMenuScript = nullptr;
extern cBrevoldTrackProfile* globalBrevoldTrackProfile;

namespace {

// The config resource fills the record's race and car tables (strings made
// with new[], arrays with realloc); the menu that holds them frees them.
void freeMenuTables(cBrevoldTrackMenuScriptNativeStruct* menu)
{
    // The table pointer is taken by reference so that the record's own field becomes null. A null
    // table skips the loop and reaches free with null, which does nothing, so a second call for
    // the same record has no effect.
    auto freeNames = [](char**& names, int32_t count) {
        for (int32_t k = 0; names && k < count; ++k) delete[] names[k];
        std::free(names);
        names = nullptr;
    };
    freeNames(menu->raceNames, menu->nRaceProperty);
    // The list holds the addresses of the record's pointers, not the pointers, because each one
    // must be nulled in the record after its array is freed.
    for (int32_t** table :
         {&menu->raceTypes, &menu->raceShotIds, &menu->raceDifficulties, &menu->raceGoldTrophyTimeMin,
          &menu->raceGoldTrophyTimeSec, &menu->raceGoldTrophyTimeMiliSec, &menu->raceSilverTrophyTimeMin,
          &menu->raceSilverTrophyTimeSec, &menu->raceSilverTrophyTimeMiliSec, &menu->raceBronzeTrophyTimeMin,
          &menu->raceBronzeTrophyTimeSec, &menu->raceBronzeTrophyTimeMiliSec, &menu->carHandlings,
          &menu->carAccelerations, &menu->carMaxSpeeds}) {
        std::free(*table);
        *table = nullptr;
    }
    freeNames(menu->carNames, menu->nCarProperty);
    // The counts go to zero last: freeNames needs them to reach every string.
    menu->nRaceProperty = menu->nCarProperty = 0;
}

constexpr const char* UNLOCK_FILE = "ini\\unlock.ini";
constexpr const char* MENU_FILE = "ini\\menu.ini";
// After the restart this argument comes back through parseLoadSequence in chooseMenuStartSequence,
// so its spelling has to stay in the form which that parser accepts.
constexpr const char* LOW_GRAPHICS_ARGUMENT = "-loadSequence=startInLowGraphics";

void setOptionsRaceName(const char* name, void*)
{
    if (auto* options = kernelService<cOptions>(ClassID::OPTIONS); options && name) options->setRaceName(name);
}

float frameSeconds()
{
    // Without a timer the frame time is 0, so animations that grow with it stand still while the
    // rest of the step still runs.
    auto* timer = kernelService<cWin32KernelTimer>(ClassID::KERNEL_TIMER);
    return timer ? timer->getDeltaSeconds() : 0.0f;
}

} // namespace

// The cases are tried in order of rank: changed options, then a connect switch, then a named load
// sequence, then the menu skip. When none applies, the choice goes back with its default values.
tMenuStartChoice chooseMenuStartSequence(bool optionsChanged, const char* commandLine, bool menuSkip)
{
    static const char* method = "cBrevoldTrack::initMenu";
    tMenuStartChoice choice;
    if (optionsChanged) {
        choice.sequence = "optionsChanged";
        return choice;
    }
    // A "+connect" switch is taken whether or not it names a game to join.
    const cBrevoldTrack::tConnectSwitch connect = cBrevoldTrack::parseConnect(commandLine);
    if (connect.present) {
        // A connect switch that cannot be read ends the choice at its defaults; a load sequence on
        // the same command line or the menu skip is then not looked at.
        if (!connect.valid) return choice;
        choice.sequence = "joinToServerFromSteamStartMenu";
        // Port 0 marks the switch as naming a lobby; with any other port the address and port of a
        // server are taken instead. So one of the two connect flags is set, never both.
        if (connect.port == 0) {
            KLOG_DBG(MODULE_GAME, method, DBG_1, "connect to %lld", static_cast<long long>(connect.lobby));
            choice.connectToLobby = true;
            choice.lobby = connect.lobby;
        } else {
            // The first part of the address sits in the top byte: 0x0A0B0C0D gives the parts 10,
            // 11, 12 and 13. The shift binds tighter than the mask, so no brackets are needed.
            KLOG_MSG(MODULE_GAME, method, "connect to %u.%u.%u.%u:%u", connect.address >> 24,
                     connect.address >> 16 & 0xFF, connect.address >> 8 & 0xFF, connect.address & 0xFF,
                     unsigned(connect.port));
            choice.connectToServer = true;
            choice.serverIP = connect.address;
            choice.serverPort = connect.port;
        }
        return choice;
    }
    char name[128] = {};
    if (cBrevoldTrack::parseLoadSequence(commandLine, name, sizeof(name))) {
        // The menu skip wins over the sequence named on the command line, which is used only
        // without it.
        choice.sequence = menuSkip ? "demoSeq" : name;
        return choice;
    }
    if (menuSkip) choice.sequence = "demoSeq";
    return choice;
}

uint8_t cBrevoldTrackMenuProfile::getNumUnlockedPaints(uint8_t car)
{
    // Without a profile only the first paint is there.
    return globalBrevoldTrackProfile ? globalBrevoldTrackProfile->getCarNumUnlockedPaint(car) : 1;
}

void cBrevoldTrackMenuProfile::markRaceAndCarUsed(uint8_t race, uint8_t car)
{
    if (!globalBrevoldTrackProfile) return;
    globalBrevoldTrackProfile->setCampaignRaceUsed(race);
    globalBrevoldTrackProfile->setCarUsed(car);
}

void cBrevoldTrackMenuProfile::setSelection(uint8_t car, uint8_t paint)
{
    if (globalBrevoldTrackProfile) globalBrevoldTrackProfile->setSelectedCar(paint, car);
}

uint8_t cBrevoldTrackMenuProfile::getSelectedCar()
{
    return globalBrevoldTrackProfile ? globalBrevoldTrackProfile->getSelectedCar() : 0;
}

void cBrevoldTrackMenuProfile::setVolumes(uint8_t sound, uint8_t music)
{
    if (globalBrevoldTrackProfile) globalBrevoldTrackProfile->setVolumes(sound, music);
}

bool cBrevoldTrackMenuProfile::isRaceTypeTutorialShown(uint8_t type)
{
    // Without a profile nobody would remember it: no tutorial.
    return !globalBrevoldTrackProfile || globalBrevoldTrackProfile->getRaceTypeTutorialShown(type);
}

void cBrevoldTrackMenuProfile::setRaceTypeTutorialShown(uint8_t type)
{
    if (globalBrevoldTrackProfile) globalBrevoldTrackProfile->setRaceTypeTutorialShown(type);
}

cBrevoldTrackMenuScript::cBrevoldTrackMenuScript()
    : cGameScript("cBrevoldTrackMenuScript", {SCRIPT_DEPENDENCY_TIMER}, {}), players(globalBrevoldTrackProfile)
{
    currentMenuScript = nullptr;
    // These calls pass addresses of the script's own members, so the script has to stay where it
    // was built for as long as the helpers use them. The record is not known yet; init supplies
    // it.
    pages.setProfile(&menuProfile);
    pages.setPlayers(&players);
    pages.setUnlocks(&globalBrevoldTrackUnlockTables, &unlockState);
    pages.setRaceNameSink(setOptionsRaceName, nullptr);
    carPage.setWorld(&carWorld);
    carPage.setProfile(&carProfile);
    carPage.setUnlocks(&globalBrevoldTrackUnlockTables, &unlockState);
    raceBoxes.setProfile(&raceProfile);
    raceBoxes.setUnlocks(&globalBrevoldTrackUnlockTables, &unlockState);
    pages.setRaceBoxes(&raceBoxes);
    // The lambda captures nothing and gets the script back through the context pointer. It runs a
    // complete step with the environment seen last; after exit that pointer is null and the call
    // does nothing.
    pages.setMenuStepSink(
        [](void* context) {
            auto* menu = static_cast<cBrevoldTrackMenuScript*>(context);
            if (menu->stepEnvironment) menu->step(menu->stepEnvironment);
        },
        this);
}

cBrevoldTrackMenuScript::~cBrevoldTrackMenuScript()
{
    releaseKernelObject(videoPlayer);
    if (currentMenuScript == this) currentMenuScript = nullptr;
}

cBrevoldTrackMenuScriptNativeStruct* cBrevoldTrackMenuScript::getRecord(IScriptEnvironment* environment)
{
    // The record belongs to the environment and is looked up by name on each call. Null comes back
    // for a null environment, and callers test for it before they touch the record.
    return environment ? static_cast<cBrevoldTrackMenuScriptNativeStruct*>(environment->getParameter(RECORD_NAME))
                       : nullptr;
}

IScriptEnvironment* cBrevoldTrackMenuScript::createEnvironment()
{
    auto* environment = createKernelObject<IScriptEnvironment>(ClassID::SCRIPT_ENVIRONMENT);
    if (!KCHECK(MODULE_GAME, "cBrevoldTrackMenuScript::createEnvironment", environment != NULL)) return nullptr;
    environment->addParameter(SCRIPT_PARAMETER_NATIVE_STRUCT, RECORD_NAME);
    if (auto* menu = getRecord(environment)) {
        // Zero bytes make the pointers null and the counts 0, which init relies on when it tests
        // configResource and profile before filling them. Fields that need another start value are
        // set after this, here and in init.
        std::memset(static_cast<void*>(menu), 0, sizeof(*menu));
        menu->serverToConnectIP = 0xFFFFFFFFu;
    }
    return environment;
}

void cBrevoldTrackMenuScript::init(IScriptEnvironment* environment)
{
    static const char* method = "cBrevoldTrackMenuScript::init";
    record = getRecord(environment);
    if (!KCHECK(MODULE_GAME, method, record != NULL)) return;
    stepEnvironment = environment;
    pages.setRecord(record);
    carPage.setRecord(record);
    carWorld.setRecord(record);
    raceBoxes.setRecord(record);
    menuLevel.setRecord(record);
    pages.setPointAreas(&menuLevel);
    // Both turns run only while their timer is below 1, so this value leaves the boxes at rest. It
    // also differs from the exact 1.0f at which step replays a deferred selection.
    record->campaignBoxAnimTimer = record->raceInfoBoxAnimTimer = MENU_LARGEST_FLOAT;
    record->freePlayLaps = record->freePlayAiPlayers = 1;
    record->loadedCarID = record->prevCurrCarID = -1;
    record->lobbyState = 4;
    if (!record->profile) record->profile = globalBrevoldTrackProfile;
    if (record->profile) {
        uint8_t sound = 100, music = 100;
        record->profile->getVolumes(&sound, &music);
        record->audioSoundVol = sound;
        record->audioMusicVol = music;
    }
    if (auto* sound = kernelService<ISound>(ClassID::SOUND)) record->origGlobalVolume = sound->getVolume(0);
    // The defaults above must be in place before this, because the file writes over them. The base
    // has to be set before load, as it tells the resource which environment to fill. A record that
    // already holds a resource is not read again until exit has released it.
    if (auto* loader = kernelService<cConfigLoader>(ClassID::CONFIG_LOADER); loader && !record->configResource) {
        // Without the file the record keeps its defaults.
        record->configResource = loader->load(MENU_FILE);
        if (record->configResource) {
            record->configResource->setBase(environment);
            record->configResource->load();
        }
    }
    // The test keeps a repeated init from registering a second component. An index of 0xFF stands
    // for none registered, and step and loadPage check it before they make the component active.
    if (!inputComponent) {
        inputComponent = new cBrevoldTrackMenuScriptInputComponent(this);
        if (auto* input = kernelService<IInput>(ClassID::INPUT))
            inputComponentIndex = input->registerInputComponent(inputComponent, 0);
    }
    // The unlock tables have to be read before the race names are collected from them below.
    globalBrevoldTrackUnlockTables.read(UNLOCK_FILE);
    unlockState = cBrevoldTrackProfileUnlockState(globalBrevoldTrackProfile);
    std::vector<std::string> raceNames;
    for (const auto& race : globalBrevoldTrackUnlockTables.races) raceNames.push_back(race.name);
    pages.setRaceNames(std::move(raceNames));
    if (globalBrevoldTrackProfile) {
        // This comes after the menu file was read, so the profile's car and paint win over
        // whatever the file put into these fields.
        record->currCarID = globalBrevoldTrackProfile->getSelectedCar();
        record->currCarPaintID = globalBrevoldTrackProfile->getSelectedPaint();
        // Cars are numbered in types of five models each: car 13 is type 2 (13 / 5) and model 3
        // (13 % 5).
        record->currTypeID = record->currCarID / 5;
        record->currModelID = record->currCarID % 5;
    }
    pages.readVideoSettings();
    if (pages.getTypedCommands().getCommands().empty()) pages.registerTypedCommands();
    currentMenuScript = this;
}

// The order matters: the fading page and the lobby move on in every pass, an active event then
// takes the rest of the pass for itself, and only without one do load sequence, page, car and race
// boxes follow.
void cBrevoldTrackMenuScript::step(IScriptEnvironment* environment)
{
    cBrevoldTrackMenuScriptNativeStruct* menu = getRecord(environment);
    if (!menu) return;
    record = menu;
    stepEnvironment = environment;
    pages.setRecord(menu);
    menuLevel.setRecord(menu);
    const float frameTime = frameSeconds();
    pages.stepFadingPage(frameTime);
    stepLobbyPages(environment, frameTime);
    if (menu->activeEventType != 0) {
        if (auto* input = kernelService<IInput>(ClassID::INPUT); input && inputComponentIndex != 0xFF)
            input->setActiveInputComponent(0, inputComponentIndex);
        sequencer.stepActiveEvent(menu, frameTime);
        // Page, car and race boxes stand still until the event is over, that is until
        // activeEventType is 0 again.
        return;
    }
    if (sequencer.getActiveLoadSequence()) sequencer.stepLoadSequence(menu, frameTime);
    // The message waits until neither a sequence nor an event is running and there is a page to
    // show it over. Both are tested again here because the sequence step just above works on the
    // same record and may have changed them.
    if (messagePending && !sequencer.getActiveLoadSequence() && menu->activeEventType == 0 && pages.getActivePage()) {
        // Cleared before the box opens, so one message gives one box.
        messagePending = false;
        pages.showMessageBox(pendingMessage.first.c_str(), pendingMessage.second.c_str());
    }
    // The comparison is exact, so the larger value set by init does not count. It stands before
    // the flip further down, so a flip that ends in this pass is noticed here in the next one.
    if (menu->raceInfoBoxAnimTimer == 1.0f) pages.replayDeferredSelection();
    // Fetched only now because the message box and the replayed selection can change the active
    // page; the rest of the pass works with this pointer.
    tMenuPage* page = pages.getActivePage();
    stepCredits(page, frameTime);
    if (page) {
        pages.stepActiveInputField(frameTime);
        pages.stepPageLabels(*page);
        blinkPageLabels(*page);
        pages.stepPointChangeDelay(frameTime);
        pages.stepPageObjects();
    }
    // The car stands in the menu level only while the menu is loaded.
    if (menuLoaded) carPage.step(frameTime);
    if (menuLoaded && page && page->name == "Campaign" && record) {
        uint8_t order[cBrevoldTrackMenuTransforms::NUM_CAMPAIGN_BOX];
        for (uint32_t b = 0; b < cBrevoldTrackMenuTransforms::NUM_CAMPAIGN_BOX; ++b)
            order[b] = raceBoxes.getCarouselPosition(b);
        // Box b moves towards the saved place of position order[b]: with order[0] equal to 2, box
        // 0 travels to where box 2 was saved. The timer is the record's own and is advanced by the
        // call.
        transforms.stepCampaignCarousel(record->campaignBoxAnimTimer, order, frameTime);
        stepRaceInfoFlip(frameTime);
    }
    if (page) {
        // The selected race's marker on the campaign world blinks on every page.
        if (record->selectedLevelID < 8 && record->selectedRaceID < 5) pages.stepMarkerBlink(frameTime);
        // The labels were blinked earlier in this pass with the old timer, so the new value shows
        // in the next one.
        carPage.advanceCarLabelBlinkTimer(frameTime);
    }
    // A changed video setting takes effect after the message box: the program starts again.
    if (pages.isRestartRequested() && pages.getPreviousPage() && pages.getPreviousPage()->name == "MessageBox2") {
        // The request is cleared first, so a restart that fails is logged once and not tried again
        // in each pass. The changed options mark must be saved before the restart, since the new
        // process can learn of it only from stored data.
        pages.clearRestartRequest();
        players.setOptionsChanged();
        players.save();
        restartProgram();
    }
}

void cBrevoldTrackMenuScript::blinkPageLabels(tMenuPage& page)
{
    for (tMenuLabel& label : page.labels) {
        // Only the name and the car timer are filled in; the lobby fields keep their defaults, so
        // no lobby blink is asked for here.
        tMenuLabelBlinkInput blink;
        blink.labelName = label.name.c_str();
        blink.carLabelBlinkTimer = carPage.getCarLabelBlinkTimer();
        const float alpha = menuLabelBlinkAlpha(blink);
        if (alpha >= 0.0f) menuLevel.setLabelAlpha(label, alpha);
    }
}

void cBrevoldTrackMenuScript::stepRaceInfoFlip(float frameTime)
{
    const bool showing = record->isRaceInfoBoxShowing != 0;
    // With no race selected (a negative number) the first box takes part in the flip.
    const uint32_t box = record->selectedRaceID >= 0 ? uint32_t(record->selectedRaceID) : 0;
    // The timer grows by twice the frame time, so a flip lasts half a second. With frames of 0.1 s
    // it goes 0.2, 0.4, 0.6, and the third pass reports the edge.
    const auto flip = transforms.stepRaceInfoFlip(record->raceInfoBoxAnimTimer, showing, box, frameTime);
    // The content changes while the box stands edge-on.
    if (flip.passedEdge) {
        if (showing)
            raceBoxes.showRaceInfoBox();
        else
            raceBoxes.showRaceBox();
    }
    if (flip.arrived) pages.raceInfoBoxAtRest(mouseView());
}

void cBrevoldTrackMenuScript::stepCredits(tMenuPage* page, float frameTime)
{
    if (!page || !record || page->name != "Credits") {
        // Forgetting the page on leaving makes the next visit set the credits up anew instead of
        // scrolling on.
        creditsPage = nullptr;
        return;
    }
    if (creditsPage != page) {
        cBrevoldTrackMenuCredits::tColours colours;
        if (auto* materials = kernelService<cMaterialManager>(ClassID::MATERIAL_MANAGER)) {
            const std::pair<const char*, float*> wanted[] = {{"custom/characterset_DEX_LAR", colours.normal},
                                                             {"custom/characterset_DEX_LAR_yellow", colours.heading}};
            // A material that is not found leaves its colour at the default of tColours. Each one
            // found is released once its diffuse colour has been read; the alpha is always 1,
            // whatever the material holds.
            for (const auto& [name, colour] : wanted)
                if (IMaterial* material = materials->getMaterial(name, LOD_KEY_DEFAULT)) {
                    colour[0] = material->getDiffuseR();
                    colour[1] = material->getDiffuseG();
                    colour[2] = material->getDiffuseB();
                    colour[3] = 1.0f;
                    materials->releaseMaterial(material);
                }
        }
        credits.setColours(colours);
        credits.setUp(*page, record->creditsScrollTime);
        creditsPage = page;
        // The first pass on the page only sets it up; scrolling begins with the next pass.
        return;
    }
    credits.step(*page, record->creditsScrollTime, frameTime);
}

void cBrevoldTrackMenuScript::exit(IScriptEnvironment* environment)
{
    screens.deleteImageObject();
    screens.deleteLoadingScreen();
    if (inputComponent) {
        // Unregistered before it is deleted, so the input service is not left with a pointer to
        // freed memory.
        if (auto* input = kernelService<IInput>(ClassID::INPUT)) input->unregisterInputComponent(inputComponent, 0);
        delete inputComponent;
        inputComponent = nullptr;
        inputComponentIndex = 0xFF;
    }
    // The car goes while its helpers still have the record and the level is still loaded; only
    // afterwards are their record pointers cleared.
    carPage.removeCar();
    carWorld.holdPaintMaterials(nullptr);
    carPage.setRecord(nullptr);
    carWorld.setRecord(nullptr);
    raceBoxes.setRecord(nullptr);
    lobby.setEnvironment(environment);
    lobby.releaseSharedMembers();
    if (cBrevoldTrackMenuScriptNativeStruct* menu = getRecord(environment)) {
        releaseKernelObject(menu->configResource);
        menu->configResource = nullptr;
        freeMenuTables(menu);
        delete menu->applicationInitGameFunctor;
        delete menu->applicationKillGameFunctor;
        menu->applicationInitGameFunctor = menu->applicationKillGameFunctor = nullptr;
        // They point into the menu's own copies of the waiting commands.
        menu->mapAfterRaceSelectAnim = menu->raceAfterRaceSelectAnim = nullptr;
    }
    menuLevel.unload(transforms);
    record = nullptr;
    stepEnvironment = nullptr;
    pages.setRecord(nullptr);
    menuLevel.setRecord(nullptr);
}

void cBrevoldTrackMenuScript::setRenderTargetList(IRenderTarget* const* list)
{
    renderTargetList.clear();
    // The list ends at its first null entry; a null list leaves no targets, and mouseView then
    // returns its default size.
    for (size_t i = 0; list && list[i]; ++i) renderTargetList.push_back(list[i]);
}

cBrevoldTrackMenuOptionPages::tMouseView cBrevoldTrackMenuScript::mouseView()
{
    cBrevoldTrackMenuOptionPages::tMouseView view;
    if (!renderTargetList.empty() && renderTargetList[0]) {
        view.width = renderTargetList[0]->getWidth();
        view.height = renderTargetList[0]->getHeight();
    }
    return view;
}

void cBrevoldTrackMenuScript::setMenuGroupNames(const char* const* names)
{
    menuGroupNames.clear();
    for (size_t i = 0; names && names[i]; ++i) menuGroupNames.emplace_back(names[i]);
}

bool cBrevoldTrackMenuScript::load(cDependencyGraph* graph)
{
    static const char* method = "cBrevoldTrackMenuScript::load";
    // The description is expected to be empty, so load is meant to run once for each script. The
    // colour lookup is set before description.load so that it is available while the description
    // is read.
    KASSERT(MODULE_GAME, method, description.getCharacterSets().empty());
    KASSERT(MODULE_GAME, method, description.getPages().empty());
    KASSERT(MODULE_GAME, method, description.getLoadSequences().empty());
    dependencyGraph = graph;
    carWorld.setGraph(graph);
    description.setColourLookup(menuMaterialColour);
    return description.load();
}

void cBrevoldTrackMenuScript::unloadMenu(cBrevoldTrackMenuScriptNativeStruct* menu)
{
    // A second call does nothing, so killMenu followed by exitProgram unloads the level once.
    if (!menuLoaded) return;
    carPage.removeCar();
    // The name is the paint number counted from 1 in two digits: paint 4 gives "05". The remainder
    // keeps it to two digits, so paint 99 gives "00".
    if (menu) std::snprintf(menu->playerMaterialName, sizeof(menu->playerMaterialName), "%02d",
                            int(menu->currCarPaintID + 1) % 100);
    menuLevel.unload(transforms);
    menuLoaded = false;
}

const char* cBrevoldTrackMenuScript::getActivePageName()
{
    const tMenuPage* page = pages.getActivePage();
    // The text belongs to the page, so the pointer is good only while that page and its name stay
    // unchanged.
    return page ? page->name.c_str() : nullptr;
}

bool cBrevoldTrackMenuScript::getPerformanceTestDone()
{
    // Without a profile there is nowhere to keep the result: no test.
    return !globalBrevoldTrackProfile || globalBrevoldTrackProfile->getPerformanceTestDone();
}

void cBrevoldTrackMenuScript::setPerformanceTestDone()
{
    if (globalBrevoldTrackProfile) globalBrevoldTrackProfile->setPerformanceTestDone();
}

void cBrevoldTrackMenuScript::bindScreens()
{
    // Bound again before a screen is created because the record, and the target it names, can
    // change between calls.
    screens.setRenderTarget(record ? record->view3dRenderTarget : nullptr);
    screens.setGraph(dependencyGraph);
}

void cBrevoldTrackMenuScript::loadImage(const char* name)
{
    bindScreens();
    screens.createImageObject(name);
}

void cBrevoldTrackMenuScript::deleteImage() { screens.deleteImageObject(); }

void cBrevoldTrackMenuScript::animateLoadingScreen(float frameTime)
{
    screens.animateLoadingScreen(frameTime, record ? record->loadingProgress : 0.0f);
}

bool cBrevoldTrackMenuScript::loadPage(const char* page, float frameTime)
{
    if (!menuLoaded) {
        // The menu runs on without its level when the level does not load (logged).
        menuLevel.setRecord(record);
        menuLevel.load(menuGroupNames, transforms);
        // The campaign marker blinks between the minimap's two colours.
        float marker[4], blink[4];
        if (menuMaterialColour("custom/minimap", marker) && menuMaterialColour("custom/minimap_selected", blink))
            pages.setMarkerColours(marker, blink);
        // Set whether or not the level loaded, so a failed load is not tried again until
        // unloadMenu has cleared it.
        menuLoaded = true;
    }
    // A null page keeps the active one, so a caller can load the level without changing pages.
    if (page) pages.setActivePage(page);
    if (auto* input = kernelService<IInput>(ClassID::INPUT); input && inputComponentIndex != 0xFF)
        input->setActiveInputComponent(0, inputComponentIndex);
    animateLoadingScreen(frameTime);
    return true;
}

void cBrevoldTrackMenuScript::killMenu()
{
    unloadMenu(record);
}

void cBrevoldTrackMenuScript::exitProgram()
{
    unloadMenu(record);
    cScheduler::requestStop();
}

void cBrevoldTrackMenuScript::restartProgram()
{
    if (!platform::restartProcess(platform::getProcessArguments()))
        KLOG_ERR(MODULE_GAME, "cBrevoldTrackMenuScript::restart", "The program could not start itself again");
}

void cBrevoldTrackMenuScript::restartInLowGraphics()
{
    if (cBrevoldTrackProfile* profile = globalBrevoldTrackProfile) profile->setResolution(0);
    const auto arguments = platform::makeRestartArguments(platform::getProcessArguments(), LOW_GRAPHICS_ARGUMENT);
    if (!platform::restartProcess(arguments))
        KLOG_ERR(MODULE_GAME, "cBrevoldTrackMenuScript::restartInLowGraphics",
                 "The program could not start itself again");
}

void cBrevoldTrackMenuScript::playVideo(const char* file, bool canSkip)
{
    static const char* method = "cBrevoldTrackMenuScript::stepLoadSequence";
    if (!file || !file[0]) return;
    // A video that is not there is left out; the sequence goes on.
    int64_t time = 0;
    // Only the result matters here: the time is not used, the query serves to find out whether the
    // file exists.
    if (!configfile::getModificationTime(file, &time)) {
        KLOG_WRN(MODULE_GAME, method, "Video <%s> not found; it is skipped", file);
        return;
    }
    // Created for the first video that is found and then kept for later ones; the destructor
    // releases it.
    if (!videoPlayer) videoPlayer = createKernelObject<cWin32VideoPlayer>(ClassID::VIDEO_PLAYER);
    if (!videoPlayer) {
        KLOG_WRN(MODULE_GAME, method, "No video player; <%s> is skipped", file);
        return;
    }
    KLOG_TRG(MODULE_GAME, method, "Video <%s> playing", file);
    videoPlayer->play(file, canSkip);
    // The time the video took is not one long frame for the menu.
    updateTimer();
}

void cBrevoldTrackMenuScript::playMusic(const char* name)
{
    if (auto* sound = kernelService<ISound>(ClassID::SOUND); sound && name) {
        sound->clearPlaylist();
        sound->playMusic(name, false);
    }
}

void cBrevoldTrackMenuScript::playRaceMusic()
{
    auto* sound = kernelService<ISound>(ClassID::SOUND);
    if (!sound) return;
    sound->clearPlaylist();
    // The seven race tracks in a random order; the menu's own track is never drawn.
    static const char* const TRACKS[8] = {"sound/menu", "sound/002", "sound/003", "sound/004",
                                          "sound/005",  "sound/006", "sound/007", "sound/008"};
    // Entry 0 is marked as taken from the start, which is what keeps the menu track out. Seven
    // draws meet seven free entries, so the inner loop can always find one; for the last draw one
    // of eight is free, about eight tries on average.
    bool taken[8] = {true, false, false, false, false, false, false, false};
    for (int n = 0; n < 7; ++n) {
        // The cast to unsigned comes before the remainder, so the index stays within 0 to 7.
        uint32_t k = uint32_t(krvRand()) % 8;
        while (taken[k]) k = uint32_t(krvRand()) % 8;
        taken[k] = true;
        sound->addToPlaylist(TRACKS[k]);
    }
}

void cBrevoldTrackMenuScript::setFadeFactor(float factor)
{
    if (auto* render = kernelService<IRender>(ClassID::RENDER)) render->setFade(factor);
}

void cBrevoldTrackMenuScript::updateTimer()
{
    if (auto* timer = kernelService<cWin32KernelTimer>(ClassID::KERNEL_TIMER)) timer->update();
}

void cBrevoldTrackMenuScript::pauseRace(bool pause)
{
    static const char* method = "cBrevoldTrackMenuScript::stepLoadSequence";
    IScriptEnvironment* loop = record ? record->loopScriptEnvironment : nullptr;
    if (!KCHECK(MODULE_GAME, method, loop != NULL)) return;
    const char* field = pause ? "doPause" : "doUnPause";
    // Pausing and resuming have separate flags in the loop script's environment, found by name.
    // This method only raises them to 1 and never lowers the opposite one.
    auto* flag = static_cast<int32_t*>(loop->getParameter(field));
    if (!flag) {
        KLOG_WRN(MODULE_GAME, method, "The loop script has no <%s>", field);
        return;
    }
    *flag = 1;
}

void cBrevoldTrackMenuScript::setRace(const char* index)
{
    static const char* method = "cBrevoldTrackMenuScript::stepLoadSequence";
    // A missing index becomes -1 and is refused by the same range check that guards the access to
    // the race table below.
    const int race = index ? std::atoi(index) : -1;
    if (race < 0 || race >= int(NUM_CAMPAIGN_RACES)) {
        KLOG_WRN(MODULE_GAME, method, "setRace <%s> names no campaign race", index ? index : "");
        return;
    }
    if (record) {
        record->currRaceID = race;
        record->gameType = GAME_TYPE_CAMPAIGN;
    }
    if (auto* options = kernelService<cOptions>(ClassID::OPTIONS))
        options->setRaceName(globalBrevoldTrackUnlockTables.races[race].name.c_str());
}

void cBrevoldTrackMenuScript::loadingScreen(int32_t eventType, const char* text)
{
    bindScreens();
    switch (eventType) {
    case EVENT_CREATE_ANIMATED_RACE_LOADING_SCREEN: screens.createRaceLoadingScreen(text); break;
    case EVENT_CREATE_ANIMATED_GAME_LOADING_SCREEN: screens.createGameLoadingScreen(); break;
    case EVENT_CREATE_ANIMATED_MENU_LOADING_SCREEN: screens.createMenuLoadingScreen(); break;
    case EVENT_CREATE_ANIMATED_SIMULATOR_LOADING_SCREEN: screens.createSimulatorLoadingScreen(text); break;
    // Every other event type removes the loading screen, so an event added without its own case
    // does that too.
    default: screens.deleteLoadingScreen(); break;
    }
}

void cBrevoldTrackMenuScript::playSound(const char* cue)
{
    if (auto* sound = kernelService<ISound>(ClassID::SOUND); sound && cue) sound->playSound(cue);
}

tMenuControlKeys cBrevoldTrackMenuScript::getControlKeys()
{
    tMenuControlKeys keys;
    // Without a profile the keys keep the defaults of tMenuControlKeys.
    if (cBrevoldTrackProfile* profile = globalBrevoldTrackProfile)
        for (uint8_t k = 0; k < 7; ++k) keys.key[k] = profile->getControlKey(k);
    return keys;
}
