/*
 * Fills a cell with copies of a shark template and returns each one after it vanishes. Init
 * spreads the copies over the living spawn points, hooks DisableShark to their onDisableShark and
 * starts them on the same waypoint list. DisableShark then waits on a timer, moves the shark and
 * calls its Init again. Spawn points are looked up afresh at each return, so those destroyed
 * meanwhile drop out.
 */
#include "game/hazards/shark_spawner.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/transform.h"
#include "engine/rx/observable.h"
#include "engine/core/type_registry.h"
#include "game/hazards/shark.h"

using namespace engine;

ENGINE_REGISTER_COMPONENT(SharkSpawner).Method("Init", &SharkSpawner::Init);

void SharkSpawner::Visit(FieldVisitor& v) {
  Component::Visit(v);
  v.Field("targetSharkCount", targetSharkCount);
  v.Field("spawnPoints", spawnPoints);
  v.Field("sharkTemplate", sharkTemplate);
  v.Field("sharkWaypoints", sharkWaypoints);
  v.Field("sharks", sharks);
}

std::string SharkSpawner::LoopName() const {
  for (const auto& w : sharkWaypoints)
    if (Transform* t = w.Get()) return t->Parent() ? t->Parent()->gameObject().Name() : t->gameObject().Name();
  return "NoLoop";
}

std::vector<Transform*> SharkSpawner::LiveSpawnPoints() const {
  std::vector<Transform*> out;
  for (const auto& p : spawnPoints)
    if (Transform* t = p.Get()) out.push_back(t);
  return out;
}

void SharkSpawner::Init() {
  if (targetSharkCount <= 0) return;
  const GameObject* prototype = sharkTemplate ? sharkTemplate->Root() : nullptr;
  if (!prototype) {
    Log::Error(fmt::format("SharkSpawner on '{}' has no shark template; no sharks are made", gameObject().Path()), this);
    return;
  }
  std::vector<Transform*> points = LiveSpawnPoints();
  if (points.empty())
    Log::Error(
        fmt::format("SharkSpawner on '{}' has no spawn points; its sharks are made here and stay idle", gameObject().Path()),
        this);
  for (int32_t i = 0; i < targetSharkCount; ++i) {
    // Sharks take the points in turn: three sharks on two points start at 0, 1, 0. Without points
    // the spawner's own position serves.
    Vec3 at = points.empty() ? transform().Position() : points[static_cast<size_t>(i) % points.size()]->Position();
    // Under the cell, so that they go with their layout; named after their loop, so that every shark
    // of a layout has a path of its own in logs and dumps.
    GameObject& copy = Instantiate(*prototype, at, Quat(1, 0, 0, 0), &transform());
    copy.SetName(fmt::format("{} {} {}", prototype->Name(), LoopName(), i));
    Shark* shark = copy.GetComponent<Shark>();
    sharks.push_back(&copy);
    if (!shark) {
      Log::Error(fmt::format("SharkSpawner on '{}': the shark template has no Shark", gameObject().Path()), this);
      continue;
    }
    shark->onDisableShark.Add({this, &SharkSpawner::DisableShark});
    // Must precede the shark's Init, which goes idle when it finds no living waypoint.
    shark->_targets = sharkWaypoints;
    if (points.empty()) shark->StayIdle("has no spawn point to come back to");
    else shark->Init();
  }
}

void SharkSpawner::DisableShark(Shark* shark) {
  Ref<Shark> s = shark;
  // Bound to the spawner, not the shark, because the shark is inactive during the wait; disabling
  // the spawner cancels the return.
  rx::Timer(kRespawnDelay).TakeUntilDisable(this).Subscribe([this, s] {
    Shark* shark = s.Get();
    std::vector<Transform*> points = LiveSpawnPoints();
    if (!shark || points.empty()) return;
    Transform* point = points[static_cast<size_t>(Random::Range(0, static_cast<int>(points.size())))];
    // Placed before activation, so the shark does not reappear where it vanished; Init then builds
    // a new patrol, the old one having ended on disable.
    shark->transform().SetPosition(point->Position());
    shark->gameObject().SetActive(true);
    shark->Init();
  });
}
