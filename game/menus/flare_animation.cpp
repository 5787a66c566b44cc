/*
 * Repeats one tween without any per-frame code: the first frame builds it, its completion calls
 * Rest, and the timer in Rest puts the object back at startPosX and restarts the same tween.
 */
#include "game/menus/flare_animation.h"

#include "engine/rx/observable.h"
#include "engine/core/field_visitor.h"
#include "engine/core/type_registry.h"
#include "engine/ui/rect_transform.h"

ENGINE_REGISTER_COMPONENT(FlareAnimation);

void FlareAnimation::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("startPosX", startPosX);
  v.Field("endPosX", endPosX);
  v.Field("animationTime", animationTime);
  v.Field("animationDelayTime", animationDelayTime);
}

void FlareAnimation::OnFirstFrame() {
  auto* rect = dynamic_cast<engine::RectTransform*>(&transform());
  if (!rect) return;
  rect->SetAnchoredPosition({startPosX, rect->AnchoredPosition().y});
  // Auto-kill is off because Rest restarts this tween after it has completed.
  tween = engine::Tween::AnchorPosX(*rect, endPosX, animationTime)
              .SetEase(engine::Ease::Linear)
              .SetAutoKill(false)
              .OnComplete([this] { Rest(); });
}

void FlareAnimation::Rest() {
  engine::rx::Timer(animationDelayTime).TakeUntilDisable(this).Subscribe([this] {
    auto* rect = dynamic_cast<engine::RectTransform*>(&transform());
    // A tween killed during the wait is not restarted.
    if (!rect || !tween.IsActive()) return;
    rect->SetAnchoredPosition({startPosX, rect->AnchoredPosition().y});
    tween.Restart();
  });
}

// The completion callback holds this, so the tween must not outlive the component.
void FlareAnimation::OnDestroy() { tween.Kill(); }
