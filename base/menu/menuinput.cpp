/*
 * Turns keyboard, mouse and joystick input into events on the items of the current menu page.
 * Stick movement is rewritten as key codes and joins the keyboard path, where a key first feeds
 * the cheat words, then the selected item's own key handler, and only then moves between items.
 * The mouse path tests the pointer against hit areas that calculateBoundingBoxes must have filled
 * beforehand. Both paths end in sendItemEvent, which runs a statement taken from a property of the
 * page's activeItem. selectedItem is the companion state: it survives when the pointer leaves an
 * item, so the keys can resume from there.
 */
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/menu/menu.h"
#include "base/text/text.h"
#include "implementation/base/icursor.h"
#include "implementation/base/ilevel.h"
#include "implementation/base/iobject.h"
#include "implementation/base/ispacepartitioncomponent.h"
#include "implementation/kernel/iinput.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/render/icamera.h"
#include "implementation/render/iintermediaterender.h"
#include "implementation/window/iview.h"
#include "kernel/kerneltimer.h"
#include "script/scriptsystem.h"

namespace {

constexpr float JOYSTICK_REPEAT_SECONDS = 0.2f;
// Compared with the value after it is rescaled to -1..1, so a raw reading has to fall below 0.2 or
// rise above 0.8 to count.
constexpr float JOYSTICK_THRESHOLD = 0.6f;

// The character a keyboard scan code types in a cheat word, or 0.
char cheatCharacter(uint16_t keyCode)
{
    static const char* const digits = "1234567890";
    static const char* const rows[3] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    // Scan code of the first key in each row; the others follow without gaps. Code 46 lies in the
    // third row at 46 - 44 = 2 and gives 'C'. Only capitals and digits ever come out, and
    // matchCheats compares them exactly.
    static const uint16_t rowStarts[3] = {16, 30, 44};
    if (keyCode >= 2 && keyCode <= 11) return digits[keyCode - 2];
    for (int r = 0; r < 3; ++r) {
        const size_t n = std::strlen(rows[r]);
        if (keyCode >= rowStarts[r] && keyCode < rowStarts[r] + n) return rows[r][keyCode - rowStarts[r]];
    }
    return 0;
}

float currentSeconds()
{
    // Without a timer the time stays at 0, so a stick held over gives one press and no repeats.
    auto* timer = kernelService<cWin32KernelTimer>(ClassID::KERNEL_TIMER);
    return timer ? timer->getTimeSeconds() : 0.0f;
}

} // namespace

uint16_t cMenu::getKeymapCode(uint16_t index)
{
    const uint16_t nKeymap = keymap.count;
    if (!KCHECK(MODULE_BASE, "cMenu::getKeymapCode", index < nKeymap)) return 0;
    return keymap[index].code;
}

uint8_t cMenu::getControlState(uint16_t index)
{
    const uint16_t nKeymap = keymap.count;
    if (!KCHECK(MODULE_BASE, "cMenu::getControlState", index < nKeymap)) return 0;
    return keymap[index].state;
}

// Codes 450 to 453 are the ones handleJoystickevent produces, so its codes and this table have to
// change together. A code must fit in 12 bits, because handleKeyevent masks off the rest before
// calling this.
int32_t cMenu::classifyKey(uint16_t keyCode)
{
    switch (keyCode) {
    case 200: case 450: case 457: case 480: return NAV_UP;
    case 203: case 452: case 454: case 483: return NAV_LEFT;
    case 205: case 451: case 456: case 481: return NAV_RIGHT;
    case 208: case 453: case 455: case 482: return NAV_DOWN;
    case 28: case 156: case 400: case 461: case 463: case 478: case 488: return NAV_SELECT;
    case 1: case 401: case 464: case 487: return NAV_BACK;
    default: return NAV_NONE;
    }
}

// ---- item events ----

