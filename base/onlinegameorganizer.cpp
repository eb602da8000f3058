/*
 * Exchanges registered script fields between the machines of a LAN game. Registration stores a
 * pointer to the field's storage; an active resolve() first applies the messages that arrived and
 * then sends one message built from the same entries, so a relaying host passes on values received
 * in the same pass. A message is the tag, a record count and the records, with tag and count as
 * four little-endian bytes each. resolve() exchanges nothing until start() has been called and the
 * server link gives this machine a user id.
 */
#include "base/onlinegameorganizer.h"

#include <cstring>
#include <new>

#include "base/lanpackageinbox.h"
#include "base/updaterecord.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/network/langameserverlink.h"
#include "implementation/script/iscriptenvironment.h"

namespace {
constexpr uint8_t HOST_USER_ID = 0;
constexpr uint8_t NO_USER_ID = 255;
constexpr uint8_t LAN_MODE_TCP = 1;
} // namespace

cOnlineGameOrganizer::cOnlineGameOrganizer()
{
    classId = ClassID::ONLINE_GAME_ORGANIZER;
}

cOnlineGameOrganizer::~cOnlineGameOrganizer()
{
    setLanPackageReader(net, messageTag, false);
}

const tLanGameServerLink* cOnlineGameOrganizer::serverLink()
{
    // A server set explicitly is kept; otherwise the kernel's is looked up again at each call
    // until one exists.
    if (!net) net = getKernelService(ClassID::GAME_SERVER);
    return net ? getLanGameServerLink() : nullptr;
}

void cOnlineGameOrganizer::start()
{
    enabled = 1;
    if (serverLink()) setLanPackageReader(net, messageTag, true);
}

void cOnlineGameOrganizer::stop()
{
    enabled = 0;
    setLanPackageReader(net, messageTag, false);
}

void cOnlineGameOrganizer::registerScriptEnvironment(IScriptEnvironment* environment, const char* name)
{
    const char* method = "cOnlineGameOrganizer::registerScriptEnvironment";
    if (!KCHECK(MODULE_BASE, method, environment != NULL)) return;
    tOrganizerEntry entry;
    entry.name = parseTaggedFieldName(name, entry.userId);
    // The entry keeps this address and resolve() reads and writes through it, so the parameter
    // must stay in place until the entry is unregistered.
    entry.ptr = environment->getParameter(entry.name.c_str());
    tOrganizerEntry* rtmp = &entry;
    if (!KCHECK(MODULE_BASE, method, rtmp->ptr != NULL)) return;
    entry.size = environment->getParameterSize(entry.name.c_str());
    entries.push_back(std::move(entry));
}

void cOnlineGameOrganizer::unregisterScriptEnvironment(IScriptEnvironment* environment, const char* name)
{
    removeFieldEntry(entries, environment, name, "cOnlineGameOrganizer::unregisterScriptEnvironment");
}

bool cOnlineGameOrganizer::resolve()
{
    const tLanGameServerLink* link = serverLink();
    // A missing link counts as having no user id, so link is not null past the check below.
    uint8_t u = link ? link->getUserId(net) : NO_USER_ID;
    if (!enabled || u == NO_USER_ID) {
        valid = 1;
        return false;
    }
    // start() registers the reader only when a server link exists, so the pass repeats it for a
    // server that appeared later.
    setLanPackageReader(net, messageTag, true);
    collectLanPackages(net, link);
    bool hosting = link->isHosting(net);
    tLanPackage package;
    while (takeLanPackage(net, messageTag, package)) readMessage(package, u, hosting, link);

    outgoing.clear();
    appendLE32(outgoing, messageTag);
    // Room for the record count, which is known only after the loop and then written over bytes 4
    // to 7; 258 records give 2, 1, 0, 0.
    appendLE32(outgoing, 0);
    uint32_t nRecord = 0;
    for (const tOrganizerEntry& entry : entries) {
        if (!relay && entry.userId != u) continue;
        appendUpdateRecord(outgoing, entry.userId, entry.name, entry.ptr, entry.size, checkedMode != 0);
        ++nRecord;
    }
    for (int i = 0; i < 4; ++i) outgoing[4 + size_t(i)] = uint8_t(nRecord >> (8 * i));
    link->sendToAll(net, outgoing.data(), uint32_t(outgoing.size()), LAN_MODE_TCP);
    outgoing.clear();
    outgoing.shrink_to_fit();
    valid = 1;
    return true;
}

void cOnlineGameOrganizer::readMessage(const tLanPackage& package, uint8_t u, bool hosting,
                                       const tLanGameServerLink* link)
{
    const char* method = "cOnlineGameOrganizer::readMessage";
    if (package.bytes.size() < 8 || loadLE32(package.bytes.data()) != messageTag) return;
    uint8_t sender = package.userId;
    tByteReader reader{package.bytes.data() + 8, uint32_t(package.bytes.size() - 8)};
    // The count only bounds the loop; every record is checked against the bytes there are.
    uint32_t nRecord = loadLE32(package.bytes.data() + 4);
    for (uint32_t i = 0; i < nRecord; ++i) {
        tUpdateRecordView record{};
        if (!readUpdateRecord(reader, checkedMode != 0, method, record)) {
            KLOG_ERR(MODULE_BASE, method, "malformed message from user %u: record %u of %u runs past its end",
                     uint32_t(sender), i, nRecord);
            return;
        }
        tOrganizerEntry* rtmp = nullptr;
        for (tOrganizerEntry& entry : entries)
            if (entry.name == record.name) {
                rtmp = &entry;
                break;
            }
        if (!rtmp) continue;
        uint32_t dataSize = record.size;
        // A record whose size differs from the registered field is skipped, so the copy below
        // fills exactly that field.
        if (!KCHECK(MODULE_BASE, method, rtmp->size == dataSize)) continue;
        if (record.userId == u || rtmp->userId == u) continue;
        if (hosting && record.userId != NO_USER_ID && !link->isUserConnected(net, uint8_t(record.userId))) continue;
        // A client's fields come only from that client; shared ones only from the host.
        bool fromOwner = hosting ? rtmp->userId == sender && record.userId == sender : sender == HOST_USER_ID;
        // On the host, user 2's field is taken from user 2, and the same record from user 3 is
        // refused; on a client, user 3's field is taken from user 0, the host, and not from user 3
        // directly.
        if (!fromOwner) {
            KLOG_WRN(MODULE_BASE, method, "field <%s> from user %u ignored", rtmp->name.c_str(), uint32_t(sender));
            continue;
        }
        if (dataSize) std::memcpy(rtmp->ptr, record.data, dataSize);
    }
}

cBase* createOnlineGameOrganizer()
{
    return new (std::nothrow) cOnlineGameOrganizer();
}
