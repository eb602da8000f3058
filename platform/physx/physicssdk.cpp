/*
 * Creates and destroys the physics SDK object that runs on Bullet, checks descriptors, and
 * converts vectors and poses between the Nx and Bullet types. NxCreatePhysicsSDK hands out a
 * cBtPhysicsSDK, which holds the parameter table and owns the scenes made by createScene until
 * releaseScene or its own destructor deletes them. A scene descriptor must pass isValid before a
 * scene is built; a refused one is reported to the user's stream through physxReport and yields
 * null. Two file-level flags can make the SDK or the cooking library appear absent.
 */
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "platform/physx/btphysx.h"

namespace {

bool sdkMissing = false;
bool cookingMissing = false;

bool finite(const NxVec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Checks the three rotation rows, then the translation. A finite pose may still hold a matrix that
// is no rotation.
bool finite(const NxMat34& pose)
{
    for (int i = 0; i < 3; ++i)
        if (!finite(pose.M.getRow(i))) return false;
    return finite(pose.t);
}

} // namespace

btVector3 toBt(const NxVec3& v)
{
    return btVector3(v.x, v.y, v.z);
}

NxVec3 fromBt(const btVector3& v)
{
    return NxVec3(v.x(), v.y(), v.z());
}

// Both libraries are addressed row by row here, so m.m[1][0] lands in row 1, column 0. Swapping
// the indices would transpose the matrix, which for a rotation is its inverse.
btTransform toBt(const NxMat34& pose)
{
    const NxMat33& m = pose.M;
    btMatrix3x3 basis(m.m[0][0], m.m[0][1], m.m[0][2], m.m[1][0], m.m[1][1], m.m[1][2], m.m[2][0], m.m[2][1],
                      m.m[2][2]);
    return btTransform(basis, toBt(pose.t));
}

NxMat34 fromBt(const btTransform& transform)
{
    NxMat34 pose;
    const btMatrix3x3& basis = transform.getBasis();
    for (int i = 0; i < 3; ++i) pose.M.setRow(i, fromBt(basis.getRow(i)));
    pose.t = fromBt(transform.getOrigin());
    return pose;
}

void physxReport(NxUserOutputStream* stream, NxErrorCode code, const char* file, int line, const char* format, ...)
{
    if (!stream) return;
    // Longer text is cut to 511 characters plus the terminator. The buffer lives only for this
    // call, so a stream that keeps the message must copy it.
    char message[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    stream->reportError(code, message, file, line);
}

bool NxMaterialDesc::isValid() const
{
    // The negated comparison also refuses NaN, which a test for "less than zero" would let
    // through.
    if (!(dynamicFriction >= 0.0f) || !(staticFriction >= 0.0f)) return false;
    if (!(restitution >= 0.0f && restitution <= 1.0f)) return false;
    // The V frictions are checked only under the anisotropic flag; without it any value passes.
    if ((flags & NX_MF_ANISOTROPIC) && !(dynamicFrictionV >= 0.0f && staticFrictionV >= 0.0f)) return false;
    if (!finite(dirOfAnisotropy)) return false;
    return frictionCombineMode >= NX_CM_AVERAGE && frictionCombineMode <= NX_CM_MAX &&
           restitutionCombineMode >= NX_CM_AVERAGE && restitutionCombineMode <= NX_CM_MAX;
}

bool NxBoxShapeDesc::isValid() const
{
    return NxShapeDesc::isValid() && finite(dimensions) && dimensions.x >= 0.0f && dimensions.y >= 0.0f &&
           dimensions.z >= 0.0f;
}

// A mass of zero passes here, because only NxActorDesc::isValid can see whether a density makes up
// for it.
bool NxBodyDesc::isValid() const
{
    return std::isfinite(mass) && mass >= 0.0f && finite(linearVelocity) && finite(angularVelocity) &&
           finite(massLocalPose) && finite(massSpaceInertia) && massSpaceInertia.x >= 0.0f &&
           massSpaceInertia.y >= 0.0f && massSpaceInertia.z >= 0.0f && linearDamping >= 0.0f &&
           angularDamping >= 0.0f && wakeUpCounter >= 0.0f;
}

bool NxActorDesc::isValid() const
{
    if (!finite(globalPose) || !std::isfinite(density) || density < 0.0f) return false;
    if (dominanceGroup >= NX_NUM_DOMINANCE_GROUPS) return false;
    for (const NxShapeDesc* shape : shapes)
        if (!shape || !shape->isValid() || !finite(shape->localPose)) return false;
    // An actor without a body may have no shapes. With a body, mass 0 and density 10 pass, as do
    // mass 5 and density 0, but 0 and 0 are refused.
    if (body) {
        if (!body->isValid() || shapes.empty()) return false;
        // A dynamic actor needs a mass, given or from its shapes' density.
        if (body->mass <= 0.0f && density <= 0.0f) return false;
    }
    return true;
}

bool NxSceneDesc::isValid() const
{
    return finite(gravity) && std::isfinite(maxTimestep) && maxTimestep > 0.0f && maxIter > 0;
}

cBtPhysicsSDK::cBtPhysicsSDK(NxUserOutputStream* s) : stream(s)
{
    for (NxReal& value : parameters) value = 0.0f;
    parameters[NX_SKIN_WIDTH] = 0.025f;
    // These two parameters hold squared speeds: 0.15 is stored as 0.0225 and 0.14 as 0.0196.
    parameters[NX_DEFAULT_SLEEP_LIN_VEL_SQUARED] = 0.15f * 0.15f;
    parameters[NX_DEFAULT_SLEEP_ANG_VEL_SQUARED] = 0.14f * 0.14f;
    parameters[NX_BOUNCE_THRESHOLD] = -2.0f;
    parameters[NX_MAX_ANGULAR_VELOCITY] = 7.0f;
}

cBtPhysicsSDK::~cBtPhysicsSDK()
{
    // Shapes refer to meshes, so the scenes go first.
    for (cBtScene* scene : scenes) delete scene;
    for (cBtTriangleMesh* mesh : triangleMeshes) delete mesh;
    for (cBtConvexMesh* mesh : convexMeshes) delete mesh;
}

void cBtPhysicsSDK::setParameter(NxParameter parameter, NxReal value)
{
    if (parameter >= NX_PARAMS_NUM_VALUES) {
        physxReport(stream, NXE_INVALID_PARAMETER, __FILE__, __LINE__, "setParameter: unknown parameter %u",
                    unsigned(parameter));
        return;
    }
    parameters[parameter] = value;
}

NxReal cBtPhysicsSDK::getParameter(NxParameter parameter) const
{
    // An unknown parameter reads as 0 without a report, so it looks the same as a known one that
    // is 0.
    return parameter < NX_PARAMS_NUM_VALUES ? parameters[parameter] : 0.0f;
}

NxScene* cBtPhysicsSDK::createScene(const NxSceneDesc& desc)
{
    if (!desc.isValid()) {
        physxReport(stream, NXE_INVALID_PARAMETER, __FILE__, __LINE__, "createScene: invalid scene descriptor");
        return nullptr;
    }
    cBtScene* scene = new cBtScene(*this, desc);
    scenes.push_back(scene);
    return scene;
}

void cBtPhysicsSDK::releaseScene(NxScene& scene)
{
    for (size_t i = 0; i < scenes.size(); ++i) {
        if (scenes[i] == &scene) {
            // The entry leaves the list before the delete, so the SDK's destructor cannot delete
            // the scene a second time.
            scenes.erase(scenes.begin() + ptrdiff_t(i));
            delete static_cast<cBtScene*>(&scene);
            return;
        }
    }
    physxReport(stream, NXE_INVALID_PARAMETER, __FILE__, __LINE__, "releaseScene: not a scene of this SDK");
}

NxPhysicsSDK* NxCreatePhysicsSDK(NxU32 sdkVersion, NxUserAllocator*, NxUserOutputStream* outputStream,
                                 const NxPhysicsSDKDesc&, NxSDKCreateError* errorCode)
{
    NxSDKCreateError error = NXCE_NO_ERROR;
    if (sdkMissing)
        error = NXCE_PHYSX_NOT_FOUND;
    else if (sdkVersion != NX_PHYSICS_SDK_VERSION)
        error = NXCE_WRONG_VERSION;
    // Written on success too. A missing runtime takes precedence over a wrong version.
    if (errorCode) *errorCode = error;
    if (error != NXCE_NO_ERROR) {
        physxReport(outputStream, NXE_INTERNAL_ERROR, __FILE__, __LINE__, "NxCreatePhysicsSDK: %s",
                    error == NXCE_WRONG_VERSION ? "unsupported SDK version" : "runtime not found");
        return nullptr;
    }
    // The SDK's rest rule: a body that stays below its sleep velocities for
    // its wake-up counter (0.4 s by default) falls asleep.
    gDeactivationTime = 0.4f;
    // The sleep time set above is a Bullet global, so it holds for every Bullet world in the
    // process, not just this SDK's.
    return new cBtPhysicsSDK(outputStream);
}

NxCookingInterface* NxGetCookingLib(NxU32 sdkVersion)
{
    // Unlike NxCreatePhysicsSDK, this refuses without a report or an error code.
    if (cookingMissing || sdkVersion != NX_PHYSICS_SDK_VERSION) return nullptr;
    return &btCookingLib();
}

// Replaces both flags at once. They are read only when an SDK or the cooking library is asked for,
// so an SDK already created is not affected.
void NxSimulateMissingRuntime(bool sdk, bool cookingLib)
{
    sdkMissing = sdk;
    cookingMissing = cookingLib;
}

