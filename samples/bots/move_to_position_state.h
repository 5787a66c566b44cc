// MoveToPositionState: walks to the data's PositionToMove, then selects again.
#pragma once

#include "samples/bots/bots_state_data.h"
#include "samples/bots/state.h"

class MoveToPositionState : public State<BotsStateData> {
 protected:
  void OnEnter() override;
  void OnUpdate() override;
};
