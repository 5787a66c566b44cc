/*
 * Holds each event as a function-local static, built at its first use and shared by all callers.
 */
#include "game/core/event_manager.h"

GlobalEvent<>& EventManager::OnStartGame() {
  static GlobalEvent<> event;
  return event;
}

GlobalEvent<EndGameStatus>& EventManager::OnEndGame() {
  static GlobalEvent<EndGameStatus> event;
  return event;
}

void EventManager::Reset() {
  OnStartGame().Dispose();
  OnEndGame().Dispose();
}
