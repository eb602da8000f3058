// The racing main menu's frame in bare OpenGL 3.3. What the engine's menu
// frame draws, pass by pass, as counted at the driver:
//   - the depth target (RG32F + depth, 1024 x 768): cleared, the scene's
//     objects, about one screen of samples;
//   - the scene (two RGBA8 colour targets + depth): cleared, the scene's
//     objects, textured and lit, colour and glow, about one and a half screens;
//   - the glow's second scene target (RGBA8 + depth): cleared, half a screen;
//   - the two 256 x 256 blur passes of six taps each;
//   - the colour display into the window's buffer: four inputs, graded;
//   - the menu's pages over it: alpha-blended textured quads, half a screen.
// Some 110 draws in all. The peer keeps its geometry in one buffer and its
// state in as few calls as the passes allow, as a hand-written renderer would.
#include "bench/game/menupeer.h"

// Has to come before the GL header, which otherwise declares only the function pointer types and
// not the functions called here.
#define GL_GLEXT_PROTOTYPES 1
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/glcorearb.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace menupeer {
namespace {

constexpr int W = 1024, H = 768, BLUR = 256;

EGLDisplay display = EGL_NO_DISPLAY;
EGLContext context = EGL_NO_CONTEXT;

// The calling thread's EGL binding. open(), draw() and close() each save it first and put it back
// at the end, so a caller with a context of its own finds it current again.
struct tSaved {
    EGLDisplay display;
    EGLContext context;
    EGLSurface draw, read;
};

tSaved save()
{
    return {eglGetCurrentDisplay(), eglGetCurrentContext(), eglGetCurrentSurface(EGL_DRAW),
            eglGetCurrentSurface(EGL_READ)};
}

void restore(const tSaved& s)
{
    // With no context saved there is nothing to go back to, and the current binding is left as it
    // is.
    if (s.context != EGL_NO_CONTEXT) eglMakeCurrent(s.display, s.draw, s.read, s.context);
}

struct tTarget {
    GLuint fbo = 0, colour[2] = {0, 0}, depth = 0;
    int width = 0, height = 0;
};

// The window is an offscreen target too: the context is made current without any surface, so there
// is no default framebuffer to draw into.
tTarget depthTarget, sceneTarget, glowTarget, blurH, blurV, window;
GLuint texture = 0, vao = 0, vbo = 0;
GLuint sceneProgram = 0, depthProgram = 0, blurProgram = 0, displayProgram = 0, pageProgram = 0;

// Quads of the geometry buffer: each draw is one range of it.
struct tRange {
    GLint first;
    GLsizei count;
};
std::vector<tRange> depthDraws, sceneDraws, glowDraws, pageDraws;
// The first six vertices of the buffer, which open() puts there ahead of the quads added by
// addQuads().
tRange fullScreen{0, 6};

GLuint colourTexture(GLenum internal, GLenum format, GLenum type, int w, int h)
{
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(internal), w, h, 0, format, type, nullptr);
    // Only level 0 exists, and the default minifying filter wants mip levels; without this the
    // texture would be incomplete and sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return t;
}

tTarget makeTarget(int w, int h, GLenum internal, GLenum format, GLenum type, int colours, bool depth)
{
    tTarget t;
    t.width = w;
    t.height = h;
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    GLenum buffers[2] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
    for (int i = 0; i < colours; ++i) {
        t.colour[i] = colourTexture(internal, format, type, w, h);
        glFramebufferTexture2D(GL_FRAMEBUFFER, buffers[i], GL_TEXTURE_2D, t.colour[i], 0);
    }
    // The list of draw buffers belongs to the framebuffer, so setting it once is enough. By
    // default only attachment 0 is written, and the scene's glow output would be lost. At most two
    // colours fit the arrays.
    glDrawBuffers(colours, buffers);
    if (depth) {
        glGenTextures(1, &t.depth);
        glBindTexture(GL_TEXTURE_2D, t.depth);
        // The depth texture serves only as an attachment and is never sampled, so it gets no
        // filter settings.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, w, h, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, t.depth, 0);
    }
    return t;
}

GLuint compile(GLenum stage, const char* text)
{
    GLuint s = glCreateShader(stage);
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    // A failed compile is printed and the shader is returned all the same. The program then fails
    // to link, using it raises a GL error, and open() picks that up in its final check.
    if (!ok) {
        char log[1024];
        glGetShaderInfoLog(s, sizeof(log), nullptr, log);
        std::fprintf(stderr, "menu peer: %s\n", log);
    }
    return s;
}

// The z given is in 0 to 1 and is passed on unchanged as depth, while the position stretches it to
// OpenGL's -1 to 1. So z = 0.4 becomes -0.2 in clip space and 0.4 again in the depth buffer.
const char* const VERTEX = R"(#version 330 core
layout(location = 0) in vec3 pos;
layout(location = 1) in vec2 uv;
out vec2 texcoord;
out float depth;
void main()
{
    texcoord = uv;
    depth = pos.z;
    gl_Position = vec4(pos.xy, pos.z * 2.0 - 1.0, 1.0);
}
)";

