#pragma once
#include <cstdint>

class ICaptureArea;

// Difficulty 0 Easy .. 3 Impossible; values above 3 count as Impossible.
float tarmol2TowerSpeedFactor(uint32_t difficulty);
float tarmol2TowerShortestInterval(uint32_t difficulty);

// Seconds to a tower's next shot from a runtime random value 0-32767: the
// shortest interval of the difficulty plus whole tenths, never above 5.9 s.
float tarmol2TowerShootingInterval(uint32_t difficulty, int32_t randomValue);

// Which of the nine tower drawings, three by three over the field, this
// position shows.
int32_t tarmol2TowerFrame(float x, float y);

// Whether the last capture took a tower at (x, y): the captured polygon holds
// it or passes within its radius.
bool tarmol2TowerCaptured(ICaptureArea* captureArea, float x, float y, float radius);
