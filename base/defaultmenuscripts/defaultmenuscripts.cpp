/*
 * Supplies three ready-made menu scripts, for pages, buttons and animated items, and registers
 * them by name together with the layouts of their native structs. The script objects hold no data
 * of their own: whatever differs from item to item lies in the environment that createEnvironment
 * sets up. Button code reads its whole record out, works on the copy and has to write it back for
 * a change to last, while the item animator reads plain pointers. Messages reach callFunction as a
 * name and a text and are answered with 1, -1 or 0.
 */
#include "base/defaultmenuscripts/defaultmenuscripts.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <new>

#include "base/scene/uvanim.h"
#include "base/text/text.h"
#include "implementation/base/ilevel.h"
#include "implementation/base/iobject.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/script/iscriptenvironment.h"
#include "script/nativestructcontainer.h"
#include "script/scriptresource.h"
#include "script/scriptsystem.h"

namespace {

const char* const PAGE_STRUCT = "cDefaultPageScriptNativeStruct";
const char* const BUTTON_STRUCT = "cDefaultButtonScriptNativeStruct";

// The record lies in the environment at whatever offset the struct parameter
// got, so it is copied in and out rather than addressed in place.
bool loadButton(IScriptEnvironment* environment, tDefaultButtonScriptRecord* record)
{
    // After false the record must not be read: both callers declare it without initial values and
    // return at once.
    return environment && environment->readField(BUTTON_STRUCT, record, "cDefaultButtonScript::loadButton");
}

void storeButton(IScriptEnvironment* environment, const tDefaultButtonScriptRecord& record)
{
    // There is no null check here because callers get this far only after loadButton has succeeded
    // on the same environment.
    environment->writeField(BUTTON_STRUCT, record, "cDefaultButtonScript::storeButton");
}

cUvAnimComponent* uvAnimationOf(IObject* object)
{
    // Null stands for three cases alike: no object, no component in the slot, or a component of
    // another class.
    return object ? dynamic_cast<cUvAnimComponent*>(object->getComponent(OBJECT_UVANIM_COMPONENT)) : nullptr;
}

IObject* readObject(IScriptEnvironment* environment, const char* name)
{
    return static_cast<IObject*>(environment ? environment->getPointer(name) : nullptr);
}

template <typename T>
T* readPointer(IScriptEnvironment* environment, const char* name)
{
    // The cast is unchecked, so T has to be the type that was stored under this name.
    return static_cast<T*>(environment ? environment->getPointer(name) : nullptr);
}

void show(ILevel* level, IObject* object, bool visible)
{
    // Null is accepted for either pointer, which lets callers pass objects[1] without asking
    // whether a hover object was found.
    if (!level || !object) return;
    if (visible)
        level->showObject(object, 0);
    else
        level->hideObject(object, 0);
}

} // namespace

cDefaultPageScriptNativeStruct::cDefaultPageScriptNativeStruct()
{
    // The rows repeat the record's fields in their declared order and must change along with it.
    // The type names are plain strings, so the compiler can't notice when they no longer match.
    NATIVE_STRUCT_MEMBER(tDefaultPageScriptRecord, node, "IXmlProcessor::IXmlNode *");
    NATIVE_STRUCT_MEMBER(tDefaultPageScriptRecord, nLabel, "int32");
    NATIVE_STRUCT_MEMBER(tDefaultPageScriptRecord, labelNodes, "IXmlProcessor::IXmlNode **");
    NATIVE_STRUCT_MEMBER(tDefaultPageScriptRecord, labelTexts, "IText **");
    addTailPadding(sizeof(tDefaultPageScriptRecord));
}

cDefaultButtonScriptNativeStruct::cDefaultButtonScriptNativeStruct()
{
    NATIVE_STRUCT_MEMBER(tDefaultButtonScriptRecord, level, "ILevel*");
    NATIVE_STRUCT_MEMBER(tDefaultButtonScriptRecord, object, "IObject*");
    NATIVE_STRUCT_MEMBER(tDefaultButtonScriptRecord, objects, "IObject*[NUM_DEFAULT_BUTTON_STATE]");
    NATIVE_STRUCT_MEMBER(tDefaultButtonScriptRecord, text, "IText *");
    NATIVE_STRUCT_MEMBER(tDefaultButtonScriptRecord, node, "IXmlProcessor::IXmlNode*");
    NATIVE_STRUCT_MEMBER(tDefaultButtonScriptRecord, enabled, "uint8");
    NATIVE_STRUCT_MEMBER(tDefaultButtonScriptRecord, padding, "char[3]");
    // With 8-byte pointers the members end at byte 52 while the record takes 56, leaving four
    // bytes after the last one; with 4-byte pointers both are 28.
    addTailPadding(sizeof(tDefaultButtonScriptRecord));
}

