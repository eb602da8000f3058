// Flat surfaces, unlit: the material's diffuse colour as it is, since the
// castle field and the tools' drawings are seen straight from above. With
// TEXTURED the surface shows its first texture instead, shifted by the
// texture animation's offset (the object viewer's sprites). The second
// output is the glow of a pass with two targets: none. The racing game's
// SHADOW, DEPTH and DEPTH_STENCIL passes write the view distance / 1000 in red.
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
    float4 inView = mul(mul(pos, matWorld), matView);
    o.pos = mul(inView, matProj);
    o.extra = float4(inView.z, 0, 0, 0);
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
#endif
struct PS_OUTPUT
{
    float4 color : COLOR0;
    float4 glow : COLOR1;
};
#ifdef TEXTURED
PS_OUTPUT main(float4 color : COLOR0, float4 extra : TEXCOORD1, float2 uv : TEXCOORD0)
#else
PS_OUTPUT main(float4 color : COLOR0, float4 extra : TEXCOORD1)
#endif
{
    PS_OUTPUT o;
#if defined(DEPTH) || defined(DEPTH_STENCIL) || defined(SHADOW)
    o.color = float4(saturate(extra.x / 1000.0), 0, 0, 1);
#elif defined(TEXTURED)
    o.color = tex2D(tex0, uv + uvOffset.xy);
#else
    o.color = color;
#endif
    o.glow = float4(0, 0, 0, 0);
    return o;
}
#endif
