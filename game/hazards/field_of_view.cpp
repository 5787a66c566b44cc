/*
 * Runs a vision cone along two separate paths. A timer started in OnActivate calls
 * FindVisibleTargets, which queries the physics and alerts the shark; OnAfterFrame casts a fan of
 * rays and turns the hits into an outline and then into meshes. Both read the same view fields but
 * share no results, so what is drawn never decides what is seen.
 */
#include "game/hazards/field_of_view.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/render/graphics.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "engine/rx/observable.h"
#include "engine/core/field_visitor.h"
#include "engine/core/type_registry.h"
#include "game/cargo/cargo_container.h"
#include "game/hazards/shark.h"

#include <algorithm>
#include <cmath>

using namespace engine;

ENGINE_REGISTER_COMPONENT(FieldOfView);

void FieldOfView::Visit(FieldVisitor& v) {
  Component::Visit(v);
  v.Field("viewRadius", viewRadius);
  v.Field("viewAngle", viewAngle);
  v.Field("targetMask", targetMask);
  v.Field("obstacleMask", obstacleMask);
  v.Field("shark", shark);
  v.Field("meshResolution", meshResolution);
  v.Field("edgeResolveIterations", edgeResolveIterations);
  v.Field("edgeDstThreshold", edgeDstThreshold);
  v.Field("maskCutawayDst", maskCutawayDst);
  v.Field("viewMeshFilter", viewMeshFilter);
  v.Field("visibleTargets", visibleTargets);
  v.Field("isStart", isStart);
  v.Field("edgeMeshFilter", edgeMeshFilter);
  v.Field("edgeWidth", edgeWidth);
}

ViewConeSettings FieldOfView::Settings() const {
  ViewConeSettings s;
  s.viewRadius = viewRadius;
  s.viewAngle = viewAngle;
  s.meshResolution = meshResolution;
  // A negative count from the scene data becomes 0, which means no edge refinement.
  s.edgeResolveIterations = std::max(0, edgeResolveIterations);
  s.edgeDstThreshold = edgeDstThreshold;
  s.maskCutawayDst = maskCutawayDst;
  return s;
}

void FieldOfView::OnActivate() {
  isStart = true;
  viewMesh = std::make_shared<Mesh>();
  viewMesh->MarkDynamic();
  if (viewMeshFilter) viewMeshFilter->SetSharedMesh(viewMesh);
  if (edgeMeshFilter) {
    edgeMesh = std::make_shared<Mesh>();
    edgeMesh->MarkDynamic();
    edgeMeshFilter->SetSharedMesh(edgeMesh);
  }
  // Ends the timer of an earlier activation first, so that two never run side by side.
  _fov.Dispose();
  _fov = rx::Interval(kCheckPeriod).TakeUntilDisable(this).Subscribe([this] {
    // Clearing isStart pauses the checks while the timer keeps running; the next activation sets
    // it again.
    if (isStart) FindVisibleTargets();
  });
}

void FieldOfView::OnDeactivate() { _fov.Dispose(); }

// Headless nothing draws the fan, and nothing else reads it (the sight check casts its own rays).
void FieldOfView::OnAfterFrame() {
  if (Graphics::Available() || drawWithoutGraphics) DrawFieldOfView();
}

Vec3 FieldOfView::DirFromAngle(float angleInDegrees, bool angleIsGlobal) const {
  // With the object at yaw 90, a local angle of 0 becomes 90, which is the direction (1, 0, 0).
  if (!angleIsGlobal) angleInDegrees += transform().EulerAngles().y;
  return FanQuery::Direction(angleInDegrees);
}

FieldOfView::ViewCastInfo FieldOfView::ViewCast(const Vec3& dir) {
  FanHit h = fan_.CastPoint(dir);
  return {h.hit, h.point, h.distance, dir};
}

void FieldOfView::DrawFieldOfView() {
  if (!viewMesh) return;
  ViewConeSettings s = Settings();
  if (ViewCone::StepCount(s.viewAngle, s.meshResolution) < 1) {
    // Fewer than one step across the cone: there is no fan to draw (and no step angle to divide by).
    if (!warnedNoSteps_) {
      warnedNoSteps_ = true;
      Log::Warning(fmt::format("FieldOfView on '{}': viewAngle {} x meshResolution {} is below half a ray; the cone "
                               "is not drawn",
                               gameObject().Path(), viewAngle, meshResolution),
                   this);
    }
    // Empties the last fan, which would otherwise stay visible after the settings change during
    // play; a mesh that is already empty is left alone.
    if (viewMesh->VertexCount() > 0) viewMesh->Clear();
    if (edgeMesh && edgeMesh->VertexCount() > 0) edgeMesh->Clear();
    return;
  }
  const Transform& t = transform();
  const float yaw = t.EulerAngles().y;
  // Must come before Outline, whose ray callback casts through fan_ from this origin. The last
  // argument is the half-angle: a viewAngle of 60 spans 30 degrees to each side of the yaw.
  fan_.Begin(t.Position(), viewRadius, obstacleMask, yaw, s.viewAngle * 0.5f);
  ViewCone::Outline(
      s, yaw, [this](const Vec3& dir) { return ViewCast(dir); }, outline_);
  ViewCone::Mesh(s, t.WorldToLocal(), outline_, mesh_);
  ViewCone::Upload(mesh_, *viewMesh);
  if (edgeMesh) {
    // Built from mesh_, so the fan's mesh has to be computed first.
    ViewCone::Edge(mesh_, edgeWidth, edge_);
    ViewCone::Upload(edge_, *edgeMesh);
  }
}

void FieldOfView::FindVisibleTargets() {
  visibleTargets.clear();
  const Transform& self = transform();
  Vec3 pos = self.Position();
  Physics::OverlapSphere(pos, viewRadius, overlaps_, targetMask);
  Vec3 forward = self.Forward();
  for (size_t i = 0; i < overlaps_.size(); ++i) {
    Collider* c = overlaps_[i];
    Transform& target = c->transform();
    Vec3 to = target.Position() - pos;
    float dist = glm::length(to);
    // A target exactly at the cone's origin has no direction to normalize, so it counts as seen
    // without the angle and obstacle tests.
    if (dist > 0) {
      Vec3 dir = to / dist;
      // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN;
      // the clamp prevents that.
      float angle = glm::degrees(std::acos(std::clamp(glm::dot(forward, dir), -1.f, 1.f)));
      // The angle is measured in space, so a height difference counts too. With a viewAngle of 60,
      // a target 59 degrees off passes and one at 60 does not.
      if (!(angle < viewAngle)) continue;
      // The ray ends at the target's position, so an obstacle behind it does not hide it.
      if (Physics::Raycast(pos, dir, dist, obstacleMask)) continue;
    }
    visibleTargets.push_back(&target);
    if (CargoContainer* hold = c->gameObject().GetComponent<CargoContainer>()) {
      // Listeners run before the attack starts. FoVController's deactivates this cone here, so the
      // timer may already be disposed when the call returns.
      OnCargoFind.Invoke();
      if (shark) shark->AttackShip(hold);
      // The first hold ends the check, so overlaps after it are not listed in visibleTargets.
      return;
    }
  }
}
