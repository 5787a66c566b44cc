/*
 * Keeps a label's font in step with the current language and leaves its text alone. The first
 * frame finds the label, sets the font once and subscribes UpdateFont to CurrentLanguage;
 * destruction takes that subscription back from the same manager.
 */
#include "game/localization/localize_font_only.h"

#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "game/localization/language_manager.h"

ENGINE_REGISTER_COMPONENT(LocalizeFontOnly);

void LocalizeFontOnly::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("text", text);
}

void LocalizeFontOnly::OnFirstFrame() {
  text = GetComponent<engine::TextLabel>();
  if (!text) {
    engine::Log::Error("LocalizeFontOnly: no TextLabel on this object", this);
    return;
  }
  // The language may have been chosen before this label subscribes, so the font is set once by
  // hand.
  UpdateFont();
  if (LanguageManager* manager = LanguageManager::Instance()) {
    manager->CurrentLanguage.Subscribe({this, &LocalizeFontOnly::UpdateFont});
    subscribedTo_ = manager;
  }
}

void LocalizeFontOnly::OnDestroy() {
  if (LanguageManager* manager = subscribedTo_.Get()) manager->CurrentLanguage.UnSubscribe({this, &LocalizeFontOnly::UpdateFont});
  subscribedTo_.Reset();
}

void LocalizeFontOnly::UpdateFont() {
  engine::TextLabel* label = text.Get();
  // The first call comes before subscribedTo_ is set and therefore falls back to the instance.
  const LanguageManager* manager = subscribedTo_.Get() ? subscribedTo_.Get() : LanguageManager::Instance();
  const Language* current = manager ? manager->Current() : nullptr;
  if (label && current && current->Font) label->SetFont(current->Font);
}
