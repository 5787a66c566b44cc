/*
 * Restarts its countdown on each activation, if one is assigned, and on a click asks the GUI
 * manager to close it instead of deactivating itself.
 */
#include "game/menus/revive_menu.h"

#include "engine/audio/audio.h"
#include "engine/core/field_visitor.h"
#include "engine/core/type_registry.h"
#include "game/menus/gui_manager.h"

ENGINE_REGISTER_COMPONENT(ReviveMenu).Method("CloseClick", &ReviveMenu::CloseClick);

void ReviveMenu::Visit(engine::FieldVisitor& v) {
  UIMenu::Visit(v);
  v.Field("reviveTimer", reviveTimer);
}

void ReviveMenu::OnActivate() {
  if (ReviveTimer* t = reviveTimer.Get()) t->RestartTimer();
}

void ReviveMenu::CloseClick() {
  engine::Audio::Play("Button");
  Menus::GUIManager::Close(this);
}
