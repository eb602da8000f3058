/*
 * Lays the entries out as bars, draws them as lines and turns mouse events into panning, zooming
 * and picking. Events arrive as text: cProfilerToolScript looks up the timeline in its
 * environment, and the timeline's callFunction parses the text and calls the matching handler.
 * bars holds one bar per entry in the same order, so an index from pickProfilerBar also selects
 * the entry and its colour. The entries and the camera are borrowed and must outlive the timeline.
 */
#include "application/profilertool/profilertoolscript.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "application/editor/editorcamera.h"
#include "base/resource/materialmanager.h"
#include "implementation/base/igeometry.h"
#include "implementation/base/iloddata.h"
#include "implementation/base/iobject.h"
#include "implementation/base/irendercomponent.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/render/irender.h"
#include "implementation/render/irendertarget.h"
#include "implementation/script/iscriptenvironment.h"

namespace {

constexpr float ROW_HEIGHT = 10.0f;
// Less than half of ROW_HEIGHT, so the reaches of neighbouring rows do not overlap: rows 10 apart
// leave a gap of 2 between them.
constexpr float PICK_REACH = 4.0f;
constexpr float TICK = 2.0f;
constexpr float ZOOM_PER_PIXEL = 0.005f;
// These are bits of one mask, so several buttons can be down at once.
constexpr uint8_t BUTTON_PAN = 1;
constexpr uint8_t BUTTON_PICK = 2;
constexpr uint8_t BUTTON_ZOOM = 4;

// One material per line colour: red, green, blue, yellow, cyan, magenta, and
// white for the borders.
const char* const LINE_MATERIALS[cProfilerTimeline::NUM_LINE_COLORS] = {
    "profiler/line_red",  "profiler/line_green",   "profiler/line_blue", "profiler/line_yellow",
    "profiler/line_cyan", "profiler/line_magenta", "profiler/line_white"};

Vector4 point(float x, float y)
{
    return Vector4(x, y, 0.0f, 0.0f);
}

} // namespace

// Needs entries sorted by start. With width 1000, the entries 0+100, 10+20 and 30+10
// (start+duration) scale by 10. The first takes row 0; the second starts inside it and goes to row
// 1; the third starts just as the second ends and stays in row 1, since row 0 is busy until 100.
// Their bars run 0-1000, 100-300 and 300-400.
void layoutProfilerBars(const cProfilerTool::tProfilerEntry* entries, uint32_t nEntries, float width, float height,
                        std::vector<tProfilerBar>& bars)
{
    bars.clear();
    if (!entries || nEntries == 0) return;
    const uint64_t first = entries[0].start;
    // The latest end, not the last entry's: an outer measurement that began
    // earlier outlasts the inner ones after it and must stay inside the borders.
    uint64_t end = first;
    for (uint32_t i = 0; i < nEntries; ++i) end = std::max(end, entries[i].start + entries[i].duration);
    // When all entries share one start and last no time, the factor 1 avoids a division by zero.
    const double scale = end > first ? double(width) / double(end - first) : 1.0;

    uint64_t rowEnd[cProfilerTimeline::ROWS] = {};
    uint32_t row = 0;
    bars.reserve(nEntries);
    for (uint32_t i = 0; i < nEntries; ++i) {
        const cProfilerTool::tProfilerEntry& e = entries[i];
        // A row is busy only while a start lies strictly before its end.
        if (e.start < rowEnd[row]) {
            // Nesting deeper than ROWS shares the last row instead of running past rowEnd.
            row = std::min(row + 1, cProfilerTimeline::ROWS - 1);
        } else {
            while (row > 0 && !(e.start < rowEnd[row - 1])) --row;
        }
        rowEnd[row] = std::max(rowEnd[row], e.start + e.duration);
        const float y = height - ROW_HEIGHT * float(row + 1);
        bars.push_back(
            {float(scale * double(e.start - first)), float(scale * double(e.start + e.duration - first)), y});
    }
}

