#pragma once
#include "videoplayer/reelcast.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <pthread.h>
#include <vector>

extern "C" {
#include <libavutil/channel_layout.h>
}

struct AVCodec;
struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;
struct SwsContext;

constexpr int VIDEO_QUEUE_ENTRIES = 10;
// One entry more than the decoder may fill, so a full queue still has a
// buffer that no queued frame points to.
constexpr int VIDEO_QUEUE_FULL = 9;
constexpr int AUDIO_QUEUE_ENTRIES = 300;
// The decoder reads no further packets from here on.
constexpr int AUDIO_QUEUE_FULL = 299;

// The one player: the open file, its decoders and the two queues that its
// decoder thread fills and the caller drains. Each queue has a lock byte that
// either side takes by test-and-set, napping 10 ms while the other holds it.
class cVideoDecoder {
public:
    cVideoDecoder();
    // Stops the decoder thread first, then frees everything.
    ~cVideoDecoder();
    cVideoDecoder(const cVideoDecoder&) = delete;
    cVideoDecoder& operator=(const cVideoDecoder&) = delete;

    bool open(const char* fileName);
    // Allocates the frame buffers and starts the decoder thread.
    bool start();

    uint8_t isFinished() const;
    void getAudioFormat(uint8_t* channelCount, int32_t* rate) const;
    void getVideoDimensions(int16_t* pictureWidth, int16_t* pictureHeight) const;

    void lockVideoQueue();
    void unlockVideoQueue();
    void lockAudioQueue();
    void unlockAudioQueue();
    uint16_t getVideoQueueSize() const;
    uint16_t getAudioQueueSize() const;
    void popFrame(tVideoFrameRecord* frame);
    void popChunk(tAudioChunkRecord* chunk);

private:
    static void* threadMain(void* player);
    void decode();
    void stop();

    bool openVideo();
    bool openAudio();
    void closeAudio();

    // A null packet drains the decoder at the end of the file.
    void decodeVideo(const AVPacket* packet);
    void receivePictures();
    void attachConversionBuffer();
    bool convertPicture(const AVFrame* picture);
    void pushPicture(float time);

    void decodeAudio(const AVPacket* packet);
    void receiveSamples();
    bool configureResampler(const AVFrame* samples);
    void convertSamples(const AVFrame* samples);
    void pushSamples();

    bool takeLockForDecoder(std::atomic<uint8_t>& lock);
    bool napUnlessStopped();

    // The queued frames are entries 0 .. nVideo-1, oldest first; every entry,
    // queued or free, holds a picture buffer of its own.
    tVideoFrameRecord frames[VIDEO_QUEUE_ENTRIES];
    // A ring: the queued chunks are the nAudio entries from audioHead on.
    tAudioChunkRecord chunks[AUDIO_QUEUE_ENTRIES];
    uint16_t audioHead;
    std::atomic<uint16_t> nAudio;
    std::atomic<uint16_t> nVideo;
    std::atomic<uint8_t> audioLock;
    std::atomic<uint8_t> videoLock;

    AVFormatContext* demuxer;
    AVCodecContext* audioContext;
    const AVCodec* audioCodec;
    AVCodecContext* videoContext;
    const AVCodec* videoCodec;
    AVFrame* decodedPicture;
    AVFrame* rgbPicture;
    // The eleventh picture buffer: the decoder converts into it, then trades
    // it for the buffer of the entry it pushes into.
    uint32_t* conversionBuffer;
    size_t pictureBytes;
    int32_t width;
    int32_t height;
    int32_t videoStream;
    int32_t audioStream;
    uint8_t channels;
    int32_t sampleRate;
    uint8_t hasAudio;

    // The scaler is remade only when a picture's size or format changes.
    SwsContext* scaler;
    int32_t scalerWidth;
    int32_t scalerHeight;
    int32_t scalerFormat;

    AVFrame* decodedSamples;
    AVChannelLayout streamLayout;
    SwrContext* resampler;
    AVChannelLayout resamplerLayout;
    int32_t resamplerFormat;
    int32_t resamplerRate;
    // The interleaved 16-bit output of one packet, before it is cut into chunks.
    std::vector<uint8_t> packetSamples;

    pthread_t thread;
    bool threadStarted;
    std::atomic<uint8_t> stopFlag;
    std::atomic<uint8_t> finishedFlag;
};
