// The constants every shader may declare: what the renderer uploads under
// each name, through which stage's table and in which form.
#include "render/win32/dx9/win32dx9render.h"

namespace {
constexpr uint8_t VS = STAGE_VERTEX, PS = STAGE_PIXEL, NO = STAGE_NONE;
constexpr uint8_t M = FORM_MATRIX, V = FORM_VECTOR, F = FORM_FLOAT, FA = FORM_FLOAT_ARRAY, MA = FORM_MATRIX_ARRAY,
                  RAW = FORM_RAW, S = FORM_SAMPLER, NONE = FORM_NONE;
} // namespace

const tPredefinedConstant predefinedConstants[NUM_PREDEFINED_CONSTANTS] = {
    {"matView", VS, M},                          // 0
    {"light1Vector", VS, V},                     // 1
    {"light1Color", VS, V},                      // 2
    {"matWorldViewINV", VS, M},                  // 3
    {"camPos", VS, V},                           // 4
    {"matWorld", VS, M},                         // 5
    {"pointLight1Vector", VS, V},                // 6
    {"pointLight2Vector", VS, V},                // 7
    {"pointLight3Vector", VS, V},                // 8
    {"pointLight1Energy", VS, F},                // 9
    {"pointLight1Color", VS, V},                 // 10
    {"pointLight1Attenuation", VS, V},           // 11
    {"pointLight2Energy", VS, F},                // 12
    {"pointLight2Color", VS, V},                 // 13
    {"pointLight2Attenuation", VS, V},           // 14
    {"pointLight3Energy", VS, F},                // 15
    {"pointLight3Color", VS, V},                 // 16
    {"pointLight3Attenuation", VS, V},           // 17
    {"lightColor", VS, V},                       // 18
    {"horzTapOffs", PS, RAW},                    // 19
    {"vertTapOffs", PS, RAW},                    // 20
    {"shadowHardness", VS, F},                   // 21
    {"shadowFadeFactor", VS, F},                 // 22
    {"gradTable", VS, RAW},                      // 23
    {"materialHardness", PS, F},                 // 24
    {"materialReflection", PS, F},               // 25
    {"fogColor", VS, V},                         // 26
    {"skyFogDistance", PS, F},                   // 27
    {"skyFogHeight", PS, F},                     // 28
    {"objectFogDistance", PS, F},                // 29
    {"objectFogHeight", PS, F},                  // 30
    {"bloomFactor", PS, F},                      // 31
    {"bloomMin", PS, F},                         // 32
    {"bloomMax", PS, F},                         // 33
    {"detailScaleX", VS, F},                     // 34
    {"detailScaleY", VS, F},                     // 35
    {"objectFogStart", PS, F},                   // 36
    {"skyFogStart", PS, F},                      // 37
    {"materialSpecular", VS, V},                 // 38
    {"colorFactor", PS, F},                      // 39
    {"colorCorrectFactor", PS, F},               // 40
    {"rimStrength", PS, F},                      // 41
    {"rimSpecular", PS, F},                      // 42
    {"matShadowViewProj", VS, M},                // 43
    {"visibility", PS, F},                       // 44
    {"occlusionQuery", NO, NONE},                // 45
    {"matBoneWorld", VS, MA},                    // 46
    {"prevMatWorld", NO, NONE},                  // 47: queued, never uploaded
    {"prevMatView", VS, M},                      // 48
    {"matProj", VS, M},                          // 49
    {"deltaTime", PS, F},                        // 50
    {"motionBlurFactor", PS, F},                 // 51
    {"rendertargetUvMax", PS, V},                // 52
    {"specularBloomFactor", PS, F},              // 53
    {"specularBloomMin", PS, F},                 // 54
    {"specularBloomMax", PS, F},                 // 55
    {"distantLight1Vector", VS, V},              // 56
    {"distantLight1Position", VS, V},            // 57
    {"distantLight1Energy", VS, F},              // 58
    {"distantLight1Color", VS, V},               // 59
    {"distantLight1Attenuation", VS, V},         // 60
    {"distantLight2Vector", VS, V},              // 61
    {"distantLight2Position", VS, V},            // 62
    {"distantLight2Energy", VS, F},              // 63
    {"distantLight2Color", VS, V},               // 64
    {"distantLight2Attenuation", VS, V},         // 65
    {"specularLightVector", VS, V},              // 66
    {"specularLightPosition", VS, V},            // 67
    {"specularLightEnergy", VS, F},              // 68
    {"specularLightColor", VS, V},               // 69
    {"specularLightAttenuation", VS, V},         // 70
    {"vertexColorBlend", VS, F},                 // 71
    {"specularGlowFactor", VS, F},               // 72
    {"matScreenAligned", VS, M},                 // 73
    {"materialDiffuse", VS, V},                  // 74
    {"matShadowViewProjSplit1", VS, M},          // 75
    {"matShadowViewProjSplit2", VS, M},          // 76
    {"matShadowViewProjSplit3", VS, M},          // 77
    {"matShadowViewProjSplit4", VS, M},          // 78
    {"splitDistances", VS, V},                   // 79
    {"matViewPS", PS, M},                        // 80
    {"rimReflection", PS, F},                    // 81
    {"fade", PS, F},                             // 82
    {"depthRenderTargetUvMax", PS, V},           // 83
    {"materialReflectionFactor", PS, F},         // 84
    {"stencilValue", PS, F},                     // 85
    {"motionBlurMatrices", PS, MA},              // 86
    {"invProjView", PS, M},                      // 87
    {"damageWeights", VS, FA},                   // 88
    {"materialNormalmapTile", PS, F},            // 89
    {"focalLen", PS, F},                         // 90
    {"Zfocus", PS, F},                           // 91
    {"maxCoC", PS, F},                           // 92
    {"dofScale", PS, F},                         // 93
    {"rendertargetSize", VS, V},                 // 94
    {"uvOffset", PS, V},                         // 95
    {"screenPosToGrayBufferPosMatrix", PS, M},   // 96
    {"shadowZBias", PS, F},                      // 97
    {"screenPosToGrayCameraPosMatrix", PS, M},   // 98
    {"screenPosToGrayCameraPosMatrix", NO, NONE}, // 99: a second handle of 98, never uploaded
    {"tex0", PS, S},                             // 100
    {"tex1", PS, S},
    {"tex2", PS, S},
    {"tex3", PS, S},
    {"tex4", PS, S},
    {"tex5", PS, S},
    {"tex6", PS, S},
    {"tex7", PS, S},
    {"tex8", PS, S},
    {"tex9", PS, S},
    {"tex10", PS, S},
    {"tex11", PS, S},
    {"tex12", PS, S},
    {"tex13", PS, S},
    {"tex14", PS, S},
    {"tex15", PS, S},                            // 115
    {"texelOffset", PS, V},                      // 116
    {"channelSampleOffset", PS, V},              // 117
};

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
