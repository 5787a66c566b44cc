// SandboxSpawner: instantiates a template `count` times under its own object when it is created, in a
// row `spacing` apart along x, so that a run shows templates, remapped inner references and the
// creation hooks of copies.
#pragma once

#include "engine/core/component.h"
#include "engine/serialize/scene_file.h"

class SandboxSpawner : public engine::Component {
 public:
  void Visit(engine::FieldVisitor& v) override;
  void OnCreate() override;

  void SpawnOne();  // one more copy at the end of the row (scenario "call")
  int Spawned() const { return spawned; }

 private:
  engine::AssetRef<engine::Template> prefab;
  int32_t count = 1;
  float spacing = 2.f;  // units between copies
  engine::Ref<engine::GameObject> lastSpawned;
  int32_t spawned = 0;
};
