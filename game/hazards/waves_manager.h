// WavesManager: the level manager's keeper of the sea's waves. At every level start it takes the new
// layout's wave spawn points (the children of its LevelController's wavesSpawnerParent) and, every
// `_waveSpawnDelay` seconds, spawns one wave from the pool "Waves" while fewer than
// `waveTargertCount` are alive. A sinking wave no longer counts, so its replacement may rise while it
// still sinks. A layout's hazard settings switch the component off for levels without waves; once
// off it hears no more level starts.
//
// The G key spawns one more wave whatever the count (a development aid).
#pragma once

#include "engine/core/field_visitor.h"
#include "engine/core/object.h"
#include "engine/serialize/scene_file.h"
#include "game/core/singleton.h"

#include <vector>

namespace engine {
class Transform;
}

class WavesManager : public Singleton<WavesManager> {
 public:
  static constexpr const char* kPool = "Waves";

  void Visit(engine::FieldVisitor& v) override;
  void OnCreate() override;      // listens to the level manager's level start
  void OnDeactivate() override;  // and stops listening
  void OnFrame() override;       // the G key

  // Spawns one wave now, whatever the count. Without spawn points it logs an error and spawns none.
  void AddWave();
  // Takes the current level's spawn points and starts the spawn interval.
  void RestoreLinks();

  engine::AssetRef<engine::Template> _waveTemplate;
  engine::Ref<engine::Transform> _wavesSpawnerParent;
  engine::Ref<engine::Transform> _wavesParent;
  float _waveSpawnDelay = 5;
  float waveTargertCount = 2;
  std::vector<engine::Ref<engine::Transform>> _wavesSpawnPoints;
  int32_t currentWaves = 0;

 private:
  void DespawnWave();
  void SpawnWaves();

  bool listening_ = false;
  bool warnedNoPoints_ = false;
};
