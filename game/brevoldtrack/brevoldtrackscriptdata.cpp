/*
 * The follow camera's record is described to the script system here, field by field, and that
 * description is put into or taken out of the native-struct container. Registering and
 * unregistering find it by the same name.
 */
#include "game/brevoldtrack/brevoldtrackscriptdata.h"

#include <new>

#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "script/nativestructcontainer.h"

namespace {

const char* const FOLLOW_CAMERA_STRUCT = "cBrevoldTrackFollowCameraNativeStruct";

} // namespace

// A field added to the record needs its own line here, with its type as text.
cBrevoldTrackFollowCameraNativeStruct::cBrevoldTrackFollowCameraNativeStruct()
{
    NATIVE_STRUCT_MEMBER(tBrevoldTrackFollowCameraRecord, fov, "float");
    NATIVE_STRUCT_MEMBER(tBrevoldTrackFollowCameraRecord, motionBlurFactor, "float");
    NATIVE_STRUCT_MEMBER(tBrevoldTrackFollowCameraRecord, deltaTime, "float");
    addTailPadding(sizeof(tBrevoldTrackFollowCameraRecord));
}

void registerBrevoldTrackScriptData()
{
    auto* container = kernelService<cNativeStructContainer>(ClassID::NATIVE_STRUCT_CONTAINER);
    if (!container) return;
    // A repeated call ends here, so only one description is made under this name.
    if (container->getStruct(FOLLOW_CAMERA_STRUCT)) return;
    auto* description = new (std::nothrow) cBrevoldTrackFollowCameraNativeStruct();
    if (!KCHECK(MODULE_GAME, "registerBrevoldTrackScriptData", description != NULL)) return;
    container->registerStruct(description, FOLLOW_CAMERA_STRUCT);
}

void unregisterBrevoldTrackScriptData()
{
    auto* container = kernelService<cNativeStructContainer>(ClassID::NATIVE_STRUCT_CONTAINER);
    if (!container) return;
    INativeStruct* description = container->getStruct(FOLLOW_CAMERA_STRUCT);
    if (!description) return;
    // The container lets go of the description before it is deleted, or it would be left holding a
    // dead pointer.
    container->unregisterStruct(description);
    delete description;
}
