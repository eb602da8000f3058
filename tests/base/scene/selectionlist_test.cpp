/*
 * Checks that selecting an object tints it and binds the script parameters named initPosition and
 * initRotation to its transform, and that deselecting undoes both. The selection list is a kernel
 * service, so it is looked up anew on each use. The second test follows the centre of the
 * selection as it grows from none to two objects.
 */
#include "scenetestsupport.h"
#include "script/scriptcomponent.h"
#include "script/scriptresource.h"
#include "script/testscript.h"
#include "support/logcapture.h"

namespace {

using SelectionList = SceneFixture;

cSelectionList* selection()
{
    return kernelService<cSelectionList>(ClassID::SELECTION_LIST);
}

} // namespace

TEST_F(SelectionList, SelectedObjectsKeepTheirInitialPlacement)
{
    cObject* object = newObject();
    // On the stack, so it has to be detached from the object before the object is deleted.
    cFakeRenderComponent render;
    object->setComponent(OBJECT_RENDER_COMPONENT, &render);
    auto* script = new cTestScript();
    script->parameters = {{SCRIPT_PARAMETER_VECTOR3, "initPosition"}, {SCRIPT_PARAMETER_MATRIX, "initRotation"}};
    cScriptResource resource(script);
    auto* component = createKernelObject<cScriptComponent>(ClassID::SCRIPT_COMPONENT);
    component->setResource(&resource);
    object->setComponent(OBJECT_SCRIPT_COMPONENT, component);
    IScriptEnvironment* env = component->getEnvironment();

    selection()->select(object);
    // Selecting the same object again leaves the count at 1.
    selection()->select(object);
    EXPECT_EQ(selection()->getCount(), 1);
    EXPECT_TRUE(selection()->isSelected(object));
    EXPECT_FLOAT_EQ(render.color[1], 0.0f) << "tinted red";

    object->getTransform()->setPosition(Vector4(3, 4, 5, 0));
    object->getTransform()->setRotationAngles(Vector3(0, 0, 1.5707964f));
    // These point into the script environment and are read again after deselection: position[0] is
    // still 3 although the object has moved to 9.
    const float* position = static_cast<float*>(env->getParameter("initPosition"));
    const float* rotation = static_cast<float*>(env->getParameter("initRotation"));
    EXPECT_FLOAT_EQ(position[0], 3.0f);
    EXPECT_FLOAT_EQ(position[2], 5.0f);
    EXPECT_NEAR(rotation[1], 1.0f, 1e-5f);

    selection()->deselect(object);
    EXPECT_FLOAT_EQ(render.color[1], 1.0f);
    object->getTransform()->setPosition(Vector4(9, 9, 9, 0));
    EXPECT_FLOAT_EQ(position[0], 3.0f) << "no longer bound after deselection";
    EXPECT_EQ(selection()->getCount(), 0);

    object->detachComponent(OBJECT_RENDER_COMPONENT);
    delete object;
    delete component;
    sceneEvents().clear();
}

TEST_F(SelectionList, Centre)
{
    // Starts at 9 so that the zero below must have been written by the empty call.
    Vector4 centre(9, 9, 9, 9);
    EXPECT_EQ(selection()->getCentre(&centre), 0);
    EXPECT_FLOAT_EQ(centre.x, 0.0f);

    cObject* a = newObject();
    cObject* b = newObject();
    b->getTransform()->setPosition(Vector4(2, 0, 0, 0));
    selection()->select(a);
    EXPECT_EQ(selection()->getCentre(&centre), 1);
    EXPECT_FLOAT_EQ(centre.w, 1.0f);
    selection()->select(b);
    EXPECT_EQ(selection()->getCentre(&centre), 2);
    // (0 + 2) / 2 = 1, with w kept at 1 and not added up to 2.
    EXPECT_FLOAT_EQ(centre.x, 1.0f);
    EXPECT_FLOAT_EQ(centre.w, 1.0f);
    EXPECT_EQ(selection()->getSelected(1), b);
    // Indices start at 0, so 2 is one past the end and gives null.
    EXPECT_EQ(selection()->getSelected(2), nullptr);

    selection()->clearSelection();
    EXPECT_EQ(selection()->getCount(), 0);
    EXPECT_EQ(transformOf(a)->getUpdatePointerCount(), 0u) << "the blocks are unregistered";
    delete a;
    delete b;
}
