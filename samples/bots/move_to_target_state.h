// MoveToTargetState: follows the data's TargetToMove wherever it goes, and selects again once there.
#pragma once

#include "samples/bots/bots_state_data.h"
#include "samples/bots/state.h"

class MoveToTargetState : public State<BotsStateData> {
 protected:
  void OnEnter() override;
  void OnUpdate() override;
};
