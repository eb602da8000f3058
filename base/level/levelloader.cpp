/*
 * Loads level files either at once, through loadKlf, or one after another through a queue that
 * resolve works off. A queued level is created straight away, so the caller holds its pointer
 * before the file has been read, and failures reach it through the level itself. The queue, the
 * current level and the idle, ready or building state are shared by loadKlfAnimated, resolve and
 * unloadLevel. Levels made by loadKlf are not entered in the loader's own list.
 */
#include "base/level/levelloader.h"

#include <cmath>

#include "base/config/xmlprocessor.h"
#include "base/level/level.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "kernel/dependencygraph.h"
#include "kernel/kerneltimer.h"

namespace {

// Levels of queued loads are counted in 8 bits, queued loads in 16.
constexpr size_t MAX_LEVELS = 255;
constexpr size_t MAX_QUEUED = 0xFFFF;

// The caller receives ownership and has to pass the document to a level or release it. Null means
// there was no root element, in which case the document is already released here.
IXmlProcessor* parseDocument(const char* fileName)
{
    auto* document = createKernelObject<IXmlProcessor>(ClassID::XML_PROCESSOR);
    if (!document) document = new cXmlProcessor();
    // A document that parsed only in part still has its root; the level
    // decides from the root whether there is anything to build.
    document->parseFromFile(fileName);
    if (!document->getRootNode()) {
        releaseKernelObject(document);
        return nullptr;
    }
    return document;
}

// dynamic_cast yields null for a null pointer as well as for a different type, so both cases end
// in a plain cLevel and callers need no null check.
cLevel* makeLevel()
{
    cLevel* level = dynamic_cast<cLevel*>(createKernelObject<cBase>(ClassID::LEVEL));
    return level ? level : new cLevel();
}

} // namespace

cLevelLoader::cLevelLoader()
{
    classId = ClassID::LEVEL_LOADER;
}

cLevelLoader::~cLevelLoader()
{
    for (tQueued& q : queue) {
        delete[] q.fileName;
        delete[] q.text;
    }
    // Levels still held are their users' to unload; the loader only forgets them.
}

// resolve ignores the result and goes by the load state, so each failure must also go through
// failLoading for the waiting caller to hear of it.
bool cLevelLoader::parseInto(cLevel* level, const char* fileName)
{
    static const char* method = "cLevelLoader::parseInto";
    IXmlProcessor* document = fileName ? parseDocument(fileName) : nullptr;
    if (!document) {
        KLOG_ERR(MODULE_BASE, method, "Failed to read level file <%s>: missing, unreadable or not XML",
                 fileName ? fileName : "");
        level->failLoading("the file is missing, unreadable or not XML");
        return false;
    }
    if (!level->load(document)) {
        KLOG_ERR(MODULE_BASE, method, "Level file <%s> has nothing to build: %s", fileName ? fileName : "",
                 level->getLoadFailure().c_str());
        // load has already recorded its reason, the text just logged, so no new one is passed.
        level->failLoading(nullptr);
        return false;
    }
    return true;
}

// Null is returned only when there is no root element. A level that found nothing to build is
// still returned, so callers must look at its load state as well as the pointer.
ILevel* cLevelLoader::loadKlf(const char* fileName, tLevelLoadedCallback callback, void* userData)
{
    const uint64_t start = getPerformanceTime();
    IXmlProcessor* document = fileName ? parseDocument(fileName) : nullptr;
    cLevel* level = nullptr;
    if (document) {
        level = makeLevel();
        level->setLoadedCallback(callback, userData);
        if (!level->load(document))
            KLOG_ERR(MODULE_BASE, "cLevelLoader::loadKlf", "Level file <%s> has nothing to build: %s", fileName,
                     level->getLoadFailure().c_str());
    } else {
        KLOG_ERR(MODULE_BASE, "cLevelLoader::loadKlf", "Failed to read level file <%s>", fileName ? fileName : "");
    }
    // Logs the start time and the elapsed time; the casts make both match %llu wherever uint64_t
    // is a different type.
    KLOG_DBG(MODULE_BASE, "cLevelLoader::loadKlf", DBG_PROFILER, "%llu %llu", (unsigned long long)start,
             (unsigned long long)(getPerformanceTime() - start));
    return level;
}

