// RenderTexture: a texture that cameras draw into (a GL framebuffer with a colour texture and an
// optional depth buffer). UI images can show it like any Texture. Reading it back copies the
// GPU picture into a Texture (Texture::ReadPixels) or an Image. Headless it is a plain texture
// that cameras never draw into.
// Content: {"type": "RenderTexture", "width": 256, "height": 256, "depth": 24}.
#pragma once

#include "engine/render/texture.h"

#include <memory>

namespace engine {

class RenderTexture : public Texture {
 public:
  RenderTexture() = default;
  RenderTexture(int width, int height, int depthBits = 24);
  ~RenderTexture() override;

  void Visit(FieldVisitor& v) override;
  void OnLoaded() override;

  int DepthBits() const { return depthBits_; }  // 0, 16 or 24
  void SetSize(int width, int height);          // the GPU picture is lost
  void SetDepthBits(int bits);

  // A texture from a pool: a released one of the same size and depth when there is one.
  static std::shared_ptr<RenderTexture> GetTemporary(int width, int height, int depthBits = 24);
  static void ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture);

  // The target that Texture::ReadPixels reads from; null = the screen target.
  static RenderTexture* Active();
  static void SetActive(RenderTexture* texture);

  // The GPU picture read back (bottom row first); without GL the CPU copy, transparent black.
  Image ReadBack() const;

  uint32_t GpuHandle() const override;               // the colour texture (created as needed)
  uint32_t Framebuffer() const;                      // the GL framebuffer, created as needed; 0 without GL
  bool Drawn() const { return drawnVersion_ != 0; }  // a camera has drawn into it at least once
  void MarkDrawn() { ++drawnVersion_; }

 private:
  void ReleaseGpu();
  int depthBits_ = 24;
  mutable uint32_t fbo_ = 0, depthRb_ = 0;
  mutable int gpuWidth_ = 0, gpuHeight_ = 0, gpuDepth_ = 0;
  uint64_t drawnVersion_ = 0;
};

}  // namespace engine
