/*
 * Defines plain data and constants that cross the interface between renderer and layer, with a few
 * constexpr helpers that pack values into them. Integer aliases have fixed widths, so packed
 * colours, shader versions and result codes keep the same bits on each platform. Enumerations
 * carry an explicit underlying type, which lets their values travel through DWORD arguments and
 * BYTE fields unchanged. The descriptor structs are filled by the Get calls, while the parameter
 * structs are filled by the caller, often by brace initialisation, so the order of their fields
 * matters.
 */
#pragma once
// Value types, enumerations and result codes of the Direct3D 9 subset the
// renderer calls. The numbers are the ones the renderer passes and tests.
#include <cstdint>

using HRESULT = int32_t;
using DWORD = uint32_t;
using UINT = uint32_t;
using BOOL = int32_t;
using BYTE = uint8_t;
using WORD = uint16_t;
using INT = int32_t;
using FLOAT = float;
using LPCSTR = const char*;
using D3DCOLOR = uint32_t;
using HWND = void*;

// Failure codes have the top bit set and do not fit a positive int32_t, so they are written
// unsigned and converted here. The bits stay the same and the value turns negative: 0x80004005
// becomes -2147467259, which is what FAILED tests.
inline constexpr HRESULT mkHresult(uint32_t v)
{
    return static_cast<HRESULT>(v);
}

inline constexpr HRESULT S_OK = 0;
// A success code: SUCCEEDED(S_FALSE) is true, so code that must tell it from S_OK has to compare
// explicitly.
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT D3D_OK = 0;
inline constexpr HRESULT E_FAIL = mkHresult(0x80004005u);
inline constexpr HRESULT E_OUTOFMEMORY = mkHresult(0x8007000Eu);
inline constexpr HRESULT D3DERR_WRONGTEXTUREFORMAT = mkHresult(0x88760818u);
inline constexpr HRESULT D3DERR_DRIVERINTERNALERROR = mkHresult(0x88760827u);
inline constexpr HRESULT D3DERR_NOTFOUND = mkHresult(0x88760866u);
inline constexpr HRESULT D3DERR_DEVICELOST = mkHresult(0x88760868u);
inline constexpr HRESULT D3DERR_DEVICENOTRESET = mkHresult(0x88760869u);
inline constexpr HRESULT D3DERR_NOTAVAILABLE = mkHresult(0x8876086Au);
inline constexpr HRESULT D3DERR_INVALIDCALL = mkHresult(0x8876086Cu);
inline constexpr HRESULT D3DERR_OUTOFVIDEOMEMORY = mkHresult(0x8876017Cu);
inline constexpr HRESULT D3DXERR_INVALIDDATA = mkHresult(0x88760B59u);

// Looks at the sign only; a non-zero result is not by itself a failure.
inline constexpr bool SUCCEEDED(HRESULT hr)
{
    return hr >= 0;
}
inline constexpr bool FAILED(HRESULT hr)
{
    return hr < 0;
}

inline constexpr UINT D3D_SDK_VERSION = 32;
inline constexpr UINT D3DADAPTER_DEFAULT = 0;

// Puts the first character in the lowest byte, so the code reads in order in little-endian memory:
// 'D', 'X', 'T', '1' gives 0x31545844. The step through uint8_t keeps a negative char from
// spreading its sign over the higher bytes.
inline constexpr DWORD makeFourCC(char a, char b, char c, char d)
{
    return DWORD(uint8_t(a)) | (DWORD(uint8_t(b)) << 8) | (DWORD(uint8_t(c)) << 16) | (DWORD(uint8_t(d)) << 24);
}

// Names list the channels from the highest bits to the lowest, so little-endian memory holds them
// reversed: A8R8G8B8 is stored as B, G, R, A, and A16B16G16R16F as R, G, B, A.
enum D3DFORMAT : DWORD {
    D3DFMT_UNKNOWN = 0,
    D3DFMT_R8G8B8 = 20,
    D3DFMT_A8R8G8B8 = 21,
    D3DFMT_X8R8G8B8 = 22,
    D3DFMT_R5G6B5 = 23,
    D3DFMT_A8 = 28,
    D3DFMT_L8 = 50,
    D3DFMT_D32 = 71,
    D3DFMT_D24S8 = 75,
    D3DFMT_D24X8 = 77,
    D3DFMT_D16 = 80,
    D3DFMT_D32F_LOCKABLE = 82,
    D3DFMT_INDEX16 = 101,
    D3DFMT_INDEX32 = 102,
    D3DFMT_R16F = 111,
    D3DFMT_G16R16F = 112,
    D3DFMT_A16B16G16R16F = 113,
    D3DFMT_R32F = 114,
    D3DFMT_G32R32F = 115,
    D3DFMT_A32B32G32R32F = 116,
    // Compressed formats store blocks of 4 x 4 texels, so no single texel has a byte address and
    // the row arithmetic of the other formats does not apply.
    D3DFMT_DXT1 = makeFourCC('D', 'X', 'T', '1'),
    D3DFMT_DXT5 = makeFourCC('D', 'X', 'T', '5'),
};

