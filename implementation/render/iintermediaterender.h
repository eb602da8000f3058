#pragma once
#include <cstdint>

#include "implementation/kernel/base.h"
#include "implementation/kernel/kernelcontext.h"
#include "platform/math/vectormath.h"

// Debug drawing drawn with the next frame: lines collected by whoever owns one.
class IIntermediateLineObject {
public:
    virtual ~IIntermediateLineObject() = default;
    virtual void setColor(float r, float g, float b, float a) = 0;
    virtual void addLine(const Vector4& from, const Vector4& to) = 0;
    virtual void clear() = 0;
};

class IIntermediateRender {
public:
    virtual ~IIntermediateRender() = default;
    virtual void setName(const char* name) = 0;
    virtual IIntermediateLineObject* getLineObject() = 0;
    // A further line list of the same render, drawn with the first one.
    virtual IIntermediateLineObject* addLineObject() = 0;
    virtual const char* getName() { return nullptr; }
    // The render components that draw the lines, for a target to show them.
    virtual uint32_t getNRenderComponent() { return 0; }
    virtual class IRenderComponent* getRenderComponent(uint32_t) { return nullptr; }
};

// The service that hands out intermediate renders; only games and tools register one.
class IIntermediateRenderManager : public cBase {
public:
    IIntermediateRenderManager() { classId = ClassID::INTERMEDIATE_RENDER_MANAGER; }
    virtual IIntermediateRender* createIntermediateRender() = 0;
    virtual void releaseIntermediateRender(IIntermediateRender* render) = 0;
    virtual uint32_t getNIntermediateRender() { return 0; }
    virtual IIntermediateRender* getIntermediateRender(uint32_t) { return nullptr; }
};

// A debug render held by a caller that may outlive the service: a service
// that went, or was replaced, freed its renders, so the handle forgets its
// render instead of releasing it through a service that never made it.
class cDebugRenderHandle {
public:
    // The render while its service is still the registered one; it is made
    // (named) on the first call that finds the service.
    IIntermediateRender* acquire(const char* name)
    {
        auto* current = currentManager();
        if (render && current != manager) render = nullptr;
        if (!render && current && (render = current->createIntermediateRender()) != nullptr) {
            render->setName(name);
            manager = current;
            made = true;
        }
        return render;
    }
    // The render while its service stands, without making one.
    IIntermediateRender* get()
    {
        if (render && currentManager() != manager) render = nullptr;
        return render;
    }
    // True once after a render was made, for the caller to set up its lines.
    bool takeMade()
    {
        const bool was = made;
        made = false;
        return was;
    }
    void release()
    {
        if (IIntermediateRender* r = get()) manager->releaseIntermediateRender(r);
        render = nullptr;
        manager = nullptr;
    }

private:
    static IIntermediateRenderManager* currentManager()
    {
        return dynamic_cast<IIntermediateRenderManager*>(getKernelService(ClassID::INTERMEDIATE_RENDER_MANAGER));
    }
    IIntermediateRenderManager* manager = nullptr;
    IIntermediateRender* render = nullptr;
    bool made = false;
};
