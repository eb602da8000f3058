#pragma once
#include <cstdint>

class cQuadTreeLeaf;

// A growable array of leaves: the tree walks use it as a stack, the camera
// pairs as their leaf lists. Capacity doubles when full, so a pass allocates
// nothing once the queues have grown.
class cQuadTreeLeafQueue {
public:
    cQuadTreeLeafQueue();
    ~cQuadTreeLeafQueue();
    cQuadTreeLeafQueue(const cQuadTreeLeafQueue&) = delete;
    cQuadTreeLeafQueue& operator=(const cQuadTreeLeafQueue&) = delete;

    void push(cQuadTreeLeaf* leaf);
    // The last leaf, removed; null when empty.
    cQuadTreeLeaf* pop();
    // Later leaves move down one place.
    void remove(uint32_t i);
    cQuadTreeLeaf* getElem(uint32_t i);
    uint32_t getNElem() const { return nElem; }
    bool contain(const cQuadTreeLeaf* leaf) const;
    // The index of the leaf, or nElem when absent.
    uint32_t find(const cQuadTreeLeaf* leaf) const;
    void pushIfAbsent(cQuadTreeLeaf* leaf);
    void removeLeaf(const cQuadTreeLeaf* leaf);
    void clear() { nElem = 0; }

private:
    uint32_t nElem = 0;
    uint32_t capacity = 1;
    cQuadTreeLeaf** elem;
};
