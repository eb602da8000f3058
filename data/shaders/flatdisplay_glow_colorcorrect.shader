// The car and character games' picture on the window: the sharp scene
// (texture 0) with its blurred glow (texture 1) added, then looked up in the
// colour-correction volume (texture 2). The volume's texel centres sit half a
// texel in from its faces, so a colour is scaled onto them first.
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
sampler3D tex2 : register(s2);
static const float VOLUME_SIDE = 2.0;
static const float GLOW = 0.35;
float4 main(float2 uv0 : TEXCOORD0, float2 uv1 : TEXCOORD1) : COLOR
{
    float3 colour = saturate(tex2D(tex0, uv0).rgb + GLOW * tex2D(tex1, uv1).rgb);
    float3 at = (colour * (VOLUME_SIDE - 1.0) + 0.5) / VOLUME_SIDE;
    return float4(tex3D(tex2, at).rgb, 1);
}
#endif
