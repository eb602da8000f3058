#include "videoplayer/reelcast.h"

#include "videoplayer/videodecoder.h"

#include <new>

namespace {

// One player at a time; the caller drives every export from one thread.
cVideoDecoder* player = nullptr;

}  // namespace

int32_t krvInitVideoPlayer(const char* fileName)
{
    // A second init without a kill would otherwise leave the first player's
    // thread running with nothing able to stop it.
    krvKillVideoPlayer();
    player = new (std::nothrow) cVideoDecoder();
    if (!player || !fileName) {
        return 0;
    }
    if (!player->open(fileName) || !player->start()) {
        return 0;
    }
    return 1;
}

void krvKillVideoPlayer(void)
{
    delete player;
    player = nullptr;
}

uint8_t krvVideoPlayerFinished(void)
{
    return player ? player->isFinished() : 0;
}

void krvGetAudioFormat(uint8_t* channels, int32_t* sampleRate)
{
    if (player) {
        player->getAudioFormat(channels, sampleRate);
        return;
    }
    if (channels) {
        *channels = 0;
    }
    if (sampleRate) {
        *sampleRate = 0;
    }
}

void krvGetVideoDimensions(int16_t* width, int16_t* height)
{
    if (player) {
        player->getVideoDimensions(width, height);
        return;
    }
    if (width) {
        *width = 0;
    }
    if (height) {
        *height = 0;
    }
}

void krvLockVideoQueue(void)
{
    if (player) {
        player->lockVideoQueue();
    }
}

void krvUnlockVideoQueue(void)
{
    if (player) {
        player->unlockVideoQueue();
    }
}

void krvLockAudioQueue(void)
{
    if (player) {
        player->lockAudioQueue();
    }
}

void krvUnlockAudioQueue(void)
{
    if (player) {
        player->unlockAudioQueue();
    }
}

uint32_t krvGetVideoQueueSize(void)
{
    return player ? player->getVideoQueueSize() : 0;
}

uint32_t krvGetAudioQueueSize(void)
{
    return player ? player->getAudioQueueSize() : 0;
}

int32_t krvVideoQueueIsEmpty(void)
{
    return krvGetVideoQueueSize() == 0 ? 1 : 0;
}

int32_t krvAudioQueueIsEmpty(void)
{
    return krvGetAudioQueueSize() == 0 ? 1 : 0;
}

void krvGetVideoQueueElem(tVideoFrameRecord* frame)
{
    if (!frame) {
        return;
    }
    if (!player) {
        *frame = tVideoFrameRecord{nullptr, 0.0f};
        return;
    }
    player->popFrame(frame);
}

void krvGetAudioQueueElem(tAudioChunkRecord* chunk)
{
    if (!chunk) {
        return;
    }
    if (!player) {
        chunk->nBytes = 0;
        return;
    }
    player->popChunk(chunk);
}
