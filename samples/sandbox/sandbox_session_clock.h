// SandboxSessionClock: lives on the sandbox's persistent object and keeps counting across scene loads,
// so that a reload in a run shows what survives: its seconds keep growing and `scenesSeen` counts
// every start of the sandbox scene.
#pragma once

#include "engine/core/component.h"

#include <cstdint>

class SandboxSessionClock : public engine::Component {
 public:
  void Visit(engine::FieldVisitor& v) override;
  void OnFrame() override;

  void SceneStarted();  // a fresh copy of the scene is up (called by SandboxReloader)
  float Seconds() const { return seconds; }
  int32_t ScenesSeen() const { return scenesSeen; }

 private:
  float seconds = 0;  // s of frames since this clock was created
  int32_t scenesSeen = 0;
};
