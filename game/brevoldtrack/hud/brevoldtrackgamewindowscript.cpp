/*
 * Runs the in-race windows as a script that works on one record per window. createEnvironment
 * makes a zeroed record and configure gives it buttons and labels; init then looks the labels up
 * and registers the input, so level, render target and HUD environment must be in the record by
 * then. Writing `visible` opens or closes a window: step compares it with lastVisible, acts on the
 * change, and while open turns keys and mouse into an active button and its callback. The mouse is
 * tested against hit areas measured once per opening. exit frees what configure and init
 * allocated.
 */
#include "game/brevoldtrack/hud/brevoldtrackgamewindowscript.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/config/configloader.h"
#include "base/config/lockit.h"
#include "base/resource/materialmanager.h"
#include "game/brevoldtrack/hud/brevoldtrackgamewindowscriptinputcomponent.h"
#include "game/brevoldtrack/hud/brevoldtrackhudscript.h"
#include "game/common/optionalfield.h"
#include "implementation/base/iconfigresource.h"
#include "implementation/base/icursor.h"
#include "implementation/base/ilevel.h"
#include "implementation/base/iloddata.h"
#include "implementation/base/imaterial.h"
#include "implementation/base/iobject.h"
#include "implementation/base/irendercomponent.h"
#include "implementation/kernel/iinput.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/keycodes.h"
#include "implementation/kernel/log.h"
#include "implementation/render/icamera.h"
#include "implementation/render/irendertarget.h"
#include "implementation/script/iscriptenvironment.h"
#include "implementation/sound/isound.h"
#include "platform/math/vectormath.h"

namespace {

using tWindow = cBrevoldTrackGameWindowScriptNativeStruct;

// Returns a malloc'd copy that freeTexts later frees. Null text becomes an empty string, so a null
// result means the allocation failed.
char* copyText(const char* text)
{
    const size_t n = text ? std::strlen(text) : 0;
    auto* copy = static_cast<char*>(std::malloc(n + 1));
    if (copy) {
        if (n) std::memcpy(copy, text, n);
        copy[n] = '\0';
    }
    return copy;
}

cBrevoldTrackHudScriptNativeStruct* hudOf(const tWindow* window)
{
    return window ? cBrevoldTrackHudScript::getRecord(window->hudEnvironment) : nullptr;
}

// Serves as the validity test for label indices: an index outside 0 to nLabel - 1, a missing HUD
// or missing labels gives null, so callers can pass a lookup's result on unchecked.
cBrevoldTrackHudLoader::tLabel* labelAt(cBrevoldTrackHudScriptNativeStruct* hud, int32_t index)
{
    return hud && hud->labels && index >= 0 && index < hud->nLabel ? &hud->labels[index] : nullptr;
}

// Leaves `color` as it was when the material manager or the material is missing. The material is
// held just long enough to copy its three diffuse parts.
void materialColor(const char* name, float* color)
{
    auto* materials = kernelService<cMaterialManager>(ClassID::MATERIAL_MANAGER);
    IMaterial* material = materials ? materials->getMaterial(name, LOD_KEY_DEFAULT) : nullptr;
    if (!material) return;
    color[0] = material->getDiffuseR();
    color[1] = material->getDiffuseG();
    color[2] = material->getDiffuseB();
    materials->releaseMaterial(material);
}

void setCursorShown(tWindow* window, bool shown)
{
    if (window->cursor) window->cursor->setCursorState(shown ? 1 : 0);
}

// Makes this window's component the active one, by the index that init got when registering it.
// The 0 is the same first argument's counterpart used at registering and unregistering.
void activateInput(tWindow* window)
{
    auto* input = kernelService<IInput>(ClassID::INPUT);
    if (input && window->inputComponent) input->setActiveInputComponent(0, uint8_t(window->inputComponentIndex));
}

// Closing comes before the callback, so a callback that writes `visible` again has the last word.
// The labels, group and cursor are not touched here: lastVisible still holds the open state, and
// the next step sees the difference and does the closing work. A button out of range, or one
// without a callback, still closes the window and plays the sound.
void choose(tWindow* window, int32_t button)
{
    window->visible = 0;
    if (button >= 0 && button < window->nButton && window->buttonCallbacks && window->buttonCallbacks[button])
        window->buttonCallbacks[button](window->buttonCallbacksParameter ? window->buttonCallbacksParameter[button]
                                                                         : nullptr);
    playUiSound("menube");
}

// `n` has to be the count the array was allocated with. The pointer is passed by reference and
// nulled, which makes a second call do nothing.
void freeTexts(char**& texts, int32_t n)
{
    if (!texts) return;
    for (int32_t i = 0; i < n; ++i) std::free(texts[i]);
    std::free(texts);
    texts = nullptr;
}

template <typename T>
void freeArray(T*& array)
{
    std::free(array);
    array = nullptr;
}

} // namespace

