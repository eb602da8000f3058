// The anti-aliasing pass: the finished picture (texture 0) onto the window,
// each pixel blended with its four diagonal neighbours where they differ
// much from it, which softens the stairs along edges and keeps flat areas.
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
static const float2 PIXEL = float2(1.0 / 1024.0, 1.0 / 768.0);
float4 main(float2 uv : TEXCOORD0) : COLOR
{
    float3 centre = tex2D(tex0, uv).rgb;
    float3 around = tex2D(tex0, uv + float2(PIXEL.x, PIXEL.y)).rgb + tex2D(tex0, uv + float2(-PIXEL.x, PIXEL.y)).rgb +
                    tex2D(tex0, uv + float2(PIXEL.x, -PIXEL.y)).rgb + tex2D(tex0, uv - PIXEL).rgb;
    around *= 0.25;
    float edge = saturate(4.0 * length(around - centre));
    return float4(lerp(centre, around, 0.5 * edge), 1);
}
#endif
