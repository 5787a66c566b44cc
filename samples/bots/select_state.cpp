/*
 * Asks for the next state during its own entry; if that is refused, State tries again at the first
 * update.
 */
#include "samples/bots/select_state.h"

#include "engine/core/random.h"
#include "engine/core/type_registry.h"
#include "samples/bots/random_walking_state.h"

ENGINE_REGISTER_COMPONENT(SelectState);

void SelectState::OnEnter() {
  if (engine::Random::Value() > 0) ChangeState<RandomWalkingState>();
}
