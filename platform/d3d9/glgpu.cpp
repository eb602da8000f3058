// The OpenGL 3.3 core back end, on a headless EGL context (Mesa surfaceless,
// llvmpipe when there is no GPU). Every framebuffer is drawn upside down: GL
// row r holds the target's row r counted from the top, so texture uploads,
// read-backs and blits need no flipping; the generated vertex epilogue flips y
// and shifts by half a pixel, and the cull winding is mirrored to match.
#define GL_GLEXT_PROTOTYPES 1
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/glcorearb.h>

#include <algorithm>
#include <cfenv>
#include <cstring>
#include <memory>

#include "platform/d3d9/d3d9layer.h"
#include "platform/d3d9/device.h"
#include "platform/d3d9/formats.h"
#include "platform/d3d9/gpu.h"
#include "platform/d3d9/vertexsemantics.h"
#include "platform/os/logsink.h"

#ifndef GL_COMPRESSED_RGBA_S3TC_DXT1_EXT
// Fallbacks for headers without the S3TC extension tokens; the extension fixes these numbers, so
// they hold on every driver that offers it.
#define GL_COMPRESSED_RGBA_S3TC_DXT1_EXT 0x83F1
#define GL_COMPRESSED_RGBA_S3TC_DXT5_EXT 0x83F3
#endif

