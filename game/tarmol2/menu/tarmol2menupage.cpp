/*
 * Gathers the helpers that the menu scripts share, from menu calls and object display to key
 * parsing, cursor movement and script parameters. Most look up a kernel service or component at
 * the moment of the call and quietly do nothing, or return a neutral value, when it is absent, so
 * scripts can call them without checking first. Calls to a menu item go from its id to a component
 * and on to the script system. cTarmol2MenuParameterScript builds an environment from a parameter
 * table, and the typed accessors read it back by name.
 */
#include "game/tarmol2/menu/tarmol2menupage.h"

#include <cstdio>
#include <cstring>

#include "base/config/lockit.h"
#include "base/menu/menu.h"
#include "base/scene/uvanim.h"
#include "base/text/text.h"
#include "game/tarmol2/tarmol2.h"
#include "implementation/base/ilevel.h"
#include "implementation/base/iobject.h"
#include "implementation/base/irendercomponent.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/iinput.h"
#include "implementation/script/iscriptcomponent.h"
#include "implementation/script/iscriptenvironment.h"
#include "implementation/sound/isound.h"
#include "implementation/window/iview.h"
#include "kernel/kerneltimer.h"
#include "script/scriptsystem.h"
#include "window/perspective.h"

const float TARMOL2_GOLD[4] = {0.917647f, 0.839216f, 0.250980f, 1.0f};
const float TARMOL2_DARK[4] = {0.235294f, 0.094118f, 0.007843f, 1.0f};

cMenu* tarmol2Menu() { return kernelService<cMenu>(ClassID::MENU); }

// Returns -1 without a menu. Null parameters are passed on as an empty string.
int32_t tarmol2MenuCommand(const char* command, const char* parameters)
{
    cMenu* menu = tarmol2Menu();
    return menu ? menu->runCommand(command, parameters ? parameters : "") : -1;
}

IScriptComponent* tarmol2MenuComponent(const char* id)
{
    cMenu* menu = tarmol2Menu();
    return menu ? menu->findScriptComponentById(id) : nullptr;
}

IScriptEnvironment* tarmol2MenuEnvironment(const char* id)
{
    IScriptComponent* component = tarmol2MenuComponent(id);
    return component ? component->getEnvironment() : nullptr;
}

// A missing component or script system gives 0, the same value the page scripts return for an
// unknown function name, so a caller cannot tell the two apart.
int32_t tarmol2CallComponent(IScriptComponent* component, const char* function, const char* text)
{
    auto* scripts = kernelService<cScriptSystem>(ClassID::SCRIPT_SYSTEM);
    if (!component || !scripts) return 0;
    return scripts->callFunction(component, function, text ? text : "");
}

// The item is looked up by id on each call, so no pointer to it is kept between calls.
int32_t tarmol2CallMenuItem(const char* id, const char* function, const char* text)
{
    return tarmol2CallComponent(tarmol2MenuComponent(id), function, text);
}

void tarmol2ShowObject(ILevel* level, IObject* object, bool visible)
{
    if (!level || !object) return;
    if (visible)
        level->showObject(object, 0);
    else
        level->hideObject(object, 0);
}

void tarmol2ShowInstance(ILevel* level, const char* name, bool visible)
{
    if (level && name) tarmol2ShowObject(level, level->getInstanceByName(name), visible);
}

// Objects without a UV animation component are left as they are.
void tarmol2SetFrame(IObject* object, uint16_t frame)
{
    if (!object) return;
    if (auto* uv = static_cast<cUvAnimComponent*>(object->getComponent(OBJECT_UVANIM_COMPONENT)))
        uv->setActiveFrame(frame);
}

static IRenderComponent* renderOf(IObject* object)
{
    return object ? static_cast<IRenderComponent*>(object->getComponent(OBJECT_RENDER_COMPONENT)) : nullptr;
}

void tarmol2SetObjectAlpha(IObject* object, float alpha)
{
    if (IRenderComponent* render = renderOf(object)) render->setAlpha(alpha);
}

void tarmol2SetObjectColor(IObject* object, const float colour[4])
{
    if (IRenderComponent* render = renderOf(object)) render->setColor(colour[0], colour[1], colour[2], colour[3]);
}

// Prefers the translation in the render component's world matrix and falls back to the transform.
// On false, out is left untouched.
bool tarmol2ObjectPosition(IObject* object, float out[3])
{
    if (!object) return false;
    if (IRenderComponent* render = renderOf(object)) {
        // Column-major: the translation is the fourth column.
        if (const float* world = render->getWorldMatrix()) {
            // Twelve floats fill the first three columns, so elements 12, 13 and 14 are x, y and
            // z.
            std::memcpy(out, world + 12, 3 * sizeof(float));
            return true;
        }
    }
    ITransform* transform = object->getTransform();
    if (!transform) return false;
    transform->registerUpdatePointer(out, UPDATE_WORLD_POSITION_FLOATS);
    // out belongs to the caller and may be gone after this call, so it must not stay registered
    // for later updates.
    transform->unRegisterUpdatePointer(out);
    return true;
}

void tarmol2MoveObject(IObject* object, float x, float y, float z)
{
    ITransform* transform = object ? object->getTransform() : nullptr;
    if (transform) transform->setPosition(Vector4(x, y, z, 0.0f));
}

void tarmol2SetTextColor(cText* text, const float colour[4])
{
    if (text) text->setColor(colour[0], colour[1], colour[2], colour[3]);
}

// Without a text kit the caller gets its own key back, not null; openStoreUrl counts on such a key
// failing its address test.
const char* tarmol2LocText(const char* refname)
{
    auto* kit = kernelService<cLocKit>(ClassID::LOC_KIT);
    return kit ? kit->getLocText(refname) : refname;
}

