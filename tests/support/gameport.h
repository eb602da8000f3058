#pragma once
#include <cstdint>

#include "platform/net/sockets.h"

// A stream port whose next port is free for datagrams too, as a game's ports
// are laid out; 0 when none is found.
inline uint16_t freeGamePort()
{
    for (int attempt = 0; attempt < 50; ++attempt) {
        int32_t tcp = platform::netSocket(true);
        if (tcp < 0 || !platform::netBind(tcp, 0, 0)) {
            if (tcp >= 0) platform::netClose(tcp);
            continue;
        }
        const uint16_t port = platform::netBoundPort(tcp);
        platform::netClose(tcp);
        if (port == 0 || port == 65535) continue;
        int32_t udp = platform::netSocket(false);
        const bool free = udp >= 0 && platform::netBind(udp, 0, uint16_t(port + 1));
        if (udp >= 0) platform::netClose(udp);
        if (free) return port;
    }
    return 0;
}