void cMenu::sendItemEvent(const char* name)
{
    static const char* method = "cMenu::sendItemEvent";
    // The receiver is whatever item is active at this moment. Callers therefore send a leave event
    // before they change activeItem and an enter event after it.
    tItem* item = currentPage ? currentPage->activeItem : nullptr;
    const char* call = item ? item->node->getPropertyString(name) : nullptr;
    if (!call) return;
    const char* open = std::strchr(call, '(');
    const char* close = open ? std::strchr(open, ')') : nullptr;
    if (!open || !close) {
        KLOG_WRN(MODULE_BASE, method, "Invalid function call: %s", call);
        return;
    }
    // For "play(3, 4)" the brackets are at 4 and 9, giving a name of 4 characters and 9 - 4 - 1 =
    // 4 for "3, 4". The first closing bracket ends the parameters, and text behind it is ignored.
    const size_t nameLength = size_t(open - call);
    const size_t parameterLength = size_t(close - open - 1);
    char command[64], parameters[64];
    // The comparison includes equality to keep a byte for the terminator, so 63 characters is the
    // longest name or parameter text.
    if (nameLength >= sizeof(command) || parameterLength >= sizeof(parameters)) {
        KLOG_ERR(MODULE_BASE, method, "Buffer too small!");
        KASSERT(MODULE_BASE, method, nameLength < sizeof(command) && parameterLength < sizeof(parameters));
        return;
    }
    std::memcpy(command, call, nameLength);
    command[nameLength] = '\0';
    std::memcpy(parameters, open + 1, parameterLength);
    parameters[parameterLength] = '\0';
    runStatement(command, parameters, item);
}

// Lets the item's script veto an event: a negative result refuses it. An item without a script, or
// a missing script system, counts as consent.
bool cMenu::canHandleItemMouseEvent(tItem* item, const char* name, float x, float y)
{
    KASSERT(MODULE_BASE, "cMenu::canHandleItemMouseEvent", item != NULL);
    if (!item || !item->script) return true;
    auto* scripts = kernelService<cScriptSystem>(ClassID::SCRIPT_SYSTEM);
    if (!scripts) return true;
    char text[32];
    std::snprintf(text, sizeof(text), "%f, %f", double(x), double(y));
    return scripts->callFunction(item->script, name, text) >= 0;
}

void cMenu::activateItem(tPage* page, tItem* item)
{
    page->activeItem = item;
    page->selectedItem = item;
    // sendItemEvent addresses the current page only, so activating an item on another page must
    // stay silent or the wrong item would get the event.
    if (page == currentPage) sendItemEvent("onMouseEnter");
}

// ---- keys ----

void cMenu::handleKeyevent(uint16_t key, uint8_t state)
{
    // Has to come before the runningSequence test, so that a press during a wait is recorded even
    // while a sequence blocks all other input.
    if (waitClock != 0.0f && state == KEY_PRESSED) skip = 1;
    if (runningSequence) return;
    // The low 12 bits carry the key and the top 4 the modifiers: 0x1010 splits into code 16 and
    // modifiers 1.
    const uint16_t keyCode = key & 0x0FFF;
    const uint16_t modifiers = (key >> 12) & 0x0F;
    // Runs ahead of the page and onKey checks, so cheat letters count with no page shown and also
    // when an item consumes the key.
    if (state == KEY_PRESSED) matchCheats(keyCode);
    if (!currentPage) return;

    tItem* selected = currentPage->selectedItem;
    const char* onKey = selected ? selected->node->getPropertyString("onKey") : nullptr;
    if (onKey) {
        const char* open = std::strchr(onKey, '(');
        const char* close = open ? std::strchr(open, ')') : nullptr;
        const size_t nameLength = open ? size_t(open - onKey) : 0;
        if (!open || !close) {
            KLOG_WRN(MODULE_BASE, "cMenu::handleKeyevent", "Invalid function call: %s", onKey);
        } else if (nameLength >= 64) {
            KLOG_ERR(MODULE_BASE, "cMenu::handleKeyevent", "Buffer too small!");
            KASSERT(MODULE_BASE, "cMenu::handleKeyevent", nameLength < 64);
        } else {
            // Only the function name is taken from the property. Whatever stands between its
            // brackets is replaced by key code, state and modifiers, at most 13 characters as in
            // "4095, 255, 15".
            char command[64], parameters[32];
            std::memcpy(command, onKey, nameLength);
            command[nameLength] = '\0';
            std::snprintf(parameters, sizeof(parameters), "%u, %u, %u", unsigned(keyCode), unsigned(state),
                          unsigned(modifiers));
            // A positive result means the item consumed the key; zero or less lets it go on to
            // navigation.
            if (runStatement(command, parameters, selected) > 0) return;
        }
    }
    // Held and released states reach onKey handlers but never move the selection. A held stick
    // still moves on, because its repeats arrive as presses.
    if (state == KEY_PRESSED) navigate(classifyKey(keyCode));
}

