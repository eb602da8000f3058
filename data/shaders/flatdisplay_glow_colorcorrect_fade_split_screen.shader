// The racing game's picture on the window, both players' scenes, one above the
// other, with the glow added and graded. Inputs in the display's order: player
// one's scene, player two's scene, the blurred glow, the colour-correction
// volume, the depth. The fade of the race's start and end is the renderer's
// own pass.
#ifdef VERTEX_SHADER
struct VS_OUTPUT
{
    float4 pos : POSITION;
    float2 uv0 : TEXCOORD0;
    float2 uv1 : TEXCOORD1;
    float2 uv2 : TEXCOORD2;
    float2 uv3 : TEXCOORD3;
};
VS_OUTPUT main(float4 pos : POSITION, float2 uv0 : TEXCOORD0, float2 uv1 : TEXCOORD1, float2 uv2 : TEXCOORD2, float2 uv3 : TEXCOORD3)
{
    VS_OUTPUT o;
    o.pos = float4(pos.xyz, 1);
    o.uv0 = uv0;
    o.uv1 = uv1;
    o.uv2 = uv2;
    o.uv3 = uv3;
    return o;
}
#endif
#ifdef PIXEL_SHADER
sampler2D sceneOne : register(s0);
sampler2D sceneTwo : register(s1);
sampler2D glow : register(s2);
sampler3D volume : register(s3);
static const float VOLUME_SIDE = 2.0;
static const float GLOW = 0.35;
float3 grade(float3 colour)
{
    float3 at = (saturate(colour) * (VOLUME_SIDE - 1.0) + 0.5) / VOLUME_SIDE;
    return tex3D(volume, at).rgb;
}
float4 main(float2 uv0 : TEXCOORD0, float2 uv1 : TEXCOORD1, float2 uv2 : TEXCOORD2, float2 uv3 : TEXCOORD3) : COLOR
{
    // Each half target holds a whole player's view squeezed to half height.
    float2 one = float2(uv0.x, uv0.y * 2.0);
    float2 two = float2(uv1.x, uv1.y * 2.0 - 1.0);
    float3 colour = uv0.y < 0.5 ? tex2D(sceneOne, one).rgb : tex2D(sceneTwo, two).rgb;
    return float4(grade(colour + GLOW * tex2D(glow, uv2).rgb), 1);
}
#endif
