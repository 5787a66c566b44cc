// Graphics: the GL state of the process, the frame's render pass and the overlays.
// Sections: state and shader compiling · releasing GL handles · Init, Shutdown, Install · the screen
// target and multisampling · sky and UI batches · Render, Present, ReadScreen · overlays.
#include "engine/render/graphics.h"

#include "engine/core/log.h"
#include "engine/core/player_loop.h"
#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/render/device.h"
#include "engine/render/render_system.h"
#include "engine/render/render_texture.h"
#include "engine/render/screen.h"
#include "engine/render/shaders.h"
#include "engine/render/texture.h"
#include "engine/render/ui_batch.h"

#include <algorithm>
#include <map>
#include <string>

namespace engine {

namespace {

// Overlays draw in rising `order`, so a higher one lands on top of a lower one. `id` is the handle
// that AddOverlay hands out and RemoveOverlay matches.
struct OverlayEntry {
  int id;
  int order;
  Graphics::Overlay draw;
};

struct GraphicsState {
  Device device;
  // Kept outside Device because Init and Shutdown reset that struct whole. The count carries on
  // across them, so a new context does not take the number of the one before; it starts at 1
  // because 0 means no context.
  uint32_t nextGeneration = 1;
  FrameStats stats;
  std::vector<OverlayEntry> overlays;
  int nextOverlay = 1;
  bool installed = false;
  UiBatch batch;
};

// Allocated once and never deleted, so a mesh or texture destroyed during static destruction can
// still ask gl::Live without touching a dead object.
GraphicsState& G() {
  static GraphicsState* g = new GraphicsState();
  return *g;
}

// Returns 0 after logging the compiler's message, with the failed shader already deleted, so the
// caller has nothing to release for a 0.
GLuint Compile(GLenum type, const char* src, const char* what) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    Log::Error(fmt::format("Graphics: the {} shader does not compile: {}", what, log));
    glDeleteShader(s);
    return 0;
  }
  return s;
}

