// The racing game's glow, first pass: the scene's glow target (texture 0)
// blurred across into the 256 x 256 blur target. Texture 1, the sharp
// scene, is an input only so that the pass runs after the scene is drawn.
#ifdef VERTEX_SHADER
struct VS_OUTPUT
{
    float4 pos : POSITION;
    float2 uv : TEXCOORD0;
};
VS_OUTPUT main(float4 pos : POSITION, float2 uv : TEXCOORD0)
{
    VS_OUTPUT o;
    o.pos = float4(pos.xyz, 1);
    o.uv = uv;
    return o;
}
#endif
#ifdef PIXEL_SHADER
sampler2D tex0 : register(s0);
static const float2 STEP = float2(1.0 / 256.0, 0);
float4 main(float2 uv : TEXCOORD0) : COLOR
{
    float4 sum = 0.375 * tex2D(tex0, uv);
    sum += 0.25 * (tex2D(tex0, uv + STEP) + tex2D(tex0, uv - STEP));
    sum += 0.0625 * (tex2D(tex0, uv + 2.0 * STEP) + tex2D(tex0, uv - 2.0 * STEP));
    return sum;
}
#endif
