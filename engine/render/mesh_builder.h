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

  // Builds the asset shape `shape` with a size and segment count (0 = default) as a Mesh asset does:
  // Box size; Cylinder diameter x, height y; Plane x by z with roughness y; Sphere diameter x;
  // ShipHull width x, height y, length z; Fin thickness x, height y, length z; Wave length x,
  // height y, width z.
  static void Build(Mesh& into, MeshShape shape, Vec3 size, int segments);
};

}  // namespace engine