// The pool decides what survives a Reset: default-pool objects must be released before it, while
// managed and system-memory ones may stay. UpdateSurface reads from the system-memory pool and
// GetRenderTargetData writes to it.
enum D3DPOOL : DWORD { D3DPOOL_DEFAULT = 0, D3DPOOL_MANAGED = 1, D3DPOOL_SYSTEMMEM = 2, D3DPOOL_SCRATCH = 3 };

inline constexpr DWORD D3DUSAGE_RENDERTARGET = 0x1;
inline constexpr DWORD D3DUSAGE_DEPTHSTENCIL = 0x2;
inline constexpr DWORD D3DUSAGE_WRITEONLY = 0x8;
inline constexpr DWORD D3DUSAGE_DYNAMIC = 0x200;
inline constexpr DWORD D3DUSAGE_AUTOGENMIPMAP = 0x400;

inline constexpr DWORD D3DLOCK_READONLY = 0x10;
// Promises that the caller leaves alone any data earlier draws may still read. A dynamic buffer is
// typically filled in pieces with this flag and locked with D3DLOCK_DISCARD when it wraps to the
// start, which drops the old contents instead of waiting for them.
inline constexpr DWORD D3DLOCK_NOOVERWRITE = 0x1000;
inline constexpr DWORD D3DLOCK_DISCARD = 0x2000;

inline constexpr DWORD D3DCLEAR_TARGET = 0x1;
inline constexpr DWORD D3DCLEAR_ZBUFFER = 0x2;
inline constexpr DWORD D3DCLEAR_STENCIL = 0x4;

enum D3DDEVTYPE : DWORD { D3DDEVTYPE_HAL = 1, D3DDEVTYPE_REF = 2 };
inline constexpr DWORD D3DCREATE_SOFTWARE_VERTEXPROCESSING = 0x20;
inline constexpr DWORD D3DCREATE_HARDWARE_VERTEXPROCESSING = 0x40;

enum D3DSWAPEFFECT : DWORD { D3DSWAPEFFECT_DISCARD = 1, D3DSWAPEFFECT_FLIP = 2, D3DSWAPEFFECT_COPY = 3 };
enum D3DMULTISAMPLE_TYPE : DWORD { D3DMULTISAMPLE_NONE = 0 };
inline constexpr UINT D3DPRESENT_INTERVAL_DEFAULT = 0;
inline constexpr UINT D3DPRESENT_INTERVAL_ONE = 1;
// A lone high bit, not a number of blanks to wait for, so test it by equality before treating the
// interval as a count.
inline constexpr UINT D3DPRESENT_INTERVAL_IMMEDIATE = 0x80000000u;

enum D3DBACKBUFFER_TYPE : DWORD { D3DBACKBUFFER_TYPE_MONO = 0 };

// Vertices read for n primitives: n for points, 2n for a line list, n + 1 for a line strip, 3n for
// a triangle list, n + 2 for a triangle strip or fan.
enum D3DPRIMITIVETYPE : DWORD {
    D3DPT_POINTLIST = 1,
    D3DPT_LINELIST = 2,
    D3DPT_LINESTRIP = 3,
    D3DPT_TRIANGLELIST = 4,
    D3DPT_TRIANGLESTRIP = 5,
    D3DPT_TRIANGLEFAN = 6,
};

