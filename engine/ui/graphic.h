// Graphic: the base of everything a canvas draws (images, text labels). It has a colour, a flag that
// makes it a raycast target (pointer events hit it; a graphic that is no target lets touches through
// to what lies behind), and fills the UI batch with its geometry in screen pixels.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class RectTransform;
class UiBatch;

// What the canvas hands a graphic when it draws.
struct UiDrawContext {
  const RectTransform* rect = nullptr;  // the graphic's own rect, laid out
  float alpha = 1;                      // multiplied into every vertex (canvas groups)
};

class Graphic : public Component {
 public:
  void Visit(FieldVisitor& v) override;  // color, raycastTarget

  const Color& GetColor() const { return color_; }
  void SetColor(const Color& c) { color_ = c; }
  bool RaycastTarget() const { return raycastTarget_; }
  void SetRaycastTarget(bool target) { raycastTarget_ = target; }

  // A colour multiplied on top of `color` while drawing (buttons tint their graphic when pressed).
  const Color& Tint() const { return tint_; }
  void SetTint(const Color& c) { tint_ = c; }
  Color DrawColor(float alpha) const;  // color x tint, alpha multiplied

  // The own RectTransform; null when the object has a plain Transform (then nothing is drawn).
  RectTransform* rectTransform() const;

  // Adds this graphic's geometry to `batch`; the canvas calls it in drawing order.
  virtual void Populate(UiBatch& batch, const UiDrawContext& context) = 0;
  // Whether `screenPoint` (pixels) hits this graphic; the rect by default. An override may narrow the
  // laid-out rect but not widen it: the canvas skips points outside that rect's bounding box.
  virtual bool HitTest(Vec2 screenPoint) const;

 protected:
  Color color_{1, 1, 1, 1};
  bool raycastTarget_ = true;
  Color tint_{1, 1, 1, 1};
};

}  // namespace engine
