/*
 * Draws the race HUD from a native struct record that other code fills: text labels built from
 * single-character models, rotating objects, a nitro flame, backgrounds that fade and markers for
 * opponents. createEnvironment makes the record, init fetches colours and objects and sizes the
 * label states, step runs once per frame, and exit drops the states. Within step, stepLabels goes
 * before the background fades because placeLabel moves the timers they read. The record carries
 * the state shared with the outside, while character pools, fade records and starting rotations
 * stay in the script object.
 */
#include "game/brevoldtrack/hud/brevoldtrackhudscript.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "base/config/lockit.h"
#include "base/level/level.h"
#include "base/resource/materialmanager.h"
#include "game/brevoldtrack/records/brevoldtrackcarcontrolscriptdata.h"
#include "game/brevoldtrack/records/brevoldtrackfields.h"
#include "game/common/optionalfield.h"
#include "implementation/base/igeometry.h"
#include "implementation/base/ilevel.h"
#include "implementation/base/iloddata.h"
#include "implementation/base/imaterial.h"
#include "implementation/base/iobject.h"
#include "implementation/base/irendercomponent.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/render/icamera.h"
#include "implementation/render/irender.h"
#include "implementation/render/irendertarget.h"
#include "implementation/script/iscriptenvironment.h"
#include "kernel/kerneltimer.h"
#include "script/nativestructcontainer.h"

namespace {

using tLabel = cBrevoldTrackHudLoader::tLabel;
using tCharacterSet = cBrevoldTrackHudLoader::tCharacterSet;

// hideHud hides all of these groups and init hides all but "air_lines"; showHud brings back
// "air_lines" alone, so the other groups stay hidden until something else shows them.
const char* const AWARD_GROUPS[] = {"award_header", "award_medal", "award_achi",   "award_track",
                                    "award_cars",   "air_lines",   "award_buttons"};

float frameTime()
{
    // Without a timer service the frame lasts 0 seconds, so the timers driven by it stand still
    // instead of failing.
    auto* timer = kernelService<cWin32KernelTimer>(ClassID::KERNEL_TIMER);
    return timer ? timer->getDeltaSeconds() : 0.0f;
}

const char* localised(const char* reference)
{
    // The result is never null: a reference with no translation is shown as it stands, and a null
    // reference gives an empty string.
    auto* kit = kernelService<cLocKit>(ClassID::LOC_KIT);
    const char* text = kit && reference ? kit->getLocText(reference) : nullptr;
    return text ? text : (reference ? reference : "");
}

IRenderComponent* renderOf(IObject* object)
{
    return object ? dynamic_cast<IRenderComponent*>(object->getComponent(OBJECT_RENDER_COMPONENT)) : nullptr;
}

void setColor(IObject* object, float r, float g, float b, float a)
{
    if (IRenderComponent* render = renderOf(object)) render->setColor(r, g, b, a);
}

void setAlpha(cBrevoldTrackHudScript::tFadeRecord* fade, IObject* object, float alpha)
{
    // The record keeps the last alpha so that it can be read back, as the flame fade in step does.
    // A null fade is allowed and then just the render component is set.
    if (fade) fade->alpha = alpha;
    if (IRenderComponent* render = renderOf(object)) render->setAlpha(alpha);
}

Matrix4 worldMatrixOf(IObject* object)
{
    // Identity is the answer for a null object or one without a transform.
    alignas(16) Matrix4 world = Matrix4::identity();
    if (ITransform* transform = object ? object->getTransform() : nullptr) {
        // The matrix is delivered through a registered pointer to a local variable, so it has to
        // be unregistered before the return; otherwise the transform would keep a pointer into a
        // dead stack frame.
        transform->registerUpdatePointer(&world, UPDATE_WORLD_MATRIX);
        transform->unRegisterUpdatePointer(&world);
    }
    return world;
}

// The HUD-level instance of a label: exact name, else one beginning with it.
IObject* findPrefixed(ILevel* level, const char* name)
{
    if (!level || !name || !*name) return nullptr;
    auto* full = dynamic_cast<cLevel*>(level);
    // Levels that keep no instance list answer exact names only.
    if (!full) return level->getInstanceByName(name);
    // A prefix match is kept as a fallback while the search goes on. Looking for "score" may meet
    // "score.001" first, but an instance named exactly "score" still wins; without one, the first
    // prefixed instance is returned.
    const size_t length = std::strlen(name);
    IObject* prefixed = nullptr;
    for (uint32_t i = 0; i < full->getNInstance(); ++i) {
        IObject* object = full->getInstance(i);
        const char* instanceName = object ? object->getObjectName() : nullptr;
        if (!instanceName || std::strncmp(instanceName, name, length) != 0) continue;
        if (instanceName[length] == '\0') return object;
        if (!prefixed) prefixed = object;
    }
    return prefixed;
}

// Runs the action on the members of a named group and does nothing for a null level or an unknown
// group. The action is a plain function pointer, so a lambda passed here must not capture
// anything.
void forGroup(ILevel* level, const char* group, void (*action)(ILevel*, IObject*))
{
    if (!level) return;
    const uint8_t id = level->getActiveGroupIndex(group);
    if (id == ILevel::NO_GROUP) return;
    for (uint32_t i = 0; i < level->getNObjectInGroup(id); ++i)
        if (IObject* object = level->getObjectFromGroup(id, i)) action(level, object);
}

// "clear": the label shows nothing and its source text is emptied.
void clearLabel(IScriptEnvironment* environment, const tLabel& label, char* text)
{
    text[0] = '\0';
    // A literal label has no source field to empty, so just this frame's copy is cleared. For a
    // label that refers to a field, the field is emptied too and the next frame reads an empty
    // text.
    if (!label.refValueFromEnvironment) return;
    brevoldfields::setText(environment, label.value.c_str(), "");
}

float clamp01(float v)
{
    return clampFloat(v, 0.0f, 1.0f);
}

} // namespace

cBrevoldTrackHudScript::cBrevoldTrackHudScript() : cGameScript("cBrevoldTrackHudScript", {}, {}) {}

cBrevoldTrackHudScript::~cBrevoldTrackHudScript() = default;

cBrevoldTrackHudScriptNativeStruct* cBrevoldTrackHudScript::getRecord(IScriptEnvironment* environment)
{
    // Null both without an environment and when the record is not in it; the callers test for
    // this.
    return environment ? optionalField<cBrevoldTrackHudScriptNativeStruct>(environment, RECORD_NAME)
                       : nullptr;
}

