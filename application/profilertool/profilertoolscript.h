#pragma once
#include <cstdint>
#include <vector>

#include "application/profilertool/profilertool.h"
#include "implementation/script/iscript.h"

class cEditorCamera;
class IRenderTarget;
class IObject;
class ILineGeometry;
class ILevel;
class cText;

// One measurement's bar on the timeline: from x1 to x2 at height y.
struct tProfilerBar {
    float x1;
    float x2;
    float y;
};

// The bars of entries sorted by start over a view of width x height: the whole
// recorded span fills the width, and each bar's row (0 to ROWS - 1, from the
// top) is its nesting depth. A log whose span is zero gets no stretching.
void layoutProfilerBars(const cProfilerTool::tProfilerEntry* entries, uint32_t nEntries, float width, float height,
                        std::vector<tProfilerBar>& bars);
// The first bar within reach of the point; -1 for none.
int32_t pickProfilerBar(const std::vector<tProfilerBar>& bars, float x, float y);

// The interactive timeline: the bars as coloured lines on a render target,
// panned with the left button, zoomed with the middle one, and the
// measurement under the mouse (and the one picked with the right button).
class cProfilerTimeline {
public:
    static constexpr uint32_t ROWS = 5;
    static constexpr uint32_t NUM_LINE_COLORS = 7;
    static constexpr uint32_t BORDER_COLOR = 6;
    static constexpr uint8_t MODE_PAN = 0;
    static constexpr uint8_t MODE_ZOOM = 1;
    static constexpr uint8_t MODE_NONE = 2;
    static constexpr float MIN_ZOOM = 0.1f;
    static constexpr float LINE_WIDTH = 2.0f;

    cProfilerTimeline(const cProfilerTool::tProfilerEntry* entries, uint32_t nEntries, cEditorCamera* camera,
                      uint16_t width, uint16_t height);
    ~cProfilerTimeline();
    cProfilerTimeline(const cProfilerTimeline&) = delete;
    cProfilerTimeline& operator=(const cProfilerTimeline&) = delete;

    // The line objects, drawn by the target; false when none could be made.
    bool createLines(IRenderTarget* target);
    void releaseLines();
    // Two rows of three texts on the timeline strip's level: the entry under
    // the mouse (row 0) and the one picked with the right button (row 1).
    void createTexts(ILevel* level, float viewWidth);
    void releaseTexts();
    cText* getText(uint32_t row, uint32_t column) const { return row < 2 && column < 3 ? texts[row][column] : nullptr; }

    // The mouse calls of a view ("onMouseOver" ...); 1 when handled.
    int32_t callFunction(const char* function, const char* text);
    void onMouseOver(float x, float y);
    void onMouseClick(float x, float y, uint8_t buttons);
    void onMouseMove(float x, float y, uint8_t buttons);
    void onMouseRelease(uint8_t buttons);

    const std::vector<tProfilerBar>& getBars() const { return bars; }
    int32_t getHovered() const { return hovered; }
    int32_t getPicked() const { return picked; }
    uint8_t getMode() const { return mode; }
    ILineGeometry* getGeometry(uint32_t color) const { return color < NUM_LINE_COLORS ? geometries[color] : nullptr; }

private:
    void buildLines();
    int32_t pickAt(float x, float y) const;
    // The entry's function, start and duration in its colour; none empties the row.
    void showEntry(uint32_t row, int32_t entry);

    const cProfilerTool::tProfilerEntry* entries;
    uint32_t nEntries;
    cEditorCamera* camera;
    uint16_t width;
    uint16_t height;
    std::vector<tProfilerBar> bars;
    IRenderTarget* renderTarget = nullptr;
    IObject* objects[NUM_LINE_COLORS] = {};
    ILineGeometry* geometries[NUM_LINE_COLORS] = {};
    cText* texts[2][3] = {};
    int32_t hovered = -1;
    int32_t picked = -1;
    float actionStartX = 0.0f;
    float actionStartY = 0.0f;
    float prevX = 0.0f;
    float prevY = 0.0f;
    float prevZoom = 1.0f;
    uint8_t prevMouseButtonState = 0;
    uint8_t mode = MODE_NONE;
};

// The script a view hands its mouse calls to; its environment holds the
// timeline under "ProfilerToolScript".
class cProfilerToolScript : public IScript {
public:
    static constexpr const char* NAME = "ProfilerToolScript";

    void print() override {}
    uint32_t getNumBlockers() override { return 1; }
    uint32_t getNumDependents() override { return 0; }
    int32_t getBlocker(uint32_t index) override;
    int32_t getDependent(uint32_t) override { return SCRIPT_DEPENDENCY_UNSUPPORTED; }
    IScriptEnvironment* createEnvironment() override;
    void destroyEnvironment(IScriptEnvironment* environment) override;
    bool isDisabled() override { return false; }
    void init(IScriptEnvironment*) override {}
    void step(IScriptEnvironment*) override {}
    void exit(IScriptEnvironment*) override {}
    int32_t callFunction(IScriptEnvironment* environment, const char* function, const char* text) override;
};

class cProfilerToolScriptResource : public IScriptResource {
public:
    void print() override {}
    void reservedResourceOp() override {}
    IScript* getScript() override { return &script; }
    int32_t getResourceType() override { return 0; }

private:
    cProfilerToolScript script;
};
