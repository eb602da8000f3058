/*
 * Runs a sun flare: a script places four sprites in the HUD camera's space and fades them by an
 * occlusion query, and the emitter builds the object, geometry, material and script component
 * around it. The two sides meet in one native struct record whose pointers lead into the sprite
 * geometry and the draw parameters, so the script's results land there without being copied back.
 * The struct description is registered before the script's environment is created. init sets the
 * sprite count and texture coordinates, and step recomputes positions, sizes and visibility.
 */
#include "base/scene/lensflare.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "base/resource/filetexture.h"
#include "base/resource/spritegeometry.h"
#include "base/scene/emitterfields.h"
#include "base/scene/emittersupport.h"
#include "implementation/base/iloddata.h"
#include "implementation/base/imaterial.h"
#include "implementation/base/iobject.h"
#include "implementation/base/irendercomponent.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/render/drawdata.h"
#include "implementation/render/icamera.h"
#include "implementation/render/irender.h"
#include "implementation/script/iscriptcomponent.h"
#include "implementation/script/iscriptenvironment.h"
#include "kernel/kerneltimer.h"
#include "script/nativestructcontainer.h"
#include "script/scriptcomponentmaker.h"
#include "script/scriptresource.h"

namespace {

const char* const LENS_FLARE_STRUCT = "cLensFlareScriptNativeStruct";
// The flare texture holds the four images side by side, 128 of 512 texels each.
constexpr float FLARE_IMAGE_WIDTH = 128.0f / 512.0f;
constexpr uint8_t LENS_FLARE_BLEND_MODE = 16;

// One pass of fading: up while the query point is seen, down while it is
// hidden, by two per second, within [0, 1]; NaN becomes 0.
float fadeVisibility(float visibility, bool visible)
{
    // At a frame time of 0.1 s the step is 0.2, so a full fade from 0 to 1 takes five frames, or
    // half a second.
    visibility += (visible ? 2.0f : -2.0f) * cWin32KernelTimer::frameSeconds();
    // Written as a negated test because a NaN fails every ordered comparison: with visibility <= 0
    // it would slip through both checks and stay NaN in later frames.
    if (!(visibility > 0.0f)) return 0.0f;
    return visibility > 1.0f ? 1.0f : visibility;
}

// 255 is "no query yet": it reads as hidden without asking the renderer about it.
bool hasQuery(int32_t query)
{
    // The range test also guards the narrowing to uint8_t at the callers, where 256 would
    // otherwise turn into 0 and address another query.
    return query >= 0 && query < IRender::NO_QUERY;
}

bool queryVisible(int32_t query)
{
    IRender* render = getRender();
    return render && hasQuery(query) && render->vertexIsVisible(uint8_t(query));
}

// The point projected by the camera pair (view, projection) and brought back
// into the world through the HUD camera's inverse projection and its view.
Vector4 toHud(const Vector4& point, const Matrix4& viewToWorld, const Matrix4& projection, const Matrix4& hudView,
              const Matrix4& hudInverseProjection)
{
    Vector4 c = projection * (inverse(viewToWorld) * point);
    // Perspective divide: (4, 2, 2, 2) becomes (2, 1, 1, 1). A w of 0 has no finite quotient, so
    // the point is passed on undivided.
    if (c.w != 0.0f) c = c * (1.0f / c.w);
    Vector4 h = hudView * (hudInverseProjection * c);
    if (h.w != 1.0f && h.w != 0.0f) h = h * (1.0f / h.w);
    return h;
}

bool readRecord(IScriptEnvironment* environment, tLensFlareScriptRecord* record)
{
    return environment && environment->readField(LENS_FLARE_STRUCT, record, "cLensFlare::readRecord");
}

void writeRecord(IScriptEnvironment* environment, const tLensFlareScriptRecord& record)
{
    if (environment) environment->writeField(LENS_FLARE_STRUCT, record, "cLensFlare::writeRecord");
}

} // namespace

