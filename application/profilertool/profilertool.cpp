/*
 * Turns the profiling lines of a log into either a table on disk or an interactive timeline. init
 * drives it: loadLog fills entries, sortByStart orders them, and the "-out" switch then chooses
 * between saveProfilerDataToCSV and createTimeline. The timeline works on a raw pointer into
 * entries, so the vector must not change while the timeline exists. destroyTimeline takes down
 * what createTimeline and its helpers built, and also copes with a set that was built only in
 * part.
 */
#include "application/profilertool/profilertool.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>

#include "application/editor/editorcamera.h"
#include "application/profilertool/profilertoolscript.h"
#include "base/config/configfile.h"
#include "base/resource/materialmanager.h"
#include "base/text/fontmanager.h"
#include "implementation/base/icursor.h"
#include "implementation/base/ilevel.h"
#include "implementation/base/iloddata.h"
#include "implementation/base/imaterial.h"
#include "implementation/kernel/iinput.h"
#include "implementation/kernel/itextfile.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/render/irendertarget.h"
#include "implementation/script/iscriptcomponent.h"
#include "implementation/script/iscriptenvironment.h"
#include "implementation/window/iview.h"
#include "kernel/dependencygraph.h"
#include "kernel/win32/filemanager.h"
#include "script/scriptsystem.h"
#include "window/perspective.h"
#include "script/scriptcomponentmaker.h"

