/*
 * Exchanges car states, script fields and object ownership between the machines of a LAN game.
 * Each resolve first reads the waiting packages, then collects its own items in one outgoing
 * buffer and sends that buffer as a single message. Reading comes first because it can set the
 * sync request and can append relayed car states to the same buffer. Received car states go to the
 * prediction, which drives the remote cars, while received fields are written straight into script
 * memory. The host accepts data from its owner and passes it on; clients accept data only from the
 * host.
 */
#include "base/carracinggametransmitter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/carracinggameprediction.h"
#include "base/lanpackageinbox.h"
#include "base/updaterecord.h"
#include "implementation/base/iobject.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/network/langameserverlink.h"
#include "implementation/physics/icarphysicscomponent.h"
#include "implementation/render/iintermediaterender.h"
#include "implementation/script/iscriptenvironment.h"
#include "kernel/kerneltimer.h"

namespace {

// Clients compare a package's sender with this id to tell whether it came from the host.
constexpr uint8_t HOST_USER_ID = 0;
constexpr uint8_t LAN_MODE_TCP = 1;
// An unchanged field is repeated after this time; a changed one does not wait for it.
constexpr float RESEND_SECONDS = 0.5f;
constexpr float KEEP_ALIVE_SECONDS = 1.0f;

// Returns null for a null object, for one without a physics component and for a component of
// another class. The class id check is what makes the static_cast valid.
ICarPhysicsComponent* carPhysics(IObject* object)
{
    IComponent* component = object ? object->getComponent(OBJECT_PHYSICS_COMPONENT) : nullptr;
    if (!component || component->classId != ClassID::PHYSICS_CAR_COMPONENT) return nullptr;
    return static_cast<ICarPhysicsComponent*>(component);
}

void appendVector(std::vector<uint8_t>& out, const Vector4& v)
{
    appendLEFloat(out, v.x);
    appendLEFloat(out, v.y);
    appendLEFloat(out, v.z);
}

// inverse(O) x C for two orientations given as their three body axes in rows.
void relativeOrientation(const float own[9], const float other[9], float out[9])
{
    // The rows are orthonormal axes, so the inverse is the transpose.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out[i * 3 + j] = other[0 * 3 + i] * own[0 * 3 + j] + other[1 * 3 + i] * own[1 * 3 + j] +
                             other[2 * 3 + i] * own[2 * 3 + j];
}

// Checks count consecutive floats, starting at byte offset from within the block.
bool allFinite(const uint8_t* block, uint32_t from, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        if (!std::isfinite(loadLEFloat(block + from + 4 * i))) return false;
    return true;
}

} // namespace

cCarRacingGameTransmitter::cCarRacingGameTransmitter()
{
    classId = ClassID::TRANSMITTER;
    // Fetched once here; wherever it is null, the uses below skip prediction and the rest carries
    // on.
    prediction = kernelService<cCarRacingGamePrediction>(ClassID::PREDICTION);
}

cCarRacingGameTransmitter::~cCarRacingGameTransmitter()
{
    // The reader for this tag is switched off before the records go. Each record must also leave
    // its transform before deletion, since the transform holds a pointer to the record's matrix.
    setLanPackageReader(net, messageTag, false);
    for (uint8_t i = 0; i < nObject; ++i) {
        tTransmitterObject* record = objects[i];
        if (record->object && record->object->getTransform())
            record->object->getTransform()->unRegisterUpdatePointer(record->worldMatrix);
        delete record;
    }
    std::free(objects);
    remove(nullptr);
}

void cCarRacingGameTransmitter::insert(cDependencyGraph*, int32_t)
{
    // A second insert without a remove in between returns here, so the drawings are not created
    // twice.
    if (debugDrawing) return;
    debugDrawing = 1;
    auto* manager = kernelService<IIntermediateRenderManager>(ClassID::INTERMEDIATE_RENDER_MANAGER);
    if (!manager) return;
    debugRender = manager->createIntermediateRender();
    if (debugRender) {
        debugRender->setName("TransmitterIntermediateRender");
        debugLines = debugRender->getLineObject();
        if (debugLines) debugLines->setColor(1.0f, 0.0f, 0.0f, 1.0f);
    }
    debugContactRender = manager->createIntermediateRender();
    if (debugContactRender) {
        debugContactRender->setName("TransmitterContactIntermediateRender");
        debugContactLines = debugContactRender->getLineObject();
        if (debugContactLines) debugContactLines->setColor(0.0f, 1.0f, 0.0f, 1.0f);
    }
}

