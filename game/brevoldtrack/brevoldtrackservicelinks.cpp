// The game's fixed physics group table and the place of the LAN services in
// the dependency graph: both are set once at start-up and last the whole run.
#include "game/brevoldtrack/brevoldtrack.h"
#include "implementation/base/idependencynode.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/physics/iphysics.h"
#include "kernel/dependencygraph.h"

namespace {

// Player cars are group 2, AI cars 3, visible dynamic props 7, and group 9
// holds whatever must pass through the cars (hidden props, ghost cars).
struct tGroupPair {
    uint16_t a, b;
};
const tGroupPair nonCollidingGroups[] = {{3, 5}, {9, 5}, {9, 9}, {9, 3}, {9, 2}, {9, 8}};

struct tGroupPairFlags {
    uint16_t a, b;
    uint32_t flags;
};
constexpr uint32_t REPORT_START_TOUCH = 0x04;
constexpr uint32_t REPORT_NOTHING = 0x02;
constexpr uint16_t GROUP_DYNAMIC_PROP = 7;
constexpr uint16_t N_PHYSICS_GROUPS = 32;
// The cars hitting props is what the scoring and the dynamic-object upkeep count.
const tGroupPairFlags contactReports[] = {{7, 2, REPORT_START_TOUCH}, {7, 3, REPORT_START_TOUCH}, {2, 1, REPORT_NOTHING}};

struct tDominance {
    uint8_t a, b;
    float dominanceA, dominanceB;
};
// A knocked-out car (group 0) is pushed by everything; AI cars push the player car away less.
const tDominance dominancePairs[] = {{0, 1, 1.0f, 1.0f}, {0, 2, 1.0f, 1.0f}, {0, 3, 0.0f, 1.0f},
                                     {1, 2, 0.0f, 1.0f}, {1, 3, 0.0f, 1.0f}, {2, 3, 0.0f, 1.0f}};

constexpr int32_t FILTER_AND = 0;

} // namespace

void cBrevoldTrack::initPhysicsGroups()
{
    auto* physics = kernelService<IPhysics>(ClassID::PHYSICS);
    if (!physics) return;
    physics->setTimer(kernelTimer);
    // A loose prop is a hit only when a car touches it (or a prop it was
    // knocked into): its contacts with the road, the barriers or anything else
    // report nothing, or a prop settling after a reset would vanish with no
    // car near.
    for (uint16_t group = 0; group < N_PHYSICS_GROUPS; ++group)
        if (group != GROUP_DYNAMIC_PROP) physics->setActorGroupPairFlags(GROUP_DYNAMIC_PROP, group, REPORT_NOTHING);
    for (const tGroupPairFlags& pair : contactReports) physics->setActorGroupPairFlags(pair.a, pair.b, pair.flags);
    for (const tGroupPair& pair : nonCollidingGroups) physics->setGroupCollisionFlag(pair.a, pair.b, false);
    physics->setFilterOps(FILTER_AND, FILTER_AND, FILTER_AND);
    for (const tDominance& pair : dominancePairs)
        physics->setDominanceGroupPair(pair.a, pair.b, pair.dominanceA, pair.dominanceB);
}

void cBrevoldTrack::linkNetworkServices()
{
    auto* gameServer = kernelService<IDependencyNode>(ClassID::GAME_SERVER);
    if (!gameServer || !dependencyGraph) return;
    auto* transmitter = kernelService<IDependencyNode>(ClassID::TRANSMITTER);
    auto* organizer = kernelService<IDependencyNode>(ClassID::ONLINE_GAME_ORGANIZER);
    if (timerNode) dependencyGraph->addLink(timerNode, gameServer, 1, 0);
    if (transmitter) dependencyGraph->addLink(gameServer, transmitter, 1, 0);
    if (organizer) dependencyGraph->addLink(gameServer, organizer, 1, 0);
    if (transmitter) transmitter->insert(dependencyGraph, 1);
}

void cBrevoldTrack::unlinkNetworkServices()
{
    auto* gameServer = kernelService<IDependencyNode>(ClassID::GAME_SERVER);
    if (!gameServer || !dependencyGraph) return;
    auto* transmitter = kernelService<IDependencyNode>(ClassID::TRANSMITTER);
    auto* organizer = kernelService<IDependencyNode>(ClassID::ONLINE_GAME_ORGANIZER);
    if (timerNode) dependencyGraph->removeLink(timerNode, gameServer);
    if (transmitter) dependencyGraph->removeLink(gameServer, transmitter);
    if (organizer) dependencyGraph->removeLink(gameServer, organizer);
    if (organizer) organizer->remove(dependencyGraph);
    if (transmitter) transmitter->remove(dependencyGraph);
}