namespace d3d9 {
namespace {

// The GL side of one D3DFORMAT: the storage format, then the layout in which pixels are passed in
// and out. An internal of 0 means the format has no mapping, and createTexture answers that with
// null.
struct tGlFormat {
    GLenum internal = 0, format = 0, type = 0;
    // Entry i names what a shader reads in component i. It starts as the identity, so glFormat
    // changes just the components that differ.
    GLint swizzle[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
    bool compressed = false;
};

// Maps a D3D format to GL storage plus a swizzle that rebuilds what D3D9 shaders read from
// channels the format lacks. An unlisted format leaves the result at its zero defaults.
tGlFormat glFormat(D3DFORMAT f)
{
    tGlFormat g;
    auto set = [&](GLenum i, GLenum fo, GLenum t) {
        g.internal = i;
        g.format = fo;
        g.type = t;
    };
    switch (f) {
    // A little-endian A8R8G8B8 pixel lies in memory as the bytes B, G, R, A, which is what GL_BGRA
    // with GL_UNSIGNED_BYTE describes, so rows go up without conversion.
    case D3DFMT_A8R8G8B8: set(GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE); break;
    case D3DFMT_X8R8G8B8:
        set(GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE);
        // The bytes are stored as for A8R8G8B8, but the fourth holds no meaningful alpha, so reads
        // of it are replaced by one.
        g.swizzle[3] = GL_ONE;
        break;
    case D3DFMT_R5G6B5: set(GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5); break;
    case D3DFMT_A8:
        set(GL_R8, GL_RED, GL_UNSIGNED_BYTE);
        // The core profile has no alpha-only textures, so the byte lives in red and is moved by
        // the swizzle: a stored 255 reads as (0, 0, 0, 1).
        g.swizzle[0] = g.swizzle[1] = g.swizzle[2] = GL_ZERO;
        g.swizzle[3] = GL_RED;
        break;
    case D3DFMT_L8:
        set(GL_R8, GL_RED, GL_UNSIGNED_BYTE);
        // Red already maps to itself, so a luminance of 0.5 reads as (0.5, 0.5, 0.5, 1).
        g.swizzle[1] = g.swizzle[2] = GL_RED;
        g.swizzle[3] = GL_ONE;
        break;
    case D3DFMT_R16F:
        set(GL_R16F, GL_RED, GL_HALF_FLOAT);
        // D3D9 reads absent channels of the float formats as one, where GL would give 0 for green
        // and blue: a stored 3.0 reads as (3, 1, 1, 1).
        g.swizzle[1] = g.swizzle[2] = g.swizzle[3] = GL_ONE;
        break;
    case D3DFMT_R32F:
        set(GL_R32F, GL_RED, GL_FLOAT);
        g.swizzle[1] = g.swizzle[2] = g.swizzle[3] = GL_ONE;
        break;
    case D3DFMT_G16R16F:
        set(GL_RG16F, GL_RG, GL_HALF_FLOAT);
        g.swizzle[2] = g.swizzle[3] = GL_ONE;
        break;
    case D3DFMT_G32R32F:
        set(GL_RG32F, GL_RG, GL_FLOAT);
        g.swizzle[2] = g.swizzle[3] = GL_ONE;
        break;
    case D3DFMT_A16B16G16R16F: set(GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT); break;
    case D3DFMT_A32B32G32R32F: set(GL_RGBA32F, GL_RGBA, GL_FLOAT); break;
    case D3DFMT_DXT1:
        set(GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0);
        // Format and type stay 0 because the compressed upload calls take only the internal format
        // and a byte count. Code that passes format.format to GL has to test this flag first.
        g.compressed = true;
        break;
    case D3DFMT_DXT5:
        set(GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0);
        g.compressed = true;
        break;
    case D3DFMT_D16: set(GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT); break;
    case D3DFMT_D24X8:
    // Both formats become 24-bit depth without stencil; the transfer type is still a 32-bit
    // integer, so each pixel takes four bytes in an upload or read-back.
    case D3DFMT_D32: set(GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT); break;
    // The one mapping with stencil bits. targets picks the attachment point by this D3D format and
    // clearByTexture tests for this internal format, so another stencil format would need changes
    // in both.
    case D3DFMT_D24S8: set(GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8); break;
    case D3DFMT_D32F_LOCKABLE: set(GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT); break;
    default: break;
    }
    return g;
}

// The object behind a tGpuTexture handle. Methods downcast with static_cast and no check, so a
// handle must come from createTexture of the same cGlGpu; destroyTexture frees both the GL name
// and this object.
struct cGlTexture : tGpuTexture {
    GLuint name = 0;
    GLenum target = GL_TEXTURE_2D;
    tTextureDesc desc;
    tGlFormat format;
};
struct cGlBuffer : tGpuBuffer {
    GLuint name = 0;
};
struct cGlQuery : tGpuQuery {
    GLuint name = 0;
};
// Where each shader constant goes inside the stage's uniform block. constants reads it to turn D3D
// float registers into the bytes of the block.
struct tStageLayout {
    std::vector<tBlockMember> members;
    uint32_t blockSize = 0;
    // Set by link once the linked program turns out to contain the block; while it is false,
    // constants skips the stage.
    bool present = false;
};
// One linked GL program and the locations of the layer's own uniforms in it.
struct tGlLinked {
    GLuint name = 0;
    // A location of -1 means the linker found no such active uniform, and flushState skips it.
    GLint viewportFix = -1, alphaTest = -1, ffWvp = -1, ffTexture = -1;
};
// What a stage hands its GL program when it is linked.
struct tStageBinding {
    bool present = false;
    std::vector<tSamplerBinding> samplers;
    std::string blockName;
};
// A vertex and pixel pair with up to two GL programs made from it. The shader texts and bindings
// are kept after creation because the alpha-tested program may be linked much later, at a draw.
struct cGlProgram : tGpuProgram {
    // Without the alpha test, then with it: linked on the first draw that
    // tests alpha, and only when the pixel stage has a test to compile in.
    tGlLinked plain, alphaTested;
    std::string vertexText, pixelText;
    // alphaTestFailed remembers a failed link, so that the compile and its log message are not
    // repeated at every draw.
    bool hasAlphaTest = false, alphaTestFailed = false;
    tStageBinding vsBinding, psBinding;
    tStageLayout vs, ps;
    bool fixedVertex = false, fixedPixel = false;
};

// The name that pixel texts test with #ifdef. createProgram looks for it to learn whether a text
// has an alpha test, and link defines it to switch the test on, so the spelling must match the one
// in fixedPixel.
const char ALPHA_TEST_MACRO[] = "KRV_ALPHA_TEST";

// D3DCMP_ALWAYS takes the default branch, as does any value outside the enumeration, such as the 0
// that an unset state holds.
GLenum compareFunc(DWORD f)
{
    switch (f) {
    case D3DCMP_NEVER: return GL_NEVER;
    case D3DCMP_LESS: return GL_LESS;
    case D3DCMP_EQUAL: return GL_EQUAL;
    case D3DCMP_LESSEQUAL: return GL_LEQUAL;
    case D3DCMP_GREATER: return GL_GREATER;
    case D3DCMP_NOTEQUAL: return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL: return GL_GEQUAL;
    default: return GL_ALWAYS;
    }
}

// A factor without a case of its own becomes GL_ONE, and so does the 0 of a state that was never
// set.
GLenum blendFactor(DWORD b)
{
    switch (b) {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_ONE: return GL_ONE;
    case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    default: return GL_ONE;
    }
}

GLenum blendOp(DWORD op)
{
    switch (op) {
    case D3DBLENDOP_SUBTRACT: return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN: return GL_MIN;
    case D3DBLENDOP_MAX: return GL_MAX;
    default: return GL_FUNC_ADD;
    }
}

// Triangle lists take the default branch. This picks the topology alone; the draw methods hand GL
// their count unchanged, as a number of vertices or indices.
GLenum primitiveMode(D3DPRIMITIVETYPE type)
{
    switch (type) {
    case D3DPT_POINTLIST: return GL_POINTS;
    case D3DPT_LINELIST: return GL_LINES;
    case D3DPT_LINESTRIP: return GL_LINE_STRIP;
    case D3DPT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN: return GL_TRIANGLE_FAN;
    default: return GL_TRIANGLES;
    }
}

// D3DTADDRESS_WRAP has no case of its own and takes the default, GL_REPEAT.
GLint addressMode(DWORD a)
{
    switch (a) {
    case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    default: return GL_REPEAT;
    }
}

// Describes a vertex element type in the terms of glVertexAttribPointer. On false, size and glType
// are left unwritten, so the caller must test the result before using them.
bool attributeFormat(BYTE type, GLint& size, GLenum& glType, GLboolean& normalized)
{
    normalized = GL_FALSE;
    switch (type) {
    case D3DDECLTYPE_FLOAT1:
        size = 1;
        glType = GL_FLOAT;
        return true;
    case D3DDECLTYPE_FLOAT2:
        size = 2;
        glType = GL_FLOAT;
        return true;
    case D3DDECLTYPE_FLOAT3:
        size = 3;
        glType = GL_FLOAT;
        return true;
    case D3DDECLTYPE_FLOAT4:
        size = 4;
        glType = GL_FLOAT;
        return true;
    case D3DDECLTYPE_D3DCOLOR:
        // GL_BGRA in place of a component count makes GL swap red and blue while fetching, since a
        // D3DCOLOR lies in memory as B, G, R, A. GL accepts this only for normalized attributes
        // and a few types, unsigned bytes among them.
        size = GL_BGRA;
        glType = GL_UNSIGNED_BYTE;
        normalized = GL_TRUE;
        return true;
    // Not normalized, so a byte of 200 reaches the shader as 200.0; UBYTE4N below turns the same
    // byte into 200/255, about 0.784.
    case D3DDECLTYPE_UBYTE4:
        size = 4;
        glType = GL_UNSIGNED_BYTE;
        return true;
    case D3DDECLTYPE_UBYTE4N:
        size = 4;
        glType = GL_UNSIGNED_BYTE;
        normalized = GL_TRUE;
        return true;
    case D3DDECLTYPE_SHORT2:
        size = 2;
        glType = GL_SHORT;
        return true;
    case D3DDECLTYPE_SHORT4:
        size = 4;
        glType = GL_SHORT;
        return true;
    case D3DDECLTYPE_SHORT2N:
        size = 2;
        glType = GL_SHORT;
        normalized = GL_TRUE;
        return true;
    case D3DDECLTYPE_SHORT4N:
        size = 4;
        glType = GL_SHORT;
        normalized = GL_TRUE;
        return true;
    case D3DDECLTYPE_FLOAT16_2:
        size = 2;
        glType = GL_HALF_FLOAT;
        return true;
    case D3DDECLTYPE_FLOAT16_4:
        size = 4;
        glType = GL_HALF_FLOAT;
        return true;
    default: return false;
    }
}

// Stands in when a program has no vertex shader. The attribute locations must agree with what
// attributeLocationForUsage returns for POSITION0 and TEXCOORD0. The order of the last two steps
// matters: the half-pixel shift is expressed with y pointing up, so it comes before the flip.
// Multiplying the shift by w cancels the later perspective divide.
const char* FIXED_VERTEX = R"(#version 330
layout(location = 0) in vec3 krv_a_POSITION0;
layout(location = 8) in vec2 krv_a_TEXCOORD0;
uniform mat4 krv_ffWvp;
uniform vec4 krv_viewportFix;
out vec4 krv_v_COLOR0;
out vec2 krv_v_TEXCOORD0;
void main()
{
    gl_Position = krv_ffWvp * vec4(krv_a_POSITION0, 1.0);
    krv_v_COLOR0 = vec4(1.0);
    krv_v_TEXCOORD0 = krv_a_TEXCOORD0;
    gl_Position.xy += krv_viewportFix.xy * gl_Position.w;
    gl_Position.y *= krv_viewportFix.z;
}
)";

// Builds the pixel shader used when a program has none. The flags say which varyings the vertex
// stage writes; only those are declared, since GL refuses to link a pixel input with no matching
// output. Without a colour the result starts as white, and without a texture coordinate nothing is
// sampled.
std::string fixedPixel(bool colour, bool texcoord)
{
    std::string s = "#version 330\n";
    if (colour) s += "in vec4 krv_v_COLOR0;\n";
    if (texcoord) s += "in vec2 krv_v_TEXCOORD0;\n";
    s += "uniform sampler2D krv_ps_s0;\nuniform float krv_ffTexture;\nuniform vec4 krv_alphaTest;\n"
         "layout(location = 0) out vec4 krv_out0;\nvoid main()\n{\n";
    s += colour ? "    krv_out0 = krv_v_COLOR0;\n" : "    krv_out0 = vec4(1.0);\n";
    if (texcoord) s += "    if (krv_ffTexture > 0.5) krv_out0 *= texture(krv_ps_s0, krv_v_TEXCOORD0);\n";
    // x holds the D3DCMP number and y the reference, with 0 in x meaning the test is off. NEVER is
    // 1 and matches no clause, so every pixel is discarded. With GREATER (5) and a reference of
    // 0.5, an alpha of 0.4 fails its clause and the pixel is dropped.
    s += "#ifdef KRV_ALPHA_TEST\n"
         "    int f = int(krv_alphaTest.x + 0.5);\n"
         "    float a = krv_out0.a, r = krv_alphaTest.y;\n"
         "    if (f != 0 && !(f == 8 || (f == 2 && a < r) || (f == 3 && a == r) || (f == 4 && a <= r) ||\n"
         "        (f == 5 && a > r) || (f == 6 && a != r) || (f == 7 && a >= r))) discard;\n"
         "#endif\n}\n";
    return s;
}

// D3D reads 0 for a pixel input that the vertex shader does not write; GL
// refuses to link such a pair, so the input becomes a zero-initialised global.
std::string zeroUnwrittenInputs(const std::string& pixel, const std::string& vertex)
{
    // Works line by line on the text and keeps the number of lines, so line numbers in a driver's
    // log still fit the source.
    std::string out;
    size_t at = 0;
    while (at < pixel.size()) {
        size_t end = pixel.find('\n', at);
        if (end == std::string::npos) end = pixel.size();
        std::string line = pixel.substr(at, end - at);
        // Only lines that begin with "in ", name a krv_v_ variable and end in a semicolon qualify;
        // an indented or qualified declaration passes through unchanged.
        if (line.rfind("in ", 0) == 0 && line.find("krv_v_") != std::string::npos && !line.empty() &&
            line.back() == ';') {
            // Drops the leading "in " and the final semicolon: the 24 characters of "in vec2
            // krv_v_TEXCOORD1;" leave the 20 of "vec2 krv_v_TEXCOORD1".
            std::string declaration = line.substr(3, line.size() - 4); // "<type> <name>"
            size_t space = declaration.find(' ');
            // The search includes the type, so an input declared vec2 against an output declared
            // vec4 counts as unwritten too.
            if (space != std::string::npos && vertex.find("out " + declaration + ";") == std::string::npos) {
                std::string type = declaration.substr(0, space);
                // For the example above this gives "vec2 krv_v_TEXCOORD1 = vec2(0);", which shader
                // code can still read by the same name.
                line = declaration + " = " + type + "(0);";
            }
        }
        out += line;
        // The last line gets a newline only if it had one.
        if (end < pixel.size()) out += '\n';
        at = end + 1;
    }
    return out;
}

// GL keeps error flags until they are read. Draining them first means a later glGetError speaks
// only of the calls made since. The limit ends the loop even if the driver keeps returning errors.
void clearErrors()
{
    for (int i = 0; i < 32 && glGetError() != GL_NO_ERROR; ++i) {}
}

// One EGL display for the whole process, opened on first use and kept from then on. A failure is
// kept as well: later calls return EGL_NO_DISPLAY without another try.
EGLDisplay sharedDisplay()
{
    static EGLDisplay display = [] {
        EGLDisplay d = EGL_NO_DISPLAY;
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay) d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        // Without the platform extension, or when it yields nothing, the default display is tried
        // instead.
        if (d == EGL_NO_DISPLAY) d = eglGetDisplay(EGL_DEFAULT_DISPLAY);
        EGLint major = 0, minor = 0;
        if (d != EGL_NO_DISPLAY && !eglInitialize(d, &major, &minor)) d = EGL_NO_DISPLAY;
        return d;
    }();
    return display;
}

class cGlGpu;
// The object whose context was last made current, which lets makeCurrent skip the EGL call. EGL
// binds a context per thread while this pointer is shared by the process, so the objects expect to
// be used from one thread.
cGlGpu* currentGpu = nullptr;

// Carries out the layer's device calls on one GL context. Most setters reach GL at once; blend,
// depth bias and shader uniforms are only recorded and marked dirty, and flushState sends them
// just before a draw. Which GL program runs is also settled there, as it depends on the alpha
// test. Between calls, fbo stays the draw framebuffer and the sampler units keep their textures,
// so methods that need another binding use separate framebuffers or a spare texture unit.
class cGlGpu : public iGpu {
public:
    bool init();
    ~cGlGpu() override;

