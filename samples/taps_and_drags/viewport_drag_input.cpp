/*
 * Divides each UI drag by the screen size and passes it on: a delta of 54 on a width of 540
 * becomes 0.1.
 */
#include "samples/taps_and_drags/viewport_drag_input.h"

#include "engine/core/type_registry.h"
#include "engine/render/screen.h"

ENGINE_REGISTER_COMPONENT(ViewportDragInput);

void ViewportDragInput::OnDrag(engine::PointerEventData& e) {
  if (!OnDragPointer.HasSubscribers()) return;
  const engine::Vec2 size = engine::Screen::Size();
  // Guards the divisions below; written this way round, it also turns away NaN sizes.
  if (!(size.x > 0 && size.y > 0)) return;
  OnDragPointer.Invoke(e.delta / size, e.position / size);
}
