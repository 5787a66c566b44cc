// NavObstacle: marks the static colliders of its object (and, with includeChildren, of its children)
// as obstacles that navigation meshes are baked around: islands, rocks, quay walls. Triggers,
// disabled colliders and colliders that belong to a rigid body are not obstacles.
//
// Obstacles are read when a mesh bakes; one that comes or goes makes every mesh bake again at the
// next navigation update. Moving one after the bake changes nothing until the next bake.
#pragma once

#include "engine/core/component.h"

#include <vector>

namespace engine {

class Collider;

class NavObstacle : public Component {
 public:
  void Visit(FieldVisitor& v) override;  // includeChildren

  bool IncludeChildren() const { return includeChildren_; }
  void SetIncludeChildren(bool include) { includeChildren_ = include; }

  // The colliders this obstacle stands for right now.
  std::vector<Collider*> Colliders() const;

 protected:
  void OnActivate() override;
  void OnDeactivate() override;

 private:
  bool includeChildren_ = true;
};

}  // namespace engine
