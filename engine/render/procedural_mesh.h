// ProceduralMesh: an object's mesh built from one of the registered shapes (mesh_builder.h: a box, or
// the game's islands, cranes, hulls...). At creation it fills the MeshFilter of its object, adding one when there is none.
// Meshes with the same parameters are built once and shared by every object that asks for them, so
// a layout may scatter a hundred palms of a few seeds at the cost of a few meshes.
// Content: {"type": "ProceduralMesh", "shape": "Island", "size": [24, 3, 18], "segments": 0, "seed": 7}
// Put it before components that read the object's mesh in their own OnCreate.
// The cache lives for the run (the game only ever alternates two layouts and a few ship models);
// ClearCache empties it for tests and content reloads.
#pragma once

#include "engine/core/component.h"
#include "engine/render/mesh.h"

#include <memory>

namespace engine {

class ProceduralMesh : public Component {
 public:
  void Visit(FieldVisitor& v) override;  // "shape", "size", "segments", "seed"
  void OnCreate() override;

  // Builds (or takes from the cache) the mesh for the current fields and puts it on the MeshFilter;
  // a shape nobody registered, or a size that is not positive and finite on every axis (a plane's y
  // may be 0), is refused with an error naming the object, and the filter keeps what it had.
  // Returns the mesh, or null when refused.
  std::shared_ptr<Mesh> Rebuild();

  // The shared mesh for these parameters (built on first request). Null for a refused shape or size.
  static std::shared_ptr<Mesh> Shared(const MeshShape& shape, Vec3 size, int segments, uint32_t seed);
  // Builds the meshes of every ProceduralMesh in a template's tree (inactive parts too) before any
  // copy of it exists. The cache keeps what it builds for the whole run, so a run that will show
  // several layouts and ship models builds them all while the first level loads: later levels add
  // nothing to the heap, and their loads do not hitch on building scenery. Returns how many
  // meshes were new.
  static size_t Prewarm(const GameObject& prototype);
  static size_t CacheSize();
  static void ClearCache();  // tests, and a content reload

  MeshShape shape = "Box";
  Vec3 size{1, 1, 1};
  int segments = 0;  // 0 = the shape's default
  uint32_t seed = 0;
};

}  // namespace engine
