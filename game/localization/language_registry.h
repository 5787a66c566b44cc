// Turning language files into languages: parsing, merging files of one language, picking fonts, and
// every defect as an issue that names the file and the line. Needs no scene and no log: the language
// manager logs the issues, the content check lists them.
#pragma once

#include "game/localization/lang_file.h"
#include "game/localization/language.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct LangIssue {
  std::string file;  // as given (relative to the content folder)
  int line = 0;      // 0: the file as a whole
  LangDefect defect = LangDefect::NoPair;
  std::string message;
  bool IsError() const { return defect != LangDefect::NoPair; }
  std::string ToString() const;  // "file:line: message"
};

using LanguageList = std::vector<std::shared_ptr<Language>>;

// Registers one file into `languages`. A file whose header names a language already in the list
// merges into it (its own code, number and font are not used); keys the language has already keep
// their first text. `fonts` is the font list a header's index points into; null means "no font list
// at all": the languages get no font and no index is checked. A broken file is skipped whole.
// Returns the language the file went into, or null when it was skipped.
std::shared_ptr<Language> RegisterLanguageFile(LanguageList& languages, std::string_view text, const std::string& file,
                                               const std::vector<std::shared_ptr<engine::FontAsset>>* fonts,
                                               std::vector<LangIssue>& issues);
