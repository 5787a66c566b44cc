// The game-wide event bus. Both events live for the whole run, across scene loads; the game manager
// empties them whenever its scene goes away, so every scene starts with no subscribers.
#pragma once

#include "game/core/end_game_status.h"
#include "game/core/global_event.h"

class EventManager {
 public:
  static GlobalEvent<>& OnStartGame();             // the player tapped to start a level
  static GlobalEvent<EndGameStatus>& OnEndGame();  // a game ended, with its status
  // Disposes OnStartGame, then OnEndGame.
  static void Reset();
};
