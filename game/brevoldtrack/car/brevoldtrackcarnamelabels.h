#pragma once
#include <cstdint>

struct tCarNameLabel;

// The rules of the driver-name labels over the cars, apart from the loop
// script that owns them.

// The code point a byte of a driver name stands for on a label.
uint32_t brevoldTrackLabelCodePoint(uint8_t byte);
// The track level's glyph object of a code point.
void brevoldTrackGlyphObjectName(char* out, uint32_t size, uint32_t codePoint);
// The glyphs' scale for a car `distance` away from the camera.
float brevoldTrackLabelScale(bool hasSummary, bool hasLeaderboard, float distance);
// Where glyph `glyph` sits along the camera's first axis, unscaled: the name
// is centred on the car.
float brevoldTrackGlyphOffset(const float* widths, const float* offsets, uint8_t count, uint8_t glyph);
// Frees a label and its arrays (its glyph instances stay in the level).
void brevoldTrackFreeCarNameLabel(tCarNameLabel* label);