// Returns the first bar hit, so where bars share a row and touch, the earlier entry wins. -1 means
// that none was hit.
int32_t pickProfilerBar(const std::vector<tProfilerBar>& bars, float x, float y)
{
    for (size_t i = 0; i < bars.size(); ++i) {
        const tProfilerBar& b = bars[i];
        if (b.x1 <= x && x <= b.x2 && b.y - PICK_REACH <= y && y <= b.y + PICK_REACH) return int32_t(i);
    }
    return -1;
}

// A null pointer forces the count to 0, so the range check in showEntry rejects every index.
cProfilerTimeline::cProfilerTimeline(const cProfilerTool::tProfilerEntry* e, uint32_t n, cEditorCamera* c, uint16_t w,
                                     uint16_t h)
    : entries(e), nEntries(e ? n : 0), camera(c), width(w), height(h)
{
    layoutProfilerBars(entries, nEntries, float(width), float(height), bars);
}

cProfilerTimeline::~cProfilerTimeline()
{
    releaseTexts();
    releaseLines();
}

// Makes one object per colour that holds all the bars of that colour. It releases an earlier set
// first, so it may be called again.
bool cProfilerTimeline::createLines(IRenderTarget* target)
{
    static const char* method = "cProfilerTimeline::createLines";
    releaseLines();
    renderTarget = target;
    auto* materials = kernelService<cMaterialManager>(ClassID::MATERIAL_MANAGER);
    bool made = false;
    for (uint32_t k = 0; k < NUM_LINE_COLORS; ++k) {
        // Each creation depends on the one before it, so testing render alone tells whether all
        // four exist.
        auto* geometry = createKernelObject<ILineGeometry>(ClassID::LINE_GEOMETRY);
        auto* object = geometry ? createKernelObject<IObject>(ClassID::OBJECT) : nullptr;
        auto* lod = object ? createKernelObject<ILodData>(ClassID::LOD_DATA) : nullptr;
        auto* render = lod ? createKernelObject<IRenderComponent>(ClassID::RENDER_COMPONENT) : nullptr;
        if (!render) {
            KLOG_ERR(MODULE_APPLICATION, method, "Cannot make the timeline line %u", unsigned(k));
            releaseKernelObject(lod);
            releaseKernelObject(object);
            releaseKernelObject(geometry);
            // A colour that failed keeps its null slots, and buildLines leaves out the bars that
            // would use it.
            continue;
        }
        geometry->setLineWidth(LINE_WIDTH);
        geometry->setLineNormal(Vector4(0.0f, 0.0f, 1.0f, 0.0f));
        IMaterial* material = materials ? materials->getMaterial(LINE_MATERIALS[k], LOD_KEY_DEFAULT) : nullptr;
        lod->setLevel(LOD_KEY_DEFAULT, geometry, material);
        render->setLodData(lod);
        object->setComponent(OBJECT_RENDER_COMPONENT, render);
        if (target) target->addRenderComponent(render);
        objects[k] = object;
        geometries[k] = geometry;
        made = true;
    }
    buildLines();
    return made;
}

void cProfilerTimeline::releaseLines()
{
    auto* materials = kernelService<cMaterialManager>(ClassID::MATERIAL_MANAGER);
    auto* renderer = kernelService<IRender>(ClassID::RENDER);
    for (uint32_t k = 0; k < NUM_LINE_COLORS; ++k) {
        IObject* object = objects[k];
        if (!object) continue;
        // The render component, its LOD data and the material are reached only through the object,
        // so they are looked up before anything is released.
        auto* render = static_cast<IRenderComponent*>(object->getComponent(OBJECT_RENDER_COMPONENT));
        ILodData* lod = render ? render->getLodData() : nullptr;
        IMaterial* material = lod ? lod->getMaterial(LOD_KEY_DEFAULT) : nullptr;
        if (render && renderTarget) renderTarget->removeRenderComponent(render);
        releaseKernelObject(object); // with its render component
        releaseKernelObject(lod);
        if (material && materials) materials->releaseMaterial(material);
        // The renderer has to drop its binding while the geometry still exists.
        if (renderer && geometries[k]) renderer->unbindGeometry(geometries[k]);
        releaseKernelObject(geometries[k]);
        objects[k] = nullptr;
        geometries[k] = nullptr;
    }
    renderTarget = nullptr;
}