namespace {

constexpr uint32_t MESSAGE_ONLY_FORMAT = 128;
// The blanks on both sides are part of the mark: the module ends right before it and the function
// name starts right behind it.
constexpr const char* PROFILER_MARK = " DBG_PROFILER ";
constexpr uint32_t LINE_SIZE = 1024;
constexpr double MICROSECONDS = 1e-6;
constexpr const char* TIMELINE_FONT = "dejavu_sans";
constexpr float CURSOR_SCALE = 0.8f;
constexpr uint8_t TIMELINE_VIEW_SLOT = 1;
constexpr uint16_t TIMELINE_VIEW_HEIGHT = 60;

// Copies [text, text + length) into a field; false when it had to be cut.
bool copyField(char* field, size_t fieldSize, const char* text, size_t length)
{
    // One byte is kept for the terminator: a text of 40 characters in a field of 32 is cut to 31.
    // The field size must not be 0, or the subtraction would wrap.
    const bool fits = length < fieldSize;
    if (!fits) length = fieldSize - 1;
    std::memcpy(field, text, length);
    field[length] = '\0';
    return fits;
}

void appendLine(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void appendLine(std::string& out, const char* format, ...)
{
    // A table row holds at most 31 + 255 characters of names besides its numbers, so it fits with
    // room to spare.
    char buffer[2 * LINE_SIZE];
    va_list args;
    va_start(args, format);
    int length = std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    // vsnprintf returns the length the whole text would have had. When that exceeds the buffer,
    // just the part that was really written is appended, without its terminator.
    if (length > 0) out.append(buffer, size_t(length) < sizeof(buffer) ? size_t(length) : sizeof(buffer) - 1);
    out += "\r\n";
}

} // namespace

// Lets the static accessors reach the tool. The object constructed last wins, and a destructor
// clears the pointer only if it still refers to that same object.
cProfilerTool* cProfilerTool::instance = nullptr;

cProfilerTool::cProfilerTool()
{
    instance = this;
}

cProfilerTool::~cProfilerTool()
{
    destroyTimeline();
    if (instance == this) instance = nullptr;
}

// The pointer holds until entries is next changed. It may be null for an empty log, so callers
// should go by getNumProfilerEntries.
const cProfilerTool::tProfilerEntry* cProfilerTool::getProfilerEntries()
{
    KASSERT(MODULE_APPLICATION, "cProfilerTool::getProfilerEntries", instance != NULL);
    return instance ? instance->entries.data() : nullptr;
}

uint32_t cProfilerTool::getNumProfilerEntries()
{
    KASSERT(MODULE_APPLICATION, "cProfilerTool::getNumProfilerEntries", instance != NULL);
    return instance ? uint32_t(instance->entries.size()) : 0;
}

// Appends to entries in file order without clearing them, so sortByStart has to follow. The result
// is false only when the file cannot be opened; a log without profiling lines succeeds and adds
// nothing. A malformed line is still kept, with whatever could be read from it, and is reported by
// a warning.
bool cProfilerTool::loadLog(const char* fileName)
{
    auto* files = kernelService<cWin32FileManager>(ClassID::FILE_MANAGER);
    ITextFile* file = files && fileName ? files->openTextFile(fileName, FILE_READ) : nullptr;
    if (!file) {
        KLOG_ERR(MODULE_APPLICATION, "cProfilerTool::loadLog", "File not found: %s", fileName ? fileName : "");
        return false;
    }
    char line[LINE_SIZE];
    while (file->getLine(line, sizeof(line))) {
        const char* mark = std::strstr(line, PROFILER_MARK);
        if (!mark) continue;
        // Cutting the line end here keeps it out of the function name and out of the warning
        // below.
        line[std::strcspn(line, "\r\n")] = '\0';
        tProfilerEntry& entry = entries.emplace_back();
        std::memset(&entry, 0, sizeof(entry));
        bool valid = copyField(entry.module, MODULE_SIZE, line, size_t(mark - line));
        const char* function = mark + std::strlen(PROFILER_MARK);
        // The logger writes the method name and one blank before the numbers.
        // A name written with its parameter list may hold blanks and ends at
        // the last ')'; a bare qualified name ends at the first blank.
        const char* close = std::strrchr(function, ')');
        // From "cA::f(int, int) 120 35" the last ')' yields the name "cA::f(int, int)"; from
        // "cA::f 120 35" the first blank yields "cA::f". Both leave "120 35" as the numbers.
        const char* end = close ? close + 1 : function + std::strcspn(function, " \t");
        // copyField stands before valid in the chain, so the function is copied even when the
        // module had to be cut.
        valid = end != function && copyField(entry.function, FUNCTION_SIZE, function, size_t(end - function)) && valid;
        // Steps over the one blank, but not past the terminator: a line that ends with the name
        // leaves an empty string, from which sscanf reads no numbers.
        const char* numbers = *end ? end + 1 : end;
        unsigned long long start = 0, duration = 0;
        valid = std::sscanf(numbers, "%llu %llu", &start, &duration) == 2 && valid;
        entry.start = start;
        entry.duration = duration;
        if (!valid) KLOG_WRN(MODULE_APPLICATION, "cProfilerTool::loadLog", "Invalid profiler entry in line: %s", line);
    }
    files->closeFile(file);
    return true;
}

// The table's time span and layoutProfilerBars both take the first entry as the earliest start, so
// this has to run before either of them.
void cProfilerTool::sortByStart()
{
    std::stable_sort(entries.begin(), entries.end(),
                     [](const tProfilerEntry& a, const tProfilerEntry& b) { return a.start < b.start; });
}

// Builds the table in memory and hands it over in one piece. It has three blocks: one row per
// entry, a summary with the time span, and the total duration of each function within its module.
// The span reads the first and last entry, so the entries must be sorted.
bool cProfilerTool::saveProfilerDataToCSV(const char* fileName)
{
    std::string out;
    appendLine(out, "Module;Function name;Start time;Duration;Duration(sec)");
    // A duration of 2500 microseconds appears as 2500 and as 0.002500; the six decimals of %f are
    // just enough for one microsecond.
    for (const tProfilerEntry& e : entries)
        appendLine(out, "%s;\"%s\";%llu;%llu;%f", e.module, e.function, (unsigned long long)e.start,
                   (unsigned long long)e.duration, double(e.duration) * MICROSECONDS);
    appendLine(out, "\"\"");
    // A log without measurements spans nothing.
    const uint64_t span = entries.empty() ? 0 : entries.back().start - entries.front().start;
    appendLine(out, "SUMMARY;;;%llu;%f", (unsigned long long)span, double(span) * MICROSECONDS);
    appendLine(out, "\"\"");

    // first points into entries, which stays valid because nothing is added to them while the
    // table is built.
    struct tGroup {
        const tProfilerEntry* first;
        uint64_t total;
    };
    std::vector<tGroup> groups;
    std::unordered_map<std::string, size_t> groupIndex;
    for (const tProfilerEntry& e : entries) {
        // The null character separates the two names, so that module "ab" with function "c" does
        // not share a key with "a" and "bc".
        std::string key = std::string(e.module) + '\0' + e.function;
        auto found = groupIndex.find(key);
        if (found == groupIndex.end()) {
            // The map keeps positions, not pointers, because groups may move as it grows. The
            // groups themselves stay in order of first appearance, which the map alone would lose.
            groupIndex.emplace(std::move(key), groups.size());
            groups.push_back({&e, e.duration});
        } else {
            groups[found->second].total += e.duration;
        }
    }
    for (const tGroup& g : groups)
        appendLine(out, "%s;\"%s\";;%llu;%f", g.first->module, g.first->function, (unsigned long long)g.total,
                   double(g.total) * MICROSECONDS);

    if (!fileName || !configfile::writeReplacing(fileName, out.data(), out.size())) {
        KLOG_WRN(MODULE_APPLICATION, "cProfilerTool::saveProfilerDataToCSV", "Failed to save data to file: %s",
                 fileName ? fileName : "");
        return false;
    }
    KLOG_MSG(MODULE_APPLICATION, "cProfilerTool::saveProfilerDataToCSV", "Data saved to: %s", fileName);
    return true;
}

// Runs the whole tool from the command line. A log that cannot be opened or a timeline that cannot
// be made ends the process with 1; with "-out" the process ends as soon as the table is written,
// with 0 or 1 by its success.
void cProfilerTool::init(const char* commandLine, cPerspective* i_perspective, IView* i_view)
{
    if (globalLog) globalLog->setFormatFlags(MESSAGE_ONLY_FORMAT);
    perspective = i_perspective;
    view = i_view;

    const char* logSwitch = commandLine ? std::strstr(commandLine, "-log ") : nullptr;
    // The limit of 1023 in the format leaves room for the terminator. %s stops at white space, so
    // a file name cannot contain blanks.
    char logName[LINE_SIZE] = "";
    // Without the switch the default text runs through the same parser and yields "log.txt".
    if (std::sscanf(logSwitch ? logSwitch : "-log log.txt", "-log %1023s", logName) != 1 || !loadLog(logName)) {
        endProcess(1);
        return;
    }
    sortByStart();

    const char* outSwitch = commandLine ? std::strstr(commandLine, "-out ") : nullptr;
    char outName[LINE_SIZE] = "";
    // An "-out" with no name behind it reads nothing and falls through to the timeline.
    if (outSwitch && std::sscanf(outSwitch, "-out %1023s", outName) == 1) {
        endProcess(saveProfilerDataToCSV(outName) ? 0 : 1);
        return;
    }
    if (!createTimeline()) endProcess(1);
}

// Builds camera, cursor, lines, strip, texts and script in this order, as later steps use the
// results of earlier ones. On false the parts made so far stay in their members until
// destroyTimeline releases them.
bool cProfilerTool::createTimeline()
{
    static const char* method = "cProfilerTool::createTimeline";
    IRenderTarget* target = view ? view->getRenderTarget() : nullptr;
    if (!perspective || !target) {
        KLOG_ERR(MODULE_APPLICATION, method, "The timeline needs a window");
        return false;
    }
    // An empty log is no failure: the timeline then shows its two borders alone.
    if (entries.empty()) KLOG_WRN(MODULE_APPLICATION, method, "The log holds no profiler entries");
    const uint16_t width = uint16_t(perspective->getWindowWidth());
    const uint16_t height = uint16_t(perspective->getWindowHeight());
    auto* graph = kernelService<cDependencyGraph>(ClassID::DEPENDENCY_GRAPH);
    camera = new cEditorCamera(width, height, 0.0f);
    if (graph) camera->insert(graph, 1);
    target->setCamera(camera);
    if (graph) graph->addLink(camera, target, 1, 0);

    createCursor();
    timeline = new cProfilerTimeline(entries.data(), uint32_t(entries.size()), camera, width, height);
    // Fails only if not a single line colour could be set up; a partial set is accepted.
    if (!timeline->createLines(target)) return false;
    // Sets timelineLevel, which createTexts needs. If the strip cannot be made the level stays
    // null, and the timeline runs without texts.
    createTimelineView(width);
    timeline->createTexts(timelineLevel, float(width));
    createProfileToolScript();
    KLOG_MSG(MODULE_APPLICATION, method, "Profiler timeline of %u entries", unsigned(entries.size()));
    return true;
}

// The level editor's cursor.
void cProfilerTool::createCursor()
{
    auto* materials = kernelService<cMaterialManager>(ClassID::MATERIAL_MANAGER);
    cursor = createKernelObject<ICursor>(ClassID::CURSOR);
    if (!cursor) return;
    // Kept in a member because destroyTimeline has to give it back to the material manager
    // separately from the cursor.
    cursorMaterial = materials ? materials->getMaterial("cursor", LOD_KEY_DEFAULT) : nullptr;
    if (cursorMaterial) cursorMaterial->preload();
    cursor->setMaterial(cursorMaterial);
    cursor->setScale(CURSOR_SCALE);
    cursor->setCursorState(1);
    if (perspective) perspective->setCursor(cursor);
}

// The strip along the main view that holds the timeline's texts, on a level of its own.
void cProfilerTool::createTimelineView(uint16_t width)
{
    static const char* method = "cProfilerTool::createTimelineView";
    if (auto* fonts = kernelService<cFontManager>(ClassID::FONT_MANAGER)) {
        fonts->setKmfModelFolder("objects");
        fonts->setKbfModelFolder("objects");
        fonts->setFontFolder("fonts");
        fonts->loadFont(TIMELINE_FONT);
        fonts->setFontLocked(TIMELINE_FONT, true);
        // Records that the lock was taken, so that destroyTimeline undoes it even when the strip
        // fails further down.
        fontLocked = true;
    }
    timelineView = toView(createKernelObject<cBase>(ClassID::VIEW2D));
    if (!timelineView) {
        KLOG_ERR(MODULE_APPLICATION, method, "Cannot make the timeline strip");
        return;
    }
    // The view makes its render target once it has its size and its place.
    timelineView->setSize(width, TIMELINE_VIEW_HEIGHT);
    timelineView->setPosition(0, 0);
    if (perspective) perspective->setView(TIMELINE_VIEW_SLOT, timelineView);
    IRenderTarget* target = timelineView->getRenderTarget();
    // A missing render target also ends up as a null level, so the check below covers both
    // failures.
    timelineLevel = target ? dynamic_cast<ILevel*>(createKernelObject<cBase>(ClassID::LEVEL)) : nullptr;
    if (!timelineLevel) {
        KLOG_ERR(MODULE_APPLICATION, method, "Cannot make the timeline strip's level");
        return;
    }
    if (view)
        for (uint8_t edge : {IWindowComponent::EDGE_LEFT, IWindowComponent::EDGE_RIGHT, IWindowComponent::EDGE_BOTTOM})
            timelineView->setHook(view, edge);
    IRenderTarget* targets[] = {target, nullptr};
    timelineLevel->setRenderTargets(targets);
    if (auto* graph = kernelService<cDependencyGraph>(ClassID::DEPENDENCY_GRAPH)) {
        target->insert(graph, 1);
        if (auto* timer = kernelService<IDependencyNode>(ClassID::TIMER)) graph->addLink(timer, target, 1, 0);
    }
}

void cProfilerTool::createProfileToolScript()
{
    static const char* method = "cProfilerTool::createProfileToolScript";
    KASSERT(MODULE_APPLICATION, method, profileToolScriptComponent == NULL);
    auto* scripts = kernelService<cScriptSystem>(ClassID::SCRIPT_SYSTEM);
    // A second call keeps the existing component, since replacing it would lose the only pointer
    // for releasing it.
    if (!scripts || profileToolScriptComponent) return;
    if (!scripts->getScriptResource(cProfilerToolScript::NAME)) {
        // The script system owns what is registered with it.
        scripts->registerScriptResource(new cProfilerToolScriptResource(), cProfilerToolScript::NAME);
    }
    IScriptComponent* component = makeRegisteredScriptComponent(cProfilerToolScript::NAME, method);
    if (!component) return;
    // This entry is how the script finds the timeline: cProfilerToolScript::callFunction reads it
    // back under the same name. The pointer is not owned, so the component must go before the
    // timeline does.
    if (IScriptEnvironment* env = component->getEnvironment()) env->setPointer(cProfilerToolScript::NAME, timeline);
    insertScriptComponent(component, kernelService<cDependencyGraph>(ClassID::DEPENDENCY_GRAPH),
                          kernelService<IDependencyNode>(ClassID::TIMER));
    profileToolScriptComponent = component;
    if (view) view->setScriptComponent(component);
    // The input service hands the window's mouse to the perspective only
    // while its active scope exists; the timeline needs no keys of its own.
    if (auto* input = kernelService<IInput>(ClassID::INPUT)) input->getScope(0);
}

// Goes from users to used: first the script, whose environment points at the timeline, then the
// timeline with its texts and lines, then the strip they were shown in, and last the camera. Each
// member is nulled or reset once released, so the function may run on a half-built timeline or
// twice.
void cProfilerTool::destroyTimeline()
{
    auto* graph = kernelService<cDependencyGraph>(ClassID::DEPENDENCY_GRAPH);
    if (profileToolScriptComponent) {
        // Detaches the component only if the view still has this one, leaving one set by somebody
        // else in place.
        if (view && view->getScriptComponent() == profileToolScriptComponent) view->setScriptComponent(nullptr);
        if (graph) {
            if (auto* timer = kernelService<IDependencyNode>(ClassID::TIMER))
                graph->removeLink(timer, profileToolScriptComponent);
            profileToolScriptComponent->remove(graph);
        }
        releaseKernelObject(profileToolScriptComponent);
        profileToolScriptComponent = nullptr;
    }
    // Its destructor takes the lines out of the main view's render target and the texts out of the
    // graph, so it has to run while the views and the level still exist.
    delete timeline;
    timeline = nullptr;
    if (timelineView) {
        IRenderTarget* target = timelineView->getRenderTarget();
        if (graph && target) {
            if (auto* timer = kernelService<IDependencyNode>(ClassID::TIMER)) graph->removeLink(timer, target);
            target->remove(graph);
        }
        // The slot is emptied before the view is released, so the perspective keeps no pointer to
        // a dead view.
        if (perspective) perspective->setView(TIMELINE_VIEW_SLOT, nullptr);
    }
    releaseKernelObject(timelineLevel);
    timelineLevel = nullptr;
    // The view was created as a cBase and is released as one.
    releaseKernelObject(dynamic_cast<cBase*>(timelineView));
    timelineView = nullptr;
    if (auto* fonts = kernelService<cFontManager>(ClassID::FONT_MANAGER); fonts && fontLocked) {
        // By now the timeline's texts are gone, and the lock has to be lifted first, or the
        // release of unlocked objects would pass the font over.
        fonts->setFontLocked(TIMELINE_FONT, false);
        fonts->releaseUnlockedObjects();
    }
    fontLocked = false;
    if (cursor) {
        if (perspective) perspective->setCursor(nullptr);
        releaseKernelObject(cursor);
        cursor = nullptr;
    }
    // Comes after the cursor's release, since the cursor was using this material.
    if (auto* materials = kernelService<cMaterialManager>(ClassID::MATERIAL_MANAGER); materials && cursorMaterial)
        materials->releaseMaterial(cursorMaterial);
    cursorMaterial = nullptr;
    if (camera) {
        IRenderTarget* target = view ? view->getRenderTarget() : nullptr;
        if (target) {
            // The render target and the graph let go of the camera before it is deleted, or both
            // would keep a dangling pointer.
            target->setCamera(nullptr);
            if (graph) graph->removeLink(camera, target);
        }
        if (graph) camera->remove(graph);
        delete camera;
        camera = nullptr;
    }
}
