#pragma once
#include <cstdint>

// The cue-based sound engine the sound service talks to, in the shape of XACT 3:
// one engine with its global settings (categories, variables, RPC curves),
// in-memory wave banks, sound banks whose cues are prepared and played by index,
// and streaming waves whose packets the engine pulls through the program's
// read callback. Our own mixer renders the final mix and hands it to SDL2
// audio. The bank files are our own formats: see README.md.
//
// Threads: every call may come from any thread; the engine serialises them
// with one lock that its mixer also takes. The read callback runs inside
// DoWork with that lock held, so it must not call into the engine.
namespace platform {

using HRESULT = int32_t;
inline constexpr HRESULT xactHresult(uint32_t v) { return static_cast<HRESULT>(v); }
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_FAIL = xactHresult(0x80004005u);
inline constexpr HRESULT E_INVALIDARG = xactHresult(0x80070057u);
inline constexpr HRESULT E_POINTER = xactHresult(0x80004003u);
inline constexpr HRESULT XACTENGINE_E_ALREADYINITIALIZED = xactHresult(0x8AC70001u);
inline constexpr HRESULT XACTENGINE_E_NOTINITIALIZED = xactHresult(0x8AC70002u);
inline constexpr HRESULT XACTENGINE_E_INVALIDDATA = xactHresult(0x8AC70004u);
inline constexpr HRESULT XACTENGINE_E_INVALIDVARIABLEINDEX = xactHresult(0x8AC70007u);
inline constexpr HRESULT XACTENGINE_E_INVALIDCATEGORY = xactHresult(0x8AC70008u);
inline constexpr HRESULT XACTENGINE_E_INVALIDCUEINDEX = xactHresult(0x8AC70009u);
inline constexpr HRESULT XACTENGINE_E_INVALIDWAVEINDEX = xactHresult(0x8AC7000Au);
inline constexpr HRESULT XACTENGINE_E_NOWAVEBANK = xactHresult(0x8AC7000Fu);
inline constexpr HRESULT XACTENGINE_E_INUSE = xactHresult(0x8AC70010u);
inline constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }

using XACTINDEX = uint16_t;
using XACTCATEGORY = uint16_t;
using XACTVARIABLEINDEX = uint16_t;
using XACTVARIABLEVALUE = float;
using XACTVOLUME = float;
inline constexpr XACTINDEX XACTINDEX_INVALID = 0xFFFF;
inline constexpr XACTCATEGORY XACTCATEGORY_INVALID = 0xFFFF;
inline constexpr XACTVARIABLEINDEX XACTVARIABLEINDEX_INVALID = 0xFFFF;

// Cue and wave states (GetState); PAUSED is added to the state it interrupts.
inline constexpr uint32_t XACT_STATE_CREATED = 0x01;
inline constexpr uint32_t XACT_STATE_PREPARING = 0x02;
inline constexpr uint32_t XACT_STATE_PREPARED = 0x04;
inline constexpr uint32_t XACT_STATE_PLAYING = 0x08;
inline constexpr uint32_t XACT_STATE_STOPPING = 0x10;
inline constexpr uint32_t XACT_STATE_STOPPED = 0x20;
inline constexpr uint32_t XACT_STATE_PAUSED = 0x40;

// Stop: without IMMEDIATE a cue plays its sound's release first.
inline constexpr uint32_t XACT_FLAG_STOP_RELEASE = 0;
inline constexpr uint32_t XACT_FLAG_STOP_IMMEDIATE = 1;
// Play offsets of streaming waves are in milliseconds.
inline constexpr uint32_t XACT_FLAG_UNITS_MS = 4;
// The engine hands the global-settings block back to CoTaskMemFree when done.
inline constexpr uint32_t XACT_FLAG_GLOBAL_SETTINGS_MANAGEDATA = 1;

// Creation flag of our own: no output device; the final mix is made only by
// renderMix, so a test decides exactly what is mixed.
inline constexpr uint32_t XACT_FLAG_ENGINE_CREATE_MANUALMIX = 0x100;

// The stand-ins of COM start-up and its task allocator.
inline constexpr uint32_t COINIT_MULTITHREADED = 0;
HRESULT CoInitializeEx(void* reserved, uint32_t flags);
void CoUninitialize();
void* CoTaskMemAlloc(uint32_t bytes);
void CoTaskMemFree(void* block);

