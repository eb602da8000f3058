// The editor script's right panel: the fields show the selection's place,
// scale, name and graph shape, and typing into them edits the selection
// through undoable actions (the shape settings have no undo).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "application/editor/editorscript.h"
#include "base/action.h"
#include "base/actionqueue.h"
#include "base/level/level.h"
#include "base/scene/selectionlist.h"
#include "implementation/base/iaction.h"
#include "implementation/base/igraph.h"
#include "implementation/base/ilevel.h"
#include "implementation/base/iobject.h"
#include "implementation/base/irendercomponent.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/window/iwidgets.h"
#include "window/widgets.h"

namespace {

constexpr double DEGREES_TO_RADIANS = 0.017453292519943295;
constexpr float SCALE_MINIMUM = 0.1f;
// Scales closer than this count as equal in updateUI, so that rounding in the matrices does not
// blank a field the whole selection shares.
constexpr float SAME_SCALE = 0.0001f;
constexpr float WEIGHT_STEP = 0.5f;
constexpr uint32_t WEIGHT_SPREAD = 3;

cSelectionList* selectionList()
{
    return kernelService<cSelectionList>(ClassID::SELECTION_LIST);
}

// A field the user is typing into keeps its text.
void setField(IInputField* field, const char* text)
{
    // A null field is skipped, so callers need not test for one. The cast finds the widget class
    // that knows whether typing is going on; a field of another class is simply written.
    auto* widget = dynamic_cast<cInputField*>(field);
    if (field && !(widget && widget->isEditing())) field->setText(text);
}

void setNumber(IInputField* field, float value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.3f", double(value));
    setField(field, text);
}

// The field's text as a number; false for an empty or non-numeric text.
bool readNumber(IInputField* field, float* out)
{
    const char* text = field ? field->getText() : nullptr;
    // sscanf stops at the first character that cannot belong to the number, so "12.5abc" reads as
    // 12.5. On an empty or non-numeric text *out keeps the value the caller gave it.
    return text && std::sscanf(text, "%f", out) == 1;
}

// The axis index of "x", "y" or "z" in any case, or -1.
int axisOf(const char* text)
{
    if (!text) return -1;
    if (strcasecmp(text, "x") == 0) return 0;
    if (strcasecmp(text, "y") == 0) return 1;
    if (strcasecmp(text, "z") == 0) return 2;
    return -1;
}

// Ends the caller's ownership: the queue takes the action, and without a queue it is released
// here. Callers therefore finish their work on the action before they push it.
void push(IAction* action)
{
    if (cActionQueue* queue = kernelService<cActionQueue>(ClassID::ACTION_QUEUE))
        queue->push(action);
    else
        releaseKernelObject(action);
}

// The lengths of the first three rows of the object's world matrix.
bool scaleOf(IObject* object, float scale[3])
{
    auto* render = dynamic_cast<IRenderComponent*>(object->getComponent(OBJECT_RENDER_COMPONENT));
    const float* m = render ? render->getWorldMatrix() : nullptr;
    if (!m) return false;
    // Row r starts at element r * 4, and its fourth element is left out. A row (0, 2, 0) has the
    // length 2, so a turned object still shows its plain scale, while the sign of a mirrored axis
    // is lost.
    for (int r = 0; r < 3; ++r) scale[r] = std::sqrt(m[r * 4] * m[r * 4] + m[r * 4 + 1] * m[r * 4 + 1] + m[r * 4 + 2] * m[r * 4 + 2]);
    return true;
}

// The graph (with a shape) and node index whose box the object is.
IGraph* shapedGraphOf(ILevel* level, IObject* object, uint32_t* nodeId)
{
    char name[128];
    if (!level || !object || !cAction::parseNodeName(object->getObjectName(), name, sizeof(name), nodeId)) return nullptr;
    IGraph* graph = level->getGraph(name);
    // The check against the node count lets callers use the index on the graph without a test of
    // their own. *nodeId may be set although the result is null, so it counts only together with a
    // graph.
    return graph && graph->getShape() && *nodeId < graph->getNNodes() ? graph : nullptr;
}

// The name of the group every selected object belongs to; "" when they differ
// or the group is not one of the level's.
const char* commonGroupName(ILevel* level, cSelectionList* selection, uint16_t count)
{
    auto* full = dynamic_cast<cLevel*>(level);
    if (!full || count == 0) return "";
    // The first object's group is the reference, and the first object in another group ends the
    // search with "". A group index outside the level's active groups is refused before its name
    // is looked up.
    IObject* first = selection->getSelected(0);
    const uint8_t group = first ? full->getInstanceGroupID(first) : 0;
    if (!first || group >= full->getNActiveGroup()) return "";
    for (uint16_t i = 1; i < count; ++i) {
        IObject* object = selection->getSelected(i);
        if (!object || full->getInstanceGroupID(object) != group) return "";
    }
    const char* name = full->getActiveGroupName(group);
    return name ? name : "";
}

} // namespace

