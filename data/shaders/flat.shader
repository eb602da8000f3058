// The castle games' flat surfaces: the material's diffuse colour as it is,
// unlit, since the castle field is a picture seen straight from above. The
// second output is the glow of a pass with two targets: none. The racing
// game's SHADOW, DEPTH and DEPTH_STENCIL passes write the view distance /
// 1000 in red.
#ifdef VERTEX_SHADER
float4x4 matWorld;
float4x4 matView;
float4x4 matProj;
float4 materialDiffuse;
struct VS_OUTPUT
{
    float4 pos : POSITION;
    float4 color : COLOR0;
    float4 extra : TEXCOORD1;
};
VS_OUTPUT main(float4 pos : POSITION)
{
    VS_OUTPUT o;
    float4 inView = mul(mul(pos, matWorld), matView);
    o.pos = mul(inView, matProj);
    o.extra = float4(inView.z, 0, 0, 0);
    o.color = float4(materialDiffuse.rgb, 1);
    return o;
}
#endif
#ifdef PIXEL_SHADER
struct PS_OUTPUT
{
    float4 color : COLOR0;
    float4 glow : COLOR1;
};
PS_OUTPUT main(float4 color : COLOR0, float4 extra : TEXCOORD1)
{
    PS_OUTPUT o;
#if defined(DEPTH) || defined(DEPTH_STENCIL) || defined(SHADOW)
    o.color = float4(saturate(extra.x / 1000.0), 0, 0, 1);
#else
    o.color = color;
#endif
    o.glow = float4(0, 0, 0, 0);
    return o;
}
#endif
