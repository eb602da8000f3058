/*
 * Checks that the teardown order kernelTeardownOrder derives from each subsystem's registration
 * table agrees with a list kept here by hand. Both orders pass through observable(), which reduces
 * them to service deletions and the factories cleared between them, so only differences that can
 * have an effect count. A class added to or removed from a registration table needs the same
 * change in the list here, on the correct side of the neighbouring services.
 */
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "base/baseinit.h"
#include "kernel/kernelinit.h"
#include "network/networkinit.h"
#include "physics/physicsinit.h"
#include "render/renderinit.h"
#include "script/scriptinit.h"
#include "sound/soundinit.h"
#include "window/windowinit.h"

namespace {

// Short names keep the lists below readable. observable() tests for F alone and treats any other
// kind as a service.
constexpr tRegistration F = tRegistration::FACTORY;
constexpr tRegistration S = tRegistration::SERVICE;

// Each subsystem's teardown as it was written out by hand before it was
// derived from the registration rows.
const tKernelShutdownRow kernelTeardown[] = {
    {ClassID::WORKER, F},
    {ClassID::PROFILE, S},
    {ClassID::FILE_DIALOG, F},
    {ClassID::FILE_MANAGER, S},
    {ClassID::INPUT, S},
    {ClassID::KERNEL_TIMER, S},
    {ClassID::GLOBAL, S},
    {ClassID::LOOPDEPENDENCYNODE, S},
    {ClassID::SCHEDULER, S},
    {ClassID::DEPENDENCY_GRAPH, S},
    {ClassID::DEPENDENCY_SOLVER, S},
    {ClassID::MEMORY_POOL, F},
};
// This gives three steps: the struct container deleted with nothing cleared before it, the script
// system deleted after the environment and component factories are cleared, and an empty last
// step.
const tKernelShutdownRow scriptTeardown[] = {
    {ClassID::NATIVE_STRUCT_CONTAINER, S},
    {ClassID::SCRIPT_ENVIRONMENT, F},
    {ClassID::SCRIPT_COMPONENT, F},
    {ClassID::SCRIPT_SYSTEM, S},
};
// UV_ANIM_COMPONENT and LEVEL may trade places, since both are cleared before ACTION_QUEUE is
// deleted. Moving either of them below ACTION_QUEUE would fail the test, as would swapping two
// services.
const tKernelShutdownRow baseTeardown[] = {
    {ClassID::UV_ANIM_COMPONENT, F},
    {ClassID::LEVEL, F},
    {ClassID::ACTION_QUEUE, S},
    {ClassID::ACTION, F},
    {ClassID::SELECTION_LIST, S},
    {ClassID::XML_PROCESSOR, F},
    {ClassID::LEVEL_LOADER, S},
    {ClassID::PROJECTION, F},
    {ClassID::WAVE_BANK, S},
    {ClassID::SOUND_BANK, F},
    {ClassID::SOUND_EDITOR, S},
    {ClassID::TEXT, F},
    {ClassID::FONT_MANAGER, S},
    {ClassID::MENU, S},
    {ClassID::LINE_GEOMETRY, F},
    {ClassID::ANIM_CURVE_EDITOR, F},
    {ClassID::ANIM_CURVE, F},
    {ClassID::CURSOR, F},
    {ClassID::ONLINE_GAME_ORGANIZER, S},
    {ClassID::LOC_KIT, S},
    {ClassID::TRANSMITTER, S},
    {ClassID::PREDICTION, S},
    {ClassID::GRAPH, F},
    {ClassID::KMF_CAR_LOADER, F},
    {ClassID::LOD_DATA_CONTAINER, S},
    {ClassID::LOD_DATA, F},
    {ClassID::SPACE_PARTITION_MANAGER, S},
    {ClassID::HISTORY_MANAGER, S},
    {ClassID::DUMMY_OBJECT, F},
    {ClassID::MATERIAL_MANAGER, S},
    {ClassID::SHADER_MANAGER, S},
    {ClassID::OPTIONS, S},
    {ClassID::ERROR_GEOMETRY, S},
    {ClassID::ERROR_MATERIAL, S},
    {ClassID::ERROR_TEXTURE, S},
    {ClassID::BONE, F},
    {ClassID::SKINANIM_COMPONENT, F},
    {ClassID::REPLAY_CONFIG_RESOURCE, F},
    {ClassID::REPLAY_SYSTEM, S},
    {ClassID::HISTORY_COMPONENT, F},
    {ClassID::OBJECT_TREE_COMPONENT, F},
    {ClassID::SPACE_PARTITION_COMPONENT, F},
    {ClassID::VIDEO_PLAYER, F},
    {ClassID::TRANSFORM, F},
    {ClassID::PLANE, F},
    {ClassID::PARTICLE, F},
    {ClassID::BOX, F},
    {ClassID::MATERIAL, F},
    {ClassID::GEOMETRY, F},
    {ClassID::DISPLAY_OBJECT, F},
    {ClassID::OBJECT, F},
    {ClassID::TIMER, S},
    {ClassID::DISPLAY, F},
    {ClassID::CUBE_DISPLAY, F},
    {ClassID::KBF_LOADER, S},
    {ClassID::KMF_LOADER, S},
    {ClassID::POINT_LIGHT, F},
    {ClassID::LIGHT, F},
    {ClassID::INSTANCE_POOL, S},
    {ClassID::SPARK_EMITTER, F},
    {ClassID::POLYGON_EMITTER, F},
    {ClassID::PARTICLE_EMITTER_OLD, F},
    {ClassID::CAMERA_CONTAINER, F},
    {ClassID::TEXTURE_LOADER, S},
    {ClassID::VOLUME_TEXTURE_LOADER, S},
    {ClassID::CONFIG_LOADER, S},
    {ClassID::CONFIG_READER, F},
    {ClassID::GRAPH_LOADER, S},
};
// Seven factories are cleared in one run, then three services are deleted, whose order among
// themselves matters. The remote and HTTP clients have no row, which fits their staying registered
// after shutdownNetwork.
const tKernelShutdownRow networkTeardown[] = {
    {ClassID::NETWORK_MASTERCLIENT, F},
    {ClassID::NETWORK_MASTERSERVER, F},
    {ClassID::NETWORK_SLAVESERVER, F},
    {ClassID::NETWORK_NATCHECKSERVER, F},
    {ClassID::NETWORK_NATCHECKCLIENT, F},
    {ClassID::NETWORK_BUILDTOOLCLIENT, F},
    {ClassID::NETWORK_CONNECTION, F},
    {ClassID::NETWORK, S},
    {ClassID::GAME_SERVER, S},
    {ClassID::STEAM, S},
};
// RENDER is the only service, so there are two steps: fourteen factories cleared before it is
// deleted, and ANIMATED_CAMERA cleared after it. That last row must stay below RENDER.
const tKernelShutdownRow renderTeardown[] = {
    {ClassID::CAMERA_FIXED, F},    {ClassID::CAMERA_FREE, F},     {ClassID::CAMERA_FOLLOW, F},
    {ClassID::CAMERA_CUBEMAP, F},  {ClassID::CAMERA_3RD, F},      {ClassID::RENDER_COMPONENT, F},
    {ClassID::RENDER_TARGET, F},   {ClassID::LIGHT_COMPONENT, F}, {ClassID::CAMERA_SUN, F},
    {ClassID::CAMERA_WHEEL, F},    {ClassID::CAMERA_MENU, F},     {ClassID::CAMERA_ATTACHED, F},
    {ClassID::CAMERA_TV, F},       {ClassID::CAMERA_WHITE, F},    {ClassID::RENDER, S},
    {ClassID::ANIMATED_CAMERA, F},
};
// The three component factories go before the PHYSICS service, which must be the last row.
const tKernelShutdownRow physicsTeardown[] = {
    {ClassID::PHYSICS_CHARACTER_COMPONENT, F},
    {ClassID::PHYSICS_GEOMETRY_COMPONENT, F},
    {ClassID::PHYSICS_CAR_COMPONENT, F},
    {ClassID::PHYSICS, S},
};
// SOUND_BANK and WAVE_BANK are also in the base list, there in the opposite order. The two do not
// conflict, because each subsystem is compared with its own table only.
const tKernelShutdownRow soundTeardown[] = {
    {ClassID::SOUND_BANK, F},
    {ClassID::WAVE_BANK, S},
    {ClassID::SOUND_INSTANCE, F},
    {ClassID::SOUND, S},
};
// With no service in the list, the whole teardown is a single step of six cleared factories, and
// any order of these rows passes.
const tKernelShutdownRow windowTeardown[] = {
    {ClassID::PERSPECTIVE, F}, {ClassID::VIEW2D, F},        {ClassID::VIEW3D, F},
    {ClassID::VIEW_GRAPH, F},  {ClassID::WINDOW_BUTTON, F}, {ClassIDs::INPUT_FIELD, F},
};

// What a teardown can be seen to do: each service deletion, and the factory
// slots cleared since the one before it. Clearing a factory slot runs no
// code, so the order within such a run cannot be seen from anywhere.
struct tStep {
    std::vector<int32_t> factoriesCleared; // sorted
    int32_t serviceDeleted;                // -1 for the run after the last service
    // Compares the cleared ids one by one and then the service; the comparison of whole step lists
    // in the test relies on it.
    bool operator==(const tStep&) const = default;
};

// Walks the rows once, gathering factory ids until a service closes the step. The sound list
// becomes SOUND_BANK cleared and WAVE_BANK deleted, then SOUND_INSTANCE cleared and SOUND deleted,
// then an empty step with -1.
std::vector<tStep> observable(const std::vector<tKernelShutdownRow>& order)
{
    std::vector<tStep> steps;
    tStep step{{}, -1};
    for (const tKernelShutdownRow& row : order) {
        if (row.kind == F) {
            step.factoriesCleared.push_back(toInt(row.id));
            continue;
        }
        // Sorting makes two runs with the same factories equal whatever order they were cleared
        // in.
        std::sort(step.factoriesCleared.begin(), step.factoriesCleared.end());
        step.serviceDeleted = toInt(row.id);
        steps.push_back(step);
        // Starts the next run empty; otherwise the factories already reported would show up again
        // under the next service.
        step = {{}, -1};
    }
    std::sort(step.factoriesCleared.begin(), step.factoriesCleared.end());
    // The last run is added even when it is empty, so the result has one step more than there are
    // services, and an empty order gives one step.
    steps.push_back(step);
    return steps;
}

// Taking the array by reference lets the compiler deduce its length, so rows can be added to a
// list without keeping a count beside it.
template <size_t N>
std::vector<tKernelShutdownRow> rows(const tKernelShutdownRow (&list)[N])
{
    return std::vector<tKernelShutdownRow>(list, list + N);
}

} // namespace

