/*
 * Tests derive from one gtest fixture that builds a kernel context by hand and runs defender
 * scripts directly against their native records. The constructor creates the rules and player
 * environments and links them through the rules record, make() adds a defender with its own
 * environment and object, and drawLine() puts the player into a capture. Tests and scripts share
 * state through raw record pointers, so a value a test writes is what the script reads next.
 * Teardown has two stages: the defenders' environments go in TearDown, the objects and the kernel
 * context in the destructor.
 */
#pragma once
// A castle level without a level file for the defenders' tests: the rules
// and player records, a level edge and a last capture to set, objects with
// transforms, a fixed frame time and a seeded generator.
#include <gtest/gtest.h>

#include <vector>

#include "base/object/object.h"
#include "base/scene/transform.h"
#include "game/common/tarmolcapturearea.h"
#include "game/tarmol2/objects/tarmol2defenders.h"
#include "game/tarmol2/rules/tarmol2gamescript.h"
#include "game/tarmol2/player/tarmol2playercontrolscript.h"
#include "implementation/base/iobject.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/kernelcontext.h"
#include "kernel/kerneltimer.h"
#include "script/nativestructcontainer.h"
#include "script/scriptenvironment.h"

class cDefenderStepTimer : public cWin32KernelTimer {
public:
    // The delta does not depend on real time. A test may change step between frames; at 0.1, ten
    // frames make one second.
    float getDeltaSeconds() override { return step; }
    float step = 0.1f;
};

// The level edge and the last captured piece, as the tests set them.
class cTestCaptureArea : public ICaptureArea {
public:
    void print() override {}
    void echo() override {}
    void capture(const Vector4*, uint32_t) override {}
    void captureSelf() override {}
    void restore() override {}
    // The points are copied, so the caller's array may be a local one, as in the fixture's
    // constructor. The pointer from the getter holds until the vector is changed again.
    void setLevelEdgePoints(const Vector4* points, uint32_t n) override { edge.assign(points, points + n); }
    const Vector4* getLevelEdgePoints() override { return edge.empty() ? nullptr : edge.data(); }
    uint32_t getNLevelEdgePoint() override { return uint32_t(edge.size()); }
    float getCapturedArea() override { return 0.0f; }
    const Vector4* getCapturedPoints() override { return captured.empty() ? nullptr : captured.data(); }
    uint32_t getNCapturedPoint() override { return uint32_t(captured.size()); }
    std::vector<Vector4> edge, captured;
};

inline Vector4 at(float x, float y, float z = 60.0f)
{
    return Vector4(x, y, z, 0.0f);
}

class Tarmol2DefenderTest : public testing::Test {
protected:
    // The context comes first because the factories and services are registered in it, and the
    // struct descriptions go in before the environments whose records are fetched by name. The
    // casts are unchecked, so each record name has to go with its struct.
    Tarmol2DefenderTest()
    {
        createKernelContext();
        setKernelFactory(ClassID::SCRIPT_ENVIRONMENT, createScriptEnvironment);
        setKernelFactory(ClassID::OBJECT, createObject);
        setKernelFactory(ClassID::TRANSFORM, createTransform);
        setKernelService(ClassID::NATIVE_STRUCT_CONTAINER, &structs);
        setKernelService(ClassID::KERNEL_TIMER, &timer);
        structs.registerStruct(new cTarmol2GameScriptNativeStructDescription(), cTarmol2GameScript::RECORD_NAME);
        structs.registerStruct(new cTarmol2PlayerControlScriptNativeStructDescription(),
                               cTarmol2PlayerControlScript::RECORD_NAME);
        registerTarmol2DefenderNativeStructs(&structs);
        // A fixed seed restarts the same random sequence for each test, so results that depend on
        // it repeat.
        krvSrand(7);
        rulesEnvironment = rulesScript.createEnvironment();
        playerEnvironment = playerScript.createEnvironment();
        rules = static_cast<cTarmol2GameScriptNativeStruct*>(
            rulesEnvironment->getParameter(cTarmol2GameScript::RECORD_NAME));
        player = static_cast<cTarmol2PlayerControlScriptNativeStruct*>(
            playerEnvironment->getParameter(cTarmol2PlayerControlScript::RECORD_NAME));
        // Reserved once here: drawLine() writes into this buffer without growing it, so a test's
        // line has to fit.
        IScript::tArray::init(&player->capturingLinePointArray, 64);
        rules->playerControlScriptEnvironment = playerEnvironment;
        rules->captureArea = &area;
        player->radius = 10.0f;
        player->collisionWithLineEnabled = true;
        // The whole field, as a level starts.
        const Vector4 field[] = {at(28, 96), at(1252, 96), at(1252, 772), at(28, 772), at(28, 96)};
        // Five points describe four corners: the last repeats the first to close the ring, which
        // spans 1224 by 676 units.
        area.setLevelEdgePoints(field, 5);
    }
    // Before the derived fixtures' scripts go.
    void TearDown() override
    {
        for (auto& [script, environment] : made) {
            script->exit(environment);
            script->destroyEnvironment(environment);
        }
        made.clear();
    }
    ~Tarmol2DefenderTest() override
    {
        // The line array hangs on the player's record, so it is freed before that environment is
        // released. The context goes last because the releases before it still work on kernel
        // objects.
        for (IObject* object : objects) releaseKernelObject(object);
        IScript::tArray::freeArray(&player->capturingLinePointArray);
        releaseKernelObject(rulesEnvironment);
        releaseKernelObject(playerEnvironment);
        destroyKernelContext();
    }

