/*
 * Keeps a bot's movement goals and passes movement and animation requests to its agent and
 * animator, doing nothing when the one needed is unset.
 */
#include "samples/bots/bots_state_data.h"

#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/nav/nav_agent.h"
#include "samples/bots/bot_animator.h"

#include <limits>

ENGINE_REGISTER_COMPONENT(BotsStateData);

// The hash depends on its argument alone, so the order of static initialization does not matter
// and the id matches the one BotAnimator reads.
const int32_t BotsStateData::run = BotAnimator::StringToHash("Run");

void BotsStateData::Visit(engine::FieldVisitor& v) {
  StateData::Visit(v);
  v.Field("PositionToMove", PositionToMove);
  v.Field("TargetToMove", TargetToMove);
}

engine::Vec3 BotsStateData::BotPosition() const { return Main ? Main->transform().Position() : transform().Position(); }

float BotsStateData::DistanceToDestination() const {
  // Without an agent the distance is infinite, so a check for being close enough cannot pass.
  if (!Agent) return std::numeric_limits<float>::infinity();
  return glm::length(Agent->Destination() - BotPosition());
}

void BotsStateData::SetDestination(const engine::Vec3& to) const {
  if (Agent) Agent->SetDestination(to);
}

void BotsStateData::Run(bool on) const {
  if (Animator) Animator->SetBool(run, on);
}
