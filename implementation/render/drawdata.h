#pragma once
// The per-draw records a render component hands to the renderer with each
// mesh: lights, bone matrices, texture-coordinate offset and damage weights.
// Their owners fill them; the renderer only reads them during the draw.
#include <cstdint>

#include "implementation/base/ilightcomponent.h"
#include "implementation/base/ispacepartitioncomponent.h"
#include "platform/math/vectormath.h"

// The lights of one object are its space partition component's near data
// (cNearData), which the space partition manager fills and the render
// component hands on: the renderer reads at most three of each kind.
constexpr uint8_t MAX_LIGHTS_PER_DRAW = 3;

// Bone matrices of a skinned mesh, in the shader's bone order.
class ISkinData {
public:
    uint32_t nMatrix = 0;
    const Matrix4* matrices = nullptr;
};

// Texture-coordinate offset of a UV animation frame.
class IUvData {
public:
    float offset[3] = {0.0f, 0.0f, 0.0f};
};

// Deformation weights of a damaged mesh.
class IDamageData {
public:
    static constexpr uint8_t MAX_WEIGHTS = 40;
    float weights[MAX_WEIGHTS] = {};
    uint8_t nWeight = 0;
};

// The brightness record of a fading billboard or flare: a light set without
// lights whose `visibility` (0..1) the renderer hands to the shader as the
// drawn brightness ("visibility"); its owner fades it. A render component
// given one draws with it in place of its lights.
struct tDrawParameters : cNearData {};
