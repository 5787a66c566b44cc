// SelectState: picks the bot's next behaviour. For now there is one, a random walk; a draw of
// exactly 0 leaves the bot here, as the draw's rule has always had it.
#pragma once

#include "samples/bots/bots_state_data.h"
#include "samples/bots/state.h"

class SelectState : public State<BotsStateData> {
 protected:
  void OnEnter() override;
};
