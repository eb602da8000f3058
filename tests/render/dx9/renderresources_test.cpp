// The render resource container, the render start-up and the placeholder and
// render-target textures.
#include <gtest/gtest.h>

#include "fakes.h"
#include "implementation/kernel/kernelcontext.h"
#include "platform/d3d9/d3d9layer.h"
#include "render/renderinit.h"
#include "render/rendertargettexture.h"
#include "render/win32/dx9/win32dx9render.h"
#include "render/win32/dx9/win32dx9renderresourcecontainer.h"
#include "support/logcapture.h"

using namespace rendertest;

namespace {

// A device object that counts its releases.
class cCountedObject : public IUnknown {
public:
    int releases = 0;
    // References are not tracked here, so AddRef returns a fixed value and leaves the release
    // count alone.
    UINT AddRef() override { return 1; }
    // Returns the number of releases so far, not the references left as COM objects do. It never
    // deletes the object, so tests can keep one on the stack and read the count afterwards.
    UINT Release() override { return UINT(++releases); }
};

} // namespace

TEST(RenderResourceContainer, RecordsEachObjectAndResourceOnce)
{
    cWin32DX9RenderResourceContainer container;
    cCountedObject texture;
    cFakeShader a, b;
    // The return value has two meanings: a new entry gives the count after adding, here 1 and then
    // 2, while a known one gives its index, here 0.
    EXPECT_EQ(container.addResource(&a), 1u);
    EXPECT_EQ(container.addResource(&b), 2u);
    EXPECT_EQ(container.addResource(&a), 0u) << "index of the existing entry";
    container.addDeviceObject(&texture, 100, cWin32DX9RenderResourceContainer::KIND_TEXTURE);
    container.addDeviceObject(&texture, 100, cWin32DX9RenderResourceContainer::KIND_TEXTURE);
    EXPECT_EQ(container.getDeviceObjectCount(), 1u);
    EXPECT_EQ(container.getResourceCount(), 2u);

    container.removeResource(&a);
    container.removeResource(&a); // absent: nothing
    EXPECT_EQ(container.getResourceCount(), 1u);
    // Adding b again is used as a lookup. It was at index 1, and removing a moved it to 0.
    EXPECT_EQ(container.addResource(&b), 0u) << "order kept: b moved to the front";
    container.removeDeviceObject(&texture);
    EXPECT_EQ(container.getDeviceObjectCount(), 0u);
    EXPECT_EQ(texture.releases, 0) << "removal releases nothing";
}

TEST(RenderResourceContainer, MemoryReport)
{
    LogScope log;
    cWin32DX9RenderResourceContainer container;
    cCountedObject texture, shader;
    // 1500000 bytes are 1 Mb (1048576) with 451424 left, which is 440 kB (450560) and 864 bytes.
    // The 4096 bytes of the shader count as an object but appear in no memory figure.
    container.addDeviceObject(&texture, 1500000, cWin32DX9RenderResourceContainer::KIND_TEXTURE);
    container.addDeviceObject(&shader, 4096, cWin32DX9RenderResourceContainer::KIND_SHADER);
    container.print();
    EXPECT_TRUE(log->contains("2 unknowns, 0 resources"));
    EXPECT_TRUE(log->contains("1Mb 440kB 864b used by texture"));
    EXPECT_TRUE(log->contains("0Mb 0kB 0b used by geometry"));
    EXPECT_TRUE(log->contains("0Mb 0kB 0b used by render target"));
    EXPECT_TRUE(log->contains("Total memory usage: 1Mb 440kB 864b")) << "shaders add nothing";
}

TEST(RenderResourceContainer, ReleaseAllUnbindsAndFreesSharedRecordsOnce)
{
    cWin32DX9RenderResourceContainer container;
    cCountedObject a, b;
    container.addDeviceObject(&a, 10, cWin32DX9RenderResourceContainer::KIND_GEOMETRY);
    container.addDeviceObject(&b, 20, cWin32DX9RenderResourceContainer::KIND_RENDER_TARGET);
    // Two textures whose bind failed share the error texture's record with it.
    void* shared = allocRenderData<cWin32DX9TextureRenderData>();
    cFakeShader errorTexture, failed1, failed2, own;
    for (cFakeShader* r : {&errorTexture, &failed1, &failed2}) r->renderData = shared;
    // This resource has a record of its own, so the test covers shared and unshared records in one
    // pass.
    own.renderData = allocRenderData<tShaderRenderData>();
    for (cFakeShader* r : {&errorTexture, &failed1, &failed2, &own}) {
        r->flags = RESOURCE_LOADED | RESOURCE_BINDED;
        container.addResource(r);
    }
    container.releaseAll(); // ASan reports a second free of the shared record
    // Unlike removeDeviceObject, releaseAll does release the device objects, and each exactly
    // once.
    EXPECT_EQ(a.releases, 1);
    EXPECT_EQ(b.releases, 1);
    EXPECT_EQ(container.getDeviceObjectCount(), 0u);
    EXPECT_EQ(container.getResourceCount(), 0u);
    for (cFakeShader* r : {&errorTexture, &failed1, &failed2, &own}) {
        EXPECT_EQ(r->renderData, nullptr);
        EXPECT_EQ(r->flags, RESOURCE_LOADED);
    }
}

