/*
 * Spawns pooled waves on a repeating timer at the current level's spawn points and forecasts the
 * timer's next spawn. A level start runs RestoreLinks, which collects the points and starts the
 * interval; its ticks call AddWave while the count is under the target. Each spawned wave calls
 * back through onDespawn to lower the count. NextWave repeats the tick's conditions and its choice
 * of point, so a change to the spawning rules has to be made in both places.
 */
#include "game/hazards/waves_manager.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/input/input.h"
#include "engine/pool/pools.h"
#include "engine/rx/observable.h"
#include "game/core/extensions.h"
#include "game/hazards/wave.h"
#include "game/levels/level_controller.h"
#include "game/levels/level_manager.h"

#include <cmath>
#include <random>

using namespace engine;

ENGINE_REGISTER_COMPONENT(WavesManager).Method("AddWave", &WavesManager::AddWave);

void WavesManager::Visit(FieldVisitor& v) {
  Component::Visit(v);
  v.Field("_waveTemplate", _waveTemplate);
  v.Field("_wavesSpawnerParent", _wavesSpawnerParent);
  v.Field("_wavesParent", _wavesParent);
  v.Field("_waveSpawnDelay", _waveSpawnDelay);
  v.Field("waveTargertCount", waveTargertCount);
  v.Field("_wavesSpawnPoints", _wavesSpawnPoints);
  v.Field("currentWaves", currentWaves);
}

void WavesManager::OnCreate() {
  Singleton<WavesManager>::OnCreate();
  if (LevelManager* levels = LevelManager::Instance()) {
    levels->levelStart.Add({this, &WavesManager::RestoreLinks});
    listening_ = true;
  }
}

void WavesManager::OnDeactivate() {
  if (!listening_) return;
  // Cleared before the removal, so a second deactivation does nothing.
  listening_ = false;
  if (LevelManager::InstanceIsNotNull()) LevelManager::Instance()->levelStart.Remove({this, &WavesManager::RestoreLinks});
}

void WavesManager::OnFrame() {
  if (Input::KeyDown("G")) AddWave();
}

void WavesManager::RestoreLinks() {
  LevelManager* levels = LevelManager::Instance();
  GameObject* layout = levels ? levels->currentLevel.Get() : nullptr;
  LevelController* controller = layout ? layout->GetComponent<LevelController>() : nullptr;
  _wavesSpawnerParent = controller ? controller->wavesSpawnerParent.Get() : nullptr;
  // Emptied before the parent is checked, so a level without one keeps no points of the last level
  // and AddWave refuses to spawn.
  _wavesSpawnPoints.clear();
  if (!_wavesSpawnerParent) {
    Log::Error("WavesManager: the level has no wavesSpawnerParent; no waves will rise", this);
    return;
  }
  for (Transform* child : Extensions::GetChildes(*_wavesSpawnerParent)) _wavesSpawnPoints.push_back(child);
  SpawnWaves();
}

void WavesManager::SpawnWaves() {
  // Start and period are noted for NextWave, which works out the ticks from them. The period is
  // copied because a later change of _waveSpawnDelay does not reach the interval already running.
  // That interval ends when its spawn parent is disabled, or at a tick that finds this object
  // inactive.
  intervalStart_ = Time::Now();
  intervalDelay_ = _waveSpawnDelay;
  rx::Interval(_waveSpawnDelay)
      .TakeUntilDisable(&_wavesSpawnerParent->gameObject())
      .TakeWhile([this] { return gameObject().ActiveInHierarchy(); })
      .Subscribe([this] {
        // With a target of 2, a tick spawns at counts 0 and 1 and passes at 2. The target is a
        // float: 2.5 would let a third wave rise.
        if (waveTargertCount > static_cast<float>(currentWaves)) AddWave();
      });
}

void WavesManager::AddWave() {
  std::vector<Transform*> points;
  for (const auto& p : _wavesSpawnPoints)
    if (Transform* t = p.Get()) points.push_back(t);
  if (points.empty() || !_waveTemplate || !_waveTemplate->Root()) {
    // One flag serves both errors, so only the first failure is logged and a ticking interval does
    // not repeat it.
    if (!warnedNoPoints_) {
      warnedNoPoints_ = true;
      Log::Error(points.empty() ? "WavesManager: no wave spawn points in this level; no wave is spawned"
                                : "WavesManager: no wave template; no wave is spawned",
                 this);
    }
    return;
  }
  // The index counts live points only, in list order. NextWave must filter the same way, or the
  // same random number would name another point.
  Transform* point = points[static_cast<size_t>(Random::Range(0, static_cast<int>(points.size())))];
  GameObject* spawned = Pools::Spawn(kPool, *_waveTemplate->Root(), point->Position(), point->Rotation(), _wavesParent.Get());
  Wave* wave = spawned ? spawned->GetComponent<Wave>() : nullptr;
  if (!wave) {
    Log::Error("WavesManager: the wave template has no Wave", this);
    if (spawned) Pools::Despawn(*spawned);
    return;
  }
  // Counted only once the wave is known to be good, so the early returns above leave the count
  // right. The callback is added at every spawn because a wave empties onDespawn when it starts to
  // sink.
  ++currentWaves;
  wave->onDespawn.Add({this, &WavesManager::DespawnWave});
  wave->Setup(point->Position(), point->Rotation());
}

void WavesManager::DespawnWave() { --currentWaves; }

bool WavesManager::NextWave(Forecast& next) const {
  // The interval's own conditions: it runs while this object is active and the spawn points' parent is.
  if (intervalStart_ < 0 || !(intervalDelay_ > 0) || !gameObject().ActiveInHierarchy()) return false;
  if (!_wavesSpawnerParent || !_wavesSpawnerParent->gameObject().ActiveInHierarchy()) return false;
  if (!(waveTargertCount > static_cast<float>(currentWaves)) || !_waveTemplate) return false;
  std::vector<Transform*> points;
  for (const auto& p : _wavesSpawnPoints)
    if (Transform* t = p.Get()) points.push_back(t);
  if (points.empty()) return false;
  // The interval ticks at delay, 2 delay, ... after its start.
  const double since = Time::Now() - intervalStart_;
  // Started at 10 with a period of 5, at time 17: floor(7 / 5) + 1 = 2, so the next tick is at 20.
  // At exactly 20 the answer is already 25.
  next.at = intervalStart_ + (std::floor(since / intervalDelay_) + 1) * intervalDelay_;
  // AddWave's draw, made on a copy: the same mapping as Random::Range(0, n).
  std::mt19937_64 peek = Random::Engine();
  const Transform* point = points[static_cast<size_t>(peek() % static_cast<uint64_t>(points.size()))];
  next.position = point->Position();
  next.rotation = point->Rotation();
  return true;
}