// The program's file reads for streaming waves. Whatever the read answers, the
// engine takes the buffer as filled once the overlapped result answers true;
// neither byte count is used.
using XACT_READFILE_CALLBACK = bool (*)(void* file, void* buffer, uint32_t bytesToRead, uint32_t* bytesRead,
                                        void* overlapped);
using XACT_GETOVERLAPPEDRESULT_CALLBACK = bool (*)(void* file, void* overlapped, uint32_t* bytesTransferred,
                                                   bool wait);
struct XACT_FILEIO_CALLBACKS {
    XACT_READFILE_CALLBACK readFileCallback = nullptr;
    XACT_GETOVERLAPPEDRESULT_CALLBACK getOverlappedResultCallback = nullptr;
};

struct XACT_RUNTIME_PARAMETERS {
    uint32_t lookAheadTime = 250; // ms of streaming data kept ahead of playback
    void* pGlobalSettingsBuffer = nullptr;
    uint32_t globalSettingsBufferSize = 0;
    uint32_t globalSettingsFlags = 0;
    uint32_t globalSettingsAllocAttributes = 0;
    XACT_FILEIO_CALLBACKS fileIOCallbacks;
    void (*fnNotificationCallback)(const void*) = nullptr;
    const char* pRendererID = nullptr; // null: the default output
};

// The final mix: interleaved float samples.
struct XACT_MIX_FORMAT {
    uint16_t nChannels = 0;
    uint32_t nSamplesPerSec = 0;
    uint32_t dwChannelMask = 0;
};
inline constexpr uint32_t SPEAKER_FRONT_LEFT = 0x1;
inline constexpr uint32_t SPEAKER_FRONT_RIGHT = 0x2;

// A wave as the wave bank and PrepareStreamingWave describe it.
inline constexpr uint32_t WAVEBANKMINIFORMAT_TAG_PCM = 0;
struct WAVEBANKMINIWAVEFORMAT {
    uint32_t wFormatTag = WAVEBANKMINIFORMAT_TAG_PCM;
    uint32_t nChannels = 0;
    uint32_t nSamplesPerSec = 0; // 18 bits are kept
    uint32_t wBlockAlign = 0;
    uint32_t wBitsPerSample = 0;
};
struct WAVEBANKREGION {
    uint32_t dwOffset = 0;
    uint32_t dwLength = 0; // bytes; 0xFFFFFFFF: the stream never ends
};
struct WAVEBANKSAMPLEREGION {
    uint32_t dwStartSample = 0;
    uint32_t dwTotalSamples = 0;
};
struct WAVEBANKENTRY {
    uint32_t dwFlagsAndDuration = 0;
    WAVEBANKMINIWAVEFORMAT Format;
    WAVEBANKREGION PlayRegion;
    WAVEBANKSAMPLEREGION LoopRegion;
};

struct XACT_STREAMING_PARAMETERS {
    void* file = nullptr;        // handed back to the read callback
    uint32_t offset = 0;
    uint32_t flags = 0;
    uint16_t packetSize = 0;     // in units of 2,048 bytes
};
inline constexpr uint32_t XACT_STREAMING_UNIT = 2048;
inline constexpr uint32_t XACTLOOPCOUNT_INFINITE = 255;

class IXACT3Cue {
public:
    virtual HRESULT Play() = 0;
    virtual HRESULT Stop(uint32_t flags) = 0;
    virtual HRESULT GetState(uint32_t* state) = 0;
    virtual HRESULT Destroy() = 0;
    // Row s of the matrix holds the gains of source channel s into each output channel.
    virtual HRESULT SetMatrixCoefficients(uint32_t srcChannelCount, uint32_t dstChannelCount,
                                          const float* matrixCoefficients) = 0;
    virtual XACTVARIABLEINDEX GetVariableIndex(const char* name) = 0;
    virtual HRESULT SetVariable(XACTVARIABLEINDEX index, XACTVARIABLEVALUE value) = 0;
    virtual HRESULT GetVariable(XACTVARIABLEINDEX index, XACTVARIABLEVALUE* value) = 0;
    virtual HRESULT Pause(bool pause) = 0;

protected:
    virtual ~IXACT3Cue() = default;
};

