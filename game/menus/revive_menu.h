// ReviveMenu: offers to play on after a loss; its countdown starts afresh each time it opens.
#pragma once

#include "engine/core/object.h"
#include "game/menus/revive_timer.h"
#include "game/menus/ui_menu.h"

class ReviveMenu : public Menus::UIMenu {
 public:
  engine::Ref<ReviveTimer> reviveTimer;

  void Visit(engine::FieldVisitor& v) override;  // IsConst, reviveTimer
  void OnActivate() override;
  // Its buttons (revive, no thanks): the menu closes, and a conveyor showing it moves on.
  void CloseClick();
};
