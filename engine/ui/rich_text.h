// Rich text: parsing the tags of a label's text and laying it out in a rect, on the CPU.
// Tags: <b> </b>, <i> </i>, <color=#RGB|#RRGGBB|#RRGGBBAA|name> </color>, <size=N|N%> </size>,
// <sprite=N> (also <sprite index=N>), <br>. A tag that is not one of these stays in the text as it
// is written, so "<3" and "a < b" show literally.
#pragma once

#include "engine/core/math.h"
#include "engine/ui/rect_transform.h"  // Rect

#include <cstdint>
#include <string_view>
#include <vector>

namespace engine {

class FontAsset;

enum class TextAlignH { Left, Center, Right };
enum class TextAlignV { Top, Middle, Bottom };

struct TextStyle {
  Color color;  // used when hasColor; else the label's colour
  bool hasColor = false;
  bool bold = false;
  bool italic = false;
  float size = 1;  // times the label's font size
  bool operator==(const TextStyle&) const = default;
};

struct TextItem {
  uint32_t codepoint = 0;  // '\n' ends a line
  int32_t sprite = -1;     // >= 0: an inline sprite of the font's sheet
  uint16_t style = 0;      // index into ParsedText::styles
};

struct ParsedText {
  std::vector<TextItem> items;
  std::vector<TextStyle> styles;  // [0] is the plain style
  void Clear() {
    items.clear();
    styles.clear();
  }
};

// Decodes UTF-8 (invalid bytes become U+FFFD) and, when `richText`, reads the tags.
void ParseRichText(std::string_view text, bool richText, ParsedText& out);
// Colour names the <color> tag knows: black, blue, cyan, gray, grey, green, magenta, orange, purple,
// red, white, yellow. False when `name` is none of them.
bool NamedTextColor(std::string_view name, Color& out);

struct TextLayoutSettings {
  float fontSize = 36;  // units per em
  Rect rect;            // the area, in the label's local units
  TextAlignH alignH = TextAlignH::Left;
  TextAlignV alignV = TextAlignV::Top;
  bool wrap = true;       // break lines at spaces, between Chinese and Japanese characters (or
                          // inside a word too long for a line)
  float lineSpacing = 0;  // ems added between lines
};

// A right-to-left paragraph (its first letter is Arabic or Hebrew) runs from the right: a label aligned
// left aligns it right, and the runs inside it are ordered right to left, numbers and Latin words
// keeping their own order.
struct LaidGlyph {
  uint32_t codepoint = 0;     // the first character of what the glyph draws
  int glyph = 0;              // glyph index in font->Face(bold) (shaped), unused for sprites
  FontAsset* font = nullptr;  // the label's font or its fallback
  int32_t sprite = -1;
  uint16_t style = 0;
  int line = 0;
  float penX = 0, baseline = 0;  // where the glyph's origin sits (local units)
  float size = 0;                // units per em for this glyph
  Rect box;                      // outline box (or the sprite's quad), local units; empty for spaces
};

struct TextLine {
  int first = 0, last = 0;  // glyph range [first, last)
  float width = 0;          // without trailing spaces
  float baseline = 0, height = 0;
  bool rtl = false;  // of a right-to-left paragraph
};

struct TextLayout {
  std::vector<LaidGlyph> glyphs;  // line by line, each in visual order (left to right); a line's
                                  // trailing spaces have none
  std::vector<TextLine> lines;
  Vec2 size{0};            // of the whole block (widest line x total height)
  int missingSprites = 0;  // <sprite=N> tags the font's sheet could not serve
  void Clear() {
    glyphs.clear();
    lines.clear();
    size = Vec2(0);
    missingSprites = 0;
  }
};

// Lays `text` out in `settings.rect` with `font`'s metrics (sprites from the font's sheet).
void LayoutText(const ParsedText& text, const FontAsset& font, const TextLayoutSettings& settings, TextLayout& out);

}  // namespace engine
