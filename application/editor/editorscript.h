#pragma once
#include <cstdint>

#include "implementation/script/inativestruct.h"
#include "implementation/script/iscript.h"
#include "platform/math/vectormath.h"

class cEditorCamera;
class cEditorScriptInputComponent;
class IAction;
class ICursor;
class IInputField;
class ILevel;
class ILineGeometry;
class IObject;
class IRenderTarget;
class IView;

// The level editor's state, laid out for its script environment.
struct cEditorScriptNativeStruct {
    static constexpr uint8_t NUM_GRAPH_TYPES = 9;
    static constexpr uint32_t MAX_PATH_TEXT = 260;

    ILevel* level;
    ICursor* cursor;
    cEditorCamera* camera;
    IView* view;
    IRenderTarget* renderTarget;
    IAction* selectAction;
    IAction* moveAction;
    IAction* rotateAction;
    IAction* scaleAction;
    ILineGeometry** graphLineGeometries;
    ILineGeometry* boundingBoxLineGeometry;
    ILineGeometry* selectorRectangleLineGeometry;
    IObject** selectedObjectsBackup;
    IObject** graphLineObjects;
    IObject* boundingBoxLineObject;
    IObject* selectorRectangleLineObject;
    float mouseScreenPosX;
    float mouseScreenPosY;
    float scaleIncrement;
    float rotationIncrement;
    float graphLineGeometryWidth;
    float boundingBoxLingGeometryWidth;
    float selectorRectangleLineWidth;
    float actionStartX;
    float actionStartY;
    float startAngleZ;
    float selectionCenterAtStart[3];
    float prevCameraTransform[16];
    float prevZoom;
    float defaultCameraPos[3];
    float defaultCameraZoom;
    char levelFileName[MAX_PATH_TEXT];
    char* lastKmfPath;
    char** graphNames;
    char** objectNamesNotToSave;
    uint32_t* frozenInstanceIds;
    uint32_t nGraphs;
    uint16_t nFrozenInstanceIds;
    uint16_t defaultNumOfFrozenInstances;
    uint16_t nSelectedObjectsBackup;
    uint8_t inputComponentIndex;
    uint8_t mode;
    uint8_t graphType;
    uint8_t prevMouseButtonState;
    uint8_t controlState;
    uint8_t cameraTransformMode;
    bool showGraphArrows;
    bool actionEnabled;
    bool editorIsActive;
    bool useEditorMode2D;
    bool showBackground;
    bool autoSelectEnabled;
    bool collectivePivotEnabled;
    bool resolutionPreviewIsActive;
    IScript::tArray keyCodes;
    IInputField* inputFieldPosition[3];
    IInputField* inputFieldRotation[3];
    IInputField* inputFieldScale[3];
    IInputField* inputFieldInstanceName;
    IInputField* inputFieldGroupName;
    IInputField* inputFieldShapeDepth;
    IInputField* inputFieldShapeVertexWeight;
};

struct cEditorRightPanelScriptNativeStruct {
    float lastMouseX;
    float lastMouseY;
};

class cEditorScriptNativeStructDescription : public INativeStruct {
public:
    cEditorScriptNativeStructDescription();
    void print() override {}
    uint32_t getStructSize() override { return sizeof(cEditorScriptNativeStruct); }
};

class cEditorRightPanelScriptNativeStructDescription : public INativeStruct {
public:
    cEditorRightPanelScriptNativeStructDescription();
    void print() override {}
    uint32_t getStructSize() override { return sizeof(cEditorRightPanelScriptNativeStruct); }
};

// The level editor's behaviour: messages from the view, the toolbar and the
// editor application, and the keys its input component collects. Every edit
// of the level is an action on the undo queue.
class cEditorScript : public IScript {
public:
    static constexpr const char* NAME = "editorScript";
    static constexpr const char* RECORD_NAME = "cEditorScriptNativeStruct";
    static constexpr const char* PANEL_RECORD_NAME = "cEditorRightPanelScriptNativeStruct";
    static constexpr const char* SETTINGS_FILE = "ini/editor.ini";
    static constexpr const char* BOX_FILE_NAME = "/editor/box";
    enum : uint8_t { MODE_SELECT = 0, MODE_MOVE, MODE_ROTATE, MODE_SCALE, MODE_GRAPH, MODE_QUICK_TRANSFORM };
    enum : uint8_t { CAMERA_PAN = 0, CAMERA_RIGHT_DRAG = 1, CAMERA_ZOOM = 2, CAMERA_NONE = 3 };
    static constexpr uint32_t KEY_CAPACITY = 200;
    // Where inserted and duplicated objects stand when placed at the mouse.
    static constexpr float PLACEMENT_DEPTH = 89.0f;

    cEditorScript();
    ~cEditorScript() override;
    cEditorScript(const cEditorScript&) = delete;
    cEditorScript& operator=(const cEditorScript&) = delete;

    void print() override {}
    uint32_t getNumBlockers() override { return 0; }
    uint32_t getNumDependents() override { return 0; }
    int32_t getBlocker(uint32_t) override { return SCRIPT_DEPENDENCY_UNSUPPORTED; }
    int32_t getDependent(uint32_t) override { return SCRIPT_DEPENDENCY_UNSUPPORTED; }
    IScriptEnvironment* createEnvironment() override;
    void destroyEnvironment(IScriptEnvironment* environment) override;
    bool isDisabled() override { return false; }
    void init(IScriptEnvironment* environment) override;
    void step(IScriptEnvironment* environment) override;
    void exit(IScriptEnvironment* environment) override;
    int32_t callFunction(IScriptEnvironment* environment, const char* function, const char* text) override;

    cEditorScriptInputComponent* getInputComponent() const { return inputComponent; }

