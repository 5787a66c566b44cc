// Fuzzes the language-file reader and what runs on its output: registering files into languages
// (merging by name, font indices against a short list) and the bracket substitution of Localize.
// Besides crashes, leaks and hangs it checks what the readers promise: entries hold no '=' and no
// line break, keys are unique within a file, and line numbers only grow.
#include "game/localization/lang_file.h"
#include "game/localization/language.h"
#include "game/localization/language_registry.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unordered_set>

namespace {

void Require(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  LangFileParse parse = ParseLangFile(text);
  Require(parse.Usable() || parse.entries.empty());
  std::unordered_set<std::string_view> keys;
  int lastLine = parse.header ? parse.header->line : 0;
  for (const LangEntry& e : parse.entries) {
    Require(!e.key.empty() && !e.text.empty());
    Require(e.key.find_first_of("=\r\n") == std::string::npos && e.text.find_first_of("=\r\n") == std::string::npos);
    Require(keys.insert(e.key).second);
    Require(e.line > lastLine);
    lastLine = e.line;
  }
  for (const LangDiagnostic& d : parse.diagnostics) Require(d.line >= 0 && !d.message.empty());

  // The same text twice merges into one language (every key then repeats); a font list of one
  // entry rejects every other index.
  LanguageList languages;
  std::vector<LangIssue> issues;
  std::vector<std::shared_ptr<engine::FontAsset>> fonts(1);
  auto first = RegisterLanguageFile(languages, text, "fuzz.txt", &fonts, issues);
  auto second = RegisterLanguageFile(languages, text, "fuzz2.txt", &fonts, issues);
  Require(first == second);
  Require(languages.size() <= 1);
  if (first) Require(first->Dictionary.size() == parse.entries.size());

  // The input as a text to localize, against its own table.
  const LangDictionary* table = first ? &first->Dictionary : nullptr;
  std::string once = LocalizeWith(table, text);
  if (!table) {
    // Without a language every group becomes its bare key: only brackets can go.
    Require(once.size() <= text.size());
  }
  (void)LocalizeWith(nullptr, once);
  return 0;
}
