// Graph files (.kgf); a graph that loads is saved again.
#include <cstddef>
#include <cstdint>

#include "base/config/xmlprocessor.h"
#include "base/scene/graph.h"
#include "implementation/kernel/kernelcontext.h"
#include "fuzz/support/fuzzworld.h"

// Each input is written to the fuzz world as a graph file and loaded, and what the loader accepts
// goes through the writer too.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = [] {
        cFuzzWorld::get();
        setKernelFactory(ClassID::XML_PROCESSOR, createXmlProcessor);
        setKernelFactory(ClassID::GRAPH, createGraph);
        return true;
    }();
    (void)ready;
    cFuzzWorld& world = cFuzzWorld::get();
    const char* name = world.write("g/in.kgf", data, size);
    cGraphLoader loader;
    IGraph* graph = loader.load(name);
    // Null means the input was rejected. A loaded graph belongs to this function, so it is deleted
    // before the next input.
    if (graph) {
        graph->saveToKgf(world.path("g/out.kgf").c_str());
        delete graph;
    }
    return 0;
}
