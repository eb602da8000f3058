#pragma once
#include <cstdint>

#include "platform/math/vectormath.h"

class cBase;
class cConfigReader;
class cLight;
class cSunObject;
class ILightComponent;

// What the level, environment and light configuration share: the renderer's
// scene values, the sun's placement and the set-up of directional lights.
namespace sceneconfig {

// The per-light key names are built into buffers of this size.
constexpr uint32_t KEY_SIZE = 32;

// Fog, bloom, colour factors, vertex-colour blend and shadow hardness, each
// group handed to the renderer as it is read. Skipped while no renderer exists.
void applySceneValues(cConfigReader* reader);

// "sun_posX", "sun_posY", "sun_posZ" become the sun's position.
void placeSun(cConfigReader* reader, cSunObject* sun);

// The unit vector from "<prefix>startX/Y/Z" to "<prefix>endX/Y/Z". Start and
// end at the same point give a light that shines straight down (0, -1, 0).
Vector3 readDirection(cConfigReader* reader, const char* prefix, const Vector3& startDefault,
                      const Vector3& endDefault);

// The light's object takes the rotation whose rows are (1, 0, 0), the
// direction and (0, 0, 1).
void orientLight(cLight* light, const Vector3& direction);

// The light component in slot 4 of the holder's object, or null.
ILightComponent* lightComponentOf(cLight* light);

// A new light holder from the kernel-context factory, or null.
cLight* makeLight();

// A light holder and whether its component is in the space-partition
// manager, which would list a component added twice twice.
struct tLightEntry {
    cLight* light;
    uint8_t inManager;
};

// Takes the light's component out of the space-partition manager when it is
// there and deletes the holder.
void releaseLight(const tLightEntry& entry);

// True for "light%d_type" "directional"; any other type is logged as an
// unsupported operation.
bool isDirectional(cConfigReader* reader, uint8_t index, const char* method);

// Direction, sun direction (for the specular light), space-partition entry
// (once), colour, energy and the specular and shadow flags of light `index`.
void configureLight(cConfigReader* reader, uint8_t index, uint8_t specularIndex, tLightEntry* entry, cSunObject* sun);

// Hands the light (or null) to a sun camera or a white camera; any other
// object is left alone.
void giveLight(cBase* camera, ILightComponent* light);

} // namespace sceneconfig
