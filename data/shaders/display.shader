// The castle game's top display: shows the castle layout's render target over
// the whole view; the display's quad has its corners in clip space already.
// The game's top texture (its frame) lies over the layout where it is opaque.
// Pixel centres sit on whole pixel positions, so the quad is moved half a
// pixel left and up: each pixel then reads its texel's centre, and the layout
// reaches the window unblended, a one-pixel line one pixel wide.
#ifdef VERTEX_SHADER
float4 rendertargetSize;
struct VS_OUTPUT
{
    float4 pos : POSITION;
    float2 uv : TEXCOORD0;
};
VS_OUTPUT main(float4 pos : POSITION, float2 uv : TEXCOORD0)
{
    VS_OUTPUT o;
    o.pos = float4(pos.xy + float2(-1.0 / rendertargetSize.x, 1.0 / rendertargetSize.y), pos.z, 1);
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
