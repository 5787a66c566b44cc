// SandboxTicker: a stored counter that a timer and a key both advance, so that a headless run shows the
// store, the log and scripted keys working together. Every `interval` seconds it adds one to the stored
// "SandboxTicks"; each press of `key` adds one to "SandboxKeyPresses". Each change is logged.
#pragma once

#include "engine/core/component.h"
#include "game/core/prefs_value.h"

#include <cstdint>
#include <string>

class SandboxTicker : public engine::Component {
 public:
  void Visit(engine::FieldVisitor& v) override;
  void OnFrame() override;

  void Tick();        // one tick now, as the timer would (scenario "call")
  void ResetTicks();  // the stored ticks back to 0

  int32_t Ticks() { return ticks.Value(); }
  int32_t KeyPresses() { return keyPresses.Value(); }

 private:
  float interval = 1.f;   // s between ticks; <= 0 stops the timer
  std::string key = "G";  // key name that counts a press
  PrefsValue<int32_t> ticks{"SandboxTicks"};
  PrefsValue<int32_t> keyPresses{"SandboxKeyPresses"};
  float elapsed = 0;  // s since the last tick
};
