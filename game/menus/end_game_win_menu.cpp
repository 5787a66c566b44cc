#include "game/menus/end_game_win_menu.h"

#include "engine/core/random.h"
#include "engine/core/field_visitor.h"
#include "engine/core/type_registry.h"
#include "game/core/extensions.h"

#include <algorithm>

ENGINE_REGISTER_COMPONENT(EndGameWinMenu);

void EndGameWinMenu::Visit(engine::FieldVisitor& v) {
  UIMenu::Visit(v);
  v.Field("randomizeText", randomizeText);
  v.Field("textCount", textCount);
  v.Field("randomize", randomize);
}

void EndGameWinMenu::OnActivate() {
  if (!randomize) return;
  // The last number is left out on purpose: the files carry one text fewer than textCount.
  int n = engine::Random::Range(0, std::max(1, textCount - 1));
  shownKey_ = "ui.win" + std::to_string(n);
  if (engine::TextLabel* label = randomizeText.Get()) Extensions::SetLocalizedText(*label, shownKey_);
}
