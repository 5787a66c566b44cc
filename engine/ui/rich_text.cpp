// Rich text: tags parsed into runs, runs laid out into lines of glyphs.
// Sections: UTF-8 and value parsing · the tag parser · named colours · ParseRichText · LayoutText.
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
  // The caller guarantees i < s.size(). The cast avoids negative values for bytes from 0x80 up.
  auto b = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
  uint8_t c = b(i);
  if (c < 0x80) {
    ++i;
    return c;
  }
  // The lead byte gives the number of bytes that follow. C0, C1 and F5 upwards can start no valid
  // sequence and get -1, as do stray continuation bytes.
  int extra = (c >= 0xC2 && c <= 0xDF) ? 1 : (c >= 0xE0 && c <= 0xEF) ? 2 : (c >= 0xF0 && c <= 0xF4) ? 3 : -1;
  if (extra < 0 || i + static_cast<size_t>(extra) >= s.size()) {
    ++i;
    return kReplacement;
  }
  // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for 1, 2 or 3 extra bytes. For C3
  // A9 that is 3, then (3 << 6) | 0x29 = 0xE9.
  uint32_t cp = c & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    uint8_t t = b(i + k);
    if ((t & 0xC0) != 0x80) {
      // Only the lead byte is skipped, so valid text right after it survives: E2 41 42 gives
      // U+FFFD, A, B.
      ++i;
      return kReplacement;
    }
    cp = (cp << 6) | (t & 0x3F);
  }
  // The smallest code point that needs each length; anything lower is an overlong form. E0 80 80
  // fails here, and its two remaining bytes then fail one by one.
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

// Takes 3, 4, 6 or 8 digits after the '#'. `out` is written only on success, so the caller can try
// a colour name next.
bool ParseHexColor(std::string_view h, Color& out) {
  if (h.empty() || h[0] != '#') return false;
  h.remove_prefix(1);
  int d[8];
  if (h.size() != 3 && h.size() != 4 && h.size() != 6 && h.size() != 8) return false;
  for (size_t k = 0; k < h.size(); ++k)
    if ((d[k] = HexDigit(h[k])) < 0) return false;
  // A short digit is doubled by 17: F gives 255 and 8 gives 136, so #F80 equals #FF8800.
  auto ch = [&](int k) { return h.size() <= 4 ? float(d[k] * 17) / 255.f : float(d[2 * k] * 16 + d[2 * k + 1]) / 255.f; };
  out = Color(ch(0), ch(1), ch(2), (h.size() == 4 || h.size() == 8) ? ch(3) : 1.f);
  return true;
}

// Strips one pair of matching quotes; a lone or mismatched quote stays and makes the value fail to
// parse later.
std::string_view Unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) return v.substr(1, v.size() - 2);
  return v;
}

bool ParseInt(std::string_view v, int& out) {
  v = Unquote(v);
  auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
  // The whole value must be consumed, so "3x" is refused, as are an empty value and one that
  // overflows int.
  return ec == std::errc() && p == v.data() + v.size();
}

bool StartsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// Holds the open tags while ParseRichText walks the text. Each kind has its own counter or stack,
// so tags may close in another order than they opened, as in <b><i></b></i>. `current` is the
// style index given to new items.
struct Parser {
  ParsedText& out;
  std::vector<Color> colors;
  std::vector<TextStyle> sizes;  // only .size used
  int bold = 0, italic = 0;
  uint16_t current = 0;

