/*
 * Moves a dragon for one step and handles its shared start and end. The flight cuts the step into
 * short slices, and in each it turns, tries a move, veers if the level edge is near and tests the
 * touch. Heading and circling direction live in the caller's record and carry over between steps.
 */
#include "game/tarmol2/creatures/tarmol2dragon.h"

#include <algorithm>

#include "game/common/tarmolcapturearea.h"
#include "game/tarmol2/creatures/tarmol2creature.h"
#include "game/tarmol2/rules/tarmol2gamescript.h"
#include "game/tarmol2/objects/tarmol2objectkit.h"
#include "game/tarmol2/player/tarmol2playercontrolscript.h"
#include "implementation/base/iobject.h"
#include "implementation/base/itransform.h"

void tarmol2DragonFly(const tTarmol2DragonFlight& dragon, const cTarmol2GameScriptNativeStruct* rules,
                      cTarmol2PlayerControlScriptNativeStruct* player, float dt)
{
    ICaptureArea* area = rules ? rules->captureArea : nullptr;
    const bool hunting = dragon.huntFactor > 0.0f && player && player->isCapturing;
    Vector4 pos(dragon.objectPos[0], dragon.objectPos[1], dragon.objectPos[2], 0.0f);
    float r = *dragon.rot;
    for (float remaining = dt; remaining > 0.0f;) {
        // Short slices keep a long frame from carrying the dragon across an edge or line untested:
        // 0.5 seconds runs as 0.2, 0.2 and about 0.1.
        const float slice = std::min(remaining, TARMOL2_MAX_CREATURE_SLICE);
        if (hunting) {
            r = tarmol2TurnToward(r, pos, player->objectPos, dragon.rotationSpeed, dragon.huntFactor, slice);
        } else {
            r = tarmol2WrapHeading(r + dragon.rotationSpeed * slice * (*dragon.isMovingClockwise ? 1.0f : -1.0f));
        }
        const Vector4 dir = tarmol2HeadingDirection(r);
        const Vector4 next(pos.x + dir.x * dragon.speed * slice, pos.y + dir.y * dragon.speed * slice, pos.z, 0.0f);
        if (tarmol2NearLevelEdge(area, next, dragon.radius)) {
            *dragon.isMovingClockwise = tarmol2Random() % 2 != 0 ? 1 : 0;
            // The dragon gives up this slice's move and turns by 90 to 269 degrees; a random 200
            // gives 20 + 90 = 110. The heading may now exceed a full turn until the next slice
            // wraps it.
            r += float(tarmol2Random() % 180 + 90) * TARMOL2_DEGREE;
        } else {
            pos = next;
        }
        remaining -= slice;
        // The line is tested at the slice position, the body at objectPos, which this loop does
        // not change.
        tarmol2HunterTouch(player, pos, dragon.objectPos, dragon.radius, dragon.who);
    }
    *dragon.rot = r;
    tarmol2Place(dragon.object, pos.x, pos.y, pos.z);
    tarmol2Turn(dragon.object, r);
}

void tarmol2DragonStarts(const tTarmol2DragonStart& dragon)
{
    tarmol2Show(dragon.level, dragon.object, true);
    // Registered before the placement below, so that the transform's update reaches the record's
    // objectPos.
    if (dragon.object && dragon.object->getTransform())
        dragon.object->getTransform()->registerUpdatePointer(dragon.objectPos, UPDATE_WORLD_POSITION_FLOATS);
    *dragon.rot = float(tarmol2Random() % 360) * TARMOL2_DEGREE;
    tarmol2Turn(dragon.object, *dragon.rot);
    dragon.initPosition[2] = TARMOL2_DRAGON_Z;
    tarmol2Place(dragon.object, dragon.initPosition[0], dragon.initPosition[1], TARMOL2_DRAGON_Z);
}

void tarmol2DragonEnds(ILevel* level, IObject* object, float* objectPos, IObject** deathAnimationObj)
{
    // The transform holds a pointer into the record, so it must be dropped before the record goes
    // away.
    if (object && object->getTransform()) object->getTransform()->unRegisterUpdatePointer(objectPos);
    tarmol2Destroy(level, *deathAnimationObj);
}