// Both stages are compiled before either result is checked, so one run logs the errors of both. A
// 0 means failure, and no shader or program is left behind.
GLuint Link(const char* vs, const char* fs, const char* what) {
  GLuint v = Compile(GL_VERTEX_SHADER, vs, what), f = Compile(GL_FRAGMENT_SHADER, fs, what);
  if (!v || !f) {
    if (v) glDeleteShader(v);
    if (f) glDeleteShader(f);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // The shaders are still attached here, so GL only marks them for deletion and frees them
  // together with the program.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    Log::Error(fmt::format("Graphics: the {} program does not link: {}", what, log));
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

// Binding point 0 must match the glBindBufferBase call in CreateDeviceObjects, or the program
// reads its frame data from the wrong buffer. A program without the block is left as it is.
void BindFrameBlock(GLuint program) {
  GLuint index = glGetUniformBlockIndex(program, "Frame");
  if (index != GL_INVALID_INDEX) glUniformBlockBinding(program, index, 0);
}

}  // namespace

// The reference stays valid for the life of the process, but Init and Shutdown reset what it
// refers to, so handles copied out of it go stale.
Device& GetDevice() { return G().device; }

namespace gl {
// Example: a mesh uploaded under generation 1 is destroyed after a Shutdown and a new Init, when
// the generation is 2. Live(1) is false, so the Release functions leave its names alone; GL may
// have given the same numbers to new objects by then.
bool Live(uint32_t context) { return G().device.available && context != 0 && context == G().device.generation; }
uint32_t Current() { return G().device.available ? G().device.generation : 0; }
void ReleaseMesh(uint32_t vao, uint32_t vbo, uint32_t ibo, uint32_t context) {
  if (!Live(context)) return;
  if (vao) glDeleteVertexArrays(1, &vao);
  if (vbo) glDeleteBuffers(1, &vbo);
  if (ibo) glDeleteBuffers(1, &ibo);
}
void ReleaseTexture(uint32_t texture, uint32_t context) {
  if (Live(context) && texture) glDeleteTextures(1, &texture);
}
void ReleaseFramebuffer(uint32_t fbo, uint32_t rb, uint32_t context) {
  if (!Live(context)) return;
  if (fbo) glDeleteFramebuffers(1, &fbo);
  if (rb) glDeleteRenderbuffers(1, &rb);
}
}  // namespace gl

namespace {

// The programs' uniform locations, and the samplers' texture units.
void FindUniforms(Device& d) {
  // A uniform that the linker dropped gets location -1, which glUniform calls ignore, so a missing
  // one needs no check here.
  auto& l = d.lit;
  l.uvST = glGetUniformLocation(l.id, "u_uvST");
  l.color = glGetUniformLocation(l.id, "u_color");
  l.emission = glGetUniformLocation(l.id, "u_emission");
  l.lit = glGetUniformLocation(l.id, "u_lit");
  l.tex = glGetUniformLocation(l.id, "u_tex");
  l.facets = glGetUniformLocation(l.id, "u_facets");
  l.water = glGetUniformLocation(l.id, "u_water");
  l.shallow = glGetUniformLocation(l.id, "u_shallow");
  l.foam = glGetUniformLocation(l.id, "u_foam");
  l.shoreTex = glGetUniformLocation(l.id, "u_shoreTex");
  l.shoreRect = glGetUniformLocation(l.id, "u_shoreRect");
  l.blobs = glGetUniformLocation(l.id, "u_blobs");
  l.blobDirs = glGetUniformLocation(l.id, "u_blobDirs");
  l.blobCount = glGetUniformLocation(l.id, "u_blobCount");
  BindFrameBlock(l.id);
  d.sky.viewport = glGetUniformLocation(d.sky.id, "u_viewport");
  d.sky.tex = glGetUniformLocation(d.sky.id, "u_tex");
  d.ui.screen = glGetUniformLocation(d.ui.id, "u_screen");
  d.ui.tex = glGetUniformLocation(d.ui.id, "u_tex");
  d.line.viewProj = glGetUniformLocation(d.line.id, "u_viewProj");
  // Sampler units are stored in the program, so setting them once is enough, but glUniform1i
  // writes to the current program and each must be made current first. The line program has no
  // sampler to set.
  for (GLuint p : {l.id, d.sky.id, d.ui.id}) {
    glUseProgram(p);
    glUniform1i(glGetUniformLocation(p, "u_tex"), 0);
  }
  glUseProgram(l.id);
  glUniform1i(l.shoreTex, 1);  // the water's shore map lives on unit 1
  glUseProgram(0);
}

// The frame's uniform buffer, the 1-pixel textures and the vertex arrays of the UI and line streams.
void CreateDeviceObjects(Device& d) {
  glGenBuffers(1, &d.frameUbo);
  glBindBuffer(GL_UNIFORM_BUFFER, d.frameUbo);
  glBufferData(GL_UNIFORM_BUFFER, sizeof(FrameUniforms), nullptr, GL_DYNAMIC_DRAW);
  glBindBufferBase(GL_UNIFORM_BUFFER, 0, d.frameUbo);
  // ES 3.0 allows a vertex array without enabled attributes; DrawSky binds this one and draws
  // three vertices with no buffer behind them.
  glGenVertexArrays(1, &d.emptyVao);
  glGenBuffers(1, &d.instanceVbo);

  const uint32_t white = 0xFFFFFFFFu;
  glGenTextures(1, &d.whiteTex);
  glBindTexture(GL_TEXTURE_2D, d.whiteTex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glGenTextures(1, &d.farShoreTex);  // white = as far from land as the map measures
  glBindTexture(GL_TEXTURE_2D, d.farShoreTex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

  // UI stream: position, uv, packed colour.
  glGenVertexArrays(1, &d.uiVao);
  glGenBuffers(1, &d.uiVbo);
  glGenBuffers(1, &d.uiIbo);
  // The element buffer binding is part of the vertex array's state, so uiIbo has to be bound while
  // uiVao is. The array buffer is not: each glVertexAttribPointer call captures whichever is bound
  // at that moment.
  glBindVertexArray(d.uiVao);
  glBindBuffer(GL_ARRAY_BUFFER, d.uiVbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, d.uiIbo);
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, position)));
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, uv)));
  // Normalized: the shader receives a colour byte of 255 as 1.0.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, color)));
  // Lines: position and colour.
  glGenVertexArrays(1, &d.lineVao);
  glGenBuffers(1, &d.lineVbo);
  glBindVertexArray(d.lineVao);
  glBindBuffer(GL_ARRAY_BUFFER, d.lineVbo);
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);
  // One line vertex is 28 bytes: three position floats (12 bytes), then four colour floats (16
  // bytes) starting at byte 12. Code that fills lineVbo must pack its vertices the same way.
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 28, nullptr);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 28, reinterpret_cast<void*>(12));
  glBindVertexArray(0);
}

}  // namespace

