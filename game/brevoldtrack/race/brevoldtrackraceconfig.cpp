/*
 * Stores race settings as heap copies of the strings passed in, with matching cleanup. Single
 * settings are replaced in place, the AI lists are sized in one step and then filled by index, and
 * the online, camera and group lists grow by one entry per add. Lists that describe the same thing
 * run in parallel under one shared count, so index i means the same opponent, player or camera in
 * each of them. A count is raised only after all its lists have the room, which keeps the getters'
 * range checks and the destructor's loops correct.
 */
#include "game/brevoldtrack/race/brevoldtrackraceconfig.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "implementation/kernel/helpers.h"
#include "implementation/kernel/log.h"

namespace {

// Backs the single-string setters and the AI entry setters. The old copy is deleted first, so a
// pointer fetched earlier from the matching getter is dead after this call.
void replaceString(char*& slot, const char* text)
{
    delete[] slot;
    slot = duplicateString(text);
}

// Two allocators are at work: the strings are released with delete[], the pointer array with free,
// because it comes from calloc or realloc. Null entries are harmless to delete[]. The list is
// reset to null so that it can be allocated or released again, but the count stays the caller's to
// reset.
void freeStrings(char**& list, uint32_t count)
{
    if (list)
        for (uint32_t i = 0; i < count; ++i) delete[] list[i];
    std::free(list);
    list = nullptr;
}

bool isListed(char* const* list, uint32_t count, const char* name)
{
    // A null name never counts as a duplicate, so adding null twice is not stopped here. Null
    // entries already in the list are skipped below before strcmp would read them.
    if (!name) return false;
    for (uint32_t i = 0; i < count; ++i)
        if (list[i] && std::strcmp(list[i], name) == 0) return true;
    return false;
}

// Grows a list to exactly `count` + 1 elements; false (list untouched) when out of memory.
template <typename T>
bool growByOne(T*& list, uint32_t count)
{
    // With a null list realloc acts as malloc, so the first add needs no special case. Elements
    // are moved as raw bytes, which limits T to plain types such as the pointers and bytes used
    // here. The result goes to a separate variable so that the old block is not lost on failure.
    T* grown = static_cast<T*>(std::realloc(list, sizeof(T) * (size_t(count) + 1)));
    if (!grown) return false;
    list = grown;
    return true;
}

// A count that cannot express one more entry refuses the add rather than wrapping to 0.
bool hasRoom(uint32_t count, uint32_t limit, const char* method, const char* name)
{
    // With a limit of 255, a count of 254 passes and becomes 255; the next add finds 255 < 255
    // false and is refused, so the highest index in use is 254.
    if (count < limit) return true;
    KLOG_ERR(MODULE_GAME, method, "List full (%u entries), <%s> not added", count, name ? name : "");
    return false;
}

} // namespace

cBrevoldTrackRaceConfig::cBrevoldTrackRaceConfig() = default;

cBrevoldTrackRaceConfig::~cBrevoldTrackRaceConfig()
{
    // Each list is released with the count it shares with its siblings. A new list needs its line
    // here, with the count that governs it, or its strings leak.
    freeStrings(cutSceneCameras, nCutSceneCamera);
    freeStrings(activeGroups, nActiveGroups);
    freeStrings(aiOpponentCarNames, nAiOpponent);
    freeStrings(aiOpponentWheelNames, nAiOpponent);
    freeStrings(aiOpponentCarMaterials, nAiOpponent);
    freeStrings(onlinePlayerNames, nOnlinePlayer);
    freeStrings(onlineCarNames, nOnlinePlayer);
    freeStrings(onlineWheelNames, nOnlinePlayer);
    freeStrings(onlineCarMaterials, nOnlinePlayer);
    // The user ids are plain bytes without strings of their own, so the array alone is freed.
    std::free(onlinePlayerUserIds);
    freeStrings(animatedCameraNames, nAnimatedCamera);
    freeStrings(animatedCameraCurves, nAnimatedCamera);
    delete[] playerCarName;
    delete[] playerWheelName;
    delete[] playerCarMaterial;
    delete[] splitScreenPlayerTwoCarName;
    delete[] splitScreenPlayerTwoWheelName;
    delete[] splitScreenPlayerTwoCarMaterial;
    delete[] level;
    delete[] raceMode;
    delete[] environment;
    delete[] animatedCameraToEdit;
}

