// WakeTrail: a ribbon of foam on the water behind a moving ship, widening and fading as it ages.
// It keeps a short history of the stern's positions and rebuilds one small strip mesh a frame,
// lying on the waves (WaterSurface::HeightAt). Nothing is done headless.
// Content: {"type": "WakeTrail", "material": "Art/Materials/Wake.json", "seconds": 1.6,
//           "width": 0.8, "spread": 2.6, "sternOffset": -2}
#pragma once

#include "engine/core/component.h"
#include "engine/core/field_visitor.h"
#include "engine/core/math.h"
#include "engine/render/material.h"

#include <deque>
#include <memory>

namespace engine {

class GameObject;
class Mesh;

class WakeTrail : public Component {
 public:
  void Visit(FieldVisitor& v) override;
  void OnActivate() override;
  void OnDeactivate() override;
  void OnAfterFrame() override;
  void OnDestroy() override;

  AssetRef<Material> material;
  float seconds = 1.6f;       // how long foam lasts
  float width = 0.8f;         // across at the stern
  float spread = 2.6f;        // across when it fades
  float sternOffset = -2.0f;  // where on the ship's length (along its forward) the wake starts

  // The trail's points, newest last (tests).
  struct Point {
    Vec3 position;
    Vec3 side;
    double time;
  };
  const std::deque<Point>& Points() const { return points_; }
  const Mesh* TrailMesh() const { return mesh_.get(); }

  // Adds the stern's place at `now` and rebuilds the strip (OnAfterFrame does this each frame).
  void Step(double now);

 private:
  std::deque<Point> points_;
  Vec3 lastStern_{0};
  bool hasLast_ = false;
  std::shared_ptr<Mesh> mesh_;
  GameObject* ribbon_ = nullptr;
};

}  // namespace engine
