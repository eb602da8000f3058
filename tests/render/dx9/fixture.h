/*
 * Opens and closes a renderer with one window for the tests in this directory, and compares
 * colours read back from it. A test calls open with a back end, works through render or device(),
 * then calls close, which undoes the steps in reverse and restores the defaults for the next test.
 * A kernel context that already exists is used as it is and left alone on closing.
 */
#pragma once
// A renderer with one device window on either back end of the Direct3D 9
// layer, inside a fresh kernel context.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "implementation/kernel/kernelcontext.h"
#include "platform/d3d9/d3d9layer.h"
#include "platform/window/window.h"
#include "render/win32/dx9/win32dx9render.h"
#include "support/d3d9readback.h"

namespace rendertest {

// Takes the place of the wait during a device reset, so tests do not spend real time there.
inline void noSleep(uint32_t) {}

struct tRenderFixture {
    cWin32DX9Render* render = nullptr;
    tPerspectiveWindowData window;
    // Set only if open created the context, so close does not destroy one that belongs to the
    // caller.
    bool ownContext = false;
    bool videoUp = false;
    // Runs after the recorder is reset and before the device exists (scripted answers, caps).
    std::function<void()> beforeDevice;

    bool open(d3d9::eBackend backend, uint16_t width = 64, uint16_t height = 64) {
        d3d9::selectBackend(backend);
        // The recorder is emptied before the hook runs, otherwise the answers scripted by
        // beforeDevice would be wiped with it.
        d3d9::recorder().reset();
        if (beforeDevice) beforeDevice();
        if (!kernelContext) {
            createKernelContext();
            ownContext = true;
        }
        videoUp = platform::initVideo();
        cWin32DX9Render::setResetSleep(noSleep);
        render = new cWin32DX9Render();
        window.width = width;
        window.height = height;
        render->createRenderWindow(&window, nullptr);
        // On false, render is still allocated, so close has to be called in that case too.
        return render->getDevice() != nullptr;
    }
    void close() {
        if (render) {
            // The window goes first because the renderer is needed to destroy it; a window that
            // never got its data is skipped.
            if (window.renderWindowData) render->destroyRenderWindow(&window);
            delete render;
            render = nullptr;
        }
        cWin32DX9Render::setResetSleep(nullptr);
        if (videoUp) platform::shutdownVideo();
        videoUp = false;
        if (ownContext) destroyKernelContext();
        ownContext = false;
        d3d9::selectBackend(d3d9::eBackend::OpenGL);
    }
    IDirect3DDevice9* device() const { return render ? render->getDevice() : nullptr; }
};


// Colour channels compared with a tolerance, alpha ignored.
inline ::testing::AssertionResult rgbNear(uint32_t actual, uint32_t expected, int tolerance = 3) {
    // Shifts 16, 8 and 0 select red, green and blue; alpha at 24 is not visited. With tolerance 3,
    // 0xFF838080 matches 0x00808080, but 0xFF848080 does not.
    for (int shift = 16; shift >= 0; shift -= 8) {
        int a = int((actual >> shift) & 0xFF), e = int((expected >> shift) & 0xFF);
        if (std::abs(a - e) > tolerance) {
            char text[96];
            std::snprintf(text, sizeof(text), "colour 0x%08X, expected 0x%08X", actual, expected);
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace rendertest