    std::string rendererName() override { return renderer; }
    tGpuTexture* createTexture(const tTextureDesc& desc) override;
    void destroyTexture(tGpuTexture* texture) override;
    void uploadLevel(tGpuTexture* texture, UINT face, UINT level, const void* data) override;
    bool readLevel(tGpuTexture* texture, UINT face, UINT level, void* data) override;
    void generateMips(tGpuTexture* texture) override;
    tGpuBuffer* createBuffer(UINT size, bool index) override;
    void destroyBuffer(tGpuBuffer* buffer) override;
    void uploadBuffer(tGpuBuffer* buffer, UINT offset, UINT size, const void* data) override;
    tGpuProgram* createProgram(const tShaderInfo* vs, const tShaderInfo* ps, std::string& error) override;
    void destroyProgram(tGpuProgram* program) override;
    void renderState(DWORD state, DWORD value) override;
    void samplerState(UINT unit, DWORD type, DWORD value) override;
    void texture(UINT unit, tGpuTexture* texture) override;
    void targets(const tSurfaceRef colour[4], const tSurfaceRef& depth) override;
    void viewport(const D3DVIEWPORT9& viewport) override;
    void program(tGpuProgram* program) override;
    void constants(bool pixelStage, const float* registers) override;
    void transforms(const D3DMATRIX& world, const D3DMATRIX& view, const D3DMATRIX& projection) override;
    void vertexInput(const tVertexInput& input) override;
    void draw(D3DPRIMITIVETYPE type, UINT count, UINT first) override;
    void drawIndexed(D3DPRIMITIVETYPE type, UINT count, UINT first, INT base) override;
    void clear(DWORD flags, D3DCOLOR colour, float z, DWORD stencil) override;
    void blit(const tSurfaceRef& source, const RECT& sourceRect, const tSurfaceRef& dest, const RECT& destRect,
              bool linear) override;
    tGpuQuery* createQuery() override;
    void destroyQuery(tGpuQuery* query) override;
    void beginQuery(tGpuQuery* query) override;
    void endQuery(tGpuQuery* query) override;
    bool queryResult(tGpuQuery* query, bool flush, DWORD& samples) override;
    void present(HWND window, const tSurfaceRef& backBuffer) override;

private:
    // Public methods that issue GL calls start here, apart from init, which binds the context
    // itself. Private helpers rely on their caller having done it. With several devices alive, a
    // call without it would act on another device's context.
    void makeCurrent()
    {
        if (currentGpu != this) {
            eglMakeCurrent(display, surface, surface, context);
            currentGpu = this;
        }
    }
    GLuint compile(GLenum type, const std::string& text, std::string& error);
    void attach(GLenum attachment, const tSurfaceRef& ref);
    void flushState();
    bool link(cGlProgram& program, bool alphaTest, std::string& error);
    const tGlLinked& linkedForDraw(cGlProgram& program);
    void applyMasks();

    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    EGLSurface surface = EGL_NO_SURFACE;
    std::string renderer;
    std::vector<uint32_t> presentPixels; // the frame handed to the window system
    // fbo carries the render targets; readFbo and blitFbo serve blit alone, so copies leave the
    // targets attached. ubo[0] feeds the vertex stage and ubo[1] the pixel stage, and the index
    // doubles as the binding point.
    GLuint fbo = 0, readFbo = 0, blitFbo = 0, vao = 0, ubo[2] = {0, 0};
    GLuint samplers[D3DSAMPLER_COUNT] = {};
    // D3D sets these two filters separately but GL merges them into one enum, so both are
    // remembered to rebuild it when either changes. init fills the arrays.
    DWORD minFilter[D3DSAMPLER_COUNT], mipFilter[D3DSAMPLER_COUNT];
    // What each unit holds, not owned. It tells texture which target to unbind and tells
    // flushState whether the fixed pixel shader has a texture.
    cGlTexture* bound[D3DSAMPLER_COUNT] = {};
    // Raw D3D values indexed by state number, zero until set. Zero is not D3D's default for every
    // state: as a colour write mask it blocks all channels, so the device has to send its
    // defaults.
    DWORD states[D3DRS_COUNT] = {};
    // They start true so that the first draw sends everything.
    bool blendDirty = true, offsetDirty = true, uniformsDirty = true;
    cGlProgram* current = nullptr;
    GLuint inUse = 0; // the GL program bound, a link of current or of an earlier one
    // x and y are the half-pixel shift, z the flip of y. The initial value flips without a shift
    // until viewport is called.
    float viewportFix[4] = {0, 0, -1, 0};
    float ffWvp[16] = {};
    // Mirrors which arrays are enabled in vao, so that vertexInput sends only the changes.
    bool enabledAttributes[16] = {};
    GLenum indexType = GL_UNSIGNED_SHORT;
    UINT indexBytes = 2;
    // What the draw framebuffer holds and where its viewport lies, for clears.
    tSurfaceRef attachedColour[4];
    tSurfaceRef attachedDepth;
    D3DVIEWPORT9 clearRect{};
    bool clearTexture = false; // GL 4.4 or ARB_clear_texture
    bool clearCoversAttachments() const;
    bool clearByTexture(DWORD flags, D3DCOLOR colour, float z, DWORD stencil);
};

// Opens the context and sets the GL state that stays fixed for the object's life. It may return
// false halfway through; the destructor then releases whatever exists, and deleting names that are
// still 0 has no effect in GL.
bool cGlGpu::init()
{
    display = sharedDisplay();
    if (display == EGL_NO_DISPLAY) return false;
    // EGL starts out bound to OpenGL ES, so this must come before the context is created.
    if (!eglBindAPI(EGL_OPENGL_API)) return false;
    const EGLint configPbuffer[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_NONE};
    // The surface type has to be given as 0, since EGL otherwise asks for window support, which a
    // headless display may not offer.
    const EGLint configAny[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_SURFACE_TYPE, 0, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint found = 0;
    bool pbuffer = eglChooseConfig(display, configPbuffer, &config, 1, &found) && found > 0;
    if (!pbuffer && !(eglChooseConfig(display, configAny, &config, 1, &found) && found > 0)) return false;
    const EGLint contextAttributes[] = {
        EGL_CONTEXT_MAJOR_VERSION,           3,       EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
        EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT) return false;
    // First tried without any surface. If the driver refuses, a 1x1 pbuffer satisfies it; its size
    // is irrelevant because drawing goes to framebuffer objects.
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        if (!pbuffer) return false;
        const EGLint size[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        surface = eglCreatePbufferSurface(display, config, size);
        if (surface == EGL_NO_SURFACE || !eglMakeCurrent(display, surface, surface, context)) return false;
    }
    currentGpu = this;
    const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    renderer = name ? name : "OpenGL";
    glGenFramebuffers(1, &fbo);
    glGenFramebuffers(1, &readFbo);
    glGenFramebuffers(1, &blitFbo);
    glGenVertexArrays(1, &vao);
    // The core profile refuses vertex attribute setup without a vertex array object. This one is
    // used for every draw.
    glBindVertexArray(vao);
    glGenBuffers(2, ubo);
    glGenSamplers(GLsizei(D3DSAMPLER_COUNT), samplers);
    for (UINT u = 0; u < D3DSAMPLER_COUNT; ++u) {
        // Each unit keeps its own sampler object for good. It overrides the filter and wrap
        // settings of whatever texture is bound, which matches D3D, where such state belongs to
        // the unit and not the texture.
        glBindSampler(u, samplers[u]);
        minFilter[u] = D3DTEXF_POINT;
        mipFilter[u] = D3DTEXF_NONE;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    // D3D clip space runs z from 0 to 1. With GL's default of -1 to 1, a z of 0 would land at
    // depth 0.5 and half the depth range would go unused.
    glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
    glFrontFace(GL_CCW);
    // Pixel data is tightly packed. A row of three R5G6B5 pixels is 6 bytes, but GL's default
    // alignment of 4 would step 8 and shear the image.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    // A driver may hand out a newer context than the 3.3 asked for, and texture clears are core
    // from 4.4. Otherwise the extension list decides.
    clearTexture = major > 4 || (major == 4 && minor >= 4);
    GLint extensions = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &extensions);
    // Core contexts list extensions one at a time. The loop stops at the first match, so a later
    // name cannot overwrite a true.
    for (GLint i = 0; i < extensions && !clearTexture; ++i) {
        const char* extension = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, GLuint(i)));
        clearTexture = extension && std::strcmp(extension, "GL_ARB_clear_texture") == 0;
    }
    // Any error raised during the setup above counts as failure.
    return glGetError() == GL_NO_ERROR;
}

