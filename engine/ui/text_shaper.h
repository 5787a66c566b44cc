// Shaping with HarfBuzz and what line layout needs to know about characters: the direction a
// character runs in (for right-to-left text), which characters are marks that ride on the one before,
// and where a line may break between two characters of a script written without spaces.
#pragma once

#include <cstdint>
#include <vector>

namespace engine {

class FontFace;

// One glyph of a shaped run, in ems; `cluster` is the index (into the text handed over) of the first
// character it draws.
struct ShapedGlyph {
  int glyph = 0;
  int cluster = 0;
  float advance = 0;
  float dx = 0, dy = 0;  // offset from the pen
};

// Shapes text[start, start + count) with `face`; the text around it is context (an Arabic letter joins
// its neighbours across a colour tag). Right-to-left runs come back in visual order, left to right.
void ShapeRun(const FontFace& face, const uint32_t* text, int length, int start, int count, bool rtl,
              std::vector<ShapedGlyph>& out);

// The direction class of a character: strong left to right (Latin, CJK, Devanagari letters), strong
// right to left (Arabic, Hebrew), a digit (runs left to right wherever it stands, so that numbers read
// the same in every language, but does not choose a paragraph's direction), a mark that takes the
// class of the character it sits on, or neutral (spaces, punctuation).
enum class BidiClass : uint8_t { Left, Right, Number, Mark, Neutral };
BidiClass BidiClassOf(uint32_t cp);

// Lines of Chinese and Japanese break between any two characters, except before closing punctuation
// and the long vowel mark, and after opening punctuation. Korean breaks at spaces only.
bool CanBreakBetween(uint32_t before, uint32_t after);

}  // namespace engine
