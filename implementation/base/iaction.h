#pragma once
#include <cstdint>

#include "implementation/kernel/base.h"
#include "platform/math/vectormath.h"

class ILevel;
class cSelectionList;

// One undoable change of a level. An action is made empty; exactly one of its
// edit operations is then called on it (move, rotate and scale again for every
// mouse move of a drag), which fixes its kind and records what undo and redo need.
class IAction : public cBase {
public:
    IAction() { classId = ClassID::ACTION; }

    virtual void flip(cSelectionList* selection, ILevel* level) = 0;
    virtual void move(cSelectionList* selection, ILevel* level, const Vector3& position, uint32_t axisMode) = 0;
    virtual bool rotate(cSelectionList* selection, ILevel* level, float angle, uint32_t flags, float increment) = 0;
    virtual bool scale(cSelectionList* selection, ILevel* level, const Vector3& factors, float minimum,
                       uint32_t flags, float increment) = 0;
    virtual bool select(cSelectionList* selection, ILevel* level) = 0;
    // A new graph of one node at the position; its box becomes the selection.
    virtual void createGraph(cSelectionList* selection, ILevel* level, const char* graphName,
                             const Vector3& position) = 0;
    // A new node of the graph, linked from the selected nodes of that graph.
    virtual void addGraphNode(cSelectionList* selection, ILevel* level, const char* graphName,
                              const Vector3& position) = 0;
    // Links every selected node of the graph to its node `nodeIndex`; false when none was made.
    virtual bool addGraphLink(cSelectionList* selection, ILevel* level, const char* graphName, uint32_t nodeIndex) = 0;
    // Removes the links between selected nodes of one graph; false when there was none.
    virtual bool removeGraphLinks(cSelectionList* selection, ILevel* level) = 0;
    // New instances of the model files (below the objects folder) at the
    // position; with `snap2D` placed on whole or half units. They become the selection.
    virtual void insertObjects(cSelectionList* selection, ILevel* level, const char* const* modelFiles,
                               uint16_t count, const Vector3& position, bool snap2D) = 0;
    virtual void deleteInstances(cSelectionList* selection, ILevel* level) = 0;
    // The frozen-ID array is the editor's, grown and shrunk with std::realloc.
    virtual bool freeze(cSelectionList* selection, ILevel* level, uint32_t** frozenIds, uint16_t* frozenCount) = 0;
    virtual bool unFreezeAll(uint32_t** frozenIds, uint16_t* frozenCount, uint16_t defaultCount) = 0;
    // Copies of the selection around the target (x and y), each at its source's height.
    virtual void duplicateInstances(cSelectionList* selection, ILevel* level, const Vector3& target) = 0;
    virtual void rename(cSelectionList* selection, ILevel* level, const char* newName) = 0;
    virtual bool resetOrientation(cSelectionList* selection, ILevel* level) = 0;
    virtual void undo() = 0;
    virtual void redo() = 0;
};
