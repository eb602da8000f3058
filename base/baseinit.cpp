#include "base/baseinit.h"

#include "base/action.h"
#include "implementation/base/ispacepartitionmanager.h"
#include "base/actionqueue.h"
#include "base/carracinggameprediction.h"
#include "base/carracinggametransmitter.h"
#include "base/config/configloader.h"
#include "base/config/configreader.h"
#include "base/config/lockit.h"
#include "base/config/options.h"
#include "base/config/replayconfigresource.h"
#include "base/config/xmlprocessor.h"
#include "base/level/instancepool.h"
#include "base/level/kbfloader.h"
#include "base/level/kmfcarloader.h"
#include "base/level/kmfloader.h"
#include "base/level/level.h"
#include "base/level/levelloader.h"
#include "base/menu/menu.h"
#include "base/object/boxdisplay.h"
#include "base/object/display.h"
#include "base/object/displayobject.h"
#include "base/object/dummyobject.h"
#include "base/object/object.h"
#include "base/object/objectholders.h"
#include "base/object/objecttreecomponent.h"
#include "base/object/planedisplay.h"
#include "base/onlinegameorganizer.h"
#include "base/resource/cursor.h"
#include "base/resource/errorgeometry.h"
#include "base/resource/errormaterial.h"
#include "base/resource/errortexture.h"
#include "base/resource/geometry.h"
#include "base/resource/linegeometry.h"
#include "base/resource/loddata.h"
#include "base/resource/loddatacontainer.h"
#include "base/resource/material.h"
#include "base/resource/materialmanager.h"
#include "base/resource/shadermanager.h"
#include "base/resource/textureloader.h"
#include "base/resource/volumetextureloader.h"
#include "base/scene/animcurve.h"
#include "base/scene/animcurveeditor.h"
#include "base/scene/bone.h"
#include "base/scene/cameracontainer.h"
#include "base/scene/graph.h"
#include "base/scene/graphrendercomponent.h"
#include "base/scene/history.h"
#include "base/scene/particleemitter.h"
#include "base/scene/polygonemitter.h"
#include "base/scene/projection.h"
#include "base/scene/quadtreeperobjectfrustumtesterspacepartitionmanager.h"
#include "base/scene/selectionlist.h"
#include "base/scene/skinanim.h"
#include "base/scene/soundeditor.h"
#include "base/scene/spacepartitioncomponent.h"
#include "base/scene/transform.h"
#include "base/scene/uvanim.h"
#include "base/text/fontmanager.h"
#include "base/text/text.h"
#include "base/timer.h"
#include "base/win32/win32videoplayer.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/objecttracking.h"
#include "kernel/hotkeys.h"

