/*
 * Draws the engine's 2D output with OpenGL 3.3 through an SDL context. Init loads the entry
 * points, builds one shader program and vertex layout, and sizes an off-screen framebuffer to the
 * window's drawable. Each frame then runs BeginFrame, Clear and the Submit calls, then Present,
 * which blits that framebuffer to the window. Triangles collect in a batch while they share a
 * texture, and Flush, called before every state change, draws it so order is kept. Images become
 * one premultiplied texture per cell and loop, made and deleted only on Init's thread; other
 * threads queue that work under pendingLock_ for the next BeginFrame.
 */
#include "engine/platform/gl/RenderSystemGL.h"

#include "engine/core/Log.h"
#include "engine/core/Strings.h"
#include "engine/platform/AppWindow.h"

#include <SDL2/SDL.h>
#define GL_GLEXT_PROTOTYPES 0
#include <GL/glcorearb.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

namespace LLF {

namespace {

// The OpenGL entry points the back-end uses, looked up through SDL.
#define LLF_GL_FUNCTIONS(X)                                                                                  \
    X(PFNGLGETSTRINGPROC, GetString)                                                                         \
    X(PFNGLGETINTEGERVPROC, GetIntegerv)                                                                     \
    X(PFNGLGETERRORPROC, GetError)                                                                           \
    X(PFNGLVIEWPORTPROC, Viewport)                                                                           \
    X(PFNGLSCISSORPROC, Scissor)                                                                             \
    X(PFNGLENABLEPROC, Enable)                                                                               \
    X(PFNGLDISABLEPROC, Disable)                                                                             \
    X(PFNGLBLENDFUNCPROC, BlendFunc)                                                                         \
    X(PFNGLCLEARCOLORPROC, ClearColor)                                                                       \
    X(PFNGLCLEARPROC, Clear)                                                                                 \
    X(PFNGLGENTEXTURESPROC, GenTextures)                                                                     \
    X(PFNGLDELETETEXTURESPROC, DeleteTextures)                                                               \
    X(PFNGLBINDTEXTUREPROC, BindTexture)                                                                     \
    X(PFNGLTEXIMAGE2DPROC, TexImage2D)                                                                       \
    X(PFNGLTEXPARAMETERIPROC, TexParameteri)                                                                 \
    X(PFNGLPIXELSTOREIPROC, PixelStorei)                                                                     \
    X(PFNGLREADPIXELSPROC, ReadPixels)                                                                       \
    X(PFNGLDRAWARRAYSPROC, DrawArrays)                                                                       \
    X(PFNGLGENBUFFERSPROC, GenBuffers)                                                                       \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                                                                 \
    X(PFNGLBINDBUFFERPROC, BindBuffer)                                                                       \
    X(PFNGLBUFFERDATAPROC, BufferData)                                                                       \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                                                             \
    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)                                                       \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                                                             \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)                                             \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)                                                     \
    X(PFNGLCREATESHADERPROC, CreateShader)                                                                   \
    X(PFNGLSHADERSOURCEPROC, ShaderSource)                                                                   \
    X(PFNGLCOMPILESHADERPROC, CompileShader)                                                                 \
    X(PFNGLGETSHADERIVPROC, GetShaderiv)                                                                     \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                                                           \
    X(PFNGLDELETESHADERPROC, DeleteShader)                                                                   \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram)                                                                 \
    X(PFNGLATTACHSHADERPROC, AttachShader)                                                                   \
    X(PFNGLBINDATTRIBLOCATIONPROC, BindAttribLocation)                                                       \
    X(PFNGLLINKPROGRAMPROC, LinkProgram)                                                                     \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                                                                   \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                                                                 \
    X(PFNGLUSEPROGRAMPROC, UseProgram)                                                                       \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)                                                       \
    X(PFNGLUNIFORM1IPROC, Uniform1i)                                                                         \
    X(PFNGLUNIFORM2FPROC, Uniform2f)                                                                         \
    X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                                                             \
    X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)                                                       \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                                                             \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)                                                   \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)                                               \
    X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer)

