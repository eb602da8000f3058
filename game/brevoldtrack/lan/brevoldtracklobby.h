#pragma once
#include <array>
#include <cstdint>
#include <string>

struct cBrevoldTrackMenuScriptNativeStruct;
class cGameServer;
class IOnlineGameOrganizer;
class IScriptEnvironment;

// What the lobby needs of the menu around it; the menu script implements it,
// tests put a recorder in its place.
class IBrevoldTrackLobbyMenu {
public:
    virtual ~IBrevoldTrackLobbyMenu() = default;
    virtual void setActivePage(const char* name) = 0;
    virtual bool runLoadSequence(const char* name) = 0;
    virtual bool isLoadSequenceRunning(const char* name) = 0;
    virtual void showMessage(const char* line1Key, const char* line2Key) = 0;
    virtual void setPointDisabled(const char* pointId, bool disabled) = 0;
    virtual void setObjectVisible(const char* name, bool visible) = 0;
    virtual void playSound(const char* cue) = 0;
    virtual const char* getProfileName() = 0;
    // Every point of the lobby page whose objectName is `objectName` gets `id`.
    virtual void renamePagePoint(const char*, const char*) {}
    // A label of the lobby page shows `text`.
    virtual void setLabelText(const char*, const char*) {}
    // A label of the lobby page is passed by (or no longer) when the keys move between its points.
    virtual void setLabelSkipped(const char*, bool) {}
    // The yes/no box asks `question`; its yes comes back as kickAskedPlayer.
    virtual void askYesNo(const char*) {}
    // The lobby's track is the campaign race in `slot` of `map`.
    virtual void showLobbyTrack(uint32_t, uint32_t) {}
    // The marks either side of the race settings, which only the host steps.
    virtual void showLobbyArrows(bool) {}
    // The message box counts down the seconds a returning player waits for the host.
    virtual void showWaitingForHost() {}
};

// While the window is in the background the frame runs on without drawing,
// so that a lobby or network race in the background keeps its connections.
void keepRunningInBackground(bool keep);

// The multiplayer lobby of the menu: hosting and joining a LAN game, the
// player slots (slot k is the game server's user id k), chat, the start of
// the race and the return after it. Every value another machine can write
// is checked before the lobby uses it.
class cBrevoldTrackLobby {
public:
    enum tRole : uint8_t {
        LOBBY_NONE = 0,
        LOBBY_HOST_CANDIDATE = 1,
        LOBBY_HOST = 2,
        LOBBY_PLAYER_CANDIDATE = 3,
        LOBBY_PLAYER = 4,
    };
    static constexpr uint8_t NUM_SLOTS = 5;
    static constexpr uint8_t NUM_CHAT_LINES = 6;
    static constexpr float LOBBY_TIMEOUT = 8.0f;
    static constexpr float AWAY_TIMEOUT = 20.0f;

    void setRecord(cBrevoldTrackMenuScriptNativeStruct* newRecord) { record = newRecord; }
    void setMenu(IBrevoldTrackLobbyMenu* newMenu) { menu = newMenu; }
    // The machine's LAN services; by default the kernel context's.
    void setServices(cGameServer* server, IOnlineGameOrganizer* organizer);
    // The menu environment whose members travel and which the game server
    // writes its connection events into.
    void setEnvironment(IScriptEnvironment* environment) { menuEnvironment = environment; }

    // A new visit of the lobby starts from empty settings and slots; the
    // human and confirmed flags stay.
    void resetLobbyState();
    void hostGame();
    // The lobby page's buttons and their labels for the host or a player.
    void showLobbyButtons(bool host);
    bool connectToLobbyServer(const char* serverName);
    bool connectToIp(uint32_t ip, uint32_t port);
    void connectToLobby(uint64_t lobbyId);
    void leaveLobby();
    void fillLobbyAiPlayers();
    void stepLobby(float frameTime);
    void stepLobbyStartRace();
    void stepMultiplayerLobbyReturn(float frameTime);
    void sendChatMessage();
    // The host asks whether to kick the player of the slot named by the
    // argument (1-4, or "kick.002" ... "kick.005"); false when the slot holds
    // no joined player.
    bool askKick(const char* argument);
    // The yes of the kick question: the game server drops that player.
    void kickAskedPlayer();
    void setReady(bool ready);
    // The host's start: the LAN race once every other player is ready, or,
    // with no one joined, a free race on the lobby's settings against its AI
    // players. Returns what it started.
    enum tHostStart { START_NOTHING, START_LAN_RACE, START_FREE_RACE };
    tHostStart hostStart();

