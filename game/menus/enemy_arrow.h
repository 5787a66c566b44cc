// EnemyArrow: keeps an arrow on the screen's edge for every marked target that is off screen (the
// arrival port, say). A target inside the screen, or only a little outside it (borderShow), shows no
// arrow; a shown arrow stays `border` pixels inside the edges. Arrows are made by AddArrow and only
// hidden, never removed, when their target goes away.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/serialize/scene_file.h"
#include "game/menus/arrow.h"

#include <vector>

class EnemyArrow : public engine::Component {
 public:
  engine::AssetRef<engine::Template> arrowTemplate;
  float borderX = 80, borderY = 80;            // pixels kept from the edges by a shown arrow
  float borderShowX = -10, borderShowY = -10;  // margin of the area that counts as on screen
  std::vector<engine::Ref<Arrow>> arrows;

  void Visit(engine::FieldVisitor& v) override;  // arrowTemplate, borderX, borderY, borderShowX, borderShowY, arrows
  void OnFrame() override;

  Arrow* AddArrow(engine::Transform* target, engine::Transform* player, engine::Color color);
  // One arrow: hidden, or shown, turned and placed (what OnFrame does for each).
  void Place(Arrow& arrow, engine::Vec2 screen) const;
};
