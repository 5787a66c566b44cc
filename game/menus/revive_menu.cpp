#include "game/menus/revive_menu.h"

#include "engine/core/field_visitor.h"
#include "engine/core/type_registry.h"

ENGINE_REGISTER_COMPONENT(ReviveMenu);

void ReviveMenu::Visit(engine::FieldVisitor& v) {
  UIMenu::Visit(v);
  v.Field("reviveTimer", reviveTimer);
}

void ReviveMenu::OnActivate() {
  if (ReviveTimer* t = reviveTimer.Get()) t->RestartTimer();
}