// One pointer per entry in LLF_GL_FUNCTIONS, null until Load looks each one up through SDL as "gl"
// plus its name (GetString becomes glGetString).
struct GLFunctions {
#define LLF_GL_MEMBER(type, name) type name = nullptr;
    LLF_GL_FUNCTIONS(LLF_GL_MEMBER)
#undef LLF_GL_MEMBER
    bool Load() {
        // Every entry is looked up even after one is missing; ok only tells whether all of them
        // were found, and Init gives up when it is false.
        bool ok = true;
#define LLF_GL_LOAD(type, name)                                                                              \
    name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name));                                        \
    ok = ok && name != nullptr;
        LLF_GL_FUNCTIONS(LLF_GL_LOAD)
#undef LLF_GL_LOAD
        return ok;
    }
};

// Vertex positions are target pixels with y running downward and are mapped to clip space: with an
// 800x600 target, pixel (400, 150) lands at (0, 0.5). The vertex colour leaves premultiplied by
// its own alpha.
const char* kVertexShader = R"(#version 330 core
in vec2 aPos;
in vec2 aUV;
in vec4 aColour;
uniform vec2 uTarget;
out vec2 vUV;
out vec4 vColour;
void main() {
    gl_Position = vec4(aPos.x / uTarget.x * 2.0 - 1.0, 1.0 - aPos.y / uTarget.y * 2.0, 0.0, 1.0);
    vUV = aUV;
    vColour = vec4(aColour.rgb * aColour.a, aColour.a);
}
)";

// The texture (premultiplied by Upload) and the vertex colour are both premultiplied, so their
// product suits the GL_ONE, GL_ONE_MINUS_SRC_ALPHA blending set in Init. With uTextured 0 the
// plain colour is drawn.
const char* kFragmentShader = R"(#version 330 core
in vec2 vUV;
in vec4 vColour;
uniform sampler2D uTexture;
uniform int uTextured;
out vec4 fragColour;
void main() {
    fragColour = uTextured != 0 ? texture(uTexture, vUV) * vColour : vColour;
}
)";

// 20 bytes: position at offset 0, texture coordinates at 8 and the colour bytes at 16. These are
// the offsets Init passes to VertexAttribPointer, so reordering the fields breaks the layout.
struct GLVertex {
    float x, y, u, v;
    uint8_t r, g, b, a;
};

// The GL back-end's copy of an image: one texture per frame.
class GLImageData : public ImageRenderData {
public:
    std::vector<GLuint> textures; // loop-major: index = loop * cells + cell
    // The layout the textures were made for. Upload regenerates them when the count or the cell
    // size changes, and SubmitTriangles uses these values to pick a frame and rescale coordinates.
    unsigned cells = 1, loops = 1, cellWidth = 0, cellHeight = 0;
};

} // namespace

struct RenderSystemGL::Impl {
    GLFunctions gl;
    SDL_GLContext context = nullptr;
    GLuint program = 0, vao = 0, vbo = 0, fbo = 0, fboTexture = 0;
    GLint uTarget = -1, uTexture = -1, uTextured = -1;
    // Vertices not yet drawn; all of them use batchTexture when batchTextured is set, and no
    // texture otherwise.
    std::vector<GLVertex> batch;
    GLuint batchTexture = 0;
    bool batchTextured = false;
    // Every GLImageData that Upload created and ReleaseImage has not yet removed, guarded by
    // pendingLock_, so that Shutdown can delete their textures.
    std::unordered_set<GLImageData*> live;
    // Stays 60 when SDL reports no refresh rate for display 0; under vsync, Present paces frames
    // to it.
    int refreshRate = 60;
    bool targetReady = false; // the off-screen target has storage of the target's size
};