    // The same operations on the record itself.
    int32_t handleMessage(cEditorScriptNativeStruct* stmp, const char* function, const char* text);
    void stepKeys(cEditorScriptNativeStruct* stmp);
    void handleKey(cEditorScriptNativeStruct* stmp, uint16_t code);
    static void readSettings(cEditorScriptNativeStruct* stmp, const char* fileName);
    static void freeSettings(cEditorScriptNativeStruct* stmp);
    static const char* helpText();

    int32_t setEditorMode(cEditorScriptNativeStruct* stmp, const char* text);
    void undo(cEditorScriptNativeStruct* stmp);
    void redo(cEditorScriptNativeStruct* stmp);
    void nudge(cEditorScriptNativeStruct* stmp, float dx, float dy);
    void cancelAction(cEditorScriptNativeStruct* stmp);

    // Mouse.
    void onMouseClick(cEditorScriptNativeStruct* stmp, float x, float y, uint8_t buttons);
    void onMouseMove(cEditorScriptNativeStruct* stmp, float x, float y, uint8_t buttons);
    void onMouseRelease(cEditorScriptNativeStruct* stmp, uint8_t buttons);
    void storeMouse(cEditorScriptNativeStruct* stmp, float x, float y);
    Vector4 mouseWorldPosition(cEditorScriptNativeStruct* stmp);
    IObject* pickObject(cEditorScriptNativeStruct* stmp);
    bool isPickable(cEditorScriptNativeStruct* stmp, IObject* candidate);
    void doSelect(cEditorScriptNativeStruct* stmp, IObject** candidates, uint16_t count, bool start, bool additive);
    void finishSelection(cEditorScriptNativeStruct* stmp);
    void backupSelection(cEditorScriptNativeStruct* stmp);

    // Graphs: node boxes keep their nodes where they stand.
    void graphLeftClick(cEditorScriptNativeStruct* stmp);
    void graphRightClick(cEditorScriptNativeStruct* stmp);
    void removeGraphLinks(cEditorScriptNativeStruct* stmp);
    void refreshGraphs(cEditorScriptNativeStruct* stmp);
    void addGraphGeometry(cEditorScriptNativeStruct* stmp, const char* name);
    void removeGraphGeometry(cEditorScriptNativeStruct* stmp, uint32_t index);
    // The line colour of a graph by the type its name carries.
    static bool graphColour(const char* name, float rgba[4]);
    // Lines around every selected object and around the whole selection.
    void updateBoundingBoxGeometry(cEditorScriptNativeStruct* stmp);
    // Graphs and bounding box, after any edit.
    void redraw(cEditorScriptNativeStruct* stmp);
    static void createLineObject(cEditorScriptNativeStruct* stmp, float width, IObject** object,
                                 ILineGeometry** geometry);
    static void releaseLineObject(cEditorScriptNativeStruct* stmp, IObject** object, ILineGeometry** geometry);
    // The first "graph.<type>.<nnnn>" the level has no graph of.
    static bool nextGraphName(ILevel* level, uint8_t graphType, char* out, uint32_t outSize);

    // Object commands and files.
    int32_t insertKmf(cEditorScriptNativeStruct* stmp, const char* text);
    // Inserts the model files (relative to the objects folder) at the position.
    void insertFiles(cEditorScriptNativeStruct* stmp, const char* const* files, uint16_t count, const Vector3& position);
    void deleteKmf(cEditorScriptNativeStruct* stmp);
    void duplicateInstance(cEditorScriptNativeStruct* stmp, const char* text);
    void duplicateAt(cEditorScriptNativeStruct* stmp, const Vector3& target);
    void freezeSelectedObjects(cEditorScriptNativeStruct* stmp);
    void unFreezeAll(cEditorScriptNativeStruct* stmp);
    void linkObjects(cEditorScriptNativeStruct* stmp);
    bool saveLevel(cEditorScriptNativeStruct* stmp);
    void saveLevelAs(cEditorScriptNativeStruct* stmp);
    void saveRenderTarget(cEditorScriptNativeStruct* stmp);
    void resetTransform(cEditorScriptNativeStruct* stmp);
    // The level script exports the level's background picture(s); false
    // (logged) for a level without a script.
    bool saveMap(cEditorScriptNativeStruct* stmp, const char* text);
    void flipObjects(cEditorScriptNativeStruct* stmp);
    void resetCamera(cEditorScriptNativeStruct* stmp);

    // Right panel: the fields follow the selection, and edits typed into
    // them move, rotate or scale it; the shape settings have no undo.
    void updateUI(cEditorScriptNativeStruct* stmp);
    int32_t objectPositionChanged(cEditorScriptNativeStruct* stmp, const char* text);
    int32_t objectRotationChanged(cEditorScriptNativeStruct* stmp, const char* text);
    int32_t objectScaleChanged(cEditorScriptNativeStruct* stmp, const char* text);
    void shapeDepthChanged(cEditorScriptNativeStruct* stmp);
    void shapeVertexWeightChanged(cEditorScriptNativeStruct* stmp);
    void stepVertexWeight(cEditorScriptNativeStruct* stmp, bool up);

    // The new name for the second object of a link ("key.012(/key)" linked to
    // "gate.005(/gate)" becomes "key.005(/key)"); false when a part is missing.
    static bool buildLinkedName(const char* object1, const char* word1, const char* object2, char* out,
                                uint32_t outSize);

private:
    cEditorScriptInputComponent* inputComponent;
};

class cEditorScriptResource : public IScriptResource {
public:
    void print() override {}
    void reservedResourceOp() override {}
    IScript* getScript() override { return &script; }
    int32_t getResourceType() override { return 0; }

private:
    cEditorScript script;
};
