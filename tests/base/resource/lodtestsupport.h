#pragma once
#include <string>
#include <vector>

#include "base/resource/material.h"
#include "base/resource/materialmanager.h"
#include "implementation/base/igeometry.h"
#include "implementation/base/ishader.h"
#include "implementation/base/itexture.h"
#include "implementation/base/resourcestate.h"

// Resources that count their loads and otherwise only keep their flags.
class cCountingGeometry : public tResourceState<IGeometry> {
public:
    void preload() override
    {
        ++nPreload;
        // Or-ing keeps flags such as RESOURCE_BINDED that a test has set before. The cast is there
        // because the operator yields an int.
        stateFlags = uint8_t(stateFlags | RESOURCE_LOADED);
    }
    void setRenderDebugMessage(const char*) override {}
    uint8_t getNProperty() override { return 0; }
    uint8_t getBufferElementCount(uint32_t, uint8_t) override { return 0; }
    uint32_t getBufferLength(uint32_t) override { return 0; }
    void* getBuffer(uint32_t, uint8_t) override { return nullptr; }
    uint32_t getBufferKind() override { return KIND_STATIC; }
    uint32_t getStartIndex() override { return 0; }
    uint32_t getMinVertexIndex() override { return 0; }
    void getMinMax(Vector4*, Vector4*) override {}
    void getShadowMinMax(Vector4*, Vector4*, const Vector4&, const Vector4*, const Vector4&, float) override {}
    int nPreload = 0;
};

// Keeps no load count; a test reads its RESOURCE_LOADED flag instead.
class cCountingShader : public tResourceState<IShader> {
public:
    void print() override {}
    void echo() override {}
    void preload() override { stateFlags = uint8_t(stateFlags | RESOURCE_LOADED); }
    void setRenderDebugMessage(const char*) override {}
    void addDefine(const char*) override {}
    char** getDefines() override { return nullptr; }
    uint8_t getNDefine() override { return 0; }
    const char* getSource() override { return ""; }
    uint32_t getRenderState() override { return 0; }
    const void* getVertexCode(uint32_t*) override { return nullptr; }
    const void* getPixelCode(uint32_t*) override { return nullptr; }
};

class cCountingTexture : public tResourceState<ITexture> {
public:
    void print() override {}
    void echo() override {}
    void preload() override { stateFlags = uint8_t(stateFlags | RESOURCE_LOADED); }
    void setRenderDebugMessage(const char*) override {}
    uint32_t getFormat() override { return RGBA; }
    uint16_t getWidth() override { return 1; }
    uint16_t getHeight() override { return 1; }
    // Null data goes with the size of 0 below, although the texture reports one surface of 1 x 1.
    void* getData(uint32_t, uint32_t) override { return nullptr; }
    uint32_t getDataSize() override { return 0; }
    uint8_t getSurfaceCount() override { return 1; }
    uint8_t getMipMapCount() override { return 0; }
};

class cCountingMaterial : public cMaterial {
public:
    void preload() override
    {
        // Counted before the base class runs, so the number is of calls made, whether or not they
        // had anything to load.
        ++nPreload;
        cMaterial::preload();
    }
    int nPreload = 0;
};

// A material manager that only records what it is given back.
class cRecordingMaterialManager : public cMaterialManager {
public:
    // Does not call the base class, so no reference count changes and the material is not
    // destroyed. That suits materials owned by a test fixture, which this manager did not create.
    uint32_t releaseMaterial(IMaterial* material) override
    {
        released.push_back(material);
        return 0;
    }
    std::vector<IMaterial*> released;
};
