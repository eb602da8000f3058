#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <set>

#include "platform/input/inject.h"
#include "platform/input/input.h"

namespace {

TEST(Keyboard, ScanCodeTableRoundTripsAndNamesTheCommonKeys)
{
    // Every scan code a system key maps to maps back to a key that gives it.
    std::set<int> seen;
    for (int system = 0; system < SDL_NUM_SCANCODES; ++system) {
        uint8_t scan = platform::scanCodeOfSystemKey(system);
        if (!scan) continue;
        EXPECT_LT(scan, 240) << SDL_GetScancodeName(SDL_Scancode(system));
        int back = platform::systemKeyOfScanCode(scan);
        ASSERT_NE(back, 0) << int(scan);
        EXPECT_EQ(platform::scanCodeOfSystemKey(back), scan);
        seen.insert(scan);
    }
    // Every key a game can bind by name has a system key behind it.
    const uint8_t named[] = {1,  2,  11, 12, 13, 14, 15, 16, 25, 26, 27, 28, 29, 30, 38, 39, 40,  41,  42,  43,  44,
                             50, 53, 54, 55, 56, 57, 58, 59, 68, 69, 70, 71, 74, 78, 82, 83, 87,  88,  156, 157, 181,
                             184, 199, 200, 201, 203, 205, 207, 208, 209, 210, 211, 219, 220};
    for (uint8_t scan : named) EXPECT_TRUE(seen.count(scan)) << int(scan);

    struct {
        SDL_Scancode system;
        uint8_t scan;
    } cases[] = {{SDL_SCANCODE_ESCAPE, 1},  {SDL_SCANCODE_Q, 16},        {SDL_SCANCODE_A, 30},
                 {SDL_SCANCODE_SPACE, 57},  {SDL_SCANCODE_F1, 59},       {SDL_SCANCODE_F12, 88},
                 {SDL_SCANCODE_KP_0, 82},   {SDL_SCANCODE_KP_ENTER, 156}, {SDL_SCANCODE_RCTRL, 157},
                 {SDL_SCANCODE_RALT, 184},  {SDL_SCANCODE_UP, 200},      {SDL_SCANCODE_DELETE, 211},
                 {SDL_SCANCODE_LGUI, 219},  {SDL_SCANCODE_KP_DIVIDE, 181}};
    for (auto& c : cases) EXPECT_EQ(platform::scanCodeOfSystemKey(c.system), c.scan) << SDL_GetScancodeName(c.system);
    EXPECT_EQ(platform::scanCodeOfSystemKey(-1), 0);
    EXPECT_EQ(platform::scanCodeOfSystemKey(SDL_NUM_SCANCODES), 0);
}

TEST(Keyboard, InjectedEventsReachTheState)
{
    ASSERT_TRUE(platform::initInput());
    uint8_t keys[256];
    platform::injectKey(nullptr, 30, true);
    platform::getKeyboardState(keys);
    EXPECT_EQ(keys[30], 0x80);
    platform::injectKey(nullptr, 30, false);
    platform::getKeyboardState(keys);
    EXPECT_EQ(keys[30], 0);

    // Mouse records are kept only while captured.
    platform::injectMouseMotion(nullptr, 5, 5, 2, 0);
    platform::tMouseRecord records[8];
    EXPECT_EQ(platform::readMouseRecords(records, 8), 0u);
    platform::captureMouse(nullptr);
    platform::injectMouseMotion(nullptr, 7, 5, 2, 0);
    platform::injectMouseWheel(nullptr, 1);
    ASSERT_EQ(platform::readMouseRecords(records, 8), 2u);
    EXPECT_EQ(records[0].kind, platform::tMouseRecord::MOVE_X);
    EXPECT_EQ(records[0].value, 2);
    EXPECT_EQ(records[1].kind, platform::tMouseRecord::WHEEL);
    platform::releaseMouse();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    platform::shutdownInput();
}

// The pass's read: a tap between two reads counts for one read, a held key
// reads down in each, and the plain state never keeps a key that was let go.
TEST(Keyboard, ATapBetweenTwoPassesReadsAsPressedForOnePass)
{
    ASSERT_TRUE(platform::initInput());
    uint8_t keys[256];
    platform::readKeyboardPass(keys);         // nothing pending from earlier tests
    platform::injectKey(nullptr, 0x40, true); // F6 down and up before the pass reads
    platform::injectKey(nullptr, 0x40, false);
    platform::getKeyboardState(keys);
    EXPECT_EQ(keys[0x40], 0);
    platform::readKeyboardPass(keys);
    EXPECT_EQ(keys[0x40], 0x80);
    platform::readKeyboardPass(keys);
    EXPECT_EQ(keys[0x40], 0);

    platform::injectKey(nullptr, 0x1C, true); // Enter held over three passes, then let go
    for (int pass = 0; pass < 3; ++pass) {
        platform::readKeyboardPass(keys);
        EXPECT_EQ(keys[0x1C], 0x80) << pass;
    }
    platform::injectKey(nullptr, 0x1C, false);
    platform::readKeyboardPass(keys);
    EXPECT_EQ(keys[0x1C], 0);

    // Two taps in one pass are one press.
    platform::injectKey(nullptr, 0x1E, true);
    platform::injectKey(nullptr, 0x1E, false);
    platform::injectKey(nullptr, 0x1E, true);
    platform::injectKey(nullptr, 0x1E, false);
    platform::readKeyboardPass(keys);
    EXPECT_EQ(keys[0x1E], 0x80);
    platform::readKeyboardPass(keys);
    EXPECT_EQ(keys[0x1E], 0);

    // A key held, let go and pressed again before the next read, as a name
    // with a double letter is typed on a slow machine: the read after the hold
    // sees it up, the next one down again, so the second press counts.
    platform::injectKey(nullptr, 0x31, true); // N
    platform::readKeyboardPass(keys);
    EXPECT_EQ(keys[0x31], 0x80);
    platform::injectKey(nullptr, 0x31, false);
    platform::injectKey(nullptr, 0x31, true);
    platform::readKeyboardPass(keys);
    EXPECT_EQ(keys[0x31], 0);
    platform::readKeyboardPass(keys);
    EXPECT_EQ(keys[0x31], 0x80);
    platform::injectKey(nullptr, 0x31, false);
    platform::readKeyboardPass(keys);
    EXPECT_EQ(keys[0x31], 0);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    platform::shutdownInput();
}

} // namespace
