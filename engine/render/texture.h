// Texture: an RGBA8 picture kept on the CPU and uploaded to GL on first use after a change. It works
// without GL (headless, tests): pixels, sizes and PNG encoding need no context.
// Pixel rows are stored bottom row first; uv (0, 0) is the bottom-left corner.
// ".png", ".jpg" and ".tga" files in content load as Texture assets.
#pragma once

#include "engine/core/rect.h"
#include "engine/render/image.h"
#include "engine/serialize/asset.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

enum class TextureFilter { Nearest, Linear };
enum class TextureWrap { Clamp, Repeat };

class Texture : public Asset {
 public:
  Texture() = default;
  Texture(int width, int height, Color fill = Color(0, 0, 0, 0));
  explicit Texture(Image image);
  ~Texture() override;
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  // A texture from RGBA8 pixels (bottom row first; null leaves it transparent black).
  static std::shared_ptr<Texture> Create(int width, int height, const uint8_t* rgba = nullptr,
                                         TextureFilter filter = TextureFilter::Linear);

  int Width() const { return image_.width; }
  int Height() const { return image_.height; }
  const Image& GetImage() const { return image_; }

  // CPU pixels; a change is uploaded at the next draw.
  void SetPixels(const uint8_t* rgba);                              // whole texture
  void SetPixels(int x, int y, int w, int h, const uint8_t* rgba);  // a region, rows bottom first
  void SetPixel(int x, int y, Color c);
  Color GetPixel(int x, int y) const { return image_.Pixel(x, y); }
  void Resize(int width, int height);       // contents become transparent black
  void Apply() { ++version_; }              // marks the CPU copy as changed (after edits through MutableImage)
  Image& MutableImage() { return image_; }  // edit, then Apply()

  // Copies `source` (pixels of the active render target: RenderTexture::Active(), else the screen
  // target) into this texture at (destX, destY). Without GL the region reads as transparent black.
  void ReadPixels(const Rect& source, int destX, int destY);

  std::vector<uint8_t> EncodeToPNG() const { return image_.EncodePNG(); }

  TextureFilter Filter() const { return filter_; }
  void SetFilter(TextureFilter f) {
    filter_ = f;
    ++version_;
  }
  TextureWrap Wrap() const { return wrap_; }
  void SetWrap(TextureWrap w) {
    wrap_ = w;
    ++version_;
  }

  // The GL texture name, uploading the CPU copy first when it changed; 0 without GL. Renderer use.
  virtual uint32_t GpuHandle() const;
  uint64_t Version() const { return version_; }

 protected:
  Image image_;
  TextureFilter filter_ = TextureFilter::Linear;
  TextureWrap wrap_ = TextureWrap::Clamp;
  uint64_t version_ = 1;
  mutable uint32_t gl_ = 0;
  mutable uint64_t uploaded_ = 0;   // version_ last uploaded
  mutable uint32_t glContext_ = 0;  // context generation gl_ belongs to
};

}  // namespace engine