// Lower-cases the renderer name and looks for a known CPU rasteriser anywhere in it, so "LLVMPIPE"
// and "Software Rasterizer" both count; an empty name gives false.
bool IsSoftwareRasteriser(std::string_view rendererName) {
    std::string name(rendererName);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    for (const char* cpu : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
        if (name.find(cpu) != std::string::npos)
            return true;
    return false;
}

// Makes a throwaway context on the window only to read GL_RENDERER, then deletes it. An empty
// result means the window takes no OpenGL context, the context could not be made, or no name came
// back.
std::string RenderSystemGL::QueryRendererName() {
    AppWindow& window = AppWindow::GetInstance();
    if (!window.SupportsOpenGL())
        return {};
    SDL_GLContext context = SDL_GL_CreateContext(static_cast<SDL_Window*>(window.GetNativeHandle()));
    if (!context)
        return {};
    std::string name;
    auto getString = reinterpret_cast<PFNGLGETSTRINGPROC>(SDL_GL_GetProcAddress("glGetString"));
    if (const GLubyte* text = getString ? getString(GL_RENDERER) : nullptr)
        name = reinterpret_cast<const char*>(text);
    SDL_GL_DeleteContext(context);
    return name;
}

RenderSystemGL::RenderSystemGL() : impl_(std::make_unique<Impl>()) {}
RenderSystemGL::~RenderSystemGL() = default;

namespace {
// Returns the compiled shader, or 0 with the driver's log in error. The zeroed 1024-byte buffer
// keeps that log to at most 1023 characters. A shader that fails to compile is deleted here.
GLuint Compile(GLFunctions& gl, GLenum type, const char* src, std::string& error) {
    GLuint s = gl.CreateShader(type);
    gl.ShaderSource(s, 1, &src, nullptr);
    gl.CompileShader(s);
    GLint ok = 0;
    gl.GetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        gl.GetShaderInfoLog(s, sizeof log, nullptr, log);
        error = log;
        gl.DeleteShader(s);
        return 0;
    }
    return s;
}
} // namespace