void cDefaultMenuScriptBase::destroyEnvironment(IScriptEnvironment* environment)
{
    releaseKernelObject(environment);
}

// ---- page script ----

IScriptEnvironment* cDefaultPageScript::createEnvironment()
{
    auto* environment = createKernelObject<IScriptEnvironment>(ClassID::SCRIPT_ENVIRONMENT);
    if (!KCHECK(MODULE_BASE, "cDefaultPageScript::createEnvironment", environment != NULL)) return nullptr;
    // The struct is named through the same constant that registerDefaultMenuScripts files its
    // description under, so both sides stay in step.
    environment->addParameter(SCRIPT_PARAMETER_NATIVE_STRUCT, PAGE_STRUCT);
    return environment;
}

// ---- button script ----

IScriptEnvironment* cDefaultButtonScript::createEnvironment()
{
    auto* environment = createKernelObject<IScriptEnvironment>(ClassID::SCRIPT_ENVIRONMENT);
    if (!KCHECK(MODULE_BASE, "cDefaultButtonScript::createEnvironment", environment != NULL)) return nullptr;
    environment->addParameter(SCRIPT_PARAMETER_NATIVE_STRUCT, BUTTON_STRUCT);
    return environment;
}

void cDefaultButtonScript::init(IScriptEnvironment* environment)
{
    tDefaultButtonScriptRecord record;
    if (!loadButton(environment, &record)) return;
    record.enabled = 1;
    if (record.object) {
        // State 0 is the item's own object; state 1 stays whatever the record held unless the
        // lookup below runs.
        record.objects[0] = record.object;
        const char* objectName = record.node ? record.node->getPropertyString("object") : nullptr;
        if (objectName && record.level) {
            char overName[64];
            std::snprintf(overName, sizeof(overName), "%sOver", objectName);
            // An element with object "play" looks for an instance called "playOver". Finding none
            // is fine: the null is stored and show ignores it.
            record.objects[1] = record.level->getInstanceByName(overName);
            show(record.level, record.objects[1], false);
        }
    }
    // The record is a local copy, so enabled and both objects would be lost without this write.
    storeButton(environment, record);
}

// Answers 1 when the message was dealt with, -1 when it was refused or its text was unusable, and
// 0 when the name is unknown or the record can't be read.
int32_t cDefaultButtonScript::callFunction(IScriptEnvironment* environment, const char* function, const char* text)
{
    static const char* method = "cDefaultButtonScript::callFunction";
    tDefaultButtonScriptRecord record;
    if (!function || !loadButton(environment, &record)) return 0;

    if (std::strcmp(function, "onMouseEnter") == 0) return record.enabled ? 1 : -1;

    if (std::strcmp(function, "setColor") == 0) {
        // A disabled button swallows the colour change: it reports success but keeps its present
        // colour.
        if (!record.enabled) return 1;
        if (!record.text) return -1;
        float r, g, b;
        // Text such as "0.5, 1, 0" fills all three. Comparing with 3 also catches the negative
        // result sscanf gives for an empty text.
        if (!text || std::sscanf(text, "%f, %f, %f", &r, &g, &b) < 3) {
            KLOG_WRN(MODULE_BASE, method, "Unable to parse parameters from (%s)", text ? text : "");
            return -1;
        }
        record.text->setColor(r, g, b, 1.0f);
        return 1;
    }

    if (std::strcmp(function, "setEnabled") == 0) {
        // Only the exact text "true" enables; anything else, null included, disables.
        record.enabled = (text && std::strcmp(text, "true") == 0) ? 1 : 0;
        storeButton(environment, record);
        return 1;
    }

    if (std::strcmp(function, "setVisible") == 0) {
        if (!text) return -1;
        const bool visible = std::strcmp(text, "true") == 0;
        show(record.level, record.objects[0], visible);
        // The hover object is hidden in both cases, so a button that reappears starts in its
        // normal look.
        show(record.level, record.objects[1], false);
        return 1;
    }

    if (std::strcmp(function, "setButtonState") == 0) {
        unsigned state = 0;
        if (!text || std::sscanf(text, "%u", &state) != 1) return -1;
        // As with the colour, a disabled button accepts the message and leaves its look alone.
        if (!record.enabled || !record.object) return 1;
        cUvAnimComponent* uv = uvAnimationOf(record.object);
        // With a UV animation that stands still, the states are frames of that animation and the
        // number is not limited to two. A running animation is left to play, and the objects are
        // switched instead.
        if (uv && !uv->isPlaying()) {
            uv->setActiveFrame(uint16_t(state));
            return 1;
        }
        // Only the normal and the hover object exist to switch between.
        if (state >= NUM_DEFAULT_BUTTON_STATE) {
            KLOG_WRN(MODULE_BASE, method, "No object for button state %u", state);
            return -1;
        }
        show(record.level, record.objects[state], true);
        // The range check above leaves 0 or 1, so 1 - state is the other object. A third state
        // would need another way to pick what to hide.
        show(record.level, record.objects[1 - state], false);
        return 1;
    }
    return 0;
}

