// RagdollToggle: the ragdoll sample's key. Space (or Toggle()) lets the scene's figure fall limp, and
// stands it up again the next time; `falls` counts the falls for scenarios.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"

#include <string>

class RagdollHelper;

class RagdollToggle : public engine::Component {
 public:
  engine::Ref<RagdollHelper> ragdoll;
  std::string key = "Space";
  int falls = 0;

  void Visit(engine::FieldVisitor& v) override;  // ragdoll, key, falls
  void OnFrame() override;
  void Toggle();
};