bool RenderSystemGL::Init(const RenderSettings& settings) {
    Log& log = Log::GetInstance();
    settings_ = settings;
    log.PrintLine(u"Initializing RenderSystemHardware...");
    AppWindow& window = AppWindow::GetInstance();
    // Every failure logs the reason and the render dump, deletes the context if one was made, and
    // returns false with initialised_ still unset.
    auto fail = [&](const std::string& why) {
        log.PrintLine(u"Initialization of hardware render system failed - \r\n" + FromUtf8(why) +
                      u"\r\nRender information:\r\n" + Dump());
        log.PrintStars();
        if (impl_->context) {
            SDL_GL_DeleteContext(impl_->context);
            impl_->context = nullptr;
        }
        return false;
    };
    if (!window.SupportsOpenGL())
        return fail("The window can't take an OpenGL context.");
    auto* sdlWindow = static_cast<SDL_Window*>(window.GetNativeHandle());
    impl_->context = SDL_GL_CreateContext(sdlWindow);
    if (!impl_->context)
        return fail(std::string("Can't create an OpenGL 3.3 context: ") + SDL_GetError());
    GLFunctions& gl = impl_->gl;
    if (!gl.Load())
        return fail("Some OpenGL functions are missing.");
    log.Print("OpenGL driver: %s", reinterpret_cast<const char*>(gl.GetString(GL_RENDERER)));
    log.Print("Version: %s", reinterpret_cast<const char*>(gl.GetString(GL_VERSION)));

    std::string error;
    GLuint vs = Compile(gl, GL_VERTEX_SHADER, kVertexShader, error);
    // The fragment shader is tried only when the vertex shader compiled, so error holds the log of
    // the first one that failed.
    GLuint fs = vs ? Compile(gl, GL_FRAGMENT_SHADER, kFragmentShader, error) : 0;
    if (!vs || !fs)
        return fail("Shader compilation failed: " + error);
    impl_->program = gl.CreateProgram();
    gl.AttachShader(impl_->program, vs);
    gl.AttachShader(impl_->program, fs);
    // Locations are bound before linking, which is when they take effect. They match the attribute
    // indices 0, 1 and 2 given to VertexAttribPointer below.
    gl.BindAttribLocation(impl_->program, 0, "aPos");
    gl.BindAttribLocation(impl_->program, 1, "aUV");
    gl.BindAttribLocation(impl_->program, 2, "aColour");
    gl.LinkProgram(impl_->program);
    // Deleting after the link only marks the shaders; they stay attached to the program until the
    // program is deleted.
    gl.DeleteShader(vs);
    gl.DeleteShader(fs);
    GLint linked = 0;
    gl.GetProgramiv(impl_->program, GL_LINK_STATUS, &linked);
    if (!linked)
        return fail("Shader program link failed.");
    impl_->uTarget = gl.GetUniformLocation(impl_->program, "uTarget");
    impl_->uTexture = gl.GetUniformLocation(impl_->program, "uTexture");
    impl_->uTextured = gl.GetUniformLocation(impl_->program, "uTextured");

    // The vertex array records the attribute layout and the buffer bound at each
    // VertexAttribPointer call. BeginFrame binds both again, and Flush and SubmitLines refill this
    // one buffer.
    gl.GenVertexArrays(1, &impl_->vao);
    gl.BindVertexArray(impl_->vao);
    gl.GenBuffers(1, &impl_->vbo);
    gl.BindBuffer(GL_ARRAY_BUFFER, impl_->vbo);
    gl.EnableVertexAttribArray(0);
    gl.EnableVertexAttribArray(1);
    gl.EnableVertexAttribArray(2);
    gl.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(GLVertex), reinterpret_cast<void*>(0));
    gl.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(GLVertex), reinterpret_cast<void*>(8));
    // Colour bytes are normalised, so 255 reaches the shader as 1.0.
    gl.VertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(GLVertex), reinterpret_cast<void*>(16));

    const Application* app = GetApplication();
    // The window settings come from the application when there is one, and otherwise from the
    // window's own data.
    WindowSettings ws = app ? app->GetWindowSettings() : window.GetWindowData().settings;
    ResetState(ws.width, ws.height);
    gl.GenTextures(1, &impl_->fboTexture);
    gl.GenFramebuffers(1, &impl_->fbo);
    // The program must be in use before SizeTarget, because the uTarget uniform it sets applies to
    // the current program. The sampler uTexture reads unit 0, the only unit ever bound.
    gl.UseProgram(impl_->program);
    gl.Uniform1i(impl_->uTexture, 0);
    gl.Enable(GL_BLEND);
    // Premultiplied blending: half-transparent red (128, 0, 0, alpha 128) over white gives red 128
    // + 255 × 127/255 = 255 and green 0 + 127 = 127.
    gl.BlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Runs while initialised_ is still false, so the Flush inside it does nothing.
    if (!SizeTarget())
        return fail("The off-screen frame buffer is incomplete.");
    const int w = GetTargetWidth(), h = GetTargetHeight();
    SDL_GL_SetSwapInterval(settings.vsync ? 1 : 0);
    SDL_DisplayMode mode{};
    if (SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0)
        impl_->refreshRate = mode.refresh_rate;
    // From here on, UpdateImage and ReleaseImage treat this thread as the context's owner.
    // initialised_ is set under pendingLock_ because other threads read it under that lock.
    mainThread_ = std::this_thread::get_id();
    {
        MutexLock guard(pendingLock_);
        initialised_ = true;
    }
    // ApplyClip returns early until initialised_ is set, so the scissor rectangle is first set
    // only now.
    ApplyClip();
    if (!settings.windowed)
        window.SetFullscreen(true);
    log.Print("Video mode: %u x %u x 32. Format: %d", unsigned(w), unsigned(h), 0);
    GLint maxTex = 0;
    gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTex);
    log.Print(
        "Render system caps: Max texture size %d x %d. Max aspect ratio: %d. Rect textures supported - yes",
        maxTex, maxTex, 65536);
    log.PrintLine(u"RenderSystemHardware initialized successfully.");
    return true;
}

// Does nothing unless Init succeeded. Live images keep their GLImageData but lose their textures,
// so a later ReleaseImage only frees the structure. Queued uploads are dropped with their images'
// queued flags cleared, and the remaining GL objects and the context go last.
void RenderSystemGL::Shutdown() {
    if (!initialised_)
        return;
    GLFunctions& gl = impl_->gl;
    {
        MutexLock guard(pendingLock_);
        for (GLImageData* d : impl_->live) {
            gl.DeleteTextures(GLsizei(d->textures.size()), d->textures.data());
            d->textures.clear();
        }
        impl_->live.clear();
        DeletePendingTextures();
        for (Image* image : pendingUploads_)
            image->SetUploadQueued(false);
        pendingUploads_.clear();
        initialised_ = false;
    }
    gl.DeleteFramebuffers(1, &impl_->fbo);
    gl.DeleteTextures(1, &impl_->fboTexture);
    impl_->targetReady = false;
    gl.DeleteBuffers(1, &impl_->vbo);
    gl.DeleteVertexArrays(1, &impl_->vao);
    gl.DeleteProgram(impl_->program);
    SDL_GL_DeleteContext(impl_->context);
    impl_->context = nullptr;
    Log::GetInstance().PrintLine(u"RenderSystemHardware shut down successfully.");
}

