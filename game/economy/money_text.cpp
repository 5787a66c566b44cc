/*
 * Keeps the last balance given and writes it to a label that is looked up on the first frame, so
 * ChangeMoney may come before or after that lookup.
 */
#include "game/economy/money_text.h"

#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"

#include <string>

ENGINE_REGISTER_COMPONENT(MoneyText);

void MoneyText::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("text", text);
}

void MoneyText::OnFirstFrame() {
  text = GetComponent<engine::TextLabel>();
  if (!text) {
    engine::Log::Error("MoneyText: no TextLabel on this object; the balance is not shown", this);
    return;
  }
  // The flag tells a given balance of 0 from none given.
  if (given_) ChangeMoney(shown_);
}

void MoneyText::ChangeMoney(int32_t money) {
  shown_ = money;
  given_ = true;
  if (engine::TextLabel* label = text.Get()) label->SetText(std::to_string(money));
}
