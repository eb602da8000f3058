// Menu descriptions: the menu document and one page it names ("@@" between
// them; the page is "menu/page.xml"), read with their scripts as a menu does
// before its levels load.
#include <cstddef>
#include <cstdint>

#include "base/config/xmlprocessor.h"
#include "base/menu/menu.h"
#include "fuzz/support/fuzzworld.h"
#include "implementation/kernel/kernelcontext.h"
#include "script/scriptinit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = [] {
        cFuzzWorld::get();
        initScript();
        setKernelFactory(ClassID::XML_PROCESSOR, createXmlProcessor);
        return true;
    }();
    (void)ready;
    cFuzzWorld& world = cFuzzWorld::get();
    const tFuzzParts parts = splitFuzzInput(data, size, "@@", 2);
    world.write("menu/menu.xml", parts.data[0], parts.size[0]);
    world.write("menu/page.xml", parts.data[1], parts.size[1]);
    cMenu* menu = static_cast<cMenu*>(static_cast<tNodeState<IInputComponent>*>(createMenu()));
    menu->loadXml("menu/menu.xml");
    (void)menu->getNPage();
    (void)menu->findBlock("intro", true);
    delete menu;
    return 0;
}
