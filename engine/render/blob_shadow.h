// BlobShadow: a soft dark ellipse on the water under a ship, a shark or a box, drawn by the water
// shader itself (no extra draw, no fighting the waves for depth). The ellipse follows the object's
// heading and lies a little downwind of the sun, as a real shadow would; the nearest
// BlobShadow::kMaxDrawn to the camera are drawn.
// Content: {"type": "BlobShadow", "size": [2, 4.5], "strength": 0.35}
//   size: the ellipse's full width (x) and length (z) in the object's axes; 0 takes the mesh bounds
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

#include <vector>

namespace engine {

class BlobShadow : public Component {
 public:
  static constexpr int kMaxDrawn = 16;

  void Visit(FieldVisitor& v) override;  // "size", "strength"
  void OnActivate() override;
  void OnDeactivate() override;

  Vec2 size{0, 0};
  float strength = 0.35f;  // how much light it takes away at its centre, 0..1

  // Where the shadow lies for a sun shining along `lightDir`: centre x, z; half width, half
  // length; heading x, z (unit); strength. Empty size comes from the object's renderers' bounds.
  struct Blob {
    Vec2 centre, half, heading;
    float strength;
  };
  Blob Compute(Vec3 lightDir) const;

  static const std::vector<BlobShadow*>& Active();
};

}  // namespace engine
