/*
 * Sets up a scene in which emitters run against a recorded renderer, a timer the test controls and
 * a script whose data the test writes. The fixture registers these doubles with the kernel once
 * the plain scene is up, and newControlScript makes a component whose environment holds one native
 * struct. A test gets that struct with recordOf, fills it, runs the emitter, then reads the
 * outcome from renderOf, shaderNameOf and the render log. Struct registration, environment
 * parameter and lookup all have to use the same name string.
 */
#pragma once
// Shared pieces of the emitter, lens-flare and sun tests: a render component
// that keeps what it is handed, a renderer that answers occlusion queries from
// the test, a frame clock with a fixed step, and a control script whose data
// is a native struct of the fields the emitters exchange.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/resource/loddata.h"
#include "base/resource/material.h"
#include "base/resource/geometry.h"
#include "base/resource/shadermanager.h"
#include "base/scene/particleemitter.h"
#include "base/scene/polygonemitter.h"
#include "implementation/render/drawdata.h"
#include "implementation/script/inativestruct.h"
#include "implementation/script/iscript.h"
#include "implementation/script/iscriptcomponent.h"
#include "implementation/script/iscriptenvironment.h"
#include "kernel/kerneltimer.h"
#include "render/fakerender.h"
#include "scenetestsupport.h"
#include "script/nativestructcontainer.h"
#include "script/scriptresource.h"

// Time stands still until the test sets step, and reading the delta twice in a frame gives the
// same value.
class cFixedStepTimer : public cWin32KernelTimer {
public:
    float getDeltaSeconds() override { return step; }
    float step = 0.0f;
};

// Both setters store the bare pointer and own nothing, so lod and draw may be followed only while
// their maker keeps them alive. A later call overwrites the earlier one.
class cKeepingRenderComponent : public cFakeRenderComponent {
public:
    void setLodData(ILodData* data) override { lod = data; }
    ILodData* getLodData() override { return lod; }
    void setDrawParameters(tDrawParameters* record) override { draw = record; }
    ILodData* lod = nullptr;
    tDrawParameters* draw = nullptr;
};

inline cBase* createKeepingRenderComponent()
{
    return new cKeepingRenderComponent();
}

// Occlusion queries and unbinds as the emitters see them.
class cQueryRender : public rendertest::cRecordingRender {
public:
    // The ID does not advance by itself: two calls both return 7 unless the test changes nextQuery
    // in between.
    uint8_t addVertexToQuery(const Vector3* p, IRenderTarget* target) override
    {
        log("addVertexToQuery " + text(p));
        lastTarget = target;
        return nextQuery;
    }
    void removeQueryVertex(uint8_t id, IRenderTarget* target) override
    {
        // The uint8_t is promoted to int, so ID 7 is logged as the digit 7 and not as a control
        // character.
        log("removeQueryVertex " + std::to_string(id));
        lastTarget = target;
    }
    void refreshQueryVertex(uint8_t id, const Vector3* p) override
    {
        log("refreshQueryVertex " + std::to_string(id) + " " + text(p));
    }
    // The ID is ignored, so one flag answers for all queries at once.
    bool vertexIsVisible(uint8_t) override { return visible; }
    void unbindGeometry(IGeometry*) override { log("unbindGeometry"); }
    void unbindTexture(ITexture*) override { log("unbindTexture"); }
    void unbindShader(IShader*) override { log("unbindShader"); }

    // The point must not be null. %g keeps six significant digits, so (1.5, 0, -2) becomes "1.5 0
    // -2". A float takes at most 12 characters this way, so three with two spaces and the
    // terminator need 39 of the 64 bytes.
    static std::string text(const Vector3* p)
    {
        char buffer[64];
        std::snprintf(buffer, sizeof(buffer), "%g %g %g", p->x, p->y, p->z);
        return buffer;
    }

    bool visible = false;
    uint8_t nextQuery = 7;
    IRenderTarget* lastTarget = nullptr;
};

// Every field an emitter may look for, as a control script's native struct.
struct tEmitterControlRecord {
    // cEmitterControlStruct repeats these fields by name, type text and order, so a field added,
    // retyped or moved here has to be changed there too.
    uint16_t maxNumberOfParticles;
    float emitterPosition[3];
    uint16_t startIndex;
    uint16_t endIndex;
    Vector4* particlePositions;
    Vector4* particleScales;
    Vector4* particleColors;
    float* particleZRotations;
    void* particlePos;
    void* particleColor;
    void* particleRotSize;
    void* particleSize;
    void* nParticle;
    void* particleNum;
    float objectMatrix[16];
};

