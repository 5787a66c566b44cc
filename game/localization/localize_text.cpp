#include "game/localization/localize_text.h"

#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "game/core/extensions.h"
#include "game/localization/language_manager.h"

ENGINE_REGISTER_COMPONENT(LocalizeText).Method("UpdateText", &LocalizeText::UpdateText);

void LocalizeText::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("text", text);
  v.Field("originalText", originalText);
}

void LocalizeText::OnFirstFrame() {
  text = GetComponent<engine::TextLabel>();
  if (!text) {
    engine::Log::Error("LocalizeText: no TextLabel on this object; nothing to localize", this);
    return;
  }
  originalText = text->Text();
  Extensions::SetLocalizedText(*text, originalText);
  if (LanguageManager* manager = LanguageManager::Instance()) {
    manager->CurrentLanguage.Subscribe({this, &LocalizeText::UpdateText});
    subscribedTo_ = manager;
  }
}

// A label can go before the manager does (a persistent manager outlives every level's labels), so
// it takes its callback back rather than leave one that points at a destroyed component.
void LocalizeText::OnDestroy() {
  if (LanguageManager* manager = subscribedTo_.Get()) manager->CurrentLanguage.UnSubscribe({this, &LocalizeText::UpdateText});
  subscribedTo_.Reset();
}

void LocalizeText::UpdateText() {
  if (engine::TextLabel* label = text.Get()) Extensions::SetLocalizedText(*label, originalText);
}
