// The reflection cube's faces draw the default surface as the camera sees them.
// The default surface: the material's diffuse colour, lit by the first
// distant light with a floor of ambient light.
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
    float light = saturate(dot(n, -light1Vector.xyz)) * 0.7 + 0.3;
    o.color = float4(materialDiffuse.rgb * light, 1);
    return o;
}
#endif
#ifdef PIXEL_SHADER
float4 main(float4 color : COLOR0) : COLOR
{
    return color;
}
#endif
