// SandboxPointerLogger: logs where the primary pointer goes down and up and keeps the number of taps
// (down then up) in the stored "SandboxTaps", so that scripted taps are visible in a dump.
#pragma once

#include "engine/core/component.h"
#include "game/core/prefs_value.h"

class SandboxPointerLogger : public engine::Component {
 public:
  void Visit(engine::FieldVisitor& v) override;
  void OnFrame() override;

 private:
  PrefsValue<int32_t> taps{"SandboxTaps"};
};
