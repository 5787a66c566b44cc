// NavSurface: marks a walkable area for one agent type: a flat rectangle of `size` (x by z, local
// units) around `center`, in its object's space, so a turned or tilted object gives a turned or
// tilted area (a ramp). The sea for the ship, a quay or the ground for bots.
//
// The scene's NavWorld bakes one mesh per agent type from every active surface of that type, minus
// the obstacles (NavObstacle). It bakes when surfaces or obstacles come or go (a scene load, a level
// layout instantiated), at the next frame's navigation update, or at once on BuildNavMesh().
// Moving a surface after the bake changes nothing until the next bake.
//
// The first active surface of a type (scene order) gives the bake settings of that type; a surface
// of the same type that asks for others is warned about and baked with the first one's.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/nav/nav_build_settings.h"

#include <string>

namespace engine {

class NavSurface : public Component {
 public:
  void Visit(FieldVisitor& v) override;  // agentType, center, size, settings

  const std::string& AgentType() const { return agentType_; }
  void SetAgentType(std::string type);
  const Vec3& Center() const { return center_; }  // local units
  void SetCenter(const Vec3& c) { center_ = c; }
  const Vec2& Size() const { return size_; }  // local units along x and z; 10 x 10
  void SetSize(const Vec2& s) { size_ = s; }
  const NavBuildSettings& Settings() const { return settings_; }
  void SetSettings(const NavBuildSettings& s) { settings_ = s; }

  // The rectangle's corners in world space, in order around it. False (with a warning naming the
  // object, once per bad value) when the size is zero, negative or not a number: it adds nothing.
  bool WorldCorners(Vec3 (&corners)[4]) const;

  // Bakes this surface's agent type now; false when nothing walkable came of it (logged).
  bool BuildNavMesh();

 protected:
  void OnActivate() override;
  void OnDeactivate() override;

 private:
  std::string agentType_;
  Vec3 center_{0};
  Vec2 size_{10, 10};
  NavBuildSettings settings_;
  mutable Vec2 warnedSize_{0};
  mutable bool warned_ = false;
};

}  // namespace engine