IScriptEnvironment* cBrevoldTrackHudScript::createEnvironment()
{
    auto* environment = createKernelObject<IScriptEnvironment>(ClassID::SCRIPT_ENVIRONMENT);
    if (!KCHECK(MODULE_GAME, "cBrevoldTrackHudScript::createEnvironment", environment != NULL)) return nullptr;
    environment->addParameter(SCRIPT_PARAMETER_NATIVE_STRUCT, RECORD_NAME);
    if (cBrevoldTrackHudScriptNativeStruct* record = getRecord(environment)) {
        // Zero is the starting state of the record; the lines after this set the fields for which
        // zero would be wrong.
        std::memset(static_cast<void*>(record), 0, sizeof(*record));
        record->hudEnabled = 1;
        // 255 stands for "no group" here, since 0 could be a real group index. showHud and hideHud
        // skip the group step on this value.
        record->hudGroupId = 255;
        record->scoreTextColor[0] = record->scoreTextColor[1] = record->scoreTextColor[2] = 1.0f;
        // placeLabel multiplies the scale of "total_score" by this, so zero would shrink longer
        // scores to nothing.
        record->totalScoreScale = 1.0f;
    }
    return environment;
}

cBrevoldTrackHudScript::tFadeRecord* cBrevoldTrackHudScript::newFadeRecord(IObject* object)
{
    // Records are allocated one by one because raw pointers to them are kept in character items
    // and in the fade members. Storing them by value would break those pointers as soon as the
    // vector grew.
    fadeRecords.push_back(std::make_unique<tFadeRecord>());
    tFadeRecord* fade = fadeRecords.back().get();
    setAlpha(fade, object, 1.0f);
    return fade;
}

// Expects the loader's data, such as level and labels, to be in the record already. Objects
// missing from the level are tolerated: their pointers stay null and the later steps skip them.
void cBrevoldTrackHudScript::init(IScriptEnvironment* environment)
{
    cBrevoldTrackHudScriptNativeStruct* record = getRecord(environment);
    if (!KCHECK(MODULE_GAME, "cBrevoldTrackHudScript::init", record != NULL)) return;
    struct tColorRow {
        const char* material;
        float* color;
    };
    const tColorRow colors[] = {{"custom/characterset_DEX_LAR_yellow", record->yellowColor},
                                {"custom/characterset_DEX_LAR_orange", record->orangeColor},
                                {"custom/characterset_DEX_LAR_grey", record->greyColor},
                                {"custom/characterset_DEX_LAR", record->defaultColor},
                                {"custom/characterset_DEX_LAR_red", record->redColor}};
    auto* materials = kernelService<cMaterialManager>(ClassID::MATERIAL_MANAGER);
    for (const tColorRow& row : colors) {
        IMaterial* material = materials ? materials->getMaterial(row.material, LOD_KEY_DEFAULT) : nullptr;
        // A missing material, or a missing material manager, leaves the colour in the record as it
        // was. The release below is therefore reached with a valid manager and material only.
        if (!material) continue;
        row.color[0] = material->getDiffuseR();
        row.color[1] = material->getDiffuseG();
        row.color[2] = material->getDiffuseB();
        materials->releaseMaterial(material);
    }
    ILevel* level = record->level;
    record->infoTextBackgroundObject = level ? level->getInstanceByName("black_backline.002") : nullptr;
    record->achievementBackgroundObject = level ? level->getInstanceByName("black_backline_achi") : nullptr;
    if (record->infoTextBackgroundObject) infoFade = newFadeRecord(record->infoTextBackgroundObject);
    if (record->achievementBackgroundObject) achievementFade = newFadeRecord(record->achievementBackgroundObject);

    // One state per label, in the same order as the record's labels; the label index is the link
    // between the two. This has to come before hideHud, which releases labels through these
    // states.
    labelStates.clear();
    for (int32_t i = 0; i < record->nLabel; ++i) labelStates.push_back(std::make_unique<tLabelState>());

    // Both flags start equal so that the first step sees no change and calls neither showHud nor
    // hideHud.
    record->visible = 1;
    record->lastVisible = 1;
    // A disabled HUD must be hidden here, because step returns at once when hudEnabled is 0 and
    // would not get to it.
    if (!record->hudEnabled) hideHud(record);
    // The award screen's groups wait for the screen to open them: a race
    // without its cut scene never hides the HUD before it starts.
    for (const char* group : AWARD_GROUPS)
        if (std::strcmp(group, "air_lines") != 0)
            forGroup(level, group, [](ILevel* l, IObject* o) { l->hideObject(o, 0); });

    flameObject = level ? level->getInstanceByName("animflame") : nullptr;
    if (flameObject) {
        flameFade = newFadeRecord(flameObject);
        flameUv[0] = flameUv[1] = flameUv[2] = 0.0f;
    }
    flameTimer = 0.0f;
    // Brings the achievement background to the alpha that fits the current countdown, as
    // newFadeRecord has just set it to fully opaque.
    stepAchievementFade(record);
}

// Turns the nitro level n and its previous value p into a factor from 0 to 1 that moves the HUD. A
// level of 1 runs the timer up over "on" seconds, a level of 0 runs it down over "off" seconds,
// and a level in between sets the factor directly.
float cBrevoldTrackHudScript::motionFactor(float n, float p, float* timer, float dt, float on, float off)
{
    float& m = *timer;
    if (n > 0.0f && n < 1.0f) {
        // The timer is set as well, so that a later drop to 0 goes on from here: with off = 2 and
        // n = 0.5 the timer is 1, and the next frame at level 0 counts down from 1 rather than
        // jumping.
        m = off * n;
        return off > 0.0f ? m / off : 0.0f;
    }
    if (n == 1.0f) {
        // A jump straight from 0 to 1 starts the rise afresh. With on = 0.5 and dt = 0.1 the first
        // frame gives 0.1 / 0.5 = 0.2. A zero "on" time gives the full factor at once.
        if (p == 0.0f) m = 0.0f;
        m = clampFloat(m + dt, 0.0f, on);
        return on > 0.0f ? m / on : 1.0f;
    }
    // Leaving level 1 puts the timer at the full "off" time, since it was counting on the "on"
    // scale until now. With off = 1 and dt = 0.1 the first frame gives 0.9.
    if (p == 1.0f) m = off;
    m = clampFloat(m - dt, 0.0f, off);
    return off > 0.0f ? m / off : 0.0f;
}

