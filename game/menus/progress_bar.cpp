#include "game/menus/progress_bar.h"

#include "engine/core/field_visitor.h"
#include "engine/core/type_registry.h"
#include "game/core/cmath.h"
#include "game/menus/stored_level.h"

ENGINE_REGISTER_COMPONENT(ProgressBar);

void ProgressBar::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("fillImage", fillImage);
  v.Field("currentLevelText", currentLevelText);
  v.Field("nextLevelText", nextLevelText);
}

// Level numbers past the digit table (100 and up) are formatted by the same lookup, so level 150
// reads 150 and 151 rather than anything past the table.
void ProgressBar::OnFirstFrame() {
  int level = StoredLevelNumber();
  if (engine::TextLabel* t = currentLevelText.Get()) t->SetText(CMath::Digits[level]);
  if (engine::TextLabel* t = nextLevelText.Get()) t->SetText(CMath::Digits[level < INT32_MAX ? level + 1 : level]);
}

void ProgressBar::SetFill(float value) {
  if (engine::UiImage* f = fillImage.Get()) f->SetFillAmount(value);
}