void cCarRacingGameTransmitter::remove(cDependencyGraph*)
{
    debugDrawing = 0;
    auto* manager = kernelService<IIntermediateRenderManager>(ClassID::INTERMEDIATE_RENDER_MANAGER);
    // Both drawings go, so that a later insert does not leak the contact one.
    if (manager && debugRender) manager->releaseIntermediateRender(debugRender);
    if (manager && debugContactRender) manager->releaseIntermediateRender(debugContactRender);
    debugRender = debugContactRender = nullptr;
    debugLines = debugContactLines = nullptr;
}

const tLanGameServerLink* cCarRacingGameTransmitter::serverLink()
{
    // The service is looked up until it is found and then kept in net. Callers must expect null
    // while there is no server.
    if (!net) net = getKernelService(ClassID::GAME_SERVER);
    return net ? getLanGameServerLink() : nullptr;
}

float cCarRacingGameTransmitter::frameTime() const
{
    cWin32KernelTimer* timer = kernelService<cWin32KernelTimer>(ClassID::KERNEL_TIMER);
    // Without a timer the time step is zero, so the keep-alive and resend timers stand still.
    return timer ? timer->getDeltaSeconds() : 0.0f;
}

bool cCarRacingGameTransmitter::start()
{
    enabled = 1;
    // Cleared so that resolve sends keep-alives again until a control sync arrives.
    controlsSynced = 0;
    keepAliveTimer = 0.0f;
    if (serverLink()) setLanPackageReader(net, messageTag, true);
    return true;
}

bool cCarRacingGameTransmitter::stop()
{
    enabled = 0;
    controlsSynced = 0;
    keepAliveTimer = 0.0f;
    setLanPackageReader(net, messageTag, false);
    return false;
}

void cCarRacingGameTransmitter::registerScriptEnvironment(IScriptEnvironment* environment, const char* name)
{
    const char* method = "cCarRacingGameTransmitter::registerScriptEnvironment";
    if (!KCHECK(MODULE_BASE, method, environment != NULL)) return;
    tTransmitterEntry entry;
    entry.resendTimer = 0.0f;
    // Splits the given name into the plain field name, used for the lookup and on the network, and
    // the id of the user who owns the field.
    entry.name = parseTaggedFieldName(name, entry.userId);
    entry.ptr = environment->getParameter(entry.name.c_str());
    entry.size = entry.ptr ? environment->getParameterSize(entry.name.c_str()) : 0;
    tTransmitterEntry* rtmp = &entry;
    // The entry keeps this pointer into the environment's parameter and reads or writes through it
    // on later resolves, so the field must be unregistered before its memory goes away.
    if (!KCHECK(MODULE_BASE, method, rtmp->ptr != NULL)) return;
    // The fill only gives the shadow its size and a starting value. The first send does not depend
    // on it, because a resend timer of zero is already due on the first pass.
    entry.shadow.assign(entry.size, 0xCD);
    entries.push_back(std::move(entry));
}

void cCarRacingGameTransmitter::unregisterScriptEnvironment(IScriptEnvironment* environment, const char* name)
{
    removeFieldEntry(entries, environment, name, "cCarRacingGameTransmitter::unregisterScriptEnvironment");
}