    IObject* makeObject(const char* name)
    {
        auto* object = createKernelObject<IObject>(ClassID::OBJECT);
        object->setObjectName(name);
        objects.push_back(object);
        return object;
    }

    // A defender's record with its object, initialised; without a level the
    // test hands it the rules and the player afterwards.
    template <typename Record>
    Record* make(IScript& script, const char* recordName, const char* objectName, float x, float y)
    {
        // The object and start position are written before init() so that init() already finds
        // them. Record must be the type behind recordName, and the script must live until TearDown
        // because `made` keeps its address.
        IScriptEnvironment* environment = script.createEnvironment();
        auto* record = static_cast<Record*>(environment->getParameter(recordName));
        record->object = makeObject(objectName);
        record->initPosition[0] = x;
        record->initPosition[1] = y;
        script.init(environment);
        made.push_back({&script, environment});
        return record;
    }
    IScriptEnvironment* environmentOf(const void* record)
    {
        // Matches by record address, asking hasParameter() first so that getParameter() gets a
        // name the environment knows. Null means the record did not come from make() or its struct
        // name is not in this list.
        for (auto& [script, environment] : made)
            for (const char* name : {"cTarmol2TowerScriptNativeStruct", "cTarmol2BloodBatScriptNativeStruct",
                                     "cTarmol2PatrolScriptNativeStruct", "cTarmol2ZombieScriptNativeStruct",
                                     "cTarmol2DragonBlackScriptNativeStruct", "cTarmol2DragonGreenScriptNativeStruct",
                                     "cTarmol2DragonBoneScriptNativeStruct", "cTarmol2GateScriptNativeStruct",
                                     "cTarmol2GateOpeningScriptNativeStruct"})
                if (environment->hasParameter(name) && environment->getParameter(name) == record) return environment;
        return nullptr;
    }

    // A line from the edge at (x0, y0) with one corner and the live end.
    void drawLine(std::initializer_list<Vector4> points)
    {
        auto* line = static_cast<Vector4*>(player->capturingLinePointArray.data);
        uint32_t n = 0;
        for (const Vector4& p : points) line[n++] = p;
        // The live end is stored just past the counted points. Three points give a count of 2,
        // with the third in slot 2 and in objectPos. At least one point is needed, since n - 1
        // would wrap for an empty list.
        player->capturingLinePointArray.count = n - 1;
        player->isCapturing = 1;
        player->objectPos[0] = line[n - 1].x;
        player->objectPos[1] = line[n - 1].y;
    }

    cNativeStructContainer structs;
    cDefenderStepTimer timer;
    cTestCaptureArea area;
    cTarmol2Script rulesScript{"cTestRules", cTarmol2GameScript::RECORD_NAME};
    cTarmol2Script playerScript{"cTestPlayer", cTarmol2PlayerControlScript::RECORD_NAME};
    IScriptEnvironment* rulesEnvironment = nullptr;
    IScriptEnvironment* playerEnvironment = nullptr;
    cTarmol2GameScriptNativeStruct* rules = nullptr;
    cTarmol2PlayerControlScriptNativeStruct* player = nullptr;
    std::vector<IObject*> objects;
    std::vector<std::pair<IScript*, IScriptEnvironment*>> made;
};
