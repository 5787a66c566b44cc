// Arrow: one off-screen marker. It follows a point at most 40 world units from the player towards its
// target (so it moves smoothly as the target comes round) and turns to the target's bearing in the
// horizontal plane: world x to screen right, world z to screen up. EnemyArrow shows, hides and places it.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/render/camera.h"
#include "engine/ui/ui_image.h"

class Arrow : public engine::Component {
 public:
  static constexpr float kReach = 40.f;  // world units from the player

  engine::Ref<engine::UiImage> image;
  engine::Ref<engine::Transform> target;
  engine::Ref<engine::Transform> player;
  engine::Ref<engine::Camera> camera;

  void Visit(engine::FieldVisitor& v) override;  // image, target, player, camera

  void Init(engine::Transform* target, engine::Transform* player, engine::Color color);
  engine::Vec3 Direction() const;       // target - player, world
  engine::Vec3 ScreenPosition() const;  // pixels, bottom-left origin
  void SetActiveArrow(bool value);
  void SetTarget(engine::Transform* newTarget) { target = newTarget; }
  void Rotation();

  engine::Transform* Target() const { return target.Get(); }
  engine::Transform* Player() const { return player.Get(); }
};