enum D3DRENDERSTATETYPE : DWORD {
    D3DRS_ZENABLE = 7,
    D3DRS_FILLMODE = 8,
    D3DRS_ZWRITEENABLE = 14,
    D3DRS_ALPHATESTENABLE = 15,
    D3DRS_SRCBLEND = 19,
    D3DRS_DESTBLEND = 20,
    D3DRS_CULLMODE = 22,
    D3DRS_ZFUNC = 23,
    D3DRS_ALPHAREF = 24,
    D3DRS_ALPHAFUNC = 25,
    D3DRS_ALPHABLENDENABLE = 27,
    D3DRS_LIGHTING = 137,
    D3DRS_COLORWRITEENABLE = 168,
    D3DRS_BLENDOP = 171,
    D3DRS_SCISSORTESTENABLE = 174,
    // This state and D3DRS_DEPTHBIAS carry a float's bits in the DWORD, not a converted integer:
    // 1.0f is passed as 0x3F800000.
    D3DRS_SLOPESCALEDEPTHBIAS = 175,
    D3DRS_COLORWRITEENABLE1 = 190,
    D3DRS_COLORWRITEENABLE2 = 191,
    D3DRS_COLORWRITEENABLE3 = 192,
    D3DRS_DEPTHBIAS = 195,
};
// Above the highest state number listed (195), so an array of this size can be indexed by the
// state itself; the gaps stay unused. D3DSAMP_COUNT relates to the sampler states in the same way.
inline constexpr DWORD D3DRS_COUNT = 256;

enum D3DFILLMODE : DWORD { D3DFILL_POINT = 1, D3DFILL_WIREFRAME = 2, D3DFILL_SOLID = 3 };
enum D3DCULL : DWORD { D3DCULL_NONE = 1, D3DCULL_CW = 2, D3DCULL_CCW = 3 };
enum D3DCMPFUNC : DWORD {
    D3DCMP_NEVER = 1,
    D3DCMP_LESS = 2,
    D3DCMP_EQUAL = 3,
    D3DCMP_LESSEQUAL = 4,
    D3DCMP_GREATER = 5,
    D3DCMP_NOTEQUAL = 6,
    D3DCMP_GREATEREQUAL = 7,
    D3DCMP_ALWAYS = 8,
};
enum D3DBLEND : DWORD {
    D3DBLEND_ZERO = 1,
    D3DBLEND_ONE = 2,
    D3DBLEND_SRCCOLOR = 3,
    D3DBLEND_INVSRCCOLOR = 4,
    D3DBLEND_SRCALPHA = 5,
    D3DBLEND_INVSRCALPHA = 6,
    D3DBLEND_DESTALPHA = 7,
    D3DBLEND_INVDESTALPHA = 8,
    D3DBLEND_DESTCOLOR = 9,
    D3DBLEND_INVDESTCOLOR = 10,
};
enum D3DBLENDOP : DWORD {
    D3DBLENDOP_ADD = 1,
    D3DBLENDOP_SUBTRACT = 2,
    D3DBLENDOP_REVSUBTRACT = 3,
    D3DBLENDOP_MIN = 4,
    D3DBLENDOP_MAX = 5,
};
enum D3DZBUFFERTYPE : DWORD { D3DZB_FALSE = 0, D3DZB_TRUE = 1 };

enum D3DSAMPLERSTATETYPE : DWORD {
    D3DSAMP_ADDRESSU = 1,
    D3DSAMP_ADDRESSV = 2,
    D3DSAMP_ADDRESSW = 3,
    D3DSAMP_BORDERCOLOR = 4,
    D3DSAMP_MAGFILTER = 5,
    D3DSAMP_MINFILTER = 6,
    D3DSAMP_MIPFILTER = 7,
    D3DSAMP_MAXANISOTROPY = 10,
};
inline constexpr DWORD D3DSAMP_COUNT = 14;
enum D3DTEXTUREFILTERTYPE : DWORD { D3DTEXF_NONE = 0, D3DTEXF_POINT = 1, D3DTEXF_LINEAR = 2, D3DTEXF_ANISOTROPIC = 3 };
enum D3DTEXTUREADDRESS : DWORD {
    D3DTADDRESS_WRAP = 1,
    D3DTADDRESS_MIRROR = 2,
    D3DTADDRESS_CLAMP = 3,
    D3DTADDRESS_BORDER = 4,
};
// Pixel-shader samplers are 0-15; vertex texture samplers follow these numbers.
inline constexpr DWORD D3DVERTEXTEXTURESAMPLER0 = 257;
inline constexpr DWORD D3DSAMPLER_COUNT = 20; // 16 pixel + 4 vertex samplers, as the layer numbers them

enum D3DTRANSFORMSTATETYPE : DWORD { D3DTS_VIEW = 2, D3DTS_PROJECTION = 3, D3DTS_WORLD = 256 };

