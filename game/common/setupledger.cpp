/*
 * Carries out each set-up step at once and pushes a closure that reverses it, so undoAll can run
 * them from the newest back. A step skipped for a null argument pushes nothing. The closures hold
 * plain pointers: whatever they name must live until its undo has run, which the reverse order
 * gives for objects owned before they are attached.
 */
#include "game/common/setupledger.h"

#include "base/scene/spacepartitioncomponent.h"
#include "implementation/base/ilightcomponent.h"
#include "implementation/base/irendercomponent.h"
#include "implementation/base/ispacepartitionmanager.h"
#include "implementation/kernel/iinputcomponent.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/render/icamera.h"
#include "implementation/render/irender.h"
#include "implementation/render/irendertarget.h"
#include "kernel/dependencygraph.h"

void cSetupLedger::link(IDependencyNode* before, IDependencyNode* after)
{
    if (!graph || !before || !after) return;
    graph->addLink(before, after, 1, 0);
    // The closure copies the graph pointer instead of reading the member, so a later setGraph
    // cannot send the removal to another graph.
    cDependencyGraph* g = graph;
    undos.push_back([g, before, after] { g->removeLink(before, after); });
}

void cSetupLedger::insert(IDependencyNode* node)
{
    if (!graph || !node) return;
    node->insert(graph, 1);
    cDependencyGraph* g = graph;
    undos.push_back([g, node] { node->remove(g); });
}

void cSetupLedger::addRenderComponent(IRenderTarget* target, IRenderComponent* component)
{
    if (!target || !component) return;
    target->addRenderComponent(component);
    undos.push_back([target, component] { target->removeRenderComponent(component); });
}

void cSetupLedger::addCamera(ISpacePartitionManager* space, ICamera* camera, IRenderTarget* target)
{
    if (!space || !camera || !target) return;
    space->addCamera(camera, target);
    undos.push_back([space, camera, target] { space->removeCamera(camera, target); });
}

void cSetupLedger::addLight(ISpacePartitionManager* space, ILightComponent* light, bool point)
{
    if (!space || !light) return;
    if (point)
        space->addPointLightComponent(light);
    else
        space->addLightComponent(light);
    // One call takes back either kind of light, so the closure need not remember which it was.
    undos.push_back([space, light] { space->removeLightComponent(light); });
}

void cSetupLedger::addSpaceComponent(ISpacePartitionManager* space, cSpacePartitionComponent* component)
{
    if (!space || !component) return;
    space->addSpacePartitionComponent(component, true);
    undos.push_back([space, component] { space->removeSpacePartitionComponent(component); });
}

uint8_t cSetupLedger::registerInput(IInput* input, IInputComponent* component, uint8_t scope)
{
    if (!input || !component) return 255;
    const uint8_t index = input->registerInputComponent(component, scope);
    undos.push_back([input, component, scope] { input->unregisterInputComponent(component, scope); });
    return index;
}

void cSetupLedger::registerHotkey(IInput* input, uint8_t scope, tHotkeyCallback callback, uint16_t key,
                                  uint8_t modifiers)
{
    if (!input) return;
    // A refused hotkey leaves no undo, or the shutdown would unregister a binding this ledger did
    // not make.
    if (!input->registerHotkey(scope, callback, key, modifiers, KEY_PRESSED, nullptr)) return;
    undos.push_back([input, scope, key, modifiers] { input->unregisterHotkey(scope, key, modifiers); });
}

void cSetupLedger::registerHotkeys(IInput* input, uint8_t scope, const tHotkey* rows, size_t count)
{
    for (size_t i = 0; i < count; ++i) registerHotkey(input, scope, rows[i].callback, rows[i].key, rows[i].modifiers);
    if (input) input->setActiveScope(scope);
}

// Own an object before attaching it anywhere: its release then runs after the detaching steps
// recorded later.
void cSetupLedger::own(cBase* object)
{
    if (!object) return;
    undos.push_back([object] { releaseKernelObject(object); });
}

void cSetupLedger::ownRenderTarget(IRenderTarget* target)
{
    if (!target) return;
    undos.push_back([target] {
        // The renderer is looked up when the undo runs, so a missing one is passed over.
        if (IRender* render = getRender()) render->destroyRenderTarget(target);
    });
}

IRenderTarget* cSetupLedger::makeRenderTarget(uint16_t width, uint16_t height, uint32_t kind, const char* name)
{
    IRender* render = getRender();
    IRenderTarget* target = render ? render->createRenderTarget(width, height, 0, 0, kind) : nullptr;
    if (!target) return nullptr;
    ownRenderTarget(target);
    if (name) target->setName(name);
    return target;
}

void cSetupLedger::onUndo(std::function<void()> undo)
{
    // An empty function would throw std::bad_function_call when undoAll calls it.
    if (undo) undos.push_back(std::move(undo));
}

void cSetupLedger::undoAll()
{
    while (!undos.empty()) {
        // Taken off the list before it runs, so an undo may itself record steps or call undoAll
        // without being run twice or moved while running. The list ends empty, which makes the
        // destructor's call after an explicit one do nothing.
        std::function<void()> undo = std::move(undos.back());
        undos.pop_back();
        undo();
    }
}