bool RenderSystemGL::SetFullscreenOutput(bool fullscreen) {
    return AppWindow::GetInstance().SetFullscreen(fullscreen);
}

void RenderSystemGL::Resize(int, int) {
    // The next BeginFrame follows the window's drawable size.
}

// Makes the off-screen target match the window's drawable, using the game size while the drawable
// has no area, and does nothing when the size already matches. A 1600x1200 drawable gives a
// 1600x1200 target whatever the game size. The pending batch is drawn first because it belongs to
// the old storage; false means the framebuffer is incomplete.
bool RenderSystemGL::SizeTarget() {
    GLFunctions& gl = impl_->gl;
    int dw = 0, dh = 0;
    AppWindow::GetInstance().GetDrawableSize(dw, dh);
    if (dw <= 0 || dh <= 0)
        dw = GetGameWidth(), dh = GetGameHeight();
    if (impl_->targetReady && dw == GetTargetWidth() && dh == GetTargetHeight())
        return true;
    Flush();
    // The target is the drawable's own size: the game is drawn into it at the output scale.
    gl.BindTexture(GL_TEXTURE_2D, impl_->fboTexture);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, dw, dh, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    impl_->batchTexture = 0;
    gl.BindFramebuffer(GL_FRAMEBUFFER, impl_->fbo);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, impl_->fboTexture, 0);
    if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        return false;
    gl.Uniform2f(impl_->uTarget, float(dw), float(dh));
    gl.Viewport(0, 0, dw, dh);
    // The bars around the game are never drawn: black once.
    gl.Disable(GL_SCISSOR_TEST);
    gl.ClearColor(0, 0, 0, 1);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    // Clear obeys the scissor, so it is off for the full clear above and back on for drawing; the
    // scissor rectangle itself is left to the next ApplyClip.
    gl.Enable(GL_SCISSOR_TEST);
    impl_->targetReady = true;
    // Records the size that GetTargetWidth and GetTargetHeight report to ApplyClip, ReadPixels and
    // Present.
    SetTargetSize(dw, dh);
    return true;
}

// Only formats 0 (alpha taken as 255) and 1 are accepted. The rectangle is not used: every frame
// of the image is sent. Off the main thread the image is only queued and true is returned;
// queueing it again before the next frame still gives one upload, made from its pixels at that
// time.
bool RenderSystemGL::UpdateImage(Image& image, const Rect*) {
    if (image.GetFormat() != 0 && image.GetFormat() != 1) {
        Log::GetInstance().PrintLine(u"Image format is not supported. Image src: " + image.Dump());
        return false;
    }
    if (std::this_thread::get_id() != mainThread_) {
        // Textures are made on the main thread only: this one is uploaded at the next frame.
        MutexLock guard(pendingLock_);
        if (!initialised_)
            return false;
        pendingUploads_.insert(&image);
        image.SetUploadQueued(true);
        return true;
    }
    if (!initialised_)
        return false;
    return Upload(image);
}