// Frees what init made. Textures, buffers, programs and queries are separate heap objects owned by
// the caller, and their destroy methods need this context, so they have to go first.
cGlGpu::~cGlGpu()
{
    if (context != EGL_NO_CONTEXT) {
        makeCurrent();
        glDeleteFramebuffers(1, &fbo);
        glDeleteFramebuffers(1, &readFbo);
        glDeleteFramebuffers(1, &blitFbo);
        glDeleteVertexArrays(1, &vao);
        glDeleteBuffers(2, ubo);
        glDeleteSamplers(GLsizei(D3DSAMPLER_COUNT), samplers);
        // A context that is still current would only be marked for deletion, so it is released
        // before being destroyed.
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(display, context);
    }
    if (surface != EGL_NO_SURFACE) eglDestroySurface(display, surface);
    // Otherwise a new cGlGpu placed at the same address would pass for current and skip its first
    // bind.
    if (currentGpu == this) currentGpu = nullptr;
}

// Allocates every level and face up front, so later calls only replace contents. Returns null for
// an unmapped format or when GL reports an error, such as running out of memory.
tGpuTexture* cGlGpu::createTexture(const tTextureDesc& desc)
{
    makeCurrent();
    tGlFormat format = glFormat(desc.format);
    if (!format.internal) return nullptr;
    auto* t = new cGlTexture;
    t->desc = desc;
    t->format = format;
    t->target = desc.kind == eTextureKind::Cube     ? GL_TEXTURE_CUBE_MAP
                : desc.kind == eTextureKind::Volume ? GL_TEXTURE_3D
                                                    : GL_TEXTURE_2D;
    clearErrors();
    glGenTextures(1, &t->name);
    // One unit past those that D3D samplers use serves as scratch space, which leaves the textures
    // bound for drawing undisturbed. Uploads, read-backs and present do the same.
    glActiveTexture(GL_TEXTURE0 + D3DSAMPLER_COUNT);
    glBindTexture(t->target, t->name);
    glTexParameteri(t->target, GL_TEXTURE_BASE_LEVEL, 0);
    // GL's default maximum level is 1000, and a texture with a shorter chain would be incomplete
    // when sampled with mipmaps. One level gives a maximum of 0.
    glTexParameteri(t->target, GL_TEXTURE_MAX_LEVEL, GLint(desc.levels) - 1);
    glTexParameteriv(t->target, GL_TEXTURE_SWIZZLE_RGBA, format.swizzle);
    for (UINT level = 0; level < desc.levels; ++level) {
        GLsizei w = GLsizei(mipSize(desc.width, level)), h = GLsizei(mipSize(desc.height, level));
        GLsizei d = GLsizei(mipSize(desc.depth, level));
        GLsizei bytes =
            GLsizei(levelBytes(desc.format, UINT(w), UINT(h), desc.kind == eTextureKind::Volume ? UINT(d) : 1));
        for (UINT face = 0; face < desc.faces(); ++face) {
            // The six GL face targets are consecutive and in D3D's order of +X, -X, +Y, -Y, +Z,
            // -Z, so face 3 is negative Y.
            GLenum target = desc.kind == eTextureKind::Cube ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : t->target;
            if (desc.kind == eTextureKind::Volume) {
                glTexImage3D(target, GLint(level), GLint(format.internal), w, h, d, 0, format.format, format.type,
                             nullptr);
            } else if (format.compressed) {
                // Compressed levels are created with zeroed blocks, while the null pointers in the
                // other branches leave contents undefined until an upload.
                std::vector<uint8_t> zero(size_t(bytes), 0);
                glCompressedTexImage2D(target, GLint(level), format.internal, w, h, 0, bytes, zero.data());
            } else {
                glTexImage2D(target, GLint(level), GLint(format.internal), w, h, 0, format.format, format.type,
                             nullptr);
            }
        }
    }
    glBindTexture(t->target, 0);
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &t->name);
        delete t;
        return nullptr;
    }
    return t;
}

void cGlGpu::destroyTexture(tGpuTexture* texture)
{
    makeCurrent();
    auto* t = static_cast<cGlTexture*>(texture);
    // A stale entry would leave flushState reading the target of a freed object through bound[0].
    for (auto& b : bound)
        if (b == t) b = nullptr;
    glDeleteTextures(1, &t->name);
    delete t;
}

// Replaces one whole level of one face. The data must cover the level, tightly packed with the top
// row first; for a volume it holds all slices and face is ignored.
void cGlGpu::uploadLevel(tGpuTexture* texture, UINT face, UINT level, const void* data)
{
    makeCurrent();
    auto* t = static_cast<cGlTexture*>(texture);
    const tTextureDesc& d = t->desc;
    GLsizei w = GLsizei(mipSize(d.width, level)), h = GLsizei(mipSize(d.height, level));
    GLsizei depth = GLsizei(mipSize(d.depth, level));
    glActiveTexture(GL_TEXTURE0 + D3DSAMPLER_COUNT);
    glBindTexture(t->target, t->name);
    GLenum target = d.kind == eTextureKind::Cube ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : t->target;
    if (d.kind == eTextureKind::Volume) {
        glTexSubImage3D(target, GLint(level), 0, 0, 0, w, h, depth, t->format.format, t->format.type, data);
    } else if (t->format.compressed) {
        // Blocks go up as they are, so the size comes from the D3D format and must match what GL
        // computes for the level.
        glCompressedTexSubImage2D(target, GLint(level), 0, 0, w, h, t->format.internal,
                                  GLsizei(levelBytes(d.format, UINT(w), UINT(h))), data);
    } else {
        glTexSubImage2D(target, GLint(level), 0, 0, w, h, t->format.format, t->format.type, data);
    }
    glBindTexture(t->target, 0);
}

// Copies a whole level out in the layout uploadLevel takes, so data must have room for all of it.
// GL waits for pending drawing to the texture. False means GL reported an error.
bool cGlGpu::readLevel(tGpuTexture* texture, UINT face, UINT level, void* data)
{
    makeCurrent();
    auto* t = static_cast<cGlTexture*>(texture);
    glActiveTexture(GL_TEXTURE0 + D3DSAMPLER_COUNT);
    glBindTexture(t->target, t->name);
    GLenum target = t->desc.kind == eTextureKind::Cube ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : t->target;
    clearErrors();
    if (t->format.compressed)
        glGetCompressedTexImage(target, GLint(level), data);
    else
        glGetTexImage(target, GLint(level), t->format.format, t->format.type, data);
    glBindTexture(t->target, 0);
    return glGetError() == GL_NO_ERROR;
}

void cGlGpu::generateMips(tGpuTexture* texture)
{
    makeCurrent();
    auto* t = static_cast<cGlTexture*>(texture);
    glActiveTexture(GL_TEXTURE0 + D3DSAMPLER_COUNT);
    glBindTexture(t->target, t->name);
    // Rebuilds the levels below the top from level 0, up to the maximum set in createTexture, so
    // level 0 must be filled first. For a cube it covers all faces.
    glGenerateMipmap(t->target);
    glBindTexture(t->target, 0);
}

