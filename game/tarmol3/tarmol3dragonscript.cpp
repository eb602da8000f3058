/*
 * Flies one monster over the field from a record that holds its whole state. Each step runs the
 * flight, then the animation, then the strike test, so the player is tested against the position
 * just reached. The flight ends by choosing the picture for the new heading, and the animation
 * plays that picture's frames. The level script's record supplies paused, which halts the whole
 * step, and timeStopped, which halts flight, animation and strike.
 */
#include "game/tarmol3/tarmol3dragonscript.h"

#include <cmath>
#include <cstring>

#include "base/config/configreader.h"
#include "base/scene/polygon2d.h"
#include "game/tarmol3/tarmol3hazards.h"
#include "game/tarmol3/tarmol3monstersprite.h"
#include "game/tarmol3/tarmol3playercontrolscript.h"
#include "implementation/base/iobject.h"
#include "implementation/base/irendercomponent.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/helpers.h"

namespace {
using tRecord = cTarmol3DragonScriptNativeStruct;
namespace mon = tarmol3monster;

constexpr float DRAGON_Z = 39.0f;
constexpr uint32_t MAX_PIECES = 64;
constexpr float HOMING_TURN = 1.2217305f; // 70 degrees a second
constexpr float CIRCLING_TURN = 0.34906584f; // 20 degrees a second

// Gives null when there is no game record; callers then go on as if nothing were paused or
// stopped.
const cTarmol3GameScriptNativeStruct* gameOf(const tRecord* stmp) { return mon::gameOf(stmp->levelScriptEnvironment); }

// Corrects by at most one full turn, so r must lie between -TWO_PI and twice TWO_PI.
float wrapAngle(float r)
{
    if (r >= mon::TWO_PI) r -= mon::TWO_PI;
    if (r < 0.0f) r += mon::TWO_PI;
    return r;
}

} // namespace

cTarmol3DragonScriptNativeStructDescription::cTarmol3DragonScriptNativeStructDescription()
{
// The entries repeat the struct's declaration order, so a field added there needs its entry at the
// same place here.
#define M(field, type) NATIVE_STRUCT_MEMBER(cTarmol3DragonScriptNativeStruct, field, type)
    M(level, "ILevel *");
    M(levelScriptEnvironment, "IScriptEnvironment*");
    M(object, "IObject*");
    M(uvData, "cUvData*");
    M(animationNames, "char**");
    M(iniFileName, "char[64]");
    M(animationFramesX, "uint8*");
    M(animationFramesY, "uint8*");
    M(animationFps, "uint8*");
    M(animationTop, "uint16*");
    M(animationLeft, "uint16*");
    M(animationTimer, "float");
    M(objPos, "float[3]");
    M(radius, "float");
    M(rot, "float");
    M(speed, "float");
    M(initPosition, "float[3]");
    M(initRotation, "float[9]");
    M(height, "uint16");
    M(width, "uint16");
    M(textureHeight, "uint16");
    M(textureWidth, "uint16");
    M(nAnimations, "uint8");
    M(activeAnimationId, "uint8");
    M(activeFrameId, "uint8");
    M(active, "int8");
    M(isMovingClockwise, "int8");
    M(lastActive, "int8");
    M(stopped, "int8");
    M(homingEnabled, "int8");
#undef M
    addTailPadding(sizeof(cTarmol3DragonScriptNativeStruct));
}

IScriptEnvironment* cTarmol3DragonScript::createEnvironment()
{
    // The default settings file is written here and not in init, so a name put into the record
    // between the two calls is kept.
    IScriptEnvironment* environment = cTarmol2Script::createEnvironment();
    if (auto* stmp = static_cast<tRecord*>(getRecord(environment)))
        std::snprintf(stmp->iniFileName, sizeof(stmp->iniFileName), "%s", INI_FILE);
    return environment;
}

