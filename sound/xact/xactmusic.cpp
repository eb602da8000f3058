/*
 * Plays Ogg Vorbis music through a streaming XACT wave fed from a ring buffer.
 * playMusicFromOggFile loads a whole file into memory and opens the decoder on it, readOgg decodes
 * into the ring, on the decoder thread if there is one, and readStream hands the samples to the
 * engine. At a track's end readOgg moves on in the playlist or loops, and fadeStep swaps tracks at
 * the silent middle of a fade. Locks are taken in the order musicLock, decodeLock, ringLock;
 * taking them the other way round can deadlock.
 */
#include "sound/xact/xactmusic.h"

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "implementation/kernel/helpers.h"
#include "implementation/kernel/ibinaryfile.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "kernel/win32/filemanager.h"
#include "platform/os/clock.h"
#include "platform/os/threads.h"
#include "sound/xact/xactsound.h"

using namespace platform;

namespace {

// A fade runs from 0 to 2, so it takes about 200 steps: 100 down to silence and 100 back up.
constexpr float FADE_STEP = 0.01f;
// The engine prepares or stops a wave within a work call or two; a wave that
// never gets there must not hang the caller.
constexpr int MAX_STATE_WAITS = 1000;

const ov_callbacks memoryCallbacks = {VorbisReadCallback, VorbisSeekCallback, VorbisCloseCallback,
                                      VorbisTellCallback};

// Polls until the wave has one of the wanted state bits, and lets the engine work between the
// looks so that the state can change. False when the state can't be read or the tries run out.
bool waitForState(IXACT3Engine* engine, IXACT3Wave* wave, uint32_t wanted)
{
    for (int i = 0; i < MAX_STATE_WAITS; ++i) {
        if (engine) engine->DoWork();
        uint32_t state = 0;
        if (!SUCCEEDED(wave->GetState(&state))) return false;
        if (state & wanted) return true;
    }
    return false;
}

} // namespace

// Advances the fade and returns true exactly once per fade, when the volume reaches its lowest
// point and the track should change. `finished` is set when the way back up is done; the value is
// then 0 again, ready for the next fade.
bool tMusicFade::step(bool& finished)
{
    finished = false;
    value += FADE_STEP;
    bool switchNow = false;
    if (!switched && value >= 1.0f) {
        switched = true;
        switchNow = true;
    }
    if (value > 2.0f) {
        value = 0.0f;
        finished = true;
    }
    return switchNow;
}

float tMusicFade::volumeFactor() const
{
    // Falls from 1 to 0 while the value goes from 0 to 1, then rises again: 0.3 gives 0.7, 1 gives
    // 0, 1.3 gives 0.3.
    return std::fabs(1.0f - value);
}

cXACTMusic::cXACTMusic(cXACTSound* soundOwner) : owner(soundOwner)
{
    playlist = new char[playlistCapacity]();
    decoder = new OggVorbis_File();
    ring = new uint8_t[RING_SIZE]();
}

cXACTMusic::cXACTMusic(cXACTSound* soundOwner, IXACT3Engine* engine, bool withDecodeThread)
    : owner(soundOwner), ownEngine(engine), decodeThread(withDecodeThread)
{
    playlist = new char[playlistCapacity]();
    decoder = new OggVorbis_File();
    ring = new uint8_t[RING_SIZE]();
}

cXACTMusic::~cXACTMusic()
{
    // Has to come first: it ends the decoder thread and the wave, which use the buffers freed
    // below.
    shutdown();
    delete[] playlist;
    delete decoder;
    delete[] ring;
}

IXACT3Engine* cXACTMusic::engine() const
{
    if (ownEngine) return ownEngine;
    return owner ? owner->getEngine() : nullptr;
}

void cXACTMusic::start()
{
    std::lock_guard<std::recursive_mutex> guard(musicLock);
    started = true;
    if (owner) {
        globalVolume = owner->getVolume(ISound::VOLUME_GLOBAL);
        musicVolume = owner->getVolume(ISound::VOLUME_MUSIC);
    }
    // A second start while the thread runs only refreshes the volumes; assigning to a joinable
    // std::thread would end the program.
    if (decodeThread && !oggThreadRunning.load()) {
        oggThreadRunning.store(1);
        oggThread = std::thread(&cXACTMusic::oggThreadLoop, this);
    }
}