void cMenu::navigate(int32_t action)
{
    tPage* page = currentPage;
    if (!page || page->nItem == 0) return;
    switch (action) {
    case NAV_UP:
    case NAV_LEFT:
    case NAV_RIGHT:
    case NAV_DOWN: {
        // With nothing active, for instance after the pointer left an item, the first direction
        // key only wakes the selected item and does not move past it.
        if (!page->activeItem) {
            if (page->selectedItem) activateItem(page, page->selectedItem);
            return;
        }
        tItem* start = page->activeItem;
        sendItemEvent("onMouseLeave");
        const bool backwards = action == NAV_UP || action == NAV_LEFT;
        tItem* candidate = start;
        // Follows the tab links until an item accepts. With 0, 1, 2 in a ring and 0 active, a
        // refusal by 1 leads on to 2. The count limit ends the walk when the links circle without
        // returning to the start, and a link that is NONE or out of range leaves the candidate
        // where it is.
        for (uint32_t tried = 0; tried < page->nItem; ++tried) {
            const uint8_t link = backwards ? candidate->tabPrev : candidate->tabNext;
            if (link != NONE && link < page->nItem) candidate = &page->items[link];
            if (candidate == start) break;
            if (canHandleItemMouseEvent(candidate, "onMouseEnter", 0.0f, 0.0f)) {
                activateItem(page, candidate);
                return;
            }
        }
        return;
    }
    case NAV_SELECT:
        // Lets select work after the pointer has left the item, when only selectedItem is still
        // set.
        if (!page->activeItem) page->activeItem = page->selectedItem;
        sendItemEvent("onClick");
        return;
    case NAV_BACK:
        sendItemEvent("onMouseLeave");
        // Going back is a click on the page's backItem; if that is null, sendItemEvent does
        // nothing. The selection returns to initItem.
        page->activeItem = page->backItem;
        page->selectedItem = page->initItem;
        sendItemEvent("onClick");
        return;
    default:
        return;
    }
}

// ---- mouse ----

void cMenu::handleMouseevent(uint16_t entry, float value)
{
    if (waitClock != 0.0f && entry == 3 && value != 0.0f) skip = 1;
    if (runningSequence) return;
    bool leftPressed = false;
    switch (entry) {
    case 1:
        // A repeated coordinate changes nothing, so the hover test and its script calls are
        // skipped.
        if (value == mouseX) return;
        mouseX = value;
        break;
    case 2:
        if (value == mouseY) return;
        mouseY = value;
        break;
    case 3:
    case 4: {
        float& stored = entry == 3 ? mouseLeft : mouseRight;
        // A press is the step from zero to non-zero: the values 0, 1, 1, 0 yield one. The new
        // value is stored before the early return, otherwise a release would go unnoticed and the
        // next press would be missed.
        const bool pressed = stored == 0.0f && value != 0.0f;
        stored = value;
        if (!pressed) return;
        leftPressed = entry == 3;
        break;
    }
    default:
        break;
    }
    if (cursor) cursor->setCursorState(1);
    if (!currentPage) return;
    KASSERT(MODULE_BASE, "cMenu::handleMouseevent", view != NULL);
    if (!view) return;
    float point[2] = {mouseX, mouseY};
    // Hit areas are kept in the 0..1 screen space made by calculateBoundingBoxes, so the mouse
    // position must be converted before it is compared.
    view->transformMouseToScreenPosition(point);
    updateMouseOver(point[0], point[1]);
    // Read again, since updateMouseOver may have replaced or cleared the active item.
    tItem* active = currentPage ? currentPage->activeItem : nullptr;
    if (leftPressed && active && canHandleItemMouseEvent(active, "onMouseClick", point[0], point[1]))
        sendItemEvent("onClick");
}

