/*
 * Turns the texts of the language files into a list of languages, makes one of them current and
 * answers key lookups from it. AwakeSingletone registers every file before it chooses, because the
 * choice searches Languages. Choices by code, by device number or by default all end in the
 * SetLanguage overload that writes CurrentLanguage, which Lookup reads back. The chosen code is
 * shared by the whole process and read once during set-up, so setting it later does not switch the
 * language.
 */
#include "game/localization/language_manager.h"

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "game/localization/device_language.h"

#include <fmt/format.h>

ENGINE_REGISTER_COMPONENT(LanguageManager);

void LanguageManager::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("overridesInstaller", overridesInstaller);
  v.Field("artInstaller", artInstaller);
}

std::vector<std::shared_ptr<engine::FontAsset>> LanguageManager::Fonts() const {
  std::vector<std::shared_ptr<engine::FontAsset>> fonts;
  if (!artInstaller) return fonts;
  fonts.reserve(artInstaller->LanguageFonts.size());
  // One element per entry, in the same order, because a header's font index is a position in this
  // list: index 2 must stay the third font.
  for (const auto& f : artInstaller->LanguageFonts) fonts.push_back(f.Shared());
  return fonts;
}

void LanguageManager::RegisterFile(std::string_view text, const std::string& file) {
  std::vector<LangIssue> issues;
  // Without an art installer every index would be "outside the list" and no language would load;
  // the languages load without fonts instead and labels keep the font they have.
  std::vector<std::shared_ptr<engine::FontAsset>> fonts = Fonts();
  RegisterLanguageFile(Languages, text, file, artInstaller ? &fonts : nullptr, issues);
  for (const LangIssue& issue : issues) {
    if (issue.IsError()) engine::Log::Error("LanguageManager: " + issue.ToString(), this);
    else engine::Log::Info("LanguageManager: " + issue.ToString(), this);
  }
}

namespace {
// A function-local static is built on first use, so the code can be set before any manager exists.
std::string& Chosen() {
  static std::string code;
  return code;
}
}  // namespace

void LanguageManager::SetChosenCode(std::string code) { Chosen() = std::move(code); }
const std::string& LanguageManager::ChosenCode() { return Chosen(); }

void LanguageManager::AwakeSingletone() {
  if (!artInstaller)
    engine::Log::Error("LanguageManager: no artInstaller is set: languages load without fonts and labels keep their own", this);
  for (const engine::TextResource& file : engine::Resources::LoadAllText(std::string(kFolder)))
    RegisterFile(file.text, file.path);
  if (Languages.empty()) {
    engine::Log::Error(
        fmt::format("LanguageManager: no language could be read from Resources/{}: texts show their keys", kFolder), this);
    return;
  }

  // With "ru" chosen and "en" in the installer, "ru" is searched for. An empty LanguageCode does
  // not mean "system"; it is compared like any other code.
  const std::string code = !ChosenCode().empty() ? ChosenCode()
                           : overridesInstaller  ? overridesInstaller->LanguageCode
                                                 : std::string(kSystemCode);
  bool found;
  if (code == kSystemCode) {
    const auto device = static_cast<int32_t>(DeviceLanguage());
    found = SetLanguage([device](const Language& l) { return l.System == device; });
  } else {
    found = SetLanguage([&code](const Language& l) { return l.Code == code; });
  }
  // English is tried only after the search failed; if it is missing too, CurrentLanguage is left
  // as it was.
  if (!found && !SetDefaultLanguage())
    engine::Log::Error(
        fmt::format("LanguageManager: no language matches \"{}\" and none has the code \"{}\"", code, kDefaultCode), this);
}

bool LanguageManager::SetLanguage(const std::function<bool(const Language&)>& predicate) {
  for (const LanguagePtr& l : Languages) {
    if (l && predicate(*l)) {
      SetLanguage(l);
      return true;
    }
  }
  return false;
}

void LanguageManager::SetLanguage(LanguagePtr language) { CurrentLanguage.SetValue(std::move(language)); }

bool LanguageManager::SetDefaultLanguage() {
  return SetLanguage([](const Language& l) { return l.Code == kDefaultCode; });
}

// The view points into the current dictionary or, for an absent key, at the caller's own `key`, so
// it must not outlive either.
std::string_view LanguageManager::Lookup(std::string_view key) const {
  const Language* current = Current();
  return LookupText(current ? &current->Dictionary : nullptr, key);
}
