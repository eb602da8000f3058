/*
 * Sorts the packages waiting at a LAN game server into one queue per reader, keyed by server and
 * by the tag in a package's first four bytes. A reader must be announced through
 * setLanPackageReader before packages are collected, or its packages are dropped. The queues share
 * one static list without a lock.
 */
#include "base/lanpackageinbox.h"

#include <algorithm>
#include <deque>

#include "implementation/kernel/log.h"
#include "implementation/network/langameserverlink.h"
#include "base/updaterecord.h"

namespace {

struct tInbox {
    cBase* server;
    uint32_t tag;
    std::deque<tLanPackage> packages;
};

std::vector<tInbox>& inboxes()
{
    static std::vector<tInbox> all;
    return all;
}

tInbox* findInbox(cBase* server, uint32_t tag)
{
    // The result points into the vector, so it holds only until an inbox is added or removed.
    for (tInbox& inbox : inboxes())
        if (inbox.server == server && inbox.tag == tag) return &inbox;
    return nullptr;
}

} // namespace

void setLanPackageReader(cBase* server, uint32_t tag, bool reading)
{
    if (!server) return;
    std::vector<tInbox>& all = inboxes();
    if (reading) {
        if (!findInbox(server, tag)) all.push_back({server, tag, {}});
        return;
    }
    // Packages not yet taken vanish with their inbox.
    all.erase(std::remove_if(all.begin(), all.end(),
                             [&](const tInbox& inbox) { return inbox.server == server && inbox.tag == tag; }),
              all.end());
}

void collectLanPackages(cBase* server, const tLanGameServerLink* link)
{
    if (!server || !link) return;
    while (link->hasPackage(server)) {
        tLanPackage package;
        package.userId = link->getPackageUserId(server);
        package.bytes.resize(link->getPackageSize(server));
        link->getPackage(server, package.bytes.data());
        // Shorter packages can't hold a tag. The bytes 01 00 B0 FA read as 0xFAB00001.
        tInbox* inbox = package.bytes.size() >= 4 ? findInbox(server, loadLE32(package.bytes.data())) : nullptr;
        if (!inbox) {
            KLOG_DBG(MODULE_BASE, "collectLanPackages", DBG_0, "dropped a package of %u bytes from user %u",
                     uint32_t(package.bytes.size()), uint32_t(package.userId));
            continue;
        }
        inbox->packages.push_back(std::move(package));
    }
}

bool takeLanPackage(cBase* server, uint32_t tag, tLanPackage& package)
{
    tInbox* inbox = findInbox(server, tag);
    // Packages come out oldest first.
    if (!inbox || inbox->packages.empty()) return false;
    package = std::move(inbox->packages.front());
    inbox->packages.pop_front();
    return true;
}
