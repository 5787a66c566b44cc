// Trajectory: eleven markers along an arch, Width either side of the trajectory and Height at its
// top, in the trajectory's own space; an object set as MovingObject travels the arch marker by
// marker, slowing as it climbs (at Height above the base it goes a third of Speed), and is let go
// past the last marker where it stands.
#pragma once

#include "engine/core/component.h"
#include "engine/core/field_visitor.h"
#include "engine/core/object.h"
#include "engine/serialize/scene_file.h"

#include <vector>

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

class Trajectory : public engine::Component {
 public:
  static constexpr int kMarkers = 11;

  engine::AssetRef<engine::Template> TrajectoryObjectTemplate;  // one marker
  float Height = 2;
  float Width = 5;
  float Speed = 1;
  bool Visible = true;
  engine::Ref<engine::GameObject> MovingObject;
  int _currentIndex = -1;
  std::vector<engine::Ref<engine::Transform>> points;

  void Visit(
      engine::FieldVisitor& v) override;  // TrajectoryObjectTemplate, Height, Width, Speed, Visible, MovingObject, _currentIndex
  void OnFirstFrame() override;
  void OnFrame() override;

  // Marker i's place in the trajectory's space, for n markers.
  engine::Vec3 MarkerPosition(int i, int n) const;

 private:
  void RunStep();
};
