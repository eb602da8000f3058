/*
 * Drives the player through its krv calls and gathers what it hands out, so that tests can compare
 * a whole clip with known values. drainToEnd repeats popVideo and popAudio on one growing tDrained
 * until the player reports its end and both queues are empty, or a minute has passed. samplesCount
 * then holds the gathered audio against a counting pattern.
 */
#include "clips.h"

#include <cctype>
#include <cstring>
#include <thread>

std::string clipPath(const char* name)
{
    return std::string(REELCAST_VIDEO_DIR) + "/" + name;
}

std::string clipTestName(const char* name)
{
    std::string testName = name;
    for (char& c : testName) {
        // isalnum is undefined for negative values, which a plain char can hold, hence the cast.
        if (!isalnum(static_cast<unsigned char>(c))) {
            c = '_';
        }
    }
    return testName;
}

int32_t pictureWords()
{
    int16_t width = 0;
    int16_t height = 0;
    krvGetVideoDimensions(&width, &height);
    return int32_t(width) * height;
}

void popVideo(tDrained& drained, bool keepPictures)
{
    int32_t words = pictureWords();
    krvLockVideoQueue();
    // The size is read once, so a pass takes what was queued when it began.
    for (uint32_t n = krvGetVideoQueueSize(); n > 0; --n) {
        tVideoFrameRecord frame{};
        krvGetVideoQueueElem(&frame);
        drained.times.push_back(frame.time);
        // A set of addresses: a buffer that comes round again counts once.
        drained.buffers.insert(frame.picture);
        if (keepPictures) {
            drained.pictures.emplace_back(frame.picture, frame.picture + words);
        }
    }
    krvUnlockVideoQueue();
}

void popAudio(tDrained& drained)
{
    krvLockAudioQueue();
    for (uint32_t n = krvGetAudioQueueSize(); n > 0; --n) {
        tAudioChunkRecord chunk{};
        krvGetAudioQueueElem(&chunk);
        drained.chunkSizes.push_back(chunk.nBytes);
        size_t used = drained.samples.size();
        // nBytes counts bytes and samples are 16-bit, so an odd last byte is dropped: 5 bytes give
        // 2 samples and copy 4.
        drained.samples.resize(used + chunk.nBytes / 2);
        memcpy(drained.samples.data() + used, chunk.samples, chunk.nBytes / 2 * 2);
    }
    krvUnlockAudioQueue();
}

tDrained drainToEnd(bool keepPictures)
{
    tDrained drained;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
        // Read before the pops: nothing is pushed once the flag is set.
        bool finished = krvVideoPlayerFinished() != 0;
        popVideo(drained, keepPictures);
        popAudio(drained);
        if (finished && krvVideoQueueIsEmpty() && krvAudioQueueIsEmpty()) {
            drained.finished = true;
            return drained;
        }
        // On timeout finished stays false, which callers must check before trusting the rest.
        if (std::chrono::steady_clock::now() > deadline) {
            return drained;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

testing::AssertionResult samplesCount(const std::vector<int16_t>& samples, int channels)
{
    // Zero channels must be caught first, or the remainder would divide by zero. No samples at all
    // pass.
    if (channels <= 0 || samples.size() % size_t(channels) != 0) {
        return testing::AssertionFailure() << samples.size() << " samples do not split into " << channels
                                           << " channels";
    }
    for (size_t frame = 0; frame < samples.size() / size_t(channels); ++frame) {
        // Frame 5 expects 5 and 32762; frame 32768 starts again at 0 and 32767.
        int16_t up = int16_t(frame % 32768);
        int16_t expected[2] = {up, int16_t(32767 - up)};
        for (int channel = 0; channel < channels && channel < 2; ++channel) {
            int16_t got = samples[frame * size_t(channels) + size_t(channel)];
            if (got != expected[channel]) {
                return testing::AssertionFailure() << "sample frame " << frame << " channel " << channel << " is "
                                                   << got << ", expected " << expected[channel];
            }
        }
    }
    return testing::AssertionSuccess();
}

void ReelcastTest::TearDown()
{
    krvKillVideoPlayer();
}
