// What a navigation mesh is baked for: the agent's size and what it can step over, and the voxel
// grid the walkable area is sampled on. A NavSurface carries these for its agent type.
#pragma once

#include "engine/core/field_visitor.h"

namespace engine {

struct NavBuildSettings {
  float agentRadius = 0.5f;  // units; the mesh keeps this far from obstacles and from its edges
  float agentHeight = 2.f;   // units; the clearance the agent needs under anything above it
  float maxClimb = 0.4f;     // units; steps up to this height join walkable areas
  float maxSlope = 45.f;     // degrees; steeper surfaces are not walkable
  float cellSize = 0.f;      // units across a voxel; 0 = agentRadius / 2 (kept to a workable grid)
  float cellHeight = 0.f;    // units up a voxel; 0 = cellSize / 2
  int tileSize = 128;        // voxels along a tile's side (tiles bake in parallel)

  void Visit(FieldVisitor& v) {
    v.Field("agentRadius", agentRadius);
    v.Field("agentHeight", agentHeight);
    v.Field("maxClimb", maxClimb);
    v.Field("maxSlope", maxSlope);
    v.Field("cellSize", cellSize);
    v.Field("cellHeight", cellHeight);
    v.Field("tileSize", tileSize);
  }
  bool operator==(const NavBuildSettings&) const = default;
};

}  // namespace engine