void cTarmol3DragonScript::readIni(tRecord* stmp)
{
    auto* reader = createKernelObject<cConfigReader>(ClassID::CONFIG_READER);
    const bool loaded = reader && reader->load(stmp->iniFileName, false);
    // A missing reader and a failed load both leave this null, and every setting then takes its
    // default. The reader is still released at the end.
    cConfigReader* from = loaded ? reader : nullptr;
    stmp->speed = from ? from->getFloat("speed", 130.0f) : 130.0f;
    stmp->radius = from ? from->getFloat("radius", 19.0f) : 19.0f;
    // Compared with 0 before the cast, because int8_t would cut a value such as 256 down to 0.
    stmp->homingEnabled = int8_t(from ? from->getInt("homingEnabled", 0) != 0 : 0);
    mon::reloadAnimations(stmp, from);
    releaseKernelObject(reader);
}

void cTarmol3DragonScript::init(IScriptEnvironment* environment)
{
    static const char* method = "cTarmol3DragonScript::init";
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!KCHECK(MODULE_GAME, method, stmp != NULL)) return;
    KASSERT(MODULE_GAME, method, stmp->object != NULL);
    mon::placeAtStart(stmp, DRAGON_Z, method);
    stmp->rot = angleOfDirection2D(stmp->initRotation[0], stmp->initRotation[1]);
    // Written as a negated range test so that NaN, which fails both comparisons, also ends up as
    // 0.
    if (!(stmp->rot >= 0.0f && stmp->rot < mon::TWO_PI)) stmp->rot = 0.0f;
    stmp->isMovingClockwise = int8_t(krvRand() % 2);
    stmp->active = stmp->lastActive = 1;
    mon::attachSprite(stmp, method);
    readIni(stmp);
    stmp->activeAnimationId = 0;
}

void cTarmol3DragonScript::step(IScriptEnvironment* environment)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!KCHECK(MODULE_GAME, "cTarmol3DragonScript::step", stmp != NULL)) return;
    const cTarmol3GameScriptNativeStruct* game = gameOf(stmp);
    if (game && game->paused) return;
    const float dt = mon::frameTime();
    fly(stmp, dt);
    animate(stmp, dt);
    // A dragon that flies into the line being drawn kills the player.
    if (stmp->active && !stmp->stopped && !(game && game->timeStopped))
        tarmol3hazard::strike(mon::playerOf(stmp->levelScriptEnvironment), stmp->objPos[0], stmp->objPos[1],
                              stmp->radius);
}

// Cuts the frame into pieces and gives each its own turn, edge test and move, so a long frame does
// not become one big jump. The transform is set once, after the last piece.
void cTarmol3DragonScript::fly(tRecord* stmp, float dt)
{
    const cTarmol3GameScriptNativeStruct* game = gameOf(stmp);
    if (stmp->stopped || !stmp->active || (game && game->timeStopped)) return;
    ICaptureArea* area = mon::captureAreaOf(stmp->levelScriptEnvironment);
    const cTarmol3PlayerControlScriptNativeStruct* player = mon::playerOf(stmp->levelScriptEnvironment);
    float pieces[MAX_PIECES];
    const uint32_t n = mon::splitFrameTime(dt, pieces, MAX_PIECES);
    for (uint32_t i = 0; i < n; ++i) {
        const float piece = pieces[i];
        bool homed = false;
        if (stmp->homingEnabled && player && player->isCapturing) {
            const float dx = player->objectPos[0] - stmp->objPos[0], dy = player->objectPos[1] - stmp->objPos[1];
            const float length = std::sqrt(dx * dx + dy * dy);
            // Exactly on the player there is no direction to divide out, so the dragon circles for
            // this piece instead.
            if (length > 0.0f) {
                homed = true;
                // The dragon flies along rot plus 90 degrees, so (cos rot, sin rot) points to its
                // right and s tells on which side the player is. At rot 0 it flies towards +y; a
                // player at +x gives s = 1, and rot shrinks to turn that way. Values within 0.02
                // cause no turn, which avoids jitter around the aim.
                const float s = (dx / length) * std::cos(stmp->rot) + (dy / length) * std::sin(stmp->rot);
                if (std::fabs(s) > 0.02f) stmp->rot += (s < 0.0f ? 1.0f : -1.0f) * piece * HOMING_TURN;
            }
        }
        if (!homed) stmp->rot += (stmp->isMovingClockwise ? 1.0f : -1.0f) * piece * CIRCLING_TURN;
        stmp->rot = wrapAngle(stmp->rot);
        const float sx = std::cos(stmp->rot + mon::PI / 2.0f) * stmp->speed * piece;
        const float sy = std::sin(stmp->rot + mon::PI / 2.0f) * stmp->speed * piece;
        const Vector4 next(stmp->objPos[0] + sx, stmp->objPos[1] + sy, 0.0f, 0.0f);
        // The next point is tested before it is taken, so a dragon at the edge stays put for this
        // piece. It turns by 90 to 269 degrees and tries the new heading with the next piece.
        if (mon::nearEdge(area, next, stmp->radius)) {
            stmp->isMovingClockwise = int8_t(krvRand() % 2);
            stmp->rot += float(krvRand() % 180 + 90) * mon::PI / 180.0f;
            if (stmp->rot >= mon::TWO_PI) stmp->rot -= mon::TWO_PI;
            continue;
        }
        stmp->objPos[0] = next.x;
        stmp->objPos[1] = next.y;
    }
    if (stmp->object && stmp->object->getTransform())
        stmp->object->getTransform()->setPosition(Vector4(stmp->objPos[0], stmp->objPos[1], stmp->objPos[2], 0.0f));
    updateDirection(stmp);
}

