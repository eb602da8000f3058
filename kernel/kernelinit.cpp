#include "kernel/kernelinit.h"

#include <string>

#include "implementation/kernel/kernelcontext.h"
#include "kernel/blob.h"
#include "kernel/dependencygraph.h"
#include "kernel/debugsymbols.h"
#include "kernel/dependencysolver.h"
#include "kernel/kerneltimer.h"
#include "kernel/loopdependencynode.h"
#include "kernel/memorypool.h"
#include "kernel/scheduler.h"
#include "kernel/userfolder.h"
#include "kernel/win32/filedialog.h"
#include "kernel/win32/filemanager.h"
#include "kernel/win32/global.h"
#include "kernel/win32/input.h"
#include "platform/os/paths.h"

namespace {

using R = tRegistration;

using T = tTeardown;

// Registration order matters: later services may look up earlier ones.
const tKernelClassRow kernelClasses[] = {
    // One instance for the whole process, so that a crash report or a memory
    // report after shutdown can still symbolise a stack.
    {ClassIDs::DEBUG_SYMBOLS, R::SERVICE, createDebugSymbols, T::KEEP_AFTER_SHUTDOWN},
    {ClassID::MEMORY_POOL, R::FACTORY, createMemoryPool},
    // The blob factory holds nothing, so its slot may go with the context.
    {ClassIDs::BLOB, R::FACTORY, createBlob, T::KEEP_AFTER_SHUTDOWN},
    {ClassID::DEPENDENCY_SOLVER, R::SERVICE, createDependencySolver}, // the queue-based solver
    {ClassID::DEPENDENCY_GRAPH, R::SERVICE, createDependencyGraph},
    {ClassID::SCHEDULER, R::SERVICE, createScheduler},
    {ClassID::LOOPDEPENDENCYNODE, R::SERVICE, createLoopDependencyNode},
    {ClassID::GLOBAL, R::SERVICE, createWin32Global}, // window global
    {ClassID::KERNEL_TIMER, R::SERVICE, createKernelTimer},
    {ClassID::INPUT, R::SERVICE, createWin32Input},
    {ClassID::FILE_MANAGER, R::SERVICE, createFileManager},
    {ClassID::FILE_DIALOG, R::FACTORY, createWin32FileDialog},
    // A game may install a profile service and the solver's worker factory;
    // they go first, before any kernel service they could still reach.
    {ClassID::PROFILE, R::SERVICE, nullptr, T::TEARDOWN_ONLY},
    {ClassID::WORKER, R::FACTORY, nullptr, T::TEARDOWN_ONLY},
};

// Each game names its own folder below this one once it is created.
void createUserFolder()
{
    std::string folder = sharedUserFolder();
    if (!folder.empty() && folder.size() < 1023 && platform::makeFolders(folder))
        setUserFolder(folder.c_str());
    else
        setUserFolder("");
}

} // namespace

void initKernel()
{
    createUserFolder();
    createKernelContext();
    registerKernelClasses(kernelClasses);
}

void shutdownKernel()
{
    if (!kernelContext) return;
    unregisterKernelClasses(kernelClasses);
    destroyKernelContext();
}

tKernelClassTable kernelClassTable()
{
    return {kernelClasses, int32_t(std::size(kernelClasses))};
}
