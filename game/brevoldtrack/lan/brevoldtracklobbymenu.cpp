// The lobby inside the menu script: its view of the menu, the page changes
// that host and join, and the lobby's commands.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/brevoldtrack/lan/brevoldtracklobby.h"
#include "game/brevoldtrack/records/brevoldtrackfields.h"
#include "game/brevoldtrack/menu/brevoldtrackmenuscript.h"
#include "game/brevoldtrack/records/brevoldtrackmenuscriptdata.h"
#include "game/brevoldtrack/profile/brevoldtrackprofile.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "network/gameserver.h"

extern cBrevoldTrackProfile* globalBrevoldTrackProfile;

// What a player sees happen in the lobby goes to the trigger log, which the
// game shows on its console.
#define KLOG_TRG(module, method, ...) KLOG(trigger, module, method, __VA_ARGS__)

namespace {

constexpr const char* LOBBY_PAGE = "MultiplayerLobby";
constexpr const char* SERVER_LIST_PAGE = "Multiplayer";
constexpr uint8_t SERVER_LIST_ROWS = 6;

class cLobbyMenu : public IBrevoldTrackLobbyMenu {
public:
    explicit cLobbyMenu(cBrevoldTrackMenuScript& script) : script(script) {}
    void setActivePage(const char* name) override { script.getPages().setActivePage(name); }
    bool runLoadSequence(const char* name) override { return script.runLoadSequence(name); }
    bool isLoadSequenceRunning(const char* name) override
    {
        const tLoadSequence* running = script.getSequencer().getActiveLoadSequence();
        return running && running->hasName && running->name == name;
    }
    void showMessage(const char* line1, const char* line2) override
    {
        KLOG_MSG(MODULE_GAME, "cBrevoldTrackMenuScript::stepLobby", "Lobby message <%s> <%s>", line1, line2);
        // The player is told in the message box, over the page the lobby left
        // him on; a box already open (the wait for the host) takes the lines,
        // so that its answer still goes back behind both.
        auto& pages = script.getPages();
        const tMenuPage* active = pages.getActivePage();
        if (!active || active->name != "MessageBox2") {
            pages.showMessageBox(brevoldfields::localised(line1), brevoldfields::localised(line2));
        } else if (record) {
            std::snprintf(record->messageBoxLine0, sizeof(record->messageBoxLine0), "%.63s",
                          brevoldfields::localised(line1));
            std::snprintf(record->messageBoxLine1, sizeof(record->messageBoxLine1), "%.63s",
                          brevoldfields::localised(line2));
        }
    }
    void showWaitingForHost() override { script.getPages().showWaitingForHostBox(); }
    void setPointDisabled(const char* id, bool disabled) override { script.setPointEnabled(LOBBY_PAGE, id, !disabled); }
    void setObjectVisible(const char* name, bool visible) override { script.setObjectVisible(name, visible); }
    void playSound(const char* cue) override { script.playSound(cue); }
    const char* getProfileName() override
    {
        const char* name = globalBrevoldTrackProfile
                               ? globalBrevoldTrackProfile->getProfileName(cBrevoldTrackProfile::ACTIVE_PROFILE)
                               : nullptr;
        return name && name[0] ? name : "Player";
    }

    void renamePagePoint(const char* objectName, const char* id) override
    {
        if (tMenuPage* page = script.getDescription().findPage(LOBBY_PAGE))
            for (tMenuPoint& point : page->points)
                if (point.objectName == objectName) point.id = id;
    }
    void setLabelText(const char* name, const char* text) override
    {
        tMenuPage* page = script.getDescription().findPage(LOBBY_PAGE);
        tMenuLabel* label = page ? page->findLabel(name) : nullptr;
        if (!label) return;
        label->value = text ? text : "";
        label->hasRefValue = 0;
        label->hasFormat = false;
        label->needsRefresh = 1;
    }

    void setLabelSkipped(const char* name, bool skipped) override
    {
        tMenuPage* page = script.getDescription().findPage(LOBBY_PAGE);
        tMenuLabel* label = page ? page->findLabel(name) : nullptr;
        if (!label || (label->skipOnNavigation != 0) == skipped) return;
        label->skipOnNavigation = skipped ? 1 : 0;
        label->needsRefresh = 1;
    }

