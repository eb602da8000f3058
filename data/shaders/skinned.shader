// A skinned surface: each vertex follows the bones it is weighted to (up to
// four; the bone matrices take it from the model straight into the world),
// then is lit like the default surface. A vertex weighted to no bone stays
// with the object. The second colour output is the glow, black.
#ifdef VERTEX_SHADER
float4x4 matWorld;
float4x4 matView;
float4x4 matProj;
float4x4 matBoneWorld[16];
float4 light1Vector;
float4 materialDiffuse;
struct VS_OUTPUT
{
    float4 pos : POSITION;
    float4 color : COLOR0;
};
VS_OUTPUT main(float4 pos : POSITION, float3 normal : NORMAL, float4 weights : TEXCOORD0, float4 bones : TEXCOORD1)
{
    VS_OUTPUT o;
    int4 b = int4(clamp(bones, 0.0, 15.0));
    float4 world = mul(pos, matWorld);
    float3 n = mul(normal, (float3x3)matWorld);
    float total = dot(weights, float4(1, 1, 1, 1));
    if (total > 0.0) {
        float4x4 skin = matBoneWorld[b.x] * weights.x + matBoneWorld[b.y] * weights.y +
                        matBoneWorld[b.z] * weights.z + matBoneWorld[b.w] * weights.w;
        world = mul(pos, skin) / total;
        n = mul(normal, (float3x3)skin);
    }
    o.pos = mul(mul(world, matView), matProj);
    float3 toLight = dot(light1Vector.xyz, light1Vector.xyz) > 0.0 ? -normalize(light1Vector.xyz)
                                                                   : normalize(float3(0.3, 0.8, -0.5));
    float light = saturate(dot(normalize(n), toLight)) * 0.6 + 0.45;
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