// Runs on the main thread only. The pending batch is drawn first because a texture it uses may be
// respecified below. The image's own mutex is held while its rows are read, and render data from
// another back-end makes the call fail.
bool RenderSystemGL::Upload(Image& image) {
    GLFunctions& gl = impl_->gl;
    Flush();
    CanvasLock guard(image.GetMutex());
    auto* data = dynamic_cast<GLImageData*>(image.GetRenderData());
    if (!data) {
        if (image.GetRenderData())
            return false;
        data = new GLImageData;
        image.SetRenderData(data);
        MutexLock liveGuard(pendingLock_);
        impl_->live.insert(data);
    }
    // Zero cells or loops count as one. A width or height that does not divide evenly is only
    // logged; the cell size still comes from the image.
    const unsigned cells = std::max(1u, image.GetCells()), loops = std::max(1u, image.GetLoops());
    const unsigned cw = image.GetCellWidth(), ch = image.GetCellHeight();
    if (image.GetWidth() % cells != 0)
        Log::GetInstance().PrintLine(u"Image: " + image.Dump() +
                                     u" probably has invalid dimension( width ) for this set of loops and "
                                     u"cells. Check the image size.");
    if (image.GetHeight() % loops != 0)
        Log::GetInstance().PrintLine(u"Image: " + image.Dump() +
                                     u" probably has invalid dimension( height ) for this set of loops and "
                                     u"cells. Check the image size.");
    // Texture names are kept, with their contents replaced, when the layout is unchanged;
    // otherwise all of them are deleted and made again.
    if (data->textures.size() != size_t(cells) * loops || data->cellWidth != cw || data->cellHeight != ch) {
        gl.DeleteTextures(GLsizei(data->textures.size()), data->textures.data());
        data->textures.assign(size_t(cells) * loops, 0);
        gl.GenTextures(GLsizei(data->textures.size()), data->textures.data());
    }
    data->cells = cells;
    data->loops = loops;
    data->cellWidth = cw;
    data->cellHeight = ch;
    const bool alpha = image.GetFormat() == 1;
    const GLint filter = settings_.filtering ? GL_LINEAR : GL_NEAREST;
    std::vector<uint8_t> buf(size_t(cw) * ch * 4);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    for (unsigned l = 0; l < loops; ++l) {
        for (unsigned c = 0; c < cells; ++c) {
            // Top row first: texture row 0 is the frame's top, matching the texture coordinates.
            for (unsigned y = 0; y < ch; ++y) {
                const uint8_t* src = image.GetRow(l * ch + y) + size_t(c) * cw * 4;
                uint8_t* dst = buf.data() + size_t(y) * cw * 4;
                for (unsigned x = 0; x < cw; ++x, src += 4, dst += 4) {
                    // Colours are premultiplied with rounding, and format 0 counts as opaque. For
                    // example, red 200 at alpha 128 gives (200 × 128 + 127) / 255 = 100, while at
                    // alpha 255 every channel comes out unchanged.
                    const unsigned a = alpha ? src[3] : 255;
                    dst[0] = uint8_t((src[0] * a + 127) / 255);
                    dst[1] = uint8_t((src[1] * a + 127) / 255);
                    dst[2] = uint8_t((src[2] * a + 127) / 255);
                    dst[3] = uint8_t(a);
                }
            }
            // Loop-major index: with 4 cells, loop 1 cell 2 is texture 6.
            gl.BindTexture(GL_TEXTURE_2D, data->textures[size_t(l) * cells + c]);
            gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(cw), GLsizei(ch), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                          buf.data());
            gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
            gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
            // Clamping keeps linear filtering from sampling the opposite edge of the frame.
            gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        }
    }
    impl_->batchTexture = 0;
    return true;
}

// Can run on any thread. Under the lock, the image's queued upload is dropped, its GL data
// detached and removed from the live set. Off the main thread, while initialised, its texture
// names wait in pendingDeletes_ for the next BeginFrame. On the main thread the batch is drawn
// first, since it may still use these textures, and then they are deleted. The GLImageData is
// freed either way; render data of another type is left untouched.
void RenderSystemGL::ReleaseImage(Image& image) {
    const bool onMainThread = std::this_thread::get_id() == mainThread_;
    GLImageData* data = nullptr;
    {
        MutexLock guard(pendingLock_);
        if (pendingUploads_.erase(&image) != 0)
            image.SetUploadQueued(false);
        data = dynamic_cast<GLImageData*>(image.GetRenderData());
        if (!data)
            return;
        image.SetRenderData(nullptr);
        impl_->live.erase(data);
        // Textures belong to the main thread's context: another thread leaves them for the next frame.
        if (!onMainThread && initialised_)
            pendingDeletes_.insert(pendingDeletes_.end(), data->textures.begin(), data->textures.end());
    }
    ForgetImage(image);
    if (onMainThread) {
        if (initialised_) {
            Flush();
            impl_->gl.DeleteTextures(GLsizei(data->textures.size()), data->textures.data());
        }
    }
    delete data;
}

// Both callers hold pendingLock_, which guards pendingDeletes_.
void RenderSystemGL::DeletePendingTextures() {
    if (pendingDeletes_.empty())
        return;
    impl_->gl.DeleteTextures(GLsizei(pendingDeletes_.size()), pendingDeletes_.data());
    pendingDeletes_.clear();
}

