#pragma once
// The parts every emitter is built from: a render component with its own LOD
// data, a material of its own, and the order in which they are taken down.
#include <cstdint>

class IGeometry;
class ILodData;
class IMaterial;
class IObject;
class IRenderComponent;
class ITexture;

// A new render component of that node name holding a new LOD data; null when
// the render component factory is missing.
IRenderComponent* createEmitterRenderComponent(const char* name);
// A new material with the texture (address mode 0, when given) and the named shader.
IMaterial* createEmitterMaterial(ITexture* texture, const char* shaderName);
// The device copies of a material made by createEmitterMaterial go first, then the material.
void destroyEmitterMaterial(IMaterial* material);
// The device copy goes first, then the geometry itself.
void destroyEmitterGeometry(IGeometry* geometry);
// The default level's material of the render component's LOD data, or null.
IMaterial* emitterMaterialOf(IRenderComponent* render);
// The LOD data and the render component (or the object holding it in slot 1).
void releaseEmitterRenderComponent(IRenderComponent* render);
void releaseEmitterObject(IObject* object);