// Redraws everything from bars and starts by clearing, so repeated calls do not pile up lines.
void cProfilerTimeline::buildLines()
{
    for (ILineGeometry* g : geometries)
        if (g) g->clear();
    if (ILineGeometry* border = geometries[BORDER_COLOR]) {
        const float w = float(width), h = float(height);
        border->addLine(point(-1.0f, h - 5.0f), point(-1.0f, h - 55.0f));
        border->addLine(point(w + 1.0f, h - 5.0f), point(w + 1.0f, h - 55.0f));
    }
    for (size_t i = 0; i < bars.size(); ++i) {
        // Bars cycle through the colours before the last one, which is white and kept for the
        // borders.
        ILineGeometry* g = geometries[i % (NUM_LINE_COLORS - 1)];
        if (!g) continue;
        const tProfilerBar& b = bars[i];
        g->addLine(point(b.x1, b.y), point(b.x2, b.y));
        // The end ticks keep an entry of zero duration visible: its bar has no length, but the
        // ticks are 4 units high.
        g->addLine(point(b.x1, b.y - TICK), point(b.x1, b.y + TICK));
        g->addLine(point(b.x2, b.y - TICK), point(b.x2, b.y + TICK));
    }
}

int32_t cProfilerTimeline::pickAt(float x, float y) const
{
    // Bars are stored in plane coordinates, so the mouse position is converted first; picking then
    // works at any pan and zoom.
    const Vector3 p = camera ? camera->viewToPlane(x, y) : Vector3(x, y, 0.0f);
    return pickProfilerBar(bars, p.x, p.y);
}

void cProfilerTimeline::onMouseOver(float x, float y)
{
    hovered = pickAt(x, y);
    showEntry(0, hovered);
}

// With pan (1) held and pick (2) added, buttons is 3 and the previous state 1, so pressed is 2:
// the entry is picked and the pan keeps its starting point.
void cProfilerTimeline::onMouseClick(float x, float y, uint8_t buttons)
{
    // Only a button that was not already down starts anything.
    const uint8_t pressed = uint8_t(buttons & ~prevMouseButtonState);
    if (pressed & BUTTON_PAN) {
        mode = MODE_PAN;
        actionStartX = x;
        actionStartY = y;
        // Remembers the camera's position at the press; onMouseMove measures the whole drag from
        // here.
        if (camera) {
            prevX = camera->getPosition().x;
            prevY = camera->getPosition().y;
        }
    }
    if (pressed & BUTTON_PICK) {
        picked = pickAt(x, y);
        showEntry(1, picked);
        if (picked >= 0) {
            const cProfilerTool::tProfilerEntry& e = entries[picked];
            KLOG_MSG(MODULE_APPLICATION, "cProfilerTimeline::onMouseClick", "%s %s start %llu duration %llu", e.module,
                     e.function, (unsigned long long)e.start, (unsigned long long)e.duration);
        }
    }
    if (pressed & BUTTON_ZOOM) {
        mode = MODE_ZOOM;
        actionStartX = x;
        actionStartY = y;
        prevZoom = camera ? camera->getZoom() : 1.0f;
    }
    prevMouseButtonState = buttons;
}

