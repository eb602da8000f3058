#include "videoplayer/videodecoder.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace {

constexpr AVPixelFormat RGB_FORMAT = AV_PIX_FMT_RGB32;  // 0xAARRGGBB words in machine order
constexpr size_t PACKET_SAMPLE_BYTES = 288000;
constexpr size_t OUTPUT_SAMPLE_BYTES = 2;

void nap()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

void takeLock(std::atomic<uint8_t>& lock)
{
    while (lock.exchange(1, std::memory_order_acquire) != 0) {
        nap();
    }
}

void releaseLock(std::atomic<uint8_t>& lock)
{
    lock.store(0, std::memory_order_release);
}

}  // namespace

cVideoDecoder::cVideoDecoder()
    : frames{}, audioHead(0), nAudio(0), nVideo(0), audioLock(0), videoLock(0), demuxer(nullptr),
      audioContext(nullptr), audioCodec(nullptr), videoContext(nullptr), videoCodec(nullptr),
      decodedPicture(nullptr), rgbPicture(nullptr), conversionBuffer(nullptr), pictureBytes(0), width(0),
      height(0), videoStream(-1), audioStream(-1), channels(0), sampleRate(0), hasAudio(0), scaler(nullptr),
      scalerWidth(0), scalerHeight(0), scalerFormat(AV_PIX_FMT_NONE), decodedSamples(nullptr), streamLayout{},
      resampler(nullptr), resamplerLayout{}, resamplerFormat(AV_SAMPLE_FMT_NONE), resamplerRate(0), thread{},
      threadStarted(false), stopFlag(0), finishedFlag(0)
{
}

cVideoDecoder::~cVideoDecoder()
{
    stop();
    av_frame_free(&decodedPicture);
    av_frame_free(&rgbPicture);
    av_frame_free(&decodedSamples);
    avcodec_free_context(&videoContext);
    closeAudio();
    avformat_close_input(&demuxer);
    av_freep(&conversionBuffer);
    sws_freeContext(scaler);
    for (tVideoFrameRecord& frame : frames) {
        av_freep(&frame.picture);
    }
}

bool cVideoDecoder::open(const char* fileName)
{
    if (avformat_open_input(&demuxer, fileName, nullptr, nullptr) != 0) {
        return false;
    }
    if (avformat_find_stream_info(demuxer, nullptr) < 0) {
        return false;
    }
    av_dump_format(demuxer, 0, fileName, 0);

    for (unsigned int i = 0; i < demuxer->nb_streams; ++i) {
        AVMediaType type = demuxer->streams[i]->codecpar->codec_type;
        if (type == AVMEDIA_TYPE_VIDEO && videoStream < 0) {
            videoStream = static_cast<int32_t>(i);
        } else if (type == AVMEDIA_TYPE_AUDIO && audioStream < 0) {
            audioStream = static_cast<int32_t>(i);
        }
    }
    if (videoStream < 0) {
        return false;
    }
    hasAudio = audioStream >= 0;
    if (hasAudio && !openAudio()) {
        return false;
    }
    return openVideo();
}

bool cVideoDecoder::openAudio()
{
    const AVStream* stream = demuxer->streams[audioStream];
    audioCodec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!audioCodec) {
        fputs("Unsupported codec!\n", stdout);
        return false;
    }
    audioContext = avcodec_alloc_context3(audioCodec);
    decodedSamples = av_frame_alloc();
    bool playable = audioContext && decodedSamples &&
                    avcodec_parameters_to_context(audioContext, stream->codecpar) >= 0;
    if (playable) {
        audioContext->pkt_timebase = stream->time_base;
        audioContext->thread_count = 1;
        playable = avcodec_open2(audioContext, audioCodec, nullptr) >= 0;
    }
    // The caller sizes its sound buffer from these; a count that does not fit
    // the byte it is reported in cannot be played.
    playable = playable && audioContext->ch_layout.nb_channels > 0 && audioContext->ch_layout.nb_channels <= 255 &&
               audioContext->sample_rate > 0 &&
               av_channel_layout_copy(&streamLayout, &audioContext->ch_layout) >= 0;
    if (!playable) {
        // The video is still worth showing: play it silently.
        closeAudio();
        return true;
    }
    channels = static_cast<uint8_t>(audioContext->ch_layout.nb_channels);
    sampleRate = audioContext->sample_rate;
    return true;
}

void cVideoDecoder::closeAudio()
{
    avcodec_free_context(&audioContext);
    swr_free(&resampler);
    av_channel_layout_uninit(&streamLayout);
    av_channel_layout_uninit(&resamplerLayout);
    hasAudio = 0;
    channels = 0;
    sampleRate = 0;
}

