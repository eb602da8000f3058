// The third castle game's field picture, opaque: its alpha only marks what a
// pixel is, and a captured pixel (alpha 254) is drawn lighter.
#ifdef VERTEX_SHADER
float4x4 matWorld;
float4x4 matView;
float4x4 matProj;
struct VS_OUTPUT
{
    float4 pos : POSITION;
    float2 uv : TEXCOORD0;
};
VS_OUTPUT main(float4 pos : POSITION, float2 uv : TEXCOORD0)
{
    VS_OUTPUT o;
    o.pos = mul(mul(mul(pos, matWorld), matView), matProj);
    o.uv = uv;
    return o;
}
#endif
#ifdef PIXEL_SHADER
sampler2D tex0;
float4 main(float2 uv : TEXCOORD0) : COLOR
{
    float4 c = tex2D(tex0, uv);
    float captured = step(253.5 / 255.0, c.a) * step(c.a, 254.5 / 255.0);
    return float4(lerp(c.rgb, float3(0.95, 0.92, 0.8), captured * 0.6), 1);
}
#endif
