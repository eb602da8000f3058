#pragma once
// Controls of the DirectSound layer that DirectSound itself does not have:
// tests drive playback by hand and read what the callers asked for.
#include <cstdint>
#include <string>
#include <vector>

namespace dsound {

// Manual output: no audio device is opened; a playing buffer advances only
// when pullOutput takes its bytes. Set before DirectSoundCreate8.
void setManualOutput(bool manual);

// Takes the next bytes of the playing secondary buffer as the audio callback
// would (silence when none plays), signalling the notifications it passes.
// With waitForHandlers, it stops after each signalled notification until its
// waiter has handled it (platform::waitUntilEventsHandled); false when a
// waiter did not come back within the time-out.
bool pullOutput(uint8_t* out, uint32_t bytes, bool waitForHandlers, uint32_t timeoutMs = 5000);

// Every call the callers made, in order, as "Name(arguments)", and the
// objects still alive.
std::vector<std::string> callLog();
void clearCallLog();
uint32_t liveObjects();

} // namespace dsound
