// Rich text: tags parsed into runs, runs laid out into lines of glyphs.
// Sections: UTF-8 and value parsing · the tag parser · named colours · ParseRichText. LayoutText is
// in text_layout.cpp.
#include "engine/ui/rich_text.h"

#include "engine/core/parse_float.h"
#include "engine/ui/font_asset.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace engine {
namespace {

constexpr uint32_t kReplacement = 0xFFFD;

// One UTF-8 sequence at text[i]; advances i. Overlong forms, surrogates and stray bytes give U+FFFD.
uint32_t DecodeUtf8(std::string_view s, size_t& i) {
  auto b = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
  uint8_t c = b(i);
  if (c < 0x80) {
    ++i;
    return c;
  }
  int extra = (c >= 0xC2 && c <= 0xDF) ? 1 : (c >= 0xE0 && c <= 0xEF) ? 2 : (c >= 0xF0 && c <= 0xF4) ? 3 : -1;
  if (extra < 0 || i + static_cast<size_t>(extra) >= s.size()) {
    ++i;
    return kReplacement;
  }
  uint32_t cp = c & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    uint8_t t = b(i + k);
    if ((t & 0xC0) != 0x80) {
      ++i;
      return kReplacement;
    }
    cp = (cp << 6) | (t & 0x3F);
  }
  static constexpr uint32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
  if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return kReplacement;
  }
  i += static_cast<size_t>(extra) + 1;
  return cp;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool ParseHexColor(std::string_view h, Color& out) {
  if (h.empty() || h[0] != '#') return false;
  h.remove_prefix(1);
  int d[8];
  if (h.size() != 3 && h.size() != 4 && h.size() != 6 && h.size() != 8) return false;
  for (size_t k = 0; k < h.size(); ++k)
    if ((d[k] = HexDigit(h[k])) < 0) return false;
  auto ch = [&](int k) { return h.size() <= 4 ? float(d[k] * 17) / 255.f : float(d[2 * k] * 16 + d[2 * k + 1]) / 255.f; };
  out = Color(ch(0), ch(1), ch(2), (h.size() == 4 || h.size() == 8) ? ch(3) : 1.f);
  return true;
}

std::string_view Unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) return v.substr(1, v.size() - 2);
  return v;
}

bool ParseInt(std::string_view v, int& out) {
  v = Unquote(v);
  auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
  return ec == std::errc() && p == v.data() + v.size();
}

bool StartsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

struct Parser {
  ParsedText& out;
  std::vector<Color> colors;
  std::vector<TextStyle> sizes;  // only .size used
  int bold = 0, italic = 0;
  uint16_t current = 0;

  void Restyle() {
    TextStyle s;
    if (!colors.empty()) {
      s.color = colors.back();
      s.hasColor = true;
    }
    s.bold = bold > 0;
    s.italic = italic > 0;
    s.size = sizes.empty() ? 1.f : sizes.back().size;
    for (size_t k = 0; k < out.styles.size(); ++k)
      if (out.styles[k] == s) {
        current = static_cast<uint16_t>(k);
        return;
      }
    if (out.styles.size() >= 0xFFFF) return;  // absurd nesting: keep the last style
    out.styles.push_back(s);
    current = static_cast<uint16_t>(out.styles.size() - 1);
  }

  // True when `tag` (the text between < and >) is one we read.
  bool Tag(std::string_view tag) {
    if (tag == "b") return ++bold, Restyle(), true;
    if (tag == "/b") return bold = std::max(0, bold - 1), Restyle(), true;
    if (tag == "i") return ++italic, Restyle(), true;
    if (tag == "/i") return italic = std::max(0, italic - 1), Restyle(), true;
    if (tag == "br") return out.items.push_back({'\n', -1, current}), true;
    if (tag == "/color") {
      if (!colors.empty()) colors.pop_back();
      Restyle();
      return true;
    }
    if (tag == "/size") {
      if (!sizes.empty()) sizes.pop_back();
      Restyle();
      return true;
    }
    if (StartsWith(tag, "color=")) {
      std::string_view v = Unquote(tag.substr(6));
      Color c;
      if (!ParseHexColor(v, c) && !NamedTextColor(v, c)) return false;
      colors.push_back(c);
      Restyle();
      return true;
    }
    if (StartsWith(tag, "size=")) {
      std::string_view v = Unquote(tag.substr(5));
      bool percent = !v.empty() && v.back() == '%';
      if (percent) v.remove_suffix(1);
      float f;
      if (!ParseFloat(v, f) || f <= 0 || f > 1000) return false;
      TextStyle s;
      s.size = percent ? f / 100.f : -f;  // negative: an absolute size in units, resolved at layout
      sizes.push_back(s);
      Restyle();
      return true;
    }
    int n;
    if ((StartsWith(tag, "sprite=") && ParseInt(tag.substr(7), n)) ||
        (StartsWith(tag, "sprite index=") && ParseInt(tag.substr(13), n))) {
      if (n < 0) return false;
      out.items.push_back({0, n, current});
      return true;
    }
    return false;
  }
};

}  // namespace

bool NamedTextColor(std::string_view name, Color& out) {
  struct Named {
    std::string_view name;
    uint32_t rgba;
  };
  static constexpr Named kNames[] = {
      {"black", 0x000000FF},  {"blue", 0x0000FFFF},  {"cyan", 0x00FFFFFF},    {"gray", 0x808080FF},
      {"grey", 0x808080FF},   {"green", 0x00FF00FF}, {"magenta", 0xFF00FFFF}, {"orange", 0xFF8000FF},
      {"purple", 0xA020F0FF}, {"red", 0xFF0000FF},   {"white", 0xFFFFFFFF},   {"yellow", 0xFFFF00FF},
  };
  for (const Named& n : kNames)
    if (n.name == name) {
      out = Color::FromHex(n.rgba);
      return true;
    }
  return false;
}

void ParseRichText(std::string_view text, bool richText, ParsedText& out) {
  out.Clear();
  out.styles.push_back(TextStyle{});
  out.items.reserve(text.size());
  Parser p{out, {}, {}, 0, 0, 0};
  size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c == '<' && richText) {
      // A tag is short and has no '<' inside; anything else is plain text.
      size_t end = i + 1;
      while (end < text.size() && end - i < 96 && text[end] != '>' && text[end] != '<') ++end;
      if (end < text.size() && text[end] == '>' && p.Tag(text.substr(i + 1, end - i - 1))) {
        i = end + 1;
        continue;
      }
    }
    if (c == '\r') {  // CR LF and lone CR both end a line once
      if (i + 1 >= text.size() || text[i + 1] != '\n') out.items.push_back({'\n', -1, p.current});
      ++i;
      continue;
    }
    uint32_t cp = DecodeUtf8(text, i);
    out.items.push_back({cp == '\t' ? uint32_t(' ') : cp, -1, p.current});
  }
}

}  // namespace engine
