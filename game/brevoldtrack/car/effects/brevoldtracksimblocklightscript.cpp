/*
 * Blinks the lights above the blocker obstacles by moving them through four heights and scaling
 * them with their distance from the camera. initSimblockLights fills the lists of blockers and
 * lights in the record; init then adds a block of world positions that the lights' transforms keep
 * up to date, and step reads it. A flag per light tells whether it is shown. The flags live as
 * long as the environment, while the lists and positions end with exit.
 */
#include "game/brevoldtrack/car/effects/brevoldtracksimblocklightscript.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/config/configloader.h"
#include "game/brevoldtrack/records/brevoldtrackeffectdata.h"
#include "implementation/base/iconfigresource.h"
#include "implementation/base/iobject.h"
#include "implementation/base/irendercomponent.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/render/icamera.h"
#include "implementation/script/iscriptenvironment.h"
#include "kernel/kerneltimer.h"

namespace {

constexpr const char* CLASS_NAME = "cBrevoldTrackSimblockLightScript";
constexpr const char* CONFIG_FILE = "ini\\simblockLight.ini";

// Without an allocated array the count reads as 0, whatever the record says, so loops bounded by
// it never touch a null array.
uint32_t flagCount(const tBrevoldTrackSimblockLightRecord* s)
{
    return s->simblockLightActive.data ? s->simblockLightActive.count : 0;
}

// Does not test for null: index the result only below flagCount.
int32_t* flags(tBrevoldTrackSimblockLightRecord* s) { return static_cast<int32_t*>(s->simblockLightActive.data); }

} // namespace

constexpr float cBrevoldTrackSimblockLightScript::HEIGHTS[4];

cBrevoldTrackSimblockLightScript::cBrevoldTrackSimblockLightScript() : cGameScript(CLASS_NAME, {}, {}) {}

IScriptEnvironment* cBrevoldTrackSimblockLightScript::createEnvironment()
{
    const char* method = "cBrevoldTrackSimblockLightScript::createEnvironment";
    auto* environment = createKernelObject<IScriptEnvironment>(ClassID::SCRIPT_ENVIRONMENT);
    if (!KCHECK(MODULE_GAME, method, environment != NULL)) return nullptr;
    environment->addParameter(SCRIPT_PARAMETER_NATIVE_STRUCT,
                              cBrevoldTrackSimblockLightScriptNativeStruct::STRUCT_NAME);
    if (auto* s = cBrevoldTrackSimblockLightScriptNativeStruct::of(environment)) {
        std::memset(static_cast<void*>(s), 0, sizeof(*s));
        // Has to come after the memset, which would otherwise wipe the array's pointer and
        // capacity.
        allocRecordArray(&s->simblockLightActive, MAX_LIGHTS);
    }
    return environment;
}

void cBrevoldTrackSimblockLightScript::destroyEnvironment(IScriptEnvironment* environment)
{
    // The flag array's header sits inside the environment's record, so it is freed before the base
    // class destroys the environment.
    if (auto* s = cBrevoldTrackSimblockLightScriptNativeStruct::of(environment)) freeRecordArray(&s->simblockLightActive);
    cGameScript::destroyEnvironment(environment);
}

void cBrevoldTrackSimblockLightScript::init(IScriptEnvironment* environment)
{
    const char* method = "cBrevoldTrackSimblockLightScript::init";
    tBrevoldTrackSimblockLightRecord* s = cBrevoldTrackSimblockLightScriptNativeStruct::of(environment);
    if (!KCHECK(MODULE_GAME, method, s != NULL)) return;
    // The flags cover the lights listed so far, up to the capacity: 85 lights with room for 80
    // flags would leave the last five without one.
    s->simblockLightActive.count = s->nSimblock;
    if (s->simblockLightActive.count > s->simblockLightActive.capacity) {
        KLOG_WRN(MODULE_GAME, method, "simblockLightActive.nElem > stmp->simblockLightActive.nAllocatedElem");
        s->simblockLightActive.count = s->simblockLightActive.capacity;
    }
    // Vector4 entries, 16-byte aligned, as the transform writes them.
    std::free(s->simblockLightObjectWorldPositions);
    // Freeing and clearing first lets init run again without a leak, and leaves a clean null if
    // the allocation below fails.
    s->simblockLightObjectWorldPositions = nullptr;
    if (s->nSimblock > 0) {
        void* block = nullptr;
        // Four floats per light: three lights take 3 * 4 * 4 = 48 bytes, and light 2 starts at
        // float 8. Zeroing gives step defined values until the transforms write theirs.
        if (posix_memalign(&block, 16, size_t(s->nSimblock) * 4 * sizeof(float)) == 0) {
            std::memset(block, 0, size_t(s->nSimblock) * 4 * sizeof(float));
            s->simblockLightObjectWorldPositions = static_cast<float*>(block);
        }
    }
    for (uint32_t i = 0; i < s->nSimblock; ++i) {
        // A light with a flag starts switched on.
        if (i < flagCount(s)) flags(s)[i] = 1;
        IObject* light = s->simblockLightObjects ? s->simblockLightObjects[i] : nullptr;
        // The transform keeps this address and writes through it, so the block must not move or be
        // freed until exit has unregistered it.
        if (light && light->getTransform() && s->simblockLightObjectWorldPositions)
            light->getTransform()->registerUpdatePointer(s->simblockLightObjectWorldPositions + i * 4,
                                                         UPDATE_WORLD_TRANSLATION);
    }
    if (auto* loader = kernelService<cConfigLoader>(ClassID::CONFIG_LOADER)) {
        s->configResource = loader->load(CONFIG_FILE);
        if (s->configResource) {
            s->configResource->setBase(environment);
            s->configResource->load();
        }
    }
}

