/*
 * Implements the base game's default behaviour. Quitting stops the scheduler, and the two display
 * switches forward to function pointers that do nothing until setDisplaySwitches installs them.
 * The placement helpers are pure arithmetic and touch no shared state.
 */
#include "kernel/game.h"

#include "implementation/kernel/kernelcontext.h"
#include "kernel/scheduler.h"

namespace {
tDisplaySwitches displaySwitches;
}

cGame::cGame()
{
    classId = ClassID::GAME;
}

void cGame::quit()
{
    if (auto* scheduler = kernelService<cScheduler>(ClassID::SCHEDULER)) scheduler->stop();
}

void cGame::switchToFullscreen()
{
    if (displaySwitches.toFullscreen) displaySwitches.toFullscreen(this);
}

void cGame::switchToWindowed(uint16_t width, uint16_t height)
{
    if (displaySwitches.toWindowed) displaySwitches.toWindowed(this, width, height);
}

void setDisplaySwitches(const tDisplaySwitches& switches)
{
    displaySwitches = switches;
}

tViewPlacement fitViewToDesktop(int32_t width, int32_t height, int32_t desktopWidth, int32_t desktopHeight)
{
    tViewPlacement view{0, 0, desktopWidth, desktopHeight};
    if (width <= 0 || height <= 0 || desktopWidth <= 0 || desktopHeight <= 0) return view;
    float aspect = float(width) / float(height);
    // The desktop is wider than the view, so height is the limit: a 4:3 view on 1920x1080 becomes
    // 1440x1080 at x 240, y 0.
    if (float(desktopWidth) / float(desktopHeight) > aspect) {
        view.height = desktopHeight;
        view.width = int32_t(float(desktopHeight) * aspect);
    } else {
        view.width = desktopWidth;
        view.height = int32_t(float(desktopWidth) / aspect);
    }
    view.x = (desktopWidth - view.width) / 2;
    view.y = (desktopHeight - view.height) / 2;
    return view;
}

tViewPlacement placeWindowOnDesktop(int32_t width, int32_t height, int32_t desktopWidth, int32_t desktopHeight)
{
    // An 800x600 window on 1920x1080 lands at 560,120. A window larger than the desktop gets
    // negative coordinates.
    return {(desktopWidth - width) / 2, (desktopHeight - height) / 4, width, height};
}
