// FieldOfView: one vision cone of a shark, on a child object of it. Every frame, after the updates,
// it draws its fan on the water (clipped by obstacles, the edges found by bisection); a hundred times
// a second it looks for targets: inside the sphere of `viewRadius`, less than `viewAngle` off its
// forward direction (the half-angle against the full opening: it sees twice as wide as it draws, so
// a ship skirting the drawn edge is still caught) and with nothing on `obstacleMask` in between. A
// target that carries the ship's hold raises OnCargoFind and makes `shark` attack; other targets are
// only listed in `visibleTargets`.
//
// Directions are world yaws in degrees: (sin a, 0, cos a), 0 along +z, clockwise seen from above.
#pragma once

#include "engine/core/action.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/physics/fan_query.h"
#include "engine/rx/disposable.h"
#include "game/hazards/view_cone.h"

#include <memory>
#include <vector>

namespace engine {
class Mesh;
class Collider;
class MeshFilter;
class Transform;
}  // namespace engine
class Shark;

class FieldOfView : public engine::Component {
 public:
  static constexpr double kCheckPeriod = 0.01;  // s between sight checks

  using ViewCastInfo = ::ViewCastInfo;
  using EdgeInfo = ::EdgeInfo;

  void Visit(engine::FieldVisitor& v) override;
  void OnActivate() override;  // a fresh mesh and the periodic sight check
  void OnDeactivate() override;
  void OnAfterFrame() override;  // redraws the fan when something can draw it (see below)

  // (sin a, 0, cos a); a local angle has the object's world yaw added first.
  engine::Vec3 DirFromAngle(float angleInDegrees, bool angleIsGlobal) const;

  // One sight check now (the periodic check runs this while `isStart` is set).
  void FindVisibleTargets();
  // Redraws the fan now.
  void DrawFieldOfView();
  // Without a GL device (headless) the frames leave the fan alone, unless this is set (tests and
  // benchmarks of the drawing).
  static inline bool drawWithoutGraphics = false;

  ViewConeSettings Settings() const;
  int StepCount() const { return ViewCone::StepCount(viewAngle, meshResolution); }

  float viewRadius = 10;
  float viewAngle = 60;
  engine::LayerMask targetMask;
  engine::LayerMask obstacleMask;
  engine::Ref<Shark> shark;
  float meshResolution = 1;
  int32_t edgeResolveIterations = 4;
  float edgeDstThreshold = 0.5f;
  float maskCutawayDst = 0.1f;
  engine::Ref<engine::MeshFilter> viewMeshFilter;
  std::vector<engine::Ref<engine::Transform>> visibleTargets;
  std::shared_ptr<engine::Mesh> viewMesh;
  bool isStart = false;
  engine::Disposable _fov;
  engine::Action<> OnCargoFind;
  // Optional: a child at the cone's origin that shows the brighter band along the outline.
  engine::Ref<engine::MeshFilter> edgeMeshFilter;
  float edgeWidth = 0.25f;
  std::shared_ptr<engine::Mesh> edgeMesh;

 private:
  ViewCastInfo ViewCast(const engine::Vec3& dir);

  // Scratch kept between frames so that a redraw allocates nothing but the mesh's own arrays.
  std::vector<engine::Vec3> outline_;
  ViewConeMesh mesh_;
  ViewConeMesh edge_;
  std::vector<engine::Collider*> overlaps_;
  engine::FanQuery fan_;
  bool warnedNoSteps_ = false;
};
