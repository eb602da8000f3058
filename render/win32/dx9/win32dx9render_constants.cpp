// The constants every shader may declare: what the renderer uploads under
// each name, through which stage's table and in which form.
#include "render/win32/dx9/win32dx9render.h"

namespace {
// Short spellings for the stage and form columns, declared ahead of the table because macro
// arguments are looked up where the list is expanded. The unnamed namespace keeps such brief names
// from clashing with those of other source files.
constexpr uint8_t VS = STAGE_VERTEX, PS = STAGE_PIXEL, NO = STAGE_NONE;
constexpr uint8_t M = FORM_MATRIX, V = FORM_VECTOR, F = FORM_FLOAT, FA = FORM_FLOAT_ARRAY, MA = FORM_MATRIX_ARRAY,
                  RAW = FORM_RAW, S = FORM_SAMPLER, NONE = FORM_NONE;
} // namespace

// Each list entry becomes one row, and the id is dropped on the way, so a row's position is its
// only tie to its constant. Surplus entries fail to compile, while missing ones would leave zeroed
// rows at the end.
const tPredefinedConstant predefinedConstants[NUM_PREDEFINED_CONSTANTS] = {
#define KORVANE_SHADER_CONSTANT_ROW(id, name, stage, form) {name, stage, form},
    KORVANE_SHADER_CONSTANTS(KORVANE_SHADER_CONSTANT_ROW)
#undef KORVANE_SHADER_CONSTANT_ROW
};

// A flat run of 96 floats, all between -1 and 1; the four per line are layout only.
const float gradTable[96] = {
    -0.3429f,  0.8639f,  -0.3689f,  0.3442f,   //
    0.1373f,   -0.9288f, -0.09915f, 0.009929f, //
    -0.995f,   -0.3476f, 0.1406f,   -0.927f,   //
    0.4784f,   0.6453f,  -0.5956f,  0.2621f,   //
    0.07418f,  -0.9622f, 0.2826f,   0.08755f,  //
    -0.9552f,  0.4016f,  0.7979f,   0.4496f,   //
    0.05402f,  0.9971f,  -0.0541f,  0.4527f,   //
    0.2878f,   0.8439f,  0.1532f,   0.976f,    //
    0.155f,    -0.3934f, 0.8085f,   0.4376f,   //
    -0.4952f,  0.431f,   0.7543f,   0.2852f,   //
    0.08934f,  0.9543f,  0.02181f,  0.9995f,   //
    0.02181f,  -0.4823f, 0.6317f,   0.6069f,   //
    0.4659f,   0.6816f,  0.5643f,   0.2916f,   //
    0.9061f,   0.3064f,  -0.1259f,  0.9839f,   //
    0.1269f,   -0.1961f, 0.96f,     0.2001f,   //
    0.3097f,   0.1074f,  -0.9448f,  -0.4533f,  //
    0.2889f,   -0.8433f, 0.3542f,   0.1471f,   //
    0.9235f,   0.06125f, 0.9962f,   -0.06137f, //
    -0.4957f,  0.4345f,  -0.752f,   0.4675f,   //
    0.6773f,   0.5681f,  0.1413f,   0.02038f,  //
    0.9898f,   0.2045f,  0.04372f,  -0.9779f,  //
    0.1352f,   0.9814f,  0.1364f,   0.1559f,   //
    0.9751f,   0.1579f,  0.2437f,   0.9366f,   //
    0.2519f,   0.3711f,  0.8351f,   0.4061f,   //
};