void cCarRacingGameTransmitter::registerObject(const char* name, IObject* object, uint8_t, uint8_t userId)
{
    const char* method = "cCarRacingGameTransmitter::registerObject";
    if (!KCHECK(MODULE_BASE, method, object != NULL)) return;
    if (!KCHECK(MODULE_BASE, method, nObject < 255)) return;
    auto grown = static_cast<tTransmitterObject**>(std::realloc(objects, sizeof(tTransmitterObject*) * (nObject + 1u)));
    if (!grown) return;
    // Stored at once, because after a successful realloc the old pointer is no longer valid.
    objects = grown;
    tTransmitterObject* record = new tTransmitterObject();
    record->name = name ? name : "";
    record->counter = 0;
    record->userId = userId;
    // 255 means that the prediction holds no car for this record; it is also what registerCar
    // returns on failure.
    record->predictionIndex = 255;
    record->role = ROLE_UNKNOWN;
    record->inContact = 0;
    record->object = object;
    if (object->getTransform()) object->getTransform()->registerUpdatePointer(record->worldMatrix, UPDATE_WORLD_MATRIX_FLOATS);
    objects[nObject++] = record;

    const tLanGameServerLink* link = serverLink();
    KCHECK(MODULE_BASE, method, net != NULL);
    bool hosting = link && link->isHosting(net);
    const std::string& n = record->name;
    // The role follows from the name. "(LAN PLAYER)" does not contain "(PLAYER)", as the bracket
    // stands before LAN, so the two tests do not overlap. On a client, a car without "(PLAYER)"
    // stays ROLE_UNKNOWN until a control sync names it.
    if (n.find("CAR") != std::string::npos) {
        if (n.find("(PLAYER)") != std::string::npos) record->role = ROLE_LOCAL;
        if (hosting && n.find("(LAN PLAYER)") != std::string::npos && prediction) {
            record->predictionIndex = prediction->registerCar(object);
            record->role = ROLE_REMOTE;
        }
    } else if (hosting) {
        record->role = ROLE_LOCAL;
    }
}

void cCarRacingGameTransmitter::unregisterObject(IObject* object)
{
    uint8_t i = 0;
    while (i < nObject && objects[i]->object != object) ++i;
    if (!KCHECK(MODULE_BASE, "cCarRacingGameTransmitter::unregisterObject", i < nObject)) return;
    tTransmitterObject* record = objects[i];
    // Whatever made it remote (a host's LAN player or a client's control
    // sync), the prediction must let go of the object too.
    if (record->predictionIndex != 255 && prediction) prediction->unregisterCar(object);
    if (object && object->getTransform()) object->getTransform()->unRegisterUpdatePointer(record->worldMatrix);
    delete record;
    // Closes the gap, so positions in this array shift. The stored prediction indices stay right,
    // because the prediction leaves its other cars in their slots.
    for (uint8_t j = i; j + 1 < nObject; ++j) objects[j] = objects[j + 1];
    --nObject;
    if (nObject == 0) {
        std::free(objects);
        objects = nullptr;
    }
}

void cCarRacingGameTransmitter::beginItem(uint8_t kind)
{
    // The tag opens the message and is written once, before the first item. This relies on
    // outgoing being emptied after each send.
    if (outgoing.empty()) appendLE32(outgoing, messageTag);
    outgoing.push_back(TRANSMITTER_ITEM_OPEN);
    outgoing.push_back(kind);
    outgoing.push_back(TRANSMITTER_ITEM_CLOSE);
}

bool cCarRacingGameTransmitter::resolve()
{
    if (!enabled) {
        valid = 1;
        return false;
    }
    const tLanGameServerLink* link = serverLink();
    if (!link) {
        valid = 1;
        return false;
    }
    // Repeated on each resolve because start can run before the server exists and then skips this
    // step.
    setLanPackageReader(net, messageTag, true);
    collectLanPackages(net, link);
    bool hosting = link->isHosting(net);
    uint8_t ownUserId = link->getUserId(net);
    tLanPackage package;
    while (takeLanPackage(net, messageTag, package)) readMessage(package, ownUserId, hosting);

    // A requested control sync takes the place of this machine's own states and fields for one
    // resolve; those follow on the next. Car states relayed while reading are already in the
    // buffer and still go out with it.
    if (hosting && syncRequest) {
        queueControlSync();
        KLOG_DBG(MODULE_BASE, "cCarRacingGameTransmitter::resolve", DBG_0, "sync is complete");
        syncRequest = 0;
    } else {
        // Until a sync arrives, a keep-alive goes out about once a second. The host takes it as a
        // request and answers with queueControlSync, which ends the keep-alives on the client that
        // reads it.
        if (!controlsSynced) {
            keepAliveTimer += frameTime();
            if (keepAliveTimer >= KEEP_ALIVE_SECONDS) {
                keepAliveTimer = 0.0f;
                beginItem(TRANSMITTER_ITEM_KEEP_ALIVE);
                syncRequest = 0;
            }
        }
        queueCarStates();
        queueUpdateRecords(ownUserId, hosting);
    }
    if (!outgoing.empty()) {
        link->sendToAll(net, outgoing.data(), uint32_t(outgoing.size()), LAN_MODE_TCP);
        // Must be empty again, or the next beginItem would not write the tag.
        outgoing.clear();
        outgoing.shrink_to_fit();
    }
    valid = 1;
    return true;
}

