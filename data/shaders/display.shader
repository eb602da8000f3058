// The castle game's top display: shows the castle layout's render target over
// the whole view; the display's quad has its corners in clip space already.
// The game's top texture (its frame) lies over the layout where it is opaque.
#ifdef VERTEX_SHADER
struct VS_OUTPUT
{
    float4 pos : POSITION;
    float2 uv : TEXCOORD0;
};
VS_OUTPUT main(float4 pos : POSITION, float2 uv : TEXCOORD0)
{
    VS_OUTPUT o;
    o.pos = float4(pos.xyz, 1);
    o.uv = uv;
    return o;
}
#endif
#ifdef PIXEL_SHADER
sampler2D tex0 : register(s0);
sampler2D tex1 : register(s1);
float4 main(float2 uv : TEXCOORD0) : COLOR
{
    float4 layout = tex2D(tex0, uv);
    float4 top = tex2D(tex1, uv);
    return float4(lerp(layout.rgb, top.rgb, top.a), layout.a);
}
#endif