TEST(Registration, DerivedTeardownMatchesTheOldHandWrittenOrder)
{
    struct {
        const char* subsystem;
        tKernelClassTable table;
        std::vector<tKernelShutdownRow> today;
    } cases[] = {
        {"kernel", kernelClassTable(), rows(kernelTeardown)}, {"script", scriptClassTable(), rows(scriptTeardown)},
        {"base", baseClassTable(), rows(baseTeardown)},       {"network", networkClassTable(), rows(networkTeardown)},
        {"render", renderClassTable(), rows(renderTeardown)}, {"physics", physicsClassTable(), rows(physicsTeardown)},
        {"sound", soundClassTable(), rows(soundTeardown)},    {"window", windowClassTable(), rows(windowTeardown)},
    };
    for (const auto& c : cases) {
        // Works from the table alone, with no subsystem started, so no object is created or
        // deleted here.
        const std::vector<tKernelShutdownRow> derived = kernelTeardownOrder(c.table.rows, c.table.nRow);
        // The subsystem name in the message shows which of the eight comparisons failed; the loop
        // goes on to the remaining ones.
        EXPECT_EQ(observable(derived), observable(c.today)) << c.subsystem;
        // The same steps, not only the same effect: nothing added or dropped.
        EXPECT_EQ(derived.size(), c.today.size()) << c.subsystem;
    }
}