void playUiSound(const char* cue)
{
    if (auto* sound = kernelService<ISound>(ClassID::SOUND)) sound->playSound(cue);
}

// Subtracts the target's corner and divides by its size: with a target at x 100 and 800 wide, a
// mouse x of 500 gives u = 0.5. A mouse outside the target gives values below 0 or above 1. A zero
// size counts as 1 to avoid dividing by zero, and without a target the point comes back unchanged.
void mousePointOnTarget(IRenderTarget* target, float x, float y, float* u, float* v)
{
    const float width = target && target->getWidth() ? float(target->getWidth()) : 1.0f;
    const float height = target && target->getHeight() ? float(target->getHeight()) : 1.0f;
    const float left = target ? float(target->getX()) : 0.0f;
    const float top = target ? float(target->getY()) : 0.0f;
    *u = (x - left) / width;
    *v = (y - top) / height;
}

// Works on the target's list of render components, not on the objects, so a group can be drawn on
// one target without touching another. Objects without a render component are passed over.
void setGroupDrawn(ILevel* level, IRenderTarget* target, uint8_t group, bool drawn)
{
    if (!level || !target || group == ILevel::NO_GROUP) return;
    for (uint32_t i = 0; i < level->getNObjectInGroup(group); ++i) {
        IObject* object = level->getObjectFromGroup(group, i);
        auto* render =
            object ? dynamic_cast<IRenderComponent*>(object->getComponent(OBJECT_RENDER_COMPONENT)) : nullptr;
        if (!render) continue;
        if (drawn)
            target->addRenderComponent(render);
        else
            target->removeRenderComponent(render);
    }
}

void setGroupDrawn(ILevel* level, IRenderTarget* target, const char* group, bool drawn)
{
    if (level) setGroupDrawn(level, target, level->getActiveGroupIndex(group), drawn);
}

