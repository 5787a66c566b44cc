// WavesManager: the level manager's keeper of the sea's waves. At every level start it takes the new
// layout's wave spawn points (the children of its LevelController's wavesSpawnerParent) and, every
// `_waveSpawnDelay` seconds, spawns one wave from the pool "Waves" while fewer than
// `waveTargertCount` are alive. A sinking wave no longer counts, so its replacement may rise while it
// still sinks. A layout's hazard settings switch the component off for levels without waves; once
// off it hears no more level starts.
//
// The G key spawns one more wave whatever the count (a development aid).
//
// NextWave tells the sea's marks (WaveMarks) when and where the interval will raise its next wave,
// without drawing anything: the place is the spawn point the next draw of the shared random numbers
// would pick, read from a copy of the generator, so when and where waves rise is not changed by
// anyone looking.
#pragma once

#include "engine/core/field_visitor.h"
#include "engine/core/math.h"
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

  struct Forecast {
    double at = 0;             // the interval's next tick (engine::Time::Now's clock)
    engine::Vec3 position{0};  // the spawn point the tick will draw, as things stand
    engine::Quat rotation{1, 0, 0, 0};
  };
  // The next wave the interval will raise, if one is due (fewer than the target alive and a spawn
  // point to rise at); false when none is. Draws no random numbers.
  bool NextWave(Forecast& next) const;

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
  double intervalStart_ = -1;  // when the running spawn interval began; -1 without one
  double intervalDelay_ = 0;   // its period, as it was when it began
};
