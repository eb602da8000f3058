// The depth stencil variant of flat surfaces: the two-channel depth target of motion blur: the scaled distance and
// the clip-space depth.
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
static const float FAR = 1000.0;
float4 main(float4 depth : TEXCOORD0) : COLOR
{
    return float4(saturate(abs(depth.x) / FAR), depth.y / max(depth.z, 0.0001), 0, 1);
}
#endif
