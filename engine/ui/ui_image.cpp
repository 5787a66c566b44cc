/*
 * Draws a sprite or a plain colour into a UI rect as quads or a triangle fan. Drawing starts from
 * the laid-out rect, optionally fits it to the sprite's proportions, then takes one of three
 * paths: a partial fill, a single quad or a nine-slice grid. Shapes are worked out in the rect's
 * local space and reach the screen through its matrix just before they enter the batch. The rect
 * must therefore be laid out before drawing.
 */
#include "engine/ui/ui_image.h"

#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/render/image.h"
#include "engine/ui/rect_transform.h"

#include <algorithm>
#include <cmath>

namespace engine {

// The names stand in the enum's declaration order; keep the two in step when adding a value.
template <>
struct EnumNames<ImageType> {
  static std::vector<std::string_view> Get() { return {"Simple", "Sliced", "Filled"}; }
};
template <>
struct EnumNames<FillMethod> {
  static std::vector<std::string_view> Get() { return {"Horizontal", "Vertical", "Radial360"}; }
};

// "Image" in content: the name UI designers expect; the class name keeps clear of engine::Image
// (pixels in memory).
ENGINE_REGISTER_COMPONENT_AS(UiImage, "Image").Method("SetNativeSize", &UiImage::SetNativeSize);

void UiImage::Visit(FieldVisitor& v) {
  Graphic::Visit(v);
  v.Field("sprite", sprite_);
  v.Field("imageType", type_);  // "type" names the component in scene files
  v.Field("preserveAspect", preserveAspect_);
  v.Field("fillMethod", fillMethod_);
  v.Field("fillOrigin", fillOrigin_);
  v.Field("fillAmount", fillAmount_);
  v.Field("fillClockwise", fillClockwise_);
  // Loading writes the field directly, past SetFillAmount, so the range is enforced here as well.
  if (v.IsLoading()) fillAmount_ = std::clamp(fillAmount_, 0.f, 1.f);
}

// NaN is caught first because std::clamp would hand it back unchanged.
void UiImage::SetFillAmount(float amount) { fillAmount_ = std::isnan(amount) ? 0.f : std::clamp(amount, 0.f, 1.f); }

void UiImage::SetNativeSize() {
  Sprite* s = GetSprite();
  RectTransform* rt = rectTransform();
  if (!s || !rt) return;
  Vec2 px = s->PixelSize();
  rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, px.x);
  rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, px.y);
}

float UiImage::Geometry::Area() const {
  float a = 0;
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    Vec2 p = positions[indices[i]], q = positions[indices[i + 1]], r = positions[indices[i + 2]];
    // Half the cross product of two edges; the absolute value makes winding irrelevant. A 10 x 4
    // rect half filled horizontally gives two triangles of 10, so 20.
    a += std::fabs((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y)) * 0.5f;
  }
  return a;
}

void UiImage::BuildFill(const Rect& rect, const Vec4& uvRect, FillMethod method, int origin, float amount, bool clockwise,
                        Geometry& out) {
  out.positions.clear();
  out.uvs.clear();
  out.indices.clear();
  amount = std::isnan(amount) ? 0.f : std::clamp(amount, 0.f, 1.f);
  // An empty result is how callers learn that there is nothing to draw.
  if (amount <= 0 || rect.width <= 0 || rect.height <= 0) return;
  // Points are made in the unit square [0, 1]^2 of the rect and mapped at the end.
  auto add = [&](Vec2 n) {
    out.positions.push_back({rect.x + n.x * rect.width, rect.y + n.y * rect.height});
    out.uvs.push_back({uvRect.x + n.x * (uvRect.z - uvRect.x), uvRect.y + n.y * (uvRect.w - uvRect.y)});
  };
  auto quad = [&](Vec2 lo, Vec2 hi) {
    // Counter-clockwise from the lower corner. The fixed indices hold only because no other point
    // has been added before.
    add(lo);
    add({hi.x, lo.y});
    add(hi);
    add({lo.x, hi.y});
    out.indices = {0, 1, 2, 0, 2, 3};
  };
  if (method == FillMethod::Horizontal) {
    // Positions and uvs shrink alike, so the picture is uncovered, not squeezed: 0.25 from the
    // right shows x from 0.75 to 1. An origin other than 1 counts as left.
    if (origin == 1) quad({1 - amount, 0}, {1, 1});
    else quad({0, 0}, {amount, 1});
    return;
  }
  if (method == FillMethod::Vertical) {
    if (origin == 1) quad({0, 1 - amount}, {1, 1});
    else quad({0, 0}, {1, amount});
    return;
  }
  // A full turn needs no centre point or fan, just the plain quad.
  if (amount >= 1) {
    quad({0, 0}, {1, 1});
    return;
  }
  // Radial: a fan from the centre over the wedge that starts at the origin's direction and turns
  // amount x 360 degrees; the rect's corners inside the wedge are part of its outline.
  static constexpr float kOriginAngle[4] = {-90, 0, 90, 180};  // bottom, right, top, left
  // The origin can be any integer from content or the setter, so it is clamped before it indexes
  // the table.
  float start = kOriginAngle[std::clamp(origin, 0, 3)];
  float dir = clockwise ? -1.f : 1.f;
  float sweep = amount * 360.f;
  auto boundary = [](float degrees) {
    float r = glm::radians(degrees);
    Vec2 d(std::cos(r), std::sin(r));
    // Dividing by the larger component pushes the direction out to the square's edge: 0 degrees
    // lands on (1, 0.5), 45 degrees on the corner (1, 1). Angles belong to the unit square, so 45
    // degrees meets the corner in a rect of any proportions.
    d /= std::max(std::fabs(d.x), std::fabs(d.y));
    return Vec2(0.5f) + d * 0.5f;
  };
  add({0.5f, 0.5f});
  add(boundary(start));
  // Corners sit at 45 + 90k degrees; walk them in the sweep's direction.
  float first = dir > 0 ? std::floor((start - 45.f) / 90.f + 1.f) * 90.f + 45.f
                        : std::ceil((start - 45.f) / 90.f - 1.f) * 90.f + 45.f;
  // From the top (90), clockwise by half, the sweep ends at -90: corners 45 and -45 are added,
  // -135 lies beyond. With the centre and both ends that makes five points. The strict comparison
  // leaves out a corner exactly at the end, which the next line adds anyway.
  for (float a = first; dir > 0 ? a < start + sweep : a > start - sweep; a += 90.f * dir) add(boundary(a));
  add(boundary(start + dir * sweep));
  // Point 0 is the centre, so five points give three triangles. A clockwise sweep lists its
  // outline the other way round, hence the swapped pair.
  for (uint16_t i = 1; size_t(i) + 1 < out.positions.size(); ++i) {
    // Keep every triangle counter-clockwise on screen.
    if (dir > 0) out.indices.insert(out.indices.end(), {0, i, uint16_t(i + 1)});
    else out.indices.insert(out.indices.end(), {0, uint16_t(i + 1), i});
  }
}