void cTarmol3DragonScript::updateDirection(tRecord* stmp)
{
    const uint8_t direction = mon::compassOf(stmp->rot);
    if (direction == mon::NO_DIRECTION) {
        KASSERT_FAILED(MODULE_GAME, "cTarmol3DragonScript::updateDirection");
        return;
    }
    char name[32];
    std::snprintf(name, sizeof(name), "fly_%s", mon::COMPASS_NAMES[direction]);
    mon::chooseAnimation(stmp, name, false);
    // The chosen picture already faces its compass direction, so the sprite is turned only by what
    // is left over. With a centre of 90 degrees and rot at 100, that is 10 degrees.
    const float turn = direction == 0 ? stmp->rot : stmp->rot - mon::centreOf(direction);
    if (stmp->object && stmp->object->getTransform()) stmp->object->getTransform()->setRotation(Matrix3::rotationZ(turn));
}

void cTarmol3DragonScript::animate(tRecord* stmp, float dt)
{
    const cTarmol3GameScriptNativeStruct* game = gameOf(stmp);
    if (!stmp->active || (game && game->timeStopped) || stmp->activeAnimationId >= stmp->nAnimations) return;
    const uint8_t fps = stmp->animationFps[stmp->activeAnimationId];
    // Zero frames a second means a still picture, and leaving here also keeps the division below
    // from dividing by zero.
    if (!fps) return;
    const uint32_t frames = mon::framesOf(stmp);
    stmp->animationTimer += dt;
    const float frameTime = 1.0f / float(fps);
    // Time left over is carried to the next call. At 10 frames a second, a dt of 0.25 advances two
    // frames and keeps about 0.05.
    while (stmp->animationTimer >= frameTime) {
        stmp->animationTimer -= frameTime;
        stmp->activeFrameId = uint8_t((stmp->activeFrameId + 1) % frames);
        mon::showFrame(stmp, false);
    }
}

int32_t cTarmol3DragonScript::callFunction(IScriptEnvironment* environment, const char* function, const char*)
{
    // The level script calls this with "handlePlayerCapture" after each capture that gained area.
    return mon::handlePlayerCapture(static_cast<tRecord*>(getRecord(environment)), function);
}

void cTarmol3DragonScript::exit(IScriptEnvironment* environment)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!KCHECK(MODULE_GAME, "cTarmol3DragonScript::exit", stmp != NULL)) return;
    mon::releaseSprite(stmp);
}
