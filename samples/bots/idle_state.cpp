/*
 * Halts the bot on entry by making its own position its destination, and moves on to SelectState
 * only if the start event arrives while this state is the current one.
 */
#include "samples/bots/idle_state.h"

#include "engine/core/type_registry.h"
#include "samples/bots/select_state.h"
#include "game/core/event_manager.h"

ENGINE_REGISTER_COMPONENT(IdleState);

void IdleState::OnFirstFrame() {
  EventManager::OnStartGame().Subscribe({this, &IdleState::OnStartGame}, 0);
  subscribed_ = true;
}

void IdleState::OnDestroy() {
  if (subscribed_) EventManager::OnStartGame().Unsubscribe({this, &IdleState::OnStartGame});
  State::OnDestroy();
}

void IdleState::OnEnter() {
  if (!data) return;
  data->SetDestination(data->BotPosition());
  data->Run(false);
}

void IdleState::OnStartGame() {
  if (IsCurrent()) ChangeState<SelectState>();
}
