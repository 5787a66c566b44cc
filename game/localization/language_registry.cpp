/*
 * Turns the text of one language file into a new Language, or into extra keys for one already
 * listed under the same name. Parser diagnostics go to the issue list first, then the header's
 * name decides between merging and creating. Files registered earlier win, so the order of calls
 * settles whose text a shared key shows and whose code and font a language has.
 */
#include "game/localization/language_registry.h"

#include <fmt/format.h>

#include <algorithm>

std::string LangIssue::ToString() const {
  return line > 0 ? fmt::format("{}:{}: {}", file, line, message) : fmt::format("{}: {}", file, message);
}

std::shared_ptr<Language> RegisterLanguageFile(LanguageList& languages, std::string_view text, const std::string& file,
                                               const std::vector<std::shared_ptr<engine::FontAsset>>* fonts,
                                               std::vector<LangIssue>& issues) {
  LangFileParse parse = ParseLangFile(text);
  // Copied out before the usability test, so a file that is then skipped still reports its
  // defects.
  for (auto& d : parse.diagnostics) issues.push_back({file, d.line, d.defect, std::move(d.message)});
  if (!parse.Usable()) return nullptr;
  const LangHeader& header = *parse.header;

  auto existing = std::find_if(languages.begin(), languages.end(), [&](const auto& l) { return l && l->Name == header.name; });
  if (existing != languages.end()) {
    Language& language = **existing;
    for (auto& e : parse.entries) {
      // Tested ahead of the emplace, which moves the key away while the issue still needs it.
      if (language.Dictionary.contains(e.key)) {
        issues.push_back(
            {file, e.line, LangDefect::KeyInTwoFiles,
             fmt::format("the key \"{}\" is given by another file of the language \"{}\" already; this line is skipped", e.key,
                         header.name)});
        continue;
      }
      language.Dictionary.emplace(std::move(e.key), std::move(e.text));
    }
    return *existing;
  }

  std::shared_ptr<engine::FontAsset> font;
  if (fonts) {
    // With three fonts, 2 passes while -1 and 3 are refused. Nothing has been added to the list
    // yet, so a refusal leaves no half-made language behind.
    if (header.fontIndex < 0 || static_cast<size_t>(header.fontIndex) >= fonts->size()) {
      // An empty list needs its own wording, as size() - 1 would wrap around to a huge number.
      std::string range = fonts->empty() ? std::string("the list of language fonts is empty")
                                         : fmt::format("valid indices are 0 to {}", fonts->size() - 1);
      issues.push_back(
          {file, header.line, LangDefect::FontIndex,
           fmt::format("the font index {} names no language font ({}); the file is skipped", header.fontIndex, range)});
      return nullptr;
    }
    font = (*fonts)[static_cast<size_t>(header.fontIndex)];
  }
  auto language = std::make_shared<Language>();
  language->Name = header.name;
  language->Code = header.code;
  language->System = header.system;
  language->Font = std::move(font);
  language->Dictionary.reserve(parse.entries.size());
  for (auto& e : parse.entries) language->Dictionary.emplace(std::move(e.key), std::move(e.text));
  languages.push_back(language);
  return language;
}