ILevel* cLevelLoader::loadLevel(const char* levelName, int32_t, int32_t, int32_t)
{
    return loadKlf(levelName, nullptr, nullptr);
}

ILevel* cLevelLoader::loadKlfAnimated(const char* fileName, tLevelLoadedCallback callback, void* userData,
                                      const char* text)
{
    static const char* method = "cLevelLoader::loadKlfAnimated";
    // levels also counts those already built, until unloadLevel removes them. With 255 held, the
    // next call returns null even if the queue is empty.
    if (levels.size() >= MAX_LEVELS || queue.size() >= MAX_QUEUED) {
        KLOG_ERR(MODULE_BASE, method, "Too many queued levels, <%s> not loaded", fileName ? fileName : "");
        return nullptr;
    }
    cLevel* level = makeLevel();
    levels.push_back(level);
    // Both strings are copied because the record is read in a later resolve, when the caller's
    // buffers may be gone.
    queue.push_back(tQueued{0, fileName ? duplicateString(fileName) : nullptr, text ? duplicateString(text) : nullptr,
                            level});
    if (auto* graph = kernelService<cDependencyGraph>(ClassID::DEPENDENCY_GRAPH)) graph->addLink(this, level, 1, 0);
    level->setLoadedCallback(callback, userData);
    // Only an idle loader is woken. Setting READY during BUILDING would start a second file before
    // the current level is done.
    if (state == IDLE) state = READY;
    return level;
}

bool cLevelLoader::resolve()
{
    auto* timer = kernelService<cWin32KernelTimer>(ClassID::KERNEL_TIMER);
    waitTime += timer ? timer->getDeltaSeconds() : 0.0f;
    // NaN fails the comparison and stays NaN through every addition, so without the second test
    // one bad delta would stop the queue for good. Without a timer the sum stays 0 and nothing
    // advances.
    if (waitTime >= 0.00001f || std::isnan(waitTime)) {
        waitTime = 0.0f;
        if (state == READY) {
            if (queue.empty()) {
                state = IDLE;
            } else {
                // Copied before the erase, which would leave a reference to the front dangling.
                // The record now owns both strings, hence the deletes below.
                tQueued record = queue.front();
                queue.erase(queue.begin());
                parseInto(record.level, record.fileName);
                current = record.level;
                state = BUILDING;
                delete[] record.fileName;
                delete[] record.text;
            }
        } else if (state == BUILDING) {
            // current is null when unloadLevel removed the level being built. Finishing and
            // starting take separate passes: one sees level A done and sets READY, the next parses
            // level B.
            if (!current || current->getLoadState() != cLevel::LOADING) {
                current = nullptr;
                state = READY;
            }
        }
    }
    validate();
    return true;
}

void cLevelLoader::unloadLevel(ILevel* level)
{
    if (!level) return;
    // The index steps back after an erase so that the element moved into the gap is tested too. At
    // 0 it wraps around, and the loop's increment brings it back to 0.
    for (size_t i = 0; i < levels.size(); ++i)
        if (levels[i] == level) levels.erase(levels.begin() + long(i--));
    // A level still waiting in the queue must not be started once it is gone.
    for (size_t i = 0; i < queue.size(); ++i)
        if (queue[i].level == level) {
            delete[] queue[i].fileName;
            delete[] queue[i].text;
            queue.erase(queue.begin() + long(i--));
        }
    // Otherwise the next resolve would ask a released level for its load state.
    if (current == level) current = nullptr;
    // The graph links are removed before the level is unloaded and released, so the graph is not
    // left pointing at it.
    if (auto* graph = kernelService<cDependencyGraph>(ClassID::DEPENDENCY_GRAPH)) {
        graph->removeLink(this, level);
        level->remove(graph);
    }
    // unload belongs to cLevel, not to the interface, hence the cast; another kind of ILevel is
    // just released.
    if (auto* built = dynamic_cast<cLevel*>(level)) built->unload();
    releaseKernelObject(level);
}

cBase* createLevelLoader()
{
    return new cLevelLoader();
}
