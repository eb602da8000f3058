#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/xact/xact3.h"
#include "sound/oggcallbacks.h"
#include "sound/soundhooks.h"

struct OggVorbis_File;
class cXACTSound;

// One music fade: out over 100 passes, the switch, in over 100 passes.
struct tMusicFade {
    float value = 0.0f;
    bool switched = false;

    bool starting() const { return value == 0.0f; }
    // One pass; true when the track is to be switched in this pass. `finished`
    // is set on the last pass, which leaves the value at 0 again.
    bool step(bool& finished);
    // Of the music volume remembered when the fade started.
    float volumeFactor() const;
};

// The service's music: an Ogg Vorbis file held in memory, decoded on a thread
// of its own into a ring of 16-bit PCM, played through one streaming wave
// whose packets the engine takes from that ring; a playlist, and fades done on
// the engine's work thread.
class cXACTMusic : public ISoundMusic {
public:
    static constexpr uint32_t PLAYLIST_ENTRY = 256;
    static constexpr uint32_t PLAYLIST_FIRST_CAPACITY = 10 * PLAYLIST_ENTRY;
    static constexpr uint32_t READ_LIMIT = 65536;
    static constexpr uint32_t RING_SIZE = 30 * READ_LIMIT;
    static constexpr uint16_t PACKET_UNITS = 32; // x 2,048 bytes: one read limit a packet
    static constexpr uint32_t RING_UNSET = 0xFFFFFFFFu;

    explicit cXACTMusic(cXACTSound* owner);
    // A player on an engine of the caller's (tests); the owner, when given,
    // only keeps the volumes the fades change. Without its decoder thread,
    // readOgg is driven by the caller.
    cXACTMusic(cXACTSound* owner, platform::IXACT3Engine* engine, bool decodeThread);
    ~cXACTMusic() override;
    cXACTMusic(const cXACTMusic&) = delete;
    cXACTMusic& operator=(const cXACTMusic&) = delete;

    void addToPlaylist(const char* name) override;
    void playNextInPlaylist() override;
    void clearPlaylist() override;
    void playMusic(const char* name, bool fade) override;
    void stopMusic() override;
    void start() override;
    void shutdown() override;
    void volumesChanged(float global, float music) override;
    bool fadeRequested() override { return changeRequested.load() != 0; }
    void fadeStep() override;
    bool readStream(void* buffer, uint32_t bytes) override;

    // One step of the decoder thread: true when there was nothing to do.
    bool readOgg();

    uint32_t getPlaylistCount() const { return nPlaylist; }
    uint32_t getPlaylistCapacity() const { return playlistCapacity; }
    int32_t getPlaylistIndex() const { return playlistIndex; }
    const char* getPlaylistEntry(uint32_t i) const { return i < nPlaylist ? playlist + i * PLAYLIST_ENTRY : nullptr; }
    const char* getOggFilename() const { return oggFilename; }
    platform::IXACT3Wave* getMusicWave() const { return musicWave; }
    uint8_t getStreamChannels() const { return streamChannels; }
    int32_t getStreamRate() const { return streamRate; }
    bool isStreaming() const { return streaming.load() != 0; }
    // Bytes decoded and not yet taken by the engine.
    uint32_t getRingFill() const;
    uint32_t getRingReadPosition() const { return readPosition.load(); }
    const tMusicFade& getFade() const { return fade; }

private:
    void playMusicFromOggFile(const char* name, bool fade);
    void prepareOggFile(const char* file, bool reset);
    void createStreamMusicCue();
    void stopMusicWave();
    void resetRing();
    bool decoderFormat(uint8_t& channels, int32_t& rate);
    void setWaveVolume();
    void oggThreadLoop();
    platform::IXACT3Engine* engine() const;

    cXACTSound* owner = nullptr;
    platform::IXACT3Engine* ownEngine = nullptr;
    bool decodeThread = true;

    char* playlist = nullptr;
    uint32_t playlistCapacity = PLAYLIST_FIRST_CAPACITY;
    uint32_t nPlaylist = 0;
    int32_t playlistIndex = -1;

    char* oggFilename = nullptr;
    OggVorbis_File* decoder = nullptr;
    bool decoderOpen = false;
    tOggMemoryStream memory;
    // Counts the files prepared, so the decoder thread can tell whether the
    // track it saw end is still the current one.
    std::atomic<uint64_t> generation{0};
    // Bytes decoded since the track last started (under the decode lock).
    uint64_t decodedSinceStart = 0;

    uint8_t* ring = nullptr;
    // The read position is the engine's, the write position the decoder's;
    // each side publishes its own after the bytes are in place.
    std::atomic<uint32_t> readPosition{0};
    std::atomic<uint32_t> writePosition{RING_UNSET};
    std::atomic<uint8_t> streaming{0};

    platform::IXACT3Wave* musicWave = nullptr;
    uint8_t streamChannels = 0;
    int32_t streamRate = 0;
    float globalVolume = 0.85f;
    float musicVolume = 1.0f;
    bool started = false;

    tMusicFade fade;
    float fadeVolume = 1.0f;
    std::atomic<uint8_t> changeRequested{0};

    // Music operations from the main thread, the work thread's fade step and
    // the decoder thread's end of a track. Never held by the engine's reads.
    std::recursive_mutex musicLock;
    // A decode step against everything that replaces the decoder or resets the ring.
    std::mutex decodeLock;
    // The engine's ring read against a reset of the ring.
    std::mutex ringLock;
    std::thread oggThread;
    std::atomic<uint8_t> oggThreadRunning{0};
};
