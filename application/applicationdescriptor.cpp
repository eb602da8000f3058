/*
 * Turns a tool number into a newly allocated descriptor. One template holds the window flag and
 * the size as compile-time arguments and takes the title at construction, so each alias differs in
 * constants alone and the factory picks between them.
 */
#include "application/applicationdescriptor.h"

namespace {

template <bool WINDOW, uint16_t WIDTH, uint16_t HEIGHT>
class cFixedDescriptor : public cApplicationDescriptor {
public:
    explicit cFixedDescriptor(const char* text) : text(text) {}
    bool hasWindow() override { return WINDOW; }
    uint16_t width() override { return WIDTH; }
    uint16_t height() override { return HEIGHT; }
    const char* title() override { return text; }

private:
    // The pointer is stored, not the characters, so the text must outlive the descriptor. The
    // string literals passed by the factory last for the whole run.
    const char* text;
};

using cEditorDescriptor = cFixedDescriptor<true, 1420, 840>;
// The model viewer and the model converter share this one.
using cConverterDescriptor = cFixedDescriptor<false, 0, 0>;
using cObjectViewerDescriptor = cFixedDescriptor<true, 1280, 800>;
using cBlobToolDescriptor = cFixedDescriptor<false, 0, 0>;
using cProfilerToolDescriptor = cFixedDescriptor<true, 1280, 720>;
// The size is kept although the memory tool never opens a window.
using cMemoryToolDescriptor = cFixedDescriptor<false, 1280, 720>;

} // namespace

cApplicationDescriptor* createApplicationDescriptor(uint32_t toolNumber)
{
    switch (toolNumber) {
    case 0: return new cEditorDescriptor("Korvane Editor");
    case 1:
    case 2: return new cConverterDescriptor("Kmf to kbf converter");
    case 5: return new cObjectViewerDescriptor("Korvane Object Viewer");
    case 6: return new cBlobToolDescriptor("Blob tool");
    case 7: return new cProfilerToolDescriptor("Profiler Tool");
    case 8: return new cMemoryToolDescriptor("Memory Tool");
    // Numbers 3 and 4, and those above 8, end here.
    default: return nullptr;
    }
}
