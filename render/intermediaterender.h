#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "implementation/base/igeometry.h"
#include "implementation/base/resourcestate.h"
#include "implementation/render/iintermediaterender.h"

// One colour's debug lines, kept as the line geometry the renderer's
// intermediate draw reads: two points a line, drawn in batches of the
// vertex buffer it binds.
class alignas(16) cIntermediateLineObject : public tResourceState<IGeometry, RESOURCE_LOADED>,
                                            public IIntermediateLineObject {
public:
    // Points of the bound vertex buffer; longer line lists go in batches.
    static constexpr uint32_t BATCH_POINTS = 256;

    cIntermediateLineObject();
    ~cIntermediateLineObject() override;
    cIntermediateLineObject(const cIntermediateLineObject&) = delete;
    cIntermediateLineObject& operator=(const cIntermediateLineObject&) = delete;

    void setColor(float r, float g, float b, float a) override;
    void addLine(const Vector4& from, const Vector4& to) override;
    void clear() override;

    uint32_t getNLine() const { return uint32_t(points.size() / 6); }
    const float* getColour() const { return colour; }

    void print() override {}
    void preload() override {}
    uint8_t getNProperty() override { return 1; }
    uint8_t getBufferElementCount(uint32_t bufferType, uint8_t bufferIdx) override;
    // The index buffer's length is the number of lines.
    uint32_t getBufferLength(uint32_t bufferType) override;
    void* getBuffer(uint32_t bufferType, uint8_t bufferIdx) override;
    uint32_t getBufferKind() override { return KIND_DYNAMIC; }
    uint32_t getStartIndex() override { return 0; }
    uint32_t getMinVertexIndex() override { return 0; }
    void getMinMax(Vector4* min, Vector4* max) override;
    void getShadowMinMax(Vector4* min, Vector4* max, const Vector4&, const Vector4*, const Vector4&, float) override
    {
        getMinMax(min, max);
    }
    void setRenderDebugMessage(const char*) override {}

private:
    std::vector<float> points;
    // One colour for every point: the draw reads the first set's first entry.
    float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};

class cRenderComponent;
class IRenderTarget;
class ILodData;
class IMaterial;

class cIntermediateRender : public IIntermediateRender {
public:
    ~cIntermediateRender() override;
    void setName(const char* value) override { name = value ? value : ""; }
    const char* getName() override { return name.c_str(); }
    // The first line object, made on first use.
    IIntermediateLineObject* getLineObject() override;
    IIntermediateLineObject* addLineObject() override;

    uint32_t getNLineObject() const { return uint32_t(lineObjects.size()); }
    cIntermediateLineObject* getLine(uint32_t i) const
    {
        return i < lineObjects.size() ? lineObjects[i].get() : nullptr;
    }
    // One component a line object, made when a target first asks for it:
    // renders nobody shows cost no material.
    uint32_t getNRenderComponent() override { return uint32_t(lineObjects.size()); }
    IRenderComponent* getRenderComponent(uint32_t i) override;
    // Nothing more to draw: every line cleared, every component hidden.
    void retire();
    void removeFrom(IRenderTarget* target);

private:
    struct tDrawing {
        cRenderComponent* component = nullptr;
        ILodData* lodData = nullptr;
        IMaterial* material = nullptr;
    };
    std::string name;
    std::vector<std::unique_ptr<cIntermediateLineObject>> lineObjects;
    std::vector<tDrawing> drawings;
};

// The service the debug drawings of cameras, physics, cars and tools ask for
// their renders; it owns every render it hands out until it is released.
class cIntermediateRenderManager : public IIntermediateRenderManager {
public:
    ~cIntermediateRenderManager() override;
    void print() override {}
    IIntermediateRender* createIntermediateRender() override;
    // Unknown or already released renders are ignored.
    void releaseIntermediateRender(IIntermediateRender* render) override;
    uint32_t getNIntermediateRender() override { return uint32_t(renders.size()); }
    IIntermediateRender* getIntermediateRender(uint32_t i) override
    {
        return i < renders.size() ? renders[i].get() : nullptr;
    }

    // A target walks its components when it leaves the graph: they leave it
    // before the manager deletes them.
    void removeFrom(IRenderTarget* target);

private:
    std::vector<std::unique_ptr<cIntermediateRender>> renders;
    // Released renders whose components a render target may still list: kept
    // hidden and empty until the manager goes, after the targets.
    std::vector<std::unique_ptr<cIntermediateRender>> retired;
};

cBase* createIntermediateRenderManager();
