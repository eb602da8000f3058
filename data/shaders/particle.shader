// Smoke puffs: camera-facing sprites. The renderer puts each corner beside
// the puff's centre in world x and y; here the same offset is taken in view
// space, so the sprite always faces the camera. The texture's alpha times
// the puff's colour fades it.
#ifdef VERTEX_SHADER
float4x4 matView;
float4x4 matProj;
struct VS_OUTPUT
{
    float4 pos : POSITION;
    float2 uv : TEXCOORD0;
    float4 color : TEXCOORD1;
};
VS_OUTPUT main(float3 pos : POSITION, float3 centre : NORMAL, float2 uv : TEXCOORD0, float4 color : TEXCOORD1)
{
    VS_OUTPUT o;
    float4 viewCentre = mul(float4(centre, 1), matView);
    viewCentre.xy += pos.xy - centre.xy;
    o.pos = mul(viewCentre, matProj);
    o.uv = uv;
    o.color = color;
    return o;
}
#endif
#ifdef PIXEL_SHADER
sampler2D tex0;
struct PS_OUTPUT
{
    float4 color : COLOR0;
    float4 glow : COLOR1;
};
PS_OUTPUT main(float2 uv : TEXCOORD0, float4 color : TEXCOORD1)
{
    PS_OUTPUT o;
    float4 t = tex2D(tex0, uv);
    o.color = float4(color.rgb * t.rgb, color.a * t.a);
    // Smoke does not glow: nothing is added to the glow target of a pass
    // with two targets.
    o.glow = float4(0, 0, 0, 0);
    return o;
}
#endif