  // Rebuilds the style from the open tags after each change and looks for an equal one before
  // adding it. In a<b>b</b>c the items get styles 0, 1 and 0.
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
    // TextItem::style has 16 bits, so the list must not outgrow them.
    if (out.styles.size() >= 0xFFFF) return;  // absurd nesting: keep the last style
    out.styles.push_back(s);
    current = static_cast<uint16_t>(out.styles.size() - 1);
  }

  // True when `tag` (the text between < and >) is one we read.
  bool Tag(std::string_view tag) {
    if (tag == "b") return ++bold, Restyle(), true;
    // The clamp lets a surplus closing tag pass without cancelling a later <b>.
    if (tag == "/b") return bold = std::max(0, bold - 1), Restyle(), true;
    if (tag == "i") return ++italic, Restyle(), true;
    if (tag == "/i") return italic = std::max(0, italic - 1), Restyle(), true;
    // Sprite -1 marks this as a character, so layout handles it like a typed newline.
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
      // Checked before the push, so an unknown colour opens nothing.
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
      // Zero, negative values and those above 1000 are refused, for percentages and units alike.
      if (!ParseFloat(v, f) || f <= 0 || f > 1000) return false;
      TextStyle s;
      // 150% is stored as 1.5 and a plain 20 as -20. Only the innermost size counts: 50% inside
      // 200% gives 50%, not 100%.
      s.size = percent ? f / 100.f : -f;  // negative: an absolute size in units, resolved at layout
      sizes.push_back(s);
      Restyle();
      return true;
    }
    int n;
    if ((StartsWith(tag, "sprite=") && ParseInt(tag.substr(7), n)) ||
        (StartsWith(tag, "sprite index=") && ParseInt(tag.substr(13), n))) {
      // A negative index would be read as "no sprite". An index too large for the sheet is
      // accepted here and counted as missing at layout.
      if (n < 0) return false;
      out.items.push_back({0, n, current});
      return true;
    }
    return false;
  }
};

// Spaces where a line may break. The no-break space U+00A0 is left out here but is in IsBlank, so
// it draws nothing and still holds its words together.
bool IsBreakSpace(uint32_t cp) { return cp == ' ' || cp == '\t'; }
bool IsBlank(uint32_t cp) { return cp == ' ' || cp == '\t' || cp == 0xA0 || cp == 0x3000; }

}  // namespace

// Names match exactly, in lower case. `out` is untouched when none does.
bool NamedTextColor(std::string_view name, Color& out) {
  struct Named {
    std::string_view name;
    uint32_t rgba;
  };
  static constexpr Named kNames[] = {
      {"black", 0x000000FF},  {"blue", 0x0000FFFF},   {"cyan", 0x00FFFFFF},   {"gray", 0x808080FF},
      {"grey", 0x808080FF},   {"green", 0x00FF00FF},  {"magenta", 0xFF00FFFF}, {"orange", 0xFF8000FF},
      {"purple", 0xA020F0FF}, {"red", 0xFF0000FF},    {"white", 0xFFFFFFFF},  {"yellow", 0xFFFF00FF},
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
  // Style 0 has to exist before the first item, because the parser starts with current = 0.
  out.styles.push_back(TextStyle{});
  // An upper bound: each item uses up at least one byte of the text.
  out.items.reserve(text.size());
  Parser p{out, {}, {}, 0, 0, 0};
  size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c == '<' && richText) {
      // A tag is short and has no '<' inside; anything else is plain text.
      size_t end = i + 1;
      while (end < text.size() && end - i < 96 && text[end] != '>' && text[end] != '<') ++end;
      // When this fails, only the '<' is emitted as a character and scanning goes on right after
      // it, so "a <<b>c" still finds the <b>.
      if (end < text.size() && text[end] == '>' && p.Tag(text.substr(i + 1, end - i - 1))) {
        i = end + 1;
        continue;
      }
    }
    if (c == '\r') {  // CR LF and lone CR both end a line once
      // Before an LF nothing is added; the next turn of the loop emits that LF, so CR LF yields
      // one newline.
      if (i + 1 >= text.size() || text[i + 1] != '\n') out.items.push_back({'\n', -1, p.current});
      ++i;
      continue;
    }
    uint32_t cp = DecodeUtf8(text, i);
    // Tabs become spaces here, so they get the advance of a space.
    out.items.push_back({cp == '\t' ? uint32_t(' ') : cp, -1, p.current});
  }
}