Vector3 cBrevoldTrackHudScript::cameraScale(float x, float y, float s)
{
    // Just the part of s above 1 counts, up to 1. With s = 1.5, c is 0.5 and k about 0.767; a
    // shift of x = 1 then divides by 1.1, giving about 0.697 on that axis.
    const float c = clampFloat(s - 1.0f, 0.0f, 1.0f);
    const float k = 1.0f - 0.46666664f * c;
    return Vector3(k / (1.0f + 0.1f * x), k / (1.0f + 0.1f * y), 1.0f);
}

// Gives the unscaled length of the text, which stepLabels uses for alignment. With a fixed size
// the length is characters times that size, so 4 characters at 0.5 make 2.
float cBrevoldTrackHudScript::textWidth(const tLabel& label, const tCharacterSet& set, const char* text)
{
    const size_t length = std::strlen(text);
    if (label.fixSize != 0.0f) return label.fixSize * float(length);
    float width = 0.0f;
    for (size_t i = 0; i < length; ++i) {
        const float w = set.characterWidths[uint8_t(text[i])];
        // UNMEASURED is a marker and not a width, so it must not enter the sum. stepLabels
        // replaces it with the real size when it draws the character.
        if (w != cBrevoldTrackHudLoader::UNMEASURED) width += w;
    }
    return width;
}

// Writes the label's current text to out, which must hold TEXT_SIZE bytes. False means the source
// field is missing or is not text, and the label is left as it is for this frame; an empty text is
// a valid result and returns true.
bool cBrevoldTrackHudScript::labelText(IScriptEnvironment* environment, const tLabel& label, char* out)
{
    static const char* method = "cBrevoldTrackHudScript::stepLabels";
    out[0] = '\0';
    if (!label.refValueFromEnvironment) {
        if (!label.value.empty()) snprintf(out, TEXT_SIZE, "%s", localised(label.value.c_str()));
        return true;
    }
    const char* name = label.value.c_str();
    uint32_t sourceSize = 0;
    const char* source = brevoldfields::getText(environment, name, &sourceSize);
    if (!source) {
        KLOG_WRN(MODULE_GAME, method, "There is no refValue with name <%s>!", name);
        return false;
    }
    // Only text fields are shown; a number or a pointer read as text would
    // run past its bytes. (The type is asked of the environment; the field
    // itself is reached through the text helper.)
    bool isText = environment->getParameterType(name) == SCRIPT_PARAMETER_TEXT;
    // If the environment does not report the name as text, the native struct's own description is
    // asked, and a member type that begins with "char[" is accepted.
    if (!isText)
        if (auto* container = kernelService<cNativeStructContainer>(ClassID::NATIVE_STRUCT_CONTAINER))
            if (INativeStruct* description = container->getStruct(RECORD_NAME))
                for (uint16_t i = 0; i < description->getNMember() && !isText; ++i)
                    if (std::strcmp(description->getMemberName(i), name) == 0)
                        isText = std::strncmp(description->getMemberType(i), "char[", 5) == 0;
    if (!isText) {
        KLOG_WRN(MODULE_GAME, method, "refValue <%s> is not a text field", name);
        return false;
    }
    // The copy is bounded by the field's size as well as by the buffer, so a field filled to its
    // last byte without a terminator is not read past its end. One byte is kept for the terminator
    // added below.
    const size_t size = std::min<size_t>(sourceSize, TEXT_SIZE - 1);
    size_t n = 0;
    while (n < size && source[n]) ++n;
    std::memcpy(out, source, n);
    out[n] = '\0';
    return true;
}

int32_t cBrevoldTrackHudScript::findLabel(const cBrevoldTrackHudScriptNativeStruct* record, const char* name)
{
    // Returns -1 for a missing record, label list or name as well as for an unknown name, so
    // callers must test the result before using it as an index. With duplicate names the first one
    // is returned.
    if (!record || !record->labels || !name) return -1;
    for (int32_t i = 0; i < record->nLabel; ++i)
        if (record->labels[i].name == name) return i;
    return -1;
}

// Finds where a label belongs: from a model instance if there is one, else from a placeholder. The
// scale is left to the caller. On false the placement holds the defaults set first, which are the
// origin, unrotated and without a group.
bool cBrevoldTrackHudScript::instancePlacement(ILevel* level, const char* name, tPlacement& placement)
{
    IObject* instance = findPrefixed(level, name);
    placement.position = Vector4(0, 0, 0, 1);
    placement.rows[0] = Vector3(1, 0, 0);
    placement.rows[1] = Vector3(0, 1, 0);
    placement.rows[2] = Vector3(0, 0, 1);
    placement.group = 255;
    if (!instance) {
        // A place without a model of its own is a placeholder of the level.
        auto* full = dynamic_cast<cLevel*>(level);
        Vector4 position;
        Matrix3 rotation;
        uint8_t group = 255;
        if (!full || !name || !full->getPlaceholderTransform(name, &position, &rotation, &group)) return false;
        placement.position = Vector4(position.x, position.y, position.z, 1.0f);
        for (int i = 0; i < 3; ++i) placement.rows[i] = rotation.col[i];
        placement.group = group;
        return true;
    }
    const Matrix4 world = worldMatrixOf(instance);
    placement.position = world.col[3];
    for (int i = 0; i < 3; ++i) placement.rows[i] = world.col[i].getXYZ();
    if (auto* full = dynamic_cast<cLevel*>(level)) placement.group = full->getInstanceGroupID(instance);
    return true;
}