void cCarRacingGameTransmitter::readMessage(const tLanPackage& package, uint8_t ownUserId, bool hosting)
{
    // The size is tested first so that the four tag bytes can be read.
    if (package.bytes.size() < 4 || loadLE32(package.bytes.data()) != messageTag) return;
    tByteReader reader{package.bytes.data() + 4, uint32_t(package.bytes.size() - 4)};
    // More than two bytes left means that the three-byte prefix can be read. A prefix that does
    // not match is skipped as a whole, and the search goes on three bytes further.
    while (reader.remaining() > 2) {
        const uint8_t* prefix = nullptr;
        reader.view(3, prefix);
        if (prefix[0] != TRANSMITTER_ITEM_OPEN || prefix[2] != TRANSMITTER_ITEM_CLOSE) continue;
        bool readOn = true;
        switch (prefix[1]) {
        case TRANSMITTER_ITEM_KEEP_ALIVE:
            syncRequest = 1;
            break;
        case TRANSMITTER_ITEM_CONTROL_SYNC:
            readOn = readControlSync(reader, package.userId, ownUserId, hosting);
            break;
        case TRANSMITTER_ITEM_CAR_STATE:
            readOn = readCarState(reader, package.userId, ownUserId, hosting);
            break;
        case TRANSMITTER_ITEM_UPDATE_RECORD:
            readOn = readUpdateRecordItem(reader, package.userId, ownUserId, hosting);
            break;
        default:
            break;
        }
        // The item readers return false only when the item itself could not be read. The start of
        // the next item is then unknown, so the rest of the message is dropped. An item that is
        // merely ignored returns true and reading continues.
        if (!readOn) {
            KLOG_ERR(MODULE_BASE, "cCarRacingGameTransmitter::readMessage",
                     "malformed message from user %u: %u bytes left unread", uint32_t(package.userId),
                     uint32_t(reader.remaining()));
            return;
        }
    }
}

bool cCarRacingGameTransmitter::readControlSync(tByteReader& reader, uint8_t sender, uint8_t ownUserId, bool hosting)
{
    const char* method = "cCarRacingGameTransmitter::readControlSync";
    const uint8_t* at = nullptr;
    if (!reader.view(TRANSMITTER_SYNC_NAME_SIZE + 1, at)) return false;
    char name[TRANSMITTER_SYNC_NAME_SIZE + 1];
    std::memcpy(name, at, TRANSMITTER_SYNC_NAME_SIZE);
    // The received name may fill its whole field, so a terminator is added before strstr runs over
    // it.
    name[TRANSMITTER_SYNC_NAME_SIZE] = 0;
    uint8_t owner = at[TRANSMITTER_SYNC_NAME_SIZE];
    if (owner == ownUserId) return true;
    // Only the host says which objects are whose.
    if (hosting || sender != HOST_USER_ID) {
        KLOG_WRN(MODULE_BASE, method, "control sync from user %u ignored", uint32_t(sender));
        return true;
    }
    // Only the text after "): " is compared, so "CAR (LAN PLAYER): P1" looks for "P1" in the local
    // names, whatever tag stands before it there.
    const char* playerName = std::strstr(name, "): ");
    if (KCHECK(MODULE_BASE, method, playerName != NULL)) {
        playerName += 3;
        uint8_t nObjectToSync = nObject, i = 0;
        while (i < nObjectToSync && objects[i]->name.find(playerName) == std::string::npos) ++i;
        // Only a record of unknown role is changed, so a repeated sync does not register the same
        // car with the prediction twice.
        if (KCHECK(MODULE_BASE, method, i != nObjectToSync) && objects[i]->role == ROLE_UNKNOWN) {
            objects[i]->role = ROLE_REMOTE;
            if (prediction) objects[i]->predictionIndex = prediction->registerCar(objects[i]->object);
        }
    }
    controlsSynced = 1;
    return true;
}