// The value divided by 2 gives the axis, and an odd value means the negative side: 3 is axis 1,
// negative, so -Y. OpenGL numbers its cube map targets in the same order, so a face can be added
// to the positive X target.
enum D3DCUBEMAP_FACES : DWORD {
    D3DCUBEMAP_FACE_POSITIVE_X = 0,
    D3DCUBEMAP_FACE_NEGATIVE_X = 1,
    D3DCUBEMAP_FACE_POSITIVE_Y = 2,
    D3DCUBEMAP_FACE_NEGATIVE_Y = 3,
    D3DCUBEMAP_FACE_POSITIVE_Z = 4,
    D3DCUBEMAP_FACE_NEGATIVE_Z = 5,
};

enum D3DTEXTUREFILTER_GEN : DWORD {};

enum D3DRESOURCETYPE : DWORD {
    D3DRTYPE_SURFACE = 1,
    D3DRTYPE_VOLUME = 2,
    D3DRTYPE_TEXTURE = 3,
    D3DRTYPE_VOLUMETEXTURE = 4,
    D3DRTYPE_CUBETEXTURE = 5,
    D3DRTYPE_VERTEXBUFFER = 6,
    D3DRTYPE_INDEXBUFFER = 7,
};

inline constexpr DWORD D3DFVF_XYZ = 0x002;
inline constexpr DWORD D3DFVF_NORMAL = 0x010;
inline constexpr DWORD D3DFVF_DIFFUSE = 0x040;
inline constexpr DWORD D3DFVF_TEX1 = 0x100;
inline constexpr DWORD D3DFVF_TEX2 = 0x200;
// The texture coordinate sets are a number in these bits, not flags: XYZ | NORMAL | TEX2 is 0x212,
// and (0x212 & 0xF00) >> 8 gives 2. Combining TEX1 and TEX2 would read as three sets.
inline constexpr DWORD D3DFVF_TEXCOUNT_MASK = 0xF00;
inline constexpr DWORD D3DFVF_TEXCOUNT_SHIFT = 8;

enum D3DDECLTYPE : BYTE {
    D3DDECLTYPE_FLOAT1 = 0,
    D3DDECLTYPE_FLOAT2 = 1,
    D3DDECLTYPE_FLOAT3 = 2,
    D3DDECLTYPE_FLOAT4 = 3,
    D3DDECLTYPE_D3DCOLOR = 4,
    D3DDECLTYPE_UBYTE4 = 5,
    D3DDECLTYPE_SHORT2 = 6,
    D3DDECLTYPE_SHORT4 = 7,
    D3DDECLTYPE_UBYTE4N = 8,
    D3DDECLTYPE_SHORT2N = 9,
    D3DDECLTYPE_SHORT4N = 10,
    D3DDECLTYPE_FLOAT16_2 = 15,
    D3DDECLTYPE_FLOAT16_4 = 16,
    D3DDECLTYPE_UNUSED = 17,
};
enum D3DDECLMETHOD : BYTE { D3DDECLMETHOD_DEFAULT = 0 };
enum D3DDECLUSAGE : BYTE {
    D3DDECLUSAGE_POSITION = 0,
    D3DDECLUSAGE_BLENDWEIGHT = 1,
    D3DDECLUSAGE_BLENDINDICES = 2,
    D3DDECLUSAGE_NORMAL = 3,
    D3DDECLUSAGE_PSIZE = 4,
    D3DDECLUSAGE_TEXCOORD = 5,
    D3DDECLUSAGE_TANGENT = 6,
    D3DDECLUSAGE_BINORMAL = 7,
    D3DDECLUSAGE_COLOR = 10,
};

// `Offset` counts bytes from the start of a vertex within its own stream. Usage and UsageIndex
// together match the element to a shader input, so two elements of one declaration must not share
// the same pair.
struct D3DVERTEXELEMENT9 {
    WORD Stream;
    WORD Offset;
    BYTE Type;
    BYTE Method;
    BYTE Usage;
    BYTE UsageIndex;
};
// Closes an element array. Code that walks a declaration stops at stream 0xFF and would run past
// the array without this entry.
#define D3DDECL_END()                                                                                                  \
    {                                                                                                                  \
        0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0                                                                           \
    }

enum D3DQUERYTYPE : DWORD { D3DQUERYTYPE_EVENT = 8, D3DQUERYTYPE_OCCLUSION = 9 };
inline constexpr DWORD D3DISSUE_END = 0x1;
inline constexpr DWORD D3DISSUE_BEGIN = 0x2;
inline constexpr DWORD D3DGETDATA_FLUSH = 0x1;