GLuint program(const char* fragment)
{
    GLuint p = glCreateProgram();
    GLuint v = compile(GL_VERTEX_SHADER, VERTEX), f = compile(GL_FRAGMENT_SHADER, fragment);
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // Attached shaders are only marked for deletion here and live on as long as the program does.
    glDeleteShader(v);
    glDeleteShader(f);
    // glUniform1i() writes to the program in use, so this has to come before the sampler loop. The
    // values stay with the program, and frame() does not set them again.
    glUseProgram(p);
    // Samplers 0-3 in order.
    const char* names[4] = {"tex0", "tex1", "tex2", "tex3"};
    // Names that the shader lacks give location -1 and are passed over, so one loop serves shaders
    // with one to four samplers.
    for (int i = 0; i < 4; ++i)
        if (GLint at = glGetUniformLocation(p, names[i]); at >= 0) glUniform1i(at, i);
    return p;
}

// Used for two targets. The scene target takes both outputs; the glow target has one attachment,
// so there the second output is discarded.
const char* const SCENE = R"(#version 330 core
in vec2 texcoord;
in float depth;
uniform sampler2D tex0;
layout(location = 0) out vec4 colour;
layout(location = 1) out vec4 glow;
void main()
{
    vec4 c = texture(tex0, texcoord) * vec4(0.8, 0.78, 0.75, 1.0);
    float light = clamp(dot(normalize(vec3(texcoord, 1.0)), vec3(0.3, 0.8, -0.5)), 0.0, 1.0) * 0.6 + 0.45;
    colour = vec4(c.rgb * light, 1.0);
    glow = vec4(c.rgb * 0.1, c.a);
}
)";

// Depth and its square, which the two channels of the RG32F target hold: 0.4 is stored as 0.4 and
// 0.16.
const char* const DEPTH = R"(#version 330 core
in vec2 texcoord;
in float depth;
layout(location = 0) out vec4 colour;
void main() { colour = vec4(depth, depth * depth, 0.0, 1.0); }
)";

// The taps lie at -2.5 to 2.5 steps, symmetric about the pixel, and the weights add up to 1, so
// the blur does not change the overall brightness.
const char* const BLUR_PASS = R"(#version 330 core
in vec2 texcoord;
uniform sampler2D tex0;
uniform vec2 step;
out vec4 colour;
void main()
{
    const float w[6] = float[6](0.05, 0.1, 0.35, 0.35, 0.1, 0.05);
    vec4 c = vec4(0.0);
    for (int i = 0; i < 6; ++i) c += texture(tex0, texcoord + step * (float(i) - 2.5)) * w[i];
    colour = c;
}
)";

const char* const DISPLAY = R"(#version 330 core
in vec2 texcoord;
uniform sampler2D tex0;
uniform sampler2D tex1;
uniform sampler2D tex2;
uniform sampler2D tex3;
out vec4 colour;
void main()
{
    vec3 scene = texture(tex0, texcoord).rgb;
    vec3 glow = texture(tex1, texcoord).rgb + texture(tex2, texcoord).rgb;
    float mask = texture(tex3, texcoord).r;
    vec3 c = scene + glow * (0.6 + 0.4 * mask);
    c = mix(vec3(dot(c, vec3(0.3, 0.59, 0.11))), c, 1.1) * 1.02;
    colour = vec4(c, 1.0);
}
)";

