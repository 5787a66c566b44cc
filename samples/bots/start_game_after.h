// StartGameAfter: raises the game-wide start event a while after the scene starts. Sample scenes
// have no start screen to tap, yet their characters wait for the start like the game's do.
#pragma once

#include "engine/core/component.h"

class StartGameAfter : public engine::Component {
 public:
  float delay = 1;  // seconds of game time

  void Visit(engine::FieldVisitor& v) override;  // delay
  void OnFrame() override;

 private:
  float elapsed_ = 0;
  bool started_ = false;
};
