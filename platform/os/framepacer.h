#pragma once
#include <cstdint>

namespace platform {

// Paces presented frames to a display's refresh, as a swap that waits for the
// vertical blank does: every frame is shown on a grid of refresh periods, so
// frames land evenly however long each took to draw. A frame that overran the
// grid by more than a period starts a new grid instead of rushing to catch up.
class cFramePacer {
public:
    // The microseconds to wait at `nowUs` until the next grid point `periodUs`
    // after the previous frame; advances the grid to that point.
    uint64_t nextWait(uint64_t nowUs, uint64_t periodUs);
    // Waits on the steady clock for the next of `intervals` refreshes at
    // `refreshHz` (0 counts as 60 Hz).
    void pace(uint32_t refreshHz, uint32_t intervals = 1);

private:
    uint64_t next = 0;
    bool started = false;
};

// Frames the process has shown so far, counted by the layer that presents them
// whether paced or not: the main loop waits for window events only in passes
// that showed nothing.
void countPresentedFrame();
uint64_t presentedFrames();

// Asks for the next frame to be drawn and shown even if it repeats the last
// one: the display lost the window's picture (uncovered, shown again).
void requestRedraw();
uint64_t redrawRequests();

} // namespace platform
