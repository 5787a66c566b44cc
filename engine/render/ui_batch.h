// UiBatch: the screen-space draw list the UI canvas fills every frame and the renderer draws on top
// of the scene. Coordinates are pixels of the rendering resolution (Screen::Width() x
// Screen::Height()) with the origin at the bottom-left corner; drawing follows the order of the calls
// (later on top). Texture null means plain colour. Colours are straight (not premultiplied) alpha.
//
// How the UI gets on screen: register an overlay with Graphics::AddOverlay (graphics.h); each rendered
// frame the renderer clears a batch, calls the overlay to fill it and draws it. Without GL nothing is
// drawn, but the batch is still filled, so layout and its tests need no context.
// Textures to draw come from Texture::Create (RGBA8, bottom row first), e.g. font atlases, sprite
// sheets, and render textures (RenderTexture is a Texture).
#pragma once

#include "engine/core/math.h"
#include "engine/core/rect.h"

#include <cstdint>
#include <span>
#include <vector>

namespace engine {

class Texture;

struct UiVertex {
  Vec2 position{0};              // pixels, bottom-left origin
  Vec2 uv{0};                    // (0, 0) = bottom-left of the texture
  uint32_t color = 0xFFFFFFFFu;  // RGBA8, r in the lowest byte (PackColor)
};

// A run of indices drawn with one texture and one clip rect.
struct UiCommand {
  const Texture* texture = nullptr;
  Rect clip;  // pixels; width < 0 means no clipping
  uint32_t firstIndex = 0;
  uint32_t indexCount = 0;
};

class UiBatch {
 public:
  void Clear();

  // An axis-aligned quad; uvRect = (u0, v0, u1, v1): the uvs at the rect's bottom-left and top-right.
  void AddQuad(const Rect& rect, const Color& color, const Texture* texture = nullptr, const Vec4& uvRect = Vec4(0, 0, 1, 1));
  // A quad by its corners (bottom-left, bottom-right, top-right, top-left) and their uvs: rotated
  // or scaled images.
  void AddQuad(const Vec2 corners[4], const Vec2 uvs[4], const Color& color, const Texture* texture = nullptr);
  // Free triangles (radial fills, nine-slices): indices point into `vertices`.
  void AddTriangles(std::span<const UiVertex> vertices, std::span<const uint16_t> indices, const Texture* texture = nullptr);

  // Clipping: later draws are cut to `rect` intersected with the current clip, until PopClipRect.
  void PushClipRect(const Rect& rect);
  void PopClipRect();
  bool HasClip() const { return !clipStack_.empty(); }

  const std::vector<UiVertex>& Vertices() const { return vertices_; }
  const std::vector<uint32_t>& Indices() const { return indices_; }
  const std::vector<UiCommand>& Commands() const { return commands_; }
  bool Empty() const { return indices_.empty(); }

 private:
  UiCommand& CommandFor(const Texture* texture);
  std::vector<UiVertex> vertices_;
  std::vector<uint32_t> indices_;
  std::vector<UiCommand> commands_;
  std::vector<Rect> clipStack_;
};

}  // namespace engine
