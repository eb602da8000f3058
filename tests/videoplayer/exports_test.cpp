/*
 * Checks the library's binary interface from outside. The map of function addresses drives the
 * first two tests: its names must equal the dynamic symbol table as nm lists it, and its addresses
 * must equal what dlsym finds. The other tests pin the byte layout of the two records and call the
 * functions, apart from krvInitVideoPlayer, while no player is running.
 */
#include "clips.h"

#include <cstddef>
#include <cstdio>
#include <dlfcn.h>
#include <map>
#include <sstream>

namespace {

// Every symbol the library defines in its dynamic table, with its nm type.
std::map<std::string, char> definedDynamicSymbols()
{
    std::map<std::string, char> symbols;
    // The quotes keep a library path with spaces as one shell word.
    std::string command = std::string(REELCAST_NM) + " -D --defined-only '" + REELCAST_LIBRARY + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        // An empty map can't pass for a good result, since the caller compares it with fifteen
        // entries.
        return symbols;
    }
    char line[512];
    while (fgets(line, sizeof line, pipe)) {
        std::istringstream fields(line);
        std::string address, name;
        char type = 0;
        // A line such as "0000000000001139 T name" fills all three fields; one with fewer is
        // skipped.
        if (fields >> address >> type >> name) {
            symbols[name] = type;
        }
    }
    pclose(pipe);
    return symbols;
}

const std::map<std::string, void*> exportedFunctions = {
    {"krvInitVideoPlayer", reinterpret_cast<void*>(&krvInitVideoPlayer)},
    {"krvKillVideoPlayer", reinterpret_cast<void*>(&krvKillVideoPlayer)},
    {"krvVideoPlayerFinished", reinterpret_cast<void*>(&krvVideoPlayerFinished)},
    {"krvGetAudioFormat", reinterpret_cast<void*>(&krvGetAudioFormat)},
    {"krvGetVideoDimensions", reinterpret_cast<void*>(&krvGetVideoDimensions)},
    {"krvLockVideoQueue", reinterpret_cast<void*>(&krvLockVideoQueue)},
    {"krvUnlockVideoQueue", reinterpret_cast<void*>(&krvUnlockVideoQueue)},
    {"krvLockAudioQueue", reinterpret_cast<void*>(&krvLockAudioQueue)},
    {"krvUnlockAudioQueue", reinterpret_cast<void*>(&krvUnlockAudioQueue)},
    {"krvGetVideoQueueSize", reinterpret_cast<void*>(&krvGetVideoQueueSize)},
    {"krvGetAudioQueueSize", reinterpret_cast<void*>(&krvGetAudioQueueSize)},
    {"krvVideoQueueIsEmpty", reinterpret_cast<void*>(&krvVideoQueueIsEmpty)},
    {"krvAudioQueueIsEmpty", reinterpret_cast<void*>(&krvAudioQueueIsEmpty)},
    {"krvGetVideoQueueElem", reinterpret_cast<void*>(&krvGetVideoQueueElem)},
    {"krvGetAudioQueueElem", reinterpret_cast<void*>(&krvGetAudioQueueElem)},
};

}  // namespace

TEST(ReelcastExports, DynamicTableHoldsExactlyTheFifteenFunctions)
{
    std::map<std::string, char> expected;
    for (const auto& [name, address] : exportedFunctions) {
        // nm writes T for a global symbol in the code section. Whole maps are compared, so an
        // extra export, a missing one or a weak one (W) fails the test.
        expected[name] = 'T';
    }
    EXPECT_EQ(definedDynamicSymbols(), expected);
}

TEST(ReelcastExports, EveryNameResolvesToTheLinkedFunction)
{
    // RTLD_NOLOAD yields a handle only if the library is already in the process, so the addresses
    // compared belong to the copy this test is linked with.
    void* library = dlopen(REELCAST_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr) << dlerror();
    for (const auto& [name, address] : exportedFunctions) {
        EXPECT_EQ(dlsym(library, name.c_str()), address) << name;
    }
    dlclose(library);
}

TEST(ReelcastExports, RecordsKeepTheirFieldOrder)
{
    // The picture pointer comes first at the platform's pointer width.
    EXPECT_EQ(offsetof(tVideoFrameRecord, picture), 0u);
    EXPECT_EQ(offsetof(tVideoFrameRecord, time), sizeof(uint32_t*));
    EXPECT_EQ(sizeof(tVideoFrameRecord::time), 4u);
    // Pointer-free: the bytes of the record as they cross the boundary.
    EXPECT_EQ(offsetof(tAudioChunkRecord, samples), 0u);
    EXPECT_EQ(offsetof(tAudioChunkRecord, nBytes), 1200u);
    // 1200 sample bytes and the 4 of nBytes, with no padding after them.
    EXPECT_EQ(sizeof(tAudioChunkRecord), 1204u);
}

TEST(ReelcastExports, EveryCallIsHarmlessWithoutAPlayer)
{
    krvKillVideoPlayer();
    krvKillVideoPlayer();
    EXPECT_EQ(krvVideoPlayerFinished(), 0);
    // The outputs start at 9 so that a zero afterwards proves the call wrote it.
    uint8_t channels = 9;
    int32_t rate = 9;
    krvGetAudioFormat(&channels, &rate);
    EXPECT_EQ(channels, 0);
    EXPECT_EQ(rate, 0);
    int16_t width = 9;
    int16_t height = 9;
    krvGetVideoDimensions(&width, &height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    krvLockVideoQueue();
    krvLockAudioQueue();
    EXPECT_EQ(krvGetVideoQueueSize(), 0u);
    EXPECT_EQ(krvGetAudioQueueSize(), 0u);
    EXPECT_EQ(krvVideoQueueIsEmpty(), 1);
    EXPECT_EQ(krvAudioQueueIsEmpty(), 1);
    uint32_t word = 0;
    // Starts with a valid pointer, so the null expected below must come from the call.
    tVideoFrameRecord frame{&word, 1.0f};
    krvGetVideoQueueElem(&frame);
    EXPECT_EQ(frame.picture, nullptr);
    tAudioChunkRecord chunk{};
    chunk.nBytes = 5;
    krvGetAudioQueueElem(&chunk);
    EXPECT_EQ(chunk.nBytes, 0u);
    krvUnlockAudioQueue();
    krvUnlockVideoQueue();
}
