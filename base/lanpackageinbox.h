#pragma once
#include <cstdint>
#include <vector>

class cBase;
struct tLanGameServerLink;

// The tags that open the race-state messages, one per reader.
constexpr uint32_t ORGANIZER_MESSAGE_TAG = 0xFAB00001u;
constexpr uint32_t TRANSMITTER_MESSAGE_TAG = 0xFAB00002u;

struct tLanPackage {
    uint8_t userId; // the peer it came from
    std::vector<uint8_t> bytes;
};

// The transmitter and the organizer read the one received-package queue of
// the LAN game server. Whichever runs first sorts every waiting package into
// the inbox of the reader its tag names, so that neither consumes the other's.
// A package for a reader that is not running, or with another tag, is dropped.
void setLanPackageReader(cBase* server, uint32_t tag, bool reading);
void collectLanPackages(cBase* server, const tLanGameServerLink* link);
bool takeLanPackage(cBase* server, uint32_t tag, tLanPackage& package);
