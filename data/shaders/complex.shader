// The default surface: the material's diffuse colour, lit by the first
// distant light (or a sun from above and behind the camera when the surface
// has no light) with a floor of ambient light. The second colour output is
// the glow, black for a plain surface. The racing game compiles it for its
// passes with defines: SHADOW, DEPTH and DEPTH_STENCIL write the view
// distance / 1000 in red, LODLEVEL_CUBE lights a reflection face evenly,
// REFLECTION makes it glossier, DETAIL_MAPS adds a fine grain, ALPHA_BLEND
// lets it show through.
#ifdef VERTEX_SHADER
float4x4 matWorld;
float4x4 matView;
float4x4 matProj;
float4 light1Vector;
float4 materialDiffuse;
struct VS_OUTPUT
{
    float4 pos : POSITION;
    float4 color : COLOR0;
    float4 extra : TEXCOORD1;
};
VS_OUTPUT main(float4 pos : POSITION, float3 normal : NORMAL)
{
    VS_OUTPUT o;
    float4 world = mul(pos, matWorld);
    float4 inView = mul(world, matView);
    o.pos = mul(inView, matProj);
    o.extra = float4(inView.z, world.y, world.x * 7.0 + world.z * 5.0, 0);
    float3 n = normalize(mul(normal, (float3x3)matWorld));
    float3 toLight = dot(light1Vector.xyz, light1Vector.xyz) > 0.0 ? -normalize(light1Vector.xyz)
                                                                   : normalize(float3(0.3, 0.8, -0.5));
#ifdef LODLEVEL_CUBE
    float light = 0.8;
#else
    float light = saturate(dot(n, toLight)) * 0.6 + 0.45;
#endif
#ifdef REFLECTION
    light = light * 1.1 + 0.1 * pow(saturate(n.y), 8.0);
#endif
    o.color = float4(materialDiffuse.rgb * light, 1);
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
    float4 c = color;
#ifdef DETAIL_MAPS
    c.rgb *= 0.94 + 0.06 * frac(sin(extra.z) * 43758.5);
#endif
#ifdef ALPHA_BLEND
    c.a *= 0.6;
#endif
#if defined(DEPTH) || defined(DEPTH_STENCIL) || defined(SHADOW)
    o.color = float4(saturate(extra.x / 1000.0), 0, 0, 1);
#else
    o.color = c;
#endif
    o.glow = float4(0, 0, 0, 0);
    return o;
}
#endif