const char* const PAGE = R"(#version 330 core
in vec2 texcoord;
uniform sampler2D tex0;
out vec4 colour;
void main() { colour = texture(tex0, texcoord) * vec4(1.0, 1.0, 1.0, 0.8); }
)";

// Quads covering `share` of the screen in `count` draws, at depth z.
void addQuads(std::vector<float>& data, std::vector<tRange>& draws, int count, float share, float z)
{
    // The screen is 2 x 2 in clip space, so each quad needs an area of 4 * share / count. Thirty
    // quads for one screen get a side of about 0.365. The share is the sum of the quads' areas;
    // overlaps are not taken off.
    const float side = 2.0f * std::sqrt(share / float(count));
    for (int i = 0; i < count; ++i) {
        // The fractional steps scatter the quads in a fixed pattern, the same in each run. Scaling
        // by 2 - side keeps the far edge on the screen.
        const float x = -1.0f + std::fmod(float(i) * 0.618f, 1.0f) * (2.0f - side);
        const float y = -1.0f + std::fmod(float(i) * 0.382f + 0.1f, 1.0f) * (2.0f - side);
        const float q[6][5] = {{x, y, z, 0, 0}, {x + side, y, z, 1, 0},        {x + side, y + side, z, 1, 1},
                               {x, y, z, 0, 0}, {x + side, y + side, z, 1, 1}, {x, y + side, z, 0, 1}};
        // Five floats make a vertex, so the size before the insertion gives the first one's index.
        // With the 30 floats of the full-screen quad in front, the first range starts at vertex 6.
        draws.push_back({GLint(data.size() / 5), 6});
        for (auto& v : q) data.insert(data.end(), v, v + 5);
    }
}

void bindTarget(const tTarget& t)
{
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glViewport(0, 0, t.width, t.height);
}

void drawRanges(const std::vector<tRange>& draws)
{
    // One call per range, though ranges of a list lie side by side, so that the number of draws
    // stays the one chosen in open().
    for (const tRange& r : draws) glDrawArrays(GL_TRIANGLES, r.first, r.count);
}

// Units not named are bound to 0. This also takes a target's texture off its unit before that
// target is drawn into again.
void bindTextures(GLuint a, GLuint b = 0, GLuint c = 0, GLuint d = 0)
{
    const GLuint all[4] = {a, b, c, d};
    for (int i = 0; i < 4; ++i) {
        glActiveTexture(GLenum(GL_TEXTURE0 + i));
        glBindTexture(GL_TEXTURE_2D, all[i]);
    }
}

void frame()
{
    // The end of the last frame leaves depth testing and depth writes off and blending on. The
    // depth mask matters before the first clear, as glClear() obeys it and would leave the old
    // depths in place.
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);

    bindTarget(depthTarget);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glUseProgram(depthProgram);
    drawRanges(depthDraws);

    bindTarget(sceneTarget);
    glClearColor(0.1f, 0.1f, 0.12f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glUseProgram(sceneProgram);
    bindTextures(texture);
    drawRanges(sceneDraws);

    bindTarget(glowTarget);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The scene's program and texture are still bound and are meant to be used here as well.
    drawRanges(glowDraws);

    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glUseProgram(blurProgram);
    const GLint step = glGetUniformLocation(blurProgram, "step");
    bindTarget(blurH);
    bindTextures(glowTarget.colour[0]);
    // The step is one texel of the blur target along one axis: sideways here, downwards in the
    // second pass, which reads the result of the first.
    glUniform2f(step, 1.0f / BLUR, 0.0f);
    glDrawArrays(GL_TRIANGLES, fullScreen.first, fullScreen.count);
    bindTarget(blurV);
    bindTextures(blurH.colour[0]);
    glUniform2f(step, 0.0f, 1.0f / BLUR);
    glDrawArrays(GL_TRIANGLES, fullScreen.first, fullScreen.count);

    bindTarget(window);
    // Clears with the colour set for the glow target, as none has been set since.
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(displayProgram);
    bindTextures(sceneTarget.colour[0], sceneTarget.colour[1], blurV.colour[0], depthTarget.colour[0]);
    glDrawArrays(GL_TRIANGLES, fullScreen.first, fullScreen.count);

    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(pageProgram);
    bindTextures(texture);
    drawRanges(pageDraws);
    // Hands the frame's commands to the driver without waiting for them; draw() waits once, after
    // its last frame.
    glFlush();
}

} // namespace

