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

// Registration order matters: later services may look up earlier ones.
const tKernelClassRow kernelClasses[] = {
    {166, R::SERVICE, createDebugSymbols},      // debug symbols
    {72, R::FACTORY, createMemoryPool},
    {107, R::FACTORY, createBlob},              // blob archive
    {149, R::SERVICE, createDependencySolver},  // the queue-based solver
    {110, R::SERVICE, createDependencyGraph},
    {115, R::SERVICE, createScheduler},
    {120, R::SERVICE, createLoopDependencyNode},
    {112, R::SERVICE, createWin32Global},       // window global
    {116, R::SERVICE, createKernelTimer},
    {113, R::SERVICE, createWin32Input},
    {154, R::SERVICE, createFileManager},
    {86, R::FACTORY, createWin32FileDialog},
};

// The debug symbols (166) are one instance for the whole process, so that a
// crash report or a memory report after shutdown can still symbolise a stack;
// the blob factory (107) needs no teardown.
const tKernelShutdownRow kernelTeardown[] = {
    {74, R::FACTORY},  {160, R::SERVICE}, {86, R::FACTORY},  {154, R::SERVICE}, {113, R::SERVICE},
    {116, R::SERVICE}, {112, R::SERVICE}, {120, R::SERVICE}, {115, R::SERVICE}, {110, R::SERVICE},
    {149, R::SERVICE}, {72, R::FACTORY},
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
    unregisterKernelClasses(kernelTeardown);
    destroyKernelContext();
}