// The index flag is ignored because a GL buffer can be bound for any use. Contents are undefined
// until uploadBuffer fills them.
tGpuBuffer* cGlGpu::createBuffer(UINT size, bool index)
{
    (void)index;
    makeCurrent();
    auto* b = new cGlBuffer;
    glGenBuffers(1, &b->name);
    // This binding point takes no part in drawing, so neither the array binding nor the index
    // buffer recorded in vao is disturbed.
    glBindBuffer(GL_COPY_WRITE_BUFFER, b->name);
    glBufferData(GL_COPY_WRITE_BUFFER, GLsizeiptr(size), nullptr, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    return b;
}

void cGlGpu::destroyBuffer(tGpuBuffer* buffer)
{
    makeCurrent();
    auto* b = static_cast<cGlBuffer*>(buffer);
    glDeleteBuffers(1, &b->name);
    delete b;
}

void cGlGpu::uploadBuffer(tGpuBuffer* buffer, UINT offset, UINT size, const void* data)
{
    makeCurrent();
    auto* b = static_cast<cGlBuffer*>(buffer);
    glBindBuffer(GL_COPY_WRITE_BUFFER, b->name);
    // Offset plus size must stay within the size given to createBuffer; beyond it GL raises an
    // error and writes nothing.
    glBufferSubData(GL_COPY_WRITE_BUFFER, GLintptr(offset), GLsizeiptr(size), data);
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
}

// Returns 0 on failure and appends the driver's log to error, so one string can gather the
// messages of both stages.
GLuint cGlGpu::compile(GLenum type, const std::string& text, std::string& error)
{
    GLuint shader = glCreateShader(type);
    const char* source = text.c_str();
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // Zero-filled and read with one byte to spare, so the text is terminated even if the
        // driver writes nothing.
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof(log) - 1, nullptr, log);
        error += log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Empty on failure, with the driver's words in error.
bool cGlGpu::link(cGlProgram& program, bool alphaTest, std::string& error)
{
    std::string pixel = program.pixelText;
    if (alphaTest) {
        const size_t line = pixel.find('\n');
        // #version has to come first in a shader, so the define goes after the first newline. In
        // "#version 330\n" the newline is at 12 and the text goes in at 13.
        pixel.insert(line == std::string::npos ? 0 : line + 1, std::string("#define ") + ALPHA_TEST_MACRO + "\n");
    }
    GLuint v = compile(GL_VERTEX_SHADER, program.vertexText, error);
    GLuint f = compile(GL_FRAGMENT_SHADER, pixel, error);
    // Both stages are compiled before this test, so error reports the faults of each. Whichever
    // shader did compile is freed.
    if (!v || !f) {
        if (v) glDeleteShader(v);
        if (f) glDeleteShader(f);
        return false;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // An attached shader is only marked for deletion here and lives until its program is deleted.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof(log) - 1, nullptr, log);
        error += log;
        glDeleteProgram(p);
        return false;
    }
    // glUniform1i acts on the program in use, so the new one is bound for the setup, and the one
    // recorded in inUse is put back at the end.
    glUseProgram(p);
    // Constants go up only for a block the plain link kept.
    auto bind = [&](const tStageBinding& stage, tStageLayout& layout, GLuint binding) {
        if (!stage.present) return;
        for (const tSamplerBinding& s : stage.samplers) {
            GLint location = glGetUniformLocation(p, s.glslName.c_str());
            // Sampler units are fixed at link time. A sampler the linker removed has location -1
            // and is skipped.
            if (location >= 0) glUniform1i(location, GLint(s.unit));
        }
        if (stage.blockName.empty()) return;
        GLuint index = glGetUniformBlockIndex(p, stage.blockName.c_str());
        if (index == GL_INVALID_INDEX) return;
        // Binding 0 for the vertex stage and 1 for the pixel stage, the same points to which
        // constants attaches the two buffers.
        glUniformBlockBinding(p, index, binding);
        if (!alphaTest) layout.present = true;
    };
    bind(program.vsBinding, program.vs, 0);
    bind(program.psBinding, program.ps, 1);
    if (program.fixedPixel) {
        GLint location = glGetUniformLocation(p, "krv_ps_s0");
        if (location >= 0) glUniform1i(location, 0);
    }
    // Filled in only after a successful link, so a name of 0 means that this variant does not
    // exist.
    tGlLinked& linked = alphaTest ? program.alphaTested : program.plain;
    linked.name = p;
    linked.viewportFix = glGetUniformLocation(p, "krv_viewportFix");
    linked.alphaTest = glGetUniformLocation(p, "krv_alphaTest");
    linked.ffWvp = glGetUniformLocation(p, "krv_ffWvp");
    linked.ffTexture = glGetUniformLocation(p, "krv_ffTexture");
    glUseProgram(inUse);
    return true;
}

// A null vs or ps selects the fixed-function stage for that side. The program without the alpha
// test is linked now, to report errors early; the other waits for a draw. Returns null with the
// driver's log in error when the link fails.
tGpuProgram* cGlGpu::createProgram(const tShaderInfo* vs, const tShaderInfo* ps, std::string& error)
{
    makeCurrent();
    auto program = std::make_unique<cGlProgram>();
    // The fixed vertex shader writes both varyings; a given one is searched for the exact
    // declarations. fixedPixel must not declare an input that is absent here.
    bool vsColour = !vs || vs->glsl.find("out vec4 krv_v_COLOR0;") != std::string::npos;
    bool vsTex = !vs || vs->glsl.find("out vec2 krv_v_TEXCOORD0;") != std::string::npos;
    program->vertexText = vs ? vs->glsl : FIXED_VERTEX;
    program->pixelText = ps ? zeroUnwrittenInputs(ps->glsl, program->vertexText) : fixedPixel(vsColour, vsTex);
    program->hasAlphaTest = program->pixelText.find(ALPHA_TEST_MACRO) != std::string::npos;
    program->fixedVertex = !vs;
    program->fixedPixel = !ps;
    // Takes what link needs out of the tShaderInfo, as the second link may run long after this
    // call. A fixed stage has no info and stays marked absent.
    auto describe = [](const tShaderInfo* info, tStageBinding& binding, tStageLayout& layout) {
        if (!info) return;
        binding.present = true;
        binding.samplers = info->samplers;
        binding.blockName = info->blockName;
        layout.members = info->members;
        layout.blockSize = info->blockSize;
    };
    describe(vs, program->vsBinding, program->vs);
    describe(ps, program->psBinding, program->ps);
    if (!link(*program, false, error)) return nullptr;
    // Ownership passes to the caller, to be returned through destroyProgram; on failure above, the
    // unique_ptr frees the object.
    return program.release();
}

// The program a draw runs: the alpha-tested link only while the test can
// reject a pixel; should it not link, the draw goes untested.
const tGlLinked& cGlGpu::linkedForDraw(cGlProgram& program)
{
    const bool testing = states[D3DRS_ALPHATESTENABLE] && states[D3DRS_ALPHAFUNC] != D3DCMP_ALWAYS;
    if (!testing || !program.hasAlphaTest || program.alphaTestFailed) return program.plain;
    // Linked at the first draw that needs it. link puts the bound program back, so the caller can
    // still compare against inUse.
    if (!program.alphaTested.name) {
        std::string error;
        if (!link(program, true, error)) {
            program.alphaTestFailed = true;
            PLOG_ERR(platform::PLATFORM_LOG_RENDER, "cGlGpu::linkedForDraw",
                     "the alpha-tested program did not link: %s", error.c_str());
            return program.plain;
        }
    }
    return program.alphaTested;
}

void cGlGpu::destroyProgram(tGpuProgram* program)
{
    makeCurrent();
    auto* p = static_cast<cGlProgram*>(program);
    if (current == p) current = nullptr;
    // The bound program can belong to p even when current does not, since the switch waits for a
    // draw. Resetting inUse matters because GL may reuse a deleted name, and a new program with
    // that number would then seem bound already.
    if (inUse && (inUse == p->plain.name || inUse == p->alphaTested.name)) {
        inUse = 0;
        glUseProgram(0);
    }
    glDeleteProgram(p->plain.name);
    if (p->alphaTested.name) glDeleteProgram(p->alphaTested.name);
    delete p;
}

// Records every value, then either calls GL at once or marks a group dirty where GL takes several
// states in one call. A state with no case is kept in states without any GL call. The state number
// must be below D3DRS_COUNT.
void cGlGpu::renderState(DWORD state, DWORD value)
{
    makeCurrent();
    // Stored before the switch because applyMasks reads the new value from here.
    states[state] = value;
    switch (state) {
    case D3DRS_ZENABLE:
        if (value)
            glEnable(GL_DEPTH_TEST);
        else
            glDisable(GL_DEPTH_TEST);
        break;
    case D3DRS_FILLMODE:
        glPolygonMode(GL_FRONT_AND_BACK, value == D3DFILL_POINT       ? GL_POINT
                                         : value == D3DFILL_WIREFRAME ? GL_LINE
                                                                      : GL_FILL);
        break;
    case D3DRS_ZWRITEENABLE: glDepthMask(value ? GL_TRUE : GL_FALSE); break;
    case D3DRS_ZFUNC: glDepthFunc(compareFunc(value)); break;
    case D3DRS_CULLMODE:
        // Drawn upside down, D3D's clockwise is GL's counter-clockwise: the front face stays CCW.
        if (value == D3DCULL_NONE) {
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_CULL_FACE);
            // The value names the winding to remove. D3D's counter-clockwise triangles come out
            // clockwise here, which is GL's back face.
            glCullFace(value == D3DCULL_CCW ? GL_BACK : GL_FRONT);
        }
        break;
    case D3DRS_ALPHATESTENABLE:
    case D3DRS_ALPHAREF:
    // Core GL has no fixed alpha test, so these values reach the shader as a uniform.
    case D3DRS_ALPHAFUNC: uniformsDirty = true; break;
    case D3DRS_ALPHABLENDENABLE:
        if (value)
            glEnable(GL_BLEND);
        else
            glDisable(GL_BLEND);
        break;
    case D3DRS_SRCBLEND:
    case D3DRS_DESTBLEND:
    // GL takes both factors in one call, so changing all three states before a draw costs a single
    // update.
    case D3DRS_BLENDOP: blendDirty = true; break;
    case D3DRS_COLORWRITEENABLE:
    case D3DRS_COLORWRITEENABLE1:
    case D3DRS_COLORWRITEENABLE2:
    case D3DRS_COLORWRITEENABLE3: applyMasks(); break;
    case D3DRS_DEPTHBIAS:
    case D3DRS_SLOPESCALEDEPTHBIAS: offsetDirty = true; break;
    default: break;
    }
}

// Bits 1, 2, 4 and 8 stand for red, green, blue and alpha: a mask of 7 writes colour and keeps the
// target's alpha. clear and blit open the masks and call this to restore them.
void cGlGpu::applyMasks()
{
    const DWORD which[4] = {D3DRS_COLORWRITEENABLE, D3DRS_COLORWRITEENABLE1, D3DRS_COLORWRITEENABLE2,
                            D3DRS_COLORWRITEENABLE3};
    for (GLuint i = 0; i < 4; ++i) {
        DWORD m = states[which[i]];
        glColorMaski(i, (m & 1) != 0, (m & 2) != 0, (m & 4) != 0, (m & 8) != 0);
    }
}

