/*
 * Keeps two descriptions of a UI element's place in agreement, the anchored position and the
 * Transform's local position, and turns them into screen geometry. localSeen_ holds the local x
 * and y from when both last agreed; a difference from it means the element was moved through the
 * Transform, and the anchored position is then derived from the move. Setters work against the
 * live parent chain, while the screen queries read what the last layout pass stored. A parent must
 * be laid out before its children, because each pass takes the parent's rect and matrix.
 */
#include "engine/ui/rect_transform.h"

#include "engine/core/field_visitor.h"
#include "engine/core/type_registry.h"
#include "engine/serialize/scene_file.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

ENGINE_REGISTER_COMPONENT(RectTransform);

namespace {
// An object record with a "rect" key gets a RectTransform; the key's object holds its layout fields.
[[maybe_unused]] const bool kRectKindRegistered = [] {
  // The five names are the fields Visit adds to those of Transform, so the two lists change
  // together.
  SceneFile::RegisterTransformKind(
      {"rect", {"anchorMin", "anchorMax", "pivot", "anchoredPosition", "sizeDelta"}, typeid(RectTransform), [] {
         return std::make_unique<RectTransform>();
       }});
  return true;
}();
}  // namespace

// `out` must be another object than this one, since x and y are still read after out.x is written.
// The determinant is the product of the scales: a uniform scale below about 1e-6 counts as
// singular, and `out` is then left untouched.
bool Affine2::Invert(Affine2& out) const {
  float det = x.x * y.y - y.x * x.y;
  if (std::fabs(det) < 1e-12f) return false;
  float inv = 1.f / det;
  out.x = Vec2(y.y * inv, -x.y * inv);
  out.y = Vec2(-y.x * inv, x.x * inv);
  // Needs out.x and out.y already set. With scale 2 and t = (10, 0), out.x is (0.5, 0) and out.t
  // becomes (-5, 0).
  out.t = -(out.x * t.x + out.y * t.y);
  return true;
}

void RectTransform::Visit(FieldVisitor& v) {
  // Must come first: when loading, the code below reads the local position it fills in.
  Transform::Visit(v);
  v.Field("anchorMin", anchorMin_);
  v.Field("anchorMax", anchorMax_);
  v.Field("pivot", pivot_);
  if (v.IsLoading()) {
    // A file that gives no anchored position places the element by its "position".
    constexpr float kAbsent = std::numeric_limits<float>::quiet_NaN();
    Vec2 ap(kAbsent);
    v.Field("anchoredPosition", ap);
    if (std::isnan(ap.x) || std::isnan(ap.y)) {
      anchoredPosition_ = Vec2(LocalPosition());
      localSeen_ = Vec2(LocalPosition()) + Vec2(1);  // "moved": the next layout derives it
    } else {
      anchoredPosition_ = ap;
      localSeen_ = Vec2(LocalPosition());  // in step: the next layout applies the anchors
    }
  } else {
    // Goes through the getter, so a move not yet seen by a layout is saved as well.
    Vec2 ap = AnchoredPosition();
    v.Field("anchoredPosition", ap);
  }
  v.Field("sizeDelta", sizeDelta_);
  if (v.IsLoading()) Changed();
}

// Exact comparison is enough because localSeen_ is a copy and not a recomputed value. Depth (z) is
// ignored.
bool RectTransform::LocalMoved() const {
  Vec3 lp = LocalPosition();
  return lp.x != localSeen_.x || lp.y != localSeen_.y;
}

// With the parent spanning -100 to 100 and anchors 0.25 and 0.75, the span is -50 to 50, and pivot
// 0.5 gives 0. When both anchors are equal the pivot has no influence.
Vec2 RectTransform::AnchorReference(const Rect& p) const {
  float minX = p.x + p.width * anchorMin_.x, maxX = p.x + p.width * anchorMax_.x;
  float minY = p.y + p.height * anchorMin_.y, maxY = p.y + p.height * anchorMax_.y;
  return {minX + (maxX - minX) * pivot_.x, minY + (maxY - minY) * pivot_.y};
}