// `right` and `bottom` are exclusive: {0, 0, 4, 4} covers 16 texels, and the width is right -
// left.
struct RECT {
    int32_t left, top, right, bottom;
};
// The depth range comes last, after both corners of the rectangle, which matters for brace
// initialisation. Right, Bottom and Back are exclusive.
struct D3DBOX {
    UINT Left, Top, Right, Bottom, Front, Back;
};
struct D3DLOCKED_RECT {
    INT Pitch;
    void* pBits;
};
struct D3DLOCKED_BOX {
    INT RowPitch;
    INT SlicePitch;
    void* pBits;
};
struct D3DSURFACE_DESC {
    D3DFORMAT Format;
    D3DRESOURCETYPE Type;
    DWORD Usage;
    D3DPOOL Pool;
    D3DMULTISAMPLE_TYPE MultiSampleType;
    DWORD MultiSampleQuality;
    UINT Width;
    UINT Height;
};
struct D3DVOLUME_DESC {
    D3DFORMAT Format;
    D3DRESOURCETYPE Type;
    DWORD Usage;
    D3DPOOL Pool;
    UINT Width, Height, Depth;
};
struct D3DVERTEXBUFFER_DESC {
    D3DFORMAT Format;
    D3DRESOURCETYPE Type;
    DWORD Usage;
    D3DPOOL Pool;
    UINT Size;
    DWORD FVF;
};
struct D3DINDEXBUFFER_DESC {
    D3DFORMAT Format;
    D3DRESOURCETYPE Type;
    DWORD Usage;
    D3DPOOL Pool;
    UINT Size;
};
struct D3DVIEWPORT9 {
    DWORD X, Y, Width, Height;
    float MinZ, MaxZ;
};
// Indexed as row, then column. Direct3D multiplies row vectors from the left, so a translation
// sits in m[3][0] to m[3][2].
struct D3DMATRIX {
    float m[4][4];
};
struct D3DDISPLAYMODE {
    UINT Width, Height, RefreshRate;
    D3DFORMAT Format;
};
// A back buffer size of 0 is taken from the window. AutoDepthStencilFormat counts only while
// EnableAutoDepthStencil is non-zero, and a windowed device leaves FullScreen_RefreshRateInHz at
// 0.
struct D3DPRESENT_PARAMETERS {
    UINT BackBufferWidth;
    UINT BackBufferHeight;
    D3DFORMAT BackBufferFormat;
    UINT BackBufferCount;
    D3DMULTISAMPLE_TYPE MultiSampleType;
    DWORD MultiSampleQuality;
    D3DSWAPEFFECT SwapEffect;
    HWND hDeviceWindow;
    BOOL Windowed;
    BOOL EnableAutoDepthStencil;
    D3DFORMAT AutoDepthStencilFormat;
    DWORD Flags;
    UINT FullScreen_RefreshRateInHz;
    UINT PresentationInterval;
};
struct D3DADAPTER_IDENTIFIER9 {
    char Driver[512];
    char Description[512];
    char DeviceName[32];
    uint32_t DriverVersionLowPart;
    int32_t DriverVersionHighPart;
    DWORD VendorId;
    DWORD DeviceId;
    DWORD SubSysId;
    DWORD Revision;
};
// The capabilities the renderer reads; the rest of the real record is not offered.
struct D3DCAPS9 {
    D3DDEVTYPE DeviceType;
    UINT AdapterOrdinal;
    DWORD MaxTextureWidth;
    DWORD MaxTextureHeight;
    DWORD NumSimultaneousRTs;
    DWORD VertexShaderVersion;
    DWORD PixelShaderVersion;
    DWORD MaxVertexShaderConst;
    DWORD MaxVertexIndex;
    DWORD TextureCaps;
};
// Textures must be a power of two in each dimension.
inline constexpr DWORD D3DPTEXTURECAPS_POW2 = 0x00000002;
// The high word marks the stage and the low word holds major and minor: 3.0 gives 0xFFFE0300.
// Versions of one stage can be compared as numbers, but a pixel version (0xFFFF....) is above any
// vertex version, so never compare across stages.
inline constexpr DWORD D3DVS_VERSION(DWORD major, DWORD minor)
{
    return 0xFFFE0000u | (major << 8) | minor;
}
inline constexpr DWORD D3DPS_VERSION(DWORD major, DWORD minor)
{
    return 0xFFFF0000u | (major << 8) | minor;
}
// Each channel is masked to eight bits so that a value above 255 cannot spill into its neighbour.
// (255, 16, 32, 48) packs to 0xFF102030.
inline constexpr DWORD D3DCOLOR_ARGB(DWORD a, DWORD r, DWORD g, DWORD b)
{
    return ((a & 0xFF) << 24) | ((r & 0xFF) << 16) | ((g & 0xFF) << 8) | (b & 0xFF);
}