    void showLobbyArrows(bool shown) override { script.getPages().showLobbyArrows(shown); }
    void askYesNo(const char* question) override { script.getPages().showAreYouSureBox(question); }
    void showLobbyTrack(uint32_t map, uint32_t slot) override
    {
        if (!record) return;
        record->selectedLevelID = int32_t(map);
        record->selectedRaceID = int32_t(slot);
        record->currRaceID = record->lobbyLocation;
        char key[32];
        std::snprintf(key, sizeof(key), "LevelName_%02d", int(map));
        std::snprintf(record->currMapName, sizeof(record->currMapName), "%s", brevoldfields::localised(key));
        const char* race = globalBrevoldTrackUnlockTables.races[record->lobbyLocation].name.c_str();
        std::snprintf(record->raceName1, sizeof(record->raceName1), "%s", brevoldfields::localised(race));
        KLOG_TRG(MODULE_GAME, "cBrevoldTrackMenuScript::changeMap", "Lobby track: %s", race);
    }

    cBrevoldTrackMenuScript& script;
    cBrevoldTrackMenuScriptNativeStruct* record = nullptr;
};

} // namespace

void cBrevoldTrackMenuScript::runLobbyCommand(const tMenuAction& action, void* context)
{
    auto* script = static_cast<cBrevoldTrackMenuScript*>(context);
    cBrevoldTrackMenuScriptNativeStruct* menu = script ? script->record : nullptr;
    if (!menu) return;
    cBrevoldTrackLobby& lobby = script->lobby;
    auto& pages = script->getPages();
    switch (action.command) {
    case MENU_ACTION_SEND_CHAT_MESSAGE: lobby.sendChatMessage(); return;
    case MENU_ACTION_ENTER_CHAT_MESSAGE: {
        // A line starts with the player's name, however the lobby was reached.
        if (!script->lobbyMenu) return;
        char prefix[sizeof(menu->lobbyChatInputField)];
        std::snprintf(prefix, sizeof(prefix), "%s: ", script->lobbyMenu->getProfileName());
        if (std::strncmp(menu->lobbyChatInputField, prefix, std::strlen(prefix)) != 0)
            std::snprintf(menu->lobbyChatInputField, sizeof(menu->lobbyChatInputField), "%s", prefix);
        if (pages.setActiveInputField("lobbychat_07")) pages.setActivePagePoint("chat");
        return;
    }
    case MENU_ACTION_CANCEL_CHAT_MESSAGE: {
        tMenuPage* page = pages.getActivePage();
        const char* point = pages.getActiveInputField() ? "chat" : "back";
        if (page && page->findPoint(point)) pages.setActivePagePoint(point);
        pages.closeInputField();
        return;
    }
    // Only the car page opened from the lobby hands these on: it returns to the lobby.
    case MENU_ACTION_NEXT_PAGE:
    case MENU_ACTION_NEXT_LOAD_SEQUENCE: lobby.returnFromCarPage(true, action.sound.c_str()); return;
    case MENU_ACTION_LEAVE_LOBBY:
        lobby.leaveLobby();
        menu->playerRole = 0;
        return;
    case MENU_ACTION_INCREASE:
    case MENU_ACTION_DECREASE: lobby.settingStepped(action.argument.c_str()); return;
    case MENU_ACTION_KICK:
        if (action.argument == KICK_ANSWER_YES)
            lobby.kickAskedPlayer();
        else
            lobby.askKick(action.argument.c_str());
        return;
    default: break;
    }
    if (action.command != MENU_ACTION_SET_READY_FLAG) return;
    auto* server = kernelService<cGameServer>(ClassID::GAME_SERVER);
    if (!server || server->getUserId() == 255) return;
    if (!server->isHosting()) {
        const bool toggle = action.argument == "switch";
        const int32_t& own = cBrevoldTrackLobby::slotReady(*menu, server->getUserId());
        lobby.setReady(toggle ? own == 0 : std::atoi(action.argument.c_str()) != 0);
        return;
    }
    // The host's point of the same place starts the race.
    lobby.hostStart();
}

