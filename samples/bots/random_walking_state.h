// RandomWalkingState: walks to a random point within 10 units, then selects again. A point the agent
// can come no closer to than half a unit keeps the bot walking here (it stands at the nearest place).
#pragma once

#include "samples/bots/bots_state_data.h"
#include "samples/bots/state.h"

class RandomWalkingState : public State<BotsStateData> {
 protected:
  void OnEnter() override;
  void OnUpdate() override;
};