void cBrevoldTrackSimblockLightScript::step(IScriptEnvironment* environment)
{
    const char* method = "cBrevoldTrackSimblockLightScript::step";
    tBrevoldTrackSimblockLightRecord* s = cBrevoldTrackSimblockLightScriptNativeStruct::of(environment);
    // A pause freezes the blinking, but not while a cut scene runs.
    if (!s || (s->paused && !s->cutSceneRunning)) return;
    auto* timer = kernelService<cWin32KernelTimer>(ClassID::KERNEL_TIMER);
    s->lightFlashTime += timer ? timer->getDeltaSeconds() : 0.0f;
    // Nothing changes between two flashes, so a flag cleared in the meantime shows only at the
    // next one. The sum restarts at 0 and drops what was left over: with a limit of 0.25 and steps
    // of 0.1, the flash comes on every third step.
    if (!(s->lightFlashTime > s->simblockLightFlashTime)) return;
    s->lightFlashTime = 0.0f;
    // The mask wraps the index from 3 back to 0, which fits the four entries of HEIGHTS.
    s->lightPosIdx = (s->lightPosIdx + 1) & 3;
    const Vector4 height(0.0f, HEIGHTS[s->lightPosIdx], 0.0f, 0.0f);
    if (!KCHECK(MODULE_GAME, method, s->activeCameraPtr != NULL)) return;
    float camera[3] = {0.0f, 0.0f, 0.0f};
    // Elements 12 to 14 of the matrix serve as the camera's position. With no active camera or
    // matrix, distances are measured from the origin.
    if (ICamera* active = *s->activeCameraPtr)
        if (const float* view = active->getViewMatrix()) std::memcpy(camera, view + 12, sizeof camera);
    // Lights past the flag array have no flag: they are left as they are.
    const uint32_t n = s->nSimblock < flagCount(s) ? s->nSimblock : flagCount(s);
    for (uint32_t i = 0; i < n; ++i) {
        IObject* light = s->simblockLightObjects ? s->simblockLightObjects[i] : nullptr;
        if (!light) continue;
        const bool on = flags(s)[i] != 0;
        if (on && light->getTransform()) {
            float d = 0.0f;
            if (const float* p = s->simblockLightObjectWorldPositions ? s->simblockLightObjectWorldPositions + i * 4 : nullptr) {
                const float dx = p[0] - camera[0], dy = p[1] - camera[1], dz = p[2] - camera[2];
                d = std::sqrt(dx * dx + dy * dy + dz * dz);
            }
            float scale = d * s->simblockLightScaleFactor;
            // Distant lights grow so that they stay visible, but none goes below its normal size.
            // With a factor of 0.05 and a maximum of 2.5, distance 10 gives 0.5 and is raised to
            // 1, while distance 60 gives 3 and is cut to 2.5. Written this way, the test also
            // turns NaN into 1.
            if (!(scale > 1.0f)) scale = 1.0f;
            if (scale > s->simblockLightMaxScale) scale = s->simblockLightMaxScale;
            light->getTransform()->setPosition(height);
            light->getTransform()->setRotation(Matrix3(Vector3(scale, 0.0f, 0.0f), Vector3(0.0f, scale, 0.0f), Vector3(0.0f, 0.0f, 1.0f)));
        }
        // Runs for lights that are off too, since this is what hides them; only the move and the
        // scaling are skipped for those.
        if (auto* render = dynamic_cast<IRenderComponent*>(light->getComponent(OBJECT_RENDER_COMPONENT)))
            render->setHidden(!on);
    }
}

void cBrevoldTrackSimblockLightScript::exit(IScriptEnvironment* environment)
{
    tBrevoldTrackSimblockLightRecord* s = cBrevoldTrackSimblockLightScriptNativeStruct::of(environment);
    if (!s) return;
    releaseKernelObject(s->configResource);
    s->configResource = nullptr;
    // The transforms must let go of their addresses before the block is freed, or they would write
    // into freed memory. The addresses have to be the same as those registered in init.
    for (uint32_t i = 0; i < s->nSimblock; ++i) {
        IObject* light = s->simblockLightObjects ? s->simblockLightObjects[i] : nullptr;
        if (light && light->getTransform() && s->simblockLightObjectWorldPositions)
            light->getTransform()->unRegisterUpdatePointer(s->simblockLightObjectWorldPositions + i * 4);
    }
    std::free(s->simblockLightObjectWorldPositions);
    s->simblockLightObjectWorldPositions = nullptr;
    // initSimblockLights allocated both lists with realloc, and this script frees them. Only the
    // lists go; the blocker and light objects are not released here.
    std::free(s->simblockObjects);
    std::free(s->simblockLightObjects);
    s->simblockObjects = s->simblockLightObjects = nullptr;
    // With the count at 0, a later step or a second exit finds no lights to visit.
    s->nSimblock = 0;
}
