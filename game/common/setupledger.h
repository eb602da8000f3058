#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "implementation/kernel/iinput.h"
#include "implementation/kernel/kernelcontext.h"

class cBase;
class cDependencyGraph;
class ICamera;
class IDependencyNode;
class IInputComponent;
class ILightComponent;
class IRenderComponent;
class IRenderTarget;
class ISpacePartitionManager;
class cSpacePartitionComponent;

// What a demo game's set-up did to the shared services, kept so that its
// shutdown takes back exactly that, newest first. A set-up that stops early
// (a missing car or character) then still tears down cleanly.
class cSetupLedger {
public:
    cSetupLedger() = default;
    ~cSetupLedger() { undoAll(); }
    cSetupLedger(const cSetupLedger&) = delete;
    cSetupLedger& operator=(const cSetupLedger&) = delete;

    void setGraph(cDependencyGraph* newGraph) { graph = newGraph; }
    cDependencyGraph* getGraph() const { return graph; }

    // Nothing happens for a null node, so callers need not test each one.
    void link(IDependencyNode* before, IDependencyNode* after);
    void insert(IDependencyNode* node);
    void addRenderComponent(IRenderTarget* target, IRenderComponent* component);
    void addCamera(ISpacePartitionManager* space, ICamera* camera, IRenderTarget* target);
    void addLight(ISpacePartitionManager* space, ILightComponent* light, bool point);
    void addSpaceComponent(ISpacePartitionManager* space, cSpacePartitionComponent* component);
    // The input component's index in the scope, 255 when it could not be registered.
    uint8_t registerInput(IInput* input, IInputComponent* component, uint8_t scope);
    void registerHotkey(IInput* input, uint8_t scope, tHotkeyCallback callback, uint16_t key, uint8_t modifiers);
    struct tHotkey {
        uint16_t key;
        uint8_t modifiers;
        tHotkeyCallback callback;
    };
    // Each row on press in the scope, in order; then the scope becomes the active one.
    void registerHotkeys(IInput* input, uint8_t scope, const tHotkey* rows, size_t count);
    // Released through the kernel (releaseKernelObject) at the end.
    void own(cBase* object);
    void ownRenderTarget(IRenderTarget* target);
    // A kernel object of that class, owned; null when the factory makes none
    // or something else.
    template <class T>
    T* make(ClassID id)
    {
        cBase* made = getKernelObject(id);
        T* typed = dynamic_cast<T*>(made);
        if (!typed) {
            releaseKernelObject(made);
            return nullptr;
        }
        own(typed);
        return typed;
    }
    // A render target of the renderer, destroyed at the end; named when a name is given.
    IRenderTarget* makeRenderTarget(uint16_t width, uint16_t height, uint32_t kind, const char* name);
    // Anything else to take back.
    void onUndo(std::function<void()> undo);

    void undoAll();

private:
    cDependencyGraph* graph = nullptr;
    std::vector<std::function<void()>> undos;
};
