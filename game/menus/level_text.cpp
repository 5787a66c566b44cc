/*
 * Finds the label on its own object, writes the caption once, and from then on rewrites it when
 * the current language changes. The subscription is made only if a language manager is there, and
 * that manager is remembered so that OnDestroy can withdraw the callback from the same one.
 */
#include "game/menus/level_text.h"

#include "engine/core/scene.h"
#include "engine/core/field_visitor.h"
#include "engine/core/type_registry.h"
#include "game/core/extensions.h"
#include "game/localization/language_manager.h"
#include "game/menus/stored_level.h"

#include <string>

ENGINE_REGISTER_COMPONENT(LevelText);

void LevelText::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("text", text);
}

void LevelText::OnFirstFrame() {
  text = GetComponent<engine::TextLabel>();
  if (!text) {
    engine::Log::Error("LevelText: no TextLabel on this object", this);
    return;
  }
  UpdateText();
  if (LanguageManager::InstanceIsNotNull() || engine::Scene::Active().FindFirst<LanguageManager>()) {
    language_ = LanguageManager::Instance();
    if (language_) language_->CurrentLanguage.Subscribe({this, &LevelText::UpdateText});
  }
}

void LevelText::OnDestroy() {
  if (LanguageManager* manager = language_.Get()) manager->CurrentLanguage.UnSubscribe({this, &LevelText::UpdateText});
  language_.Reset();
}

void LevelText::UpdateText() {
  // The number is widened before one is added, so a stored 2147483647 gives 2147483648 instead of
  // overflowing.
  if (engine::TextLabel* label = text.Get())
    Extensions::SetLocalizedText(*label, "[ui.level] " + std::to_string(static_cast<int64_t>(StoredLevelNumber()) + 1));
}
