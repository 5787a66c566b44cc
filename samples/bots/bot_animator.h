// BotAnimator: the bots' small animator. It keeps bool parameters by id (StringToHash of their
// name) and plays the one the bots use, "Run": while it is on the legs and arms swing and the body
// bobs; off, they ease back to rest.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {
class Transform;
}

class BotAnimator : public engine::Component {
 public:
  engine::Ref<engine::Transform> body;     // bobbed while running
  engine::Ref<engine::Transform> leftLeg;  // swung about x, against the right leg
  engine::Ref<engine::Transform> rightLeg;
  engine::Ref<engine::Transform> leftArm;  // swung against the leg of its side
  engine::Ref<engine::Transform> rightArm;
  float swing = 35;      // degrees either side
  float strideRate = 2;  // strides per second

  void Visit(engine::FieldVisitor& v) override;  // body, leftLeg, rightLeg, leftArm, rightArm, swing, strideRate
  void OnCreate() override;
  void OnFrame() override;

  static int32_t StringToHash(std::string_view name);
  void SetBool(int32_t id, bool value);
  bool GetBool(int32_t id) const;  // false for a parameter never set

 private:
  std::vector<std::pair<int32_t, bool>> bools_;
  float phase_ = 0;
  float weight_ = 0;  // 0 at rest, 1 in full stride
  engine::Vec3 bodyHome_{0};
};