void cBrevoldTrackRaceConfig::setLevel(const char* name) { replaceString(level, name); }
void cBrevoldTrackRaceConfig::setRaceMode(const char* name) { replaceString(raceMode, name); }
void cBrevoldTrackRaceConfig::setEnvironment(const char* name) { replaceString(environment, name); }
void cBrevoldTrackRaceConfig::setPlayerCarName(const char* name) { replaceString(playerCarName, name); }
void cBrevoldTrackRaceConfig::setPlayerWheelName(const char* name) { replaceString(playerWheelName, name); }
void cBrevoldTrackRaceConfig::setPlayerCarMaterial(const char* name) { replaceString(playerCarMaterial, name); }
void cBrevoldTrackRaceConfig::setSplitScreenPlayerTwoCarName(const char* name)
{
    replaceString(splitScreenPlayerTwoCarName, name);
}
void cBrevoldTrackRaceConfig::setSplitScreenPlayerTwoWheelName(const char* name)
{
    replaceString(splitScreenPlayerTwoWheelName, name);
}
void cBrevoldTrackRaceConfig::setSplitScreenPlayerTwoCarMaterial(const char* name)
{
    replaceString(splitScreenPlayerTwoCarMaterial, name);
}
void cBrevoldTrackRaceConfig::setAnimatedCameraToEdit(const char* name) { replaceString(animatedCameraToEdit, name); }

// Sizes the three AI lists together and must run before the setters by index, which refuse any
// index while the count is 0. Calling it again drops all earlier entries, even when the count is
// unchanged: going from 3 to 3 leaves three empty slots.
void cBrevoldTrackRaceConfig::setNumAiOpponent(uint8_t count)
{
    freeStrings(aiOpponentCarNames, nAiOpponent);
    freeStrings(aiOpponentWheelNames, nAiOpponent);
    freeStrings(aiOpponentCarMaterials, nAiOpponent);
    // Cleared before anything can return early, so the count never promises entries in lists that
    // were just released.
    nAiOpponent = 0;
    if (count == 0) return;
    // calloc makes every entry null, which lets replaceString delete the old value on the first
    // set and lets the getters return null for a slot not filled yet.
    aiOpponentCarNames = static_cast<char**>(std::calloc(count, sizeof(char*)));
    aiOpponentWheelNames = static_cast<char**>(std::calloc(count, sizeof(char*)));
    aiOpponentCarMaterials = static_cast<char**>(std::calloc(count, sizeof(char*)));
    if (!aiOpponentCarNames || !aiOpponentWheelNames || !aiOpponentCarMaterials) {
        KLOG_ERR(MODULE_GAME, "cBrevoldTrackRaceConfig::setNumAiOpponent", "Out of memory for %u AI opponents",
                 unsigned(count));
        // Some of the three allocations may have succeeded. Their entries are all still null, so a
        // count of 0 is enough to release just the arrays and bring all three pointers back to
        // null.
        freeStrings(aiOpponentCarNames, 0);
        freeStrings(aiOpponentWheelNames, 0);
        freeStrings(aiOpponentCarMaterials, 0);
        return;
    }
    nAiOpponent = count;
}

// An index at or beyond the size set by setNumAiOpponent is refused and nothing changes. With two
// opponents, 0 and 1 are accepted and 2 is not.
void cBrevoldTrackRaceConfig::setAiOpponentCarName(const char* name, uint8_t idx)
{
    if (!KCHECK(MODULE_GAME, "cBrevoldTrackRaceConfig::setAiOpponentCarName", idx < nAiOpponent)) return;
    replaceString(aiOpponentCarNames[idx], name);
}

void cBrevoldTrackRaceConfig::setAiOpponentWheelName(const char* name, uint8_t idx)
{
    if (!KCHECK(MODULE_GAME, "cBrevoldTrackRaceConfig::setAiOpponentWheelName", idx < nAiOpponent)) return;
    replaceString(aiOpponentWheelNames[idx], name);
}

void cBrevoldTrackRaceConfig::setAiOpponentCarMaterial(const char* name, uint8_t idx)
{
    if (!KCHECK(MODULE_GAME, "cBrevoldTrackRaceConfig::setAiOpponentCarMaterial", idx < nAiOpponent)) return;
    replaceString(aiOpponentCarMaterials[idx], name);
}

// Null can mean a refused index or a slot whose car was never set, so callers have to handle it in
// both cases.
const char* cBrevoldTrackRaceConfig::getAiOpponentCarName(uint8_t idx) const
{
    if (!KCHECK(MODULE_GAME, "cBrevoldTrackRaceConfig::getAiOpponentCarName", idx < nAiOpponent)) return nullptr;
    return aiOpponentCarNames[idx];
}

const char* cBrevoldTrackRaceConfig::getAiOpponentWheelName(uint8_t idx) const
{
    if (!KCHECK(MODULE_GAME, "cBrevoldTrackRaceConfig::getAiOpponentWheelName", idx < nAiOpponent)) return nullptr;
    return aiOpponentWheelNames[idx];
}