// Places a label and animates the special ones, picked by name. It may empty text, and the caller
// then draws nothing. Timers moved in here advance only in frames in which stepLabels gets this
// far, so a label with unchanged text has to be dynamic for its animation to run.
void cBrevoldTrackHudScript::placeLabel(IScriptEnvironment* environment, tLabel& label, uint32_t, char* text,
                                        tPlacement& placement, float dt)
{
    cBrevoldTrackHudScriptNativeStruct* r = getRecord(environment);
    if (!text[0] || !r) return;
    const std::string& name = label.name;
    placement.scale = 1.0f;
    if (name == "movingScore") {
        // The flight from "score" to its target takes half a second, as the time runs from 0 to 1
        // at double speed. At 0.2 the label is a fifth of the way there and characterAlpha gives
        // 0.8. A text that begins with a minus sign flies to "score_error" instead.
        r->scoreMovingTime += 2.0f * dt;
        if (r->scoreMovingTime < 1.0f) {
            tPlacement target;
            instancePlacement(r->level, text[0] == '-' ? "score_error" : "total_score", target);
            instancePlacement(r->level, "score", placement);
            const float t = r->scoreMovingTime;
            placement.position = placement.position + (target.position - placement.position) * t;
        } else {
            // On arrival the time goes back to 0 and the source text is emptied, which keeps the
            // flight from starting over until a new text is written.
            r->scoreMovingTime = 0.0f;
            clearLabel(environment, label, text);
        }
    } else {
        instancePlacement(r->level, name.c_str(), placement);
    }
    if (name == "total_score") {
        // Scores of up to three characters keep their normal size. The colour is copied in before
        // the characters are drawn, since acquireCharacter takes it from the label.
        if (std::strlen(text) > 3) placement.scale *= r->totalScoreScale;
        std::memcpy(label.color, r->scoreTextColor, sizeof(label.color));
    } else if (name == "score") {
        placement.scale = r->scoreScale;
    } else if (name == "score.001") {
        const float v = r->scoreBonusScale;
        if (v < 1.0f) {
            // A pulse that rises and falls as v goes from 0 to 1: at 0.25 p is 0.5 and the scale
            // 1.225, at 0.5 it peaks at 1.9, and at 1 it is back to 1.
            const float p = v < 0.5f ? 2.0f * v : 1.0f - 2.0f * (v - 0.5f);
            placement.scale = p * p * 0.9f + 1.0f;
        } else if (r->bonusScoreMoveIsEnabled == 1) {
            // From 1 to 2 the bonus glides to the total score and slows down as it arrives: at v =
            // 1.5, t is already 0.75. characterAlpha fades it out over the same range.
            const float t = 1.0f - (2.0f - v) * (2.0f - v);
            placement.scale = 1.0f;
            tPlacement target;
            instancePlacement(r->level, "total_score", target);
            placement.position = placement.position + (target.position - placement.position) * t;
        }
    } else if (name == "text_encourage") {
        if (r->encourageTextVisibleTime >= 0.0f) {
            // The text starts at three times its size and settles within half a second: at 0.25 s
            // u is 0.125, q is 0.5 and the scale 1.125, and from 0.5 s on it is 1.
            const float u = clampFloat(0.5f * r->encourageTextVisibleTime, 0.0f, 0.25f);
            const float q = 1.0f - 4.0f * u;
            placement.scale = 2.0f * q * q * q * q + 1.0f;
        }
    } else if (name == "info_output") {
        placement.scale = 1.0f;
        // The value climbs in seconds to hudInfoTextVisibleTime and then falls back to 0, where
        // the text is cleared. characterAlpha caps it at 1, so with a time of 3 the text lasts
        // about 6 seconds and fades during the first and the last one.
        if (r->incInfoTextVibility) {
            r->infoTextVisible += dt;
            if (r->infoTextVisible > r->hudInfoTextVisibleTime) {
                r->infoTextVisible = r->hudInfoTextVisibleTime;
                r->incInfoTextVibility = 0;
            }
        } else {
            r->infoTextVisible -= dt;
            if (r->infoTextVisible < 0.0f) {
                r->infoTextVisible = 0.0f;
                r->incInfoTextVibility = 1;
            }
        }
        if (r->infoTextVisible == 0.0f) clearLabel(environment, label, text);
    } else if (name.compare(0, 10, "text_achi_") == 0) {
        placement.scale = 1.0f;
        // All the "text_achi_" labels share one countdown, so a single label does the subtracting.
        // If each did, time would run faster with every label shown.
        if (name == "text_achi_02") r->achievementTextVisible -= dt;
        if (r->achievementTextVisible <= 0.0f) {
            r->achievementTextVisible = 0.0f;
            clearLabel(environment, label, text);
        }
    } else if (name == "startcount") {
        const bool digit = text[0] >= '1' && text[0] <= '3';
        // The digits 1 to 3 are white and any other text takes the yellow read from the material
        // in init.
        const float white[3] = {1.0f, 1.0f, 1.0f};
        std::memcpy(label.color, digit ? white : r->yellowColor, sizeof(label.color));
        const float u = clampFloat(r->startCountTime, 0.0f, 0.25f);
        const float q = 1.0f - 4.0f * u;
        // Each count pops in at six times its size and shrinks to normal in a quarter of a second;
        // halfway, at 0.125 s, the scale is 1.3125.
        placement.scale += 5.0f * q * q * q * q;
    } else if (name.compare(0, 16, "points_points.00") == 0 && name.size() == 17 && name[16] >= '0' &&
               name[16] <= '4') {
        // The last character of the name, '0' to '4', picks the entry. The value counts down, and
        // between 1.8 and 0.8 the scale pulses: w is 0.5 at v = 1.3, which gives the peak of 2,
        // and both ends give 1.
        float& v = r->summaryScoreScale[name[16] - '0'];
        if (v == 0.0f) {
            placement.scale = 1.0f;
        } else if (v >= 0.8f && v <= 1.8f) {
            const float w = v - 0.8f;
            const float p = w > 0.5f ? 1.0f - 2.0f * (w - 0.5f) : 2.0f * w;
            placement.scale = p * p + 1.0f;
        }
        // Above 1 the value runs down 1.3 times as fast as below. It stops at exactly 0, which the
        // test for the resting state above depends on.
        v = std::max(0.0f, v - (v > 1.0f ? 1.3f * dt : dt));
    } else if (name.compare(0, 14, "time_bonus.00") == 0 && name.size() == 15 && name[14] >= '0' && name[14] <= '4') {
        const float v = r->summaryScoreScale[name[14] - '0'];
        if (v > 1.0f) placement.scale = 1.0f + (v - 1.0f) * 0.5f;
    }
    // A label in the hidden HUD group is not drawn, but just this frame's copy is emptied, so the
    // text returns with the HUD. As this comes last, the timers above keep running while the HUD
    // is hidden. Labels of other groups are still drawn.
    if (!r->visible && placement.group != 255 && placement.group == uint8_t(r->hudGroupId)) text[0] = '\0';
}