// The context has to be current on this thread. `available` turns true only at the very end, so
// after a failed Init the calls to Render, Present and ReadScreen return early and gl::Live is
// false for every handle.
bool Graphics::Init() {
  if (G().device.available) Shutdown();
  Device& d = G().device;
  // The requested sample count is a setting and not a GL object, so it is carried over the reset;
  // SetMultisample may therefore be called before Init.
  int samples = d.wantSamples;
  d = Device{};
  d.wantSamples = samples;
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  if (!version) {
    Log::Error("Graphics: no GL context is current");
    return false;
  }
  // A substring test: "OpenGL ES 3.2 ..." passes, while "OpenGL ES 2.0 ..." or a desktop string
  // such as "4.6.0 ..." is turned down.
  if (std::string(version).find("OpenGL ES 3") == std::string::npos) {
    Log::Error(fmt::format("Graphics: need OpenGL ES 3.0, the context is '{}'", version));
    return false;
  }
  d.lit.id = Link(shaders::kLitVertex, shaders::kLitFragment, "mesh");
  d.sky.id = Link(shaders::kSkyVertex, shaders::kSkyFragment, "sky");
  d.ui.id = Link(shaders::kUiVertex, shaders::kUiFragment, "UI");
  d.line.id = Link(shaders::kLineVertex, shaders::kLineFragment, "line");
  if (!d.lit.id || !d.sky.id || !d.ui.id || !d.line.id) return false;

  FindUniforms(d);
  CreateDeviceObjects(d);

  GLenum err = glGetError();
  if (err != GL_NO_ERROR) {
    Log::Error(fmt::format("Graphics: GL error 0x{:x} while setting up", static_cast<unsigned>(err)));
    return false;
  }
  // The generation is taken only once everything has succeeded, so a failed Init uses up no
  // number.
  d.generation = G().nextGeneration++;
  d.available = true;
  return true;
}

// Needs the same context current that Init ran under, since the names are deleted through it. A
// second call returns at once.
void Graphics::Shutdown() {
  Device& d = G().device;
  if (!d.available) return;
  for (GLuint p : {d.lit.id, d.sky.id, d.ui.id, d.line.id})
    if (p) glDeleteProgram(p);
  GLuint buffers[] = {d.frameUbo, d.uiVbo, d.uiIbo, d.lineVbo, d.instanceVbo};
  // The glDelete calls for buffers, textures and renderbuffers skip zero names, so objects that
  // were never made, such as resolveColor when nobody read the screen, need no test.
  glDeleteBuffers(5, buffers);
  GLuint vaos[] = {d.emptyVao, d.uiVao, d.lineVao};
  glDeleteVertexArrays(3, vaos);
  glDeleteTextures(1, &d.whiteTex);
  glDeleteTextures(1, &d.farShoreTex);
  if (d.screenFbo) glDeleteFramebuffers(1, &d.screenFbo);
  if (d.resolveFbo) glDeleteFramebuffers(1, &d.resolveFbo);
  GLuint rbs[] = {d.screenColor, d.screenDepth, d.resolveColor};
  glDeleteRenderbuffers(3, rbs);
  // Meshes and textures still holding handles of this generation see them as stale from now on.
  int samples = d.wantSamples;
  d = Device{};
  d.wantSamples = samples;
}

