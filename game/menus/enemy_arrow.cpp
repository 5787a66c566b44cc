/*
 * Walks the arrow list every frame and decides for each arrow whether it is hidden or held near
 * the screen's edge. AddArrow fills the list with copies of the template, parented to this object.
 * OnFrame takes each arrow's screen position and hands it to Place, which alone compares it with
 * the borders.
 */
#include "game/menus/enemy_arrow.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/render/screen.h"
#include "engine/core/field_visitor.h"
#include "engine/core/type_registry.h"

#include <algorithm>

ENGINE_REGISTER_COMPONENT(EnemyArrow);

void EnemyArrow::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("arrowTemplate", arrowTemplate);
  v.Field("borderX", borderX);
  v.Field("borderY", borderY);
  v.Field("borderShowX", borderShowX);
  v.Field("borderShowY", borderShowY);
  v.Field("arrows", arrows);
}

Arrow* EnemyArrow::AddArrow(engine::Transform* target, engine::Transform* player, engine::Color color) {
  if (!arrowTemplate || !arrowTemplate->Root()) {
    engine::Log::Error("EnemyArrow: no arrowTemplate; the target is not marked", this);
    return nullptr;
  }
  engine::GameObject& copy = engine::Instantiate(*arrowTemplate->Root(), &transform());
  Arrow* arrow = copy.GetComponent<Arrow>();
  if (!arrow) {
    engine::Log::Error("EnemyArrow: arrowTemplate has no Arrow on its root", this);
    // The copy already hangs under this object; left there, it would stay without being in the
    // list.
    engine::Destroy(&copy);
    return nullptr;
  }
  arrow->Init(target, player, color);
  arrows.emplace_back(arrow);
  return arrow;
}

void EnemyArrow::Place(Arrow& arrow, engine::Vec2 p) const {
  const float w = static_cast<float>(engine::Screen::Width());
  const float h = static_cast<float>(engine::Screen::Height());
  // A negative margin widens the area: with borderShowX = -10 and a width of 1080, x from -10 to
  // 1090 counts as on screen.
  if (p.x >= borderShowX && p.x <= w - borderShowX && p.y >= borderShowY && p.y <= h - borderShowY) {
    arrow.SetActiveArrow(false);
    return;
  }
  arrow.SetActiveArrow(true);
  arrow.Rotation();
  // A screen narrower than both borders would make clamp's range empty: keep it at the middle then.
  float x = w > 2 * borderX ? std::clamp(p.x, borderX, w - borderX) : w * 0.5f;
  // With h = 1920 and borderY = 80, a p.y of 2500 becomes 1840 and one of -300 becomes 80.
  float y = h > 2 * borderY ? std::clamp(p.y, borderY, h - borderY) : h * 0.5f;
  arrow.transform().SetPosition(engine::Vec3(x, y, 0));
}

void EnemyArrow::OnFrame() {
  for (const engine::Ref<Arrow>& ref : arrows) {
    Arrow* arrow = ref.Get();
    // A destroyed arrow leaves an empty Ref in the list.
    if (!arrow) continue;
    engine::Transform* target = arrow->Target();
    if (!target || !target->gameObject().ActiveSelf()) {
      arrow->SetActiveArrow(false);
      continue;
    }
    engine::Vec3 s = arrow->ScreenPosition();
    Place(*arrow, engine::Vec2(s.x, s.y));
  }
}
