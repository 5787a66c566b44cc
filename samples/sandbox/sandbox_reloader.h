// SandboxReloader: reloads the running scene when `key` goes down (or on a scenario "call" of Reload),
// and tells the persistent session clock each time a copy of the scene starts.
#pragma once

#include "engine/core/component.h"

#include <string>

class SandboxReloader : public engine::Component {
 public:
  void Visit(engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnFrame() override;

  void Reload();  // at the end of this frame

 private:
  std::string key = "R";
};