bool Graphics::Available() { return G().device.available; }
uint32_t Graphics::ContextGeneration() { return G().device.available ? G().device.generation : 0; }

void Graphics::Install() {
  // The flag lives outside Device, so the render stage is added once per process however often the
  // context is made anew. While there is no device, the callback just resets the stats.
  if (G().installed) return;
  G().installed = true;
  PlayerLoop::Add(Stage::Render, [] { Graphics::Render(Scene::Active()); });
}

void BindScreenTarget() {
  Device& d = G().device;
  // At least 1 x 1, so a window reported with no size still gets valid storage, and Present never
  // divides by zero.
  int w = std::max(1, Screen::Width()), h = std::max(1, Screen::Height());
  if (!d.screenFbo || d.screenW != w || d.screenH != h || d.screenSamples != d.wantSamples) {
    if (!d.screenFbo) {
      glGenFramebuffers(1, &d.screenFbo);
      glGenRenderbuffers(1, &d.screenColor);
      glGenRenderbuffers(1, &d.screenDepth);
    }
    // Zero samples gives ordinary single-sampled storage, so one path serves both cases. GL may
    // grant more samples than asked for; the requested number is what gets recorded, otherwise the
    // comparison above could differ on each call and rebuild the target every time.
    int samples = d.wantSamples;
    glBindRenderbuffer(GL_RENDERBUFFER, d.screenColor);
    // Multisampled, the colour has the window buffer's format (no alpha: a window shows none), which a
    // resolving blit into it requires; without, RGBA as the exact-pixel captures have always read.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, samples > 0 ? GL_RGB8 : GL_RGBA8, w, h);
    // Depth must have the same sample count as the colour, or the framebuffer is incomplete.
    glBindRenderbuffer(GL_RENDERBUFFER, d.screenDepth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, d.screenFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, d.screenColor);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, d.screenDepth);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE)
      Log::Error(fmt::format("Graphics: the {}x{} screen target is incomplete (0x{:x})", w, h, static_cast<unsigned>(status)));
    d.windowFitsPicture = false;  // until a present shows the new size
    // A resolved copy at the old size or sample count is of no use; the next read makes a new one.
    if (d.resolveFbo) {
      glDeleteFramebuffers(1, &d.resolveFbo);
      glDeleteRenderbuffers(1, &d.resolveColor);
      d.resolveFbo = d.resolveColor = 0;
    }
    // Recorded even when the target came out incomplete, so the error is logged once per size and
    // not at every bind.
    d.screenW = w;
    d.screenH = h;
    d.screenSamples = samples;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, d.screenFbo);
}

// Does no GL work. Without multisampling PictureFbo hands out the screen target itself, so there
// is no copy that could go stale.
void ResolveScreenTarget() {
  Device& d = G().device;
  if (d.screenSamples > 0) d.resolveStale = true;
}

namespace {
// The framebuffer that holds the finished picture as single samples, resolving the multisampled
// target into a copy made on first use.
GLuint PictureFbo() {
  // May change the read and draw framebuffer bindings, so callers must bind what they need after
  // this returns.
  Device& d = G().device;
  if (d.screenSamples == 0) return d.screenFbo;
  if (!d.resolveFbo) {
    glGenFramebuffers(1, &d.resolveFbo);
    glGenRenderbuffers(1, &d.resolveColor);
    glBindRenderbuffer(GL_RENDERBUFFER, d.resolveColor);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGB8, d.screenW, d.screenH);  // a resolve keeps the format
    glBindFramebuffer(GL_FRAMEBUFFER, d.resolveFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, d.resolveColor);
    // New storage has undefined contents, so the first use has to resolve even if no frame was
    // finished since.
    d.resolveStale = true;
  }
  if (d.resolveStale) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, d.screenFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, d.resolveFbo);
    // The scissor test clips blits too; left on, it would refresh only part of the copy.
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(0, 0, d.screenW, d.screenH, 0, 0, d.screenW, d.screenH, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    d.resolveStale = false;
  }
  return d.resolveFbo;
}
}  // namespace

