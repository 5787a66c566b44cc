/*
 * Supplies the shared drawing colour and the default hit test, which fails for an object without a
 * RectTransform.
 */
#include "engine/ui/graphic.h"

#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/ui/rect_transform.h"

namespace engine {

void Graphic::Visit(FieldVisitor& v) {
  Component::Visit(v);
  v.Field("color", color_);
  v.Field("raycastTarget", raycastTarget_);
}

Color Graphic::DrawColor(float alpha) const {
  // Opacities multiply: colour 0.8, tint 0.5 and canvas 0.5 draw at 0.2.
  return Color(color_.r * tint_.r, color_.g * tint_.g, color_.b * tint_.b, color_.a * tint_.a * alpha);
}

RectTransform* Graphic::rectTransform() const {
  return HasGameObject() ? dynamic_cast<RectTransform*>(&gameObject().transform()) : nullptr;
}

bool Graphic::HitTest(Vec2 screenPoint) const {
  const RectTransform* rt = rectTransform();
  return rt && rt->ContainsScreenPoint(screenPoint);
}

}  // namespace engine
