#pragma once
#include <cstdint>
#include <functional>

#include "game/brevoldtrack/records/brevoldtrackscoringdata.h"
#include "game/common/gamescript.h"

class cGameServer;
class cVyrantRemoteClient;
class IScriptEnvironment;

// The network side of a LAN race, run by every machine on its own copy of the
// LAN race record: the host waits for the players to load, everybody starts
// together, the host computes positions, finish states and the summary lines
// and the clients take them over, players who leave are marked and announced,
// and a finished player's camera moves to the cars still racing. The script
// keeps no state of its own: everything lives in the record.
class cBrevoldTrackLanGameScript : public cGameScript {
public:
    static constexpr const char* RECORD_NAME = cBrevoldTrackLanGameScriptNativeStructDescription::STRUCT_NAME;
    static constexpr float NOT_SET = 3.4028235e38f;
    static constexpr int32_t LEFT_THE_RACE = 100;
    static constexpr uint8_t NO_USER = 255;
    static constexpr uint32_t NUM_PLAYERS = 5;
    static constexpr int32_t MAX_SUMMARY_LINES = 5;
    static constexpr float START_WAIT_SECONDS = 40.0f;
    static constexpr float FROZEN_START_SECONDS = 11.0f;
    static constexpr int32_t RESTART_PASSES = 50;
    static constexpr float SPECTATOR_SWITCH_SECONDS = 5.0f;

    cBrevoldTrackLanGameScript();
    IScriptEnvironment* createEnvironment() override;
    void step(IScriptEnvironment* environment) override;

    static tBrevoldTrackLanGameRecord* getRecord(IScriptEnvironment* environment);

    // One pass with this machine's user id and the frame time; `server` may be null.
    static void stepRecord(tBrevoldTrackLanGameRecord& s, uint8_t me, float dt, cGameServer* server);

    // The host's pass takes the race-control station's requests (null: no
    // station): its pause into `panicButton`, a restart of the running race
    // into `restartRace`. True when a restart was asked for.
    static bool takeStationRequests(tBrevoldTrackLanGameRecord& s, cVyrantRemoteClient* station);

    // The car (0-4) the change-camera key moves a finished player's view to:
    // the next car after the watched one that is still racing, car 0 at an
    // empty slot; -1 when every other car has finished.
    static int32_t nextCarToWatch(const tBrevoldTrackLanGameRecord& s);

    // What other machines wrote is made safe to use: names and summary texts
    // end within their fields, the summary count lies in 0-5, the summary's
    // user ids in 0-4, and loss reports name users 0-4 at most five times.
    static void checkReceived(tBrevoldTrackLanGameRecord& s);

    // The record's field names as the network services take them: those the
    // online game organizer carries (before the race runs), those the
    // transmitter carries (while it runs), and the start flag the organizer
    // carries last. A network race shares a few more.
    static void forEachOrganizerName(bool networkRace, const std::function<void(const char*)>& visit);
    static void forEachTransmitterName(bool networkRace, const std::function<void(const char*)>& visit);
    static constexpr const char* START_RACE_NAME = "startRace";

    // Per-user fields by user id (0-4); null for any other id.
    static int32_t* finishedOf(tBrevoldTrackLanGameRecord& s, uint32_t user);
    static int32_t* positionOf(tBrevoldTrackLanGameRecord& s, uint32_t user);
    static int32_t* scoreOf(tBrevoldTrackLanGameRecord& s, uint32_t user);
    static char* nameOf(tBrevoldTrackLanGameRecord& s, uint32_t user);
};

class cBrevoldTrackLanGameScriptResource : public tOwnedScriptResource<cBrevoldTrackLanGameScript> {};

// The game window buttons the LAN race installs; `param` is the loop script's environment.
void onReturnToSummaryFromQuit(void* param);
void onLanContinueAlone(void* param);
void onLanCutSceneResume(void* param);
