/*
 * Gives the agent its goal once, on entry, and then only measures the distance left, so a goal
 * changed during the walk needs its own SetDestination call.
 */
#include "samples/bots/move_to_position_state.h"

#include "engine/core/type_registry.h"
#include "samples/bots/select_state.h"

ENGINE_REGISTER_COMPONENT(MoveToPositionState);

void MoveToPositionState::OnEnter() {
  if (!data) return;
  data->SetDestination(data->PositionToMove);
  data->Run(true);
}

void MoveToPositionState::OnUpdate() {
  if (data && data->DistanceToDestination() < 0.1f) ChangeState<SelectState>();
}