namespace {

using R = tRegistration;

// Classes whose factory is still null are not built yet; their slots stay empty.
const tKernelClassRow classes[] = {
    {52, R::FACTORY, createGraphShapeComponent},
    {140, R::SERVICE, createGraphLoader},
    {31, R::FACTORY, createConfigReader},
    {141, R::SERVICE, createConfigLoader},
    {162, R::SERVICE, createVolumeTextureLoader},
    {161, R::SERVICE, createTextureLoader},
    {7, R::FACTORY, createCameraContainer},
    {37, R::FACTORY, createParticleEmitterOld},
    {36, R::FACTORY, createParticleEmitter},
    {38, R::FACTORY, createPolygonEmitter},
    {40, R::FACTORY, createSparkEmitter},
    {122, R::SERVICE, createInstancePool},
    {47, R::FACTORY, createLight},
    {48, R::FACTORY, createPointLight},
    {138, R::SERVICE, createKmfLoader},
    {139, R::SERVICE, createKbfLoader},
    {44, R::FACTORY, createCubeDisplay},
    {45, R::FACTORY, createDisplay},
    {117, R::SERVICE, createTimer},
    {33, R::FACTORY, createObject},
    {46, R::FACTORY, createDisplayObject},
    {42, R::FACTORY, createGeometry},
    {43, R::FACTORY, createMaterial},
    {49, R::FACTORY, createBox},
    {50, R::FACTORY, createParticle},
    {51, R::FACTORY, createPlane},
    {2, R::FACTORY, createTransform},
    {65, R::FACTORY, createVideoPlayer},
    {56, R::FACTORY, createSpacePartitionComponent},
    {26, R::FACTORY, createObjectTreeComponent},
    {27, R::FACTORY, createHistoryComponent},
    {32, R::FACTORY, createReplayConfigResource},
    {60, R::FACTORY, createSkinAnimComponent},
    {61, R::FACTORY, createBone},
    {125, R::SERVICE, createErrorTexture},
    {130, R::SERVICE, createErrorMaterial},
    {131, R::SERVICE, createErrorGeometry},
    {147, R::SERVICE, createOptions},
    {133, R::SERVICE, createShaderManager},
    {135, R::SERVICE, createMaterialManager},
    {34, R::FACTORY, createDummyObject},
    {134, R::SERVICE, createHistoryManager},
    {119, R::SERVICE, createSpacePartitionManager},
    {64, R::FACTORY, createLodData},
    {136, R::SERVICE, createLodDataContainer},
    {53, R::FACTORY, createKmfCarLoader},
    {35, R::FACTORY, createGraph},
    {145, R::SERVICE, createPrediction},
    {144, R::SERVICE, createTransmitter},
    {146, R::SERVICE, createLocKit},
    {148, R::SERVICE, createOnlineGameOrganizer},
    {68, R::FACTORY, createCursor},
    {70, R::FACTORY, createAnimCurve},
    {76, R::FACTORY, createAnimCurveEditor},
    {41, R::FACTORY, createLineGeometry},
    {157, R::SERVICE, createMenu},
    {155, R::SERVICE, createFontManager},
    {69, R::FACTORY, createText},
    {158, R::SERVICE, createSoundEditor},
    {71, R::FACTORY, nullptr}, // createSoundBank
    {159, R::SERVICE, nullptr}, // createWaveBank
    {106, R::FACTORY, createProjection},
    {137, R::SERVICE, createLevelLoader},
    {84, R::FACTORY, createXmlProcessor},
    {163, R::SERVICE, createSelectionList},
    {85, R::FACTORY, createAction},
    {164, R::SERVICE, createActionQueue},
    {83, R::FACTORY, createLevel},
    {28, R::FACTORY, createUvAnimComponent},
};

const tKernelShutdownRow teardown[] = {
    {28, R::FACTORY}, {83, R::FACTORY}, {164, R::SERVICE}, {85, R::FACTORY}, {163, R::SERVICE}, {84, R::FACTORY},
    {137, R::SERVICE}, {106, R::FACTORY}, {159, R::SERVICE}, {71, R::FACTORY}, {158, R::SERVICE}, {69, R::FACTORY},
    {155, R::SERVICE}, {157, R::SERVICE}, {41, R::FACTORY}, {76, R::FACTORY}, {70, R::FACTORY}, {68, R::FACTORY},
    {148, R::SERVICE}, {146, R::SERVICE}, {144, R::SERVICE}, {145, R::SERVICE}, {35, R::FACTORY}, {53, R::FACTORY},
    {136, R::SERVICE}, {64, R::FACTORY}, {119, R::SERVICE}, {134, R::SERVICE}, {34, R::FACTORY}, {135, R::SERVICE},
    {133, R::SERVICE}, {147, R::SERVICE}, {131, R::SERVICE}, {130, R::SERVICE}, {125, R::SERVICE}, {61, R::FACTORY},
    {60, R::FACTORY}, {32, R::FACTORY}, {124, R::SERVICE}, {27, R::FACTORY}, {26, R::FACTORY}, {56, R::FACTORY},
    {65, R::FACTORY}, {2, R::FACTORY}, {51, R::FACTORY}, {50, R::FACTORY}, {49, R::FACTORY}, {43, R::FACTORY},
    {42, R::FACTORY}, {46, R::FACTORY}, {33, R::FACTORY}, {117, R::SERVICE}, {45, R::FACTORY}, {44, R::FACTORY},
    {139, R::SERVICE}, {138, R::SERVICE}, {48, R::FACTORY}, {47, R::FACTORY}, {122, R::SERVICE}, {40, R::FACTORY},
    {38, R::FACTORY}, {37, R::FACTORY}, {7, R::FACTORY}, {161, R::SERVICE}, {162, R::SERVICE}, {141, R::SERVICE},
    {31, R::FACTORY}, {140, R::SERVICE},
};

} // namespace

namespace {

// The developer keys' steps on base services.
void reloadTexturesService()
{
    if (auto* textures = kernelService<cTextureLoader>(ClassID::TEXTURE_LOADER)) textures->reloadAll();
    if (auto* volumes = kernelService<cVolumeTextureLoader>(ClassID::VOLUME_TEXTURE_LOADER)) volumes->reloadAll();
}

void setAllComponentVisibleService()
{
    if (auto* space = kernelService<ISpacePartitionManager>(ClassID::SPACE_PARTITION_MANAGER))
        space->setAllComponentVisible();
}

} // namespace

void initBase()
{
    setDeviceResourceReloader(reloadShaderResource);
    registerKernelClasses(classes);
    createDefaultNearData();
    tDebugServiceCalls& calls = debugServiceCalls();
    calls.preloadLodData = preloadLodDataService;
    calls.reloadTextures = reloadTexturesService;
    calls.setAllComponentVisible = setAllComponentVisibleService;
}

void shutdownBase()
{
    tDebugServiceCalls& calls = debugServiceCalls();
    calls.preloadLodData = nullptr;
    calls.reloadTextures = nullptr;
    calls.setAllComponentVisible = nullptr;
    cBoxDisplay::releaseSharedLodData();
    unregisterKernelClasses(teardown);
    destroyDefaultNearData();
    setDeviceResourceReloader(nullptr);
}
