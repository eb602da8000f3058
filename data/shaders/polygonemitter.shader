// Strips of an emitter's points (skid marks): world-space quads, darkened
// road under the tyre, fading with the point's alpha.
#ifdef VERTEX_SHADER
float4x4 matView;
float4x4 matProj;
struct VS_OUTPUT
{
    float4 pos : POSITION;
    float2 uv : TEXCOORD0;
    float4 color : TEXCOORD1;
};
VS_OUTPUT main(float3 pos : POSITION, float2 uv : TEXCOORD0, float4 color : TEXCOORD1)
{
    VS_OUTPUT o;
    o.pos = mul(mul(float4(pos, 1), matView), matProj);
    o.uv = uv;
    o.color = color;
    return o;
}
#endif
#ifdef PIXEL_SHADER
sampler2D tex0;
float4 main(float2 uv : TEXCOORD0, float4 color : TEXCOORD1) : COLOR
{
    float4 t = tex2D(tex0, uv);
    return float4(0.05, 0.05, 0.05, 0.6 * t.a * color.a);
}
#endif
