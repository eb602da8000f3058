/*
 * Copies the back buffer to a second surface in system memory, which the CPU can lock and read row
 * by row.
 */
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/d3d9/d3d9.h"

// The back buffer's pixels as A8R8G8B8 values, rows top first.
inline std::vector<uint32_t> readBackBuffer(IDirect3DDevice9* device, UINT& w, UINT& h) {
    std::vector<uint32_t> out;
    IDirect3DSurface9* back = nullptr;
    IDirect3DSurface9* copy = nullptr;
    // On this failure w and h keep the caller's values; if a later step fails they hold the
    // buffer's size while the vector is still empty.
    if (FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back))) return out;
    D3DSURFACE_DESC desc{};
    back->GetDesc(&desc);
    w = desc.Width;
    h = desc.Height;
    if (SUCCEEDED(device->CreateOffscreenPlainSurface(w, h, desc.Format, D3DPOOL_SYSTEMMEM, &copy, nullptr)) &&
        SUCCEEDED(device->GetRenderTargetData(back, copy))) {
        D3DLOCKED_RECT locked{};
        if (SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
            out.resize(size_t(w) * h);
            // Pitch can exceed w * 4 bytes, so a single copy of the whole block could pull padding
            // into the pixels.
            for (UINT y = 0; y < h; ++y)
                std::memcpy(&out[size_t(y) * w], static_cast<uint8_t*>(locked.pBits) + size_t(y) * locked.Pitch,
                            size_t(w) * 4);
            copy->UnlockRect();
        }
    }
    if (copy) copy->Release();
    back->Release();
    return out;
}
