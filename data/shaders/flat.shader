// Flat surfaces, unlit: the material's diffuse colour as it is, since the
// castle field and the tools' drawings are seen straight from above. With
// TEXTURED the surface shows its first texture instead, shifted by the
// texture animation's offset (the object viewer's sprites).
#ifdef VERTEX_SHADER
float4x4 matWorld;
float4x4 matView;
float4x4 matProj;
float4 materialDiffuse;
struct VS_OUTPUT
{
    float4 pos : POSITION;
    float4 color : COLOR0;
#ifdef TEXTURED
    float2 uv : TEXCOORD0;
#endif
};
#ifdef TEXTURED
VS_OUTPUT main(float4 pos : POSITION, float2 uv : TEXCOORD0)
#else
VS_OUTPUT main(float4 pos : POSITION)
#endif
{
    VS_OUTPUT o;
    o.pos = mul(mul(mul(pos, matWorld), matView), matProj);
    o.color = float4(materialDiffuse.rgb, 1);
#ifdef TEXTURED
    o.uv = uv;
#endif
    return o;
}
#endif
#ifdef PIXEL_SHADER
#ifdef TEXTURED
sampler2D tex0 : register(s0);
float4 uvOffset;
float4 main(float4 color : COLOR0, float2 uv : TEXCOORD0) : COLOR
{
    return tex2D(tex0, uv + uvOffset.xy);
}
#else
float4 main(float4 color : COLOR0) : COLOR
{
    return color;
}
#endif
#endif
