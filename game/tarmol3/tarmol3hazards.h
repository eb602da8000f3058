#pragma once

struct cTarmol3PlayerControlScriptNativeStruct;

// What hurts the third castle game's player: while it draws a capture line,
// a monster whose body touches the line or the player, and a tower's bullet
// that reaches either. A hurt player starts its death, which the player
// control script plays out; a player that blinks after a death, is made
// invulnerable or is dying already is not hurt again.
namespace tarmol3hazard {

// The player's own reach around its position, added to a hazard's radius.
constexpr float PLAYER_RADIUS = 6.0f;

// Whether a body of `radius` at (x, y) touches the line being drawn (its
// points and the piece from the last one to the player) or the player.
bool touches(const cTarmol3PlayerControlScriptNativeStruct* player, float x, float y, float radius);
// Starts the player's death; false when it cannot be hurt now.
bool hurt(cTarmol3PlayerControlScriptNativeStruct* player);
// Both at once: true when the body touched and hurt the player.
bool strike(cTarmol3PlayerControlScriptNativeStruct* player, float x, float y, float radius);

} // namespace tarmol3hazard
