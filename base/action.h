#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "implementation/base/iaction.h"
#include "platform/math/vectormath.h"

class IGraph;
class IObject;

// An undoable level edit (see IAction). The records are heap arrays, zero-filled
// when made; instances are found again by ID through the level, so an action
// stays valid while the objects it touched are destroyed and re-created.
class cAction : public IAction {
public:
    enum : uint32_t {
        KIND_SELECT = 0,
        KIND_MOVE = 1,
        KIND_ROTATE = 2,
        KIND_SCALE = 3,
        KIND_INSERT = 4,
        KIND_DELETE = 5,
        KIND_DUPLICATE = 6,
        KIND_CREATE_GRAPH = 7,
        KIND_ADD_NODE = 8,
        KIND_ADD_LINK = 9,
        KIND_REMOVE_LINKS = 10,
        KIND_FREEZE = 11,
        KIND_UNFREEZE_ALL = 12,
        KIND_RENAME = 13,
        KIND_RESET_ORIENTATION = 14,
        KIND_FLIP = 15,
        KIND_NONE = 16
    };
    // Bits of `rotate`'s flags.
    enum : uint32_t { ROTATE_SNAP = 1, ROTATE_ABSOLUTE = 2, ROTATE_OWN_PIVOT = 4 };
    // Bits of `scale`'s flags.
    enum : uint32_t { SCALE_UNIFORM = 1, SCALE_KEEP_Z = 2, SCALE_SNAP = 4, SCALE_ABSOLUTE = 8, SCALE_OWN_PIVOT = 0x10 };
    // `move`'s axis modes besides 0, 1 and 2 (one axis).
    enum : uint32_t { MOVE_DOMINANT_AXIS = 3, MOVE_ALL_AXES = 4 };
    // A scale factor with this value leaves its axis alone.
    static constexpr float NOT_GIVEN = 3.4028235e38f;
    static constexpr uint32_t NO_INSTANCE = 0xFFFFFFFFu;

    struct tGraphData {
        char* graphName;
        uint32_t nodeId;
        uint32_t* linkedToIds;
        uint32_t nLinkedTo;
        uint32_t* linkedFromIds;
        uint32_t nLinkedFrom;
    };
    struct tInstance {
        uint32_t instanceId;
        char* instanceName;
        char* fileName;
        Matrix4 transform;
        tGraphData* graphData;
    };

    cAction();
    ~cAction() override;
    cAction(const cAction&) = delete;
    cAction& operator=(const cAction&) = delete;

    void print() override {}
    void flip(cSelectionList* selection, ILevel* level) override;
    void move(cSelectionList* selection, ILevel* level, const Vector3& position, uint32_t axisMode) override;
    bool rotate(cSelectionList* selection, ILevel* level, float angle, uint32_t flags, float increment) override;
    bool scale(cSelectionList* selection, ILevel* level, const Vector3& factors, float minimum, uint32_t flags,
               float increment) override;
    bool select(cSelectionList* selection, ILevel* level) override;
    void createGraph(cSelectionList* selection, ILevel* level, const char* graphName, const Vector3& position) override;
    void addGraphNode(cSelectionList* selection, ILevel* level, const char* graphName, const Vector3& position) override;
    bool addGraphLink(cSelectionList* selection, ILevel* level, const char* graphName, uint32_t nodeIndex) override;
    bool removeGraphLinks(cSelectionList* selection, ILevel* level) override;
    static constexpr const char* BOX_FILE_NAME = "/editor/box";
    static constexpr float BOX_SCALE = 7.0f;
    // The graph and node index a node box's name gives ("graphNode.<graph>.<nnnn>(...)");
    // false for other names.
    static bool parseNodeName(const char* objectName, char* graphName, uint32_t graphNameSize, uint32_t* nodeId);
    void insertObjects(cSelectionList* selection, ILevel* level, const char* const* modelFiles, uint16_t count,
                       const Vector3& position, bool snap2D) override;
    void deleteInstances(cSelectionList* selection, ILevel* level) override;
    void duplicateInstances(cSelectionList* selection, ILevel* level, const Vector3& target) override;
    bool freeze(cSelectionList* selection, ILevel* level, uint32_t** frozenIds, uint16_t* frozenCount) override;
    bool unFreezeAll(uint32_t** frozenIds, uint16_t* frozenCount, uint16_t defaultCount) override;
    void rename(cSelectionList* selection, ILevel* level, const char* newName) override;
    bool resetOrientation(cSelectionList* selection, ILevel* level) override;
    void undo() override;
    void redo() override;

