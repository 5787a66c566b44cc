// The language files' part of --check-content: every defect of every file, a missing English, the
// keys the game asks for, and every key that a language has and English has not, or the other way.
#include "engine/core/application.h"
#include "engine/serialize/asset.h"
#include "engine/serialize/content_checks.h"
#include "game/core/art_installer.h"
#include "game/localization/lang_keys.h"
#include "game/localization/language_manager.h"
#include "game/localization/language_registry.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <set>

namespace {

constexpr const char* kWhere = "language file";
constexpr const char* kArtInstaller = "Settings/ArtInstaller.json";

struct KeyPlace {
  std::string file;
  int line = 0;
};

void CheckLanguageFiles(std::vector<engine::ContentError>& errors) {
  const std::string folder = fmt::format("Resources/{}", LanguageManager::kFolder);
  std::vector<engine::TextResource> files = engine::Resources::LoadAllText(std::string(LanguageManager::kFolder));
  if (files.empty()) {
    errors.push_back({folder, 0, kWhere, "there is no language file: every text would show its key"});
    return;
  }

  // Font indices are checked against the art settings the game ships (their own problems are the
  // asset check's to report).
  std::vector<std::shared_ptr<engine::FontAsset>> fonts;
  std::vector<engine::ContentError> ignored;
  auto art = engine::Assets::Load<ArtInstaller>(kArtInstaller, &ignored);
  if (art)
    for (const auto& f : art->LanguageFonts) fonts.push_back(f.Shared());

  LanguageList languages;
  std::vector<LangIssue> issues;
  std::map<const Language*, std::map<std::string, KeyPlace>> places;  // where each language's keys come from
  std::map<const Language*, std::string> firstFile;
  for (const engine::TextResource& file : files) {
    std::shared_ptr<Language> language = RegisterLanguageFile(languages, file.text, file.path, art ? &fonts : nullptr, issues);
    if (!language) continue;
    firstFile.emplace(language.get(), file.path);
    for (const LangEntry& e : ParseLangFile(file.text).entries) places[language.get()].emplace(e.key, KeyPlace{file.path, e.line});
  }
  for (const LangIssue& issue : issues) errors.push_back({issue.file, issue.line, kWhere, issue.message});

  auto english = std::find_if(languages.begin(), languages.end(), [](const auto& l) { return l->Code == LanguageManager::kDefaultCode; });
  if (english == languages.end()) {
    errors.push_back({folder, 0, kWhere, fmt::format("no language has the code \"{}\": it is the fallback of every other", LanguageManager::kDefaultCode)});
    return;
  }
  const Language& en = **english;

  std::vector<std::string> required(LangKeys::kFixed.begin(), LangKeys::kFixed.end());
  for (int i = 0; i < LangKeys::WinTextCount; ++i) required.push_back(fmt::format("{}{}", LangKeys::WinPrefix, i));
  for (const std::string& key : required)
    if (!en.Dictionary.contains(key))
      errors.push_back({firstFile[&en], 0, kWhere, fmt::format("English lacks the key \"{}\" that the game asks for", key)});

  std::set<std::string> englishKeys;
  for (const auto& [key, text] : en.Dictionary) englishKeys.insert(key);
  for (const auto& language : languages) {
    if (language.get() == &en) continue;
    std::set<std::string> keys;
    for (const auto& [key, text] : language->Dictionary) keys.insert(key);
    for (const std::string& key : englishKeys)
      if (!keys.contains(key))
        errors.push_back({firstFile[language.get()], 0, kWhere,
                          fmt::format("{} lacks the key \"{}\" that English has", language->Name, key)});
    for (const std::string& key : keys)
      if (!englishKeys.contains(key)) {
        const KeyPlace& p = places[language.get()][key];
        errors.push_back({p.file, p.line, kWhere, fmt::format("the key \"{}\" of {} is not in English", key, language->Name)});
      }
  }
}

[[maybe_unused]] const bool kRegistered = engine::ContentChecks::Add("language files", &CheckLanguageFiles);

}  // namespace