// Uses the stored anchored position, so a move through the Transform counts only after a layout or
// setter has taken it in.
Rect RectTransform::ComputeRect(const Rect& p) const {
  float w = p.width * (anchorMax_.x - anchorMin_.x) + sizeDelta_.x;
  float h = p.height * (anchorMax_.y - anchorMin_.y) + sizeDelta_.y;
  // The anchored position is measured from the pivot-weighted anchor reference point.
  Vec2 pivotAt = AnchorReference(p) + anchoredPosition_;
  return {pivotAt.x - w * pivot_.x, pivotAt.y - h * pivot_.y, w, h};
}

// Recurses with LocalRect up the chain until a root or a parent that is not a RectTransform, which
// yields a default Rect.
Rect RectTransform::LiveParentRect() const {
  if (auto* parent = dynamic_cast<const RectTransform*>(Parent())) return parent->LocalRect();
  return {};
}

Rect RectTransform::LocalRect() const {
  if (isRoot_) return rootRect_;
  Rect p = LiveParentRect();
  float w = p.width * (anchorMax_.x - anchorMin_.x) + sizeDelta_.x;
  float h = p.height * (anchorMax_.y - anchorMin_.y) + sizeDelta_.y;
  return {-w * pivot_.x, -h * pivot_.y, w, h};
}

// Derives a moved position on each call without storing it; ApplyLayout or a setter does that.
Vec2 RectTransform::AnchoredPosition() const {
  if (LocalMoved()) return Vec2(LocalPosition()) - AnchorReference(LiveParentRect());
  return anchoredPosition_;
}

void RectTransform::SetAnchoredPosition(Vec2 p) {
  anchoredPosition_ = p;
  Vec2 at = AnchorReference(LiveParentRect()) + p;
  Vec3 lp = LocalPosition();
  if (lp.x != at.x || lp.y != at.y) SetLocalPosition(Vec3(at, lp.z));
  // Without this the new local position would look like an outside move at the next layout.
  localSeen_ = at;
  Changed();
}

void RectTransform::KeepAnchoredPosition(Vec2 anchored) {
  // The local position was in step before the change (AnchoredPosition() resolved any move), so
  // re-applying the anchored position puts the pivot where the new anchors say.
  localSeen_ = Vec2(LocalPosition());
  SetAnchoredPosition(anchored);
}

void RectTransform::SetAnchorMin(Vec2 a) {
  // Read before the anchor changes: a pending move has to be measured against the old anchors. The
  // size delta stays, so the size may change: in a parent 200 wide, with anchorMax 0.5 and delta
  // 100, moving anchorMin from 0.5 to 0 widens the element from 100 to 200.
  Vec2 ap = AnchoredPosition();
  anchorMin_ = a;
  KeepAnchoredPosition(ap);
}
void RectTransform::SetAnchorMax(Vec2 a) {
  Vec2 ap = AnchoredPosition();
  anchorMax_ = a;
  KeepAnchoredPosition(ap);
}
void RectTransform::SetPivot(Vec2 p) {
  Vec2 ap = AnchoredPosition();
  pivot_ = p;
  KeepAnchoredPosition(ap);
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  Rect p = LiveParentRect();
  // For size 150 in a parent 200 wide with anchors 0 and 1, the delta becomes -50.
  if (axis == Axis::Horizontal) sizeDelta_.x = size - p.width * (anchorMax_.x - anchorMin_.x);
  else sizeDelta_.y = size - p.height * (anchorMax_.y - anchorMin_.y);
  Changed();
}

