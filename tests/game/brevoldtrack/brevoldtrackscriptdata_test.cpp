/*
 * Checks how the follow camera's script record gets into the native struct container: registering
 * without a container does nothing, registering twice leaves one entry, and unregistering empties
 * it again. In between, the record's layout is read back and a script environment is built from it
 * by name.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "game/brevoldtrack/brevoldtrackscriptdata.h"
#include "implementation/kernel/kernelcontext.h"
#include "script/nativestructcontainer.h"
#include "script/scriptenvironment.h"
#include "support/logcapture.h"

TEST(BrevoldTrackScriptData, FollowCameraRecordIsRegisteredOnce)
{
    createKernelContext();
    registerBrevoldTrackScriptData(); // no container yet: nothing happens
    auto* container = new cNativeStructContainer();
    setKernelService(ClassID::NATIVE_STRUCT_CONTAINER, container);

    LogScope log;
    registerBrevoldTrackScriptData();
    registerBrevoldTrackScriptData();
    EXPECT_EQ(container->getCount(), 1);
    INativeStruct* record = container->getStruct("cBrevoldTrackFollowCameraNativeStruct");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->getStructSize(), 12u);
    ASSERT_EQ(record->getNMember(), 3);
    const char* const names[] = {"fov", "motionBlurFactor", "deltaTime"};
    for (uint32_t m = 0; m < 3; ++m) {
        EXPECT_STREQ(record->getMemberName(m), names[m]);
        EXPECT_STREQ(record->getMemberType(m), "float");
        EXPECT_EQ(record->getMemberSize(m), 4u);
        // Offsets 0, 4 and 8 without padding add up to the struct size of 12 checked above.
        EXPECT_EQ(record->getMemberOffset(m), 4u * m);
    }

    // An environment holding the record exposes its members as floats.
    {
        // The inner block destroys the environment before its record is unregistered.
        cScriptEnvironment environment;
        environment.addParameter(SCRIPT_PARAMETER_NATIVE_STRUCT, "cBrevoldTrackFollowCameraNativeStruct");
        EXPECT_EQ(environment.getParameterType("deltaTime"), SCRIPT_PARAMETER_FLOAT);
    }
    EXPECT_FALSE(log->contains("ASSERT"));

    unregisterBrevoldTrackScriptData();
    EXPECT_EQ(container->getCount(), 0);
    // The service is cleared before the delete, so the kernel keeps no dangling pointer.
    setKernelService(ClassID::NATIVE_STRUCT_CONTAINER, nullptr);
    delete container;
    destroyKernelContext();
}