// Gives the opacity for all characters of a label; names not listed are opaque. It reads timers
// that placeLabel has just moved, so it must be called after it in the frame.
float cBrevoldTrackHudScript::characterAlpha(const cBrevoldTrackHudScriptNativeStruct& r, const char* labelName)
{
    const std::string name = labelName;
    if (name == "movingScore") return 1.0f - r.scoreMovingTime;
    if (name == "score.001") return r.scoreBonusScale >= 1.0f ? 1.0f - (r.scoreBonusScale - 1.0f) : 1.0f;
    if (name == "text_encourage") return clamp01(r.encourageTextVisible);
    if (name == "info_output") return std::min(r.infoTextVisible, 1.0f);
    if (name.compare(0, 10, "text_achi_") == 0) return std::min(r.achievementTextVisible, 1.0f);
    if (name.compare(0, 14, "time_bonus.00") == 0 && name.size() == 15 && name[14] >= '0' && name[14] <= '4') {
        const float v = r.summaryScoreScale[name[14] - '0'];
        return v >= 0.7f ? clampFloat(v - 0.7f, 0.0f, 1.0f) : 0.0f;
    }
    // Squaring makes the text fainter at low values: a visibility of 0.5 gives an alpha of 0.25.
    if (name.compare(0, 8, "drafting") == 0) return r.draftingTextVisibility * r.draftingTextVisibility;
    if (name == "award.005" || name == "award.027") return r.awardAchievementAlpha;
    return 1.0f;
}

// Hands out a character model for one code of one label, reusing a free one before creating
// another. The item is not marked as taken here; the caller sets inUse, or the next call would
// return the same one. The pointer goes into a vector and holds until that pool grows.
cBrevoldTrackHudScript::tCharacterItem*
cBrevoldTrackHudScript::acquireCharacter(cBrevoldTrackHudScriptNativeStruct* record, const tLabel& label,
                                         uint32_t labelIndex, uint8_t code)
{
    tCharacterSet& set = record->characterSets[label.characterSet];
    std::vector<tCharacterItem>& pool = labelStates[labelIndex]->pools[code];
    tCharacterItem* item = nullptr;
    for (tCharacterItem& candidate : pool)
        if (!candidate.inUse) {
            item = &candidate;
            // releaseLabel hid the model when it freed it, so it has to be shown again.
            if (set.level && item->object) set.level->showObject(item->object, 0);
            break;
        }
    if (!item) {
        if (!set.level) return nullptr;
        char name[160];
        std::snprintf(name, sizeof(name), "%s_'%c'.%03u char", set.name.c_str(), char(code), unsigned(pool.size()));
        IObject* object = set.level->createInstance(int32_t(set.characterObjectIDs[code]), name, nullptr);
        if (!object) return nullptr;
        pool.push_back(tCharacterItem{object, newFadeRecord(object), 0, 0, 0, 0});
        item = &pool.back();
    }
    // Codes 254 and 255 stay white and do not take the label's colour. The colour is set again on
    // every use because a reused model may still carry another one.
    if (code >= 254)
        setColor(item->object, 1.0f, 1.0f, 1.0f, 1.0f);
    else
        setColor(item->object, label.color[0], label.color[1], label.color[2], 1.0f);
    return item;
}

// Frees and hides the characters of the text drawn last, and empties that text. The label then
// counts as not drawn.
void cBrevoldTrackHudScript::releaseLabel(cBrevoldTrackHudScriptNativeStruct* record, uint32_t labelIndex)
{
    tLabelState& state = *labelStates[labelIndex];
    const tLabel& label = record->labels[labelIndex];
    ILevel* level =
        label.characterSet < record->nCharacterSet ? record->characterSets[label.characterSet].level : nullptr;
    // The pools are found through the previous text, one item per character: "11" frees two items
    // from the pool of '1'. That text must therefore match what was drawn, or models would stay on
    // screen as taken.
    for (const char* p = state.previous; *p; ++p)
        for (tCharacterItem& item : state.pools[uint8_t(*p)])
            if (item.inUse) {
                item.inUse = 0;
                if (level && item.object) level->hideObject(item.object, 0);
                break;
            }
    state.previous[0] = '\0';
}

