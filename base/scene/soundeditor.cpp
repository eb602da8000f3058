/*
 * Builds the node's colour table, raises its fade by the frame time on each resolve, and links it
 * to the nodes it holds, with bounds-checked reads of its item tables.
 */
#include "base/scene/soundeditor.h"

#include <cstring>

#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "kernel/dependencygraph.h"
#include "kernel/kerneltimer.h"

cSoundEditor::cSoundEditor()
{
    classId = ClassID::SOUND_EDITOR;
    const float table[10][4] = {{1, 1, 1, 1},   {1, 0, 1, 1},   {1, 1, 0, 1},   {1, 0, 0, 1},   {0, 0, 1, 1},
                                {0.5f, 0, 1, 1}, {0, 0.5f, 1, 1}, {1, 0, 0.5f, 1}, {1, 0.5f, 0, 1}, {0.5f, 0.5f, 1, 1}};
    std::memcpy(colors, table, sizeof(colors));
}

cSoundEditor::~cSoundEditor()
{
    delete[] itemBytes;
    delete[] itemWords;
    delete[] nodes;
}

void cSoundEditor::insert(cDependencyGraph* graph, int32_t v)
{
    if (!graph) return;
    for (uint32_t i = 0; i < nodeCount; ++i) graph->addLink(this, nodes[i], uint8_t(v), 0);
}

void cSoundEditor::remove(cDependencyGraph* graph)
{
    if (!graph) return;
    // Removes the same pairs insert linked, so the node table must not change in between.
    for (uint32_t i = 0; i < nodeCount; ++i) graph->removeLink(this, nodes[i]);
}

bool cSoundEditor::resolve()
{
    auto* timer = kernelService<cWin32KernelTimer>(ClassID::KERNEL_TIMER);
    if (timer) fade += timer->getDeltaSeconds();
    // A fade of 0.95 plus a frame of 0.1 gives 1.05, which is held at 1.
    if (fade > 1.0f) fade = 1.0f;
    valid = 1;
    return true;
}

uint16_t cSoundEditor::getItemWord(uint16_t index)
{
    return index < itemCount && itemWords ? itemWords[index] : 0;
}

uint8_t cSoundEditor::getItemByte(uint16_t index)
{
    return index < itemCount && itemBytes ? itemBytes[index] : 0;
}

void cSoundEditor::appendValue(int32_t v)
{
    // When the table refuses the value it is dropped with a warning and the earlier ones stay.
    if (!values.append(v)) KLOG_WRN(MODULE_BASE, "cSoundEditor::appendValue", "value table full");
}

cBase* createSoundEditor()
{
    return new cSoundEditor();
}
