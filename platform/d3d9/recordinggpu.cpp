// The recording back end's GPU: draws nothing and logs what the state cache
// hands over at draw time, so tests can see which states really went out.
#include <cstdio>
#include <cstring>

#include "platform/d3d9/d3d9layer.h"
#include "platform/d3d9/gpu.h"

namespace d3d9 {

namespace {

// Pointers never reach the log: textures and buffers appear as flags, counts or sizes, so an entry
// reads the same from one run to the next. The created objects are empty placeholders that the
// matching destroy call deletes. Creating and destroying objects, reading a level back and
// fetching a query result add no entry.
class cRecordingGpu : public iGpu {
public:
    std::string rendererName() override { return "Recording adapter"; }
    tGpuTexture* createTexture(const tTextureDesc&) override { return new tGpuTexture; }
    void destroyTexture(tGpuTexture* t) override { delete t; }
    void uploadLevel(tGpuTexture*, UINT face, UINT level, const void*) override
    {
        log("gpu UPLOAD " + std::to_string(face) + " " + std::to_string(level));
    }
    // Reports success without writing anything, so the caller's buffer keeps whatever it held
    // before.
    bool readLevel(tGpuTexture*, UINT, UINT, void*) override { return true; }
    void generateMips(tGpuTexture*) override { log("gpu MIPS"); }
    tGpuBuffer* createBuffer(UINT, bool) override { return new tGpuBuffer; }
    void destroyBuffer(tGpuBuffer* b) override { delete b; }
    void uploadBuffer(tGpuBuffer*, UINT offset, UINT size, const void*) override
    {
        log("gpu BUFFER " + std::to_string(offset) + " " + std::to_string(size));
    }
    // Never fails: both stages are ignored, the error string stays untouched and the caller owns
    // the returned object.
    tGpuProgram* createProgram(const tShaderInfo*, const tShaderInfo*, std::string&) override
    {
        return new tGpuProgram;
    }
    void destroyProgram(tGpuProgram* p) override { delete p; }
    void renderState(DWORD state, DWORD value) override
    {
        log("gpu RS " + std::to_string(state) + " " + std::to_string(value));
    }
    void samplerState(UINT unit, DWORD type, DWORD value) override
    {
        log("gpu SAMP " + std::to_string(unit) + " " + std::to_string(type) + " " + std::to_string(value));
    }
    void texture(UINT unit, tGpuTexture* t) override
    {
        // Binding texture 0 of unit 2 away gives "gpu TEX 2 null", while any real texture there
        // gives "gpu TEX 2 obj".
        log("gpu TEX " + std::to_string(unit) + " " + (t ? "obj" : "null"));
    }
    void targets(const tSurfaceRef colour[4], const tSurfaceRef& depth) override
    {
        int n = 0;
        // Only the number of bound colour slots is logged, not which ones: slots 0 and 2 with a
        // depth surface give "gpu TARGETS 2 depth".
        for (int i = 0; i < 4; ++i) n += colour[i].texture ? 1 : 0;
        log("gpu TARGETS " + std::to_string(n) + (depth.texture ? " depth" : " nodepth"));
    }
    void viewport(const D3DVIEWPORT9& v) override
    {
        log("gpu VIEWPORT " + std::to_string(v.X) + " " + std::to_string(v.Y) + " " + std::to_string(v.Width) + " " +
            std::to_string(v.Height));
    }
    void program(tGpuProgram*) override { log("gpu PROGRAM"); }
    // The values themselves are not logged, only the stage whose constants were handed over.
    void constants(bool pixelStage, const float*) override { log(pixelStage ? "gpu PSCONST" : "gpu VSCONST"); }
    void transforms(const D3DMATRIX&, const D3DMATRIX&, const D3DMATRIX&) override { log("gpu TRANSFORMS"); }
    void vertexInput(const tVertexInput& input) override { log("gpu INPUT " + std::to_string(input.elements.size())); }
    void draw(D3DPRIMITIVETYPE type, UINT count, UINT first) override
    {
        log("gpu DRAW " + std::to_string(type) + " " + std::to_string(count) + " " + std::to_string(first));
    }
    void drawIndexed(D3DPRIMITIVETYPE type, UINT count, UINT first, INT base) override
    {
        // The last number is the signed base, so it can appear with a minus sign.
        log("gpu DRAWINDEXED " + std::to_string(type) + " " + std::to_string(count) + " " + std::to_string(first) +
            " " + std::to_string(base));
    }
    void clear(DWORD flags, D3DCOLOR colour, float, DWORD) override
    {
        char text[64];
        // The colour is always eight hex digits, as in "gpu CLEAR 1 0xFF000000". The depth and
        // stencil values are left out of the entry. The longest text is 31 characters, which fits
        // the array.
        std::snprintf(text, sizeof(text), "gpu CLEAR %u 0x%08X", flags, colour);
        log(text);
    }
    void blit(const tSurfaceRef&, const RECT&, const tSurfaceRef&, const RECT&, bool) override { log("gpu BLIT"); }
    tGpuQuery* createQuery() override { return new tGpuQuery; }
    void destroyQuery(tGpuQuery* q) override { delete q; }
    void beginQuery(tGpuQuery*) override { log("gpu QUERY BEGIN"); }
    void endQuery(tGpuQuery*) override { log("gpu QUERY END"); }
    bool queryResult(tGpuQuery*, bool, DWORD& samples) override
    {
        // The count comes from the shared recorder, so a test picks the result by setting
        // queryPixels there. It is ready at once, whichever query is asked.
        samples = recorder().queryPixels;
        return true;
    }
    void present(HWND, const tSurfaceRef&) override { log("gpu PRESENT"); }

private:
    void log(std::string entry) { recorder().log(std::move(entry)); }
};

} // namespace

std::unique_ptr<iGpu> createRecordingGpu()
{
    return std::make_unique<cRecordingGpu>();
}

} // namespace d3d9
