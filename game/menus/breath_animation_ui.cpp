/*
 * Scales its object by a curve value each frame and moves the clock on, wrapping it at the time of
 * the last key, which the first frame reads.
 */
#include "game/menus/breath_animation_ui.h"

#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/field_visitor.h"
#include "engine/core/type_registry.h"

ENGINE_REGISTER_COMPONENT(BreathAnimationUI);

void BreathAnimationUI::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("curve", curve);
  v.Field("currentTime", currentTime);
  v.Field("totalTime", totalTime);
}

void BreathAnimationUI::OnFirstFrame() { totalTime = curve.keys.empty() ? 0 : curve.keys.back().time; }

void BreathAnimationUI::OnFrame() {
  float v = curve.Evaluate(currentTime);
  transform().SetLocalScale(engine::Vec3(v, v, 0));
  currentTime += engine::Time::DeltaTime();
  // With an empty curve totalTime is 0, so the clock returns to 0 every frame.
  if (currentTime >= totalTime) currentTime = 0;
}
