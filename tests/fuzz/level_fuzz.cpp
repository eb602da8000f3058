// Level files (".klf") with the services a game runs them with (kernel,
// script and base set up by their own init functions), loaded whole and
// unloaded again; the sample box is there for the models they name.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "base/baseinit.h"
#include "fuzz/support/fuzzworld.h"
#include "implementation/base/ilevel.h"
#include "implementation/base/ilevelloader.h"
#include "implementation/kernel/kernelcontext.h"
#include "kernel/kernelinit.h"
#include "kernel/win32/filemanager.h"
#include "script/scriptinit.h"

#ifndef KORVANE_SOURCE_DIR
#define KORVANE_SOURCE_DIR "."
#endif

namespace {

ILevelLoader* setUp()
{
    cFuzzWorld& world = cFuzzWorld::get();
    // The world's bare context gives way to the one the init functions make.
    destroyKernelContext();
    initKernel();
    initScript();
    initBase();
    if (auto* files = kernelService<cWin32FileManager>(ClassID::FILE_MANAGER))
        files->setRootDirectory(world.root().c_str());
    std::ifstream box(std::string(KORVANE_SOURCE_DIR) + "/data/objects/sample_box.kmf", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(box)), std::istreambuf_iterator<char>());
    world.write("levels/sample_box.kmf", reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    world.write("objects/sample_box.kmf", reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    return kernelService<ILevelLoader>(ClassID::LEVEL_LOADER);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ILevelLoader* loader = setUp();
    if (!loader) return 0;
    const char* name = cFuzzWorld::get().write("levels/in.klf", data, size);
    ILevel* level = loader->loadKlf(name, nullptr, nullptr);
    if (!level) return 0;
    level->loadAll();
    loader->unloadLevel(level);
    return 0;
}