    uint32_t getKind() const { return kind; }
    uint16_t getNOriginalInstances() const { return nOriginalInstances; }
    uint16_t getNNewInstances() const { return nNewInstances; }
    const tInstance* getOriginalInstance(uint16_t i) const { return i < nOriginalInstances ? &originalInstances[i] : nullptr; }
    const tInstance* getNewInstance(uint16_t i) const { return i < nNewInstances ? &newInstances[i] : nullptr; }

    // Bits of saveInstanceData's flags.
    enum : uint32_t {
        SAVE_ID = 2,
        SAVE_NAME = 4,
        SAVE_FILE = 8,
        SAVE_MATRIX = 0x10,
        SAVE_GRAPH = 0x20,
        SAVE_LINKS = 0x40,
        SAVE_DESCENDING = 0x80
    };
    // The current angle of an axis in the x-y plane, 0 to 2 pi counter-clockwise from x.
    static float getAngle(const Vector4& axis);
    // The part of an object name before "(" and the text inside the parentheses.
    static char* getInstanceName(const char* objectName);
    static char* getFileName(const char* objectName);

private:
    // Records the selection's instances; answers the number recorded.
    uint16_t saveInstanceData(tInstance** records, uint16_t* count, uint32_t flags);
    void recordCurrent(const tInstance* from, uint16_t count, tInstance** records, uint16_t* nRecords);
    // Fixes the kind; false (logged) without a selection list.
    bool beginEdit(uint32_t newKind, cSelectionList* selection, ILevel* level);
    bool isSingleGraphNode(cSelectionList* selection);
    IObject* findInstance(uint32_t instanceId);
    void selectRecords(const tInstance* records, uint16_t count);
    void setPlacement(uint32_t instanceId, const Matrix4& matrix);
    void setRotationOnly(uint32_t instanceId, const Matrix3& rotation);
    void appendFrozen(const tInstance* records, uint16_t count);
    void resizeFrozen(uint16_t count);
    static void freeRecords(tInstance** records, uint16_t* count);
    // Creates the record's instance: under its ID and name when it has one,
    // else a new one whose ID and name are recorded.
    IObject* insertObjectHelper(tInstance* record, bool snap2D);
    // Removes the recorded instances; graph-node boxes leave their graphs.
    void removeRecorded(tInstance* records, uint16_t count);
    void recordNodeData();
    void relinkRecordedNodes();
    // The graph name with its last four digits replaced by the first counter
    // from 0000 that neither the level nor `taken` uses.
    std::string findNextSimilarEmptyGraph(const char* graphName, const std::map<std::string, std::string>& taken);
    // Links the copies of a duplicate as their sources are linked.
    void linkCopies();
    static void copyRecord(const tInstance& from, tInstance* to);
    // Undo and redo of insert, delete and duplicate; false for other kinds.
    bool undoObjectEdit();
    void addGraphNodeHelper(tInstance* record);
    void removeGraphNodeHelper(tInstance* record, bool reselect);
    // Switches the record's node, added at its graph's end, into `place`;
    // both boxes are named for their new indices.
    void moveNodeInto(tInstance* record, uint32_t place);
    void nameBox(IGraph* graph, const char* graphName, uint32_t nodeId);
    // Moves every node of the other graphs the selection touches into the
    // target graph (redo) or back into their own graphs (undo).
    void mergeGraphs();
    void unmergeGraphs();
    void linkFromRecords();
    bool undoGraphEdit();
    // Records the selected node boxes with their graph, index and links (as box IDs).
    void recordNodes();
    // The graph and node of a record, found again by its box's current name.
    IGraph* nodeOf(const tInstance& record, uint32_t* nodeId);
    void setLinks(bool linked);
    bool redoGraphEdit();
    bool redoObjectEdit();

    uint16_t* frozenCountTarget = nullptr;
    uint32_t** frozenIdsTarget = nullptr;
    Vector3 pivot;
    Vector3 startPosition;
    Vector3 currentPosition;
    float startAngle = 0.0f;
    cSelectionList* selectionList = nullptr;
    uint32_t kind = KIND_NONE;
    ILevel* level = nullptr;
    tInstance* originalInstances = nullptr;
    tInstance* newInstances = nullptr;
    uint16_t nOriginalInstances = 0;
    uint16_t nNewInstances = 0;
};

cBase* createAction();
