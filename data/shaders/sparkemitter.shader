// Spark trails: quads along each spark's points, already in world space and
// turned to the camera by the renderer; hot and bright at the head.
#ifdef VERTEX_SHADER
float4x4 matView;
float4x4 matProj;
struct VS_OUTPUT
{
    float4 pos : POSITION;
    float2 uv : TEXCOORD0;
    float4 color : TEXCOORD1;
};
VS_OUTPUT main(float3 pos : POSITION, float2 uv : TEXCOORD0, float4 color : TEXCOORD1)
{
    VS_OUTPUT o;
    o.pos = mul(mul(float4(pos, 1), matView), matProj);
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
    float3 hot = float3(1.0, 0.85, 0.45);
    o.color = float4(hot * t.rgb, t.a * saturate(color.a + 0.5));
    // The second output is the glow of a pass with two targets: the spark's
    // own heat.
    o.glow = o.color;
    return o;
}
#endif
