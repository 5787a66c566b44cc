/*
 * Keeps an off-screen colour texture, with an optional depth buffer, that is created lazily. Size
 * and depth setters change only CPU-side fields; Framebuffer() compares these with what the GPU
 * objects were built for and rebuilds them on a mismatch, and GpuHandle() and ReadBack() go
 * through it. A process-wide pool holds released temporaries for reuse, along with the active
 * target, a raw pointer that owns nothing.
 */
#include "engine/render/render_texture.h"

#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/render/gl.h"
#include "engine/render/graphics.h"

#include <algorithm>
#include <vector>

namespace engine {

namespace {
struct Pool {
  std::vector<std::shared_ptr<RenderTexture>> free;
  RenderTexture* active = nullptr;
};
// Allocated once and not deleted, so textures destroyed during program exit can still reach the
// pool from their destructor.
Pool& P() {
  static Pool* p = new Pool();
  return *p;
}
// Rounds a request to a supported depth: 0 or less gives none, 8 gives 16, and 32 gives 24.
int ValidDepth(int bits) { return bits <= 0 ? 0 : (bits <= 16 ? 16 : 24); }
}  // namespace

RenderTexture::RenderTexture(int width, int height, int depthBits) : Texture(width, height) {
  depthBits_ = ValidDepth(depthBits);
  image_ = Image(std::max(width, 1), std::max(height, 1));
}

RenderTexture::~RenderTexture() {
  // The active target is not owned, so it must be cleared here or Active() would return a dangling
  // pointer.
  if (P().active == this) P().active = nullptr;
  ReleaseGpu();
}

void RenderTexture::Visit(FieldVisitor& v) {
  int w = Width(), h = Height();
  v.Field("width", w);
  v.Field("height", h);
  v.Field("depth", depthBits_);
  if (v.IsLoading()) image_ = Image(std::max(w, 1), std::max(h, 1));
}

void RenderTexture::OnLoaded() { depthBits_ = ValidDepth(depthBits_); }

// Replaces the CPU picture, clamping each side to at least 1. GL objects are left alone until
// Framebuffer() sees the new size, so this needs no context.
void RenderTexture::SetSize(int width, int height) {
  image_ = Image(std::max(width, 1), std::max(height, 1));
  ++version_;
}

void RenderTexture::SetDepthBits(int bits) { depthBits_ = ValidDepth(bits); }

// Hands out the first pooled texture whose size and rounded depth match, else a new one. A reused
// texture keeps its earlier picture, so clear it before drawing.
std::shared_ptr<RenderTexture> RenderTexture::GetTemporary(int width, int height, int depthBits) {
  auto& free = P().free;
  int depth = ValidDepth(depthBits);
  for (size_t i = 0; i < free.size(); ++i) {
    auto& t = free[i];
    if (t->Width() == width && t->Height() == height && t->depthBits_ == depth) {
      // Copy the pointer before erasing, because `t` refers to the slot being removed.
      auto out = t;
      free.erase(free.begin() + static_cast<std::ptrdiff_t>(i));
      return out;
    }
  }
  return std::make_shared<RenderTexture>(width, height, depth);
}

// Takes a share in the texture for later reuse. A second release is ignored, otherwise two callers
// could be given the same target. With eight waiting, the one released earliest is dropped from
// the front.
void RenderTexture::ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture) {
  if (!texture) return;
  auto& free = P().free;
  if (std::find(free.begin(), free.end(), texture) != free.end()) return;
  if (P().active == texture.get()) P().active = nullptr;
  // A small pool: the studios of a menu rarely need more, and GPU memory on phones is tight.
  if (free.size() >= 8) free.erase(free.begin());
  free.push_back(texture);
}

RenderTexture* RenderTexture::Active() { return P().active; }
void RenderTexture::SetActive(RenderTexture* texture) { P().active = texture; }

void RenderTexture::ReleaseGpu() {
  gl::ReleaseFramebuffer(fbo_, depthRb_, glContext_);
  fbo_ = depthRb_ = 0;
}

uint32_t RenderTexture::GpuHandle() const {
  Framebuffer();
  return gl_;
}

uint32_t RenderTexture::Framebuffer() const {
  if (!Graphics::Available()) return 0;
  bool stale = !gl::Live(glContext_);
  // These names belong to a context that is gone, so they are forgotten, not deleted; the same
  // numbers may name other objects in the new context.
  if (stale) fbo_ = depthRb_ = gl_ = 0;
  // Going from 256x256 to 512x256, for example, fails this test, and both colour and depth are
  // rebuilt.
  if (fbo_ && gpuWidth_ == Width() && gpuHeight_ == Height() && gpuDepth_ == depthBits_) return fbo_;
  if (fbo_) {
    gl::ReleaseFramebuffer(fbo_, depthRb_, glContext_);
    gl::ReleaseTexture(gl_, glContext_);
    fbo_ = depthRb_ = gl_ = 0;
  }
  glContext_ = gl::Current();
  glGenTextures(1, &gl_);
  glBindTexture(GL_TEXTURE_2D, gl_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, Width(), Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  GLint f = filter_ == TextureFilter::Linear ? GL_LINEAR : GL_NEAREST;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glGenFramebuffers(1, &fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, gl_, 0);
  if (depthBits_ > 0) {
    glGenRenderbuffers(1, &depthRb_);
    glBindRenderbuffer(GL_RENDERBUFFER, depthRb_);
    glRenderbufferStorage(GL_RENDERBUFFER, depthBits_ == 16 ? GL_DEPTH_COMPONENT16 : GL_DEPTH_COMPONENT24, Width(), Height());
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRb_);
  }
  GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  if (status != GL_FRAMEBUFFER_COMPLETE)
    Log::Error(fmt::format("RenderTexture {}: framebuffer {}x{} incomplete (0x{:x})", AssetPath(), Width(), Height(),
                           static_cast<unsigned>(status)));
  // A new target starts transparent black, like the CPU copy.
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT | (depthBits_ ? GL_DEPTH_BUFFER_BIT : 0));
  // Creation leaves framebuffer 0 bound, so callers must bind the returned one themselves.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  gpuWidth_ = Width();
  gpuHeight_ = Height();
  gpuDepth_ = depthBits_;
  uploaded_ = version_;
  return fbo_;
}

Image RenderTexture::ReadBack() const {
  if (!Graphics::Available()) return image_;
  uint32_t fbo = Framebuffer();
  Image out(Width(), Height());
  GLint previous = 0;
  // Remember the caller's binding so that reading does not redirect later draws.
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, Width(), Height(), GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
  return out;
}

ENGINE_REGISTER_ASSET(RenderTexture);

}  // namespace engine
