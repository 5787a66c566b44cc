/*
 * Composes a name tag from a flag and a nickname. Both setters store their value and go through
 * Redraw, which rebuilds the whole text from the two stored parts.
 */
#include "game/localization/nick_setter.h"

#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "game/localization/nick_manager.h"

ENGINE_REGISTER_COMPONENT(NickSetter);

void NickSetter::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("nickText", nickText);
  v.Field("nick", nick);
  v.Field("flag", flag);
}

void NickSetter::OnFirstFrame() {
  if (!nickText) nickText = GetComponent<engine::TextLabel>();
  // Assigned directly instead of through SetFlag: the SetNick call below then draws both parts in
  // one go, and without a manager the flag stands alone.
  flag = NickManager::GetRandomFlag();
  NickManager* manager = NickManager::Instance();
  SetNick(manager ? manager->PullRandomNick() : std::string());
}

void NickSetter::SetNick(std::string value) {
  nick = std::move(value);
  Redraw();
}

void NickSetter::SetFlag(std::string value) {
  flag = std::move(value);
  Redraw();
}

void NickSetter::Redraw() {
  if (engine::TextLabel* label = nickText.Get()) label->SetText(flag + nick);
}
