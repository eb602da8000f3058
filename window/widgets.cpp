/*
 * Implements a clickable button and a one-line text field, both shown by scene objects and
 * reporting to script functions. Either widget takes its rectangle from its object's geometry, and
 * later layout changes move the object back to the rectangle's centre. Mouse events change the
 * button's look and fire its callback on release. The text field collects key presses in its own
 * buffer, while its per-frame resolve blinks a cursor just behind the text and pushes the result
 * to a text object.
 */
#include "window/widgets.h"

#include <cstdlib>
#include <cstring>

#include "base/scene/uvanim.h"
#include "base/text/fontmanager.h"
#include "base/text/text.h"
#include "implementation/base/igeometry.h"
#include "implementation/base/iloddata.h"
#include "implementation/base/iobject.h"
#include "implementation/base/irendercomponent.h"
#include "implementation/base/itimer.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/iinput.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "kernel/dependencygraph.h"
#include "kernel/kerneltimer.h"
#include "script/scriptsystem.h"

namespace {

// The copy includes the terminator and is made with new[], so its owner frees it with delete[].
// Null stays null.
char* copyText(const char* text)
{
    if (!text) return nullptr;
    const size_t n = std::strlen(text);
    char* copy = new char[n + 1];
    std::memcpy(copy, text, n + 1);
    return copy;
}

// The rectangle of the object's default geometry around its position, or
// false when the object draws nothing.
bool objectRectangle(IObject* object, int16_t* x, int16_t* y, uint16_t* width, uint16_t* height)
{
    // The object's world position is taken as the rectangle's centre: geometry from (-50, -10) to
    // (50, 10) at (200, 100) gives width 100, height 20, x 150 and y 90. centreObject is the
    // inverse and returns to (200, 100).
    auto* render = dynamic_cast<IRenderComponent*>(object->getComponent(OBJECT_RENDER_COMPONENT));
    if (!render) return false;
    ILodData* lod = render->getLodData();
    IGeometry* geometry = lod ? lod->getGeometry(LOD_KEY_DEFAULT) : nullptr;
    Vector4 min, max;
    if (geometry) {
        geometry->getMinMax(&min, &max);
    } else {
        // An object with a render component but no geometry still counts, as an empty rectangle at
        // its position.
        min = max = Vector4(0, 0, 0, 0);
    }
    const float* world = render->getWorldMatrix();
    *width = uint16_t(int32_t(max.x - min.x));
    *height = uint16_t(int32_t(max.y - min.y));
    *x = int16_t(int32_t(world[12] - float(*width) * 0.5f));
    *y = int16_t(int32_t(world[13] - float(*height) * 0.5f));
    return true;
}

void centreObject(IObject* object, int16_t x, int16_t y, uint16_t width, uint16_t height)
{
    if (!object || !object->getTransform()) return;
    object->getTransform()->setPosition(
        Vector4(float(x) + float(width) * 0.5f, float(y) + float(height) * 0.5f, 1.0f, 0.0f));
}

} // namespace

// ---- callbacks ----

void tWidgetCallback::set(IScriptComponent* component, const char* function, const char* argument)
{
    // Frees the earlier copies before the pointers are overwritten. Function name and argument are
    // copied, so the caller's strings may go away after the call.
    clear();
    KASSERT(MODULE_WINDOW, "setCallback", component != NULL);
    KASSERT(MODULE_WINDOW, "setCallback", function != NULL);
    scriptComponent = component;
    functionName = copyText(function);
    text = copyText(argument);
}

void tWidgetCallback::clear()
{
    delete[] functionName;
    delete[] text;
    functionName = nullptr;
    text = nullptr;
}

// Does nothing until a component and a function name are set. A missing argument reaches the
// script as an empty text, not as null.
void tWidgetCallback::fire() const
{
    if (!scriptComponent || !functionName) return;
    if (auto* scripts = kernelService<cScriptSystem>(ClassID::SCRIPT_SYSTEM))
        scripts->callFunction(scriptComponent, functionName, text ? text : "");
}

// ---- button ----

cButton::cButton()
{
    classId = ClassID::WINDOW_BUTTON;
}

void cButton::setCallback(uint8_t index, IScriptComponent* scriptComponent, const char* functionName,
                          const char* argument)
{
    // A button has a single event, the click, so index 0 is the only one accepted.
    if (!KCHECK(MODULE_WINDOW, "cButton::setCallback", index == 0)) return;
    click.set(scriptComponent, functionName, argument);
}

