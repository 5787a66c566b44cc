// SharkSpawner: makes a shark cell's sharks when the level asks for them (its hazard settings call
// Init), sharing one waypoint loop among them, and brings each shark back two seconds after it has
// vanished in an attack, at a random spawn point, patrolling on toward the waypoint it had.
//
// A cell with no spawn points or no waypoints is an authoring error: its sharks are made at the
// spawner and stay idle, with an error naming each of them (and the content check names the cell).
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/field_visitor.h"
#include "engine/serialize/scene_file.h"

#include <string>
#include <vector>

namespace engine {
class GameObject;
class Transform;
}  // namespace engine
class Shark;

class SharkSpawner : public engine::Component {
 public:
  static constexpr double kRespawnDelay = 2;  // s from vanishing to patrolling again

  void Visit(engine::FieldVisitor& v) override;

  void Init();

  int32_t targetSharkCount = 1;
  std::vector<engine::Ref<engine::Transform>> spawnPoints;
  engine::AssetRef<engine::Template> sharkTemplate;
  std::vector<engine::Ref<engine::Transform>> sharkWaypoints;
  std::vector<engine::Ref<engine::GameObject>> sharks;

 private:
  void DisableShark(Shark* shark);
  std::vector<engine::Transform*> LiveSpawnPoints() const;
  std::string LoopName() const;  // the parent of its first waypoint
};
