#pragma once
// The D3DX 9 helpers the renderer calls: the HLSL compiler with its constant
// tables (glslang and SPIRV-Cross underneath), and surface load and save.
#include "platform/d3d9/d3d9.h"

struct D3DXMATRIX : D3DMATRIX {};
struct D3DXVECTOR4 {
    float x, y, z, w;
};

struct D3DXMACRO {
    LPCSTR Name;
    LPCSTR Definition;
};

// A constant of a table; handles stay valid while the table lives.
struct tD3DXConstant;
using D3DXHANDLE = const tD3DXConstant*;

enum D3DXREGISTER_SET : DWORD { D3DXRS_BOOL = 0, D3DXRS_INT4 = 1, D3DXRS_FLOAT4 = 2, D3DXRS_SAMPLER = 3 };
enum D3DXPARAMETER_CLASS : DWORD {
    D3DXPC_SCALAR = 0,
    D3DXPC_VECTOR = 1,
    D3DXPC_MATRIX_ROWS = 2,
    D3DXPC_MATRIX_COLUMNS = 3,
    D3DXPC_OBJECT = 4,
};

struct D3DXCONSTANT_DESC {
    LPCSTR Name;
    D3DXREGISTER_SET RegisterSet;
    UINT RegisterIndex;
    UINT RegisterCount;
    D3DXPARAMETER_CLASS Class;
    UINT Rows;
    UINT Columns;
    UINT Elements;
    UINT Bytes;
};

class ID3DXBuffer : public IUnknown {
public:
    virtual void* GetBufferPointer() = 0;
    virtual DWORD GetBufferSize() = 0;
};

class ID3DXConstantTable : public IUnknown {
public:
    // Top-level constants only: `parent` must be null.
    virtual D3DXHANDLE GetConstantByName(D3DXHANDLE parent, LPCSTR name) = 0;
    virtual UINT GetConstantCount() = 0;
    virtual D3DXHANDLE GetConstant(D3DXHANDLE parent, UINT index) = 0;
    virtual HRESULT GetConstantDesc(D3DXHANDLE constant, D3DXCONSTANT_DESC* desc, UINT* count) = 0;
    // The sampler unit of a sampler constant, (UINT)-1 for anything else.
    virtual UINT GetSamplerIndex(D3DXHANDLE constant) = 0;
    virtual HRESULT SetMatrix(IDirect3DDevice9* device, D3DXHANDLE constant, const D3DXMATRIX* matrix) = 0;
    virtual HRESULT SetMatrixArray(IDirect3DDevice9* device, D3DXHANDLE constant, const D3DXMATRIX* matrices,
                                   UINT count) = 0;
    virtual HRESULT SetVector(IDirect3DDevice9* device, D3DXHANDLE constant, const D3DXVECTOR4* vector) = 0;
    virtual HRESULT SetFloat(IDirect3DDevice9* device, D3DXHANDLE constant, float value) = 0;
    virtual HRESULT SetFloatArray(IDirect3DDevice9* device, D3DXHANDLE constant, const float* values, UINT count) = 0;
    virtual HRESULT SetValue(IDirect3DDevice9* device, D3DXHANDLE constant, const void* data, UINT bytes) = 0;
};

inline constexpr DWORD D3DXSHADER_OPTIMIZATION_LEVEL3 = 0x8000;
inline constexpr DWORD D3DXSHADER_USE_LEGACY_D3DX9_31_DLL = 0x10000;
inline constexpr UINT D3DX_DEFAULT = 0xFFFFFFFFu;
inline constexpr DWORD D3DX_FILTER_NONE = 1;
inline constexpr DWORD D3DX_FILTER_POINT = 2;

// Profiles "vs_1_1" ... "vs_3_0" and "ps_2_0" ... "ps_3_0". On success `shader`
// holds the compiled code for CreateVertexShader/CreatePixelShader and `table`
// the stage's constants (only those the stage uses); on failure `errors`
// holds the compiler's text. `include` must be null.
HRESULT D3DXCompileShader(LPCSTR source, UINT sourceLength, const D3DXMACRO* defines, void* include, LPCSTR function,
                          LPCSTR profile, DWORD flags, ID3DXBuffer** shader, ID3DXBuffer** errors,
                          ID3DXConstantTable** table);
LPCSTR D3DXGetVertexShaderProfile(IDirect3DDevice9* device);
LPCSTR D3DXGetPixelShaderProfile(IDirect3DDevice9* device);
HRESULT D3DXCreateBuffer(DWORD size, ID3DXBuffer** buffer);

enum D3DXIMAGE_FILEFORMAT : DWORD { D3DXIFF_BMP = 0, D3DXIFF_JPG = 1, D3DXIFF_TGA = 2, D3DXIFF_PNG = 3 };

// Source formats: A8R8G8B8, X8R8G8B8, R8G8B8 (converted to the surface's
// 32-bit format), or the surface's own format (copied as is, DXT included).
HRESULT D3DXLoadSurfaceFromMemory(IDirect3DSurface9* dest, const void* destPalette, const RECT* destRect,
                                  const void* source, D3DFORMAT sourceFormat, UINT sourcePitch,
                                  const void* sourcePalette, const RECT* sourceRect, DWORD filter, D3DCOLOR colorKey);
// BMP (24-bit) and TGA (32-bit, top-left origin) of an 8-bit-per-channel surface.
HRESULT D3DXSaveSurfaceToFileA(LPCSTR fileName, D3DXIMAGE_FILEFORMAT format, IDirect3DSurface9* surface,
                               const void* palette, const RECT* sourceRect);
HRESULT D3DXSaveSurfaceToFileInMemory(ID3DXBuffer** buffer, D3DXIMAGE_FILEFORMAT format, IDirect3DSurface9* surface,
                                      const void* palette, const RECT* sourceRect);
