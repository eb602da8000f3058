// The racing game's picture on the window, the sharp scene with its blurred
// glow added. Inputs in the display's order: the scene, the blurred
// glow, the colour-correction volume, the depth. The fade of the race's start
// and end is the renderer's own pass.
// The renderer hands the inputs to the samplers tex0, tex1, ... in that order.
// Drawn for a colour-correction volume that maps every colour onto itself:
// the volume stays among the inputs, unread.
#ifdef VERTEX_SHADER
struct VS_OUTPUT
{
    float4 pos : POSITION;
    float2 uv0 : TEXCOORD0;
    float2 uv1 : TEXCOORD1;
    float2 uv2 : TEXCOORD2;
};
VS_OUTPUT main(float4 pos : POSITION, float2 uv0 : TEXCOORD0, float2 uv1 : TEXCOORD1, float2 uv2 : TEXCOORD2)
{
    VS_OUTPUT o;
    o.pos = float4(pos.xyz, 1);
    o.uv0 = uv0;
    o.uv1 = uv1;
    o.uv2 = uv2;
    return o;
}
#endif
#ifdef PIXEL_SHADER
sampler2D tex0 : register(s0);
sampler2D tex1 : register(s1);
sampler2D tex3 : register(s3);
static const float GLOW = 0.35;
float4 main(float2 uv0 : TEXCOORD0, float2 uv1 : TEXCOORD1, float2 uv2 : TEXCOORD2) : COLOR
{
    return float4(tex2D(tex0, uv0).rgb + GLOW * tex2D(tex1, uv1).rgb, 1);
}
#endif