// Takes effect at the next BindScreenTarget, which sees that the count differs and rebuilds the
// storage. The driver's limit can be asked for only while a context is up.
void Graphics::SetMultisample(int samples) {
  Device& d = G().device;
  samples = std::max(0, samples);
  if (d.available && samples > 0) {
    GLint most = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &most);
    samples = std::min(samples, static_cast<int>(most));
  }
  d.wantSamples = samples;
}

int Graphics::Multisample() { return G().device.wantSamples; }

void DrawSky(const Texture& sky, const Vec4& vp) {
  Device& d = G().device;
  glUseProgram(d.sky.id);
  glUniform4f(d.sky.viewport, vp.x, vp.y, vp.z, vp.w);
  glActiveTexture(GL_TEXTURE0);
  GLuint tex = sky.GpuHandle();
  // Without a GPU handle the sky is drawn from the white pixel instead of from whatever texture
  // was bound before.
  glBindTexture(GL_TEXTURE_2D, tex ? tex : d.whiteTex);
  // Only the depth mask is put back at the end. Depth test, blending and culling stay off, so a
  // pass that follows must set the ones it needs.
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(d.emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glDepthMask(GL_TRUE);
}

// Uploads the whole batch once, then issues one draw per visible command, in order, since later
// ones blend over earlier ones. The caller binds the target and sets the viewport; blending is
// left on, depth test and culling off.
int DrawUiBatch(const UiBatch& batch, int screenW, int screenH) {
  if (batch.Empty()) return 0;
  Device& d = G().device;
  glUseProgram(d.ui.id);
  glUniform2f(d.ui.screen, static_cast<float>(screenW), static_cast<float>(screenH));
  glBindVertexArray(d.uiVao);
  size_t vb = batch.Vertices().size() * sizeof(UiVertex), ib = batch.Indices().size() * sizeof(uint32_t);
  glBindBuffer(GL_ARRAY_BUFFER, d.uiVbo);
  // Orphaning the buffer each frame lets the driver keep the previous frame's copy in flight.
  if (vb > d.uiVboBytes) d.uiVboBytes = std::max(vb, d.uiVboBytes * 2);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.uiVboBytes), nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vb), batch.Vertices().data());
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, d.uiIbo);
  // Capacity at least doubles when it is outgrown: with 1000 bytes held, a need of 1200 gives 2000
  // and a need of 5000 gives 5000. It does not shrink until the device is reset.
  if (ib > d.uiIboBytes) d.uiIboBytes = std::max(ib, d.uiIboBytes * 2);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.uiIboBytes), nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(ib), batch.Indices().data());

  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha has its own factors so that an opaque target stays opaque. Source alpha 0.5 over 1 gives
  // 0.5 + 1 * 0.5 = 1; with the colour's factors it would be 0.25 + 0.5 = 0.75, and ReadScreen
  // would return a see-through picture.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glActiveTexture(GL_TEXTURE0);
  int calls = 0;
  // A marker that equals no real texture and is never dereferenced. Null cannot serve, because a
  // command with a null texture is valid and means the white pixel; this way the first drawn
  // command always binds.
  const Texture* boundTex = reinterpret_cast<const Texture*>(1);
  bool scissor = false;
  for (const UiCommand& c : batch.Commands()) {
    if (c.indexCount == 0) continue;
    // A negative clip width means no clipping, while zero means nothing is visible. `scissor`
    // mirrors GL's own state, which is why the skip for an empty clip comes before either is
    // changed.
    bool wantScissor = c.clip.width >= 0;
    if (wantScissor) {
      if (c.clip.width <= 0 || c.clip.height <= 0) continue;  // clipped away entirely
      if (!scissor) glEnable(GL_SCISSOR_TEST);
      // The position is cut to whole pixels and the size rounded, so a width of 10.6 becomes 11.
      // GL counts y from the bottom of the target.
      glScissor(static_cast<GLint>(c.clip.x), static_cast<GLint>(c.clip.y), static_cast<GLsizei>(c.clip.width + 0.5f),
                static_cast<GLsizei>(c.clip.height + 0.5f));
    } else if (scissor) {
      glDisable(GL_SCISSOR_TEST);
    }
    scissor = wantScissor;
    if (c.texture != boundTex) {
      GLuint tex = c.texture ? c.texture->GpuHandle() : 0;
      glBindTexture(GL_TEXTURE_2D, tex ? tex : d.whiteTex);
      boundTex = c.texture;
    }
    // With an index buffer bound, the pointer argument is a byte offset: firstIndex 6 becomes 24.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(c.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<uintptr_t>(c.firstIndex) * sizeof(uint32_t)));
    ++calls;
  }
  // A scissor left on would also clip later clears and blits.
  if (scissor) glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
  return calls;
}

