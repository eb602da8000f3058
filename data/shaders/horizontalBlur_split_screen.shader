// The racing game's glow with split screen, first pass: each player's glow
// target blurred across into its half of the 256 x 256 blur target, player
// one's above, player two's below, as the halves stand on the window.
// Inputs: player one's glow (texture 0), player two's glow (texture 1).
// Each glow target holds a whole player's view at half height.
#ifdef VERTEX_SHADER
struct VS_OUTPUT
{
    float4 pos : POSITION;
    float2 uv0 : TEXCOORD0;
    float2 uv1 : TEXCOORD1;
};
VS_OUTPUT main(float4 pos : POSITION, float2 uv0 : TEXCOORD0, float2 uv1 : TEXCOORD1)
{
    VS_OUTPUT o;
    o.pos = float4(pos.xyz, 1);
    o.uv0 = uv0;
    o.uv1 = uv1;
    return o;
}
#endif
#ifdef PIXEL_SHADER
sampler2D tex0 : register(s0);
sampler2D tex1 : register(s1);
static const float2 STEP = float2(1.0 / 256.0, 0);
float4 blurred(sampler2D glow, float2 uv)
{
    float4 sum = 0.375 * tex2D(glow, uv);
    sum += 0.25 * (tex2D(glow, uv + STEP) + tex2D(glow, uv - STEP));
    sum += 0.0625 * (tex2D(glow, uv + 2.0 * STEP) + tex2D(glow, uv - 2.0 * STEP));
    return sum;
}
float4 main(float2 uv0 : TEXCOORD0, float2 uv1 : TEXCOORD1) : COLOR
{
    if (uv0.y < 0.5) return blurred(tex0, float2(uv0.x, uv0.y * 2.0));
    return blurred(tex1, float2(uv1.x, uv1.y * 2.0 - 1.0));
}
#endif