const char* cBrevoldTrackRaceConfig::getAiOpponentCarMaterial(uint8_t idx) const
{
    if (!KCHECK(MODULE_GAME, "cBrevoldTrackRaceConfig::getAiOpponentCarMaterial", idx < nAiOpponent)) return nullptr;
    return aiOpponentCarMaterials[idx];
}

// Display names live in fixed buffers, apart from the allocated AI lists. The index is checked
// against the four buffers and not against the number of opponents, so names may be set before
// setNumAiOpponent or for slots beyond its count.
void cBrevoldTrackRaceConfig::setAiOpponentName(const char* name, uint8_t idx)
{
    if (!KCHECK(MODULE_GAME, "cBrevoldTrackRaceConfig::setAiOpponentName", idx < 4)) return;
    // snprintf always terminates within the given size, and a null name is stored as an empty
    // string instead of being formatted.
    std::snprintf(aiOpponentNames[idx], AI_NAME_LENGTH, "%s", name ? name : "");
}

const char* cBrevoldTrackRaceConfig::getAiOpponentName(uint8_t idx) const
{
    if (!KCHECK(MODULE_GAME, "cBrevoldTrackRaceConfig::getAiOpponentName", idx < 4)) return nullptr;
    return aiOpponentNames[idx];
}

// Appends one player across five parallel lists. The name is the key: adding a listed name again
// with another car or user id leaves the first entry as it was, while two names with the same user
// id are both kept.
void cBrevoldTrackRaceConfig::addOnlinePlayer(const char* name, uint8_t userId, const char* carName,
                                              const char* wheelName, const char* carMaterial)
{
    const char* method = "cBrevoldTrackRaceConfig::addOnlinePlayer";
    if (isListed(onlinePlayerNames, nOnlinePlayer, name)) return;
    if (!hasRoom(nOnlinePlayer, UINT8_MAX, method, name)) return;
    // All five lists grow before any entry is written. If the third fails at count 3, the first
    // two keep an unused fourth element, the count stays 3, and a later add simply asks for four
    // elements again.
    if (!growByOne(onlinePlayerNames, nOnlinePlayer) || !growByOne(onlineCarNames, nOnlinePlayer) ||
        !growByOne(onlineWheelNames, nOnlinePlayer) || !growByOne(onlineCarMaterials, nOnlinePlayer) ||
        !growByOne(onlinePlayerUserIds, nOnlinePlayer)) {
        KLOG_ERR(MODULE_GAME, method, "Out of memory, <%s> not added", name ? name : "");
        return;
    }
    onlinePlayerNames[nOnlinePlayer] = duplicateString(name);
    onlineCarNames[nOnlinePlayer] = duplicateString(carName);
    onlineWheelNames[nOnlinePlayer] = duplicateString(wheelName);
    onlineCarMaterials[nOnlinePlayer] = duplicateString(carMaterial);
    onlinePlayerUserIds[nOnlinePlayer] = userId;
    // Raised last, once all five elements at this index are filled, since the getters accept the
    // index from here on.
    ++nOnlinePlayer;
}

// The returned string stays valid while more players are added, because growing a list moves its
// pointers and not the strings they point to.
const char* cBrevoldTrackRaceConfig::getOnlinePlayerName(uint8_t idx) const
{
    if (!KCHECK(MODULE_GAME, "cBrevoldTrackRaceConfig::getOnlinePlayerName", idx < nOnlinePlayer)) return nullptr;
    return onlinePlayerNames[idx];
}

uint8_t cBrevoldTrackRaceConfig::getOnlinePlayerUserID(uint8_t idx) const
{
    // 255 is the engine's "not connected" user.
    if (!KCHECK(MODULE_GAME, "cBrevoldTrackRaceConfig::getOnlinePlayerUserID", idx < nOnlinePlayer)) return 255;
    return onlinePlayerUserIds[idx];
}

const char* cBrevoldTrackRaceConfig::getOnlineCarName(uint8_t idx) const
{
    if (!KCHECK(MODULE_GAME, "cBrevoldTrackRaceConfig::getOnlineCarName", idx < nOnlinePlayer)) return nullptr;
    return onlineCarNames[idx];
}

const char* cBrevoldTrackRaceConfig::getOnlineWheelName(uint8_t idx) const
{
    if (!KCHECK(MODULE_GAME, "cBrevoldTrackRaceConfig::getOnlineWheelName", idx < nOnlinePlayer)) return nullptr;
    return onlineWheelNames[idx];
}

const char* cBrevoldTrackRaceConfig::getOnlineCarMaterial(uint8_t idx) const
{
    if (!KCHECK(MODULE_GAME, "cBrevoldTrackRaceConfig::getOnlineCarMaterial", idx < nOnlinePlayer)) return nullptr;
    return onlineCarMaterials[idx];
}

