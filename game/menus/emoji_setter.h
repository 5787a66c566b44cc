// EmojiSetter: gives its image a random emoji of the art settings, a happy one or a sad one.
#pragma once

#include "engine/core/component.h"

class EmojiSetter : public engine::Component {
 public:
  bool isPositive = true;

  void Visit(engine::FieldVisitor& v) override;  // isPositive
  void OnFirstFrame() override;
};
