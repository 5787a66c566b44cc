/*
 * Edits pixels in a CPU image and copies them to GL lazily. Changes raise version_, and GpuHandle
 * uploads when that differs from uploaded_, so many edits between two draws cost one upload.
 * version_ starts at 1 and uploaded_ at 0, which makes the first request upload. Image files in
 * content arrive through a loader registered during static initialization.
 */
#include "engine/render/texture.h"

#include "engine/core/log.h"
#include "engine/render/gl.h"
#include "engine/render/graphics.h"
#include "engine/render/render_texture.h"

#include <algorithm>
#include <cstring>

namespace engine {

Texture::Texture(int width, int height, Color fill) : image_(width, height, fill) {}

Texture::Texture(Image image) : image_(std::move(image)) {}

Texture::~Texture() { gl::ReleaseTexture(gl_, glContext_); }

std::shared_ptr<Texture> Texture::Create(int width, int height, const uint8_t* rgba, TextureFilter filter) {
  auto t = std::make_shared<Texture>(width, height);
  if (rgba) t->SetPixels(rgba);
  t->filter_ = filter;
  return t;
}

void Texture::SetPixels(const uint8_t* rgba) {
  // The byte count comes from the texture, so the caller's buffer must hold at least width x
  // height x 4 bytes.
  if (rgba && !image_.rgba.empty()) std::memcpy(image_.rgba.data(), rgba, image_.rgba.size());
  ++version_;
}

void Texture::SetPixels(int x, int y, int w, int h, const uint8_t* rgba) {
  if (!rgba || w <= 0 || h <= 0) return;
  for (int row = 0; row < h; ++row) {
    int ty = y + row;
    // Parts outside the texture are skipped, but source offsets still count them: with x = -1,
    // source column 1 lands in column 0.
    if (ty < 0 || ty >= Height()) continue;
    for (int col = 0; col < w; ++col) {
      int tx = x + col;
      if (tx < 0 || tx >= Width()) continue;
      std::memcpy(image_.rgba.data() + (static_cast<size_t>(ty) * Width() + tx) * 4,
                  rgba + (static_cast<size_t>(row) * w + col) * 4, 4);
    }
  }
  ++version_;
}

void Texture::SetPixel(int x, int y, Color c) {
  image_.SetPixel(x, y, c);
  ++version_;
}

void Texture::Resize(int width, int height) {
  image_ = Image(width, height);
  ++version_;
}

void Texture::ReadPixels(const Rect& source, int destX, int destY) {
  // The casts drop fractions, so a width of 4.9 copies 4 columns.
  int sx = static_cast<int>(source.x), sy = static_cast<int>(source.y);
  int w = static_cast<int>(source.width), h = static_cast<int>(source.height);
  if (w <= 0 || h <= 0) return;
  Image read;
  if (RenderTexture* rt = RenderTexture::Active()) {
    read = rt->ReadBack();
  } else {
    read = Graphics::ReadScreen();
  }
  for (int row = 0; row < h; ++row)
    for (int col = 0; col < w; ++col) image_.SetPixel(destX + col, destY + row, read.Pixel(sx + col, sy + row));
  ++version_;
}

uint32_t Texture::GpuHandle() const {
  if (!Graphics::Available() || image_.Empty()) return 0;
  // A name from a context that is gone means nothing in the current one, so it is forgotten and a
  // new one is generated below.
  if (!gl::Live(glContext_)) {
    gl_ = 0;
    uploaded_ = 0;
  }
  if (gl_ && uploaded_ == version_) return gl_;
  if (!gl_) {
    glGenTextures(1, &gl_);
    glContext_ = gl::Current();
  }
  glBindTexture(GL_TEXTURE_2D, gl_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, Width(), Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, image_.rgba.data());
  GLint f = filter_ == TextureFilter::Linear ? GL_LINEAR : GL_NEAREST;
  GLint w = wrap_ == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  // Sampling state is set only on this upload path, which is why SetFilter and SetWrap raise
  // version_ too. No mipmaps are uploaded, so the minifying filter must be one that needs none.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, w);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, w);
  uploaded_ = version_;
  return gl_;
}

// Image files in content load as textures.
namespace {
std::shared_ptr<Asset> LoadImageAsset(const std::filesystem::path& file, std::string& error) {
  Image img = Image::Load(file, error);
  if (img.Empty()) return nullptr;
  return std::make_shared<Texture>(std::move(img));
}
[[maybe_unused]] const bool kImageLoaders = [] {
  for (const char* ext : {".png", ".jpg", ".jpeg", ".tga"}) Assets::RegisterLoader(ext, LoadImageAsset);
  return true;
}();
}  // namespace

}  // namespace engine