class IXACT3Wave {
public:
    virtual HRESULT Destroy() = 0;
    virtual HRESULT Play() = 0;
    virtual HRESULT Stop(uint32_t flags) = 0;
    virtual HRESULT Pause(bool pause) = 0;
    virtual HRESULT GetState(uint32_t* state) = 0;
    virtual HRESULT SetVolume(XACTVOLUME volume) = 0;

protected:
    virtual ~IXACT3Wave() = default;
};

class IXACT3WaveBank {
public:
    // Also stops and frees what plays from the bank.
    virtual HRESULT Destroy() = 0;
    virtual HRESULT GetNumWaves(XACTINDEX* count) = 0;

protected:
    virtual ~IXACT3WaveBank() = default;
};

class IXACT3SoundBank {
public:
    virtual XACTINDEX GetCueIndex(const char* friendlyName) = 0;
    virtual HRESULT GetNumCues(XACTINDEX* count) = 0;
    virtual HRESULT Prepare(XACTINDEX cueIndex, uint32_t flags, int32_t timeOffset, IXACT3Cue** cue) = 0;
    // A cue that plays and frees itself when no pointer is asked for.
    virtual HRESULT Play(XACTINDEX cueIndex, uint32_t flags, int32_t timeOffset, IXACT3Cue** cue) = 0;
    // Stops its cues; a cue pointer the program still holds stays valid (stopped)
    // until its Destroy.
    virtual HRESULT Destroy() = 0;

protected:
    virtual ~IXACT3SoundBank() = default;
};

class IXACT3Engine {
public:
    // Deletes the engine (shutting it down first). Cues and waves still held
    // stay valid objects, stopped, until their own Destroy.
    virtual uint32_t Release() = 0;
    virtual HRESULT Initialize(const XACT_RUNTIME_PARAMETERS* parameters) = 0;
    virtual HRESULT ShutDown() = 0;
    virtual HRESULT DoWork() = 0;
    virtual HRESULT GetFinalMixFormat(XACT_MIX_FORMAT* format) = 0;
    virtual HRESULT CreateSoundBank(const void* buffer, uint32_t size, uint32_t flags, uint32_t allocAttributes,
                                    IXACT3SoundBank** soundBank) = 0;
    // The buffer must stay valid until the bank is destroyed: samples play from it.
    virtual HRESULT CreateInMemoryWaveBank(const void* buffer, uint32_t size, uint32_t flags,
                                           uint32_t allocAttributes, IXACT3WaveBank** waveBank) = 0;
    virtual HRESULT PrepareStreamingWave(uint32_t flags, const WAVEBANKENTRY& entry,
                                         const XACT_STREAMING_PARAMETERS& streamingParams, uint32_t alignment,
                                         const uint32_t* seekTable, uint32_t playOffset, uint32_t loopCount,
                                         IXACT3Wave** wave) = 0;
    virtual XACTCATEGORY GetCategory(const char* friendlyName) = 0;
    virtual HRESULT SetVolume(XACTCATEGORY category, XACTVOLUME volume) = 0;
    virtual HRESULT GetVolume(XACTCATEGORY category, XACTVOLUME* volume) = 0;
    virtual XACTVARIABLEINDEX GetGlobalVariableIndex(const char* friendlyName) = 0;
    virtual HRESULT SetGlobalVariable(XACTVARIABLEINDEX index, XACTVARIABLEVALUE value) = 0;
    virtual HRESULT GetGlobalVariable(XACTVARIABLEINDEX index, XACTVARIABLEVALUE* value) = 0;

    // Our own: mixes the next frames of the final mix into `out` (interleaved,
    // nChannels floats a frame) as the output device would pull them. For
    // engines made with XACT_FLAG_ENGINE_CREATE_MANUALMIX.
    virtual HRESULT renderMix(float* out, uint32_t frames) = 0;
    // Our own: true while an output device takes the final mix.
    virtual bool hasOutputDevice() = 0;

protected:
    virtual ~IXACT3Engine() = default;
};

HRESULT XACT3CreateEngine(uint32_t creationFlags, IXACT3Engine** engine);

} // namespace platform