TEST(RenderResourceContainer, NullResourceIsAssertedAndRecorded)
{
    LogScope log;
    cWin32DX9RenderResourceContainer container;
    // The assertion logs and lets the call go on, so the null is stored as an entry and the new
    // count of 1 comes back.
    EXPECT_EQ(container.addResource(nullptr), 1u);
    EXPECT_TRUE(log->contains("ASSERT resource != NULL"));
}

TEST(RenderResourceContainer, NullDeviceObjectEndsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A null device object is treated more harshly than a null resource: the process exits with
    // code 1, so the call has to run in a child process.
    EXPECT_EXIT(
        {
            cWin32DX9RenderResourceContainer container;
            container.addDeviceObject(nullptr, 0, 0);
        },
        ::testing::ExitedWithCode(1), "");
}

TEST(RenderTargetTexture, SizesFormatAndAssertions)
{
    LogScope log;
    cRenderTargetTexture texture;
    // Each side is rounded up to a power of two on its own: 300 becomes 512 and 200 becomes 256.
    texture.setSize(300, 200);
    EXPECT_EQ(texture.getWidth(), 512);
    EXPECT_EQ(texture.getHeight(), 256);
    EXPECT_EQ(texture.getFormat(), ITexture::RENDER_TARGET);
    // The flags cannot be changed from outside: after setting 0 the texture still reports itself
    // as loaded and bound.
    texture.setStateFlags(0);
    EXPECT_EQ(texture.getStateFlags(), RESOURCE_LOADED | RESOURCE_BINDED);
    EXPECT_EQ(texture.getData(0, 0), nullptr);
    EXPECT_EQ(texture.getDataSize(), 0u);
    // Together the calls above log three failed assertions, and none of them stops the program.
    EXPECT_EQ(log->count("ASSERT FAILED"), 3u);

    cRenderTargetInputTexture placeholder;
    EXPECT_EQ(placeholder.getFormat(), ITexture::UNDEFINED);
    EXPECT_EQ(placeholder.getStateFlags(), RESOURCE_LOADED | RESOURCE_BINDED);
    // The placeholder ignores the record it is given. Any non-null pointer would do for this
    // check.
    placeholder.setRenderData(&texture);
    EXPECT_EQ(placeholder.getRenderData(), nullptr);
}

TEST(RenderInit, PlaceholdersComeBeforeTheRendererAndOutliveIt)
{
    d3d9::selectBackend(d3d9::eBackend::Recording);
    d3d9::recorder().reset();
    createKernelContext();
    initRender();
    cBase* slots[4];
    for (int i = 0; i < 4; ++i) {
        slots[i] = getKernelService(126 + i);
        ASSERT_NE(slots[i], nullptr) << 126 + i;
        // Comparing each slot with the ones before it proves that all four hold different objects,
        // so the renderer can tell them apart by pointer.
        for (int j = 0; j < i; ++j) EXPECT_NE(slots[i], slots[j]);
    }
    EXPECT_NE(dynamic_cast<cRenderTargetInputTexture*>(slots[0]), nullptr);
    for (int i = 1; i < 4; ++i) EXPECT_NE(dynamic_cast<cShadowSplitInputTexture*>(slots[i]), nullptr);
    auto* render = dynamic_cast<cWin32DX9Render*>(getKernelService(ClassID::RENDER));
    ASSERT_NE(render, nullptr);
    EXPECT_EQ(getRender(), render);
    // The renderer takes its placeholders when it is made, so equal pointers show that the slots
    // were filled first.
    for (uint8_t i = 0; i < 4; ++i) EXPECT_EQ(render->getPlaceholder(i), slots[i]);
    // The options reach the renderer through their settings interface.
    ASSERT_NE(settingsTarget<IRenderSettings>(ClassID::RENDER), nullptr);
    settingsTarget<IRenderSettings>(ClassID::RENDER)->setFieldOfView(0.5f);
    EXPECT_FLOAT_EQ(render->getFov(), 0.5f);

    shutdownRender();
    EXPECT_EQ(getKernelService(ClassID::RENDER), nullptr);
    EXPECT_EQ(getKernelFactory(ClassID::RENDER), nullptr);
    for (int i = 0; i < 4; ++i) {
        // Shutting down removes the service and factory of the renderer alone. The placeholder
        // slots keep the same objects and their factories.
        EXPECT_EQ(getKernelService(126 + i), slots[i]);
        EXPECT_NE(getKernelFactory(126 + i), nullptr);
    }
    // They live for the process: the context goes, the objects stay.
    destroyKernelContext();
    // The chosen back end is global, so it is set back for the tests that run later in the same
    // process.
    d3d9::selectBackend(d3d9::eBackend::OpenGL);
}