void cXACTMusic::shutdown()
{
    // The decoder thread may be finishing a track under the music lock: it
    // ends before the lock is taken here.
    oggThreadRunning.store(0);
    if (oggThread.joinable()) oggThread.join();

    std::lock_guard<std::recursive_mutex> guard(musicLock);
    started = false;
    changeRequested.store(0);
    fade = tMusicFade();
    if (musicWave) {
        musicWave->Stop(XACT_FLAG_STOP_IMMEDIATE);
        musicWave->Destroy();
        musicWave = nullptr;
    }
    streaming.store(0);
    delete[] oggFilename;
    oggFilename = nullptr;
    std::lock_guard<std::mutex> decode(decodeLock);
    // The decoder reads from memory.data, so it is closed before the block is freed.
    if (decoderOpen) ov_clear(decoder);
    decoderOpen = false;
    delete[] memory.data;
    memory = tOggMemoryStream();
}

void cXACTMusic::oggThreadLoop()
{
    // The decoder keeps the ring ahead of the engine's reads.
    platform::nameThread("ogg decode");
    if (int refused = platform::raiseThreadPriority(platform::tThreadPriority::HIGHEST)) {
        KLOG_WRN(MODULE_SOUND, "cXACTSound::oggThread", "XACT: The Ogg thread runs at normal priority (%s)",
                 strerror(refused));
    }
    while (oggThreadRunning.load()) {
        // True from readOgg means there is nothing to do for now. After false it is called again
        // at once, to fill the ring as fast as it can.
        if (readOgg()) platform::sleepMilliseconds(10);
    }
}

// The playlist is one block of entries of PLAYLIST_ENTRY bytes each, so entry i starts at i *
// PLAYLIST_ENTRY. A longer name is cut to fit, with its terminator.
void cXACTMusic::addToPlaylist(const char* name)
{
    std::lock_guard<std::recursive_mutex> guard(musicLock);
    if (!KCHECK(MODULE_SOUND, "cXACTSound::addToPlaylist", name != NULL)) return;
    ++nPlaylist;
    if (playlistCapacity < nPlaylist * PLAYLIST_ENTRY) {
        uint32_t capacity = playlistCapacity * 2;
        while (capacity < nPlaylist * PLAYLIST_ENTRY) capacity *= 2;
        char* grown = new char[capacity]();
        std::memcpy(grown, playlist, playlistCapacity);
        delete[] playlist;
        playlist = grown;
        playlistCapacity = capacity;
    }
    char* entry = playlist + (nPlaylist - 1) * PLAYLIST_ENTRY;
    std::snprintf(entry, PLAYLIST_ENTRY, "%s", name);
}

void cXACTMusic::playNextInPlaylist()
{
    std::lock_guard<std::recursive_mutex> guard(musicLock);
    if (nPlaylist == 0) return;
    // -1 is what clearPlaylist leaves: the next call starts with the first entry. Otherwise the
    // index moves on and wraps, so with three entries 2 is followed by 0.
    if (playlistIndex == -1 || playlistIndex > int32_t(nPlaylist))
        playlistIndex = 0;
    else
        playlistIndex = (playlistIndex + 1) % int32_t(nPlaylist);
    char name[PLAYLIST_ENTRY];
    std::memcpy(name, playlist + uint32_t(playlistIndex) * PLAYLIST_ENTRY, PLAYLIST_ENTRY);
    playMusic(name, false);
}

void cXACTMusic::clearPlaylist()
{
    std::lock_guard<std::recursive_mutex> guard(musicLock);
    nPlaylist = 0;
    playlistIndex = -1;
}

// Adds ".ogg" to the name. A null name starts the current track again from its beginning.
void cXACTMusic::playMusic(const char* name, bool fadeIt)
{
    std::lock_guard<std::recursive_mutex> guard(musicLock);
    if (!started) return;
    if (!name) {
        playMusicFromOggFile(nullptr, fadeIt);
        return;
    }
    char file[PLAYLIST_ENTRY];
    std::snprintf(file, sizeof(file), "%s.ogg", name);
    playMusicFromOggFile(file, fadeIt);
}

void cXACTMusic::stopMusic()
{
    std::lock_guard<std::recursive_mutex> guard(musicLock);
    stopMusicWave();
    // The name must go too, or playing the same track next would count as already playing and do
    // nothing.
    delete[] oggFilename;
    oggFilename = nullptr;
}

void cXACTMusic::volumesChanged(float global, float music)
{
    std::lock_guard<std::recursive_mutex> guard(musicLock);
    globalVolume = global;
    musicVolume = music;
    setWaveVolume();
}

void cXACTMusic::setWaveVolume()
{
    if (!musicWave) return;
    HRESULT hr = musicWave->SetVolume(musicVolume * globalVolume);
    KASSERT(MODULE_SOUND, "cXACTSound::setVolume", SUCCEEDED(hr));
}

