/*
 * Checks that the window layer turns SDL events and its own calls into window messages, keeps a
 * count for showing the cursor, and scales a frame of pixels onto a window's surface. A fixture
 * starts video and installs a recording procedure, which logs each message in one shared vector
 * before passing it to the default handling. Tests that examine messages clear that vector first,
 * then search it or read it by position.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/window/window.h"

namespace {

using M = platform::tWindowMessage;

struct tSeen {
    platform::tWindowHandle window;
    M message;
    uintptr_t wParam;
    intptr_t lParam;
};
// The window procedure is a plain function with no context argument, so its log has to live at
// namespace scope and be emptied between tests.
std::vector<tSeen> seen;

intptr_t record(platform::tWindowHandle window, M message, uintptr_t wParam, intptr_t lParam)
{
    // Logged before the default handling runs, so a message that the handling raises lands after
    // its cause: SYS_KEY_DOWN, then CLOSE.
    seen.push_back({window, message, wParam, lParam});
    if (message == M::GET_MIN_MAX_INFO) {
        // For this message lParam carries the address of the limits, and the answer is given by
        // writing through it.
        auto* limits = reinterpret_cast<platform::tMinMaxInfo*>(lParam);
        limits->minTrackWidth = limits->minTrackHeight = 100;
    }
    return platform::defaultWindowProcedure(window, message, wParam, lParam);
}

struct PlatformWindow : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(platform::initVideo());
        // Must be installed before a window is created, because createWindow already sends
        // messages.
        platform::setWindowProcedure(record);
        seen.clear();
    }
    void TearDown() override
    {
        platform::setWindowProcedure(nullptr);
        platform::shutdownVideo();
    }
    // Compares neither the window nor lParam, so a match from another window counts too.
    bool saw(M message, uintptr_t wParam) const
    {
        for (auto& s : seen)
            if (s.message == message && s.wParam == wParam) return true;
        return false;
    }
};

TEST_F(PlatformWindow, SystemEventsBecomeWindowMessages)
{
    platform::tWindowHandle window = platform::createWindow("w", 10, 20, 320, 200, 0);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(saw(M::GET_MIN_MAX_INFO, 0));
    platform::pumpMessages();
    EXPECT_TRUE(saw(M::ACTIVATE, platform::WA_ACTIVE)); // headless windows report their activation

    seen.clear();
    // Resized ahead of the two pushed events, so that SIZE is expected at index 0.
    platform::setClientSize(window, 400, 300);
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    close.window.windowID = platform::windowId(window);
    SDL_PushEvent(&close);
    SDL_Event altF4{};
    altF4.type = SDL_KEYDOWN;
    altF4.key.windowID = platform::windowId(window);
    altF4.key.keysym.scancode = SDL_SCANCODE_F4;
    altF4.key.keysym.sym = SDLK_F4;
    // No press of the Alt key is queued; this modifier bit alone must turn F4 into a system key.
    altF4.key.keysym.mod = KMOD_LALT;
    SDL_PushEvent(&altF4);
    platform::pumpMessages();
    // Stops the test here if messages are lacking, since the indexing below would run past the
    // vector.
    ASSERT_GE(seen.size(), 4u);
    EXPECT_EQ(seen[0].message, M::SIZE);
    // Width sits in the low 16 bits and height above it: 400 + 300 * 65536 = 19661200.
    EXPECT_EQ(seen[0].lParam, 400 | (300 << 16));
    EXPECT_EQ(seen[1].message, M::CLOSE);
    EXPECT_EQ(seen[2].message, M::SYS_KEY_DOWN);
    EXPECT_EQ(seen[2].wParam, platform::VK_F4);
    EXPECT_TRUE(seen[2].lParam & platform::KEY_DATA_ALT);
    EXPECT_EQ(seen[3].message, M::CLOSE); // the default handling of Alt+F4

    platform::tWindowHandle hidden = platform::createWindow("h", 0, 0, 1, 1, platform::WINDOW_HIDDEN);
    seen.clear();
    platform::pumpMessages();
    EXPECT_FALSE(saw(M::ACTIVATE, platform::WA_ACTIVE));
    platform::destroyWindow(hidden);
    platform::destroyWindow(window);
}

TEST_F(PlatformWindow, CursorCountAndDesktop)
{
    // showCursor returns the count after its step, so one less is the count before. From 0 the
    // calls give 1, 0, -1, and the last show restores 0.
    int32_t start = platform::showCursor(true) - 1;
    EXPECT_EQ(platform::showCursor(false), start);
    EXPECT_EQ(platform::showCursor(false), start - 1);
    platform::showCursor(true);
    int32_t width = 0, height = 0;
    platform::getDesktopSize(width, height);
    EXPECT_GT(width, 0);
    EXPECT_GT(height, 0);
    EXPECT_FALSE(platform::hasVisibleDisplay());
}

} // namespace

TEST_F(PlatformWindow, FramesAreCopiedIntoTheWindowScaled)
{
    platform::tWindowHandle window = platform::createWindow("frame", 0, 0, 4, 4, 0);
    ASSERT_NE(window, nullptr);
    // A 2 x 2 frame, top row red then green, bottom row blue then white.
    const uint32_t frame[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    platform::showPixels(window, frame, 2, 2);
    // The surface belongs to the window: it must not be freed here, nor used after destroyWindow.
    SDL_Surface* surface = SDL_GetWindowSurface(reinterpret_cast<SDL_Window*>(window));
    ASSERT_NE(surface, nullptr);
    // Reads four bytes per pixel, so it needs a 32-bit surface; SDL_GetRGB takes care of the
    // channel order.
    auto pixel = [&](int x, int y) {
        uint32_t value = 0;
        std::memcpy(&value, static_cast<uint8_t*>(surface->pixels) + y * surface->pitch + x * 4, 4);
        uint8_t r, g, b;
        SDL_GetRGB(value, surface->format, &r, &g, &b);
        return uint32_t(r) << 16 | uint32_t(g) << 8 | b;
    };
    // Taken from the surface because the window may be larger than the 4 x 4 asked for. Corners
    // are compared since each lies well inside one source pixel's area.
    const int right = surface->w - 1, bottom = surface->h - 1;
    EXPECT_EQ(pixel(0, 0), 0xFF0000u);
    EXPECT_EQ(pixel(right, 0), 0x00FF00u);
    EXPECT_EQ(pixel(0, bottom), 0x0000FFu);
    EXPECT_EQ(pixel(right, bottom), 0xFFFFFFu);
    platform::destroyWindow(window);
}
