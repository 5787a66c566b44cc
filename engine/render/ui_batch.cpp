/*
 * Collects UI geometry into one vertex and one index list, split into commands that each cover a
 * run of indices with one texture and clip. Every add first asks CommandFor() for the run to
 * extend, then appends its geometry and raises that run's count. Submission order is kept, so
 * alternating textures produce separate commands.
 */
#include "engine/render/ui_batch.h"

#include "engine/render/image.h"

#include <algorithm>

namespace engine {

namespace {
// Rectangles that do not overlap give zero size, not a negative one: spans 0-10 and 20-25 give
// width 0.
Rect Intersect(const Rect& a, const Rect& b) {
  float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
  return Rect{x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}
bool SameClip(const Rect& a, const Rect& b) { return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height; }
// Pushed clips have sizes of at least 0, so the width of -1 cannot be mistaken for one.
constexpr Rect kNoClip{0, 0, -1, -1};
}  // namespace

void UiBatch::Clear() {
  vertices_.clear();
  indices_.clear();
  commands_.clear();
  clipStack_.clear();
}

// The returned reference holds only until the next command is added.
UiCommand& UiBatch::CommandFor(const Texture* texture) {
  const Rect clip = clipStack_.empty() ? kNoClip : clipStack_.back();
  if (!commands_.empty()) {
    UiCommand& last = commands_.back();
    if (last.texture == texture && SameClip(last.clip, clip)) return last;
    // Its start offset is still right, because no indices have been appended since it was made.
    if (last.indexCount == 0) {  // an empty run left by a clip change: reuse it
      last.texture = texture;
      last.clip = clip;
      return last;
    }
  }
  commands_.push_back(UiCommand{texture, clip, static_cast<uint32_t>(indices_.size()), 0});
  return commands_.back();
}

void UiBatch::AddQuad(const Rect& r, const Color& color, const Texture* texture, const Vec4& uv) {
  const Vec2 corners[4] = {{r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
  const Vec2 uvs[4] = {{uv.x, uv.y}, {uv.z, uv.y}, {uv.z, uv.w}, {uv.x, uv.w}};
  AddQuad(corners, uvs, color, texture);
}

void UiBatch::AddQuad(const Vec2 corners[4], const Vec2 uvs[4], const Color& color, const Texture* texture) {
  UiCommand& cmd = CommandFor(texture);
  uint32_t base = static_cast<uint32_t>(vertices_.size());
  uint32_t packed = PackColor(color);
  for (int i = 0; i < 4; ++i) vertices_.push_back(UiVertex{corners[i], uvs[i], packed});
  // Two triangles share the diagonal from corner 0 to 2; with base 4 the indices are 4, 5, 6, 4,
  // 6, 7.
  for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) indices_.push_back(base + i);
  cmd.indexCount += 6;
}

// Indices count from the start of `vertices` and are shifted by `base`. A triangle with an index
// out of range is skipped whole, and one or two leftover indices are ignored.
void UiBatch::AddTriangles(std::span<const UiVertex> vertices, std::span<const uint16_t> indices, const Texture* texture) {
  if (vertices.empty() || indices.empty()) return;
  UiCommand& cmd = CommandFor(texture);
  uint32_t base = static_cast<uint32_t>(vertices_.size());
  vertices_.insert(vertices_.end(), vertices.begin(), vertices.end());
  uint32_t added = 0;
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    if (indices[i] >= vertices.size() || indices[i + 1] >= vertices.size() || indices[i + 2] >= vertices.size()) continue;
    for (size_t k = 0; k < 3; ++k) indices_.push_back(base + indices[i + k]);
    added += 3;
  }
  cmd.indexCount += added;
}

// A nested clip can only shrink its parent. Empty results are pushed too, so each push still pairs
// with one pop.
void UiBatch::PushClipRect(const Rect& rect) {
  clipStack_.push_back(clipStack_.empty() ? Rect{rect.x, rect.y, std::max(0.f, rect.width), std::max(0.f, rect.height)}
                                          : Intersect(clipStack_.back(), rect));
}

void UiBatch::PopClipRect() {
  if (!clipStack_.empty()) clipStack_.pop_back();
}

}  // namespace engine