void Graphics::Render(Scene& scene) {
  FrameStats stats;
  // Publishes zeroed stats, so a reader does not take the last drawn frame's numbers for current
  // ones.
  if (!G().device.available) {
    G().stats = stats;
    return;
  }
  Device& d = G().device;
  // May be null. The frame is then cleared to black and the overlays are still drawn.
  RenderSystem* rs = scene.FindSystem<RenderSystem>();
  std::vector<Camera*> cams;
  if (rs)
    for (Camera* c : rs->Cameras())
      if (c->IsActiveAndEnabled()) cams.push_back(c);
  // Texture cameras first (their pictures may appear on screen this frame), then by depth.
  std::stable_sort(cams.begin(), cams.end(), [](const Camera* a, const Camera* b) {
    // The target decides before depth: a texture camera at depth 5 still draws ahead of a screen
    // camera at depth -1. Equal depths keep the render system's order, because the sort is stable.
    bool ta = a->TargetTexture() != nullptr, tb = b->TargetTexture() != nullptr;
    if (ta != tb) return ta;
    return a->Depth() < b->Depth();
  });

  BindScreenTarget();
  glViewport(0, 0, d.screenW, d.screenH);
  // Whatever no camera covers is black, not the last frame's leftovers.
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0, 0, 0, 1);
  // glClear obeys the depth mask, so with writes off the old depth values would stay and hide the
  // new frame.
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  for (Camera* c : cams) rs->RenderCamera(*c, stats);
  // Cleared after the loop and not per camera, so the lines are still there for each camera of the
  // frame.
  if (rs) rs->ClearLines();

  BindScreenTarget();
  glViewport(0, 0, d.screenW, d.screenH);
  // Sorted before the copy is taken, so the copy has the drawing order too; equal orders keep the
  // order in which they were added.
  std::stable_sort(G().overlays.begin(), G().overlays.end(),
                   [](const OverlayEntry& a, const OverlayEntry& b) { return a.order < b.order; });
  // Copy: an overlay may add or remove overlays while it draws.
  auto overlays = G().overlays;
  // Because of the copy, an overlay removed during this loop still draws this frame, and one added
  // here first appears in the next.
  for (auto& o : overlays) {
    G().batch.Clear();
    o.draw(G().batch);
    // The callback may have bound another framebuffer or changed the viewport, so both are set
    // again before its batch is drawn.
    BindScreenTarget();
    glViewport(0, 0, d.screenW, d.screenH);
    stats.drawCalls += DrawUiBatch(G().batch, d.screenW, d.screenH);
    // Counts six indices as one quad, so 12 indices add 2; a batch with other triangles gives only
    // an approximate number, rounded down.
    stats.overlayQuads += static_cast<int>(G().batch.Indices().size() / 6);
  }
  ResolveScreenTarget();
  G().stats = stats;
}

