/*
 * Turns a touch or a click into the start of play, both leading to OnClick. The menu manager is
 * asked to swap the menus before the start event goes out, so its listeners run after both calls.
 */
#include "game/menus/tap_to_start_button.h"

#include "engine/audio/audio.h"
#include "engine/core/scene.h"
#include "engine/core/field_visitor.h"
#include "engine/core/type_registry.h"
#include "game/core/event_manager.h"
#include "game/menus/gameplay_menu.h"
#include "game/menus/gui_manager.h"
#include "game/menus/start_game_menu.h"

ENGINE_REGISTER_COMPONENT(TapToStartButton).Method("OnClick", &TapToStartButton::OnClick);

void TapToStartButton::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("destroyScript", destroyScript);
  v.Field("onPointerDown", onPointerDown);
}

void TapToStartButton::OnPointerDown(engine::PointerEventData&) {
  if (onPointerDown) OnClick();
}

void TapToStartButton::OnClick() {
  engine::Audio::Play("Button");
  Menus::GUIManager::Close<StartGameMenu>();
  Menus::GUIManager::Open<GameplayMenu>(false);
  EventManager::OnStartGame().Invoke();
  // Without this flag the component stays, and a further touch runs the whole sequence again.
  if (destroyScript) engine::Destroy(this);
}
