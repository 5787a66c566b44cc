/*
 * Answers the menu manager's questions about a menu from its own game object: the object's name,
 * active flag and transform. On creation a menu without IsConst registers itself with the manager,
 * if there is one.
 */
#include "game/menus/ui_menu.h"

#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/ui/rect_transform.h"
#include "game/menus/gui_manager.h"

namespace Menus {

void UIMenu::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("IsConst", IsConst);
}

void UIMenu::OnCreate() {
  if (!IsConst)
    if (GUIManager* manager = GUIManager::Instance()) manager->RegisterSelf(this);
  // Runs with or without IsConst, after any registration.
  UIAwake();
}

const std::string& UIMenu::Name() const { return gameObject().Name(); }

bool UIMenu::IsActive() const { return gameObject().ActiveSelf(); }

engine::RectTransform* UIMenu::rectTransform() const { return dynamic_cast<engine::RectTransform*>(&transform()); }

}  // namespace Menus