bool cCarRacingGameTransmitter::readCarState(tByteReader& reader, uint8_t sender, uint8_t ownUserId, bool hosting)
{
    const char* method = "cCarRacingGameTransmitter::readCarState";
    const uint8_t* block = nullptr;
    if (!reader.view(TRANSMITTER_CAR_STATE_SIZE, block)) return false;
    uint8_t owner = block[108];
    uint32_t nContact = block[109];
    const uint8_t* contacts = nullptr;
    // The contacts are consumed before any check that may ignore the item, so the reader already
    // stands at the next item when this method returns true.
    if (!reader.view(nContact * TRANSMITTER_CONTACT_SIZE, contacts)) return false;
    uint8_t nKept = uint8_t(nContact < TRANSMITTER_MAX_RELAYED_CONTACTS ? nContact : TRANSMITTER_MAX_RELAYED_CONTACTS);

    // A car's state counts only from its own machine, or from the host that relays it.
    bool fromOwner = hosting ? owner == sender : sender == HOST_USER_ID;
    if (owner == ownUserId || !fromOwner) {
        if (owner != ownUserId)
            KLOG_WRN(MODULE_BASE, method, "car state of user %u from user %u ignored", uint32_t(owner), uint32_t(sender));
        return true;
    }
    // The 26 floats fill bytes 4 to 107: position, two velocities, nine orientation values, four
    // wheel speeds and four steering angles. One NaN here would spread through the prediction into
    // the physics.
    if (!allFinite(block, 4, 26)) {
        KLOG_ERR(MODULE_BASE, method, "car state of user %u holds values that are not numbers", uint32_t(owner));
        return true;
    }

    uint32_t counter = loadLE32(block);
    Vector4 position(loadLEFloat(block + 4), loadLEFloat(block + 8), loadLEFloat(block + 12), 1.0f);
    Vector4 linear(loadLEFloat(block + 16), loadLEFloat(block + 20), loadLEFloat(block + 24), 0.0f);
    Vector4 angular(loadLEFloat(block + 28), loadLEFloat(block + 32), loadLEFloat(block + 36), 0.0f);
    Vector4 rows[3];
    for (int r = 0; r < 3; ++r)
        rows[r] = Vector4(loadLEFloat(block + 40 + 12 * r), loadLEFloat(block + 44 + 12 * r),
                          loadLEFloat(block + 48 + 12 * r), 0.0f);
    float wheelSpeed[4], steerAngle[4];
    for (int w = 0; w < 4; ++w) {
        wheelSpeed[w] = loadLEFloat(block + 76 + 4 * w);
        steerAngle[w] = loadLEFloat(block + 92 + 4 * w);
    }
    for (uint8_t i = 0; i < nObject; ++i) {
        tTransmitterObject* record = objects[i];
        // Drops repeated and late states: after counter 7, another 7 or a 5 is skipped and 8 is
        // applied. Records start at 0 and senders count up before sending, so a first state with
        // counter 1 passes.
        if (record->userId != owner || record->counter >= counter) continue;
        record->counter = counter;
        if (record->predictionIndex != 255 && prediction) {
            prediction->updateCar(rows, record->predictionIndex, linear, angular, position, wheelSpeed, steerAngle);
            ICarPhysicsComponent* physics = carPhysics(record->object);
            if (physics && physics->getNumContactData() == 0) record->inContact = 0;
        }
    }
    // The host passes the state on to everyone. The owner gets it back as well and ignores it
    // because the owner id is its own.
    if (hosting && ownUserId == HOST_USER_ID) {
        beginItem(TRANSMITTER_ITEM_CAR_STATE);
        size_t at = outgoing.size();
        outgoing.insert(outgoing.end(), block, block + TRANSMITTER_CAR_STATE_SIZE);
        // The copied block still holds the original contact count, so it is replaced by the number
        // of contacts that follow; otherwise a reader would look for the next item in the wrong
        // place.
        outgoing[at + 109] = nKept;
        outgoing.insert(outgoing.end(), contacts, contacts + nKept * TRANSMITTER_CONTACT_SIZE);
    }
    return true;
}

