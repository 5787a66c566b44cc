/*
 * Swaps bracketed keys inside a text for their translations, or looks up the whole text when it
 * has no '['.
 */
#include "game/localization/language.h"

std::string_view LookupText(const LangDictionary* dictionary, std::string_view key) {
  if (!dictionary) return key;
  auto it = dictionary->find(key);
  // The view points into the dictionary or at the caller's key, so it must not outlive either.
  return it == dictionary->end() ? key : std::string_view(it->second);
}

std::string LocalizeWith(const LangDictionary* dictionary, std::string_view original) {
  size_t open = original.find('[');
  if (open == std::string_view::npos) return std::string(LookupText(dictionary, original));

  std::string out;
  out.reserve(original.size() + original.size() / 2);
  size_t copied = 0;  // everything before this offset is in `out`
  while (open != std::string_view::npos) {
    size_t close = original.find(']', open + 1);
    if (close == std::string_view::npos) break;  // the rest, unclosed '[' included, is copied below
    out.append(original, copied, open - copied);
    out.append(LookupText(dictionary, original.substr(open + 1, close - open - 1)));
    // Scanning resumes after the ']' in the original, so brackets inside a translation are not
    // expanded.
    copied = close + 1;
    open = original.find('[', copied);
  }
  out.append(original, copied, std::string_view::npos);
  return out;
}