void cGlGpu::samplerState(UINT unit, DWORD type, DWORD value)
{
    makeCurrent();
    GLuint s = samplers[unit];
    switch (type) {
    case D3DSAMP_ADDRESSU: glSamplerParameteri(s, GL_TEXTURE_WRAP_S, addressMode(value)); break;
    case D3DSAMP_ADDRESSV: glSamplerParameteri(s, GL_TEXTURE_WRAP_T, addressMode(value)); break;
    case D3DSAMP_ADDRESSW: glSamplerParameteri(s, GL_TEXTURE_WRAP_R, addressMode(value)); break;
    case D3DSAMP_BORDERCOLOR: {
        // A D3DCOLOR is 0xAARRGGBB while GL wants red first: 0x80FF0000 becomes (1, 0, 0, 0.502).
        float c[4] = {float((value >> 16) & 0xFF) / 255.0f, float((value >> 8) & 0xFF) / 255.0f,
                      float(value & 0xFF) / 255.0f, float((value >> 24) & 0xFF) / 255.0f};
        glSamplerParameterfv(s, GL_TEXTURE_BORDER_COLOR, c);
        break;
    }
    case D3DSAMP_MAGFILTER:
        // Every filter other than POINT, anisotropic included, is treated as linear.
        glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, value == D3DTEXF_POINT ? GL_NEAREST : GL_LINEAR);
        break;
    case D3DSAMP_MINFILTER:
    case D3DSAMP_MIPFILTER: {
        if (type == D3DSAMP_MINFILTER)
            minFilter[unit] = value;
        else
            mipFilter[unit] = value;
        bool linear = minFilter[unit] != D3DTEXF_POINT;
        GLint mode;
        // Without a mip filter the GL mode is one that ignores mipmaps, so only the top level is
        // read. For instance, LINEAR minification with a POINT mip filter gives
        // GL_LINEAR_MIPMAP_NEAREST.
        if (mipFilter[unit] == D3DTEXF_NONE)
            mode = linear ? GL_LINEAR : GL_NEAREST;
        else if (mipFilter[unit] == D3DTEXF_POINT)
            mode = linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
        else
            mode = linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
        glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, mode);
        break;
    }
    default: break;
    }
}

void cGlGpu::texture(UINT unit, tGpuTexture* texture)
{
    makeCurrent();
    auto* t = static_cast<cGlTexture*>(texture);
    glActiveTexture(GL_TEXTURE0 + unit);
    // A GL unit has a separate slot per target, so binding a cube does not displace a 2D texture.
    // The old slot is emptied when the target changes or the unit is cleared.
    if (bound[unit] && (!t || bound[unit]->target != t->target)) glBindTexture(bound[unit]->target, 0);
    if (t) glBindTexture(t->target, t->name);
    bound[unit] = t;
    // krv_ffTexture is worked out from what unit 0 holds.
    if (unit == 0) uniformsDirty = true;
}

// Attaches one level and face to the bound draw framebuffer, so targets binds fbo first. A
// reference without a texture detaches the point.
void cGlGpu::attach(GLenum attachment, const tSurfaceRef& ref)
{
    if (!ref.texture) {
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, attachment, GL_TEXTURE_2D, 0, 0);
        return;
    }
    auto* t = static_cast<cGlTexture*>(ref.texture);
    GLenum target = t->desc.kind == eTextureKind::Cube ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + ref.face : GL_TEXTURE_2D;
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, attachment, target, t->name, GLint(ref.level));
}

// Attaches up to four colour surfaces and a depth surface to fbo, and keeps copies of the
// references for clear to measure against.
void cGlGpu::targets(const tSurfaceRef colour[4], const tSurfaceRef& depth)
{
    makeCurrent();
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
    GLenum buffers[4];
    for (int i = 0; i < 4; ++i) {
        attach(GL_COLOR_ATTACHMENT0 + GLenum(i), colour[i]);
        // Shader output i goes to attachment i; GL_NONE drops the output where no surface is set,
        // so gaps between targets are allowed.
        buffers[i] = colour[i].texture ? GL_COLOR_ATTACHMENT0 + GLenum(i) : GL_NONE;
    }
    glDrawBuffers(4, buffers);
    for (int i = 0; i < 4; ++i) attachedColour[i] = colour[i];
    attachedDepth = depth;
    bool stencil = depth.texture && static_cast<cGlTexture*>(depth.texture)->desc.format == D3DFMT_D24S8;
    // Both depth and stencil are detached first. Going from a D24S8 surface to a D16 one sets the
    // depth point alone, and the old stencil would otherwise stay attached.
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
    attach(stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT, depth);
}

void cGlGpu::viewport(const D3DVIEWPORT9& v)
{
    makeCurrent();
    glViewport(GLint(v.X), GLint(v.Y), GLsizei(v.Width), GLsizei(v.Height));
    // The scissor rectangle follows the viewport but the test stays off; clear switches it on when
    // it has to stop at the viewport.
    glScissor(GLint(v.X), GLint(v.Y), GLsizei(v.Width), GLsizei(v.Height));
    clearRect = v;
    glDepthRange(v.MinZ, v.MaxZ);
    // D3D pixel centres sit on integers, GL's on halves: shift by half a pixel right and down.
    viewportFix[0] = v.Width ? 1.0f / float(v.Width) : 0.0f;
    viewportFix[1] = v.Height ? -1.0f / float(v.Height) : 0.0f;
    viewportFix[2] = -1.0f;
    uniformsDirty = true;
}

void cGlGpu::program(tGpuProgram* program)
{
    makeCurrent();
    // The link a draw runs depends on its alpha test: chosen at the draw.
    current = static_cast<cGlProgram*>(program);
    uniformsDirty = true;
}

// Packs float4 registers into the stage's uniform block and uploads it. The layout comes from
// current, so program must be called first, and the constants sent again after a change of
// program, as the two buffers are shared by all programs. registers must reach the highest
// register that a member names.
void cGlGpu::constants(bool pixelStage, const float* registers)
{
    makeCurrent();
    if (!current) return;
    const tStageLayout& stage = pixelStage ? current->ps : current->vs;
    if (!stage.present) return;
    // The 16 spare bytes keep the vector non-empty for a block of size 0, for which 16 bytes are
    // uploaded below.
    std::vector<uint8_t> block(stage.blockSize + 16, 0);
    for (const tBlockMember& m : stage.members) {
        for (uint32_t k = 0; k < m.regCount; ++k) {
            uint32_t at = m.offset + 16 * k;
            if (at >= m.offset + m.size) break;
            // The last register may be cut short. A member of 28 bytes at offset 32 copies 16
            // bytes to 32 and 12 to 48, so a neighbour packed in at 60 is not overwritten.
            uint32_t bytes = std::min<uint32_t>(16, m.offset + m.size - at);
            const float* reg = registers + size_t(m.regStart + k) * 4;
            if (m.type == eMemberType::Float) {
                std::memcpy(block.data() + at, reg, bytes);
            } else {
                for (uint32_t c = 0; c < bytes / 4; ++c) {
                    // Registers hold floats, but an int or bool member needs integer bits: 2.9
                    // truncates to 2, and any nonzero bool becomes 1.
                    int32_t v = m.type == eMemberType::Bool ? (reg[c] != 0.0f ? 1 : 0) : int32_t(reg[c]);
                    std::memcpy(block.data() + at + 4 * c, &v, 4);
                }
            }
        }
    }
    GLuint buffer = ubo[pixelStage ? 1 : 0];
    glBindBuffer(GL_UNIFORM_BUFFER, buffer);
    // Giving the buffer new storage each time lets earlier draws keep the old contents, so GL need
    // not wait for them.
    glBufferData(GL_UNIFORM_BUFFER, GLsizeiptr(stage.blockSize ? stage.blockSize : 16), block.data(), GL_STREAM_DRAW);
    glBindBufferBase(GL_UNIFORM_BUFFER, pixelStage ? 1 : 0, buffer);
}

// Only CPU-side state changes here, so no context is needed. D3D multiplies row vectors from the
// left, hence the order world, view, projection.
void cGlGpu::transforms(const D3DMATRIX& world, const D3DMATRIX& view, const D3DMATRIX& projection)
{
    auto multiply = [](const D3DMATRIX& a, const D3DMATRIX& b) {
        D3DMATRIX r{};
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                for (int k = 0; k < 4; ++k) r.m[i][j] += a.m[i][k] * b.m[k][j];
        return r;
    };
    D3DMATRIX wvp = multiply(multiply(world, view), projection);
    // Copied without transposing: D3D's row-major matrix for row vectors has the same memory
    // layout as GL's column-major matrix for column vectors, which is why the upload passes
    // GL_FALSE.
    std::memcpy(ffWvp, &wvp, sizeof(ffWvp));
    uniformsDirty = true;
}

