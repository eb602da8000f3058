/*
 * Stores leaf pointers in a malloc'd array that it owns, without owning the leaves themselves.
 * Pushing and popping work at the end, while the duplicate check and the removal by leaf build on
 * a linear scan from the front.
 */
#include "base/scene/quadtreeleafqueue.h"

#include <cstdlib>

#include "implementation/kernel/log.h"

cQuadTreeLeafQueue::cQuadTreeLeafQueue() : elem(static_cast<cQuadTreeLeaf**>(std::malloc(sizeof(cQuadTreeLeaf*))))
{
    // With capacity 0 the first push calls realloc on a null pointer, which allocates afresh.
    if (!elem) capacity = 0;
}

cQuadTreeLeafQueue::~cQuadTreeLeafQueue()
{
    std::free(elem);
}

void cQuadTreeLeafQueue::push(cQuadTreeLeaf* leaf)
{
    if (nElem >= capacity) {
        uint32_t grown = capacity ? capacity * 2 : 1;
        auto* bigger = static_cast<cQuadTreeLeaf**>(std::realloc(elem, sizeof(cQuadTreeLeaf*) * grown));
        // When realloc fails the old block is still valid and stays in use; the new leaf is
        // dropped.
        if (!KCHECK(MODULE_BASE, "cQuadTreeLeafQueue::push", bigger != NULL)) return;
        elem = bigger;
        capacity = grown;
    }
    elem[nElem++] = leaf;
}

cQuadTreeLeaf* cQuadTreeLeafQueue::pop()
{
    return nElem ? elem[--nElem] : nullptr;
}

void cQuadTreeLeafQueue::remove(uint32_t i)
{
    if (!KCHECK(MODULE_BASE, "cQuadTreeLeafQueue::remove", nElem != 0)) return;
    if (!KCHECK(MODULE_BASE, "cQuadTreeLeafQueue::remove", i < nElem)) return;
    // The order is kept, so a caller walking by index finds the next leaf at i after a removal.
    for (uint32_t k = i + 1; k < nElem; ++k) elem[k - 1] = elem[k];
    --nElem;
}

cQuadTreeLeaf* cQuadTreeLeafQueue::getElem(uint32_t i)
{
    if (!KCHECK(MODULE_BASE, "cQuadTreeLeafQueue::getElem", i < nElem)) return nullptr;
    return elem[i];
}

uint32_t cQuadTreeLeafQueue::find(const cQuadTreeLeaf* leaf) const
{
    for (uint32_t i = 0; i < nElem; ++i)
        if (elem[i] == leaf) return i;
    return nElem;
}

bool cQuadTreeLeafQueue::contain(const cQuadTreeLeaf* leaf) const
{
    return find(leaf) != nElem;
}

void cQuadTreeLeafQueue::pushIfAbsent(cQuadTreeLeaf* leaf)
{
    if (!contain(leaf)) push(leaf);
}

void cQuadTreeLeafQueue::removeLeaf(const cQuadTreeLeaf* leaf)
{
    uint32_t i = find(leaf);
    if (i != nElem) remove(i);
}