Affine2 RectTransform::LocalMatrix() const {
  const Quat& q = LocalRotation();
  const Vec3& s = LocalScale();
  const Vec3& lp = LocalPosition();
  Affine2 m;
  // No rotation: writing exact zeros keeps IsAxisAligned true, which selects the cheaper paths in
  // Bounds and ContainsScreenPoint.
  if (q.x == 0 && q.y == 0 && q.z == 0) {
    m.x = Vec2(s.x, 0);
    m.y = Vec2(0, s.y);
  } else {
    // An overlay canvas is orthographic: a tilted element shows its rotation projected onto the screen.
    m.x = Vec2(q * Vec3(1, 0, 0)) * s.x;
    m.y = Vec2(q * Vec3(0, 1, 0)) * s.y;
  }
  m.t = Vec2(lp);
  return m;
}

static Rect Bounds(const Affine2& m, const Rect& r) {
  // Two opposite corners suffice here; min and fabs cover a negative scale, which swaps them.
  if (m.IsAxisAligned()) {
    Vec2 a = m.Apply(r.Min()), b = m.Apply(r.Max());
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
  }
  Vec2 c[4] = {m.Apply(r.Min()), m.Apply({r.x + r.width, r.y}), m.Apply(r.Max()), m.Apply({r.x, r.y + r.height})};
  Vec2 lo = c[0], hi = c[0];
  for (const Vec2& p : c) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

void RectTransform::ApplyLayout(const Rect& parentRect, const Affine2& parentMatrix) {
  isRoot_ = false;
  Vec3 lp = LocalPosition();
  Vec2 ref = AnchorReference(parentRect);
  if (lp.x != localSeen_.x || lp.y != localSeen_.y) {
    anchoredPosition_ = Vec2(lp) - ref;  // moved through the Transform: that placement stands
  } else {
    // The parent's rect may have changed: with both anchors at 1 and anchored position -20, a
    // parent growing from -100..100 to -150..150 moves the pivot from 80 to 130.
    Vec2 at = ref + anchoredPosition_;
    if (lp.x != at.x || lp.y != at.y) SetLocalPosition(Vec3(at, lp.z));
  }
  localSeen_ = Vec2(LocalPosition());
  float w = parentRect.width * (anchorMax_.x - anchorMin_.x) + sizeDelta_.x;
  float h = parentRect.height * (anchorMax_.y - anchorMin_.y) + sizeDelta_.y;
  laidOutRect_ = Rect{-w * pivot_.x, -h * pivot_.y, w, h};
  screenMatrix_ = parentMatrix * LocalMatrix();
  screenRect_ = Bounds(screenMatrix_, laidOutRect_);
}

// The matrix is taken as the complete map to the screen; the root's own rotation and scale are not
// multiplied in. The size delta and anchored position are overwritten on each call.
void RectTransform::ApplyRootLayout(const Rect& rect, const Affine2& matrix) {
  isRoot_ = true;
  rootRect_ = rect;
  laidOutRect_ = rect;
  sizeDelta_ = rect.Size();
  anchoredPosition_ = Vec2(LocalPosition());
  localSeen_ = Vec2(LocalPosition());
  screenMatrix_ = matrix;
  screenRect_ = Bounds(matrix, rect);
}

void RectTransform::ScreenCorners(Vec2 out[4]) const {
  const Rect& r = laidOutRect_;
  out[0] = screenMatrix_.Apply(r.Min());
  out[1] = screenMatrix_.Apply({r.x + r.width, r.y});
  out[2] = screenMatrix_.Apply(r.Max());
  out[3] = screenMatrix_.Apply({r.x, r.y + r.height});
}

bool RectTransform::ScreenToLocal(Vec2 screen, Vec2& local) const {
  Affine2 inv;
  if (!screenMatrix_.Invert(inv)) return false;
  local = inv.Apply(screen);
  return true;
}

// A rotated element is tested in local units, as its bounding box also covers area outside it. The
// unrotated case reads screenRect_, so a rect given to SetScreenRect counts there.
bool RectTransform::ContainsScreenPoint(Vec2 screen) const {
  if (screenMatrix_.IsAxisAligned()) return screenRect_.Contains(screen);
  Vec2 local;
  if (!ScreenToLocal(screen, local)) return false;
  return laidOutRect_.Contains(local);
}

}  // namespace engine
