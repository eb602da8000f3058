// The timeline strip's texts: function, start and duration of the entry under
// the mouse and of the one picked with the right button.
#include <cstdio>

#include "application/profilertool/profilertool.h"
#include "application/profilertool/profilertoolscript.h"
#include "base/text/fontmanager.h"
#include "base/text/text.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "kernel/dependencygraph.h"

namespace {

constexpr const char* FONT = "dejavu_sans";
// Our fonts measure one unit per line; the strip's texts are 0.3 of the
// font's 40 pixels.
constexpr float TEXT_SCALE = 0.3f * 40.0f;
// Row 0 belongs to the entry under the mouse, row 1 to the picked one; showEntry takes the same
// row numbers.
constexpr float ROW_Y[2] = {40.0f, 20.0f};

// The entries' colours, in the order of the line materials.
const float COLOURS[6][4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}, {0, 1, 1, 1}, {1, 0, 1, 1}};

} // namespace

// Fills the slots of texts with whatever can be made. A text that fails leaves its slot null,
// which showEntry and releaseTexts skip, and without a level the timeline goes on with its lines
// alone. The slots are overwritten, so a repeated call has to follow releaseTexts.
void cProfilerTimeline::createTexts(ILevel* level, float viewWidth)
{
    auto* fonts = kernelService<cFontManager>(ClassID::FONT_MANAGER);
    if (!fonts || !level) {
        KLOG_ERR(MODULE_APPLICATION, "cProfilerTimeline::createTexts", "The timeline strip has no texts");
        return;
    }
    auto* graph = kernelService<cDependencyGraph>(ClassID::DEPENDENCY_GRAPH);
    auto* timer = kernelService<IDependencyNode>(ClassID::TIMER);
    // For a view 1024 wide the columns sit at 20, 824 and 1004.
    const float x[3] = {20.0f, viewWidth - 200.0f, viewWidth - 20.0f};
    for (uint32_t row = 0; row < 2; ++row)
        for (uint32_t column = 0; column < 3; ++column) {
            cText* text = fonts->createText(FONT);
            if (!text) continue;
            text->setLevel(level);
            // The start and the duration end at their positions.
            text->setAlignment(column == 0 ? cText::ALIGN_LEFT : cText::ALIGN_RIGHT);
            text->setPosition(Vector3(x[column], ROW_Y[row], 0.0f));
            // The matrix carries the size: x and y are scaled by 0.3 * 40 = 12, z is left alone.
            text->setRotation(Matrix3(Vector3(TEXT_SCALE, 0, 0), Vector3(0, TEXT_SCALE, 0), Vector3(0, 0, 1)));
            text->setText("");
            if (graph) {
                text->insert(graph, 1);
                if (timer) graph->addLink(timer, text, 1, 0);
            }
            texts[row][column] = text;
        }
}

// Takes each text out of the graph before destroying it, so that no link is left pointing at a
// dead node. The slots are nulled, which makes a second call do nothing.
void cProfilerTimeline::releaseTexts()
{
    auto* fonts = kernelService<cFontManager>(ClassID::FONT_MANAGER);
    auto* graph = kernelService<cDependencyGraph>(ClassID::DEPENDENCY_GRAPH);
    auto* timer = kernelService<IDependencyNode>(ClassID::TIMER);
    for (auto& row : texts)
        for (cText*& text : row) {
            if (!text) continue;
            if (graph) {
                if (timer) graph->removeLink(timer, text);
                text->remove(graph);
            }
            // Texts come from the font manager and go back through it; a direct release is the
            // fallback for when that service is gone.
            if (fonts) fonts->destroyText(text);
            else releaseKernelObject(text);
            text = nullptr;
        }
}

void cProfilerTimeline::showEntry(uint32_t row, int32_t entry)
{
    if (row >= 2) return;
    cText** line = texts[row];
    // A negative entry is how pickProfilerBar reports that nothing was hit; the row is then
    // blanked.
    if (entry < 0 || uint32_t(entry) >= nEntries) {
        for (uint32_t column = 0; column < 3; ++column)
            if (line[column]) line[column]->setText("");
        return;
    }
    const cProfilerTool::tProfilerEntry& e = entries[entry];
    // Has to follow the same cycle as buildLines, so that a text matches its bar: entry 7 takes 7
    // % 6 = 1, green, in both.
    const float* colour = COLOURS[uint32_t(entry) % 6];
    // A 64-bit number has at most 20 digits, so 32 bytes hold it uncut.
    char start[32], duration[32];
    std::snprintf(start, sizeof start, "%llu", (unsigned long long)e.start);
    std::snprintf(duration, sizeof duration, "%llu", (unsigned long long)e.duration);
    const char* shown[3] = {e.function, start, duration};
    for (uint32_t column = 0; column < 3; ++column) {
        if (!line[column]) continue;
        line[column]->setColor(colour[0], colour[1], colour[2], colour[3]);
        line[column]->setText(shown[column]);
    }
}
