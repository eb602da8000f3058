// Models in the text format (.kmf) and the binary one (.kbf): the first byte picks.
#include <cstddef>
#include <cstdint>

#include "base/config/xmlprocessor.h"
#include "base/level/kbfloader.h"
#include "base/level/kmfloader.h"
#include "base/object/objecttreecomponent.h"
#include "base/resource/geometry.h"
#include "base/scene/bone.h"
#include "base/scene/transform.h"
#include "implementation/kernel/kernelcontext.h"
#include "fuzz/support/fuzzworld.h"

// The lowest bit of the first byte chooses the loader, odd for binary and even for text, and the
// rest is the model file. Both loaders return the same object type, so one cleanup serves both.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The factories for the model's parts are registered once, before any loader runs.
    static bool ready = [] {
        cFuzzWorld::get();
        setKernelFactory(ClassID::GEOMETRY, createGeometry);
        setKernelFactory(ClassID::BONE, createBone);
        setKernelFactory(ClassID::TRANSFORM, createTransform);
        setKernelFactory(ClassID::OBJECT_TREE_COMPONENT, createObjectTreeComponent);
        setKernelFactory(ClassID::XML_PROCESSOR, createXmlProcessor);
        return true;
    }();
    (void)ready;
    if (size < 1) return 0;
    const bool binary = data[0] & 1;
    const char* name = cFuzzWorld::get().write(binary ? "m/in.kbf" : "m/in.kmf", data + 1, size - 1);
    cKmfLoader::tObject* object = nullptr;
    if (binary) {
        cKbfLoader kbf;
        object = kbf.load(name);
    } else {
        cKmfLoader kmf;
        object = kmf.load(name);
    }
    // The object outlives its loader and is freed here: first its contents through
    // destroyKmfObject, then the struct itself, which must still be valid for that call.
    if (object) {
        destroyKmfObject(object);
        delete object;
    }
    return 0;
}