void cBrevoldTrackRaceConfig::addCutSceneCamera(const char* name)
{
    const char* method = "cBrevoldTrackRaceConfig::addCutSceneCamera";
    if (isListed(cutSceneCameras, nCutSceneCamera, name)) return;
    if (!hasRoom(nCutSceneCamera, UINT8_MAX, method, name)) return;
    if (!growByOne(cutSceneCameras, nCutSceneCamera)) {
        KLOG_ERR(MODULE_GAME, method, "Out of memory, <%s> not added", name ? name : "");
        return;
    }
    // The copy goes into the element just gained and the count then moves past it, so cameras keep
    // the order in which they were added.
    cutSceneCameras[nCutSceneCamera++] = duplicateString(name);
}

const char* cBrevoldTrackRaceConfig::getCutSceneCamera(uint8_t idx) const
{
    if (!KCHECK(MODULE_GAME, "cBrevoldTrackRaceConfig::getCutSceneCamera", idx < nCutSceneCamera)) return nullptr;
    return cutSceneCameras[idx];
}

void cBrevoldTrackRaceConfig::addActiveGroup(const char* name)
{
    const char* method = "cBrevoldTrackRaceConfig::addActiveGroup";
    if (isListed(activeGroups, nActiveGroups, name)) return;
    // The group count is 16 bits wide, so this list takes up to 65535 entries where the others
    // stop at 255.
    if (!hasRoom(nActiveGroups, UINT16_MAX, method, name)) return;
    if (!growByOne(activeGroups, nActiveGroups)) {
        KLOG_ERR(MODULE_GAME, method, "Out of memory, <%s> not added", name ? name : "");
        return;
    }
    activeGroups[nActiveGroups++] = duplicateString(name);
}

const char* cBrevoldTrackRaceConfig::getActiveGroupName(uint16_t idx) const
{
    if (!KCHECK(MODULE_GAME, "cBrevoldTrackRaceConfig::getActiveGroupName", idx < nActiveGroups)) return nullptr;
    return activeGroups[idx];
}

void cBrevoldTrackRaceConfig::addAnimatedCamera(const char* name, const char* curveFile)
{
    const char* method = "cBrevoldTrackRaceConfig::addAnimatedCamera";
    // Only the camera name decides whether it is a duplicate. Adding a listed name with a
    // different curve keeps the first curve.
    if (isListed(animatedCameraNames, nAnimatedCamera, name)) return;
    if (!hasRoom(nAnimatedCamera, UINT8_MAX, method, name)) return;
    // Both lists must have room before either is written, so that a camera never ends up without
    // its curve element.
    if (!growByOne(animatedCameraNames, nAnimatedCamera) || !growByOne(animatedCameraCurves, nAnimatedCamera)) {
        KLOG_ERR(MODULE_GAME, method, "Out of memory, <%s> not added", name ? name : "");
        return;
    }
    animatedCameraNames[nAnimatedCamera] = duplicateString(name);
    animatedCameraCurves[nAnimatedCamera] = duplicateString(curveFile);
    ++nAnimatedCamera;
}

const char* cBrevoldTrackRaceConfig::getAnimatedCameraName(uint8_t idx) const
{
    if (!KCHECK(MODULE_GAME, "cBrevoldTrackRaceConfig::getAnimatedCameraName", idx < nAnimatedCamera)) return nullptr;
    return animatedCameraNames[idx];
}

const char* cBrevoldTrackRaceConfig::getAnimatedCameraCurve(uint8_t idx) const
{
    if (!KCHECK(MODULE_GAME, "cBrevoldTrackRaceConfig::getAnimatedCameraCurve", idx < nAnimatedCamera)) return nullptr;
    return animatedCameraCurves[idx];
}

// The slot is checked but the start point is stored as given, with no range check and no test for
// two slots sharing one point.
void cBrevoldTrackRaceConfig::setPlayerStartPoint(uint8_t slot, int32_t startPoint)
{
    if (!KCHECK(MODULE_GAME, "cBrevoldTrackRaceConfig::setPlayerStartPoint", slot < NUM_CAR_SLOTS)) return;
    playerStartPoint[slot] = startPoint;
}

int32_t cBrevoldTrackRaceConfig::getPlayerStartPoint(uint8_t slot) const
{
    // Since the setter accepts any value, -1 can also be a stored start point, so it does not
    // prove that the slot was refused.
    if (!KCHECK(MODULE_GAME, "cBrevoldTrackRaceConfig::getPlayerStartPoint", slot < NUM_CAR_SLOTS)) return -1;
    return playerStartPoint[slot];
}