bool cCarRacingGameTransmitter::readUpdateRecordItem(tByteReader& reader, uint8_t sender, uint8_t ownUserId,
                                                     bool hosting)
{
    const char* method = "cCarRacingGameTransmitter::readUpdateRecord";
    tUpdateRecordView record{};
    if (!readUpdateRecord(reader, checkedMode != 0, method, record)) return false;
    tTransmitterEntry* rtmp = nullptr;
    for (tTransmitterEntry& entry : entries)
        if (entry.name == record.name) {
            rtmp = &entry;
            break;
        }
    // An unknown field is no error: its bytes are already consumed, so reading goes on with the
    // next item.
    if (!rtmp) return true;
    uint32_t dataSize = record.size;
    // The copy below writes into script memory, so the received size must match the registered one
    // exactly.
    if (!KCHECK(MODULE_BASE, method, rtmp->size == dataSize)) return true;
    if (record.userId == ownUserId || rtmp->userId == ownUserId) return true;
    // A client's fields come only from that client; shared ones only from the host.
    bool fromOwner = hosting ? rtmp->userId == sender : sender == HOST_USER_ID;
    if (!fromOwner) {
        KLOG_WRN(MODULE_BASE, method, "field <%s> from user %u ignored", rtmp->name.c_str(), uint32_t(sender));
        return true;
    }
    // The shadow is left alone on purpose of the comparison in queueUpdateRecords: on the host the
    // new value differs from it and is sent on to the other machines without waiting for the
    // resend timer.
    if (dataSize) std::memcpy(rtmp->ptr, record.data, dataSize);
    return true;
}

void cCarRacingGameTransmitter::queueControlSync()
{
    for (uint8_t i = 0; i < nObject; ++i) {
        beginItem(TRANSMITTER_ITEM_CONTROL_SYNC);
        size_t at = outgoing.size();
        outgoing.resize(at + TRANSMITTER_SYNC_NAME_SIZE + 1, 0);
        // Long names are cut to leave at least one zero byte from the resize as terminator.
        size_t length = std::min<size_t>(objects[i]->name.size(), TRANSMITTER_SYNC_NAME_SIZE - 1);
        std::memcpy(outgoing.data() + at, objects[i]->name.data(), length);
        outgoing[at + TRANSMITTER_SYNC_NAME_SIZE] = objects[i]->userId;
    }
}

