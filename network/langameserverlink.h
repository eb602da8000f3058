#pragma once

// Installs and removes the LAN game server's calls for the race-state classes of base/.
void installLanGameServerLink();
void removeLanGameServerLink();