bool cVideoDecoder::openVideo()
{
    const AVStream* stream = demuxer->streams[videoStream];
    videoCodec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!videoCodec) {
        fputs("Unsupported codec!\n", stdout);
        return false;
    }
    videoContext = avcodec_alloc_context3(videoCodec);
    if (!videoContext || avcodec_parameters_to_context(videoContext, stream->codecpar) < 0) {
        return false;
    }
    videoContext->pkt_timebase = stream->time_base;
    // The decoder thread is the library's only worker; the game keeps the other cores.
    videoContext->thread_count = 1;
    if (avcodec_open2(videoContext, videoCodec, nullptr) < 0) {
        return false;
    }

    decodedPicture = av_frame_alloc();
    rgbPicture = av_frame_alloc();
    if (!decodedPicture || !rgbPicture) {
        return false;
    }
    width = videoContext->width;
    height = videoContext->height;
    int bufferSize = av_image_get_buffer_size(RGB_FORMAT, width, height, 1);
    if (bufferSize <= 0) {
        return false;
    }
    pictureBytes = static_cast<size_t>(bufferSize);
    conversionBuffer = static_cast<uint32_t*>(av_malloc(pictureBytes));
    if (!conversionBuffer) {
        return false;
    }
    attachConversionBuffer();
    return true;
}

void cVideoDecoder::attachConversionBuffer()
{
    // Alignment 1 keeps every row exactly width x 4 bytes, as the frame records promise.
    av_image_fill_arrays(rgbPicture->data, rgbPicture->linesize, reinterpret_cast<uint8_t*>(conversionBuffer),
                         RGB_FORMAT, width, height, 1);
}

bool cVideoDecoder::start()
{
    nAudio.store(0);
    nVideo.store(0);
    audioHead = 0;
    releaseLock(audioLock);
    releaseLock(videoLock);
    for (tVideoFrameRecord& frame : frames) {
        frame.picture = static_cast<uint32_t*>(av_malloc(pictureBytes));
        frame.time = 0.0f;
        if (!frame.picture) {
            return false;
        }
    }
    finishedFlag.store(0);
    stopFlag.store(0);
    threadStarted = pthread_create(&thread, nullptr, &cVideoDecoder::threadMain, this) == 0;
    return threadStarted;
}

void cVideoDecoder::stop()
{
    // Without a thread nobody would ever set the finished flag.
    if (!threadStarted) {
        return;
    }
    stopFlag.store(1);
    while (!finishedFlag.load(std::memory_order_acquire)) {
        nap();
    }
    pthread_join(thread, nullptr);
    threadStarted = false;
    finishedFlag.store(0);
    stopFlag.store(0);
}

void* cVideoDecoder::threadMain(void* player)
{
    static_cast<cVideoDecoder*>(player)->decode();
    return nullptr;
}

void cVideoDecoder::decode()
{
    AVPacket* packet = av_packet_alloc();
    packetSamples.reserve(PACKET_SAMPLE_BYTES);
    bool endOfFile = packet == nullptr;
    while (!endOfFile && !stopFlag.load()) {
        if (nVideo.load() >= VIDEO_QUEUE_FULL || nAudio.load() >= AUDIO_QUEUE_FULL) {
            nap();
            continue;
        }
        // A read error in the middle of the file ends decoding as the end does.
        if (av_read_frame(demuxer, packet) < 0) {
            endOfFile = true;
            break;
        }
        if (packet->stream_index == videoStream) {
            decodeVideo(packet);
        } else if (hasAudio && packet->stream_index == audioStream) {
            decodeAudio(packet);
        }
        av_packet_unref(packet);
    }
    // Decoders hold back their last pictures (reordering) and samples until drained.
    if (endOfFile && !stopFlag.load()) {
        decodeVideo(nullptr);
        if (hasAudio) {
            decodeAudio(nullptr);
        }
    }
    av_packet_free(&packet);
    finishedFlag.store(1, std::memory_order_release);
}

void cVideoDecoder::decodeVideo(const AVPacket* packet)
{
    int sent = avcodec_send_packet(videoContext, packet);
    receivePictures();
    if (sent == AVERROR(EAGAIN)) {
        avcodec_send_packet(videoContext, packet);
        receivePictures();
    }
}

void cVideoDecoder::receivePictures()
{
    const AVRational timeBase = demuxer->streams[videoStream]->time_base;
    while (!stopFlag.load() && avcodec_receive_frame(videoContext, decodedPicture) == 0) {
        // The decoder carries each packet's stamps to the picture that packet
        // started; without a dts the picture's own pts stands in.
        int64_t stamp = decodedPicture->pkt_dts;
        if (stamp == AV_NOPTS_VALUE) {
            stamp = decodedPicture->pts != AV_NOPTS_VALUE ? decodedPicture->pts : 0;
        }
        double seconds = static_cast<double>(stamp) * timeBase.num / timeBase.den;
        if (convertPicture(decodedPicture)) {
            pushPicture(static_cast<float>(seconds));
        }
        av_frame_unref(decodedPicture);
    }
}

