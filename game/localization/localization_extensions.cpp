// The text-localizing members of Extensions: they read the scene's LanguageManager.
#include "engine/ui/text_label.h"
#include "game/core/extensions.h"
#include "game/localization/language_manager.h"

std::string Extensions::Localize(std::string_view original) {
  const LanguageManager* manager = LanguageManager::Instance();
  const Language* current = manager ? manager->Current() : nullptr;
  return LocalizeWith(current ? &current->Dictionary : nullptr, original);
}

void Extensions::SetLocalizedText(engine::TextLabel& label, std::string_view text) {
  const LanguageManager* manager = LanguageManager::Instance();
  const Language* current = manager ? manager->Current() : nullptr;
  label.SetText(LocalizeWith(current ? &current->Dictionary : nullptr, text));
  // A language without a usable font leaves the label's own font in place.
  if (current && current->Font && label.FontRef() != current->Font) label.SetFont(current->Font);
}