// Runs on each redraw, so it must cope with an empty selection and leave alone the field that is
// being typed into. It does not write the vertex weight field, which stepVertexWeight fills.
void cEditorScript::updateUI(cEditorScriptNativeStruct* stmp)
{
    cSelectionList* selection = selectionList();
    const uint16_t count = selection ? uint16_t(selection->getCount()) : 0;
    if (count == 0) {
        for (int a = 0; a < 3; ++a) {
            setField(stmp->inputFieldPosition[a], "");
            setField(stmp->inputFieldRotation[a], "");
            setField(stmp->inputFieldScale[a], "");
        }
        setField(stmp->inputFieldInstanceName, "");
        setField(stmp->inputFieldGroupName, "");
        setField(stmp->inputFieldShapeDepth, "");
        return;
    }
    Vector4 centre(0.0f, 0.0f, 0.0f, 0.0f);
    selection->getCentre(&centre);
    for (int a = 0; a < 3; ++a) {
        setNumber(stmp->inputFieldPosition[a], centre[a]);
        setField(stmp->inputFieldRotation[a], "");
    }
    IObject* first = selection->getSelected(0);
    setField(stmp->inputFieldInstanceName, count == 1 && first ? first->getObjectName() : "");
    setField(stmp->inputFieldGroupName, commonGroupName(stmp->level, selection, count));
    float firstScale[3] = {0, 0, 0};
    const bool scaled = first && scaleOf(first, firstScale);
    for (int a = 0; a < 3; ++a) {
        // Each axis is compared by itself: objects scaled (2, 1, 1) and (2, 3, 1) show 2.000 in x,
        // nothing in y and 1.000 in z. An object without a world matrix blanks all three fields.
        bool same = scaled;
        for (uint16_t i = 1; same && i < count; ++i) {
            float other[3];
            IObject* object = selection->getSelected(i);
            same = object && scaleOf(object, other) && std::fabs(other[a] - firstScale[a]) < SAME_SCALE;
        }
        if (same)
            setNumber(stmp->inputFieldScale[a], firstScale[a]);
        else
            setField(stmp->inputFieldScale[a], "");
    }
    // The first selected box of a graph with a shape supplies the depth; the rest are not asked.
    // Without such a box the field keeps its last text.
    for (uint16_t i = 0; i < count; ++i) {
        uint32_t nodeId = 0;
        if (IGraph* graph = shapedGraphOf(stmp->level, selection->getSelected(i), &nodeId)) {
            char text[32];
            std::snprintf(text, sizeof(text), "%d", int(graph->getShape()->getDepth()));
            setField(stmp->inputFieldShapeDepth, text);
            break;
        }
    }
}

int32_t cEditorScript::objectPositionChanged(cEditorScriptNativeStruct* stmp, const char* text)
{
    static const char* method = "cEditorScript::objectPositionChanged";
    if (!stmp->editorIsActive) return 1;
    const int axis = axisOf(text);
    if (axis < 0) {
        KASSERT_FAILED(MODULE_APPLICATION, method);
        return -1;
    }
    cSelectionList* selection = selectionList();
    float value = 0.0f;
    // An empty selection or a text without a number is no error: the message counts as handled and
    // no action is made.
    if (!selection || selection->getCount() == 0 || !readNumber(stmp->inputFieldPosition[axis], &value)) return 1;
    IAction* action = createKernelObject<IAction>(ClassID::ACTION);
    if (!action) return 1;
    Vector4 centre(0.0f, 0.0f, 0.0f, 0.0f);
    selection->getCentre(&centre);
    Vector3 at(centre.x, centre.y, centre.z);
    // The action is given the present centre first and the wanted one second. With the centre at
    // (10, 20, 0) and 50 typed for x, the calls pass (10, 20, 0) and (50, 20, 0), so the other
    // axes keep their place.
    action->move(selection, stmp->level, at, cAction::MOVE_ALL_AXES);
    at[axis] = value;
    action->move(selection, stmp->level, at, cAction::MOVE_ALL_AXES);
    push(action);
    redraw(stmp);
    return 1;
}