// ---- item animator script ----

IScriptEnvironment* cDefaultItemAnimatorScript::createEnvironment()
{
    auto* environment = createKernelObject<IScriptEnvironment>(ClassID::SCRIPT_ENVIRONMENT);
    if (!KCHECK(MODULE_BASE, "cDefaultItemAnimatorScript::createEnvironment", environment != NULL)) return nullptr;
    // There is no struct here: the two pointers are separate parameters, and init and callFunction
    // must ask for them by exactly these names.
    environment->addParameter(SCRIPT_PARAMETER_POINTER_11, "level");
    environment->addParameter(SCRIPT_PARAMETER_POINTER_11, "object");
    return environment;
}

void cDefaultItemAnimatorScript::init(IScriptEnvironment* environment)
{
    if (cUvAnimComponent* uv = uvAnimationOf(readObject(environment, "object"))) {
        // Started and paused in one go, so the item rests until setEnabled or setVisible arrives
        // with "true". The instance pool gives its UV animations this same name.
        uv->playAnimation("(default)", 1, 1);
        uv->pauseAnimation(1);
    }
}

int32_t cDefaultItemAnimatorScript::callFunction(IScriptEnvironment* environment, const char* function,
                                                 const char* text)
{
    if (!function) return 0;
    IObject* object = readObject(environment, "object");
    const bool on = text && std::strcmp(text, "true") == 0;

    if (std::strcmp(function, "onMouseEnter") == 0) return -1;

    if (std::strcmp(function, "setEnabled") == 0) {
        cUvAnimComponent* uv = uvAnimationOf(object);
        // Without an animation there is nothing to enable, hence -1; setVisible below still
        // answers 1 in that case because showing the object is its main work.
        if (!uv) return -1;
        uv->pauseAnimation(on ? 0 : 1);
        return 1;
    }

    if (std::strcmp(function, "setVisible") == 0) {
        show(readPointer<ILevel>(environment, "level"), object, on);
        if (cUvAnimComponent* uv = uvAnimationOf(object)) uv->pauseAnimation(on ? 0 : 1);
        return 1;
    }
    return 0;
}

// ---- registration ----

void registerDefaultMenuScripts()
{
    static const char* method = "registerDefaultMenuScripts";
    if (auto* scripts = kernelService<cScriptSystem>(ClassID::SCRIPT_SYSTEM)) {
        struct {
            const char* name;
            // Functions rather than ready objects, so that no script is built for a name that is
            // already registered.
            IScript* (*make)();
        } const rows[] = {
            {"defaultPageScript", [] { return static_cast<IScript*>(new (std::nothrow) cDefaultPageScript()); }},
            {"defaultButtonScript", [] { return static_cast<IScript*>(new (std::nothrow) cDefaultButtonScript()); }},
            {"defaultItemAnimatorScript",
             [] { return static_cast<IScript*>(new (std::nothrow) cDefaultItemAnimatorScript()); }},
        };
        for (const auto& row : rows) {
            // An existing resource wins, which keeps a repeated call from registering a second
            // one.
            if (scripts->getScriptResource(row.name)) continue;
            IScript* script = row.make();
            if (!KCHECK(MODULE_BASE, method, script != NULL)) continue;
            auto* resource = new (std::nothrow) cScriptResource(script);
            if (!KCHECK(MODULE_BASE, method, resource != NULL)) {
                // No resource has taken the script at this point, so it is still this function's
                // to delete.
                delete script;
                continue;
            }
            scripts->registerScriptResource(resource, row.name);
        }
    }
    // Independent of the block above: the descriptions are registered even when the script system
    // is absent.
    if (auto* container = kernelService<cNativeStructContainer>(ClassID::NATIVE_STRUCT_CONTAINER)) {
        if (!container->getStruct(PAGE_STRUCT)) {
            if (auto* description = new (std::nothrow) cDefaultPageScriptNativeStruct())
                container->registerStruct(description, PAGE_STRUCT);
        }
        if (!container->getStruct(BUTTON_STRUCT)) {
            if (auto* description = new (std::nothrow) cDefaultButtonScriptNativeStruct())
                container->registerStruct(description, BUTTON_STRUCT);
        }
    }
}