void cBrevoldTrackMenuScript::stepLobbyPages(IScriptEnvironment* environment, float frameTime)
{
    if (!record) return;
    if (!lobbyMenu) {
        lobbyMenu = std::make_unique<cLobbyMenu>(*this);
        lobby.setMenu(lobbyMenu.get());
        pages.setLobbyCommandSink(runLobbyCommand, this);
    }
    static_cast<cLobbyMenu*>(lobbyMenu.get())->record = record;
    lobby.setRecord(record);
    lobby.setEnvironment(environment);
    auto* server = kernelService<cGameServer>(ClassID::GAME_SERVER);
    const char* pageName = getActivePageName();
    const std::string page = pageName ? pageName : "";

    // A returning player's wait for the host shows in the message box; the
    // lobby steps on under it.
    const bool waitingForHost = page == "MessageBox2" && record->lobbyState == 2;
    // The server list fills while its page shows, and while a returning
    // player looks for the host's game in it.
    const bool listWanted = page == SERVER_LIST_PAGE || waitingForHost;
    if (server && listWanted && !serverListShown) {
        server->setServerListTable(environment, SERVER_LIST_ROWS);
        server->connectToHost("255.255.255.255");
        serverListShown = true;
    } else if (!listWanted) {
        serverListShown = false;
    }
    // The server row the player stands on is the one chosen, and marked.
    if (page == SERVER_LIST_PAGE) {
        const char* rows[SERVER_LIST_ROWS] = {record->server0_Name, record->server1_Name, record->server2_Name,
                                              record->server3_Name, record->server4_Name, record->server5_Name};
        for (int i = 0; i < SERVER_LIST_ROWS; ++i) {
            const std::string name(rows[i], strnlen(rows[i], sizeof(record->server0_Name)));
            if (loggedServers[i] == name) continue;
            loggedServers[i] = name;
            KLOG_TRG(MODULE_GAME, "cBrevoldTrackMenuScript::stepLobby", "Server list row %d: %s", i, name.c_str());
        }
        const tMenuPage* list = pages.getActivePage();
        int chosen = -1;
        if (list && list->activePoint && std::sscanf(list->activePoint->id.c_str(), "server%d", &chosen) != 1) chosen = -1;
        if (chosen < -1 || chosen >= SERVER_LIST_ROWS) chosen = -1;
        if (chosen != record->currMultiplayerServerID || !serverMarksShown) {
            record->currMultiplayerServerID = chosen;
            lobby.refreshServerChoiceBox();
            serverMarksShown = true;
        }
    } else {
        serverMarksShown = false;
    }

    // Coming to the lobby from the server list hosts, or joins the server chosen.
    if (page == LOBBY_PAGE && page != lastPage && record->lobbyState != 3 && record->playerRole == 0 &&
        record->serverToConnectIP == 0xFFFFFFFFu && record->lobbyToConnect == 0) {
        lobby.resetLobbyState();
        const tMenuPage* previous = pages.getPreviousPage();
        const tMenuPoint* chosen = previous ? previous->activePoint : nullptr;
        int server = -1;
        if (chosen && std::sscanf(chosen->id.c_str(), "server%d", &server) == 1 && server >= 0 &&
            server < SERVER_LIST_ROWS) {
            char(*names[])[32] = {&record->server0_Name, &record->server1_Name, &record->server2_Name,
                                  &record->server3_Name, &record->server4_Name, &record->server5_Name};
            std::snprintf(record->lobbyServerName, sizeof(record->lobbyServerName), "%s", *names[server]);
            if (!lobby.connectToLobbyServer(record->lobbyServerName)) {
                // The box's answer goes back to the server list.
                pages.setActivePage(SERVER_LIST_PAGE);
                lobbyMenu->showMessage("multi_failed_to_connect_line1", "multi_failed_to_connect_line2");
            }
        } else {
            lobby.hostGame();
        }
    } else if ((page == SERVER_LIST_PAGE || page == "MainMenu") && lastPage == LOBBY_PAGE &&
               record->lobbyState == 3 && record->lobbyStartRace == 0) {
        lobby.leaveLobby();
        record->playerRole = 0;
    }
    // A page change with a map fade passes through no page at all: the page
    // left is the last one shown.
    if (!page.empty()) lastPage = page;

    // The car page opened from the lobby keeps the lobby alive: its time-outs
    // are shorter than a player takes to choose.
    const bool choosingLobbyCar = page == "CarSelect" && record->carSelectFromLobbyScreen && record->lobbyState == 3;
    if (page == LOBBY_PAGE || choosingLobbyCar || waitingForHost) lobby.stepLobby(frameTime);
    lobby.stepLobbyStartRace();
    if (!sequencer.getActiveLoadSequence()) lobby.stepMultiplayerLobbyReturn(frameTime);
}

void applyLanPortSwitch(const char* commandLine)
{
    static const char* method = "cBrevoldTrack::initMenu";
    const char* at = commandLine ? std::strstr(commandLine, "-lanPort=") : nullptr;
    auto* server = kernelService<cGameServer>(ClassID::GAME_SERVER);
    if (!at || !server) return;
    char* end = nullptr;
    const long port = std::strtol(at + 9, &end, 10);
    // The datagrams go to the port after the stream port, as on the game's own ports.
    if (end == at + 9 || port <= 0 || port >= 65535) {
        KLOG_ERR(MODULE_GAME, method, "-lanPort needs a port of 1-65534; the game's own ports stay");
        return;
    }
    tLanSettings settings = server->getSettings();
    settings.gamePort = uint16_t(port);
    settings.datagramPort = uint16_t(port + 1);
    server->setSettings(settings);
    KLOG_TRG(MODULE_GAME, method, "LAN games use the ports %ld and %ld", port, port + 1);
}