bool cVideoDecoder::convertPicture(const AVFrame* picture)
{
    if (picture->width <= 0 || picture->height <= 0 || picture->format < 0) {
        return false;
    }
    // swscale complains about formats and alignment it copes with anyway.
    int logLevel = av_log_get_level();
    av_log_set_level(AV_LOG_QUIET);
    // A stream may change its picture size midway; each picture is scaled from
    // its own size into the buffers made for the stream's.
    if (!scaler || picture->width != scalerWidth || picture->height != scalerHeight ||
        picture->format != scalerFormat) {
        sws_freeContext(scaler);
        scaler = sws_getContext(picture->width, picture->height, static_cast<AVPixelFormat>(picture->format), width,
                                height, RGB_FORMAT, SWS_BICUBIC, nullptr, nullptr, nullptr);
        scalerWidth = picture->width;
        scalerHeight = picture->height;
        scalerFormat = picture->format;
    }
    int rows = scaler ? sws_scale(scaler, picture->data, picture->linesize, 0, picture->height, rgbPicture->data,
                                  rgbPicture->linesize)
                      : 0;
    av_log_set_level(logLevel);
    return rows > 0;
}

void cVideoDecoder::pushPicture(float time)
{
    for (;;) {
        if (!takeLockForDecoder(videoLock)) {
            return;
        }
        if (nVideo.load() < VIDEO_QUEUE_FULL) {
            break;
        }
        // One packet can yield several pictures; wait for room without the lock.
        releaseLock(videoLock);
        if (!napUnlessStopped()) {
            return;
        }
    }
    // The converted picture changes places with the entry's buffer instead of
    // being copied into it: the lock is held for no more than the exchange,
    // and the caller, who reads a popped picture only under the lock, is done
    // with the buffer that the next conversion overwrites.
    uint16_t count = nVideo.load();
    frames[count].time = time;
    std::swap(frames[count].picture, conversionBuffer);
    nVideo.store(static_cast<uint16_t>(count + 1));
    releaseLock(videoLock);
    attachConversionBuffer();
}

void cVideoDecoder::decodeAudio(const AVPacket* packet)
{
    packetSamples.clear();
    // One packet may hold several frames; all of them are taken before the
    // next packet is read, so no part of the packet goes undecoded.
    int sent = avcodec_send_packet(audioContext, packet);
    receiveSamples();
    if (sent == AVERROR(EAGAIN)) {
        avcodec_send_packet(audioContext, packet);
        receiveSamples();
    }
    if (!packet && resampler) {
        // Resampling keeps a few samples back until flushed.
        uint8_t* out = nullptr;
        int capacity = swr_get_out_samples(resampler, 0);
        if (capacity > 0) {
            size_t used = packetSamples.size();
            packetSamples.resize(used + static_cast<size_t>(capacity) * channels * OUTPUT_SAMPLE_BYTES);
            out = packetSamples.data() + used;
            int produced = swr_convert(resampler, &out, capacity, nullptr, 0);
            packetSamples.resize(used + static_cast<size_t>(std::max(produced, 0)) * channels * OUTPUT_SAMPLE_BYTES);
        }
    }
    pushSamples();
}

void cVideoDecoder::receiveSamples()
{
    while (!stopFlag.load() && avcodec_receive_frame(audioContext, decodedSamples) == 0) {
        convertSamples(decodedSamples);
        av_frame_unref(decodedSamples);
    }
}

bool cVideoDecoder::configureResampler(const AVFrame* samples)
{
    if (resampler && samples->format == resamplerFormat && samples->sample_rate == resamplerRate &&
        av_channel_layout_compare(&samples->ch_layout, &resamplerLayout) == 0) {
        return true;
    }
    swr_free(&resampler);
    av_channel_layout_uninit(&resamplerLayout);
    // Whatever the decoder delivers becomes interleaved 16-bit at the rate and
    // channel count announced to the caller when the file was opened.
    bool configured =
        av_channel_layout_copy(&resamplerLayout, &samples->ch_layout) >= 0 &&
        swr_alloc_set_opts2(&resampler, &streamLayout, AV_SAMPLE_FMT_S16, sampleRate, &resamplerLayout,
                            static_cast<AVSampleFormat>(samples->format), samples->sample_rate, 0, nullptr) >= 0 &&
        swr_init(resampler) >= 0;
    if (!configured) {
        swr_free(&resampler);
        return false;
    }
    resamplerFormat = samples->format;
    resamplerRate = samples->sample_rate;
    return true;
}