void cMenu::updateMouseOver(float x, float y)
{
    // Needs a current page, which handleMouseevent has checked. Leaving an item clears activeItem
    // but not selectedItem, which the keys fall back on.
    tPage* page = currentPage;
    if (page->activeItem && !isOverItem(page->activeItem, x, y)) {
        sendItemEvent("onMouseLeave");
        page->activeItem = nullptr;
    }
    for (uint8_t i = 0; i < page->nItem; ++i) {
        tItem* item = &page->items[i];
        if (item == page->activeItem) continue;
        if (!isOverItem(item, x, y) || !canHandleItemMouseEvent(item, "onMouseEnter", x, y)) continue;
        // The old item gets its leave event only once a successor has accepted, and before
        // activateItem overwrites activeItem. Where several items qualify, the first in array
        // order wins.
        if (page->activeItem) sendItemEvent("onMouseLeave");
        activateItem(page, item);
        return;
    }
}

// ---- joystick ----

void cMenu::handleJoystickevent(uint16_t code, float value)
{
    // Raw input rests at 0.5, so 0.9 becomes 0.8, passes the threshold and selects the high key
    // code.
    const float v = (value - 0.5f) * 2.0f;
    int axis;
    uint16_t keyCode, low, high;
    if (code == 300 || code == 490) {
        axis = 0;
        low = 452;
        high = 451;
    } else if (code == 301 || code == 491) {
        axis = 1;
        low = 450;
        high = 453;
    } else {
        return;
    }
    keyCode = v < 0.0f ? low : high;
    if (std::fabs(v) > JOYSTICK_THRESHOLD) {
        const float now = currentSeconds();
        uint8_t state = KEY_HELD;
        // Readings at 0, 0.1 and 0.25 seconds give press, held, press. A repeat is only noticed
        // when another reading arrives.
        if (!joystickActive[axis] || now - joystickRepeat[axis] >= JOYSTICK_REPEAT_SECONDS) {
            state = KEY_PRESSED;
            joystickRepeat[axis] = now;
        }
        joystickActive[axis] = 1;
        handleKeyevent(keyCode, state);
    } else if (joystickActive[axis]) {
        // The state kept per axis does not say which side was pushed, so both directions are
        // released.
        handleKeyevent(axis == 0 ? 452 : 450, KEY_RELEASED);
        handleKeyevent(axis == 0 ? 451 : 453, KEY_RELEASED);
        joystickActive[axis] = 0;
    }
}

// ---- cheats ----

void cMenu::addCheat(const char* word, const char* pageName, tMenuCheatCallback callback, int32_t argument)
{
    static const char* method = "cMenu::addCheat";
    if (!KCHECK(MODULE_BASE, method, word != NULL)) return;
    const size_t length = std::strlen(word);
    if (length == 0 || length > MAX_CHEAT_WORD) {
        KLOG_WRN(MODULE_BASE, method, "Cheat word must have 1 to %u characters: %s", MAX_CHEAT_WORD, word);
        return;
    }
    tCheat* cheat = nullptr;
    // Adding a known word again reuses its entry: page, callback and argument are replaced and its
    // progress starts over.
    for (uint8_t i = 0; i < cheats.count && !cheat; ++i)
        if (std::strcmp(cheats[i].word, word) == 0) cheat = &cheats[i];
    if (!cheat) {
        KASSERT(MODULE_BASE, method, cheats.count < 255);
        tCheat fresh{};
        std::memcpy(fresh.word, word, length + 1);
        if (!cheats.append(fresh)) {
            KLOG_ERR(MODULE_BASE, method, "No room for cheat %s", word);
            return;
        }
        cheat = &cheats[uint8_t(cheats.count - 1)];
    }
    cheat->progress = 0;
    // NONE means the cheat works on every page, and it remains so if the name below is not found.
    // A match is stored as an index into pages, so the page must be loaded before its cheat is
    // added.
    cheat->page = NONE;
    cheat->callback = callback;
    cheat->argument = argument;
    if (pageName) {
        bool found = false;
        for (uint8_t i = 0; i < pages.count && !found; ++i) {
            const char* id = pages[i]->node->getPropertyString("id");
            if (id && std::strcmp(id, pageName) == 0) {
                cheat->page = i;
                found = true;
            }
        }
        if (!found) KLOG_WRN(MODULE_BASE, method, "Page name not found: %s", pageName);
    }
}