// Returns false before Init succeeds or when the target cannot be sized. Queued deletions run
// before queued uploads, and then all drawing state is set again: program, target, viewport,
// vertex array, buffer, scissor and blend function.
bool RenderSystemGL::BeginFrame() {
    if (!initialised_)
        return false;
    {
        // Held through the uploads: an image released meanwhile on another thread waits here.
        MutexLock guard(pendingLock_);
        DeletePendingTextures();
        for (Image* image : pendingUploads_) {
            Upload(*image);
            image->SetUploadQueued(false);
        }
        pendingUploads_.clear();
    }
    impl_->gl.UseProgram(impl_->program);
    if (!SizeTarget())
        return false;
    impl_->gl.BindFramebuffer(GL_FRAMEBUFFER, impl_->fbo);
    impl_->gl.Viewport(0, 0, GetTargetWidth(), GetTargetHeight());
    impl_->gl.BindVertexArray(impl_->vao);
    impl_->gl.BindBuffer(GL_ARRAY_BUFFER, impl_->vbo);
    ApplyClip();
    SetBlendMode(GetBlendMode());
    return true;
}

// Only the colour is cleared, always opaque. With the scissor on, only the current clip rectangle
// is filled. The third argument is not used.
void RenderSystemGL::Clear(Color colour, bool clearTarget, bool) {
    if (!initialised_ || !clearTarget)
        return;
    Flush();
    impl_->gl.ClearColor(colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f, 1.0f);
    impl_->gl.Clear(GL_COLOR_BUFFER_BIT);
}

// Only Normal and Additive are accepted; any other mode is ignored and not recorded. Additive adds
// the premultiplied source onto the target. Before Init the mode is only recorded.
void RenderSystemGL::SetBlendMode(BlendMode mode) {
    if (mode != BlendMode::Normal && mode != BlendMode::Additive)
        return;
    if (initialised_) {
        Flush();
        impl_->gl.BlendFunc(GL_ONE, mode == BlendMode::Additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
    }
    RenderSystemBase::SetBlendMode(mode);
}

void RenderSystemGL::ApplyClip() {
    if (!initialised_)
        return;
    Flush();
    const Rect& c = GetClip();
    // GL scissor rows count from the bottom: with a target 600 high, a clip at y 100 that is 200
    // high becomes y 300.
    impl_->gl.Scissor(c.x, GetTargetHeight() - c.y - c.height, c.width, c.height);
}

// Draws untextured when image is null; an image with no uploaded textures draws nothing. A frame
// rectangle picks its cell and loop by dividing its corner by the cell size, clamped to the last
// one. Coordinates given in image pixels become 0..1 within that frame: with 32-wide cells and
// frame x 64, the cell is 2 and u 80 becomes (80 - 64) / 32 = 0.5.
void RenderSystemGL::SubmitTriangles(Image* image, const RenderVertex* v, size_t count, const Rect* frame) {
    if (!initialised_)
        return;
    GLuint tex = 0;
    float fx = 0, fy = 0, fw = 1, fh = 1;
    if (image) {
        auto* data = dynamic_cast<GLImageData*>(image->GetRenderData());
        if (!data || data->textures.empty() || data->cellWidth == 0 || data->cellHeight == 0)
            return;
        // The frame that holds the sub-rectangle being drawn.
        const Rect r = frame ? *frame : Rect(0, 0, int(data->cellWidth), int(data->cellHeight));
        const unsigned cell = std::min(unsigned(std::max(r.x, 0)) / data->cellWidth, data->cells - 1);
        const unsigned loop = std::min(unsigned(std::max(r.y, 0)) / data->cellHeight, data->loops - 1);
        tex = data->textures[size_t(loop) * data->cells + cell];
        fx = float(cell * data->cellWidth);
        fy = float(loop * data->cellHeight);
        fw = float(data->cellWidth);
        fh = float(data->cellHeight);
    }
    // Consecutive draws with the same texture share one batch; a change of texture draws the old
    // batch first.
    if (impl_->batchTextured != (image != nullptr) || impl_->batchTexture != tex)
        Flush();
    impl_->batchTextured = image != nullptr;
    impl_->batchTexture = tex;
    for (size_t i = 0; i < count; ++i)
        impl_->batch.push_back(GLVertex{v[i].x, v[i].y, (v[i].u - fx) / fw, (v[i].v - fy) / fh, v[i].c.r,
                                        v[i].c.g, v[i].c.b, v[i].c.a});
}

// Draws the whole batch as one triangle list in a single call, refilling the vertex buffer each
// time. The texture is bound here, so textures bound elsewhere in between do not change what is
// drawn.
void RenderSystemGL::Flush() {
    if (!initialised_ || impl_->batch.empty())
        return;
    GLFunctions& gl = impl_->gl;
    gl.Uniform1i(impl_->uTextured, impl_->batchTextured ? 1 : 0);
    if (impl_->batchTextured)
        gl.BindTexture(GL_TEXTURE_2D, impl_->batchTexture);
    gl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(impl_->batch.size() * sizeof(GLVertex)), impl_->batch.data(),
                  GL_STREAM_DRAW);
    gl.DrawArrays(GL_TRIANGLES, 0, GLsizei(impl_->batch.size()));
    impl_->batch.clear();
}