void Graphics::Present(int windowWidth, int windowHeight) {
  Device& d = G().device;
  if (!d.available || !d.screenFbo) return;
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, windowWidth, windowHeight);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  // Fit the picture into the window with its aspect kept (bars where the shapes differ).
  float scale = std::min(static_cast<float>(windowWidth) / d.screenW, static_cast<float>(windowHeight) / d.screenH);
  // Example: a 1280x720 picture in a 1280x800 window has scale min(1, 1.11) = 1, so it stays
  // 1280x720 at x 0, y 40, with 40-pixel bars above and below.
  int w = static_cast<int>(d.screenW * scale + 0.5f), h = static_cast<int>(d.screenH * scale + 0.5f);
  int x = (windowWidth - w) / 2, y = (windowHeight - h) / 2;
  // At the picture's own size and place the multisampled target resolves straight into the window's
  // buffer, with no single-sampled copy in between. A driver may refuse that (the window's format
  // differs from the target's): then, and from then on, the window is shown from the resolved copy.
  const bool unscaled = w == d.screenW && h == d.screenH;
  // ES 3.0 demands identical source and destination rectangles for a multisampled blit, so an
  // unscaled picture that is merely shifted by bars goes through the copy as well.
  if (d.screenSamples > 0 && unscaled && x == 0 && y == 0 && !d.directPresentFails) {
    // Drops errors left by earlier calls, so that the check after the blit speaks for the blit
    // alone.
    while (glGetError() != GL_NO_ERROR) {
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, d.screenFbo);
    glBlitFramebuffer(0, 0, d.screenW, d.screenH, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    if (glGetError() == GL_NO_ERROR) {
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      d.windowFitsPicture = true;
      return;
    }
    // Holds until Init or Shutdown resets the device, so a refusing driver is tried and logged
    // once and not in every frame.
    d.directPresentFails = true;
    Log::Info("Graphics: the window's buffer takes no multisampled blit; showing a resolved copy");
  }
  d.windowFitsPicture = false;
  // PictureFbo may rebind both targets while it resolves, so the window is bound for drawing again
  // after it.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, PictureFbo());
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, d.screenW, d.screenH, x, y, x + w, y + h, GL_COLOR_BUFFER_BIT, unscaled ? GL_NEAREST : GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Rows come bottom first, as glReadPixels delivers them. The result is an empty image while there
// is no device or no screen target yet.
Image Graphics::ReadScreen() {
  Device& d = G().device;
  if (!d.available || !d.screenFbo) return {};
  Image img(d.screenW, d.screenH);
  GLint previous = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
  // An existing copy is preferred, since its memory is already spent. BindScreenTarget clears
  // windowFitsPicture when it rebuilds the target, so this path waits for a present at the new
  // size.
  if (d.screenSamples > 0 && d.windowFitsPicture && !d.resolveFbo) {
    // Resolved into the window's buffer, as a present does: no second screen-sized buffer just to read.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, d.screenFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(0, 0, d.screenW, d.screenH, 0, 0, d.screenW, d.screenH, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  } else {
    glBindFramebuffer(GL_FRAMEBUFFER, PictureFbo());
  }
  // RGBA rows are a multiple of 4 bytes at any width, so this alignment adds no padding and each
  // row follows directly on the one before.
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  // In bands: a driver converting the target's format to RGBA stages what one call reads, and a whole
  // screen of staging lands on top of everything else at the moment of a capture.
  constexpr int kBandRows = 64;
  for (int y = 0; y < d.screenH; y += kBandRows) {
    // The last band is cut short: 720 rows make 11 bands of 64 and one of 16, so the read stays
    // inside the image.
    int rows = std::min(kBandRows, d.screenH - y);
    glReadPixels(0, y, d.screenW, rows, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data() + static_cast<size_t>(y) * d.screenW * 4);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
  return img;
}

// Needs no device, and the entries outlive Shutdown. Ids start at 1 and are not reused after a
// removal.
int Graphics::AddOverlay(int order, Overlay draw) {
  int id = G().nextOverlay++;
  G().overlays.push_back({id, order, std::move(draw)});
  return id;
}

// An unknown or already removed id changes nothing.
void Graphics::RemoveOverlay(int id) {
  auto& o = G().overlays;
  o.erase(std::remove_if(o.begin(), o.end(), [id](const OverlayEntry& e) { return e.id == id; }), o.end());
}

// Refers to the one stored record, which the next Render overwrites; copy it to compare frames. An
// overlay that reads it while drawing sees the previous frame, because the new numbers are stored
// last.
const FrameStats& Graphics::Stats() { return G().stats; }

}  // namespace engine
