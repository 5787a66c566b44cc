// A language read from the language files: its name, code, device-language number, font and texts,
// and the two pure pieces every lookup runs on: the key table and the bracket substitution.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace engine {
class FontAsset;
}

// Hashes std::string and std::string_view alike, so lookups by a piece of a text allocate nothing.
struct LangKeyHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

using LangDictionary = std::unordered_map<std::string, std::string, LangKeyHash, std::equal_to<>>;

struct Language {
  std::string Name;                         // as written in the file's header; files with one name merge
  std::string Code;                         // "en", "ru"...
  int32_t System = 0;                       // device-language number (SystemLanguage)
  std::shared_ptr<engine::FontAsset> Font;  // the font of every localized label; null: labels keep theirs
  LangDictionary Dictionary;                // texts by key
};

// The text for `key` in `dictionary`, or `key` itself when absent (or when there is no dictionary).
std::string_view LookupText(const LangDictionary* dictionary, std::string_view key);

// Replaces every "[key]" group of `original` by its text; a text without '[' is looked up whole.
// A '[' inside an open group belongs to the key; an unclosed '[' and what follows stay as they are;
// inserted texts are not scanned again.
std::string LocalizeWith(const LangDictionary* dictionary, std::string_view original);
