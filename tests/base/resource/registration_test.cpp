/*
 * Runs the real start-up and shutdown of the base module and checks what the kernel holds in
 * between: services as finished objects, factories for types made on demand. Object tracking comes
 * up first, then the kernel context, then the base, and they go down in reverse order because each
 * step builds on the one before.
 */
#include <gtest/gtest.h>

#include "base/baseinit.h"
#include "implementation/base/imaterial.h"
#include "implementation/base/igeometry.h"
#include "implementation/base/itexture.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/objecttracking.h"

namespace {

TEST(ResourceRegistration, BaseStartUpMakesTheResourceServices)
{
    initObjectTracking();
    createKernelContext();
    initBase();
    for (ClassID id : {ClassID::TEXTURE_LOADER, ClassID::VOLUME_TEXTURE_LOADER, ClassID::ERROR_TEXTURE,
                       ClassID::ERROR_MATERIAL, ClassID::ERROR_GEOMETRY, ClassID::SHADER_MANAGER,
                       ClassID::MATERIAL_MANAGER})
        EXPECT_NE(getKernelService(id), nullptr) << toInt(id);
    auto* errorMaterial = kernelService<IMaterial>(ClassID::ERROR_MATERIAL);
    ASSERT_EQ(errorMaterial->getNTexture(), 1);
    EXPECT_EQ(errorMaterial->getTexture(0), kernelService<ITexture>(ClassID::ERROR_TEXTURE));
    // The comparison is exact: the error geometry is loaded straight after start-up, with no dirty
    // or bound flag set.
    EXPECT_EQ(kernelService<IGeometry>(ClassID::ERROR_GEOMETRY)->getStateFlags(), RESOURCE_LOADED);
    for (ClassID id : {ClassID::GEOMETRY, ClassID::MATERIAL, ClassID::LINE_GEOMETRY, ClassID::CURSOR})
        EXPECT_NE(getKernelFactory(id), nullptr) << toInt(id);
    // The built-in shader of the error material is reachable by the device reload.
    EXPECT_GE(getDeviceResourceCount(), 1u);
    // No check follows; the reload has to get through the registered resources and return.
    reloadDeviceResources();
    shutdownBase();
    destroyKernelContext();
    shutdownObjectTracking();
}

} // namespace