// Lines bypass the batch. The triangles before them are drawn first to keep order, then each pair
// of vertices becomes one line, and GL_LINES leaves out an odd last vertex.
void RenderSystemGL::SubmitLines(const RenderVertex* v, size_t count) {
    if (!initialised_ || count < 2)
        return;
    Flush();
    GLFunctions& gl = impl_->gl;
    std::vector<GLVertex> verts;
    for (size_t i = 0; i < count; ++i)
        verts.push_back(GLVertex{v[i].x, v[i].y, 0, 0, v[i].c.r, v[i].c.g, v[i].c.b, v[i].c.a});
    gl.Uniform1i(impl_->uTextured, 0);
    gl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts.size() * sizeof(GLVertex)), verts.data(), GL_STREAM_DRAW);
    gl.DrawArrays(GL_LINES, 0, GLsizei(verts.size()));
}

// Returns a new Image at the target's size rather than the game's, or null before Init. Alpha is
// forced to 255 because the target's alpha holds blending results.
Image* RenderSystemGL::ReadPixels() {
    if (!initialised_)
        return nullptr;
    Flush();
    const int w = GetTargetWidth(), h = GetTargetHeight();
    auto* img = new Image(unsigned(w), unsigned(h), 0);
    impl_->gl.BindFramebuffer(GL_FRAMEBUFFER, impl_->fbo);
    impl_->gl.PixelStorei(GL_PACK_ALIGNMENT, 4);
    // GL rows run bottom-up, the same order as the image's buffer rows.
    impl_->gl.ReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, img->GetPixels());
    for (size_t i = 0; i < size_t(w) * size_t(h); ++i)
        img->GetPixels()[i * 4 + 3] = 255;
    return img;
}

// Shows the frame. With the scissor off, the whole drawable is cleared black, the target is copied
// into it, and the window is swapped. Afterwards the scissor, target framebuffer and viewport are
// set back so drawing can go on, and with vsync PaceFrame is given the display's refresh rate.
void RenderSystemGL::Present() {
    if (!initialised_)
        return;
    Flush();
    GLFunctions& gl = impl_->gl;
    AppWindow& window = AppWindow::GetInstance();
    window.SetViewMapping(window.ComputeLetterbox());
    int dw = 0, dh = 0;
    window.GetDrawableSize(dw, dh);
    const int w = GetTargetWidth(), h = GetTargetHeight();
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, impl_->fbo);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    gl.Disable(GL_SCISSOR_TEST);
    gl.Viewport(0, 0, dw, dh);
    gl.ClearColor(0, 0, 0, 1);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    // The target already holds the game at the output scale: a 1:1 copy (scaled only for the
    // frame in which the window changed size).
    gl.BlitFramebuffer(0, 0, w, h, 0, 0, dw, dh, GL_COLOR_BUFFER_BIT,
                       (w == dw && h == dh) ? GL_NEAREST : GL_LINEAR);
    SDL_GL_SwapWindow(static_cast<SDL_Window*>(window.GetNativeHandle()));
    gl.Enable(GL_SCISSOR_TEST);
    gl.BindFramebuffer(GL_FRAMEBUFFER, impl_->fbo);
    gl.Viewport(0, 0, w, h);
    if (settings_.vsync)
        PaceFrame(impl_->refreshRate);
}

} // namespace LLF
