/*
 * Lays markers along a parabolic arch and carries one object past them. OnFirstFrame creates the
 * markers; OnFrame places them again from Height and Width before RunStep reads their world
 * positions, so a change to those fields takes effect in the same frame. _currentIndex is the
 * marker being approached, and -1 means the next step puts the object on the first marker.
 */
#include "samples/aim/trajectory.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/render/mesh_renderer.h"

#include <algorithm>

ENGINE_REGISTER_COMPONENT(Trajectory);

void Trajectory::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("TrajectoryObjectTemplate", TrajectoryObjectTemplate);
  v.Field("Height", Height);
  v.Field("Width", Width);
  v.Field("Speed", Speed);
  v.Field("Visible", Visible);
  v.Field("MovingObject", MovingObject);
  v.Field("_currentIndex", _currentIndex);
}

void Trajectory::OnFirstFrame() {
  for (int i = 0; i < kMarkers; ++i) {
    engine::GameObject& marker = TrajectoryObjectTemplate && TrajectoryObjectTemplate->Root()
                                     ? engine::Instantiate(*TrajectoryObjectTemplate->Root(), &transform())
                                     : gameObject().GetScene()->CreateGameObject("Marker", &transform());
    marker.transform().SetLocalScale(engine::Vec3(0.3f));
    points.emplace_back(&marker.transform());
  }
}

engine::Vec3 Trajectory::MarkerPosition(int i, int n) const {
  // Fewer than two markers would make the divisors below zero.
  if (n < 2) return engine::Vec3(0);
  const int h = n / 2;
  // The second half mirrors the first, which keeps the arch symmetric. With n = 11, h is 5: marker
  // 5 has k = 0 and the full Height, while marker 8 takes m = 2, k = 0.6 and 0.64 of Height.
  const int m = i <= h ? i : n - 1 - i;
  const float k = static_cast<float>(h - m) / static_cast<float>(h);
  return engine::Vec3(2 * Width * static_cast<float>(i) / static_cast<float>(n - 1) - Width, Height * (1 - k * k), 0);
}

void Trajectory::OnFrame() {
  const int n = static_cast<int>(points.size());
  for (int i = 0; i < n; ++i)
    if (points[i]) points[i]->SetLocalPosition(MarkerPosition(i, n));
  RunStep();
  for (auto& p : points) {
    if (!p) continue;
    // The switch touches the renderers alone, so hidden markers still guide the object.
    for (engine::MeshRenderer* r : p->gameObject().GetComponentsInChildren<engine::MeshRenderer>()) r->SetEnabled(Visible);
  }
}

void Trajectory::RunStep() {
  if (!MovingObject) {
    _currentIndex = -1;
    return;
  }
  engine::Transform& object = MovingObject->transform();
  if (_currentIndex == -1) {
    _currentIndex = 0;
    if (!points.empty() && points[0]) object.SetPosition(points[0]->Position());
  }
  // A marker that is gone ends the run just as passing the last one does.
  if (_currentIndex >= static_cast<int>(points.size()) || !points[_currentIndex]) {
    MovingObject = nullptr;
    _currentIndex = -1;
    return;
  }
  const engine::Vec3 d = points[_currentIndex]->Position() - object.Position();
  // Below the base (a trajectory turned over) the climb does not speed the object past Speed.
  const float rise = Height != 0 ? std::max(0.f, (object.Position().y - transform().Position().y) / Height) : 0.f;
  const float length = glm::length(d);
  // Halfway up, rise is 0.5 and the object moves at half of Speed. A zero length has no direction
  // to divide out, so it gives no step.
  const engine::Vec3 step = length > 0 ? d / length * Speed / (2 * rise + 1) * engine::Time::DeltaTime() : engine::Vec3(0);
  // A step longer than the distance left counts the marker as reached but is still applied whole,
  // so the object may slightly pass it before heading for the next.
  if (glm::length(step) > length || length < 0.01f) ++_currentIndex;
  object.SetPosition(object.Position() + step);
}
