// The default surface: the material's diffuse colour, lit by the first
// distant light (or a sun from above and behind the camera when the surface
// has no light) with a floor of ambient light. The second colour output is
// the glow, black for a plain surface: a pass with two targets blurs it.
#ifdef VERTEX_SHADER
float4x4 matWorld;
float4x4 matView;
float4x4 matProj;
float4 light1Vector;
float4 materialDiffuse;
struct VS_OUTPUT
{
    float4 pos : POSITION;
    float4 color : COLOR0;
};
VS_OUTPUT main(float4 pos : POSITION, float3 normal : NORMAL)
{
    VS_OUTPUT o;
    o.pos = mul(mul(mul(pos, matWorld), matView), matProj);
    float3 n = normalize(mul(normal, (float3x3)matWorld));
    float3 toLight = dot(light1Vector.xyz, light1Vector.xyz) > 0.0 ? -normalize(light1Vector.xyz)
                                                                   : normalize(float3(0.3, 0.8, -0.5));
    float light = saturate(dot(n, toLight)) * 0.6 + 0.45;
    o.color = float4(materialDiffuse.rgb * light, 1);
    return o;
}
#endif
#ifdef PIXEL_SHADER
struct PS_OUTPUT
{
    float4 color : COLOR0;
    float4 glow : COLOR1;
};
PS_OUTPUT main(float4 color : COLOR0)
{
    PS_OUTPUT o;
    o.color = color;
    o.glow = float4(0, 0, 0, 0);
    return o;
}
#endif
