// The start-up block at the end of the executable and the "init" file beside it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "main/startup.h"
#include "fuzz/support/fuzzworld.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    cFuzzWorld& world = cFuzzWorld::get();
    world.write("e/game", data, size);
    world.write("e/init", data, size);
    std::string command;
    readInitFromBlock(world.path("e/game"), command);
    command.clear();
    if (readInitFile(world.path("e/game"), command)) chooseApplication(command.c_str());
    return 0;
}
