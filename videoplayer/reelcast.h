#pragma once
// Reelcast: plays one video file at a time on a decoder thread of its own and
// hands the results over in two bounded, locked queues. Everything but
// krvInitVideoPlayer and krvKillVideoPlayer works on the player that the last
// init made; without one they answer zeros and change nothing.
#include <stdint.h>

#define KRV_EXPORT __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

// One decoded picture. The pixels belong to the library and stay valid only
// while the video queue is locked: copy them out before unlocking.
typedef struct tVideoFrameRecord {
    // width x height 32-bit words, rows top to bottom, each word 0xAARRGGBB.
    uint32_t* picture;
    // Presentation time in seconds.
    float time;
} tVideoFrameRecord;

enum { KRV_AUDIO_CHUNK_BYTES = 1200 };

// Signed 16-bit PCM, channels interleaved, at the stream's rate.
typedef struct tAudioChunkRecord {
    uint8_t samples[KRV_AUDIO_CHUNK_BYTES];
    uint32_t nBytes;  // valid bytes at the start of samples, 1..1200
} tAudioChunkRecord;

// 0 when the file cannot be played; anything else means decoding has started.
KRV_EXPORT int32_t krvInitVideoPlayer(const char* fileName);
KRV_EXPORT void krvKillVideoPlayer(void);
// 1 once the decoder has reached the end of the file; what it decoded stays
// queued until the kill.
KRV_EXPORT uint8_t krvVideoPlayerFinished(void);
// 0 channels and rate 0 for a file without playable audio.
KRV_EXPORT void krvGetAudioFormat(uint8_t* channels, int32_t* sampleRate);
KRV_EXPORT void krvGetVideoDimensions(int16_t* width, int16_t* height);

// A lock is held for one pass of size queries and pops.
KRV_EXPORT void krvLockVideoQueue(void);
KRV_EXPORT void krvUnlockVideoQueue(void);
KRV_EXPORT void krvLockAudioQueue(void);
KRV_EXPORT void krvUnlockAudioQueue(void);

KRV_EXPORT uint32_t krvGetVideoQueueSize(void);
KRV_EXPORT uint32_t krvGetAudioQueueSize(void);
KRV_EXPORT int32_t krvVideoQueueIsEmpty(void);
KRV_EXPORT int32_t krvAudioQueueIsEmpty(void);

// Pop the oldest entry; only under the matching lock. An empty queue yields a
// null picture or a chunk of 0 bytes.
KRV_EXPORT void krvGetVideoQueueElem(tVideoFrameRecord* frame);
KRV_EXPORT void krvGetAudioQueueElem(tAudioChunkRecord* chunk);

#ifdef __cplusplus
}
#endif