void cVideoDecoder::convertSamples(const AVFrame* samples)
{
    if (samples->nb_samples <= 0 || !configureResampler(samples)) {
        return;
    }
    int capacity = swr_get_out_samples(resampler, samples->nb_samples);
    if (capacity <= 0) {
        return;
    }
    size_t frameBytes = static_cast<size_t>(channels) * OUTPUT_SAMPLE_BYTES;
    size_t used = packetSamples.size();
    packetSamples.resize(used + static_cast<size_t>(capacity) * frameBytes);
    uint8_t* out = packetSamples.data() + used;
    int produced = swr_convert(resampler, &out, capacity, const_cast<const uint8_t**>(samples->extended_data),
                               samples->nb_samples);
    packetSamples.resize(used + static_cast<size_t>(std::max(produced, 0)) * frameBytes);
}

void cVideoDecoder::pushSamples()
{
    const uint8_t* bytes = packetSamples.data();
    size_t total = packetSamples.size();
    size_t offset = 0;
    while (offset < total) {
        if (!takeLockForDecoder(audioLock)) {
            return;
        }
        uint16_t count = nAudio.load();
        while (offset < total && count < AUDIO_QUEUE_ENTRIES) {
            tAudioChunkRecord& chunk = chunks[(audioHead + count) % AUDIO_QUEUE_ENTRIES];
            size_t length = std::min<size_t>(KRV_AUDIO_CHUNK_BYTES, total - offset);
            memcpy(chunk.samples, bytes + offset, length);
            chunk.nBytes = static_cast<uint32_t>(length);
            offset += length;
            ++count;
        }
        nAudio.store(count);
        releaseLock(audioLock);
        // A packet can decode to more chunks than the queue has room for: the
        // rest waits, without the lock, until the caller has drained enough.
        if (offset < total && !napUnlessStopped()) {
            return;
        }
    }
}

bool cVideoDecoder::takeLockForDecoder(std::atomic<uint8_t>& lock)
{
    // Gives up on a stop request, so that a kill from a caller that still
    // holds the lock cannot wait forever for this thread.
    while (lock.exchange(1, std::memory_order_acquire) != 0) {
        if (!napUnlessStopped()) {
            return false;
        }
    }
    return true;
}

bool cVideoDecoder::napUnlessStopped()
{
    if (stopFlag.load()) {
        return false;
    }
    nap();
    return !stopFlag.load();
}

uint8_t cVideoDecoder::isFinished() const
{
    return finishedFlag.load(std::memory_order_acquire);
}

void cVideoDecoder::getAudioFormat(uint8_t* channelCount, int32_t* rate) const
{
    if (channelCount) {
        *channelCount = channels;
    }
    if (rate) {
        *rate = sampleRate;
    }
}

void cVideoDecoder::getVideoDimensions(int16_t* pictureWidth, int16_t* pictureHeight) const
{
    if (pictureWidth) {
        *pictureWidth = static_cast<int16_t>(width);
    }
    if (pictureHeight) {
        *pictureHeight = static_cast<int16_t>(height);
    }
}

void cVideoDecoder::lockVideoQueue()
{
    takeLock(videoLock);
}

void cVideoDecoder::unlockVideoQueue()
{
    releaseLock(videoLock);
}

void cVideoDecoder::lockAudioQueue()
{
    takeLock(audioLock);
}

void cVideoDecoder::unlockAudioQueue()
{
    releaseLock(audioLock);
}

uint16_t cVideoDecoder::getVideoQueueSize() const
{
    return nVideo.load();
}

uint16_t cVideoDecoder::getAudioQueueSize() const
{
    return nAudio.load();
}

void cVideoDecoder::popFrame(tVideoFrameRecord* frame)
{
    uint16_t count = nVideo.load();
    if (count == 0) {
        *frame = tVideoFrameRecord{nullptr, 0.0f};
        return;
    }
    *frame = frames[0];
    --count;
    std::copy(frames + 1, frames + 1 + count, frames);
    // The popped buffer becomes the first free one, so the decoder writes into
    // it again only after the caller has unlocked.
    frames[count].picture = frame->picture;
    nVideo.store(count);
}

void cVideoDecoder::popChunk(tAudioChunkRecord* chunk)
{
    uint16_t count = nAudio.load();
    if (count == 0) {
        chunk->nBytes = 0;
        return;
    }
    *chunk = chunks[audioHead];
    audioHead = static_cast<uint16_t>((audioHead + 1) % AUDIO_QUEUE_ENTRIES);
    nAudio.store(static_cast<uint16_t>(count - 1));
}
