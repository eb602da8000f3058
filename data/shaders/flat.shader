// The castle games' flat surfaces: the material's diffuse colour as it is,
// unlit, since the castle field is a picture seen straight from above. The
// second output is the glow of a pass with two targets: none.
#ifdef VERTEX_SHADER
float4x4 matWorld;
float4x4 matView;
float4x4 matProj;
float4 materialDiffuse;
struct VS_OUTPUT
{
    float4 pos : POSITION;
    float4 color : COLOR0;
};
VS_OUTPUT main(float4 pos : POSITION)
{
    VS_OUTPUT o;
    o.pos = mul(mul(mul(pos, matWorld), matView), matProj);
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
PS_OUTPUT main(float4 color : COLOR0)
{
    PS_OUTPUT o;
    o.color = color;
    o.glow = float4(0, 0, 0, 0);
    return o;
}
#endif
