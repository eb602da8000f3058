// Sprites, overlays and painted objects of the castle games: the texture at
// the object's frame offset, its alpha faded by the object's visibility and
// by the alpha of the colour it is drawn in (a level object fading in).
#ifdef VERTEX_SHADER
float4x4 matWorld;
float4x4 matView;
float4x4 matProj;
float4 materialDiffuse;
struct VS_OUTPUT
{
    float4 pos : POSITION;
    float2 uv : TEXCOORD0;
    float alpha : TEXCOORD1;
};
VS_OUTPUT main(float4 pos : POSITION, float2 uv : TEXCOORD0)
{
    VS_OUTPUT o;
    o.pos = mul(mul(mul(pos, matWorld), matView), matProj);
    o.uv = uv;
    o.alpha = materialDiffuse.a;
    return o;
}
#endif
#ifdef PIXEL_SHADER
sampler2D tex0;
float4 uvOffset;
float visibility;
float4 main(float2 uv : TEXCOORD0, float alpha : TEXCOORD1) : COLOR
{
    float4 c = tex2D(tex0, uv + uvOffset.xy);
    return float4(c.rgb, c.a * visibility * alpha);
}
#endif
