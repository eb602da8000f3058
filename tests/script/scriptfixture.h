#pragma once
#include <gtest/gtest.h>

#include "implementation/kernel/kernelcontext.h"
#include "script/nativestructcontainer.h"
#include "script/scriptinit.h"
#include "script/scriptsystem.h"

// A kernel context with the script services registered.
class ScriptFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        createKernelContext();
        initScript();
    }
    void TearDown() override
    {
        shutdownScript();
        destroyKernelContext();
    }
    cScriptSystem* scriptSystem() { return kernelService<cScriptSystem>(ClassID::SCRIPT_SYSTEM); }
    cNativeStructContainer* structs()
    {
        return kernelService<cNativeStructContainer>(ClassID::NATIVE_STRUCT_CONTAINER);
    }
};