cLensFlareScriptNativeStruct::cLensFlareScriptNativeStruct()
{
    // The type names are plain text that the compiler does not check against the record, so a
    // field changed there needs its entry changed here too.
    NATIVE_STRUCT_MEMBER(tLensFlareScriptRecord, queryID, "int32");
    NATIVE_STRUCT_MEMBER(tLensFlareScriptRecord, sunWorldMatrix, "float*");
    NATIVE_STRUCT_MEMBER(tLensFlareScriptRecord, visibility, "float*");
    NATIVE_STRUCT_MEMBER(tLensFlareScriptRecord, camera, "void*");
    NATIVE_STRUCT_MEMBER(tLensFlareScriptRecord, hudCamera, "void*");
    NATIVE_STRUCT_MEMBER(tLensFlareScriptRecord, particlePos, "Vector3*");
    NATIVE_STRUCT_MEMBER(tLensFlareScriptRecord, particleRotSize, "Vector3*");
    NATIVE_STRUCT_MEMBER(tLensFlareScriptRecord, uv, "float*");
    NATIVE_STRUCT_MEMBER(tLensFlareScriptRecord, numParticlesPtr, "uint32*");
    NATIVE_STRUCT_MEMBER(tLensFlareScriptRecord, imageScale, "float[NUM_LENSFLARE]");
    NATIVE_STRUCT_MEMBER(tLensFlareScriptRecord, lengthScale, "float[NUM_LENSFLARE]");
    addTailPadding(sizeof(tLensFlareScriptRecord));
}

void registerLensFlareScriptData()
{
    auto* container = kernelService<cNativeStructContainer>(ClassID::NATIVE_STRUCT_CONTAINER);
    // Each emitter constructed calls this, so a description already in the container ends the call
    // and a second one is not registered.
    if (!container || container->getStruct(LENS_FLARE_STRUCT)) return;
    auto* description = new (std::nothrow) cLensFlareScriptNativeStruct();
    if (!KCHECK(MODULE_BASE, "registerLensFlareScriptData", description != NULL)) return;
    container->registerStruct(description, LENS_FLARE_STRUCT);
}

// cLensFlareScript

int32_t cLensFlareScript::getBlocker(uint32_t index)
{
    if (index >= getNumBlockers()) {
        logCheck(false, MODULE_BASE, "cLensFlareScript::getBlocker", "nBlocker >= index", __FILE__, __LINE__);
        return SCRIPT_DEPENDENCY_UNSUPPORTED;
    }
    return SCRIPT_DEPENDENCY_TIMER;
}

int32_t cLensFlareScript::getDependent(uint32_t index)
{
    if (index >= getNumDependents()) {
        logCheck(false, MODULE_BASE, "cLensFlareScript::getDependent", "nDependent >= index", __FILE__, __LINE__);
        return SCRIPT_DEPENDENCY_UNSUPPORTED;
    }
    return SCRIPT_DEPENDENCY_OWNER;
}

IScriptEnvironment* cLensFlareScript::createEnvironment()
{
    auto* environment = createKernelObject<IScriptEnvironment>(ClassID::SCRIPT_ENVIRONMENT);
    if (!environment) return nullptr;
    environment->addParameter(SCRIPT_PARAMETER_NATIVE_STRUCT, LENS_FLARE_STRUCT);
    tLensFlareScriptRecord record;
    std::memset(&record, 0, sizeof(record));
    // Zero would pass hasQuery as a real query, so the cleared record needs the no-query value set
    // explicitly.
    record.queryID = 255;
    // These are addresses inside the geometry, not copies, so the geometry has to outlive their
    // use by the script. Without a geometry they stay null and init returns early.
    if (geometry) {
        record.particlePos = reinterpret_cast<Vector3*>(geometry->positions);
        record.particleRotSize = reinterpret_cast<Vector3*>(geometry->rotationSizes);
        record.uv = geometry->uvs;
        record.numParticlesPtr = geometry->getSpriteCountPointer();
    }
    writeRecord(environment, record);
    return environment;
}

void cLensFlareScript::destroyEnvironment(IScriptEnvironment* environment)
{
    releaseKernelObject(environment);
}

