// IdleState: the bot stands still until the game starts, then moves on to SelectState.
#pragma once

#include "samples/bots/bots_state_data.h"
#include "samples/bots/state.h"

class IdleState : public State<BotsStateData> {
 public:
  void OnFirstFrame() override;
  void OnDestroy() override;

 protected:
  void OnEnter() override;

 private:
  void OnStartGame();
  bool subscribed_ = false;
};
