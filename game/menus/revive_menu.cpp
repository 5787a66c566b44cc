#include "game/menus/revive_menu.h"

#include "engine/serialize/field_visitor.h"
#include "engine/serialize/type_registry.h"

ENGINE_REGISTER_COMPONENT(ReviveMenu);

void ReviveMenu::Visit(engine::FieldVisitor& v) {
  UIMenu::Visit(v);
  v.Field("reviveTimer", reviveTimer);
}

void ReviveMenu::OnActivate() {
  if (ReviveTimer* t = reviveTimer.Get()) t->RestartTimer();
}
