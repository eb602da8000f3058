#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "application/tool.h"

class cEditorCamera;
class cProfilerTimeline;
class IScriptComponent;
class ICursor;
class IMaterial;
class IView;
class ILevel;

// Reads the profiling lines of an engine log (debug kind DBG_PROFILER: a
// measured function with its start time and duration in microseconds), sorts
// them by start time and writes them as a semicolon-separated table. A line
// reads "<module> DBG_PROFILER <method> <start> <duration>", the method name
// with or without its parameter list, as the engine's logger writes it.
// "-log <file>" names the log (default "log.txt"), "-out <file>" the table;
// without "-out" the measurements are shown on an interactive timeline.
class cProfilerTool : public cTool {
public:
    static constexpr uint32_t MODULE_SIZE = 32;
    static constexpr uint32_t FUNCTION_SIZE = 256;

    struct tProfilerEntry {
        char module[MODULE_SIZE];
        char function[FUNCTION_SIZE];
        uint64_t start;
        uint64_t duration;
    };

    cProfilerTool();
    ~cProfilerTool() override;

    void init(const char* commandLine, cPerspective* perspective, IView* view) override;

    bool loadLog(const char* fileName);
    // Oldest start first; entries with equal starts keep their order.
    void sortByStart();
    // False when the file cannot be written.
    bool saveProfilerDataToCSV(const char* fileName);

    static const tProfilerEntry* getProfilerEntries();
    static uint32_t getNumProfilerEntries();

    cProfilerTimeline* getTimeline() const { return timeline; }
    cEditorCamera* getCamera() const { return camera; }

private:
    bool createTimeline();
    void createProfileToolScript();
    void destroyTimeline();
    void createCursor();
    void createTimelineView(uint16_t width);

    std::vector<tProfilerEntry> entries;
    cPerspective* perspective = nullptr;
    IView* view = nullptr;
    cEditorCamera* camera = nullptr;
    cProfilerTimeline* timeline = nullptr;
    IScriptComponent* profileToolScriptComponent = nullptr;
    ICursor* cursor = nullptr;
    IMaterial* cursorMaterial = nullptr;
    IView* timelineView = nullptr;
    ILevel* timelineLevel = nullptr;
    bool fontLocked = false;

    static cProfilerTool* instance;
};

// The record keeps its fixed layout: text fields, then the two times.
static_assert(sizeof(cProfilerTool::tProfilerEntry) == 304);
static_assert(offsetof(cProfilerTool::tProfilerEntry, start) == 288);