// Makes `name` the current track, or restarts the current one when it is null. With fadeIt it only
// records the name and the request; fadeStep calls again with null once the volume is down. The
// callers hold musicLock.
void cXACTMusic::playMusicFromOggFile(const char* name, bool fadeIt)
{
    const char* method = "cXACTSound::playMusicFromOggFile";
    if (!started) return;
    if (name) {
        // The track is already current and plays on. For a one-entry playlist this leaves the
        // generation unchanged, which tells readOgg to loop the track.
        if (oggFilename && std::strcmp(name, oggFilename) == 0) return;
        delete[] oggFilename;
        oggFilename = duplicateString(name);
    } else if (!KCHECK(MODULE_SOUND, method, oggFilename != NULL)) {
        return;
    }

    if (fadeIt) {
        // A new track while the last one already fades in: fade out again from
        // where the volume is, so the switch to the new track still comes.
        if (changeRequested.load() && fade.switched) {
            // Mirrors the value around 1, which keeps the volume: 1.3 becomes 0.7, and both give a
            // factor of 0.3.
            fade.value = 2.0f - fade.value;
            fade.switched = false;
        }
        changeRequested.store(1);
        return;
    }

    // A restart empties the ring and makes a new wave. Without it, the running wave can take over
    // the new track.
    const bool restart = !name || !musicWave;
    prepareOggFile(oggFilename, restart);
    uint8_t channels = 0;
    int32_t rate = 0;
    // streamChannels and streamRate still describe the wave that is playing, as only
    // createStreamMusicCue updates them.
    const bool formatChanged = decoderFormat(channels, rate) && (channels != streamChannels || rate != streamRate);
    if (!restart) setWaveVolume();
    if (musicWave) {
        // The same format: the new samples follow the old ones in the ring and
        // the wave plays on without a gap.
        if (!restart && !formatChanged) return;
        stopMusicWave();
    }
    // A file the decoder refused leaves nothing to play.
    if (!decoderOpen) return;
    createStreamMusicCue();
}

void cXACTMusic::prepareOggFile(const char* file, bool reset)
{
    const char* method = "cXACTSound::prepareOggFile";
    // Puts readOgg to rest while the file is read. The new generation tells a readOgg that waits
    // for musicLock that its track has been replaced.
    streaming.store(0);
    generation.fetch_add(1);
    auto* files = kernelService<cWin32FileManager>(ClassID::FILE_MANAGER);
    if (!files || !file) return;
    std::vector<uint8_t> bytes;
    bool opened = false;
    if (!files->readWholeFile(file, bytes, &opened) || bytes.empty()) {
        if (opened) KLOG_WRN(MODULE_SOUND, method, "Invalid Ogg file size in <%s>!", file);
        return;
    }
    const uint32_t size = uint32_t(bytes.size());
    auto* block = new uint8_t[size];
    // The file is read and copied before decodeLock is taken, so the lock is not held during disk
    // access.
    std::memcpy(block, bytes.data(), size);

    std::lock_guard<std::mutex> decode(decodeLock);
    // The old decoder is closed before its data is freed. If opening fails below, decoderOpen
    // stays false and readOgg leaves the decoder alone.
    if (decoderOpen) ov_clear(decoder);
    decoderOpen = false;
    delete[] memory.data;
    memory.data = block;
    memory.size = size;
    memory.position = 0;
    if (ov_open_callbacks(&memory, decoder, nullptr, 0, memoryCallbacks) != 0) {
        KLOG_WRN(MODULE_SOUND, method, "Could not read Ogg file from memory!");
        return;
    }
    decoderOpen = true;
    decodedSinceStart = 0;
    // Samples of another format than the wave's would play as noise: a wave
    // made anew starts on an empty ring.
    vorbis_info* info = ov_info(decoder, -1);
    const bool formatChanged =
        musicWave && info && (info->channels != streamChannels || int32_t(info->rate) != streamRate);
    // Otherwise the ring keeps the rest of the old track and the new samples are written after it.
    if (reset || formatChanged) resetRing();
    streaming.store(1);
}

bool cXACTMusic::decoderFormat(uint8_t& channels, int32_t& rate)
{
    // The decoder thread moves the decoder's current link while it decodes.
    std::lock_guard<std::mutex> decode(decodeLock);
    vorbis_info* info = decoderOpen ? ov_info(decoder, -1) : nullptr;
    // The channel count is handed out in 8 bits, so a value that doesn't fit counts as no format.
    if (!info || info->channels < 0 || info->channels > 255) return false;
    channels = uint8_t(info->channels);
    rate = int32_t(info->rate);
    return true;
}

