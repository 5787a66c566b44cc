#include "game/menus/level_bar.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/field_visitor.h"
#include "engine/core/type_registry.h"
#include "engine/ui/text_label.h"
#include "engine/ui/ui_image.h"
#include "game/menus/stored_level.h"

#include <algorithm>
#include <string>

ENGINE_REGISTER_COMPONENT(LevelBar);

void LevelBar::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("circleTemplate", circleTemplate);
  v.Field("offSprite", offSprite);
  v.Field("onSprite", onSprite);
  v.Field("currentSprite", currentSprite);
  v.Field("initAtStart", initAtStart);
  v.Field("startMaxValue", startMaxValue);
  v.Field("rectTransform", rectTransform);
  v.Field("value", value);
  v.Field("maxValue", maxValue);
}

void LevelBar::OnFirstFrame() {
  rectTransform = dynamic_cast<engine::RectTransform*>(&transform());
  if (!initAtStart) return;
  SetMaxValue(startMaxValue);
  // The remainder is the place within the stage: with five circles, stored level 7 gives value 2.
  // The check keeps a zero count out of the modulo.
  if (maxValue > 0) SetValue(StoredLevelNumber() % maxValue);
}

void LevelBar::SetMaxValue(int n) {
  n = std::max(0, n);
  if (n == maxValue) return;
  if (n < maxValue) {
    // Detached before the deferred destroy, so that the children left are exactly the circles kept.
    for (int i = transform().ChildCount() - 1; i >= n; --i) {
      engine::Transform* child = transform().GetChild(i);
      child->SetParent(nullptr, false);
      engine::Destroy(&child->gameObject());
    }
  } else if (!circleTemplate || !circleTemplate->Root()) {
    engine::Log::Error("LevelBar: no circleTemplate; no circles made", this);
    return;
  } else {
    for (int i = maxValue; i < n; ++i) engine::Instantiate(*circleTemplate->Root(), &transform());
  }
  // The canvas has no row layout of its own: each circle takes its 100-unit slot from the left.
  for (int i = 0; i < n && i < transform().ChildCount(); ++i)
    if (auto* slot = dynamic_cast<engine::RectTransform*>(transform().GetChild(i))) {
      slot->SetAnchorMin({0, 0.5f});
      slot->SetAnchorMax({0, 0.5f});
      slot->SetAnchoredPosition({(i + 0.5f) * kCircleWidth, 0});
    }
  if (engine::RectTransform* rect = rectTransform.Get())
    rect->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, n * kCircleWidth);
  // Stored last, since the creation loop above starts from the old count; without a template the
  // method has already returned and the old count stands.
  maxValue = n;
}

void LevelBar::SetValue(int v) {
  value = v;
  // The circles stand for the levels of the current stage, shown counting from 1.
  const int64_t stageStart = maxValue > 0 ? StoredLevelNumber() - StoredLevelNumber() % maxValue : 0;
  for (int i = 0; i < maxValue && i < transform().ChildCount(); ++i) {
    engine::GameObject& circle = transform().GetChild(i)->gameObject();
    if (auto* label = circle.GetComponentInChildren<engine::TextLabel>(true)) {
      label->SetEnabled(i >= v);  // the level to play reads its number too: the player sees where they are
      label->SetText(std::to_string(stageStart + i + 1));
    }
    if (auto* image = circle.GetComponentInChildren<engine::UiImage>(true)) {
      image->SetSprite(i < v ? onSprite.Shared() : i == v && currentSprite ? currentSprite.Shared() : offSprite.Shared());
      if (image->GetSprite()) image->SetNativeSize();
    }
  }
}
