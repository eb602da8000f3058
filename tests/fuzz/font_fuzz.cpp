// Font descriptions (fonts/<name>.xml) and language files, the two inputs a text is laid out from.
#include <cstddef>
#include <cstdint>

#include "base/config/lockit.h"
#include "base/config/xmlprocessor.h"
#include "base/text/fontmanager.h"
#include "implementation/kernel/kernelcontext.h"
#include "fuzz/support/fuzzworld.h"

// The lowest bit of the first byte picks the reader and the remaining bytes become its file: an
// input starting with 0x31 goes to cLocKit as a language file, one starting with 0x30 to
// cFontManager as a font description.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The static's initialiser runs once per process, so the XML factory is registered before the
    // first font is loaded.
    static bool ready = [] {
        cFuzzWorld::get();
        setKernelFactory(ClassID::XML_PROCESSOR, createXmlProcessor);
        return true;
    }();
    (void)ready;
    if (size < 1) return 0;
    cFuzzWorld& world = cFuzzWorld::get();
    if (data[0] & 1) {
        world.write("l/language.txt", data + 1, size - 1);
        cLocKit kit;
        kit.loadLanguageFile("l/language.txt");
        for (const char* name : {"", "a", "menu_start", "x"}) (void)kit.getLocText(name);
        return 0;
    }
    world.write("f/font.xml", data + 1, size - 1);
    cFontManager fonts;
    fonts.setFontFolder(world.path("f").c_str());
    fonts.loadFont("font");
    return 0;
}