namespace {

// One laid glyph per item (newlines become hard breaks instead), with its advance, unplaced.
void ShapeGlyphs(const ParsedText& text, const FontAsset& font, float fs, TextLayout& out, std::vector<float>& advance,
                 std::vector<int>& hardBreaks) {
  const SpriteSheet* sheet = font.Sprites();
  const bool fauxBold = !font.HasBoldFace();
  const float descent = font.Descent();
  static const TextStyle kPlain;
  for (const TextItem& item : text.items) {
    if (item.codepoint == '\n' && item.sprite < 0) {
      // Stores the index of the next glyph, since the newline gets none. Two newlines in a row
      // store the same index twice, which later gives an empty line.
      hardBreaks.push_back(static_cast<int>(out.glyphs.size()));
      continue;
    }
    // An index outside the list falls back to the plain style.
    const TextStyle& st = item.style < text.styles.size() ? text.styles[item.style] : kPlain;
    LaidGlyph g;
    g.codepoint = item.codepoint;
    g.sprite = item.sprite;
    g.style = item.style;
    // At font size 36, a stored 1.5 gives 54 and a stored -20 gives 20.
    g.size = st.size < 0 ? -st.size : fs * st.size;
    float adv = 0;
    if (item.sprite >= 0) {
      const Sprite* sp = sheet ? sheet->Get(item.sprite).get() : nullptr;
      Vec2 px = sp ? sp->PixelSize() : Vec2(0);
      if (px.x > 0 && px.y > 0) {
        // The sprite is as high as the glyph size and keeps its proportions: 64 by 32 pixels at
        // size 20 gives a box of 40 by 20 and, with the gap of 5% of the size, an advance of 41.
        float h = g.size, w = h * px.x / px.y;
        g.box = Rect{0, descent * g.size * 0.5f, w, h};
        adv = w + 0.05f * g.size;
      } else {
        // The glyph is still added, with an empty box and no advance.
        ++out.missingSprites;
      }
    } else {
      const GlyphMetrics& m = font.Glyph(item.codepoint, st.bold);
      adv = m.advance * g.size;
      // Without a real bold face the same glyph is drawn heavier, so it needs more room.
      if (st.bold && fauxBold) adv += font.FauxBoldAdvance() * g.size;
      if (!IsBlank(item.codepoint) && m.x1 > m.x0)
        g.box = Rect{m.x0 * g.size, m.y0 * g.size, (m.x1 - m.x0) * g.size, (m.y1 - m.y0) * g.size};
    }
    // Pushed together with the glyph: advance[k] belongs to glyphs[k] in all later steps.
    advance.push_back(adv);
    out.glyphs.push_back(g);
  }
}

// A line of glyphs [first, last); its width leaves out trailing spaces.
void PushLine(TextLayout& out, const std::vector<float>& advance, int first, int last) {
  TextLine line;
  line.first = first;
  line.last = last;
  // Trailing spaces stay in the glyph range and are left out of the width only, so they don't
  // shift centred or right-aligned lines.
  int end = last;
  while (end > first && IsBreakSpace(out.glyphs[end - 1].codepoint) && out.glyphs[end - 1].sprite < 0) --end;
  float w = 0;
  for (int k = first; k < end; ++k) w += advance[k];
  line.width = w;
  out.lines.push_back(line);
}

// Where the line from lineStart must end before limit to stay inside maxWidth: at the last space
// (the next line starts after it), or inside a word wider than the line. False when it fits whole.
bool FindSoftBreak(const TextLayout& out, const std::vector<float>& advance, int lineStart, int limit, float maxWidth,
                   int& softEnd, int& softNext) {
  // With advances of 10 and a width of 35, "ab cd" reaches 30 after the space; 'c' would make 40,
  // so the line ends at index 2 and the next starts at 3.
  float x = 0;
  int lastSpace = -1;
  for (int k = lineStart; k < limit; ++k) {
    const LaidGlyph& g = out.glyphs[k];
    if (g.sprite < 0 && IsBreakSpace(g.codepoint)) {
      // A space never causes a break itself, so spaces may hang past the edge.
      lastSpace = k;
      x += advance[k];
      continue;
    }
    // The first glyph is accepted at any width. This makes each line advance by at least one glyph
    // and keeps BreakLines from looping forever.
    if (k > lineStart && x + advance[k] > maxWidth) {
      if (lastSpace > lineStart) {
        softEnd = lastSpace;
        // The space at the break belongs to neither line, so PlaceLines skips it.
        softNext = lastSpace + 1;
      } else {
        softEnd = softNext = k;
      }
      return true;
    }
    x += advance[k];
  }
  return false;
}

// Line breaks: hard ones from newlines, soft ones at the last space that keeps the line inside the
// width; a word wider than the line breaks where it overflows.
void BreakLines(TextLayout& out, const std::vector<float>& advance, const std::vector<int>& hardBreaks,
                const TextLayoutSettings& s) {
  const int n = static_cast<int>(out.glyphs.size());
  const bool wrap = s.wrap && s.rect.width > 0;
  // The small margin absorbs rounding, so text exactly as wide as the rect does not wrap.
  const float maxWidth = s.rect.width + 1e-3f;
  size_t hb = 0;
  int lineStart = 0;
  while (true) {
    // Soft breaks are searched only up to the next newline, or to the end of the text after the
    // last one.
    int limit = hb < hardBreaks.size() ? hardBreaks[hb] : n;
    int softEnd = -1, softNext = -1;
    if (wrap && FindSoftBreak(out, advance, lineStart, limit, maxWidth, softEnd, softNext)) {
      PushLine(out, advance, lineStart, softEnd);
      lineStart = softNext;
      continue;
    }
    // Also runs for an empty range: empty text gives one line, and a final newline adds an empty
    // one.
    PushLine(out, advance, lineStart, limit);
    if (hb < hardBreaks.size()) {
      lineStart = limit;
      ++hb;
      continue;
    }
    break;
  }
}

// Heights per line from its largest glyph, then placement by the alignment.
void PlaceLines(TextLayout& out, const std::vector<float>& advance, const FontAsset& font, const TextLayoutSettings& s) {
  const float fs = s.fontSize;
  const float ascent = font.Ascent(), lineHeight = font.LineHeight();
  float total = 0, widest = 0;
  for (TextLine& line : out.lines) {
    float big = 0;
    for (int k = line.first; k < line.last; ++k) big = std::max(big, out.glyphs[k].size);
    // An empty line takes the label's font size, so blank lines keep their height.
    if (big <= 0) big = fs;
    // The spacing is added to each line, the last included, and so counts in the total height.
    line.height = big * lineHeight + s.lineSpacing * fs;
    line.baseline = big * ascent;  // offset below the line's top for now
    total += line.height;
    widest = std::max(widest, line.width);
  }
  const Rect& r = s.rect;
  // y grows upwards. In a rect from 0 to 100 with a total of 40, the first line's top is at 100
  // for Top, 70 for Middle and 40 for Bottom. Text that is too tall runs out of the rect.
  float top = s.alignV == TextAlignV::Top      ? r.y + r.height
              : s.alignV == TextAlignV::Middle ? r.y + r.height * 0.5f + total * 0.5f
                                               : r.y + total;
  float y = top;
  for (size_t li = 0; li < out.lines.size(); ++li) {
    TextLine& line = out.lines[li];
    line.baseline = y - line.baseline;
    y -= line.height;
    // A line wider than the rect starts left of it when centred or right-aligned.
    float x = s.alignH == TextAlignH::Left     ? r.x
              : s.alignH == TextAlignH::Center ? r.x + (r.width - line.width) * 0.5f
                                               : r.x + r.width - line.width;
    for (int k = line.first; k < line.last; ++k) {
      LaidGlyph& g = out.glyphs[k];
      g.line = static_cast<int>(li);
      g.penX = x;
      g.baseline = line.baseline;
      // Boxes were relative to the glyph's origin until now; empty ones stay at zero.
      if (g.box.width > 0 || g.box.height > 0) {
        g.box.x += x;
        g.box.y += line.baseline;
      }
      x += advance[k];
    }
  }
  out.size = Vec2(widest, total);
}

}  // namespace

void LayoutText(const ParsedText& text, const FontAsset& font, const TextLayoutSettings& s, TextLayout& out) {
  out.Clear();
  // Kept per thread to reuse their memory between calls, hence the clearing before each use.
  thread_local std::vector<float> advance;
  thread_local std::vector<int> hardBreaks;  // glyph indices that start a line after a newline
  advance.clear();
  hardBreaks.clear();
  out.glyphs.reserve(text.items.size());
  ShapeGlyphs(text, font, s.fontSize, out, advance, hardBreaks);
  BreakLines(out, advance, hardBreaks, s);
  PlaceLines(out, advance, font, s);
}

}  // namespace engine
