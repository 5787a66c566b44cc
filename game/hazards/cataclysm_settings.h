// CataclysmSettings: a layout's hazards. When the layout is made it switches the level manager's
// WavesManager on exactly when `waveCataclysmIsStart` is set, and starts the sharks of `sharksCell`
// (every SharkSpawner on it: one per patrol loop) when `sharksCellIsOpen` is set; a closed cell's
// sharks are never made. A layout may also set how many waves the manager keeps and how often it
// tries (a negative value leaves the manager's own), so that each layout has its own sea.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class GameObject;
}

class CataclysmSettings : public engine::Component {
 public:
  void Visit(engine::FieldVisitor& v) override;
  void OnCreate() override;

  bool sharksCellIsOpen = false;
  bool waveCataclysmIsStart = false;
  engine::Ref<engine::GameObject> sharksCell;
  float waveTargetCount = -1;
  float waveSpawnDelay = -1;  // s
};
