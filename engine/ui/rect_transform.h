// RectTransform: a Transform for UI, placed by anchors (fractions of the parent rect), a pivot
// (fraction of its own rect), an anchored position (pixels from the anchor point to the pivot) and a
// size delta (pixels added to the anchor span). The canvas computes the screen rect from these.
//
// The Transform's local position is the pivot's place in the parent's rect, so world positions of UI
// objects are screen pixels under an overlay canvas (coin flights and arrows move them that way).
// The anchored position and the local position describe the same thing; whichever was written last
// wins, and when the parent's rect changes (a new screen size) the anchored position is kept.
#pragma once

#include "engine/core/rect.h"
#include "engine/core/transform.h"

namespace engine {

// A 2D affine map: p' = x * p.x + y * p.y + t. UI layout keeps one per element (local to screen).
struct Affine2 {
  Vec2 x{1, 0}, y{0, 1}, t{0, 0};
  Vec2 Apply(Vec2 p) const { return x * p.x + y * p.y + t; }
  Vec2 ApplyVector(Vec2 v) const { return x * v.x + y * v.y; }
  Affine2 operator*(const Affine2& o) const { return {ApplyVector(o.x), ApplyVector(o.y), Apply(o.t)}; }
  // False when the map is singular (a zero scale): nothing can be inside it.
  bool Invert(Affine2& out) const;
  bool IsAxisAligned() const { return x.y == 0 && y.x == 0; }
};

class RectTransform : public Transform {
 public:
  enum class Axis { Horizontal, Vertical };

  void Visit(FieldVisitor& v) override;

  Vec2 AnchorMin() const { return anchorMin_; }
  void SetAnchorMin(Vec2 a);
  Vec2 AnchorMax() const { return anchorMax_; }
  void SetAnchorMax(Vec2 a);
  Vec2 Pivot() const { return pivot_; }
  void SetPivot(Vec2 p);
  Vec2 AnchoredPosition() const;
  void SetAnchoredPosition(Vec2 p);
  Vec2 SizeDelta() const { return sizeDelta_; }
  void SetSizeDelta(Vec2 s) {
    sizeDelta_ = s;
    Changed();
  }
  // Sets the width or height to `size` units, keeping the anchors (sizeDelta absorbs the difference).
  void SetSizeWithCurrentAnchors(Axis axis, float size);

  // The rect in the parent's space given the parent's rect (pixels); rotation and scale are ignored
  // by layout (they apply when drawing).
  Rect ComputeRect(const Rect& parentRect) const;
  // Where the anchored position is measured from, in the parent's space.
  Vec2 AnchorReference(const Rect& parentRect) const;

  // The own rect in local units, relative to the pivot (as of now: the parent chain is consulted).
  Rect LocalRect() const;
  Vec2 Size() const { return LocalRect().Size(); }

  // The last rect the canvas laid out, in screen pixels (bottom-left origin): the bounding box of the
  // drawn corners when rotated.
  const Rect& ScreenRect() const { return screenRect_; }
  void SetScreenRect(const Rect& r) { screenRect_ = r; }
  // Local units to screen pixels, and the local rect (relative to the pivot), as of the last layout.
  const Affine2& ScreenMatrix() const { return screenMatrix_; }
  const Rect& LaidOutRect() const { return laidOutRect_; }
  // The four corners on screen (bottom-left, bottom-right, top-right, top-left), as of the last layout.
  void ScreenCorners(Vec2 out[4]) const;
  // Screen pixels to local units relative to the pivot; false when the element has a zero scale.
  bool ScreenToLocal(Vec2 screen, Vec2& local) const;
  bool ContainsScreenPoint(Vec2 screen) const;
  uint64_t LayoutVersion() const { return layoutVersion_; }

  // Layout pass (the canvas): keeps the local position and the anchored position in step against the
  // parent's rect, then records the screen placement.
  void ApplyLayout(const Rect& parentRect, const Affine2& parentMatrix);
  // The canvas root: its rect is the screen in canvas units and its matrix maps them to pixels.
  void ApplyRootLayout(const Rect& rect, const Affine2& matrix);

 private:
  void Changed() { ++layoutVersion_; }
  // The parent's rect in its local units right now (walks up to the canvas or the root).
  Rect LiveParentRect() const;
  // Re-anchors after an anchor or pivot change so that the anchored position is kept.
  void KeepAnchoredPosition(Vec2 anchored);
  bool LocalMoved() const;
  Affine2 LocalMatrix() const;

  Vec2 anchorMin_{0.5f, 0.5f}, anchorMax_{0.5f, 0.5f}, pivot_{0.5f, 0.5f};
  Vec2 anchoredPosition_{0}, sizeDelta_{100, 100};
  Vec2 localSeen_{0};    // local position (x, y) when the two were last in step
  bool isRoot_ = false;  // a canvas lays this out as its root
  Rect rootRect_;        // the root's rect (local units)
  Rect laidOutRect_;     // the local rect of the last layout
  Rect screenRect_;
  Affine2 screenMatrix_;
  uint64_t layoutVersion_ = 1;
};

}  // namespace engine