// ringLock keeps readStream out, and the caller holds decodeLock, which keeps readOgg out. Equal
// positions mean a full ring, so an empty one needs the separate mark RING_UNSET.
void cXACTMusic::resetRing()
{
    std::lock_guard<std::mutex> guard(ringLock);
    std::memset(ring, 0, RING_SIZE);
    readPosition.store(0);
    writePosition.store(RING_UNSET);
}

void cXACTMusic::createStreamMusicCue()
{
    const char* method = "cXACTSound::createStreamMusicCue";
    IXACT3Engine* xact = engine();
    if (!KCHECK(MODULE_SOUND, method, xact != NULL)) return;
    // Records the format the wave is made with, for comparison with later tracks.
    if (!decoderFormat(streamChannels, streamRate)) return;

    WAVEBANKENTRY entry;
    entry.dwFlagsAndDuration = 0;
    entry.Format.wFormatTag = WAVEBANKMINIFORMAT_TAG_PCM;
    entry.Format.nChannels = streamChannels;
    entry.Format.nSamplesPerSec = uint32_t(streamRate);
    // Two bytes for each 16-bit sample, times the channels: 4 for stereo.
    entry.Format.wBlockAlign = 2u * streamChannels;
    entry.Format.wBitsPerSample = 16;
    entry.PlayRegion.dwOffset = 0;
    // The largest length the field can hold, as the wave goes on from track to track with no end
    // known in advance.
    entry.PlayRegion.dwLength = 0xFFFFFFFFu;
    entry.LoopRegion.dwStartSample = 0;
    entry.LoopRegion.dwTotalSamples = 0;
    // The engine hands the handle back to the read callback, which answers
    // from the ring whatever the handle is: the player itself stands in.
    XACT_STREAMING_PARAMETERS params;
    params.file = this;
    params.offset = 0;
    params.flags = 0;
    params.packetSize = PACKET_UNITS;
    IXACT3Wave* wave = nullptr;
    HRESULT hr = xact->PrepareStreamingWave(XACT_FLAG_UNITS_MS, entry, params, XACT_STREAMING_UNIT, nullptr, 0, 1,
                                            &wave);
    KASSERT(MODULE_SOUND, method, SUCCEEDED(hr));
    if (!SUCCEEDED(hr) || !wave) return;
    if (!waitForState(xact, wave, XACT_STATE_PREPARED)) {
        KLOG_ERR(MODULE_SOUND, method, "XACT: The music wave for '%s' does not get prepared!",
                 oggFilename ? oggFilename : "");
        // musicWave is still null here, so the next attempt to play makes a wave from scratch.
        wave->Destroy();
        return;
    }
    musicWave = wave;
    // Set before Play so that the first samples already have the right volume.
    setWaveVolume();
    hr = musicWave->Play();
    KASSERT(MODULE_SOUND, method, SUCCEEDED(hr));
    // Needed again after a change of format: stopMusicWave cleared the flag that prepareOggFile
    // had set.
    streaming.store(1);
}

void cXACTMusic::stopMusicWave()
{
    if (!musicWave) return;
    musicWave->Stop(XACT_FLAG_STOP_IMMEDIATE);
    // Gives the engine time to finish with the wave before it is destroyed.
    waitForState(engine(), musicWave, XACT_STATE_STOPPED);
    musicWave->Destroy();
    musicWave = nullptr;
    streaming.store(0);
}

