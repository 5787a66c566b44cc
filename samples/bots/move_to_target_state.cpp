/*
 * Sends the target's position again on every update, before measuring, so arrival is judged
 * against where the target is now; with no target the last destination stays in force.
 */
#include "samples/bots/move_to_target_state.h"

#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "samples/bots/select_state.h"

ENGINE_REGISTER_COMPONENT(MoveToTargetState);

void MoveToTargetState::OnEnter() {
  if (data) data->Run(true);
}

void MoveToTargetState::OnUpdate() {
  if (!data) return;
  if (data->TargetToMove) data->SetDestination(data->TargetToMove->Position());
  if (data->DistanceToDestination() < 0.1f) ChangeState<SelectState>();
}