void cLensFlareScript::init(IScriptEnvironment* environment)
{
    tLensFlareScriptRecord s;
    if (!readRecord(environment, &s) || !s.numParticlesPtr || !s.particlePos || !s.particleRotSize || !s.uv) return;
    *s.numParticlesPtr = NUM_LENSFLARE;
    for (uint32_t i = 0; i < NUM_LENSFLARE; ++i) {
        s.particlePos[i] = Vector3();
        s.particleRotSize[i] = Vector3();
        // Only u changes: flare i takes the i-th quarter of the texture.
        float* corner = s.uv + size_t(i) * 8;
        // Each sprite owns eight floats, four u, v pairs, so the even slots are u. Flare 1 starts
        // at float 8 and gets u = 0.5 in its first two corners and 0.25 in the last two; v keeps
        // whatever it held.
        corner[0] = float(i + 1) * FLARE_IMAGE_WIDTH;
        corner[2] = float(i + 1) * FLARE_IMAGE_WIDTH;
        corner[4] = float(i) * FLARE_IMAGE_WIDTH;
        corner[6] = float(i) * FLARE_IMAGE_WIDTH;
    }
}

// The record is read into a local copy, yet nothing is written back: the results go out through
// its pointers. Fading comes before the sun matrix test, so visibility still changes while no sun
// is set, but without both cameras nothing is updated at all.
void cLensFlareScript::step(IScriptEnvironment* environment)
{
    tLensFlareScriptRecord s;
    if (!readRecord(environment, &s)) return;
    auto* camera = static_cast<ICamera*>(s.camera);
    auto* hudCamera = static_cast<ICamera*>(s.hudCamera);
    if (!camera || !hudCamera) return;
    if (s.visibility) *s.visibility = fadeVisibility(*s.visibility, queryVisible(s.queryID));
    if (!s.sunWorldMatrix) return;

    const float* viewFloats = camera->getViewMatrix();
    const float* projectionFloats = camera->getProjectionMatrix(UNSET_FLOAT, UNSET_FLOAT, UNSET_FLOAT, UNSET_FLOAT);
    const float* hudViewFloats = hudCamera->getViewMatrix();
    const float* hudProjectionFloats =
        hudCamera->getProjectionMatrix(UNSET_FLOAT, UNSET_FLOAT, UNSET_FLOAT, UNSET_FLOAT);
    if (!viewFloats || !projectionFloats || !hudViewFloats || !hudProjectionFloats) return;
    const Matrix4 view = loadMatrix4(viewFloats), projection = loadMatrix4(projectionFloats);
    const Matrix4 hudView = loadMatrix4(hudViewFloats);
    const Matrix4 hudInverseProjection = inverse(loadMatrix4(hudProjectionFloats));

    // Floats 8 to 10 are the HUD camera's third axis in the world and 12 to 14 its position. The
    // length is tested before normalising so that a zero axis gives a zero vector and not a
    // division by zero.
    const Vector3 forwardAxis(hudViewFloats[8], hudViewFloats[9], hudViewFloats[10]);
    const float forwardLength = length(forwardAxis);
    const Vector3 forward = forwardLength > 0.0f ? forwardAxis * (1.0f / forwardLength) : Vector3();
    const Vector3 origin(hudViewFloats[12], hudViewFloats[13], hudViewFloats[14]);

    const float* sun = s.sunWorldMatrix + 12;
    const Vector4 h = toHud(Vector4(sun[0], sun[1], sun[2], 1.0f), view, projection, hudView, hudInverseProjection);
    // The camera's own position is the origin of its view space, so a perspective projection gives
    // it w = 0, the case toHud leaves undivided. The result is the reference point from which the
    // direction to the sun is measured.
    const Vector4 m = toHud(Vector4(viewFloats[12], viewFloats[13], viewFloats[14], 1.0f), view, projection, hudView,
                            hudInverseProjection);
    const Vector3 along = (h - m).getXYZ();
    // For along = (3, 4, 0) this is 25, the reciprocal root is about 0.2 and the axis about (0.6,
    // 0.8, 0).
    const float lengthSq = dot(along, along);
    // The sun at the screen centre gives no axis: every flare sits at the centre.
    const Vector3 axis = lengthSq > 0.0f ? along * rsqrtApprox(lengthSq) : Vector3();

    if (s.numParticlesPtr && s.particlePos && s.particleRotSize) {
        // The count is the script's to write; only four flares have scales.
        const uint32_t n = *s.numParticlesPtr < NUM_LENSFLARE ? *s.numParticlesPtr : NUM_LENSFLARE;
        for (uint32_t i = 0; i < n; ++i) {
            // The flares lie on one line through a centre one unit along forward from the HUD
            // camera. A scale of 0 leaves a flare at that centre and a negative one puts it on the
            // side away from the sun.
            const Vector3 p = origin + forward + axis * s.lengthScale[i];
            s.particlePos[i].x = p.x;
            s.particlePos[i].y = p.y;
            s.particlePos[i].z = p.z;
            s.particleRotSize[i] = Vector3(0.0f, s.imageScale[i], s.imageScale[i]);
            s.particleRotSize[i].pad = 0.0f;
        }
    }

    if (sun[0] != lastSunPosition[0] || sun[1] != lastSunPosition[1] || sun[2] != lastSunPosition[2]) {
        std::memcpy(lastSunPosition, sun, sizeof(lastSunPosition));
        if (IRender* render = getRender()) {
            const Vector3 position(sun[0], sun[1], sun[2]);
            if (hasQuery(s.queryID)) render->refreshQueryVertex(uint8_t(s.queryID), &position);
        }
    }
}

