/*
 * Describes three plain structs to the script system member by member and swaps those descriptions
 * into a cNativeStructContainer. installFakeRecords first drops whatever holds each name and then
 * registers the fakes; removeFakeRecords drops them again through the same helper. The container
 * has to outlive both calls, and both work from the one name list in fakeRecordNames.
 */
#pragma once
// Stand-ins for the car, car effect and summary records the race rules read
// by field name, so the rules can be driven without cars: whatever layouts
// the build registers under these names are replaced for the test's time.
#include <cstddef>
#include <cstring>
#include <initializer_list>

#include "implementation/kernel/kernelcontext.h"
#include "implementation/script/inativestruct.h"
#include "script/nativestructcontainer.h"

namespace racetest {

struct tFakeCar {
    int32_t laps;
    int32_t haveControl;
    int32_t playerPos;
    int32_t finished;
    float velocity;
    float distanceFromPlayerCar;
    float drivemodifier;
    float newDriveModifier;
    void* contactObjects;
    int32_t nContactObjets;
    // With 8-byte pointers nContactObjets ends at 44 and this starts at 48, so the layout has a
    // gap that depends on the build's pointer width.
    void* currentMapPoint;
    void* nextMapPoint;
    void* scoringEnvironment;
    void* effectScriptEnvironment;
    int32_t resetCar;
    float wrongWayTime;
    int32_t aiDrive;
    int32_t aiControl;
    int32_t hideCar;
    float worldPosition[3];
    int32_t startPointId;
    int32_t resetGPS;
};

struct tFakeEffect {
    float nitroKey;
    float nitroLevel;
    int32_t nitroUsed;
    void* carControlScriptEnvironment;
    int32_t damageCar;
    int32_t carFlashingVisible;
    float carFlashingTime;
};

struct tFakeSummary {
    int32_t visible;
    int32_t nPlayerEntry;
};

#define RACETEST_MEMBER(R, f, t) NATIVE_STRUCT_MEMBER(R, f, t)

class cFakeCarDescription : public INativeStruct {
public:
    cFakeCarDescription()
    {
        using R = tFakeCar;
        // Members are listed in declaration order and under the exact names used for lookup, odd
        // spellings such as nContactObjets included.
        RACETEST_MEMBER(R, laps, "int32");
        RACETEST_MEMBER(R, haveControl, "int32");
        RACETEST_MEMBER(R, playerPos, "int32");
        RACETEST_MEMBER(R, finished, "int32");
        RACETEST_MEMBER(R, velocity, "float");
        RACETEST_MEMBER(R, distanceFromPlayerCar, "float");
        RACETEST_MEMBER(R, drivemodifier, "float");
        RACETEST_MEMBER(R, newDriveModifier, "float");
        RACETEST_MEMBER(R, contactObjects, "void*");
        RACETEST_MEMBER(R, nContactObjets, "int32");
        RACETEST_MEMBER(R, currentMapPoint, "void *");
        RACETEST_MEMBER(R, nextMapPoint, "void *");
        RACETEST_MEMBER(R, scoringEnvironment, "IScriptEnvironment *");
        RACETEST_MEMBER(R, effectScriptEnvironment, "IScriptEnvironment *");
        RACETEST_MEMBER(R, resetCar, "int32");
        RACETEST_MEMBER(R, wrongWayTime, "float");
        RACETEST_MEMBER(R, aiDrive, "int32");
        RACETEST_MEMBER(R, aiControl, "int32");
        RACETEST_MEMBER(R, hideCar, "int32");
        // The three floats form one member, reached by one name.
        RACETEST_MEMBER(R, worldPosition, "float[3]");
        RACETEST_MEMBER(R, startPointId, "int32");
        RACETEST_MEMBER(R, resetGPS, "int32");
        addTailPadding(sizeof(R));
    }
    void print() override {}
    void echo() override {}
    uint32_t getStructSize() override { return sizeof(tFakeCar); }
};

class cFakeEffectDescription : public INativeStruct {
public:
    cFakeEffectDescription()
    {
        using R = tFakeEffect;
        RACETEST_MEMBER(R, nitroKey, "float");
        RACETEST_MEMBER(R, nitroLevel, "float");
        RACETEST_MEMBER(R, nitroUsed, "int32");
        RACETEST_MEMBER(R, carControlScriptEnvironment, "void*");
        RACETEST_MEMBER(R, damageCar, "int32");
        RACETEST_MEMBER(R, carFlashingVisible, "int32");
        RACETEST_MEMBER(R, carFlashingTime, "float");
        // Accounts for the bytes after the last member: with 8-byte pointers carFlashingTime ends
        // at 36 while the struct takes 40.
        addTailPadding(sizeof(R));
    }
    void print() override {}
    void echo() override {}
    uint32_t getStructSize() override { return sizeof(tFakeEffect); }
};

class cFakeSummaryDescription : public INativeStruct {
public:
    cFakeSummaryDescription()
    {
        RACETEST_MEMBER(tFakeSummary, visible, "int32");
        RACETEST_MEMBER(tFakeSummary, nPlayerEntry, "int32");
        addTailPadding(sizeof(tFakeSummary));
    }
    void print() override {}
    void echo() override {}
    uint32_t getStructSize() override { return sizeof(tFakeSummary); }
};

#undef RACETEST_MEMBER

inline const char* const* fakeRecordNames()
{
    // The order matters, because installFakeRecords picks the names by index: car, effect,
    // summary. The null at the end stops the loops that walk the list.
    static const char* const names[] = {"cBrevoldTrackCarControlScriptNativeStruct",
                                        "cBrevoldTrackCarEffectControlScriptNativeStruct",
                                        "cBrevoldTrackSummaryScreenScriptNativeStruct", nullptr};
    return names;
}

inline void dropRegistered(cNativeStructContainer* container, const char* name)
{
    if (INativeStruct* registered = container->getStruct(name)) {
        // Taken out before it is deleted, so the container is not left with a freed pointer. A
        // name with nothing registered is skipped, which lets both callers run whether or not a
        // layout is present.
        container->unregisterStruct(registered);
        delete registered;
    }
}

inline void installFakeRecords(cNativeStructContainer* container)
{
    // Frees the names first, so that no earlier layout still answers to them when the fakes go in.
    for (const char* const* name = fakeRecordNames(); *name; ++name) dropRegistered(container, *name);
    container->registerStruct(new cFakeCarDescription(), fakeRecordNames()[0]);
    container->registerStruct(new cFakeEffectDescription(), fakeRecordNames()[1]);
    container->registerStruct(new cFakeSummaryDescription(), fakeRecordNames()[2]);
}

// Deletes the fakes and leaves the names empty. Layouts displaced by installFakeRecords were
// deleted there and do not come back, so code that needs them afterwards has to register them
// anew.
inline void removeFakeRecords(cNativeStructContainer* container)
{
    for (const char* const* name = fakeRecordNames(); *name; ++name) dropRegistered(container, *name);
}

} // namespace racetest
