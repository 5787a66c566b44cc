/*
 * Re-parents its object once, on the first frame; with no main camera it ends up without a parent,
 * because the detach comes first.
 */
#include "game/menus/canvas_change_parent.h"

#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/core/type_registry.h"

ENGINE_REGISTER_COMPONENT(CanvasChangeParent);

void CanvasChangeParent::OnFirstFrame() {
  transform().SetParent(nullptr, true);
  if (engine::Camera* camera = engine::Camera::Main()) transform().SetParent(&camera->transform(), true);
}
