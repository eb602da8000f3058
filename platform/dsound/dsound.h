#pragma once
// The part of DirectSound 8 that the video player calls: a device with a
// cooperative level, a primary buffer whose format is set, and one looping
// secondary buffer with position notifications, locked and written by the
// caller. The names and numbers are DirectSound's; behind them the playing
// buffer is pulled by SDL2's audio callback.
#include <cstdint>

#include "platform/dsound/events.h"

using HRESULT = int32_t;
using DWORD = uint32_t;
using WORD = uint16_t;
using HWND = void*;
using HANDLE = platform::tEventHandle;

inline constexpr HRESULT DS_OK = 0;
inline constexpr HRESULT DSERR_GENERIC = int32_t(0x80004005u);
inline constexpr HRESULT DSERR_OUTOFMEMORY = int32_t(0x8007000Eu);
inline constexpr HRESULT DSERR_INVALIDPARAM = int32_t(0x80070057u);
inline constexpr HRESULT DSERR_NOINTERFACE = int32_t(0x80004002u);
inline constexpr HRESULT DSERR_INVALIDCALL = int32_t(0x88780032u);
inline constexpr HRESULT DSERR_PRIOLEVELNEEDED = int32_t(0x88780046u);
inline constexpr HRESULT DSERR_BADFORMAT = int32_t(0x88780064u);
inline constexpr HRESULT DSERR_NODRIVER = int32_t(0x88780078u);

inline constexpr DWORD DSSCL_NORMAL = 1;
inline constexpr DWORD DSSCL_PRIORITY = 2;

inline constexpr DWORD DSBCAPS_PRIMARYBUFFER = 0x00000001;
inline constexpr DWORD DSBCAPS_LOCSOFTWARE = 0x00000008;
inline constexpr DWORD DSBCAPS_CTRL3D = 0x00000010;
inline constexpr DWORD DSBCAPS_CTRLVOLUME = 0x00000080;
inline constexpr DWORD DSBCAPS_CTRLPOSITIONNOTIFY = 0x00000100;
inline constexpr DWORD DSBCAPS_GLOBALFOCUS = 0x00008000;

inline constexpr DWORD DSBSIZE_MIN = 4;
inline constexpr DWORD DSBSIZE_MAX = 0x0FFFFFFF;
inline constexpr DWORD DSBPLAY_LOOPING = 0x00000001;
inline constexpr DWORD DSBLOCK_ENTIREBUFFER = 0x00000002;
inline constexpr WORD WAVE_FORMAT_PCM = 1;

struct WAVEFORMATEX {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;
};

struct DSBUFFERDESC {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwBufferBytes;
    DWORD dwReserved;
    WAVEFORMATEX* lpwfxFormat;
};

// The event is signalled when playback passes the byte at dwOffset.
struct DSBPOSITIONNOTIFY {
    DWORD dwOffset;
    HANDLE hEventNotify;
};

// The interfaces a buffer answers through QueryInterface.
enum DSINTERFACE : uint32_t {
    IID_IDirectSoundBuffer = 1,
    IID_IDirectSoundNotify8 = 2
};

class IDirectSoundNotify8 {
public:
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
    // Only while the buffer is stopped; offsets lie inside the buffer.
    virtual HRESULT SetNotificationPositions(DWORD count, const DSBPOSITIONNOTIFY* positions) = 0;

protected:
    virtual ~IDirectSoundNotify8() = default;
};

class IDirectSoundBuffer {
public:
    virtual HRESULT QueryInterface(DSINTERFACE iid, void** object) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
    // The primary buffer's output format; needs the priority level.
    virtual HRESULT SetFormat(const WAVEFORMATEX* format) = 0;
    // One lock at a time, unlocked by the thread that locked it; playback
    // waits while the buffer is locked.
    virtual HRESULT Lock(DWORD offset, DWORD bytes, void** part1, DWORD* bytes1, void** part2, DWORD* bytes2,
                         DWORD flags) = 0;
    virtual HRESULT Unlock(void* part1, DWORD bytes1, void* part2, DWORD bytes2) = 0;
    virtual HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) = 0;
    virtual HRESULT Stop() = 0;

protected:
    virtual ~IDirectSoundBuffer() = default;
};

class IDirectSound8 {
public:
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD level) = 0;
    virtual HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer, void* outer) = 0;

protected:
    virtual ~IDirectSound8() = default;
};

// device: null for the default playback device (the only one there is).
HRESULT DirectSoundCreate8(const void* device, IDirectSound8** sound, void* outer);
