// The shadow variant of the skinned surface: the clip-space depth as the sun
// sees the posed figure.
#ifdef VERTEX_SHADER
float4x4 matWorld;
float4x4 matView;
float4x4 matProj;
float4x4 matBoneWorld[16];
struct VS_OUTPUT
{
    float4 pos : POSITION;
    float4 depth : TEXCOORD0;
};
VS_OUTPUT main(float4 pos : POSITION, float4 weights : TEXCOORD0, float4 bones : TEXCOORD1)
{
    VS_OUTPUT o;
    int4 b = int4(clamp(bones, 0.0, 15.0));
    float4 world = mul(pos, matWorld);
    float total = dot(weights, float4(1, 1, 1, 1));
    if (total > 0.0) {
        float4x4 skin = matBoneWorld[b.x] * weights.x + matBoneWorld[b.y] * weights.y +
                        matBoneWorld[b.z] * weights.z + matBoneWorld[b.w] * weights.w;
        world = mul(pos, skin) / total;
    }
    float4 view = mul(world, matView);
    o.pos = mul(view, matProj);
    o.depth = float4(view.z, o.pos.z, o.pos.w, 0);
    return o;
}
#endif
#ifdef PIXEL_SHADER
float4 main(float4 depth : TEXCOORD0) : COLOR
{
    float d = depth.y / max(depth.z, 0.0001);
    return float4(d, d, d, 1);
}
#endif