// cLensFlareParticleEmitter

cLensFlareParticleEmitter::cLensFlareParticleEmitter()
{
    const char* method = "cLensFlareParticleEmitter::cLensFlareParticleEmitter";
    classId = ClassID::PARTICLE_EMITTER_OLD;
    // Has to come before the script component, whose environment names this struct as its
    // parameter type.
    registerLensFlareScriptData();
    object = createKernelObject<IObject>(ClassID::OBJECT);
    geometry = new cSpriteGeometry();
    material = createEmitterMaterial(nullptr, "flare");
    if (material) material->setRenderState(LENS_FLARE_BLEND_MODE);
    drawRecord = new tDrawParameters();

    IRenderComponent* render = createEmitterRenderComponent("lensFlareParticleEmitter renderComponent");
    if (render) {
        render->setDrawParameters(drawRecord);
        if (render->getLodData()) render->getLodData()->setLevel(LOD_KEY_DEFAULT, geometry, material);
    }

    scriptComponent =
        makeScriptComponent(new cScriptResource(new cLensFlareScript(geometry)), "LensFlare ScriptComponent", method);
    if (scriptComponent) {
        // Points the record at the draw parameters, so the value step fades is the one handed to
        // the render component.
        setEmitterPointerField(scriptComponent->getEnvironment(), "visibility", &drawRecord->visibility, method);
    }
    if (object) {
        object->setComponent(OBJECT_RENDER_COMPONENT, render);
        if (scriptComponent) object->setComponent(OBJECT_SCRIPT_COMPONENT, scriptComponent);
    } else {
        // No object took the render component over, so it is released here or it would leak.
        releaseEmitterRenderComponent(render);
    }
}

cLensFlareParticleEmitter::~cLensFlareParticleEmitter()
{
    // The script component is not the object's to release; it goes before its resource.
    if (object && scriptComponent) object->detachComponent(OBJECT_SCRIPT_COMPONENT);
    releaseOwnedScriptComponent(scriptComponent);
    destroyEmitterGeometry(geometry);
    destroyEmitterMaterial(material);
    delete texture;
    releaseEmitterObject(object);
    // Goes last, since the render component was given its address and is let go only with the
    // object.
    delete drawRecord;
}

void cLensFlareParticleEmitter::setControlScript(IScriptComponent*)
{
    KASSERT_FAILED(MODULE_BASE, "cLensFlareParticleEmitter::setControlScript");
}

void cLensFlareParticleEmitter::setDepthRenderTarget(IRenderTarget*)
{
    KASSERT_FAILED(MODULE_BASE, "cLensFlareParticleEmitter::setDepthRenderTarget");
}

void cLensFlareParticleEmitter::setTexture(const char* textureName)
{
    const char* method = "cLensFlareParticleEmitter::setTexture";
    if (!KCHECK(MODULE_BASE, method, textureName != NULL) || !material) return;
    // The emitter holds one texture: a second would leave the first unowned.
    if (material->getNTexture() != 0) {
        logCheck(false, MODULE_BASE, method, "material->getTextureNumber() == 0", __FILE__, __LINE__);
        return;
    }
    char path[512];
    // Names too long for the buffer are cut to 511 characters plus the terminator instead of
    // overrunning it.
    std::snprintf(path, sizeof(path), "textures/%s", textureName);
    texture = new cFileTexture(path);
    material->addTexture(texture, IMaterial::ADDRESS_REPEAT);
}
