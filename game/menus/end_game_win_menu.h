// EndGameWinMenu: the menu shown when a game is won. Each time it opens it shows one of its
// congratulation lines, the keys "ui.win0", "ui.win1"... of the language files.
#pragma once

#include "engine/core/object.h"
#include "engine/ui/text_label.h"
#include "game/menus/ui_menu.h"

class EndGameWinMenu : public Menus::UIMenu {
 public:
  engine::Ref<engine::TextLabel> randomizeText;
  int textCount = 3;  // texts drawn from ui.win0 to ui.win(textCount - 2)
  bool randomize = true;

  void Visit(engine::FieldVisitor& v) override;  // IsConst, randomizeText, textCount, randomize
  void OnActivate() override;
  // The key shown last ("" before the menu first opened).
  const std::string& ShownKey() const { return shownKey_; }

 private:
  std::string shownKey_;
};
