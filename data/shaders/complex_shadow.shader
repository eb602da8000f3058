// The shadow variant of the default surface: a cascaded shadow split: the clip-space depth as the sun sees it.
#ifdef VERTEX_SHADER
float4x4 matWorld;
float4x4 matView;
float4x4 matProj;
struct VS_OUTPUT
{
    float4 pos : POSITION;
    float4 depth : TEXCOORD0;
};
VS_OUTPUT main(float4 pos : POSITION)
{
    VS_OUTPUT o;
    float4 view = mul(mul(pos, matWorld), matView);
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