void cButton::setObject(IObject* newObject)
{
    KASSERT(MODULE_WINDOW, "cButton::setObject", newObject != NULL);
    object = newObject;
    // Calls the base layout directly, because the button's own updateLayout would also move the
    // object that has just supplied the rectangle.
    if (object && objectRectangle(object, &x, &y, &width, &height)) IWindowComponent::updateLayout();
}

void cButton::updateLayout()
{
    // The base goes first so that the object is centred on the rectangle as the base leaves it.
    IWindowComponent::updateLayout();
    centreObject(object, x, y, width, height);
}

// The look's number is used as the animation frame. An unchanged look returns early, so repeated
// mouse moves don't set the same frame again. The look is remembered even without an object.
void cButton::showLook(int32_t newLook)
{
    if (newLook == look) return;
    look = newLook;
    if (!object) return;
    if (auto* uv = dynamic_cast<cUvAnimComponent*>(object->getComponent(OBJECT_UVANIM_COMPONENT)))
        uv->setActiveFrame(uint16_t(look));
}

void cButton::onMouseMove(int16_t px, int16_t py, uint8_t buttons)
{
    if (isInside(px, py))
        showLook((buttons & MOUSE_BUTTON_LEFT) ? LOOK_PRESSED : LOOK_HOVER);
    else
        showLook(LOOK_NORMAL);
}

void cButton::onMousePress(int16_t px, int16_t py, uint8_t buttons)
{
    // A press is a change, not a state: the left button was up in lastButtons and is down in
    // buttons.
    const bool pressed = !(lastButtons & MOUSE_BUTTON_LEFT) && (buttons & MOUSE_BUTTON_LEFT);
    if (pressed && isInside(px, py) && look != LOOK_PRESSED) showLook(LOOK_PRESSED);
}

void cButton::onMouseRelease(int16_t px, int16_t py, uint8_t buttons)
{
    const bool released = (lastButtons & MOUSE_BUTTON_LEFT) && !(buttons & MOUSE_BUTTON_LEFT);
    if (!released) return;
    if (isInside(px, py)) {
        // Only a release inside the rectangle clicks. The script runs while the pressed look is
        // still set; the hover look follows.
        click.fire();
        showLook(LOOK_HOVER);
    } else {
        showLook(LOOK_NORMAL);
    }
}

bool cButton::handleMouseevent(int16_t px, int16_t py, int32_t extra, uint8_t buttons, uint8_t modifiers)
{
    if (IWindowComponent::handleMouseevent(px, py, extra, buttons, modifiers)) return true;
    // An event the base did not handle ends the hover look, whereas a pressed look stays until a
    // later move or release changes it.
    if (look == LOOK_HOVER) showLook(LOOK_NORMAL);
    return false;
}

// ---- input field ----

cInputField::cInputField()
{
    // The input field's class has a number but no name in the class list.
    classId = ClassID(30);
}

cInputField::~cInputField()
{
    // The buffer comes from calloc and therefore goes back through free, not delete[].
    std::free(buffer);
    if (text) {
        if (auto* fonts = kernelService<cFontManager>(ClassID::FONT_MANAGER))
            fonts->destroyText(text);
        else
            releaseKernelObject(text);
    }
}

void cInputField::setCallback(uint8_t index, IScriptComponent* scriptComponent, const char* functionName,
                              const char* argument)
{
    if (!KCHECK(MODULE_WINDOW, "cInputField::setCallback", index <= CALLBACK_CHANGE)) return;
    (index == CALLBACK_ENTER ? enter : change).set(scriptComponent, functionName, argument);
}

void cInputField::setObject(IObject* newObject)
{
    KASSERT(MODULE_WINDOW, "cInputField::setObject", newObject != NULL);
    object = newObject;
    if (object && objectRectangle(object, &x, &y, &width, &height)) IWindowComponent::updateLayout();
}

void cInputField::setPosition(int16_t newX, int16_t newY)
{
    IWindowComponent::setPosition(newX, newY);
    centreObject(object, x, y, width, height);
}

void cInputField::updateLayout()
{
    IWindowComponent::updateLayout();
    centreObject(object, x, y, width, height);
}