    // The server list marks the row of `currMultiplayerServerID` (-1: none).
    void refreshServerChoiceBox();
    // The car page opened from the lobby goes back to it with the chosen car
    // and paint in this machine's slot; a locked car keeps the page.
    bool returnFromCarPage(bool carUnlocked, const char* sound);
    // The host's keys stepped the lobby's setting `member`: a new AI count
    // rebuilds the AI players at once. A player's machine changes nothing.
    void settingStepped(const char* member);

    // Stops the organizer and takes the menu's members back from it and from
    // the game server, while the menu environment still lives.
    void releaseSharedMembers();

    // Drops what another machine wrote out of range: the value of the last
    // pass stays, texts get their end. Runs before each pass of the lobby.
    void checkReceivedValues();

    // The slot's members by number.
    static int32_t& slotCar(cBrevoldTrackMenuScriptNativeStruct& r, uint32_t k);
    static int32_t& slotPaint(cBrevoldTrackMenuScriptNativeStruct& r, uint32_t k);
    static int32_t& slotReady(cBrevoldTrackMenuScriptNativeStruct& r, uint32_t k);
    static int32_t& slotConfirmed(cBrevoldTrackMenuScriptNativeStruct& r, uint32_t k);
    static int32_t& slotStartpoint(cBrevoldTrackMenuScriptNativeStruct& r, uint32_t k);
    static int32_t& slotHuman(cBrevoldTrackMenuScriptNativeStruct& r, uint32_t k);
    static float& slotTimeout(cBrevoldTrackMenuScriptNativeStruct& r, uint32_t k);
    static char* slotName(cBrevoldTrackMenuScriptNativeStruct& r, uint32_t k);
    static char* slotNameText(cBrevoldTrackMenuScriptNativeStruct& r, uint32_t k);
    static char* slotChatMessage(cBrevoldTrackMenuScriptNativeStruct& r, uint32_t k);
    static char* chatLine(cBrevoldTrackMenuScriptNativeStruct& r, uint32_t i);
    static char* recvChatLine(cBrevoldTrackMenuScriptNativeStruct& r, uint32_t i);

private:
    cGameServer* gameServer();
    IOnlineGameOrganizer* organizer();
    uint8_t ownUserId();
    float keepAlive() const;
    const char* profileName();
    void startOrganizer(bool host);
    void stopOrganizer();
    void registerSharedMembers();
    void listenForServers();
    void clearChat();
    void addChatLine(const char* text, const char* received);
    void collectChat();
    void drawStartPoints();
    void snapshotValues();
    void showTrackChange();

    cBrevoldTrackMenuScriptNativeStruct* record = nullptr;
    IBrevoldTrackLobbyMenu* menu = nullptr;
    IScriptEnvironment* menuEnvironment = nullptr;
    cGameServer* server = nullptr;
    IOnlineGameOrganizer* lobbyOrganizer = nullptr;
    bool servicesGiven = false;
    bool membersRegistered = false;
    bool organizerRunning = false;
    float chatClock = 0.0f;
    // The last accepted value of every checked number, in the order of the check table.
    std::array<int32_t, 64> accepted{};
    bool haveAccepted = false;
    // What the log last said of each slot.
    std::array<std::string, NUM_SLOTS> loggedSlots;
    uint8_t loggedUserId = 255;
};

// The race types the lobby offers, in the order its keys step through them.
constexpr int32_t LOBBY_RACE_TYPES[] = {0, 1, 2, 11};

// One key step of the lobby's race type: `amount` types on (or back) through
// the offered ones, kept when that passes `limit`, or `turnOverValue` with
// the turn-over flag. A value between the offered types steps to the
// nearest one in the key's direction.
int32_t steppedLobbyRaceType(int32_t value, bool up, int32_t amount, int32_t limit, bool turnOver,
                             int32_t turnOverValue);

// "-lanPort=N" on the command line: the game server hosts on the port N (and
// N + 1 for datagrams) in place of the game's own ports.
void applyLanPortSwitch(const char* commandLine);