void tarmol2PlayCue(const char* cue)
{
    if (ISound* sounds = kernelService<ISound>(ClassID::SOUND)) sounds->playSound(cue);
}


// Parses "key, state", so "65, 1" gives key 65 and state 1. Both outputs are written only when
// both numbers were read, and method names the caller in the assertion.
bool tarmol2ReadKey(const char* text, uint32_t* key, uint32_t* state, const char* method)
{
    unsigned k = 0, s = 0;
    const int result = text ? std::sscanf(text, "%u, %u", &k, &s) : 0;
    if (result != 2) {
        KASSERT(MODULE_GAME, method, result == 2);
        return false;
    }
    *key = k;
    *state = s;
    return true;
}

// The key is cut to 16 bits before the menu classifies it. Without a menu it counts as no
// navigation key.
int32_t tarmol2KeyControl(uint32_t key)
{
    cMenu* menu = tarmol2Menu();
    return menu ? menu->classifyKey(uint16_t(key)) : cMenu::NAV_NONE;
}

// Takes the first view of the perspective and falls back to the game's own view when there is no
// perspective or it has no view 0. The result can be null.
static IView* gameView()
{
    if (!tarmol2) return nullptr;
    if (tarmol2->perspective)
        if (IView* first = tarmol2->perspective->getView(0)) return first;
    return tarmol2->view;
}

// The view maps 0-1 screen coordinates to pointer pixels and back.
static void moveCursorToScreen(float sx, float sy)
{
    IView* view = gameView();
    auto* in = kernelService<IInput>(ClassID::INPUT);
    if (!view || !in) return;
    float point[2] = {sx, sy};
    // Converts the point in place, so the values read below are already pointer pixels; the casts
    // then drop their fractions.
    view->transformScreenToMousePosition(point);
    in->setCursorPosition(int32_t(point[0]), int32_t(point[1]));
}

// Layout units span WIDTH by HEIGHT, so x = WIDTH / 2 becomes the screen fraction 0.5 whatever the
// real window size.
void tarmol2MoveCursorToLayout(float x, float y)
{
    moveCursorToScreen(x / float(cTarmol2::WIDTH), y / float(cTarmol2::HEIGHT));
}

void tarmol2MoveCursorToViewFraction(float fx, float fy) { moveCursorToScreen(fx, fy); }

// The inverse scaling of tarmol2MoveCursorToLayout: "0.5, 0.25" becomes half of WIDTH and a
// quarter of HEIGHT. out is untouched when the text does not hold two numbers.
bool tarmol2MouseToLayout(const char* text, float out[2])
{
    float sx = 0.0f, sy = 0.0f;
    if (!text || std::sscanf(text, "%f, %f", &sx, &sy) != 2) return false;
    out[0] = sx * float(cTarmol2::WIDTH);
    out[1] = sy * float(cTarmol2::HEIGHT);
    return true;
}

// Each parameter is added before its start value is written, because the accessors find it by
// name. Only int32 and float entries receive a start value.
IScriptEnvironment* cTarmol2MenuParameterScript::createEnvironment()
{
    auto* environment = createKernelObject<IScriptEnvironment>(ClassID::SCRIPT_ENVIRONMENT);
    if (!environment) return nullptr;
    for (uint32_t i = 0; i < nParameter; ++i) {
        const tTarmol2Parameter& p = parameters[i];
        environment->addParameter(p.type, p.name);
        if (p.type == SCRIPT_PARAMETER_INT32) {
            if (int32_t* v = tarmol2Int(environment, p.name)) *v = int32_t(p.initial);
        } else if (p.type == SCRIPT_PARAMETER_FLOAT) {
            if (float* v = tarmol2Float(environment, p.name)) *v = p.initial;
        }
    }
    return environment;
}

// getParameter returns an untyped pointer, so the type is compared first: asking for a float under
// the name of an int32 gives null instead of misread bytes.
static void* typedParameter(IScriptEnvironment* environment, const char* name, int32_t type)
{
    if (!environment || !name || !environment->hasParameter(name)) return nullptr;
    if (environment->getParameterType(name) != type) return nullptr;
    return environment->getParameter(name);
}

int32_t* tarmol2Int(IScriptEnvironment* environment, const char* name)
{
    return static_cast<int32_t*>(typedParameter(environment, name, SCRIPT_PARAMETER_INT32));
}

float* tarmol2Float(IScriptEnvironment* environment, const char* name)
{
    return static_cast<float*>(typedParameter(environment, name, SCRIPT_PARAMETER_FLOAT));
}

char* tarmol2Text(IScriptEnvironment* environment, const char* name)
{
    return static_cast<char*>(typedParameter(environment, name, SCRIPT_PARAMETER_TEXT));
}

// Checks only that the name exists, not its type, so the caller must know that it names a pointer
// parameter.
void* tarmol2PointerParameter(IScriptEnvironment* environment, const char* name)
{
    return environment && name && environment->hasParameter(name) ? environment->getPointer(name) : nullptr;
}

void tarmol2SetPointer(IScriptEnvironment* environment, const char* name, const void* pointer)
{
    if (environment && name && environment->hasParameter(name)) environment->setPointer(name, pointer);
}

void tarmol2SetText(IScriptEnvironment* environment, const char* name, const char* text)
{
    // Longer text is cut to SCRIPT_TEXT_LENGTH - 1 characters and still terminated. The "%s" keeps
    // percent signs in the text literal, and text must not overlap the parameter's own buffer.
    if (char* target = tarmol2Text(environment, name)) std::snprintf(target, SCRIPT_TEXT_LENGTH, "%s", text ? text : "");
}
