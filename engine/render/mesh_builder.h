// Procedural meshes, flat shaded: every face has its own vertices, so normals are flat and the light
// picks out each facet. All shapes are centred on the origin in x and z and measured in scene units;
// "front" is +z.
//
// The engine builds the generic shapes (Box, Cylinder, Plane, Sphere). Every other shape a file may
// name is registered by the module that owns it, from a static initialiser, as the UI registers its
// transform kind with the scene reader: the game registers its art (hulls, sharks, islands, ...)
// with MeshBuilder::Register, and engine/render knows none of it. Builders collect faces with the
// FlatBuilder of engine/render/flat_builder.h.
#pragma once

#include "engine/render/mesh.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A registered shape: its name in files, how to build it, and what the engine may know about it.
struct ShapeBuilder {
  std::string name;
  // Fills `into` for the asked size; `segments` 0 means the shape's default, `seed` varies the
  // seeded shapes. The size has been checked: positive and finite on every axis (see zeroHeight).
  std::function<void(Mesh& into, Vec3 size, int segments, uint32_t seed)> build;
  bool zeroHeight = false;  // size.y may be 0 (a plane's roughness)
  bool land = false;        // stands out of the sea: the water surface bakes its shore from these
};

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

  // Adds a shape under its name (a second one under the same name replaces the first). Called from
  // static initialisers; the engine's own shapes, by size (sub-meshes in order):
  //   Box        size; 1 sub-mesh
  //   Cylinder   diameter x, height y; segments sides (12); side, caps
  //   Plane      x by z, roughness y (may be 0); segments per side (1); 1 sub-mesh
  //   Sphere     diameter x; segments = subdivisions (1); 1 sub-mesh
  static void Register(ShapeBuilder shape);
  // The registered shape of that name; null for "None" and for names nobody registered.
  static const ShapeBuilder* Find(const MeshShape& shape);
  // "None", then every registered name, sorted: the names a file may give a "shape" field.
  static std::vector<std::string_view> Names();

  // Builds the named shape into `into`, as a Mesh asset or a ProceduralMesh does. "None" clears the
  // mesh; a name nobody registered clears it too and logs an error naming the shape.
  static void Build(Mesh& into, const MeshShape& shape, Vec3 size, int segments, uint32_t seed = 0);
  static std::shared_ptr<Mesh> Make(const MeshShape& shape, Vec3 size, int segments = 0, uint32_t seed = 0);
};

}  // namespace engine
