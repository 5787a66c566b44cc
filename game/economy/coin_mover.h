// CoinMover: one screen coin in flight. MoveAt starts (or, for a coin back from its pool, restarts) a
// straight flight at `speed` towards the landing point; the frame the coin is within one step of it,
// its reward goes straight into the stored balance and the coin returns to "CoinsPool".
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/ui/rect_transform.h"

#include <cstdint>

class CoinMover : public engine::Component {
 public:
  static constexpr const char* kPool = "CoinsPool";  // the screen coins' pool (CoinsTakeUIManager spawns from it)
  float speed = 1;                                   // units (pixels under the overlay canvas) per second
  engine::Vec3 endPosition{0};                       // world position of the landing point, z 0
  engine::Ref<engine::RectTransform> rectTransform;
  int32_t countReward = 0;

  void Visit(engine::FieldVisitor& v) override;  // speed, endPosition, rectTransform, countReward
  void OnFrame() override;
  void OnDeactivate() override;

  void MoveAt(engine::Vec3 endPosition, int32_t countReward);
  bool IsFlying() const { return flying_; }

 private:
  bool flying_ = false;  // a coin waiting in its pool, or never sent, stays where it is
};
