// XML documents: whatever reads is saved, and what is saved must read back
// and save the same again (graph and level saves rewrite documents they read).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/config/xmlprocessor.h"
#include "fuzz/support/fuzzworld.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    cFuzzWorld& world = cFuzzWorld::get();
    const char* name = world.write("x/in.xml", data, size);
    cXmlProcessor xml;
    if (!xml.parseFromFile(name)) return 0;
    char* first = xml.save();
    if (!first) return 0;
    cXmlProcessor again;
    if (!again.parse(first)) {
        std::fprintf(stderr, "A saved document does not read back:\n%s\n", first);
        std::abort();
    }
    char* second = again.save();
    if (!second || std::strcmp(first, second) != 0) {
        std::fprintf(stderr, "A document read back saves differently:\n%s\n---\n%s\n", first, second ? second : "(null)");
        std::abort();
    }
    delete[] first;
    delete[] second;
    return 0;
}