// The same without the two optional particle-emitter fields.
struct tBareControlRecord {
    // The void pointers and objectMatrix are left out as well, so a lookup of those names finds no
    // member in this struct.
    uint16_t startIndex;
    uint16_t endIndex;
    Vector4* particlePositions;
    Vector4* particleScales;
    Vector4* particleColors;
    float* particleZRotations;
};

class cEmitterControlStruct : public INativeStruct {
public:
    cEmitterControlStruct()
    {
        NATIVE_STRUCT_MEMBER(tEmitterControlRecord, maxNumberOfParticles, "uint16");
        NATIVE_STRUCT_MEMBER(tEmitterControlRecord, emitterPosition, "float[3]");
        NATIVE_STRUCT_MEMBER(tEmitterControlRecord, startIndex, "uint16");
        NATIVE_STRUCT_MEMBER(tEmitterControlRecord, endIndex, "uint16");
        NATIVE_STRUCT_MEMBER(tEmitterControlRecord, particlePositions, "Vector4*");
        NATIVE_STRUCT_MEMBER(tEmitterControlRecord, particleScales, "Vector4*");
        NATIVE_STRUCT_MEMBER(tEmitterControlRecord, particleColors, "Vector4*");
        NATIVE_STRUCT_MEMBER(tEmitterControlRecord, particleZRotations, "float*");
        NATIVE_STRUCT_MEMBER(tEmitterControlRecord, particlePos, "void*");
        NATIVE_STRUCT_MEMBER(tEmitterControlRecord, particleColor, "void*");
        NATIVE_STRUCT_MEMBER(tEmitterControlRecord, particleRotSize, "void*");
        NATIVE_STRUCT_MEMBER(tEmitterControlRecord, particleSize, "void*");
        NATIVE_STRUCT_MEMBER(tEmitterControlRecord, nParticle, "void*");
        NATIVE_STRUCT_MEMBER(tEmitterControlRecord, particleNum, "void*");
        NATIVE_STRUCT_MEMBER(tEmitterControlRecord, objectMatrix, "float[16]");
        // Comes after the last member, since the padding it accounts for lies behind that one; the
        // size passed is the same that getStructSize reports.
        addTailPadding(sizeof(tEmitterControlRecord));
    }
    void print() override {}
    void echo() override {}
    uint32_t getStructSize() override { return sizeof(tEmitterControlRecord); }
};

class cBareControlStruct : public INativeStruct {
public:
    cBareControlStruct()
    {
        NATIVE_STRUCT_MEMBER(tBareControlRecord, startIndex, "uint16");
        NATIVE_STRUCT_MEMBER(tBareControlRecord, endIndex, "uint16");
        NATIVE_STRUCT_MEMBER(tBareControlRecord, particlePositions, "Vector4*");
        NATIVE_STRUCT_MEMBER(tBareControlRecord, particleScales, "Vector4*");
        NATIVE_STRUCT_MEMBER(tBareControlRecord, particleColors, "Vector4*");
        NATIVE_STRUCT_MEMBER(tBareControlRecord, particleZRotations, "float*");
        addTailPadding(sizeof(tBareControlRecord));
    }
    void print() override {}
    void echo() override {}
    uint32_t getStructSize() override { return sizeof(tBareControlRecord); }
};

// A control script that does nothing: the test writes its record.
class cControlScript : public IScript {
public:
    // Only the pointer is kept, so the string has to outlive the script; a literal does.
    explicit cControlScript(const char* structName) : structName(structName) {}
    void print() override {}
    void echo() override {}
    uint32_t getNumBlockers() override { return 0; }
    uint32_t getNumDependents() override { return 0; }
    int32_t getBlocker(uint32_t) override { return 0; }
    int32_t getDependent(uint32_t) override { return 0; }
    // Each environment gets a native-struct parameter named by structName. That name has to be one
    // registered in SetUp, and it is also the key under which recordOf asks for the record.
    IScriptEnvironment* createEnvironment() override
    {
        auto* environment = createKernelObject<IScriptEnvironment>(ClassID::SCRIPT_ENVIRONMENT);
        environment->addParameter(SCRIPT_PARAMETER_NATIVE_STRUCT, structName);
        return environment;
    }
    void destroyEnvironment(IScriptEnvironment* environment) override { releaseKernelObject(environment); }
    // The script reports itself as disabled and its step is empty too, so it leaves the values the
    // test wrote into the record alone.
    bool isDisabled() override { return true; }
    void init(IScriptEnvironment*) override {}
    void step(IScriptEnvironment*) override {}
    void exit(IScriptEnvironment*) override {}
    int32_t callFunction(IScriptEnvironment*, const char*, const char*) override { return 0; }

private:
    const char* structName;
};

