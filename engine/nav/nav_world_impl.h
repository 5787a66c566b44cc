// NavWorld's insides, shared by nav_world.cpp and nav_agent.cpp only.
#pragma once

#include "engine/core/slot_pool.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_world.h"

#include <DetourPathCorridor.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// One agent type: its mesh and whether it must bake again.
struct NavMeshEntry {
  std::string type;
  std::unique_ptr<NavMesh> mesh;
  bool dirty = true;         // bake at the next update
  bool attempted = false;    // a bake has run (failed ones too)
  bool hadSurfaces = false;  // the last bake found surfaces (obstacle changes matter then)
};

// The runtime side of one switched-on agent.
struct NavWorld::AgentSlot {
  static constexpr int kMaxPath = 512;  // polygons in a corridor; longer paths end partial

  NavAgent* agent = nullptr;
  int mesh = -1;  // index into Impl::meshes
  dtPathCorridor corridor;
  bool placed = false;     // on the mesh, corridor started
  bool planned = false;    // the corridor leads to the current destination
  bool arrived = false;    // the path's end came within the stopping distance
  bool truncated = false;  // the path stopped short of its end for want of room: plan on on arrival
  NavPathStatus status = NavPathStatus::Invalid;
  Vec3 pathEnd{0};
  Vec3 velocity{0};
  Vec3 written{0};       // the position it last gave its transform
  float optimizeIn = 0;  // seconds to the next shortcut search along the corridor

  AgentSlot() { corridor.init(kMaxPath); }
};

struct NavWorld::Impl {
  std::vector<NavMeshEntry> meshes;  // never shrinks: agents keep indices into it
  SlotPool<AgentSlot> slots;         // a freed slot's corridor is made anew for its next agent

  int EntryIndex(std::string_view type, bool create);
  NavMesh* MeshOf(const AgentSlot& s) const { return s.mesh >= 0 ? meshes[static_cast<size_t>(s.mesh)].mesh.get() : nullptr; }
};

// Units left along `s`'s corridor, or infinity when it has no path.
float CorridorLength(const NavWorld::AgentSlot& s, const NavMesh& mesh, std::vector<Vec3>* corners);

}  // namespace engine
