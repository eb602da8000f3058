#pragma once

class cPerspective;
class IView;

// What the game and the tool applications share of their display set-up:
// the dependency solver waits in the scheduler over the graph rooted at the
// timer node, the main view's target and the perspective follow the timer and
// draw each pass with presents paced to the display, and the input service
// resolves after the timer.
void startDisplayLoop();
void linkDisplay(cPerspective* perspective, IView* view, bool fullscreen);
void linkInput();

// Undoes all of it and releases the perspective and the view (the perspective
// first: it frees the view's render target as the view leaves it).
void releaseDisplay(cPerspective*& perspective, IView*& view);