// The script services, the object layer and every class the emitters make.
class EmitterFixture : public SceneFixture {
protected:
    // The base SetUp has to run first: the struct container used at the end is not registered here
    // but is expected to exist already.
    void SetUp() override
    {
        SceneFixture::SetUp();
        setKernelFactory(ClassID::RENDER_COMPONENT, createKeepingRenderComponent);
        setKernelFactory(ClassID::LOD_DATA, createLodData);
        setKernelFactory(ClassID::MATERIAL, createMaterial);
        setKernelFactory(ClassID::GEOMETRY, createGeometry);
        setKernelFactory(ClassID::PARTICLE_EMITTER, createParticleEmitter);
        setKernelFactory(ClassID::PARTICLE_EMITTER_OLD, createParticleEmitterOld);
        setKernelFactory(ClassID::POLYGON_EMITTER, createPolygonEmitter);
        setKernelFactory(ClassID::SPARK_EMITTER, createSparkEmitter);
        setKernelService(ClassID::SHADER_MANAGER, createShaderManager());
        clock = new cFixedStepTimer();
        setKernelService(ClassID::KERNEL_TIMER, clock);
        // render is a member of the fixture and not a heap object, so TearDown clears this slot
        // with null before the fixture goes away.
        setKernelService(ClassID::RENDER, &render);
        auto* structs = kernelService<cNativeStructContainer>(ClassID::NATIVE_STRUCT_CONTAINER);
        structs->registerStruct(new cEmitterControlStruct(), "tEmitterControlRecord");
        structs->registerStruct(new cBareControlStruct(), "tBareControlRecord");
    }
    void TearDown() override
    {
        // Scripts go first, while the kernel classes are still registered. The component refers to
        // its resource, so it is released before the resource is deleted.
        for (auto& script : scripts) {
            releaseKernelObject(script.first);
            delete script.second;
        }
        setKernelService(ClassID::RENDER, nullptr);
        unregisterKernelClass(ClassID::KERNEL_TIMER);
        unregisterKernelClass(ClassID::SHADER_MANAGER);
        for (ClassID id : {ClassID::PARTICLE_EMITTER, ClassID::PARTICLE_EMITTER_OLD, ClassID::POLYGON_EMITTER,
                           ClassID::SPARK_EMITTER, ClassID::GEOMETRY})
            unregisterKernelClass(id);
        unregisterKernelClass(ClassID::MATERIAL);
        unregisterKernelClass(ClassID::LOD_DATA);
        unregisterKernelClass(ClassID::RENDER_COMPONENT);
        SceneFixture::TearDown();
    }
    // A script component running a control script on the named struct; the fixture deletes it.
    IScriptComponent* newControlScript(const char* structName = "tEmitterControlRecord")
    {
        auto* component = createKernelObject<IScriptComponent>(ClassID::SCRIPT_COMPONENT);
        auto* resource = new cScriptResource(new cControlScript(structName));
        component->setResource(resource);
        // Stored as a pair because TearDown frees both; the caller must not release the component
        // itself.
        scripts.push_back({component, resource});
        return component;
    }
    // The cast is unchecked, so Record and structName must belong together, as in
    // recordOf<tBareControlRecord>(script, "tBareControlRecord"). The result is good only as long
    // as the script's environment.
    template <typename Record>
    static Record* recordOf(IScriptComponent* script, const char* structName)
    {
        return static_cast<Record*>(script->getEnvironment()->getParameter(structName));
    }
    static tEmitterControlRecord* recordOf(IScriptComponent* script)
    {
        return recordOf<tEmitterControlRecord>(script, "tEmitterControlRecord");
    }
    // Gives null when the object has no render component or one of another class, since
    // dynamic_cast passes null through.
    static cKeepingRenderComponent* renderOf(IObject* object)
    {
        return dynamic_cast<cKeepingRenderComponent*>(object->getComponent(OBJECT_RENDER_COMPONENT));
    }
    // Finds the name by comparing shader pointers, one known name after the other. A null
    // material, or a shader that matches none of the names, gives an empty string.
    static const char* shaderNameOf(IMaterial* material)
    {
        auto* shaders = kernelService<cShaderManager>(ClassID::SHADER_MANAGER);
        for (const char* name : {"particle", "sparkemitter", "polygonemitter", "flare", "additive"})
            if (material && material->getShader() == shaders->getShader(name)) return name;
        return "";
    }

    cFixedStepTimer* clock = nullptr;
    cQueryRender render;
    std::vector<std::pair<IScriptComponent*, IScriptResource*>> scripts;
};
