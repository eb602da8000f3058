#pragma once
// What stands beside the tracks: trees, grandstands, advertising boards and
// tyre stacks, added into one draw-only model per track. None of it has a
// collision model: it stands beyond the barriers, where no car drives and no
// AI driver looks.
#include <cstdint>
#include <string>

#include "mesh.h"
#include "output.h"

namespace datagen {

// A tree of `height` metres on the ground at `foot`; `seed` picks its kind
// (round leafy crown or pointed fir) and its lumps.
void addTree(cMesh& mesh, tVec3 foot, double height, uint32_t seed);
// A grandstand of `length` metres along its front, its front's middle at
// `front`, its seats rising away from `facing` (a level direction, towards
// the track).
void addGrandstand(cMesh& mesh, tVec3 front, tVec3 facing, double length);
// An advertising board on two posts, its printed face (design 0 to 3)
// towards `facing`, its panel above a car's barrier.
void addBoard(cMesh& mesh, tVec3 foot, tVec3 facing, uint32_t design);
constexpr uint32_t N_BOARD_DESIGN = 4;
// A wall of tyre stacks 1.2 m high along the ground from `from` to `to`,
// its front towards `facing`.
void addTyreWall(cMesh& mesh, tVec3 from, tVec3 to, tVec3 facing);
// A barrier block along the line from `from` to `to` at its foot, drawn with
// the striped barrier texture `material` (one coloured and one white block
// every 4 m); the bottom face is left out, it stands on the ground.
void addBarrier(cMesh& mesh, const std::string& material, tVec3 from, tVec3 to, double thickness, double height);

// Metres a side of the ground squares a track's drawn models are cut into
// (see splitIntoCells).
constexpr double DRAWN_CELL = 80.0;

// The material every trackside object is drawn with, from one picture.
inline const char* const TRACKSIDE_MATERIAL = "scenery/trackside";
// The trackside objects added into `mesh` as one part in that material,
// each object's texture coordinates moved to its place in the picture.
cMesh tracksideAtlas(const cMesh& mesh);

} // namespace datagen