void cMenu::matchCheats(uint16_t keyCode)
{
    const char character = cheatCharacter(keyCode);
    // Keys that type no character leave all progress alone, so an arrow key between two letters
    // does not break a word.
    if (!character) return;
    uint8_t current = NONE;
    for (uint8_t i = 0; i < pages.count; ++i)
        if (pages[i] == currentPage) current = i;
    // Each word keeps its own progress, so one key may advance several of them at once.
    for (uint8_t i = 0; i < cheats.count; ++i) {
        tCheat& cheat = cheats[i];
        const size_t length = std::strlen(cheat.word);
        // A word typed in full on another page waits there until the next letter.
        if (cheat.progress < length && cheat.word[cheat.progress] == character) {
            ++cheat.progress;
            if ((cheat.page == NONE || cheat.page == current) && cheat.progress == length) {
                // Cleared before the callback runs, so the entry is not touched again afterwards.
                cheat.progress = 0;
                if (cheat.callback) cheat.callback(cheat.argument);
            }
        } else {
            cheat.progress = 0;
        }
    }
}

// ---- hit areas ----

void cMenu::calculateBoundingBoxes()
{
    // Projects a four-cornered outline of each item to the screen and stores its edges as half
    // planes, the form isOverItem tests against.
    static const char* method = "cMenu::calculateBoundingBoxes";
    KASSERT(MODULE_BASE, method, camera != NULL);
    if (!camera || !currentPage) return;
    const float* placement = camera->getViewMatrix();
    const float* projectionValues = camera->getProjectionMatrix(UNSET_FLOAT, UNSET_FLOAT, UNSET_FLOAT, UNSET_FLOAT);
    if (!placement || !projectionValues) return;
    // The camera answers its placement (camera to world); the view is its inverse.
    const Matrix4 viewProjection = loadMatrix4(projectionValues) * inverse(loadMatrix4(placement));
    if (outline) outline->clear();

    auto toView = [&](const Matrix4& m, const Vector4& p, float* out) {
        const Vector4 c = m * p;
        // Keeps a point with w of 0 from dividing by zero. The next lines map -1..1 to 0..1: x = 1
        // with w = 2 gives 1 / 4 + 0.5 = 0.75.
        const float w = c.w != 0.0f ? c.w : 1e-6f;
        out[0] = c.x / (2.0f * w) + 0.5f;
        out[1] = c.y / (2.0f * w) + 0.5f;
    };
    // Shoelace formula: the unit square sums to 2 and yields 1. The absolute value makes the
    // corner direction irrelevant to the size.
    auto area = [](const float (*s)[2]) {
        float sum = 0.0f;
        for (int i = 0; i < 4; ++i) sum += s[i][0] * s[(i + 1) % 4][1] - s[(i + 1) % 4][0] * s[i][1];
        return std::fabs(sum) * 0.5f;
    };

    tPage* page = currentPage;
    for (uint8_t i = 0; i < page->nItem; ++i) {
        tItem* item = &page->items[i];
        // Areas are computed once and kept; only dynamic items are projected again on each call.
        if (item->hitAreaValid && !item->dynamic) continue;
        float screen[4][2];
        const char* objectName = item->node->getPropertyString("object");
        if (objectName) {
            IObject* instance = page->level ? page->level->getInstanceByName(objectName) : nullptr;
            auto* space = instance ? static_cast<ISpacePartitionComponent*>(
                                         instance->getComponent(OBJECT_SPACE_PARTITION_COMPONENT))
                                   : nullptr;
            const float* world = space ? space->getObjectTranform() : nullptr;
            // Skipping leaves hitAreaValid as it was, so an item whose object is not available yet
            // is tried again on the next call.
            if (!world) continue;
            Vector4 lo, hi;
            space->getLocalBox(&lo, &hi);
            const Matrix4 m = viewProjection * loadMatrix4(world);
            // Two slices through the local box, at y = 0 and at z = 0, stand in for its eight
            // corners.
            const Vector4 xz[4] = {{lo.x, 0, lo.z, 1}, {hi.x, 0, lo.z, 1}, {hi.x, 0, hi.z, 1}, {lo.x, 0, hi.z, 1}};
            const Vector4 xy[4] = {{lo.x, lo.y, 0, 1}, {hi.x, lo.y, 0, 1}, {hi.x, hi.y, 0, 1}, {lo.x, hi.y, 0, 1}};
            float a[4][2], b[4][2];
            for (int k = 0; k < 4; ++k) {
                toView(m, xz[k], a[k]);
                toView(m, xy[k], b[k]);
            }
            // The larger slice on screen wins, as a slice seen edge-on shrinks to a line. For a
            // flat box viewed from above that is the upright one.
            std::memcpy(screen, area(a) > area(b) ? a : b, sizeof(screen));
        } else {
            // Without an object the label's text supplies the outline. Its corners get no object
            // matrix, so they are taken as world positions.
            cText* text = item->label ? item->label->text : nullptr;
            const Vector4* corners = text ? text->getCorners() : nullptr;
            if (!corners) continue;
            for (int k = 0; k < 4; ++k)
                toView(viewProjection, Vector4(corners[k].x, corners[k].y, corners[k].z, 1.0f), screen[k]);
        }
        for (int e = 0; e < 4; ++e) {
            const float* from = screen[e];
            const float* to = screen[(e + 1) % 4];
            float dx = to[0] - from[0], dy = to[1] - from[1];
            const float len = std::sqrt(dx * dx + dy * dy);
            // Two coinciding corners would divide by zero. The edge then keeps a zero normal and
            // offset, and the strict test in isOverItem rejects every point.
            if (len > 0.0f) {
                dx /= len;
                dy /= len;
            }
            // The normal is the edge turned by a quarter, and the offset is its product with the
            // starting corner. From (0,0) to (1,0) this gives normal (0,-1) and offset 0; a point
            // at y = 0.5 yields -0.5 < 0 and is inside.
            item->normal[e][0] = dy;
            item->normal[e][1] = -dx;
            item->normal[e][2] = 0.0f;
            item->offset[e] = dy * from[0] - dx * from[1];
            // The outline takes y flipped, so 0.2 is drawn at 0.8, while the stored planes keep
            // the unflipped value.
            if (outline)
                outline->addLine(Vector4(from[0], 1.0f - from[1], 0.0f, 1.0f), Vector4(to[0], 1.0f - to[1], 0.0f, 1.0f));
        }
        item->hitAreaValid = 1;
    }
}

bool cMenu::isOverItem(const tItem* item, float x, float y)
{
    KASSERT(MODULE_BASE, "cMenu::isOverItem", item != NULL);
    if (!item || !item->hitAreaValid) return false;
    // A point must lie strictly inside all four edges, so one exactly on an edge misses. Written
    // as a negated comparison, the test also turns NaN into a miss.
    for (int e = 0; e < 4; ++e)
        if (!(item->normal[e][0] * x + item->normal[e][1] * y < item->offset[e])) return false;
    return true;
}