// Points the shader attributes at the vertex streams and selects the index buffer. All of it is
// recorded in vao and lasts until the next call.
void cGlGpu::vertexInput(const tVertexInput& input)
{
    makeCurrent();
    glBindVertexArray(vao);
    bool used[16] = {};
    for (const D3DVERTEXELEMENT9& e : input.elements) {
        int location = attributeLocationForUsage(e.Usage, e.UsageIndex);
        const tStreamBinding& stream = input.streams[e.Stream & 3];
        GLint size;
        GLenum type;
        GLboolean normalized;
        // The order of the tests matters: a negative location must be rejected before it indexes
        // used. The first element to claim a location keeps it; elements without a buffer or with
        // an unlisted type are skipped.
        if (location < 0 || used[location] || !stream.buffer || !attributeFormat(e.Type, size, type, normalized))
            continue;
        used[location] = true;
        // glVertexAttribPointer captures whichever buffer is bound here, so each attribute can
        // come from its own stream, and the unbinding after the loop does not affect it.
        glBindBuffer(GL_ARRAY_BUFFER, static_cast<cGlBuffer*>(stream.buffer)->name);
        uintptr_t offset = uintptr_t(stream.offset) + e.Offset;
        // Integer types arrive as floats (0-255 for UBYTE4), as the shaders expect.
        glVertexAttribPointer(GLuint(location), size, type, normalized, GLsizei(stream.stride),
                              reinterpret_cast<const void*>(offset));
    }
    // Arrays left over from the previous layout are switched off. A shader input without an array
    // then reads a constant, (0, 0, 0, 1) by GL's default.
    for (GLuint i = 0; i < 16; ++i) {
        if (used[i] && !enabledAttributes[i]) glEnableVertexAttribArray(i);
        if (!used[i] && enabledAttributes[i]) glDisableVertexAttribArray(i);
        enabledAttributes[i] = used[i];
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // The index binding belongs to vao, so it must be set while vao is bound and needs no repeat
    // in drawIndexed.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, input.indices ? static_cast<cGlBuffer*>(input.indices)->name : 0);
    indexType = input.indexBytes == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    indexBytes = input.indexBytes;
}

// Sends what the setters deferred, then settles which GL program runs. The program comes before
// the uniforms, as glUniform calls write to the one in use.
void cGlGpu::flushState()
{
    if (blendDirty) {
        glBlendFunc(blendFactor(states[D3DRS_SRCBLEND]), blendFactor(states[D3DRS_DESTBLEND]));
        glBlendEquation(blendOp(states[D3DRS_BLENDOP]));
        blendDirty = false;
    }
    if (offsetDirty) {
        float bias, slope;
        // D3D passes float states as their raw bits in a DWORD, so 0x3F800000 means 1.0; a numeric
        // conversion would give about a billion.
        std::memcpy(&bias, &states[D3DRS_DEPTHBIAS], 4);
        std::memcpy(&slope, &states[D3DRS_SLOPESCALEDEPTHBIAS], 4);
        // The bias is multiplied by 2 to the 24th: a D3D bias of 0.0001 becomes about 1678 GL
        // units. The three enables cover the fill, line and point modes that D3DRS_FILLMODE can
        // select.
        if (bias != 0.0f || slope != 0.0f) {
            glEnable(GL_POLYGON_OFFSET_FILL);
            glEnable(GL_POLYGON_OFFSET_LINE);
            glEnable(GL_POLYGON_OFFSET_POINT);
            // D3D's bias is in depth units; GL's units are steps of a 24-bit buffer.
            glPolygonOffset(slope, bias * 16777216.0f);
        } else {
            glDisable(GL_POLYGON_OFFSET_FILL);
            glDisable(GL_POLYGON_OFFSET_LINE);
            glDisable(GL_POLYGON_OFFSET_POINT);
        }
        offsetDirty = false;
    }
    if (!current) return;
    const tGlLinked& linked = linkedForDraw(*current);
    if (linked.name != inUse) {
        inUse = linked.name;
        glUseProgram(inUse);
        // Uniform values belong to each GL program, so a newly bound one may hold stale values and
        // gets them all again.
        uniformsDirty = true;
    }
    if (uniformsDirty) {
        if (linked.viewportFix >= 0) glUniform4fv(linked.viewportFix, 1, viewportFix);
        // The D3DCMP number goes up as a float, or 0 when the test is off. The reference is scaled
        // from its low byte, so 128 becomes about 0.502.
        if (linked.alphaTest >= 0) {
            float test[4] = {states[D3DRS_ALPHATESTENABLE] ? float(states[D3DRS_ALPHAFUNC]) : 0.0f,
                             float(states[D3DRS_ALPHAREF] & 0xFF) / 255.0f, 0.0f, 0.0f};
            glUniform4fv(linked.alphaTest, 1, test);
        }
        if (linked.ffWvp >= 0) glUniformMatrix4fv(linked.ffWvp, 1, GL_FALSE, ffWvp);
        // The fixed pixel shader samples a sampler2D, so a cube or volume texture in unit 0 counts
        // as no texture.
        if (linked.ffTexture >= 0)
            glUniform1f(linked.ffTexture, bound[0] && bound[0]->target == GL_TEXTURE_2D ? 1.0f : 0.0f);
        uniformsDirty = false;
    }
}

// Without a program the call does nothing. The count is a number of vertices, not of primitives.
void cGlGpu::draw(D3DPRIMITIVETYPE type, UINT count, UINT first)
{
    makeCurrent();
    if (!current) return;
    flushState();
    glDrawArrays(primitiveMode(type), GLint(first), GLsizei(count));
}

void cGlGpu::drawIndexed(D3DPRIMITIVETYPE type, UINT count, UINT first, INT base)
{
    makeCurrent();
    if (!current) return;
    flushState();
    // GL wants the start as a byte offset into the index buffer: first 6 with 2-byte indices gives
    // 12. base is added to each index after it is read.
    glDrawElementsBaseVertex(primitiveMode(type), GLsizei(count), indexType,
                             reinterpret_cast<const void*>(uintptr_t(first) * indexBytes), base);
}

namespace {

// Width and height of the mip level an attachment names.
void attachedSize(const cGlTexture* t, const tSurfaceRef& ref, UINT& width, UINT& height)
{
    // Each level halves the size but stops at 1: a width of 256 at level 3 is 32, while a width of
    // 4 is 1.
    width = std::max(1u, t->desc.width >> ref.level);
    height = std::max(1u, t->desc.height >> ref.level);
}

} // namespace

// The viewport spans every attached image whole: the driver's full clear.
bool cGlGpu::clearCoversAttachments() const
{
    auto whole = [&](const tSurfaceRef& ref) {
        auto* t = static_cast<cGlTexture*>(ref.texture);
        // An empty slot cannot object, so with nothing attached the answer is true.
        if (!t) return true;
        UINT w, h;
        attachedSize(t, ref, w, h);
        return clearRect.X == 0 && clearRect.Y == 0 && clearRect.Width == w && clearRect.Height == h;
    };
    for (const tSurfaceRef& ref : attachedColour)
        if (!whole(ref)) return false;
    return whole(attachedDepth);
}

// A clear of part of a target drawn as a scissored quad costs a software
// rasteriser a full pass; writing the texels of the viewport straight into the
// textures gives the same result (D3D clears ignore write masks, as these
// writes do) at the cost of a fill.
bool cGlGpu::clearByTexture(DWORD flags, D3DCOLOR colour, float z, DWORD stencil)
{
    // Returning false promises that nothing was written, so clear can do the whole job another
    // way. For that reason every test comes before the first write.
    if (!clearTexture || clearRect.Width == 0 || clearRect.Height == 0) return false;
    auto fits = [&](const tSurfaceRef& ref) {
        auto* t = static_cast<cGlTexture*>(ref.texture);
        if (!t || t->desc.kind == eTextureKind::Volume) return false;
        UINT w, h;
        attachedSize(t, ref, w, h);
        // glClearTexSubImage rejects a region that leaves the image, where a scissored clear would
        // simply be cut off at the edge.
        return clearRect.X + clearRect.Width <= w && clearRect.Y + clearRect.Height <= h;
    };
    bool anyColour = false;
    for (const tSurfaceRef& ref : attachedColour) {
        if (!ref.texture) continue;
        // GL cannot clear compressed textures this way. One unsuitable target sends the whole
        // clear down the other path.
        if (!fits(ref) || static_cast<cGlTexture*>(ref.texture)->format.compressed) return false;
        anyColour = true;
    }
    auto* depth = static_cast<cGlTexture*>(attachedDepth.texture);
    const bool clearDepth = (flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && depth;
    if (clearDepth) {
        if (!fits(attachedDepth)) return false;
        // Depth alone cannot be written into a packed depth-stencil texture
        // without its stencil, nor the other way round.
        const bool packed = depth->format.internal == GL_DEPTH24_STENCIL8;
        const bool both = (flags & D3DCLEAR_ZBUFFER) && (flags & D3DCLEAR_STENCIL);
        // D24S8 qualifies only when depth and stencil are cleared together. Other depth formats
        // have no stencil, so they need the depth flag, and a stencil flag beside it has nothing
        // to act on.
        if (packed ? !both : !(flags & D3DCLEAR_ZBUFFER)) return false;
    }
    if (!(flags & D3DCLEAR_TARGET) && !clearDepth) return false;

    auto region = [&](const tSurfaceRef& ref, GLenum format, GLenum type, const void* data) {
        auto* t = static_cast<cGlTexture*>(ref.texture);
        // For a cube map the z offset selects the face, and the depth of 1 keeps the clear to that
        // face.
        const GLint layer = t->desc.kind == eTextureKind::Cube ? GLint(ref.face) : 0;
        glClearTexSubImage(t->name, GLint(ref.level), GLint(clearRect.X), GLint(clearRect.Y), layer,
                           GLsizei(clearRect.Width), GLsizei(clearRect.Height), 1, format, type, data);
    };
    if ((flags & D3DCLEAR_TARGET) && anyColour) {
        const float rgba[4] = {float((colour >> 16) & 0xFF) / 255.0f, float((colour >> 8) & 0xFF) / 255.0f,
                               float(colour & 0xFF) / 255.0f, float((colour >> 24) & 0xFF) / 255.0f};
        for (const tSurfaceRef& ref : attachedColour)
            if (ref.texture) region(ref, GL_RGBA, GL_FLOAT, rgba);
    }
    if (clearDepth) {
        if (depth->format.internal == GL_DEPTH24_STENCIL8) {
            // The memory layout GL defines for this type: a float depth, then a word with the
            // stencil in its low 8 bits.
            struct {
                float depth;
                uint32_t stencil;
            } value{z, stencil & 0xFF};
            region(attachedDepth, GL_DEPTH_STENCIL, GL_FLOAT_32_UNSIGNED_INT_24_8_REV, &value);
        } else {
            region(attachedDepth, GL_DEPTH_COMPONENT, GL_FLOAT, &z);
        }
    }
    return true;
}

// Clears the viewport area of the attached surfaces. A partial clear first tries the direct
// texture route. The rest uses glClear, which obeys the scissor test and write masks, so those are
// set up before it and put back afterwards.
void cGlGpu::clear(DWORD flags, D3DCOLOR colour, float z, DWORD stencil)
{
    makeCurrent();
    const bool whole = clearCoversAttachments();
    if (!whole && clearByTexture(flags, colour, z, stencil)) return;
    // D3D clears ignore the write masks and stop at the viewport.
    GLbitfield mask = 0;
    if (whole)
        glDisable(GL_SCISSOR_TEST);
    else
        glEnable(GL_SCISSOR_TEST);
    if (flags & D3DCLEAR_TARGET) {
        // Opened for all four targets, since glClear would leave masked channels untouched.
        for (GLuint i = 0; i < 4; ++i) glColorMaski(i, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(float((colour >> 16) & 0xFF) / 255.0f, float((colour >> 8) & 0xFF) / 255.0f,
                     float(colour & 0xFF) / 255.0f, float((colour >> 24) & 0xFF) / 255.0f);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & D3DCLEAR_ZBUFFER) {
        glDepthMask(GL_TRUE);
        glClearDepth(z);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (flags & D3DCLEAR_STENCIL) {
        glStencilMask(0xFF);
        glClearStencil(GLint(stencil));
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    glClear(mask);
    // Switched off again because glBlitFramebuffer obeys the scissor test and a later blit would
    // be cut to the viewport.
    glDisable(GL_SCISSOR_TEST);
    applyMasks();
    // Restores the depth mask from the recorded state. The stencil mask needs no such step, as
    // 0xFF is the one value it is given here.
    glDepthMask(states[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
}

// Copies a rectangle, scaling when the sizes differ, through two framebuffers of its own so that
// the render targets stay attached to fbo. The source format decides between depth and colour, so
// both surfaces must be of the same kind.
void cGlGpu::blit(const tSurfaceRef& source, const RECT& s, const tSurfaceRef& dest, const RECT& d, bool linear)
{
    makeCurrent();
    auto* src = static_cast<cGlTexture*>(source.texture);
    auto* dst = static_cast<cGlTexture*>(dest.texture);
    bool depth = isDepthFormat(src->desc.format);
    GLenum attachment = depth ? GL_DEPTH_ATTACHMENT : GL_COLOR_ATTACHMENT0;
    auto targetOf = [](cGlTexture* t, UINT face) {
        return t->desc.kind == eTextureKind::Cube ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : GL_TEXTURE_2D;
    };
    glBindFramebuffer(GL_READ_FRAMEBUFFER, readFbo);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, attachment, targetOf(src, source.face), src->name, GLint(source.level));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, blitFbo);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, attachment, targetOf(dst, dest.face), dst->name, GLint(dest.level));
    if (!depth) {
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        GLenum buffer = GL_COLOR_ATTACHMENT0;
        glDrawBuffers(1, &buffer);
        glColorMaski(0, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }
    // Depth may only be copied with GL_NEAREST in GL, so the linear request is ignored there.
    // Right and bottom are exclusive, as in a RECT.
    glBlitFramebuffer(s.left, s.top, s.right, s.bottom, d.left, d.top, d.right, d.bottom,
                      depth ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT, linear && !depth ? GL_LINEAR : GL_NEAREST);
    // Both points are emptied so that a later blit of the other kind does not meet a leftover
    // attachment.
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, attachment, GL_TEXTURE_2D, 0, 0);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, attachment, GL_TEXTURE_2D, 0, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // Draws and clears expect fbo to be the draw framebuffer.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
    applyMasks();
}

tGpuQuery* cGlGpu::createQuery()
{
    makeCurrent();
    auto* q = new cGlQuery;
    glGenQueries(1, &q->name);
    return q;
}

void cGlGpu::destroyQuery(tGpuQuery* query)
{
    makeCurrent();
    auto* q = static_cast<cGlQuery*>(query);
    glDeleteQueries(1, &q->name);
    delete q;
}

// GL allows one active query per target, so each begin needs its endQuery before the next begin.
void cGlGpu::beginQuery(tGpuQuery* query)
{
    makeCurrent();
    glBeginQuery(GL_SAMPLES_PASSED, static_cast<cGlQuery*>(query)->name);
}

void cGlGpu::endQuery(tGpuQuery* query)
{
    makeCurrent();
    (void)query;
    // GL ends whichever query is active on the target, so the argument is not needed.
    glEndQuery(GL_SAMPLES_PASSED);
}

// Asks without blocking: reading the result before it is available would stall until the GPU
// catches up. On false, samples is left unchanged and the caller may ask again.
bool cGlGpu::queryResult(tGpuQuery* query, bool flush, DWORD& samples)
{
    makeCurrent();
    GLuint name = static_cast<cGlQuery*>(query)->name;
    GLuint available = 0;
    glGetQueryObjectuiv(name, GL_QUERY_RESULT_AVAILABLE, &available);
    if (!available && flush) {
        // The commands may still sit in the driver's queue; flushing sends them off, so repeated
        // polling comes to an end.
        glFlush();
        glGetQueryObjectuiv(name, GL_QUERY_RESULT_AVAILABLE, &available);
    }
    if (!available) return false;
    GLuint result = 0;
    glGetQueryObjectuiv(name, GL_QUERY_RESULT, &result);
    samples = result;
    return true;
}

// Reads the back buffer into memory and hands it to the window presenter. With no presenter or no
// back buffer, it only flushes the queued commands.
void cGlGpu::present(HWND window, const tSurfaceRef& backBuffer)
{
    makeCurrent();
    const tWindowPresenter& presenter = windowPresenter();
    auto* t = static_cast<cGlTexture*>(backBuffer.texture);
    if (presenter && t) {
        // The back buffer is stored top row first, as every framebuffer here.
        presentPixels.resize(size_t(t->desc.width) * t->desc.height);
        glActiveTexture(GL_TEXTURE0 + D3DSAMPLER_COUNT);
        glBindTexture(t->target, t->name);
        // This format and type pair yields 0xAARRGGBB in each 32-bit word, so alpha is the top
        // byte that the loop below sets.
        glGetTexImage(t->target, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, presentPixels.data());
        glBindTexture(t->target, 0);
        // A window shows no alpha: the back buffer's fourth channel holds
        // whatever the last draws left there (a target's clear to alpha 0
        // copied onto it), and a presenter blending by it keeps old frames.
        for (uint32_t& p : presentPixels) p |= 0xFF000000u;
        // The pointer refers to a member vector that the next present overwrites, so it is good
        // for this frame alone.
        presenter(window, presentPixels.data(), t->desc.width, t->desc.height);
    } else {
        glFlush();
    }
}

} // namespace

// Makes the back end, or returns null after logging when no usable context can be had. The change
// to the floating-point environment stays in force in either case.
std::unique_ptr<iGpu> createGlGpu()
{
    // As a Direct3D device made without preserving the FPU state does, run the
    // driver (and from here on this thread) with floating-point exceptions
    // masked: Mesa computes with NaNs and infinities on purpose.
    feclearexcept(FE_ALL_EXCEPT);
    fedisableexcept(FE_ALL_EXCEPT);
    auto gpu = std::make_unique<cGlGpu>();
    // After a failed init, the unique_ptr runs the destructor, which releases whatever was
    // created.
    if (!gpu->init()) {
        PLOG_ERR(platform::PLATFORM_LOG_RENDER, "createGlGpu", "no OpenGL 3.3 core context through EGL");
        return nullptr;
    }
    return gpu;
}

} // namespace d3d9
