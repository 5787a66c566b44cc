// The language files' part of --check-content: every defect of every file, a missing English, the
// keys the game asks for, and every key that a language has and English has not, or the other way.
#include "engine/core/application.h"
#include "engine/serialize/asset.h"
#include "engine/serialize/content_checks.h"
#include "engine/ui/font_asset.h"
#include "game/core/art_installer.h"
#include "game/localization/lang_keys.h"
#include "game/localization/language_manager.h"
#include "game/localization/language_registry.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

namespace {

constexpr const char* kWhere = "language file";
constexpr const char* kArtInstaller = "Settings/ArtInstaller.json";

struct KeyPlace {
  std::string file;
  int line = 0;
};

// The code point at `i` (advanced past it); false for bytes that are not UTF-8 (overlong forms and
// surrogates included), skipping one byte.
bool NextCodepoint(std::string_view s, size_t& i, uint32_t& cp) {
  const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(i);
  const int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  if (n == 0 || i + size_t(n) > s.size()) {
    ++i;
    return false;
  }
  cp = n == 1 ? c : c & (0x7Fu >> n);
  for (int k = 1; k < n; ++k) {
    if ((b(i + size_t(k)) & 0xC0) != 0x80) {
      ++i;
      return false;
    }
    cp = (cp << 6) | (b(i + size_t(k)) & 0x3F);
  }
  static constexpr uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
  i += size_t(n);
  return cp >= kMin[n] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
}

// Texts that are not UTF-8, and characters that neither the language's font nor its fallback can
// draw (they would show as boxes on the player's screen).
std::string Utf8Of(uint32_t cp) {
  std::string s;
  if (cp < 0x80) {
    s += char(cp);
  } else if (cp < 0x800) {
    s += char(0xC0 | (cp >> 6));
    s += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    s += char(0xE0 | (cp >> 12));
    s += char(0x80 | ((cp >> 6) & 0x3F));
    s += char(0x80 | (cp & 0x3F));
  } else {
    s += char(0xF0 | (cp >> 18));
    s += char(0x80 | ((cp >> 12) & 0x3F));
    s += char(0x80 | ((cp >> 6) & 0x3F));
    s += char(0x80 | (cp & 0x3F));
  }
  return s;
}

void CheckCharacters(const Language& language, const std::map<std::string, KeyPlace>& places,
                     std::vector<engine::ContentError>& errors) {
  for (const auto& [key, place] : places) {
    auto it = language.Dictionary.find(key);
    if (it == language.Dictionary.end()) continue;
    const std::string& text = it->second;
    std::set<uint32_t> missing;
    bool broken = false;
    for (size_t i = 0; i < text.size();) {
      uint32_t cp = 0;
      if (!NextCodepoint(text, i, cp)) broken = true;
      else if (language.Font && language.Font->Valid() && !language.Font->CanDraw(cp)) missing.insert(cp);
    }
    if (broken) errors.push_back({place.file, place.line, kWhere, fmt::format("the text of \"{}\" is not valid UTF-8", key)});
    for (uint32_t cp : missing)
      errors.push_back({place.file, place.line, kWhere,
                        fmt::format("the font of {} has no glyph for U+{:04X} (\"{}\") in the text of \"{}\"", language.Name, cp,
                                    Utf8Of(cp), key)});
  }
}

void CheckLanguageFiles(std::vector<engine::ContentError>& errors) {
  const std::string folder = fmt::format("Resources/{}", LanguageManager::kFolder);
  // A content folder without the folder at all has no localized texts (tool and test content); one
  // whose folder holds nothing usable is broken.
  std::error_code ec;
  if (!std::filesystem::is_directory(engine::Application::ContentDir() / folder, ec)) return;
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
    for (const LangEntry& e : ParseLangFile(file.text).entries)
      places[language.get()].emplace(e.key, KeyPlace{file.path, e.line});
  }
  for (const LangIssue& issue : issues) errors.push_back({issue.file, issue.line, kWhere, issue.message});
  for (const auto& language : languages) CheckCharacters(*language, places[language.get()], errors);

  auto english = std::find_if(languages.begin(), languages.end(),
                              [](const auto& l) { return l->Code == LanguageManager::kDefaultCode; });
  if (english == languages.end()) {
    errors.push_back(
        {folder, 0, kWhere,
         fmt::format("no language has the code \"{}\": it is the fallback of every other", LanguageManager::kDefaultCode)});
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
        errors.push_back(
            {firstFile[language.get()], 0, kWhere, fmt::format("{} lacks the key \"{}\" that English has", language->Name, key)});
    for (const std::string& key : keys)
      if (!englishKeys.contains(key)) {
        const KeyPlace& p = places[language.get()][key];
        errors.push_back({p.file, p.line, kWhere, fmt::format("the key \"{}\" of {} is not in English", key, language->Name)});
      }
  }
}

[[maybe_unused]] const bool kRegistered = engine::ContentChecks::Add("language files", &CheckLanguageFiles);

}  // namespace