// Call setObject first: the text is parented to the object, and its offset is computed from the
// width taken from it. Once a text object exists, further calls are refused; if none could be
// made, the call may be repeated.
void cInputField::initFont(ILevel* newLevel, const char* fontName, uint32_t maxTextLength, int32_t alignment,
                           float margin, float scale, const float* color, const char* initialText)
{
    static const char* method = "cInputField::initFont";
    if (text) {
        KLOG_ERR(MODULE_WINDOW, method, "InputField already initialized");
        return;
    }
    KASSERT(MODULE_WINDOW, method, newLevel != NULL);
    level = newLevel;
    // The buffer has to exist before setText can fill it. There is no text object yet, so the
    // initial text only appears with the show() further down.
    setMaxTextLength(maxTextLength);
    if (initialText) setText(initialText);

    auto* fonts = kernelService<cFontManager>(ClassID::FONT_MANAGER);
    text = fonts ? fonts->createText(fontName) : nullptr;
    if (!text) {
        KLOG_ERR(MODULE_WINDOW, method, "No text object for font <%s>", fontName ? fontName : "");
        return;
    }
    text->setLevel(level);
    text->setAlignment(alignment);
    if (color) text->setColor(color[0], color[1], color[2], color[3]);
    show();
    Matrix3 scaled = Matrix3::identity();
    scaled.col[0].x = scale;
    scaled.col[1].y = scale;
    text->setRotation(scaled);

    KASSERT(MODULE_WINDOW, method, object != NULL);
    if (!object) return;
    if (text->getTransform()) text->getTransform()->setParent(object->getTransform());
    // Positions are relative to the object's centre: with width 200 and margin 10, left-aligned
    // text starts at -90, right-aligned text sits at 90 and other alignments at 0.
    const float half = float(width) * 0.5f;
    const float localX = alignment == cText::ALIGN_LEFT ? margin - half
                         : alignment == cText::ALIGN_RIGHT ? half - margin
                                                           : 0.0f;
    text->setPosition(Vector3(localX, 0.0f, 1.0f));
}

void cInputField::setColor(const float* color)
{
    if (text && color) text->setColor(color[0], color[1], color[2], color[3]);
}

// Discards the current text and starts with an empty, zeroed buffer. If the length is refused or
// memory runs out, the old buffer, limit and text stay in place.
void cInputField::setMaxTextLength(uint32_t newLength)
{
    static const char* method = "cInputField::setMaxTextLength";
    const uint32_t i_maxTextLength = newLength;
    if (!KCHECK(MODULE_WINDOW, method, i_maxTextLength <= 0xfffffffd)) return;
    // Two bytes more than the text: one for the cursor and one for the terminator.
    char* fresh = static_cast<char*>(std::calloc(size_t(newLength) + 2, 1));
    if (!fresh) {
        KLOG_ERR(MODULE_WINDOW, method, "Cannot hold %u characters", newLength);
        return;
    }
    std::free(buffer);
    buffer = fresh;
    maxLength = newLength;
    length = 0;
}

void cInputField::setText(const char* newText)
{
    static const char* method = "cInputField::setText";
    const char* textBuffer = buffer;
    if (!KCHECK(MODULE_WINDOW, method, textBuffer != NULL) || !KCHECK(MODULE_WINDOW, method, newText != NULL)) return;
    const size_t given = std::strlen(newText);
    // Longer text is cut, not refused: with a limit of 5, "welcome" becomes "welco".
    length = uint32_t(given < maxLength ? given : maxLength);
    std::memcpy(buffer, newText, length);
    buffer[length] = '\0';
    show();
}

// Returns a new[] array that the caller must delete[]. Copying by length leaves out the cursor
// character; without a buffer the length is 0 and the result is an empty string.
char* cInputField::getText()
{
    char* copy = new char[size_t(length) + 1];
    if (buffer) std::memcpy(copy, buffer, length);
    copy[length] = '\0';
    return copy;
}

void cInputField::show()
{
    if (text && buffer) text->setText(buffer);
}

// Writes behind the text without changing length, so the cursor never becomes part of it. Needs a
// buffer; at full length the two writes land on its last two bytes.
void cInputField::endWithCursor(char shown)
{
    buffer[length] = shown;
    buffer[length + 1] = '\0';
}

