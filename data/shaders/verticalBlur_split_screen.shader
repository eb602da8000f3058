// The racing game's glow with split screen, second pass: the horizontal blur
// (texture 0) blurred down, 256 x 256 into 256 x 256, each half on its own:
// no player's glow reaches over the seam into the other's half.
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
static const float TEXEL = 1.0 / 256.0;
float4 main(float2 uv : TEXCOORD0) : COLOR
{
    // The rows of this pixel's half, texel centres only.
    float low = uv.y < 0.5 ? 0.5 * TEXEL : 0.5 + 0.5 * TEXEL;
    float high = low + 0.5 - TEXEL;
    float4 sum = 0.375 * tex2D(tex0, uv);
    sum += 0.25 * tex2D(tex0, float2(uv.x, clamp(uv.y + TEXEL, low, high)));
    sum += 0.25 * tex2D(tex0, float2(uv.x, clamp(uv.y - TEXEL, low, high)));
    sum += 0.0625 * tex2D(tex0, float2(uv.x, clamp(uv.y + 2.0 * TEXEL, low, high)));
    sum += 0.0625 * tex2D(tex0, float2(uv.x, clamp(uv.y - 2.0 * TEXEL, low, high)));
    return sum;
}
#endif