void cProfilerTimeline::onMouseMove(float x, float y, uint8_t buttons)
{
    if (!camera) return;
    if (mode == MODE_PAN && (buttons & BUTTON_PAN)) {
        const float zoom = camera->getZoom();
        // Computed from the start of the drag, not from the last move, so rounding does not add
        // up. Dividing by the zoom turns pixels into plane units: at zoom 2, a drag of 100 to the
        // right shifts the camera by -50.
        camera->setPosition(
            Vector3(prevX - (x - actionStartX) / zoom, prevY - (y - actionStartY) / zoom, camera->getPosition().z));
    } else if (mode == MODE_ZOOM && (buttons & BUTTON_ZOOM)) {
        // Exponential, so equal drags multiply the zoom by equal factors: 200 pixels give exp2(200
        // * 0.005) = 2, and 200 the other way give one half.
        const float zoom = std::max(prevZoom * std::exp2((y - actionStartY) * ZOOM_PER_PIXEL), MIN_ZOOM);
        camera->setZoom(zoom);
        // The lines keep their width on the screen.
        for (ILineGeometry* g : geometries)
            if (g) g->setLineWidth(LINE_WIDTH / zoom);
        buildLines();
    }
}

// Any release ends the current action, even if its own button is still down. That button then
// counts as held, so it must be let go and pressed again to start anew.
void cProfilerTimeline::onMouseRelease(uint8_t buttons)
{
    mode = MODE_NONE;
    prevMouseButtonState = buttons;
}

// Returns 1 for a known function name even when its text is malformed, in which case the event is
// dropped, and 0 for an unknown name or a null argument. A click arrives as, for example, "x=12.5;
// y=40; buttonState=1;".
int32_t cProfilerTimeline::callFunction(const char* function, const char* text)
{
    static const char* method = "cProfilerTimeline::callFunction";
    if (!function || !text) return 0;
    float x = 0.0f, y = 0.0f;
    int buttons = 0;
    if (std::strcmp(function, "onMouseOver") == 0) {
        const int result = std::sscanf(text, "x=%f; y=%f", &x, &y);
        if (!KCHECK(MODULE_APPLICATION, method, result == 2)) return 1;
        onMouseOver(x, y);
        return 1;
    }
    const bool click = std::strcmp(function, "onMouseClick") == 0;
    if (click || std::strcmp(function, "onMouseMove") == 0) {
        const int result = std::sscanf(text, "x=%f; y=%f; buttonState=%d;", &x, &y, &buttons);
        if (!KCHECK(MODULE_APPLICATION, method, result == 3)) return 1;
        if (click)
            onMouseClick(x, y, uint8_t(buttons));
        else
            onMouseMove(x, y, uint8_t(buttons));
        return 1;
    }
    if (std::strcmp(function, "onMouseRelease") == 0) {
        // The starred fields are parsed but neither stored nor counted, so one match is the full
        // result.
        const int result = std::sscanf(text, "x=%*f; y=%*f; buttonState=%d;", &buttons);
        if (!KCHECK(MODULE_APPLICATION, method, result == 1)) return 1;
        onMouseRelease(uint8_t(buttons));
        return 1;
    }
    return 0;
}

int32_t cProfilerToolScript::getBlocker(uint32_t index)
{
    return index == 0 ? SCRIPT_DEPENDENCY_TIMER : SCRIPT_DEPENDENCY_UNSUPPORTED;
}

IScriptEnvironment* cProfilerToolScript::createEnvironment()
{
    auto* env = createKernelObject<IScriptEnvironment>(ClassID::SCRIPT_ENVIRONMENT);
    if (!env) return nullptr;
    // The parameter starts out null; until createProfileToolScript stores the timeline in it,
    // callFunction answers 0.
    env->addParameter(SCRIPT_PARAMETER_POINTER_2, NAME);
    env->setPointer(NAME, nullptr);
    return env;
}

void cProfilerToolScript::destroyEnvironment(IScriptEnvironment* environment)
{
    releaseKernelObject(environment);
}

int32_t cProfilerToolScript::callFunction(IScriptEnvironment* environment, const char* function, const char* text)
{
    // The cast is unchecked, so nothing but a cProfilerTimeline may be stored under this name.
    auto* timeline = environment ? static_cast<cProfilerTimeline*>(environment->getPointer(NAME)) : nullptr;
    return timeline ? timeline->callFunction(function, text) : 0;
}