// Redraws the labels that changed. A redraw frees the old characters, places the label, and then
// acquires, measures, colours and moves one model per character.
void cBrevoldTrackHudScript::stepLabels(IScriptEnvironment* environment, float dt)
{
    cBrevoldTrackHudScriptNativeStruct* record = getRecord(environment);
    if (!record || !record->labels) return;
    // The record may list more labels than init saw, and the loop below indexes the states by
    // label number.
    while (labelStates.size() < size_t(std::max(record->nLabel, 0)))
        labelStates.push_back(std::make_unique<tLabelState>());
    char text[TEXT_SIZE];
    for (int32_t i = 0; i < record->nLabel; ++i) {
        tLabel& label = record->labels[i];
        tLabelState& state = *labelStates[size_t(i)];
        if (label.characterSet >= record->nCharacterSet) continue;
        if (!labelText(environment, label, text)) continue;
        // A static label with the same text keeps its models untouched. Setting dirty forces a
        // redraw after a change that the text does not show, such as a new colour.
        if (label.visible && !label.dynamic && !label.dirty && std::strcmp(text, state.previous) == 0) continue;
        // A hidden label with nothing on screen needs no work; a hidden one that still has
        // characters goes on, so that they are released.
        if (!label.visible && !state.previous[0]) continue;
        releaseLabel(record, uint32_t(i));
        label.dirty = 0;
        if (!label.visible) continue;

        tPlacement placement;
        placeLabel(environment, label, uint32_t(i), text, placement, dt);
        // placeLabel may have ended the animation or found the group hidden. The old characters
        // are already released and the previous text is empty, so nothing is left behind.
        if (!text[0]) continue;
        const tCharacterSet& set = record->characterSets[label.characterSet];
        const float width = textWidth(label, set, text);
        // The text runs along the first row of the placement, so it follows a rotated label. A
        // width of 3 moves the start back by 3 for right and by 1.5 for middle alignment.
        if (label.align == cBrevoldTrackHudLoader::ALIGN_RIGHT)
            placement.position = placement.position - Vector4(placement.rows[0], 0.0f) * width;
        else if (label.align == cBrevoldTrackHudLoader::ALIGN_MIDDLE)
            placement.position = placement.position - Vector4(placement.rows[0], 0.0f) * (width / 2.0f);
        // The scale goes into the rotation matrix but not into the spacing, so characters grow
        // around their own positions. Static labels ignore it.
        const float scale = label.dynamic ? placement.scale : 1.0f;
        const Matrix3 rotation(placement.rows[0] * scale, placement.rows[1] * scale, placement.rows[2] * scale);
        const float alpha = characterAlpha(*record, label.name.c_str());
        float x = 0.0f;
        size_t drawn = 0;
        for (const char* p = text; *p; ++p) {
            const uint8_t code = uint8_t(*p);
            if (set.characterObjectIDs[code] == cBrevoldTrackHudLoader::NO_CHARACTER) continue;
            tCharacterItem* item = acquireCharacter(record, label, uint32_t(i), code);
            if (!item) continue;
            item->inUse = 1;
            setAlpha(item->fade, item->object, 1.0f);
            tCharacterSet& mutableSet = record->characterSets[label.characterSet];
            // Sizes are measured from the mesh bounds on first use and stored in the character
            // set, so other labels of that set share them. The advance below reads the new width
            // through set, which refers to the same data.
            if (mutableSet.characterWidths[code] == cBrevoldTrackHudLoader::UNMEASURED &&
                mutableSet.characterHeights[code] == cBrevoldTrackHudLoader::UNMEASURED) {
                Vector4 lo, hi;
                IRenderComponent* render = renderOf(item->object);
                ILodData* lod = render ? render->getLodData() : nullptr;
                IGeometry* geometry = lod ? lod->getGeometry(LOD_KEY_DEFAULT) : nullptr;
                if (geometry) geometry->getMinMax(&lo, &hi);
                mutableSet.characterWidths[code] = hi.x - lo.x;
                mutableSet.characterHeights[code] = hi.y - lo.y;
            }
            const float advance = label.fixSize != 0.0f ? label.fixSize : set.characterWidths[code];
            // Half the advance goes before the character and half after it, which centres the
            // model in its cell: widths of 2 and 4 put the centres at 1 and 4.
            x += advance / 2.0f;
            const Vector4 at = placement.position + Vector4(placement.rows[0], 0.0f) * (x + set.characterOffsets[code]);
            item->x = at.x;
            item->y = at.y;
            item->z = at.z;
            setAlpha(item->fade, item->object, alpha);
            // Just the first drawn character of the position gets its own colour: red when
            // lastPosition is set, else yellow for '1', else the label's colour. Last place is
            // tested first and so wins over the '1'.
            if (label.name == "position" && drawn == 0) {
                const float* c = record->lastPosition ? record->redColor
                                 : code == '1'        ? record->yellowColor
                                                      : label.color;
                setColor(item->object, c[0], c[1], c[2], alpha);
            }
            // The frame object follows the last character of this label, so it moves with the
            // length of the text.
            if (label.name == "award.000" && p[1] == '\0')
                if (IObject* frame = record->level ? record->level->getInstanceByName("back_pause.021") : nullptr)
                    if (ITransform* t = frame->getTransform()) t->setPosition(Vector4(at.x, at.y, at.z, 1.0f));
            if (ITransform* transform = item->object ? item->object->getTransform() : nullptr) {
                transform->setPosition(Vector4(at.x, at.y, at.z, 1.0f));
                transform->setRotation(rotation);
            }
            x += advance / 2.0f;
            ++drawn;
        }
        if (label.name == "award.015" || label.name == "award.016") {
            const bool first = label.name == "award.015";
            // One of the two entries is yellow at a time: "award.015" when awardsContinueSelected
            // is set, "award.016" when it is not. The characters are already drawn by now, so the
            // colour shows from the label's next redraw.
            const bool highlighted = (record->awardsContinueSelected != 0) == first;
            std::memcpy(label.color, highlighted ? record->yellowColor : record->defaultColor, sizeof(label.color));
        }
        if (!state.reported) {
            // Once per label: what it first showed, for the logs of test runs.
            KLOG_MSG(MODULE_GAME, "cBrevoldTrackHudScript::stepLabels", "HUD label <%s> shows <%s> in %u characters",
                     label.name.c_str(), text, unsigned(drawn));
            state.reported = true;
        }
        // Stored after placeLabel, so it is the text really drawn; both the test for unchanged
        // text and releaseLabel rely on that.
        std::snprintf(state.previous, TEXT_SIZE, "%s", text);
    }
}

// Turns objects by values read from the record, such as a needle following a number. The angle is
// applied to the object's starting rotation, so it does not add up from frame to frame.
void cBrevoldTrackHudScript::stepObjectsWithModifier(IScriptEnvironment* environment)
{
    static const char* method = "cBrevoldTrackHudScript::stepObjectsWithModifier";
    cBrevoldTrackHudScriptNativeStruct* record = getRecord(environment);
    if (!record || !record->objectsWithModifier) return;
    const size_t count = size_t(std::max(record->nObjectWithModifier, 0));
    if (modifierRotations.size() != count) {
        const size_t before = modifierRotations.size();
        // Starting rotations are read once, when an entry is first seen, and must be taken before
        // a modifier turns the object. Entries already stored are kept when the list grows.
        modifierRotations.resize(count, Matrix3::identity());
        for (size_t i = before; i < count; ++i)
            if (IObject* object = record->objectsWithModifier[i].object)
                modifierRotations[i] = worldMatrixOf(object).getUpper3x3();
    }
    for (size_t i = 0; i < count; ++i) {
        cBrevoldTrackHudLoader::tObject& object = record->objectsWithModifier[i];
        if (!object.object) continue;
        for (const cBrevoldTrackHudLoader::tModifier& modifier : object.modifiers) {
            float v = 0.0f;
            if (!environment->hasParameter(modifier.refValue.c_str()) ||
                !environment->readField(modifier.refValue.c_str(), &v, method)) {
                KLOG_WRN(MODULE_GAME, method, "There is no refValue with name <%s>!", modifier.refValue.c_str());
                continue;
            }
            if (strcasecmp(modifier.type.c_str(), "rotationZ") != 0) {
                KLOG_WRN(MODULE_GAME, method, "Unimplemented HUD object modifier: <%s>!", modifier.type.c_str());
                continue;
            }
            // The value v picks a point between min and max in degrees, and the factor turns
            // degrees into radians. With min 30, max 270 and v = 0.5 the result is -150 degrees.
            const float angle = -((modifier.max - modifier.min) * v + modifier.min) * 0.017453292f;
            if (ITransform* transform = object.object->getTransform())
                transform->setRotation(Matrix3::rotationZ(angle) * modifierRotations[i]);
        }
    }
}

