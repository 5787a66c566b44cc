/*
 * Before the first frame, reads the debug flag through the game manager and its data installer,
 * and touches the console only when it is set.
 */
#include "game/utilities/console_button_controller.h"

#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "game/core/game_manager.h"

ENGINE_REGISTER_COMPONENT(ConsoleButtonController);

void ConsoleButtonController::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("_console", _console);
}

void ConsoleButtonController::OnFirstFrame() {
  GameManager* manager = GameManager::Instance();  // logs when the scene has none
  // A missing manager or installer counts as debug mode off.
  if (!manager || !manager->dataInstaller || !manager->dataInstaller->DebugMode) return;
  engine::Component* console = _console.Get();
  if (!console) {
    engine::Log::Error("ConsoleButtonController: debug mode is on but no console is set", this);
    return;
  }
  // The object and the component have separate switches, so both are set.
  console->gameObject().SetActive(true);
  console->SetEnabled(true);
}
