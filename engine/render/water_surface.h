// WaterSurface: on the sea's object (a Plane with a material whose shader is Water). Before its
// first frame it bakes the map of distance to the shore that the water shader reads for its
// shallows, its foam ring and its calmer waves near land: the land is every ProceduralMesh in the
// scene whose shape is registered as land (the game's islands, rocks and quays), cut at the water line. Headless it bakes nothing
// (no one would see it). HeightAt gives the waves' height where the shader draws them, for anything that should ride them. It may
// also sit on an object of its own beside the sea, with the `size` of the square to map around its position. Content: {"type":
// "WaterSurface", "resolution": 512, "shoreRange": 12, "size": [0, 0]}
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

#include <memory>
#include <vector>

namespace engine {

class Texture;

class WaterSurface : public Component {
 public:
  void Visit(FieldVisitor& v) override;  // "resolution", "shoreRange", "size"
  void OnFirstFrame() override;
  void OnDestroy() override;

  int resolution = 512;   // cells along each side of the map (clamped 16..2048)
  float shoreRange = 12;  // world units from land at which the sea counts as open
  Vec2 size{0, 0};        // the mapped area (x by z) around this object; 0: this object's mesh

  // Rebuilds the map from the scene's land now (after a layout changed, say). Returns the map.
  std::shared_ptr<Texture> Bake();
  // The world rectangle the map covers (x, z, width, depth): `size` around this object, else its
  // mesh's footprint, else 200 x 200 around it.
  Vec4 MapRect() const;

  // The waves' height at world (x, z) at `time` seconds of the engine's clock (open sea; the shader
  // calms them near land).
  static float HeightAt(float x, float z, float time);

  // The distance field itself, without GL (tests, tools): `land` is resolution x resolution cells,
  // row-major from the rectangle's corner, true where there is land; the result is each cell's
  // distance to the nearest land cell in cells (0 on land), by a two-pass 3-4 chamfer.
  static std::vector<float> DistanceToLand(const std::vector<uint8_t>& land, int resolution);

 private:
  std::shared_ptr<Texture> map_;
};

}  // namespace engine