// Labels need no work here: hideHud emptied their previous texts, so the next stepLabels draws
// them anew.
void cBrevoldTrackHudScript::showHud(cBrevoldTrackHudScriptNativeStruct* record)
{
    ILevel* level = record->level;
    if (!level) return;
    if (record->hudGroupId != 255) {
        const uint8_t group = uint8_t(record->hudGroupId);
        for (uint32_t i = 0; i < level->getNObjectInGroup(group); ++i)
            if (IObject* object = level->getObjectFromGroup(group, i)) level->showObject(object, 0);
    }
    forGroup(level, "air_lines", [](ILevel* l, IObject* o) { l->showObject(o, 0); });
}

void cBrevoldTrackHudScript::hideHud(cBrevoldTrackHudScriptNativeStruct* record)
{
    // The characters are released one label at a time, up to the shorter of the two lists. Visible
    // labels outside the HUD group are drawn again by the stepLabels call that follows in step.
    for (size_t i = 0; i < labelStates.size() && int32_t(i) < record->nLabel; ++i)
        if (record->labels) releaseLabel(record, uint32_t(i));
    ILevel* level = record->level;
    if (!level) return;
    if (record->hudGroupId != 255) {
        const uint8_t group = uint8_t(record->hudGroupId);
        for (uint32_t i = 0; i < level->getNObjectInGroup(group); ++i)
            if (IObject* object = level->getObjectFromGroup(group, i)) level->hideObject(object, 0);
    }
    for (const char* group : AWARD_GROUPS) forGroup(level, group, [](ILevel* l, IObject* o) { l->hideObject(o, 0); });
}

void cBrevoldTrackHudScript::stepAchievementFade(cBrevoldTrackHudScriptNativeStruct* record)
{
    // The background stays opaque until the last half second of the countdown and then fades: 0.25
    // s left gives an alpha of 0.5.
    const float a = std::min(clampFloat(record->achievementTextVisible, 0.0f, 0.5f) * 2.0f, 1.0f);
    if (record->achievementBackgroundObject) setAlpha(achievementFade, record->achievementBackgroundObject, a);
    if (!record->achievementIconObject) return;
    if (a != 0.0f) {
        setAlpha(nullptr, record->achievementIconObject, a);
        return;
    }
    if (IRenderComponent* render = renderOf(record->achievementIconObject))
        if (record->renderTarget) record->renderTarget->removeRenderComponent(render);
    // Once the icon has faded out it is taken out of the render target and its pointer dropped, so
    // this runs once per icon and a new one can be set later.
    record->achievementIconObject = nullptr;
}

// Puts a marker at the edge of the HUD for opponents outside the camera's picture. Entry 0 of
// carTransforms is the car that distances are measured from, and marker i belongs to entry i + 1.
void cBrevoldTrackHudScript::stepMarkers(cBrevoldTrackHudScriptNativeStruct* record)
{
    if (!record->activeCamera || !record->hudCamera) return;
    auto toMatrix = [](const float* m) {
        Matrix4 out = Matrix4::identity();
        if (m) std::memcpy(out.data(), m, sizeof(float) * 16);
        return out;
    };
    const float big = 3.4028235e38f;
    const Matrix4 view = toMatrix(record->activeCamera->getViewMatrix());
    const Matrix4 projection = toMatrix(record->activeCamera->getProjectionMatrix(big, big, big, big));
    const Matrix4 hudView = toMatrix(record->hudCamera->getViewMatrix());
    const Matrix4 hudProjection = toMatrix(record->hudCamera->getProjectionMatrix(big, big, big, big));
    // The view matrix is used as the camera's placement in the world, so the way from world to
    // clip space takes its inverse, while the way back out through the HUD camera multiplies by it
    // directly.
    const Matrix4 toClip = projection * inverse(view);
    const Matrix4 toHud = hudView * inverse(hudProjection);
    const Vector3 q(record->carTransforms[0][0], record->carTransforms[0][1], record->carTransforms[0][2]);
    for (int i = 0; i < 4; ++i) {
        IObject* marker = record->opponentMarkers[i];
        if (!marker) continue;
        const Vector3 p(record->carTransforms[i + 1][0], record->carTransforms[i + 1][1],
                        record->carTransforms[i + 1][2]);
        Vector4 c = toClip * Vector4(p, 1.0f);
        if (c.w != 0.0f) c = c * (1.0f / c.w);
        float alpha = 0.0f;
        Vector4 position(p, 1.0f);
        Matrix3 rotation = Matrix3::identity();
        // An opponent well inside the picture needs no marker: alpha stays 0. The limit of 0.9
        // matches the border on which the markers are placed.
        if (!(std::fabs(c.x) <= 0.9f && std::fabs(c.y) <= 0.9f && std::fabs(c.z) <= 1.0f)) {
            const Vector3 d = q - p;
            const float dist = length(d);
            const Vector3 n = normalizeApprox(d);
            const Matrix4 inverseRotation = inverse(Matrix4::fromRotation(view.getUpper3x3(), Vector3(0, 0, 0)));
            Vector4 rr = inverseRotation * Vector4(n, 0.0f);
            const float m = std::max(std::fabs(rr.x), std::fabs(rr.z));
            // Dividing by the larger component pushes the direction onto the border of a square,
            // so the marker sits at 0.9 on at least one axis.
            if (m > 0.0f) rr = rr * (1.0f / m);
            const Vector3 s(-0.9f * rr.x, -0.9f * rr.z, 0.99f);
            if (s.y < -0.3f) {
                // Markers show just below -0.3 and get fainter with distance until they vanish at
                // 80 units. At s.y = -0.9 and a distance of 40, e is 0.857 and dd 0.5, so inner is
                // 0.357 and alpha 0.872, halved to 0.436 further down.
                const float e = std::fabs(s.y + 0.3f) * 1.4285715f;
                const float dd = clampFloat(dist * 0.0125f, 0.0f, 1.0f);
                const float inner = 1.0f - e * (1.0f - dd * dd);
                alpha = 1.0f - inner * inner;
            }
            // The border point is in clip space and is taken back through the HUD camera, since
            // the marker is placed in HUD coordinates.
            position = toHud * Vector4(s, 1.0f);
            if (position.w != 0.0f) position = position * (1.0f / position.w);
            // The first axis runs from the border point back towards the centre, which turns the
            // marker according to where on the border it sits.
            const Vector3 a = normalizeApprox(s * -1.0f);
            const Vector3 b = normalizeApprox(cross(a, Vector3(0, 0, 1)));
            const Matrix3 l(a, b, Vector3(0, 0, 1));
            const Matrix3 scale(Vector3(0.005f, 0, 0), Vector3(0, 0.005f, 0), Vector3(0, 0, 0.005f));
            rotation = l * Matrix3::rotationY(1.9634954f) * Matrix3::rotationX(-1.5707964f) * scale;
        }
        alpha *= 0.5f;
        // A finished or hidden opponent is not pointed at.
        using tCar = cBrevoldTrackCarControlScriptNativeStruct::tStruct;
        if (const auto* car = static_cast<const tCar*>(record->carNativeStructs[i + 1]))
            if (car->finished || !car->visible) alpha = 0.0f;
        if (ITransform* t = marker->getTransform()) {
            t->setPosition(Vector4(position.x, position.y, position.z, 1.0f));
            t->setRotation(rotation);
        }
        setColor(marker, 1.0f, 1.0f, 1.0f, alpha);
    }
}

