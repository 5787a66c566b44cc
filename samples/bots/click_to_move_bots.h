// ClickToMoveBots: a click or tap on the ground sends every bot that has a MoveToPositionState to the
// point, each to its own place in rings round it (each bot's graph needs a transition from its
// current state to MoveToPositionState).
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

#include <vector>

namespace engine {
class GameObject;
}

class ClickToMoveBots : public engine::Component {
 public:
  std::vector<engine::Ref<engine::GameObject>> bots;
  engine::Ref<engine::Transform> marker;  // shown at the clicked point (may be none)
  float spacing = 0.9f;                   // units between the rings of places

  void Visit(engine::FieldVisitor& v) override;  // bots, marker, spacing
  void OnFrame() override;

  // Sends the bots to `point` (what a click on the ground does).
  void SendTo(const engine::Vec3& point);
  // Where the bot of `index` stands, from the point: 0 on it, 1-6 on the first ring, 7-18 the second.
  engine::Vec2 Slot(int index) const;
};
