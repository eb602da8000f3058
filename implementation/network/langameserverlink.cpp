/*
 * Keeps only a pointer to the installed calls, so the table must outlive its installation.
 */
#include "implementation/network/langameserverlink.h"

namespace {
const tLanGameServerLink* installedLink = nullptr;
}

const tLanGameServerLink* getLanGameServerLink()
{
    return installedLink;
}

void setLanGameServerLink(const tLanGameServerLink* link)
{
    installedLink = link;
}