void cBrevoldTrackHudScript::step(IScriptEnvironment* environment)
{
    cBrevoldTrackHudScriptNativeStruct* r = getRecord(environment);
    // A disabled HUD does nothing at all here, whereas one that is merely not visible still runs
    // its timers below.
    if (!r || !r->hudEnabled) return;
    // Groups are shown or hidden on a change only, not in every frame.
    if (r->visible != r->lastVisible) {
        if (r->visible)
            showHud(r);
        else
            hideHud(r);
        r->lastVisible = r->visible;
    }
    const float dt = frameTime();
    const float e = motionFactor(r->nitroLevel, r->prevNitroLevel, &r->moveTimerWhenNitro, dt,
                                 r->hudMovingTimeWhenNitroOn, r->hudMovingTimeWhenNitroOff);
    if (flameObject && flameFade) {
        // At full nitro the flame fades in over one second, at none it fades out just as fast, and
        // in between it follows nitroLevel directly. The alpha kept in the fade record is the
        // running value.
        float a = flameFade->alpha;
        if (r->playerNitroLevel == 1.0f)
            a += dt;
        else if (r->playerNitroLevel == 0.0f)
            a -= dt;
        else
            a = r->nitroLevel;
        setAlpha(flameFade, flameObject, clampFloat(a, 0.0f, 1.0f));
        flameTimer += 24.0f * dt;
        // The animation runs at 24 steps per second through 16 steps of 128 / 2048 = 0.0625 each:
        // a timer of 5.3 gives 5 * 0.0625 = 0.3125.
        flameUv[0] = std::floor(flameTimer) * 128.0f * 0.00048828125f;
        while (flameTimer > 16.0f) flameTimer -= 16.0f;
    }
    // This must come after motionFactor, which compares the old level with the new one to notice a
    // jump.
    r->prevNitroLevel = r->nitroLevel;
    auto* render = kernelService<IRender>(ClassID::RENDER);
    float x = r->hudPosModifierWhenNitroX * e;
    if (render && render->getAspectRatio() > 1.6f) x += r->wideScreenDisplacementX;
    const float y = r->hudPosModifierWhenNitroY * e;
    const float s = r->hudScaleModifierWhenNitro * e * 0.5f + 1.0f;
    static const char* const suffixes[] = {"st", "nd", "rd", "th", "th"};
    // Written before stepLabels so that a label reading it shows the ending for the current place.
    // Any other first character leaves the old ending in place.
    if (r->playerPos[0] >= '1' && r->playerPos[0] <= '5')
        std::snprintf(r->positionPostfix, sizeof(r->positionPostfix), "%s", localised(suffixes[r->playerPos[0] - '1']));
    stepLabels(environment, dt);
    stepObjectsWithModifier(environment);
    if (r->hudCamera)
        if (ITransform* t = r->hudCamera->getTransform()) {
            // The camera's rotation is used to carry a scale along its diagonal. It is set before
            // stepMarkers, which reads this camera's matrices.
            const Vector3 k = cameraScale(x, y, s);
            t->setRotation(Matrix3(Vector3(k.x, 0, 0), Vector3(0, k.y, 0), Vector3(0, 0, k.z)));
        }
    stepMarkers(r);
    if (r->infoTextBackgroundObject) {
        // Without a message the ramp goes back to zero and rising, so the next message fades in
        // from the start.
        if (!r->infoText[0]) {
            r->infoTextVisible = 0.0f;
            r->incInfoTextVibility = 1;
        }
        setAlpha(infoFade, r->infoTextBackgroundObject, r->infoTextVisible);
    }
    // Runs after stepLabels, where "text_achi_02" counts achievementTextVisible down, so text and
    // background use the same value.
    stepAchievementFade(r);
}

void cBrevoldTrackHudScript::exit(IScriptEnvironment*)
{
    // From here on the query methods below answer 0, null or an empty text for any label index.
    labelStates.clear();
    modifierRotations.clear();
}

// Counts the models taken by a label over all character codes; an index out of range counts as
// none.
uint32_t cBrevoldTrackHudScript::getNInUse(uint32_t labelIndex) const
{
    if (labelIndex >= labelStates.size()) return 0;
    uint32_t n = 0;
    for (const auto& pool : labelStates[labelIndex]->pools)
        for (const tCharacterItem& item : pool) n += item.inUse;
    return n;
}

// The index runs over the whole pool, free items included, so the caller has to look at inUse. The
// pointer may become invalid when the pool grows.
const cBrevoldTrackHudScript::tCharacterItem* cBrevoldTrackHudScript::getItem(uint32_t labelIndex, uint8_t code,
                                                                              uint32_t index) const
{
    if (labelIndex >= labelStates.size()) return nullptr;
    const auto& pool = labelStates[labelIndex]->pools[code];
    return index < pool.size() ? &pool[index] : nullptr;
}

const char* cBrevoldTrackHudScript::getPreviousText(uint32_t labelIndex) const
{
    // Never null. The pointer leads into the live label state, so its content changes with the
    // next redraw and it must not be used after exit.
    return labelIndex < labelStates.size() ? labelStates[labelIndex]->previous : "";
}
