/*
 * Collects the input events of three singletons and rewrites one label after each. OnFirstFrame
 * adds the handlers and OnDestroy removes them from the sources that still exist. Each handler
 * updates its public fields first and then calls Show, which builds the whole text from those
 * fields.
 */
#include "samples/taps_and_drags/tap_drag_log.h"

#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/ui/text_label.h"
#include "samples/taps_and_drags/moving_thing_controller.h"
#include "game/input/tap_input.h"
#include "samples/taps_and_drags/viewport_drag_input.h"

#include <fmt/format.h>

ENGINE_REGISTER_COMPONENT(TapDragLog);

void TapDragLog::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("label", label);
  v.Field("tapDowns", tapDowns);
  v.Field("tapUps", tapUps);
  v.Field("taken", taken);
  v.Field("dropped", dropped);
  v.Field("viewportDrag", viewportDrag);
}

void TapDragLog::OnFirstFrame() {
  // Each source is optional: a scene without one simply leaves its counts or names at their
  // initial values.
  if (TapInput* tap = TapInput::Instance()) {
    tap->OnTapDown.Add({this, &TapDragLog::Down});
    tap->OnTapUp.Add({this, &TapDragLog::Up});
  }
  if (MovingThingController* mover = MovingThingController::Instance()) {
    mover->OnTakeThing.Add({this, &TapDragLog::Take});
    mover->OnDropThing.Add({this, &TapDragLog::Drop});
  }
  if (ViewportDragInput* drag = ViewportDragInput::Instance()) drag->OnDragPointer.Add({this, &TapDragLog::Drag});
  subscribed_ = true;
  Show();
}

void TapDragLog::OnDestroy() {
  // Set at the end of OnFirstFrame, so an object destroyed before that has no handlers to remove.
  if (!subscribed_) return;
  // The sources may already be gone with the scene; each is asked only while it lives.
  if (TapInput::InstanceIsNotNull()) {
    TapInput::Instance()->OnTapDown.Remove({this, &TapDragLog::Down});
    TapInput::Instance()->OnTapUp.Remove({this, &TapDragLog::Up});
  }
  if (MovingThingController::InstanceIsNotNull()) {
    MovingThingController::Instance()->OnTakeThing.Remove({this, &TapDragLog::Take});
    MovingThingController::Instance()->OnDropThing.Remove({this, &TapDragLog::Drop});
  }
  if (ViewportDragInput::InstanceIsNotNull()) ViewportDragInput::Instance()->OnDragPointer.Remove({this, &TapDragLog::Drag});
}

void TapDragLog::Down() {
  ++tapDowns;
  Show();
}
void TapDragLog::Up() {
  ++tapUps;
  Show();
}
void TapDragLog::Take(engine::GameObject* thing) {
  taken = thing ? thing->Name() : "";
  // Show takes equal names to mean that nothing is carried. If "Crate" was dropped and is now
  // taken again, the old name left here would make the label say "nothing".
  dropped.clear();
  engine::Log::Info("Took " + taken, this);
  Show();
}
void TapDragLog::Drop(engine::GameObject* thing) {
  dropped = thing ? thing->Name() : "";
  if (thing) {
    const engine::Vec3 p = thing->transform().Position();
    // Only x and z are logged; the height is left out.
    engine::Log::Info(fmt::format("Dropped {} at ({:.1f}, {:.1f})", dropped, p.x, p.z), this);
  }
  Show();
}
void TapDragLog::Drag(engine::Vec2 delta, engine::Vec2) {
  // Adds up signed steps, so a drag of 0.3 right and 0.3 back ends at 0, not 0.6. The position
  // argument is not used.
  viewportDrag += delta;
  Show();
}

void TapDragLog::Show() {
  // The label is optional; the handlers have already updated their fields by now.
  if (!label) return;
  // What is carried follows from the two names: after Take("Crate") dropped is empty and the label
  // shows "Crate"; after Drop the names match and it shows "nothing".
  label->SetText(fmt::format("taps down {}  up {}\ncarrying: {}\nstrip drag {:.2f}, {:.2f}", tapDowns, tapUps,
                             taken.empty() || taken == dropped ? "nothing" : taken, viewportDrag.x, viewportDrag.y));
}