// Decodes one piece into the ring. True tells the thread to rest, because nothing is streaming,
// the ring is full or the track gave no samples; false asks for another call.
bool cXACTMusic::readOgg()
{
    std::unique_lock<std::mutex> decode(decodeLock);
    if (!streaming.load() || !decoderOpen) return true;
    const uint32_t write = writePosition.load(std::memory_order_acquire);
    const uint32_t read = readPosition.load(std::memory_order_acquire);
    if (write == read) return true;

    uint32_t target = write == RING_UNSET ? 0 : write;
    // Only the part up to the ring's end or the read position is filled in one go. In a ring of
    // 100 with write 80 and read 30, that is 20 bytes; the position then wraps to 0 and the next
    // call has 30.
    uint32_t space = write == RING_UNSET ? RING_SIZE : (write < read ? read - write : RING_SIZE - write);
    if (space > READ_LIMIT) space = READ_LIMIT;
    int bitstream = 0;
    // The arguments after the length ask for little-endian, 16-bit, signed samples, the format the
    // wave is made with.
    long got = ov_read(decoder, reinterpret_cast<char*>(ring + target), int(space), 0, 2, 1, &bitstream);
    if (got > 0) {
        uint32_t next = target + uint32_t(got);
        if (next >= RING_SIZE) next = 0;
        // Stored after the samples are in place; release here and acquire in readStream make sure
        // the reader sees them before the new position.
        writePosition.store(next, std::memory_order_release);
        decodedSinceStart += uint64_t(got);
        return false;
    }
    if (got < 0) {
        KLOG_ERR(MODULE_SOUND, "cXACTSound::readOgg", "Ogg read failed! (result: %d)", int(got));
        return false;
    }

    // The end of the track. The next one is prepared under the music lock,
    // which a main-thread operation may hold while it waits for this decode.
    // A track that gave no samples at all would have this thread spin through
    // its ends: it then rests like a thread with nothing to do.
    const bool nothingDecoded = decodedSinceStart == 0;
    decodedSinceStart = 0;
    const uint64_t ended = generation;
    decode.unlock();
    std::lock_guard<std::recursive_mutex> guard(musicLock);
    // While no lock was held another call may have changed or stopped the music; this track's end
    // then no longer matters.
    if (ended != generation || !streaming.load()) return nothingDecoded;
    if (nPlaylist > 0) {
        playNextInPlaylist();
        // A changed generation means the playlist has loaded another track, which must not be
        // rewound.
        if (ended != generation) return nothingDecoded;
    }
    // No playlist, or its next entry is the track that just ended: loop it.
    std::lock_guard<std::mutex> again(decodeLock);
    if (decoderOpen) ov_time_seek(decoder, 0.0);
    return nothingDecoded;
}

// Gives the engine all the bytes it asked for, or silence and false; the read position moves only
// in the first case. ringLock guards against resetRing, while the decoder is kept apart by the two
// positions alone.
bool cXACTMusic::readStream(void* buffer, uint32_t bytes)
{
    if (!buffer) return false;
    std::lock_guard<std::mutex> guard(ringLock);
    const uint32_t write = writePosition.load(std::memory_order_acquire);
    const uint32_t read = readPosition.load(std::memory_order_relaxed);
    uint32_t available = 0;
    // Adding the ring size handles a wrapped write position: with a ring of 100, write 10 and read
    // 90, it gives 20.
    if (write != RING_UNSET) available = write == read ? RING_SIZE : (write + RING_SIZE - read) % RING_SIZE;
    // Taking every byte there is would leave both positions equal, which reads
    // as a full ring: the last byte always waits for more.
    if (available <= bytes) {
        std::memset(buffer, 0, bytes);
        return false;
    }
    auto* out = static_cast<uint8_t*>(buffer);
    // The copy is split at the ring's end: reading 15 bytes from 90 in a ring of 100 takes 10
    // there and 5 from the start.
    const uint32_t first = bytes < RING_SIZE - read ? bytes : RING_SIZE - read;
    std::memcpy(out, ring + read, first);
    std::memcpy(out + first, ring, bytes - first);
    uint32_t next = read + bytes;
    if (next >= RING_SIZE) next -= RING_SIZE;
    // Moved only after the copy, since the decoder may overwrite the bytes as soon as it sees the
    // new position.
    readPosition.store(next, std::memory_order_release);
    return true;
}

uint32_t cXACTMusic::getRingFill() const
{
    // Read without a lock, so the result is a momentary figure that can be out of date at once.
    const uint32_t write = writePosition.load();
    const uint32_t read = readPosition.load();
    if (write == RING_UNSET) return 0;
    return write == read ? RING_SIZE : (write + RING_SIZE - read) % RING_SIZE;
}

// Does one step of a requested fade per call, so the rate of calls sets how long the fade takes.
void cXACTMusic::fadeStep()
{
    std::lock_guard<std::recursive_mutex> guard(musicLock);
    if (!changeRequested.load()) return;
    if (!KCHECK(MODULE_SOUND, "cXACTSound::musicFade", owner != NULL)) {
        changeRequested.store(0);
        return;
    }
    if (fade.starting()) {
        // Kept for the whole fade: the factor must scale the volume from before it, not one
        // already lowered by earlier steps.
        fadeVolume = owner->getVolume(ISound::VOLUME_MUSIC);
        fade.switched = false;
    }
    bool finished = false;
    // Null stands for the track whose name was stored with the fade request.
    if (fade.step(finished)) playMusicFromOggFile(nullptr, false);
    if (finished) changeRequested.store(0);
    // On the last step the value is back at 0 and the factor is 1, which restores the volume from
    // before the fade.
    owner->setVolume(fade.volumeFactor() * fadeVolume, ISound::VOLUME_MUSIC, nullptr);
}