void cCarRacingGameTransmitter::queueCarStates()
{
    std::vector<const ICarPhysicsComponent::tContactData*> touching;
    for (uint8_t i = 0; i < nObject; ++i) {
        tTransmitterObject* record = objects[i];
        if (record->role != ROLE_LOCAL) continue;
        // Only a car has a state to send; other objects would only look like one.
        ICarPhysicsComponent* physics = carPhysics(record->object);
        if (!physics) continue;
        // Contacts are gathered first because their count goes into the state block ahead of them.
        // The count is a single byte, hence the limit of 255.
        touching.clear();
        uint32_t nContactData = physics->getNumContactData();
        for (uint32_t c = 0; c < nContactData && touching.size() < 255; ++c) {
            auto* contact = static_cast<const ICarPhysicsComponent::tContactData*>(physics->getContactData(c));
            if (contact) touching.push_back(contact);
        }

        // Counted up before sending, so each state carries a higher number than the one before and
        // receivers can tell old from new.
        ++record->counter;
        beginItem(TRANSMITTER_ITEM_CAR_STATE);
        appendLE32(outgoing, record->counter);
        // From here the order of writes fixes the byte offsets that readCarState uses: position at
        // 4, velocities at 16 and 28, orientation at 40, wheel speeds at 76, steering angles at
        // 92, owner at 108 and contact count at 109.
        for (int k = 12; k < 15; ++k) appendLEFloat(outgoing, record->worldMatrix[k]);
        Vector4 v;
        physics->getLinearVelocity(v);
        appendVector(outgoing, v);
        physics->getAngularVelocity(v);
        appendVector(outgoing, v);
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k) appendLEFloat(outgoing, record->worldMatrix[r * 4 + k]);
        for (uint32_t w = 0; w < 4; ++w) {
            float speed = 0, lateral = 0, longitudinal = 0, slip = 0, force = 0;
            physics->getWheelState(speed, lateral, longitudinal, slip, force, w);
            appendLEFloat(outgoing, speed);
        }
        for (uint32_t w = 0; w < 4; ++w) {
            float angle = 0;
            physics->getSteerAngle(angle, w);
            appendLEFloat(outgoing, angle);
        }
        outgoing.push_back(record->userId);
        outgoing.push_back(uint8_t(touching.size()));
        // Two filler bytes bring the block to 112 bytes, a multiple of four.
        outgoing.push_back(0);
        outgoing.push_back(0);

        for (const ICarPhysicsComponent::tContactData* contact : touching) {
            // Position and orientation are sent relative to the other body: the offset from it,
            // and transpose(other) x own.
            for (int k = 0; k < 3; ++k) appendLEFloat(outgoing, contact->ownPosition[k] - contact->otherPosition[k]);
            float relative[9];
            relativeOrientation(contact->ownOrientation, contact->otherOrientation, relative);
            for (float f : relative) appendLEFloat(outgoing, f);
            for (float f : contact->ownLinearVelocity) appendLEFloat(outgoing, f);
            for (float f : contact->ownAngularVelocity) appendLEFloat(outgoing, f);
            appendLE32(outgoing, 0);
            // Stays 255 when the touched body belongs to no registered object.
            uint8_t touched = 255;
            for (uint8_t j = 0; j < nObject; ++j) {
                IComponent* other = objects[j]->object->getComponent(OBJECT_PHYSICS_COMPONENT);
                if (other && other == contact->other) {
                    touched = objects[j]->userId;
                    objects[j]->inContact = 1;
                    break;
                }
            }
            outgoing.push_back(touched);
            outgoing.push_back(0);
            outgoing.push_back(0);
            outgoing.push_back(0);
        }
        // The pointers in touching come from this component, so its contact data is expired only
        // after they have been read.
        physics->expireContactData();
    }
}

void cCarRacingGameTransmitter::queueUpdateRecords(uint8_t ownUserId, bool hosting)
{
    float dt = frameTime();
    for (tTransmitterEntry& entry : entries) {
        // A client sends only its own fields, while the host sends them all, including those it
        // received from clients.
        if (!hosting && entry.userId != ownUserId) continue;
        entry.resendTimer -= dt;
        bool changed = entry.size && std::memcmp(entry.ptr, entry.shadow.data(), entry.size) != 0;
        // A change goes out at once and any send restarts the timer. With 0.2 s frames an
        // unchanged field counts down 0.3, 0.1, -0.1 and is repeated on the third frame. A field
        // of size zero never counts as changed and goes out by timer alone.
        if (!changed && entry.resendTimer > 0.0f) continue;
        entry.resendTimer = RESEND_SECONDS;
        if (entry.size) std::memcpy(entry.shadow.data(), entry.ptr, entry.size);
        beginItem(TRANSMITTER_ITEM_UPDATE_RECORD);
        appendUpdateRecord(outgoing, entry.userId, entry.name, entry.ptr, entry.size, checkedMode != 0);
    }
}

cBase* createTransmitter()
{
    // Returns null when the allocation fails.
    return new (std::nothrow) cCarRacingGameTransmitter();
}
