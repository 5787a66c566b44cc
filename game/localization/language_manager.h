// LanguageManager: reads every language file of the resource folder "Lang" once, at its one-time
// set-up, picks the language (the developer override, else the device's language, else English) and
// publishes it in CurrentLanguage, which localized labels watch to redraw their text and font.
// Broken files or lines are skipped with a log line naming the file and the line; the rest loads.
#pragma once

#include "engine/core/field_visitor.h"
#include "game/core/art_installer.h"
#include "game/core/overrides_installer.h"
#include "game/core/singleton.h"
#include "game/core/value_observable.h"
#include "game/localization/language.h"
#include "game/localization/language_registry.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class LanguageManager : public Singleton<LanguageManager> {
 public:
  using Language = ::Language;
  using LanguagePtr = std::shared_ptr<Language>;

  static constexpr std::string_view kFolder = "Lang";        // under content/Resources
  static constexpr std::string_view kSystemCode = "system";  // LanguageCode: use the device's language
  static constexpr std::string_view kDefaultCode = "en";

  LanguageList Languages;                                   // every language read, in the order registered
  ValueObservable<LanguagePtr> CurrentLanguage;             // null until a language is chosen
  engine::AssetRef<OverridesInstaller> overridesInstaller;  // gives LanguageCode
  engine::AssetRef<ArtInstaller> artInstaller;              // gives LanguageFonts

  void Visit(engine::FieldVisitor& v) override;  // overridesInstaller, artInstaller
  // Reads the files and chooses the language (see the header comment).
  void AwakeSingletone() override;

  // A language code that wins over the installer's LanguageCode for the rest of the process (the
  // command line's --language); empty gives the choice back to the installer.
  static void SetChosenCode(std::string code);
  static const std::string& ChosenCode();

  // Registers one language file's text (the set-up does this for every file of the folder). Issues are
  // logged with `file` and the line; the broken file or line is skipped.
  void RegisterFile(std::string_view text, const std::string& file);

  // The first language for which `predicate` holds becomes current; false (and no change) if none.
  bool SetLanguage(const std::function<bool(const Language&)>& predicate);
  // Makes `language` current (subscribers are told even when it is the current one already).
  void SetLanguage(LanguagePtr language);
  // The language with the code "en"; false if there is none.
  bool SetDefaultLanguage();

  // The current language's text for `key`; `key` itself when absent or when no language is chosen.
  std::string GetValue(std::string_view key) const { return std::string(Lookup(key)); }
  std::string_view Lookup(std::string_view key) const;
  const Language* Current() const { return CurrentLanguage.Value().get(); }
  // The fonts that header font indices point into; null when there is no art installer.
  std::vector<std::shared_ptr<engine::FontAsset>> Fonts() const;
};
