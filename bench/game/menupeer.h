#pragma once
// The racing main menu's frame drawn with bare OpenGL 3.3, as a peer for the
// engine's: the same targets, clears and full-screen passes, texture reads and
// blending, on an EGL context of its own, without the engine's layers.

namespace menupeer {

// Makes the peer's context, targets, textures and programs; false when the
// platform offers no OpenGL 3.3 context. The caller's context is current
// again afterwards.
bool open();
// Draws `frames` menu frames and waits for the rasteriser to finish them; the
// caller's context is current again afterwards.
void draw(int frames);
void close();

} // namespace menupeer
