#include "samples/bots/random_walking_state.h"

#include "engine/core/random.h"
#include "engine/core/type_registry.h"

ENGINE_REGISTER_COMPONENT(RandomWalkingState);

void RandomWalkingState::OnEnter() {
  if (!data) return;
  const engine::Vec2 p = engine::Random::InsideUnitCircle();
  data->SetDestination(data->BotPosition() + engine::Vec3(p.x * 10, 0, p.y * 10));
  data->Run(true);
}

void RandomWalkingState::OnUpdate() {
  // By name: the select state picks this one by type, so this file cannot include it back.
  if (data && data->DistanceToDestination() < 0.5f) ChangeState("SelectState");
}
