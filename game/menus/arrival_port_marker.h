// ArrivalPortMarker: keeps an off-screen arrow (EnemyArrow) on the current order's arrival port, so a
// player who has lost sight of it knows which way to steer; no order, no arrow. It finds the level's
// order controller when the level's layout exists.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

class Arrow;
class EnemyArrow;
class LevelManager;
class OrderController;

class ArrivalPortMarker : public engine::Component {
 public:
  engine::Ref<EnemyArrow> enemyArrow;  // the one on this object when unset
  engine::Color color{1.f, 0.54f, 0.24f, 1.f};

  void Visit(engine::FieldVisitor& v) override;  // enemyArrow, color
  void OnFirstFrame() override;
  void OnDestroy() override;

  void Link();          // to the order controller of the level being played
  void ShowArrival();   // the arrow follows the arrival port, or hides

 private:
  engine::Ref<OrderController> order_;
  engine::Ref<LevelManager> levels_;
  engine::Ref<Arrow> arrow_;
};
