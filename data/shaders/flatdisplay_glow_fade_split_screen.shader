// The racing game's picture on the window, both players' scenes, one above the
// other. Inputs in the display's order: player one's scene, player
// two's scene, the blurred glow of both (player one's in the upper half, player
// two's in the lower, as on the window), the colour-correction volume, the
// depth. The fade of the race's start and end is the renderer's own pass.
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
    float2 uv3 : TEXCOORD3;
};
VS_OUTPUT main(float4 pos : POSITION, float2 uv0 : TEXCOORD0, float2 uv1 : TEXCOORD1, float2 uv2 : TEXCOORD2, float2 uv3 : TEXCOORD3)
{
    VS_OUTPUT o;
    o.pos = float4(pos.xyz, 1);
    o.uv0 = uv0;
    o.uv1 = uv1;
    o.uv2 = uv2;
    o.uv3 = uv3;
    return o;
}
#endif
#ifdef PIXEL_SHADER
sampler2D tex0 : register(s0);
sampler2D tex1 : register(s1);
sampler2D tex2 : register(s2);
static const float GLOW = 0.35;
float4 main(float2 uv0 : TEXCOORD0, float2 uv1 : TEXCOORD1, float2 uv2 : TEXCOORD2, float2 uv3 : TEXCOORD3) : COLOR
{
    // Each half target holds a whole player's view squeezed to half height.
    float2 one = float2(uv0.x, uv0.y * 2.0);
    float2 two = float2(uv1.x, uv1.y * 2.0 - 1.0);
    float3 colour = uv0.y < 0.5 ? tex2D(tex0, one).rgb : tex2D(tex1, two).rgb;
    return float4(colour + GLOW * tex2D(tex2, uv2).rgb, 1);
}
#endif
