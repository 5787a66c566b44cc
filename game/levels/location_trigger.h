// LocationTrigger: on the trigger volume of the passage to the next area. The ship (its collider's
// object is tagged "Player") sailing into it ends the level; boxes, sharks and waves pass unheard.
#pragma once

#include "engine/core/component.h"

#include <cstdint>

class LocationTrigger : public engine::Component {
 public:
  static constexpr const char* kPlayerTag = "Player";

  int32_t numCurrentLevel = 0;  // for the editor's eyes; nothing reads it

  void Visit(engine::FieldVisitor& v) override;
  void OnTriggerEnter(engine::Collider& other) override;
};
