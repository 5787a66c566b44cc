/*
 * Registers the component and visits its five settings; the two disposable timer handles are left
 * out of the visited fields.
 */
#include "samples/sandbox/time_debug_controller.h"

#include "engine/core/field_visitor.h"
#include "engine/core/type_registry.h"

ENGINE_REGISTER_COMPONENT(TimeDebugController);

void TimeDebugController::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("text", text);
  v.Field("maxTime", maxTime);
  v.Field("speed", speed);
  v.Field("leftPushed", leftPushed);
  v.Field("rightPushed", rightPushed);
}