int32_t cEditorScript::objectRotationChanged(cEditorScriptNativeStruct* stmp, const char* text)
{
    static const char* method = "cEditorScript::objectRotationChanged";
    const int axis = axisOf(text);
    // Objects turn about z alone here, so x and y are known names that are refused quietly, while
    // any other text is reported as a failed assertion.
    if (axis == 0 || axis == 1) return -1;
    if (axis != 2) {
        KASSERT_FAILED(MODULE_APPLICATION, method);
        return -1;
    }
    if (!stmp->editorIsActive) return 1;
    cSelectionList* selection = selectionList();
    float degrees = 0.0f;
    if (!selection || selection->getCount() == 0 || !readNumber(stmp->inputFieldRotation[2], &degrees)) return 1;
    IAction* action = createKernelObject<IAction>(ClassID::ACTION);
    if (!action) return 1;
    // The typed angle is the one to reach, not an amount to add: 90 becomes about 1.5708 radians
    // and is passed as absolute.
    action->rotate(selection, stmp->level, float(double(degrees) * DEGREES_TO_RADIANS), cAction::ROTATE_ABSOLUTE, 0.0f);
    push(action);
    redraw(stmp);
    return 1;
}

int32_t cEditorScript::objectScaleChanged(cEditorScriptNativeStruct* stmp, const char* text)
{
    static const char* method = "cEditorScript::objectScaleChanged";
    if (!stmp->editorIsActive) return 1;
    const int axis = axisOf(text);
    if (axis < 0) {
        KASSERT_FAILED(MODULE_APPLICATION, method);
        return -1;
    }
    cSelectionList* selection = selectionList();
    float value = 0.0f;
    if (!selection || selection->getCount() == 0 || !readNumber(stmp->inputFieldScale[axis], &value)) return 1;
    IAction* action = createKernelObject<IAction>(ClassID::ACTION);
    if (!action) return 1;
    // Only the typed axis gets a number; the others carry the NOT_GIVEN mark, so that typing one
    // field does not give a value for the other two.
    Vector3 factors(cAction::NOT_GIVEN, cAction::NOT_GIVEN, cAction::NOT_GIVEN);
    factors[axis] = value;
    action->scale(selection, stmp->level, factors, SCALE_MINIMUM, cAction::SCALE_ABSOLUTE, 0.0f);
    push(action);
    redraw(stmp);
    return 1;
}

void cEditorScript::shapeDepthChanged(cEditorScriptNativeStruct* stmp)
{
    cSelectionList* selection = selectionList();
    float depth = 0.0f;
    if (!selection || !readNumber(stmp->inputFieldShapeDepth, &depth)) return;
    // Boxes that belong to no shaped graph are passed over. Two selected nodes of the same graph
    // set its depth twice to the same value, which changes nothing.
    for (int32_t i = 0; i < selection->getCount(); ++i) {
        uint32_t nodeId = 0;
        if (IGraph* graph = shapedGraphOf(stmp->level, selection->getSelected(uint16_t(i)), &nodeId))
            graph->getShape()->setDepth(depth);
    }
}

void cEditorScript::shapeVertexWeightChanged(cEditorScriptNativeStruct* stmp)
{
    cSelectionList* selection = selectionList();
    float weight = 0.0f;
    if (!selection || !readNumber(stmp->inputFieldShapeVertexWeight, &weight)) return;
    for (int32_t i = 0; i < selection->getCount(); ++i) {
        uint32_t nodeId = 0;
        if (IGraph* graph = shapedGraphOf(stmp->level, selection->getSelected(uint16_t(i)), &nodeId))
            graph->setShapeVertexWeight(nodeId, weight, WEIGHT_SPREAD);
    }
}

void cEditorScript::stepVertexWeight(cEditorScriptNativeStruct* stmp, bool up)
{
    cSelectionList* selection = selectionList();
    if (!selection) return;
    const float step = up ? WEIGHT_STEP : -WEIGHT_STEP;
    for (int32_t i = 0; i < selection->getCount(); ++i) {
        uint32_t nodeId = 0;
        IGraph* graph = shapedGraphOf(stmp->level, selection->getSelected(uint16_t(i)), &nodeId);
        if (!graph) continue;
        char text[32];
        std::snprintf(text, sizeof(text), "%02f", double(graph->getShapeVertexWeight(nodeId) + step));
        setField(stmp->inputFieldShapeVertexWeight, text);
        graph->setShapeVertexWeight(nodeId, step, WEIGHT_SPREAD);
    }
}
