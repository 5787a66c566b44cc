// StateData: what a character's states share: the names of the state last entered and last exited,
// and the character's root, navigation agent and animator (which may be none).
// BotsStateData adds what the bots' moving states aim for.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"

#include <cstdint>
#include <string>

namespace engine {
class GameObject;
class NavAgent;
}  // namespace engine
class BotAnimator;

class StateData : public engine::Component {
 public:
  std::string CurrentState;  // the state last entered
  std::string PrevState;     // the state last exited
  engine::Ref<engine::GameObject> Main;
  engine::Ref<engine::NavAgent> Agent;
  engine::Ref<BotAnimator> Animator;

  void Visit(engine::FieldVisitor& v) override;  // CurrentState, PrevState, Main, Agent, Animator
};
