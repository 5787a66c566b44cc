// NavWorld: the navigation of a scene (Scene::System<NavWorld>()): one baked mesh per agent type and
// every switched-on NavAgent. Made when the first surface, obstacle or agent becomes active.
//
// Once a frame (PlayerLoop Stage::Routines, after the game's routines and per-frame observables):
//   1. bake the agent types whose surfaces or obstacles came or went since their last bake, and those
//      whose agents have never had a bake; agents of a rebaked type snap to the new mesh and plan
//      their paths again;
//   2. advance every agent in the order they were switched on (see nav_agent.h).
// Nothing bakes while a scene or a copy is being built, so a whole level layout bakes once.
//
// A bake that finds nothing walkable for a type (no surface, zero sizes, or all of it taken by
// obstacles) logs an error naming the scene and the agent type; that type's agents stay where they are.
#pragma once

#include "engine/core/math.h"
#include "engine/core/scene.h"
#include "engine/nav/nav_mesh.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class NavAgent;

class NavWorld : public SceneSystem {
 public:
  explicit NavWorld(Scene& scene);
  ~NavWorld() override;
  NavWorld(const NavWorld&) = delete;
  NavWorld& operator=(const NavWorld&) = delete;

  // Bakes every agent type that has surfaces or agents now; false when any of them (or the scene as a
  // whole, when it has no surface at all) had nothing walkable.
  bool Bake();
  // Bakes one agent type now; false when it had nothing walkable.
  bool Bake(std::string_view agentType);
  // Bakes the types that changed since their last bake (step 1 above).
  void BakeIfNeeded();
  bool NeedsBake() const;
  // Advances every agent by `dt` seconds (step 2 above).
  void Update(float dt);

  // The mesh of an agent type; null when it has not baked or had nothing walkable.
  const NavMesh* Mesh(std::string_view agentType = {}) const;
  std::vector<std::string> AgentTypes() const;  // every type a surface or an agent has named
  int AgentCount() const;                       // agents switched on
  int BakeCount() const { return bakeCount_; }  // bakes run so far (tools, tests)

  // The closest place on a type's mesh to `point` within `maxDistance` units.
  bool SamplePosition(std::string_view agentType, const Vec3& point, float maxDistance, Vec3* hit) const;

  void OnSceneCleared() override;

  // Opaque outside nav/ (nav_world_impl.h).
  struct Impl;
  struct AgentSlot;

 private:
  friend class NavAgent;
  friend class NavSurface;
  friend class NavObstacle;

  // Called by the components.
  void AddAgent(NavAgent& agent);
  void RemoveAgent(NavAgent& agent);
  AgentSlot* SlotOf(const NavAgent& agent) const;  // null when the handle is stale
  void AgentDestinationChanged(NavAgent& agent, const Vec3& previous, bool hadPrevious);
  void AgentPathReset(NavAgent& agent);
  bool WarpAgent(NavAgent& agent, const Vec3& position);
  void SurfacesChanged(std::string_view agentType);
  void ObstaclesChanged();

  Scene& scene_;
  std::unique_ptr<Impl> impl_;
  int loopId_ = 0;
  int bakeCount_ = 0;
};

}  // namespace engine
