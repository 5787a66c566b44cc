// UIMenu: the base of every full-screen menu (a component on the menu's root object). Code never
// activates a menu itself; it asks the GUIManager, which calls back into these hooks.
//
// With IsConst set (the default) the menu is expected in the manager's pre-baked list; without it the
// menu registers itself with the manager when its object is created.
#pragma once

#include "engine/core/component.h"
#include "game/menus/menu_interfaces.h"

namespace Menus {

class UIMenu : public engine::Component, public virtual IEventUIMenu {
 public:
  bool IsConst = true;  // true: listed in the manager's pre-baked list; false: registers itself

  void Visit(engine::FieldVisitor& v) override;
  void OnCreate() override;  // subclasses put their set-up into UIAwake

  const std::string& Name() const override;
  bool IsActive() const override;
  engine::RectTransform* rectTransform() const override;
  engine::Component& MenuComponent() override { return *this; }

 protected:
  UIMenu() = default;  // abstract: only concrete menus are placed in scenes

  virtual void UIAwake() {}
  void OnOpen() override {}
  void OnClosed() override {}
  void OnFocused(bool focused) override {}
};

}  // namespace Menus