void cInputField::onMousePress(int16_t px, int16_t py, uint8_t buttons)
{
    const bool pressed = !(lastButtons & MOUSE_BUTTON_LEFT) && (buttons & MOUSE_BUTTON_LEFT);
    if (!pressed || !isInside(px, py)) return;
    editing = 1;
    if (parent) parent->setFocus(this);
}

// State 2 is a held key and 4 a released one; other states act at once as a press. It returns true
// on every path, even when nothing was typed.
bool cInputField::handleKeyevent(uint16_t keyCode, uint8_t keyState, uint8_t)
{
    if (!text || !buffer) return true;
    if (keyState == 2) {
        // Held: the first repeat comes after half a second, then at most one per 0.05 s.
        if (repeatTime < 0.05f || holdTime < 0.5f) {
            // Hold time grows here, per repeat event, while repeatTime grows in resolve. Both must
            // reach their thresholds before a held key acts again.
            holdTime += cWin32KernelTimer::frameSeconds();
            return true;
        }
    } else if (keyState == 4) {
        holdTime = 0.0f;
        repeatTime = 0.0f;
        return true;
    }

    // Removes the last character; on an empty text only the repeat wait restarts.
    if (keyCode == 14) {
        if (length > 0) {
            --length;
            endWithCursor(cursorCharacter);
            blinkTime = 0.0f;
        }
        repeatTime = 0.0f;
    } else if (keyCode == 28 || keyCode == 156) {
        // Cuts off the cursor, ends editing and gives up the focus before the callback, so the
        // script finds the entry already closed.
        buffer[length] = '\0';
        blinkTime = 0.0f;
        editing = 0;
        if (parent) parent->setFocus(nullptr);
        enter.fire();
    } else if (length < maxLength) {
        auto* input = kernelService<IInput>(ClassID::INPUT);
        // The range check comes before the narrowing cast; otherwise code 300 would be looked up
        // as 44.
        const char typed = input && keyCode < 256 ? input->characterOfKey(uint8_t(keyCode)) : '\0';
        if (!typed) return true;
        buffer[length++] = typed;
        endWithCursor(cursorCharacter);
        blinkTime = 0.0f;
        // The script runs after the character was added but before show(). getText already returns
        // the new character, without the cursor.
        change.fire();
        repeatTime = 0.0f;
    } else {
        repeatTime = 0.0f;
    }
    show();
    return true;
}

void cInputField::killFocus()
{
    IWindowComponent::killFocus();
    if (!text || !buffer) return;
    // Ends the string at the text's real length, which removes a cursor or blink space from the
    // display.
    buffer[length] = '\0';
    show();
    blinkTime = 0.0f;
    editing = 0;
}

// Places the field between the timer and its text object in the graph. The linked flag keeps a
// repeated insert from adding the links twice and lets remove act only after an insert.
void cInputField::insert(cDependencyGraph* graph, int32_t value)
{
    if (linked || !graph) return;
    linked = 1;
    if (auto* timer = kernelService<ITimer>(ClassID::TIMER)) graph->addLink(timer, this, uint8_t(value), 0);
    if (text) graph->addLink(this, text, uint8_t(value), 0);
}

void cInputField::remove(cDependencyGraph* graph)
{
    if (!linked || !graph) return;
    linked = 0;
    if (auto* timer = kernelService<ITimer>(ClassID::TIMER)) graph->removeLink(timer, this);
    if (text) graph->removeLink(this, text);
}

bool cInputField::resolve()
{
    valid = 1;
    if (!editing || !text || !buffer) return true;
    const float dt = cWin32KernelTimer::frameSeconds();
    // Stops counting once the 0.05 s needed by handleKeyevent is reached; an accepted key sets it
    // back to 0.
    if (repeatTime < 0.05f) repeatTime += dt;
    blinkTime += dt;
    // One blink lasts 1.2 s: the cursor shows for the first 0.6 s and a space takes its place for
    // the rest. Typing resets the time, so the cursor is visible right after a key.
    if (blinkTime > 1.2f) blinkTime = 0.0f;
    endWithCursor(blinkTime < 0.6f ? cursorCharacter : ' ');
    show();
    return true;
}

// The class has two base branches; the cast fixes the one through which the returned cBase pointer
// is formed.
cBase* createButton()
{
    return static_cast<tNodeState<IDependencyNode>*>(new cButton());
}

cBase* createInputField()
{
    return static_cast<tNodeState<IDependencyNode>*>(new cInputField());
}
