#pragma once
// What the car effect and race prop scripts need around them: the racing
// game's record descriptions, script environments, transforms, a fixed-step
// clock and a seeded random generator. No config loader: the scripts' ini
// values are set by the tests.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "base/object/object.h"
#include "base/scene/spacepartitioncomponent.h"
#include "base/scene/transform.h"
#include "game/brevoldtrack/records/brevoldtrackcarcontrolscriptdata.h"
#include "game/brevoldtrack/records/brevoldtrackeffectdata.h"
#include "game/brevoldtrack/records/brevoldtrackscriptdata.h"
#include "game/brevoldtrack/racefakes.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/kernelcontext.h"
#include "script/nativestructcontainer.h"
#include "script/scriptenvironment.h"
#include "support/logcapture.h"

namespace effecttest {

class EffectFixture : public testing::Test {
protected:
    EffectFixture()
    {
        createKernelContext();
        setKernelService(ClassID::NATIVE_STRUCT_CONTAINER, &structs);
        setKernelService(ClassID::KERNEL_TIMER, &timer);
        setKernelFactory(ClassID::SCRIPT_ENVIRONMENT, createScriptEnvironment);
        setKernelFactory(ClassID::TRANSFORM, createTransform);
        registerBrevoldTrackScriptData();
        krvSrand(1);
    }
    ~EffectFixture() override
    {
        objects.clear();
        owned.clear();
        unregisterBrevoldTrackScriptData();
        destroyKernelContext();
    }

    // An environment holding just the record `name`, zeroed.
    IScriptEnvironment* recordEnvironment(const char* name)
    {
        auto* environment = new cScriptEnvironment();
        environment->addParameter(SCRIPT_PARAMETER_NATIVE_STRUCT, name);
        std::memset(environment->getParameter(name), 0, environment->getParameterSize(name));
        owned.emplace_back(environment);
        return environment;
    }

    // An object with a record of its own for its intensity, as the level
    // gives flare and additive objects.
    cObject* lightObject()
    {
        auto* object = new cObject();
        auto* partition = new cSpacePartitionComponent();
        partition->setNearData(new cNearData());
        object->setComponent(OBJECT_SPACE_PARTITION_COMPONENT, partition);
        objects.emplace_back(object);
        return object;
    }

    LogScope log;
    cNativeStructContainer structs;
    racetest::cStepTimer timer;
    std::vector<std::unique_ptr<IScriptEnvironment>> owned;
    std::vector<std::unique_ptr<cObject>> objects;
};

} // namespace effecttest
