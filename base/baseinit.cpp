#include "base/baseinit.h"

#include <cstdio>

#include "base/action.h"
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
#include "implementation/base/ispacepartitionmanager.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/objecttracking.h"
#include "kernel/dependencygraph.h"
#include "kernel/hotkeys.h"

namespace {

using R = tRegistration;
using T = tTeardown;

// Classes whose factory is still null are not built yet; their slots stay empty.
const tKernelClassRow classes[] = {
    // Left set at shutdown, as it always has been: the slot goes with the
    // kernel context, and nothing after shutdownBase makes a graph shape.
    {ClassIDs::GRAPH_SHAPE_COMPONENT, R::FACTORY, createGraphShapeComponent, T::KEEP_AFTER_SHUTDOWN},
    {ClassID::GRAPH_LOADER, R::SERVICE, createGraphLoader},
    {ClassID::CONFIG_READER, R::FACTORY, createConfigReader},
    {ClassID::CONFIG_LOADER, R::SERVICE, createConfigLoader},
    {ClassID::VOLUME_TEXTURE_LOADER, R::SERVICE, createVolumeTextureLoader},
    {ClassID::TEXTURE_LOADER, R::SERVICE, createTextureLoader},
    {ClassID::CAMERA_CONTAINER, R::FACTORY, createCameraContainer},
    {ClassID::PARTICLE_EMITTER_OLD, R::FACTORY, createParticleEmitterOld},
    // Left set at shutdown for the same reason as the graph shape.
    {ClassID::PARTICLE_EMITTER, R::FACTORY, createParticleEmitter, T::KEEP_AFTER_SHUTDOWN},
    {ClassID::POLYGON_EMITTER, R::FACTORY, createPolygonEmitter},
    {ClassID::SPARK_EMITTER, R::FACTORY, createSparkEmitter},
    {ClassID::INSTANCE_POOL, R::SERVICE, createInstancePool},
    {ClassID::LIGHT, R::FACTORY, createLight},
    {ClassID::POINT_LIGHT, R::FACTORY, createPointLight},
    {ClassID::KMF_LOADER, R::SERVICE, createKmfLoader},
    {ClassID::KBF_LOADER, R::SERVICE, createKbfLoader},
    {ClassID::CUBE_DISPLAY, R::FACTORY, createCubeDisplay},
    {ClassID::DISPLAY, R::FACTORY, createDisplay},
    {ClassID::TIMER, R::SERVICE, createTimer},
    {ClassID::OBJECT, R::FACTORY, createObject},
    {ClassID::DISPLAY_OBJECT, R::FACTORY, createDisplayObject},
    {ClassID::GEOMETRY, R::FACTORY, createGeometry},
    {ClassID::MATERIAL, R::FACTORY, createMaterial},
    {ClassID::BOX, R::FACTORY, createBox},
    {ClassID::PARTICLE, R::FACTORY, createParticle},
    {ClassID::PLANE, R::FACTORY, createPlane},
    {ClassID::TRANSFORM, R::FACTORY, createTransform},
    {ClassID::VIDEO_PLAYER, R::FACTORY, createVideoPlayer},
    {ClassID::SPACE_PARTITION_COMPONENT, R::FACTORY, createSpacePartitionComponent},
    {ClassID::OBJECT_TREE_COMPONENT, R::FACTORY, createObjectTreeComponent},
    {ClassID::HISTORY_COMPONENT, R::FACTORY, createHistoryComponent},
    // No subsystem makes the replay system; a game may, and it goes before
    // the replay configuration it reads.
    {ClassID::REPLAY_SYSTEM, R::SERVICE, nullptr, T::TEARDOWN_ONLY},
    {ClassID::REPLAY_CONFIG_RESOURCE, R::FACTORY, createReplayConfigResource},
    {ClassID::SKINANIM_COMPONENT, R::FACTORY, createSkinAnimComponent},
    {ClassID::BONE, R::FACTORY, createBone},
    {ClassID::ERROR_TEXTURE, R::SERVICE, createErrorTexture},
    {ClassID::ERROR_MATERIAL, R::SERVICE, createErrorMaterial},
    {ClassID::ERROR_GEOMETRY, R::SERVICE, createErrorGeometry},
    {ClassID::OPTIONS, R::SERVICE, createOptions},
    {ClassID::SHADER_MANAGER, R::SERVICE, createShaderManager},
    {ClassID::MATERIAL_MANAGER, R::SERVICE, createMaterialManager},
    {ClassID::DUMMY_OBJECT, R::FACTORY, createDummyObject},
    {ClassID::HISTORY_MANAGER, R::SERVICE, createHistoryManager},
    {ClassID::SPACE_PARTITION_MANAGER, R::SERVICE, createSpacePartitionManager},
    {ClassID::LOD_DATA, R::FACTORY, createLodData},
    {ClassID::LOD_DATA_CONTAINER, R::SERVICE, createLodDataContainer},
    {ClassID::KMF_CAR_LOADER, R::FACTORY, createKmfCarLoader},
    {ClassID::GRAPH, R::FACTORY, createGraph},
    {ClassID::PREDICTION, R::SERVICE, createPrediction},
    {ClassID::TRANSMITTER, R::SERVICE, createTransmitter},
    {ClassID::LOC_KIT, R::SERVICE, createLocKit},
    {ClassID::ONLINE_GAME_ORGANIZER, R::SERVICE, createOnlineGameOrganizer},
    {ClassID::CURSOR, R::FACTORY, createCursor},
    {ClassID::ANIM_CURVE, R::FACTORY, createAnimCurve},
    {ClassID::ANIM_CURVE_EDITOR, R::FACTORY, createAnimCurveEditor},
    {ClassID::LINE_GEOMETRY, R::FACTORY, createLineGeometry},
    {ClassID::MENU, R::SERVICE, createMenu},
    {ClassID::FONT_MANAGER, R::SERVICE, createFontManager},
    {ClassID::TEXT, R::FACTORY, createText},
    {ClassID::SOUND_EDITOR, R::SERVICE, createSoundEditor},
    {ClassID::SOUND_BANK, R::FACTORY, nullptr}, // createSoundBank
    {ClassID::WAVE_BANK, R::SERVICE, nullptr},  // createWaveBank
    {ClassID::PROJECTION, R::FACTORY, createProjection},
    {ClassID::LEVEL_LOADER, R::SERVICE, createLevelLoader},
    {ClassID::XML_PROCESSOR, R::FACTORY, createXmlProcessor},
    {ClassID::SELECTION_LIST, R::SERVICE, createSelectionList},
    {ClassID::ACTION, R::FACTORY, createAction},
    {ClassID::ACTION_QUEUE, R::SERVICE, createActionQueue},
    {ClassID::LEVEL, R::FACTORY, createLevel},
    {ClassID::UV_ANIM_COMPONENT, R::FACTORY, createUvAnimComponent},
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
    cDependencyGraph::setXmlDumpWriter(writeDependencyGraphXml);
}

void shutdownBase()
{
    tDebugServiceCalls& calls = debugServiceCalls();
    calls.preloadLodData = nullptr;
    calls.reloadTextures = nullptr;
    calls.setAllComponentVisible = nullptr;
    cDependencyGraph::setXmlDumpWriter(nullptr);
    cBoxDisplay::releaseSharedLodData();
    unregisterKernelClasses(classes);
    destroyDefaultNearData();
    setDeviceResourceReloader(nullptr);
}

tKernelClassTable baseClassTable()
{
    return {classes, int32_t(std::size(classes))};
}
