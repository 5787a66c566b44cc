/*
 * Starts a run on the trajectory by key or through the registered Launch method and flips the
 * markers' visibility flag; the trajectory does the moving.
 */
#include "samples/aim/trajectory_launcher.h"

#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/input/input.h"
#include "samples/aim/trajectory.h"

ENGINE_REGISTER_COMPONENT(TrajectoryLauncher).Method("Launch", &TrajectoryLauncher::Launch);

void TrajectoryLauncher::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("trajectory", trajectory);
  v.Field("thrown", thrown);
}

void TrajectoryLauncher::OnFrame() {
  if (engine::Input::KeyDown("T")) Launch();
  if (engine::Input::KeyDown("V") && trajectory) trajectory->Visible = !trajectory->Visible;
}

void TrajectoryLauncher::Launch() {
  if (!trajectory || !thrown) return;
  // Without this reset, a launch during a run would continue from the marker already reached
  // instead of returning to the first.
  trajectory->_currentIndex = -1;
  trajectory->MovingObject = thrown.Get();
}
