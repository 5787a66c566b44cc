#include "game/localization/lang_file.h"

#include <fmt/format.h>

#include <charconv>
#include <unordered_set>

namespace {

struct Line {
  std::string_view text;
  int number;
};

// Whether `code` is one of Unicode's white space characters (the White_Space property).
bool IsUnicodeSpace(uint32_t code) {
  return (code >= 0x09 && code <= 0x0D) || code == 0x20 || code == 0x85 || code == 0xA0 || code == 0x1680 ||
         (code >= 0x2000 && code <= 0x200A) || code == 0x2028 || code == 0x2029 || code == 0x202F || code == 0x205F ||
         code == 0x3000;
}

// True when `piece` is nothing but white space, in any script: a line of no-break or ideographic
// spaces is as blank as one of ASCII spaces. Bytes that are not UTF-8 are not white space.
bool IsBlank(std::string_view piece) {
  for (size_t i = 0; i < piece.size();) {
    const auto b = static_cast<unsigned char>(piece[i]);
    uint32_t code = 0;
    size_t length = 0;
    if (b < 0x80) code = b, length = 1;
    else if ((b & 0xE0) == 0xC0) code = b & 0x1F, length = 2;
    else if ((b & 0xF0) == 0xE0) code = b & 0x0F, length = 3;
    else if ((b & 0xF8) == 0xF0) code = b & 0x07, length = 4;
    else return false;
    if (i + length > piece.size()) return false;
    for (size_t k = 1; k < length; ++k) {
      const auto c = static_cast<unsigned char>(piece[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      code = (code << 6) | (c & 0x3F);
    }
    if (!IsUnicodeSpace(code)) return false;
    i += length;
  }
  return true;
}

// Cuts at every LF and CR (a CR LF pair ends one line), keeping 1-based line numbers for messages,
// and drops what a language file ignores: empty lines, comment lines and lines of white space only.
std::vector<Line> MeaningfulLines(std::string_view text) {
  std::vector<Line> lines;
  int number = 1;
  size_t start = 0;
  auto keep = [&](size_t end) {
    std::string_view piece = text.substr(start, end - start);
    if (piece.empty() || piece.front() == '#') return;
    if (IsBlank(piece)) return;
    lines.push_back({piece, number});
  };
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c != '\n' && c != '\r') continue;
    keep(i);
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    ++number;
    start = i + 1;
  }
  if (start < text.size()) keep(text.size());
  return lines;
}

// Pieces of `line` between `sep`s, empty pieces skipped; stops after `max` pieces.
size_t SplitSkippingEmpty(std::string_view line, char sep, std::string_view* out, size_t max) {
  size_t n = 0, start = 0;
  while (start <= line.size() && n < max) {
    size_t end = line.find(sep, start);
    if (end == std::string_view::npos) end = line.size();
    if (end > start) out[n++] = line.substr(start, end - start);
    start = end + 1;
  }
  return n;
}

}  // namespace

std::optional<int32_t> ParseLangNumber(std::string_view field) {
  constexpr std::string_view kSpace = " \t\v\f";
  size_t first = field.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return std::nullopt;
  size_t last = field.find_last_not_of(kSpace);
  std::string_view digits = field.substr(first, last - first + 1);
  if (digits.front() == '+') {
    digits.remove_prefix(1);
    if (digits.empty() || digits.front() == '-') return std::nullopt;  // one sign at most
  }
  int32_t value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

LangFileParse ParseLangFile(std::string_view text) {
  LangFileParse result;
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // a byte-order mark is no part of the name
  std::vector<Line> lines = MeaningfulLines(text);
  if (lines.empty()) {
    result.diagnostics.push_back(
        {0, LangDefect::EmptyFile, "the file holds no header and no entries (only comments or blank lines)"});
    return result;
  }

  const Line& head = lines.front();
  std::string_view fields[4];
  size_t count = SplitSkippingEmpty(head.text, ';', fields, 4);
  if (count < 4) {
    result.diagnostics.push_back(
        {head.number, LangDefect::ShortHeader,
         fmt::format(
             "the header needs four ';'-separated fields (name;code;device language;font index), found {}; the file is skipped",
             count)});
    return result;
  }
  auto system = ParseLangNumber(fields[2]);
  auto font = ParseLangNumber(fields[3]);
  if (!system || !font) {
    const bool systemBad = !system;
    result.diagnostics.push_back(
        {head.number, LangDefect::HeaderNotNumber,
         fmt::format("the header's {} \"{}\" is not a whole number; the file is skipped",
                     systemBad ? "device-language number" : "font index", systemBad ? fields[2] : fields[3])});
    return result;
  }
  result.header = LangHeader{std::string(fields[0]), std::string(fields[1]), *system, *font, head.number};

  result.entries.reserve(lines.size() - 1);
  std::unordered_set<std::string_view> seen;
  seen.reserve(lines.size());
  for (size_t i = 1; i < lines.size(); ++i) {
    const Line& line = lines[i];
    std::string_view pieces[2];
    if (SplitSkippingEmpty(line.text, '=', pieces, 2) < 2) {
      result.diagnostics.push_back({line.number, LangDefect::NoPair, "the line has no key=text pair; skipped"});
      continue;
    }
    if (!seen.insert(pieces[0]).second) {
      result.diagnostics.push_back(
          {line.number, LangDefect::DuplicateKey,
           fmt::format("the key \"{}\" was given before in this file; this line is skipped", pieces[0])});
      continue;
    }
    result.entries.push_back({std::string(pieces[0]), std::string(pieces[1]), line.number});
  }
  return result;
}
