// Procedural meshes for the game's low-poly art. Every face has its own vertices, so normals are
// flat and the light picks out each facet. All shapes are centred on the origin in x and z and
// measured in scene units; "front" is +z.
#pragma once

#include "engine/render/mesh.h"

#include <memory>

namespace engine {

struct MeshBuilder {
  // A box of `size`, centred; uvs 0..1 on each face.
  static std::shared_ptr<Mesh> Box(Vec3 size = Vec3(1));
  // An upright cylinder (axis y) of `radius` and `height`, centred; `sides` facets around.
  // Sub-mesh 0 the side, sub-mesh 1 the caps.
  static std::shared_ptr<Mesh> Cylinder(float radius = 0.5f, float height = 1, int sides = 12);
  // A grid in x-z facing +y, `segments` quads per side; uvs 0..1 over the whole plane. With
  // `roughness` > 0 the inner grid points move up and down by up to that much (the same every time
  // for the same arguments), so a sea or a field shows facets in the light.
  static std::shared_ptr<Mesh> Plane(Vec2 size = Vec2(10), int segments = 1, float roughness = 0);
  // A low-poly sphere (icosphere, `subdivisions` 0..3) of `radius`.
  static std::shared_ptr<Mesh> Sphere(float radius = 0.5f, int subdivisions = 1);
  // A cargo ship's hull: a pointed bow at +z, a square stern at -z, sides flaring out from a narrow
  // keel; the deck at y = height, the keel at y = 0. Sub-mesh 0 the hull, 1 the deck, 2 the gunwale
  // strip (a trim colour).
  static std::shared_ptr<Mesh> ShipHull(float length = 3, float width = 1.2f, float height = 0.6f);
  // A shark's dorsal fin: a swept-back blade standing on y = 0, leading edge at +z.
  static std::shared_ptr<Mesh> Fin(float length = 0.8f, float height = 0.7f, float thickness = 0.08f);
  // A rolling wave: a crest running along x, rising to `height` over a base `width` (z) wide and
  // `length` long, with tapered ends; `segments` facets along x. Blend shape 0 ("Flatten") lays it
  // flat (weight 100 = flat, 0 = the full wave).
  static std::shared_ptr<Mesh> Wave(float length = 4, float width = 2, float height = 1, int segments = 8);

  // Builds the named shape into `into`, as a Mesh asset or a ProceduralMesh does. `segments` 0 is
  // the shape's default; `seed` varies the seeded shapes. What `size` means, and the sub-meshes
  // (one material each, in this order):
  //   Box        size; 1 sub-mesh
  //   Cylinder   diameter x, height y; side, caps
  //   Plane      x by z, roughness y; 1 sub-mesh
  //   Sphere     diameter x; 1 sub-mesh
  //   ShipHull   width x, height y (keel to the deck at the stern), length z; segments = style:
  //              0 cargo, 1 tug (high bow), 2 trawler, 3 container ship; hull, deck, gunwale trim
  //   Fin        thickness x, height y, length z; 1 sub-mesh
  //   Wave       length x, height y, width z; water, foam crest (blend shape "Flatten")
  //   Island     footprint x by z, top height y; seeded outline; segments = points round the coast
  //              (24); sand (skirt to -1.2, shore at 0.08, beach), grass
  //   Rock       extents x, y (top above y = 0), z; seeded; the foot goes 0.43 y below 0; rock, wet band
  //   PalmTree   frond span x, height y; seeded lean; segments = trunk pieces (5); trunk, fronds
  //   Bush       extents, on y = 0; seeded; 1 sub-mesh
  //   Tree       canopy width x and z, height y; seeded; trunk, canopy
  //   Quay       width x, deck top y, depth z (seaward edge +z); segments = planks; seeded plank
  //              heights; deck, posts and stringers, bollards
  //   Crane      portal width x, top y, jib reach z (over +z); steel, machine house, cable/hook/weight
  //   Shed       width x, wall height y, depth z (ridge along z, roof 0.35 x higher); walls, roof,
  //              door and windows
  //   CargoBox   size, centred; body, frame
  //   Coin       diameter x, thickness z, facing ±z; segments round (14); face, rim
  //   Cabin      size, standing on y = 0; walls, windows, roof
  //   Funnel     base x by z, height y, raked back; segments sides (8); stack, top band
  //   SharkBody  width x, height y, length z (nose +z), centred; back, belly
  //   SharkTail  thickness x, height y, length z back from its root at z = 0; 1 sub-mesh
  static void Build(Mesh& into, MeshShape shape, Vec3 size, int segments, uint32_t seed = 0);
  static std::shared_ptr<Mesh> Make(MeshShape shape, Vec3 size, int segments = 0, uint32_t seed = 0);
};

}  // namespace engine