bool open()
{
    const tSaved saved = save();
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    display = getPlatformDisplay ? getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr)
                                 : EGL_NO_DISPLAY;
    // EGL binds OpenGL ES by default, so desktop OpenGL has to be chosen before the context is
    // created.
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr) || !eglBindAPI(EGL_OPENGL_API)) {
        restore(saved);
        return false;
    }
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint n = 0;
    eglChooseConfig(display, configAttributes, &config, 1, &n);
    const EGLint contextAttributes[] = {
        EGL_CONTEXT_MAJOR_VERSION,           3,       EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
        EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    // Where no config was found, the context is asked for without one. That suits its use here, as
    // it is never bound to a surface.
    context = eglCreateContext(display, n > 0 ? config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT || !eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        restore(saved);
        return false;
    }

    depthTarget = makeTarget(W, H, GL_RG32F, GL_RG, GL_FLOAT, 1, true);
    sceneTarget = makeTarget(W, H, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 2, true);
    glowTarget = makeTarget(W, H, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 1, true);
    blurH = makeTarget(BLUR, BLUR, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 1, false);
    blurV = makeTarget(BLUR, BLUR, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 1, false);
    window = makeTarget(W, H, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 1, false);

    // A 256 x 256 texture with its mip levels, as the scene's and pages' are.
    std::vector<unsigned char> pixels(256 * 256 * 4);
    // Bits 24 to 31 of each product give a repeatable noise, alpha included: the first bytes are
    // 0, 158 and 60.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>((i * 2654435761u) >> 24);
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 256, 256, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

    // Two triangles over the whole screen, x, y, z, u, v per vertex. They have to stay first, as
    // fullScreen names vertices 0 to 5.
    std::vector<float> data = {-1, -1, 0.5f, 0, 0, 1, -1, 0.5f, 1, 0, 1,  1, 0.5f, 1, 1,
                               -1, -1, 0.5f, 0, 0, 1, 1,  0.5f, 1, 1, -1, 1, 0.5f, 0, 1};
    // 30 + 35 + 15 + 25 quads and three full-screen passes make 108 draws a frame.
    addQuads(data, depthDraws, 30, 1.0f, 0.4f);
    addQuads(data, sceneDraws, 35, 1.5f, 0.4f);
    addQuads(data, glowDraws, 15, 0.5f, 0.4f);
    addQuads(data, pageDraws, 25, 0.5f, 0.0f);
    glGenVertexArrays(1, &vao);
    // The core profile draws nothing without a vertex array. It stays bound in this private
    // context, so frame() never has to bind it.
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 5 * sizeof(float), nullptr);
    // The texture coordinates start 12 bytes into a vertex of 20. The pointers refer to the buffer
    // bound at this moment, so it has to be bound first.
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 5 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);

    sceneProgram = program(SCENE);
    depthProgram = program(DEPTH);
    blurProgram = program(BLUR_PASS);
    displayProgram = program(DISPLAY);
    pageProgram = program(PAGE);
    const bool ok = glGetError() == GL_NO_ERROR;
    // Waits until uploads and mip levels are done, so that they do not run into the first draw().
    glFinish();
    restore(saved);
    return ok;
}

// Needs an open() that returned true. The glFinish() holds the caller until the last frame is
// complete, so time measured around the call includes the drawing and not just its submission.
void draw(int frames)
{
    const tSaved saved = save();
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context);
    for (int i = 0; i < frames; ++i) frame();
    glFinish();
    restore(saved);
}

void close()
{
    // Makes a second call, or one after an open() that got no context, do nothing.
    if (context == EGL_NO_CONTEXT) return;
    const tSaved saved = save();
    // A context that is still current is destroyed only once it is released, so it is unbound
    // first.
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display, context);
    context = EGL_NO_CONTEXT;
    restore(saved);
}

} // namespace menupeer
