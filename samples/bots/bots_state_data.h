// BotsStateData: the bots' shared state data: where MoveToPositionState walks to and whom
// MoveToTargetState follows, and the animator's "Run" parameter.
#pragma once

#include "engine/core/math.h"
#include "samples/bots/state_data.h"

namespace engine {
class Transform;
}

class BotsStateData : public StateData {
 public:
  static const int32_t run;  // the animator parameter "Run"

  engine::Vec3 PositionToMove{0};
  engine::Ref<engine::Transform> TargetToMove;

  void Visit(engine::FieldVisitor& v) override;  // StateData's, then PositionToMove, TargetToMove

  // The root's position (the object's own when Main is unset).
  engine::Vec3 BotPosition() const;
  // The agent's destination less the bot's position, as a length; infinity with no agent.
  float DistanceToDestination() const;
  void SetDestination(const engine::Vec3& to) const;
  void Run(bool on) const;  // the animator's "Run", when there is an animator
};