void UiImage::EmitGeometry(UiBatch& batch, const Geometry& g, const Affine2& m, const Color& c, const Texture* tex) const {
  thread_local std::vector<UiVertex> verts;
  verts.clear();
  uint32_t packed = PackColor(c);
  for (size_t i = 0; i < g.positions.size(); ++i) verts.push_back(UiVertex{m.Apply(g.positions[i]), g.uvs[i], packed});
  batch.AddTriangles(verts, g.indices, tex);
}

void UiImage::Populate(UiBatch& batch, const UiDrawContext& ctx) {
  Color c = DrawColor(ctx.alpha);
  if (c.a <= 0) return;
  Rect r = ctx.rect->LaidOutRect();
  const Affine2& m = ctx.rect->ScreenMatrix();
  Sprite* sp = GetSprite();
  const Texture* tex = sp ? sp->GetTexture() : nullptr;
  Vec4 uv = sp ? sp->UvRect() : Vec4(0, 0, 1, 1);
  // Done before the type is looked at, so it affects all three. A 50 x 50 sprite in a 200 x 100
  // rect gets k = 2 and becomes 100 x 100, moved in by 50 on the left.
  if (preserveAspect_ && sp) {
    Vec2 px = sp->PixelSize();
    if (px.x > 0 && px.y > 0 && r.width > 0 && r.height > 0) {
      float k = std::min(r.width / px.x, r.height / px.y);
      Vec2 size = px * k;
      r = Rect{r.x + (r.width - size.x) * 0.5f, r.y + (r.height - size.y) * 0.5f, size.x, size.y};
    }
  }
  auto quadUv = [&](const Rect& q, const Vec4& quv) {
    Vec2 corners[4] = {m.Apply(q.Min()), m.Apply({q.x + q.width, q.y}), m.Apply(q.Max()), m.Apply({q.x, q.y + q.height})};
    Vec2 uvs[4] = {{quv.x, quv.y}, {quv.z, quv.y}, {quv.z, quv.w}, {quv.x, quv.w}};
    batch.AddQuad(corners, uvs, c, tex);
  };
  if (type_ == ImageType::Filled) {
    thread_local Geometry g;
    BuildFill(r, uv, fillMethod_, fillOrigin_, fillAmount_, fillClockwise_, g);
    if (!g.indices.empty()) EmitGeometry(batch, g, m, c, tex);
    return;
  }
  Vec4 border = sp ? sp->Border() : Vec4(0);
  // Without a sprite the border is zero, so this return also guarantees that `sp` is not null
  // below.
  if (type_ != ImageType::Sliced || border == Vec4(0)) {
    quadUv(r, uv);
    return;
  }
  // Nine-slice: borders keep their pixel size (one sprite pixel per unit) unless the rect is too
  // small for them, then they shrink together.
  Vec2 px = sp->PixelSize();
  // Left and right borders totalling 30 in a rect 15 wide give 0.5, which leaves the middle column
  // no width. Each axis has its own factor.
  float kx = std::min(1.f, border.x + border.z > 0 ? r.width / (border.x + border.z) : 1.f);
  float ky = std::min(1.f, border.y + border.w > 0 ? r.height / (border.y + border.w) : 1.f);
  float xs[4] = {r.x, r.x + border.x * kx, r.x + r.width - border.z * kx, r.x + r.width};
  float ys[4] = {r.y, r.y + border.y * ky, r.y + r.height - border.w * ky, r.y + r.height};
  // The uvs use the unscaled border, so a shrunken border still shows all of its pixels.
  float us[4] = {uv.x, uv.x + (uv.z - uv.x) * border.x / px.x, uv.z - (uv.z - uv.x) * border.z / px.x, uv.z};
  float vs[4] = {uv.y, uv.y + (uv.w - uv.y) * border.y / px.y, uv.w - (uv.w - uv.y) * border.w / px.y, uv.w};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) {
      Rect q{xs[col], ys[row], xs[col + 1] - xs[col], ys[row + 1] - ys[row]};
      // Drops the cells of a missing border and a middle squeezed to nothing.
      if (q.width <= 0 || q.height <= 0) continue;
      quadUv(q, Vec4(us[col], vs[row], us[col + 1], vs[row + 1]));
    }
}

}  // namespace engine
