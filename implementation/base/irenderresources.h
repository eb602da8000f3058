#pragma once
class ITexture;
class IShader;
class IGeometry;
class IMaterial;

// What the device resources ask of the renderer: device copies made and
// released. base/resource/renderbinding.h finds it behind the renderer slot.
class IRenderResources {
public:
    virtual ~IRenderResources() = default;
    virtual void bindTexture(ITexture* texture) = 0;
    virtual void unbindTexture(ITexture* texture) = 0;
    virtual void bindShader(IShader* shader) = 0;
    virtual void unbindShader(IShader* shader) = 0;
    virtual void bindGeometry(IGeometry* geometry) = 0;
    virtual void unbindGeometry(IGeometry* geometry) = 0;
    virtual void bindMaterial(IMaterial* material) = 0;
    virtual void unbindMaterial(IMaterial* material) = 0;
};