// Builds the text's rectangle around its centre in the HUD level, projects the four corners to the
// screen and turns each side into a line with its normal pointing outwards. The result fits the
// text and placement at the time of the call; a longer text or a moved label needs a new call. On
// false the output arrays are not written.
bool computeLabelHitArea(IScriptEnvironment* hudEnvironment, int32_t labelIndex, ICamera* camera, float normals[4][3],
                         float constants[4])
{
    cBrevoldTrackHudScriptNativeStruct* hud = cBrevoldTrackHudScript::getRecord(hudEnvironment);
    cBrevoldTrackHudLoader::tLabel* label = labelAt(hud, labelIndex);
    if (!label || !camera || label->characterSet >= hud->nCharacterSet) return false;
    cBrevoldTrackHudScript::tPlacement place;
    cBrevoldTrackHudScript::instancePlacement(hud->level, label->name.c_str(), place);
    char text[cBrevoldTrackHudScript::TEXT_SIZE];
    if (!cBrevoldTrackHudScript::labelText(hudEnvironment, *label, text)) return false;
    const cBrevoldTrackHudLoader::tCharacterSet& set = hud->characterSets[label->characterSet];
    // Half the width of the whole text, but the height comes from its first character alone. An
    // empty text or an unmeasured character counts as height 0, which leaves a flat area that
    // contains no point.
    const float h = cBrevoldTrackHudScript::textWidth(*label, set, text) / 2.0f;
    const float height = text[0] ? set.characterHeights[uint8_t(text[0])] : 0.0f;
    const float hh = (height == cBrevoldTrackHudLoader::UNMEASURED ? 0.0f : height) / 2.0f;
    const Vector4 r0(place.rows[0], 0.0f), r1(place.rows[1], 0.0f);
    Vector4 centre = place.position;
    // The placement marks the start of left-aligned text and the end of right-aligned text, so the
    // centre lies half a width further along the label's own x axis, or back along it. Other
    // alignments are taken as centred on the placement.
    if (label->align == cBrevoldTrackHudLoader::ALIGN_LEFT)
        centre = centre + r0 * h;
    else if (label->align == cBrevoldTrackHudLoader::ALIGN_RIGHT)
        centre = centre - r0 * h;
    const float big = 3.4028235e38f;
    // Identity stands in when the camera returns no matrix.
    Matrix4 view = Matrix4::identity(), projection = Matrix4::identity();
    if (const float* m = camera->getViewMatrix()) std::memcpy(view.data(), m, sizeof(float) * 16);
    if (const float* m = camera->getProjectionMatrix(big, big, big, big))
        std::memcpy(projection.data(), m, sizeof(float) * 16);
    // The camera's view matrix is inverted here, so it is used as the camera's placement in the
    // world rather than as a world-to-camera matrix.
    const Matrix4 toClip = projection * inverse(view);
    // The corners go round the rectangle in order: top left, top right, bottom right, bottom left.
    // The edge loop below depends on this order for its normals to point outwards.
    const float signs[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
    Vector3 corners[4];
    for (int k = 0; k < 4; ++k) {
        Vector4 corner = centre + r0 * (signs[k][0] * h) + r1 * (signs[k][1] * hh);
        // Makes the corner a point, so that the translation in the matrices applies to it.
        corner.w = 1.0f;
        const Vector4 c = toClip * corner;
        // Dividing by 2w and adding 0.5 maps -1..1 to 0..1, and the minus on y makes v run
        // downwards: y/w = 1 becomes v = 0, the top. A w of zero is replaced by 1 to avoid the
        // division.
        const float w2 = c.w != 0.0f ? 2.0f * c.w : 2.0f;
        corners[k] = Vector3(c.x / w2 + 0.5f, -c.y / w2 + 0.5f, 0.0f);
    }
    for (int k = 0; k < 4; ++k) {
        const Vector3 edge = corners[(k + 1) % 4] - corners[k];
        const float len = length(edge);
        const Vector3 direction = len > 0.0f ? edge * (1.0f / len) : Vector3(0, 0, 0);
        // The cross product with the z axis turns the edge's direction into its outward normal. A
        // top edge running right at v = 0.4 has direction (1, 0, 0), so its normal is (0, -1, 0)
        // and its constant -0.4. For a point at v = 0.5 the test gives -0.5 + 0.4 = -0.1, which is
        // negative and so inside. An edge of no length gets a zero normal and constant.
        const Vector3 normal = cross(direction, Vector3(0, 0, 1));
        normals[k][0] = normal.x;
        normals[k][1] = normal.y;
        normals[k][2] = normal.z;
        constants[k] = dot(normal, corners[k]);
    }
    return true;
}

// Describes the record's fields to the script system by name and type text, in the order in which
// the struct declares them. A field added, moved or retyped in the struct needs the same change
// here.
cBrevoldTrackGameWindowScriptNativeStructDescription::cBrevoldTrackGameWindowScriptNativeStructDescription()
{
#define WINDOW_MEMBER(field, type) NATIVE_STRUCT_MEMBER(cBrevoldTrackGameWindowScriptNativeStruct, field, type)
    WINDOW_MEMBER(groupIdx, "int32");
    WINDOW_MEMBER(buttonBoundingBoxesCalculated, "int32");
    WINDOW_MEMBER(nButton, "int32");
    WINDOW_MEMBER(buttonNames, "char**");
    WINDOW_MEMBER(buttonCallbacks, "void**");
    WINDOW_MEMBER(buttonCallbacksParameter, "void**");
    WINDOW_MEMBER(buttonLabelIndices, "int32*");
    WINDOW_MEMBER(borderPointDotNormal, "float**");
    WINDOW_MEMBER(borderNormals, "float**");
    WINDOW_MEMBER(activeButtonId, "int32");
    WINDOW_MEMBER(lastActiveButtonId, "int32");
    WINDOW_MEMBER(selectedColor, "float[3]");
    WINDOW_MEMBER(unSelectedColor, "float[3]");
    WINDOW_MEMBER(configResource, "IConfigResource*");
    WINDOW_MEMBER(nLabel, "int32");
    WINDOW_MEMBER(labelNames, "char**");
    WINDOW_MEMBER(labelIndices, "int32*");
    WINDOW_MEMBER(visible, "int32");
    WINDOW_MEMBER(lastVisible, "int32");
    WINDOW_MEMBER(inputComponent, "void*");
    WINDOW_MEMBER(inputComponentIndex, "int32");
    WINDOW_MEMBER(keyUp, "float");
    WINDOW_MEMBER(keyDown, "float");
    WINDOW_MEMBER(keyLeft, "float");
    WINDOW_MEMBER(keyRight, "float");
    WINDOW_MEMBER(keyReturn, "float");
    WINDOW_MEMBER(keyEsc, "float");
    WINDOW_MEMBER(mousePosX, "float");
    WINDOW_MEMBER(mousePosY, "float");
    WINDOW_MEMBER(mouseButton0, "float");
    WINDOW_MEMBER(lastMousePosX, "float");
    WINDOW_MEMBER(lastMousePosY, "float");
    WINDOW_MEMBER(lastMouseButton0, "float");
    WINDOW_MEMBER(hudEnvironment, "IScriptEnvironment*");
    WINDOW_MEMBER(renderTarget, "IRenderTarget*");
    WINDOW_MEMBER(camera, "ICamera*");
    WINDOW_MEMBER(restartDisabled, "int32");
    WINDOW_MEMBER(restartRaceQuestion, "int32");
    WINDOW_MEMBER(hostLeftTheGameQuestion, "int32");
    WINDOW_MEMBER(clientsLeftTheGameQuestion, "int32");
    WINDOW_MEMBER(escActiveButtonId, "int32");
    WINDOW_MEMBER(tutorialRaceQuestion, "int32");
    WINDOW_MEMBER(cursor, "ICursor*");
    WINDOW_MEMBER(level, "ILevel*");
#undef WINDOW_MEMBER
    // Takes the struct's full size, to cover bytes the compiler may add after the last member.
    addTailPadding(sizeof(cBrevoldTrackGameWindowScriptNativeStruct));
}

// Returns null when the environment has no such record, which the callers test for.
cBrevoldTrackGameWindowScriptNativeStruct* cBrevoldTrackGameWindowScript::getRecord(IScriptEnvironment* environment)
{
    return optionalField<tWindow>(environment, RECORD_NAME);
}

// The record is cleared because nothing else gives its fields a first value. Zero makes `visible`
// equal lastVisible, so a new window starts closed and the first step does no opening work. In
// groupIdx, however, zero is a real group: a window without one has to be given 255.
IScriptEnvironment* cBrevoldTrackGameWindowScript::createEnvironment()
{
    auto* environment = createKernelObject<IScriptEnvironment>(ClassID::SCRIPT_ENVIRONMENT);
    if (!KCHECK(MODULE_GAME, "cBrevoldTrackGameWindowScript::createEnvironment", environment != NULL)) return nullptr;
    environment->addParameter(SCRIPT_PARAMETER_NATIVE_STRUCT, RECORD_NAME);
    if (tWindow* window = getRecord(environment)) std::memset(static_cast<void*>(window), 0, sizeof(*window));
    return environment;
}

// Has to run before init, which sizes its arrays by nButton and finds the labels by these names.
// It expects a new record, as the array pointers are overwritten without being freed. Both name
// arrays must hold as many entries as their counts say; `callbacks` may be null, and every button
// gets the same `parameter`.
void cBrevoldTrackGameWindowScript::configure(tWindow* window, const char* const* buttonNames,
                                              const tGameWindowCallback* callbacks, void* parameter, int32_t nButton,
                                              const char* const* labelNames, int32_t nLabel)
{
    if (!window) return;
    window->nButton = nButton;
    window->buttonNames = static_cast<char**>(std::calloc(size_t(nButton), sizeof(char*)));
    window->buttonCallbacks =
        static_cast<tGameWindowCallback*>(std::calloc(size_t(nButton), sizeof(tGameWindowCallback)));
    window->buttonCallbacksParameter = static_cast<void**>(std::calloc(size_t(nButton), sizeof(void*)));
    for (int32_t i = 0; i < nButton; ++i) {
        if (window->buttonNames) window->buttonNames[i] = copyText(buttonNames[i]);
        if (window->buttonCallbacks) window->buttonCallbacks[i] = callbacks ? callbacks[i] : nullptr;
        if (window->buttonCallbacksParameter) window->buttonCallbacksParameter[i] = parameter;
    }
    window->nLabel = nLabel;
    window->labelNames = nLabel ? static_cast<char**>(std::calloc(size_t(nLabel), sizeof(char*))) : nullptr;
    for (int32_t i = 0; i < nLabel && window->labelNames; ++i) window->labelNames[i] = copyText(labelNames[i]);
}

// Names are matched by substring, so numbered variants such as "pause_quit.001" count too. Unless
// restartDisabled is set, no button is skipped.
bool cBrevoldTrackGameWindowScript::isSkipped(const tWindow* window, int32_t button)
{
    if (!window->restartDisabled || !window->buttonNames || button < 0 || button >= window->nButton) return false;
    const char* name = window->buttonNames[button];
    return name && (std::strstr(name, "pause_quit") || std::strstr(name, "rest_rest"));
}

void cBrevoldTrackGameWindowScript::init(IScriptEnvironment* environment)
{
    static const char* method = "cBrevoldTrackGameWindowScript::init";
    tWindow* window = getRecord(environment);
    if (!KCHECK(MODULE_GAME, method, window != NULL)) return;
    if (auto* loader = kernelService<cConfigLoader>(ClassID::CONFIG_LOADER)) {
        window->configResource = loader->load(CONFIG_FILE);
        if (window->configResource) {
            window->configResource->setBase(environment);
            window->configResource->load();
        }
    }
    auto* component = new cBrevoldTrackGameWindowScriptInputComponent();
    const struct {
        uint16_t code;
        float* field;
    } bindings[] = {{KEY_UPARROW, &window->keyUp},
                    {457, &window->keyUp},
                    {KEY_DOWNARROW, &window->keyDown},
                    {455, &window->keyDown},
                    {KEY_LEFTARROW, &window->keyLeft},
                    {454, &window->keyLeft},
                    {KEY_RIGHTARROW, &window->keyRight},
                    {456, &window->keyRight},
                    {463, &window->keyReturn},
                    {KEY_RETURN, &window->keyReturn},
                    {464, &window->keyEsc},
                    {KEY_ESCAPE, &window->keyEsc},
                    {KeyCode::MOUSE_X, &window->mousePosX},
                    {KeyCode::MOUSE_Y, &window->mousePosY},
                    {KeyCode::MOUSE_LEFT, &window->mouseButton0}};
    // The component is given the addresses of fields in the record, so the record must stay where
    // it is until exit has removed the component. Several codes share one field, which lets step
    // treat them as the same key.
    for (const auto& b : bindings) component->setKeyCallback(b.code, b.field);
    window->inputComponent = component;
    if (auto* input = kernelService<IInput>(ClassID::INPUT))
        window->inputComponentIndex = input->registerInputComponent(component, 0);
    window->activeButtonId = 0;
    // No button has been highlighted yet. With 0 here, setActiveButton would see no change for
    // button 0 and leave it in the unselected colour at the first opening.
    window->lastActiveButtonId = -1;
    KASSERT(MODULE_GAME, method, window->renderTarget != NULL);
    // 255 means the window has no group. The group is taken off the target because the window
    // starts closed; step puts it back on opening.
    if (window->groupIdx != 255) setGroupDrawn(window->level, window->renderTarget, uint8_t(window->groupIdx), false);
    materialColor("custom/characterset_DEX_LAR_orange", window->selectedColor);
    materialColor("custom/characterset_DEX_LAR", window->unSelectedColor);

    cBrevoldTrackHudScriptNativeStruct* hud = hudOf(window);
    // At least one element is asked for, since calloc of zero elements may return null and step
    // takes a null buttonLabelIndices as a reason to stop.
    window->buttonLabelIndices =
        static_cast<int32_t*>(std::calloc(size_t(std::max(window->nButton, 1)), sizeof(int32_t)));
    window->borderPointDotNormal =
        static_cast<float**>(std::calloc(size_t(std::max(window->nButton, 1)), sizeof(float*)));
    window->borderNormals = static_cast<float**>(std::calloc(size_t(std::max(window->nButton, 1)), sizeof(float*)));
    // Each button gets room for four edge constants and four normals of three floats, the sizes
    // computeLabelHitArea fills. They start at zero, and a zero area contains no point. The labels
    // are hidden until step opens the window.
    for (int32_t i = 0; i < window->nButton && window->buttonLabelIndices; ++i) {
        const char* name = window->buttonNames ? window->buttonNames[i] : nullptr;
        window->buttonLabelIndices[i] = cBrevoldTrackHudScript::findLabel(hud, name);
        if (window->borderPointDotNormal)
            window->borderPointDotNormal[i] = static_cast<float*>(std::calloc(4, sizeof(float)));
        if (window->borderNormals) window->borderNormals[i] = static_cast<float*>(std::calloc(12, sizeof(float)));
        if (cBrevoldTrackHudLoader::tLabel* label = labelAt(hud, window->buttonLabelIndices[i])) label->visible = 0;
    }
    window->labelIndices =
        window->nLabel ? static_cast<int32_t*>(std::calloc(size_t(window->nLabel), sizeof(int32_t))) : nullptr;
    for (int32_t i = 0; i < window->nLabel && window->labelIndices; ++i) {
        window->labelIndices[i] =
            cBrevoldTrackHudScript::findLabel(hud, window->labelNames ? window->labelNames[i] : nullptr);
        if (cBrevoldTrackHudLoader::tLabel* label = labelAt(hud, window->labelIndices[i])) label->visible = 0;
    }
}

// Moves the highlight from lastActiveButtonId to activeButtonId, so callers set activeButtonId
// first. If both are equal nothing happens, not even the sound: with a single button, an arrow key
// comes back to the same index and stays silent. A negative index leaves the old highlight in
// place.
void cBrevoldTrackGameWindowScript::setActiveButton(tWindow* window)
{
    static const char* method = "cBrevoldTrackGameWindowScript::setActiveButton";
    if (!KCHECK(MODULE_GAME, method, window->activeButtonId < window->nButton)) return;
    if (window->activeButtonId < 0 || window->activeButtonId == window->lastActiveButtonId) return;
    cBrevoldTrackHudScriptNativeStruct* hud = hudOf(window);
    if (window->buttonLabelIndices) {
        if (window->lastActiveButtonId >= 0 && window->lastActiveButtonId < window->nButton)
            if (auto* previous = labelAt(hud, window->buttonLabelIndices[window->lastActiveButtonId])) {
                std::memcpy(previous->color, window->unSelectedColor, sizeof(previous->color));
                previous->dirty = 1;
            }
        if (auto* current = labelAt(hud, window->buttonLabelIndices[window->activeButtonId])) {
            std::memcpy(current->color, window->selectedColor, sizeof(current->color));
            current->dirty = 1;
            if (globalLog)
                globalLog->trigger(MODULE_GAME, method, __FILE__, __LINE__, "Game window activeButton: %s",
                                   current->name.c_str());
        }
    }
    // During an opening step has not yet updated lastVisible, so the two differ and the first
    // highlight is silent. Later moves in the open window find them equal and play the sound.
    if (window->lastVisible == window->visible) playUiSound("menustep");
    window->lastActiveButtonId = window->activeButtonId;
}

// Expects the labels to have their final texts, so step calls it after the opening work, when the
// mouse first moves or clicks.
void cBrevoldTrackGameWindowScript::calculatePagePointBoundingBoxes(tWindow* window)
{
    if (!KCHECK(MODULE_GAME, "cBrevoldTrackGameWindowScript::calculatePagePointBoundingBoxes", window->camera != NULL))
        return;
    cBrevoldTrackHudScriptNativeStruct* hud = hudOf(window);
    for (int32_t i = 0; i < window->nButton && window->buttonLabelIndices; ++i) {
        float normals[4][3], constants[4];
        // The areas are measured once per opening, so the text of a button must not be one read
        // from an environment, which could change its width meanwhile.
        if (const cBrevoldTrackHudLoader::tLabel* label = labelAt(hud, window->buttonLabelIndices[i]))
            KASSERT(MODULE_GAME, "cBrevoldTrackGameWindowScript::calculatePagePointBoundingBoxes",
                    label->refValueFromEnvironment == false);
        // A button that cannot be measured keeps the area it had, all zero if it never had one.
        if (!computeLabelHitArea(window->hudEnvironment, window->buttonLabelIndices[i], window->camera, normals,
                                 constants))
            continue;
        if (window->borderNormals && window->borderNormals[i])
            std::memcpy(window->borderNormals[i], normals, sizeof(normals));
        if (window->borderPointDotNormal && window->borderPointDotNormal[i])
            std::memcpy(window->borderPointDotNormal[i], constants, sizeof(constants));
    }
    // Set even if some buttons failed, so they are not tried again before the next opening.
    // Without a camera the method returns earlier and the next mouse event tries again.
    window->buttonBoundingBoxesCalculated = 1;
}

bool isInsideHitArea(const float* normals, const float* constants, float u, float v)
{
    if (!normals || !constants) return false;
    bool any = false;
    for (int k = 0; k < 4; ++k) {
        if (normals[3 * k] != 0.0f || normals[3 * k + 1] != 0.0f) any = true;
        // One line with the point on or beyond it is enough to reject. The comparison includes
        // zero, so a point exactly on an edge is outside, as is any point for an edge with a zero
        // normal.
        if (normals[3 * k] * u + normals[3 * k + 1] * v - constants[k] >= 0.0f) return false;
    }
    // An area never computed (all zero) contains no point.
    return any;
}

bool cBrevoldTrackGameWindowScript::isInside(const tWindow* window, int32_t button, float u, float v)
{
    if (button < 0 || button >= window->nButton || !window->borderNormals || !window->borderPointDotNormal)
        return false;
    return isInsideHitArea(window->borderNormals[button], window->borderPointDotNormal[button], u, v);
}

// First handles a change of `visible`, then the keys, then the mouse. The order matters: a key
// press may close the window, and the mouse must then not choose a second button in the same step.
void cBrevoldTrackGameWindowScript::step(IScriptEnvironment* environment)
{
    tWindow* window = getRecord(environment);
    if (!window) return;
    cBrevoldTrackHudScriptNativeStruct* hud = hudOf(window);
    if (window->visible != window->lastVisible) {
        const bool open = window->visible != 0;
        if (window->groupIdx != 255)
            setGroupDrawn(window->level, window->renderTarget, uint8_t(window->groupIdx), open);
        // With restartDisabled the label named exactly "pause_quit" is not shown. This is narrower
        // than isSkipped: a button with "rest_rest" in its name is still drawn, though arrow keys
        // and mouse pass over it.
        for (int32_t i = 0; i < window->nButton && window->buttonLabelIndices; ++i)
            if (auto* label = labelAt(hud, window->buttonLabelIndices[i]))
                label->visible = uint8_t(open && !(window->restartDisabled && label->name == "pause_quit"));
        if (window->restartDisabled && window->level)
            if (IObject* frame = window->level->getInstanceByName("back_pause.022"))
                window->level->hideObject(frame, 0);
        for (int32_t i = 0; i < window->nLabel && window->labelIndices; ++i) {
            cBrevoldTrackHudLoader::tLabel* label = labelAt(hud, window->labelIndices[i]);
            if (!label) continue;
            // The tutorial question goes before the restart question, and asking to quit is the
            // default. When the host or the clients have left, this line is emptied and the two
            // numbered lines below carry the message instead.
            if (label->name == "yesno_question") {
                if (window->tutorialRaceQuestion)
                    label->value = "DoYouWantToFinishTheTutorials?";
                else if (window->restartRaceQuestion)
                    label->value = "Are_you_sure_you_want_to_restart?";
                else if (window->hostLeftTheGameQuestion || window->clientsLeftTheGameQuestion)
                    label->value.clear();
                else
                    label->value = "Are_you_sure_you_want_to_quit?";
            } else if (label->name == "yesno_question.001" || label->name == "yesno_question.002") {
                const bool second = label->name == "yesno_question.002";
                if (window->hostLeftTheGameQuestion)
                    label->value = second ? "host_left_game_message_line2" : "host_left_game_message_line1";
                else if (window->clientsLeftTheGameQuestion)
                    label->value = second ? "all_clients_left_the_game_line2" : "all_clients_left_the_game_line1";
                else
                    label->value.clear();
            }
            label->visible = uint8_t(open);
            label->dirty = 1;
        }
        if (open) {
            // Texts may differ from the last opening, so the areas are measured afresh when the
            // mouse next needs them.
            window->buttonBoundingBoxesCalculated = 0;
            if (auto* input = kernelService<IInput>(ClassID::INPUT)) input->releaseMouse();
            // Key values left from before the opening are cleared just after, so that an old press
            // does not move the highlight or choose a button.
            activateInput(window);
            window->keyUp = window->keyDown = window->keyLeft = window->keyRight = window->keyReturn = window->keyEsc =
                0;
            window->mousePosX = window->mousePosY = 0.0f;
            // A button already held when the window opens does not click.
            window->mouseButton0 = window->lastMouseButton0 = 1.0f;
            // activeButtonId is kept between openings, so the window opens on the button last
            // active unless its owner has set another.
            setActiveButton(window);
            setCursorShown(window, true);
        } else {
            setCursorShown(window, false);
            // The question flags last for one opening; whoever opens the window sets the one
            // needed again, or gets the quit question.
            window->restartRaceQuestion = window->hostLeftTheGameQuestion = 0;
            window->clientsLeftTheGameQuestion = window->tutorialRaceQuestion = 0;
        }
        window->lastVisible = window->visible;
    }
    // The first button's label stands for the whole window: if it was not found, keys and mouse
    // are ignored.
    if (!window->visible || !window->buttonLabelIndices || window->nButton <= 0 ||
        !labelAt(hud, window->buttonLabelIndices[0]))
        return;

    // Repeated in every step while open, because another window that closes hides the cursor, and
    // the two may share it.
    setCursorShown(window, true);
    const int32_t n = window->nButton;
    if (window->keyLeft != 0.0f || window->keyUp != 0.0f) {
        // Limits the search to n moves, so it ends even if every button is skipped. With three
        // buttons, going back from 0 gives 2, and if 2 is skipped, 1.
        int32_t guard = n;
        do window->activeButtonId = window->activeButtonId <= 0 ? n - 1 : window->activeButtonId - 1;
        while (isSkipped(window, window->activeButtonId) && --guard > 0);
        setActiveButton(window);
    }
    if (window->keyRight != 0.0f || window->keyDown != 0.0f) {
        // The same limit going forwards, where the remainder wraps the index: with three buttons,
        // 2 is followed by 0.
        int32_t guard = n;
        do window->activeButtonId = (window->activeButtonId + 1) % n;
        while (isSkipped(window, window->activeButtonId) && --guard > 0);
        setActiveButton(window);
    }
    if (window->keyReturn != 0.0f) {
        // Cleared before the callback runs, so one press chooses once even if the callback opens
        // the window again.
        window->keyReturn = 0.0f;
        choose(window, window->activeButtonId);
    } else if (window->keyEsc != 0.0f) {
        // Escape acts as a press of the button the owner named for it. The label is not recoloured
        // now; setActiveButton does that at the next opening, as lastActiveButtonId still names
        // the old button.
        window->activeButtonId = window->escActiveButtonId;
        window->keyEsc = 0.0f;
        choose(window, window->activeButtonId);
    }
    window->keyUp = window->keyDown = window->keyLeft = window->keyRight = 0.0f;
    // A key has just closed the window, so the mouse is left alone.
    if (!window->visible) return;

    float u = 0.0f, v = 0.0f;
    mousePointOnTarget(window->renderTarget, window->mousePosX, window->mousePosY, &u, &v);
    // The button under the mouse is looked up just when the mouse has moved. Otherwise a resting
    // mouse would take the highlight back from the arrow keys in every step.
    if (window->mousePosX != window->lastMousePosX || window->mousePosY != window->lastMousePosY) {
        if (!window->buttonBoundingBoxesCalculated) calculatePagePointBoundingBoxes(window);
        window->lastMousePosX = window->mousePosX;
        window->lastMousePosY = window->mousePosY;
        for (int32_t i = 0; i < n; ++i)
            if (!isSkipped(window, i) && isInside(window, i, u, v)) {
                window->activeButtonId = i;
                setActiveButton(window);
                // Where areas overlap, the button with the lowest index wins. If none is hit, the
                // highlight stays where it was.
                break;
            }
    }
    // A click is the step in which the value turns from zero to nonzero. Opening sets both values
    // to 1, so a button held from before must be released first: readings of 1, 0, 1 click at the
    // third. The point must also lie in the active button's area, so clicking beside the buttons
    // does nothing.
    if (window->mouseButton0 != 0.0f && window->lastMouseButton0 == 0.0f) {
        if (!window->buttonBoundingBoxesCalculated) calculatePagePointBoundingBoxes(window);
        if (!isSkipped(window, window->activeButtonId) && isInside(window, window->activeButtonId, u, v))
            choose(window, window->activeButtonId);
    }
    window->lastMouseButton0 = window->mouseButton0;
}

// Frees what the window owns and nulls those pointers. The HUD environment, render target, camera,
// cursor and level belong to others and are left alone.
void cBrevoldTrackGameWindowScript::exit(IScriptEnvironment* environment)
{
    tWindow* window = getRecord(environment);
    if (!window) return;
    releaseKernelObject(window->configResource);
    window->configResource = nullptr;
    if (auto* component = static_cast<cBrevoldTrackGameWindowScriptInputComponent*>(window->inputComponent)) {
        // Unregistered before it is deleted, so the input service is not left with a pointer to a
        // freed component.
        if (auto* input = kernelService<IInput>(ClassID::INPUT)) input->unregisterInputComponent(component, 0);
        delete component;
        window->inputComponent = nullptr;
    }
    // The inner arrays go first, while the outer ones that hold their addresses still exist.
    for (int32_t i = 0; i < window->nButton; ++i) {
        if (window->borderPointDotNormal) std::free(window->borderPointDotNormal[i]);
        if (window->borderNormals) std::free(window->borderNormals[i]);
    }
    freeArray(window->borderPointDotNormal);
    freeArray(window->borderNormals);
    freeArray(window->buttonLabelIndices);
    freeArray(window->labelIndices);
    freeTexts(window->buttonNames, window->nButton);
    freeTexts(window->labelNames, window->nLabel);
    freeArray(window->buttonCallbacks);
    freeArray(window->buttonCallbacksParameter);
}
