/*
 * Turns a stretch of UTF-32 text into positioned glyphs through HarfBuzz, and classifies
 * characters for line layout. Shaping takes the run's direction as given, so the caller settles it
 * first; the character classes here are the raw material for that choice. The line-break test is
 * independent of both and rests on the small character tables in the unnamed namespace. The only
 * state kept between calls is one shaping buffer per thread.
 */
#include "engine/ui/text_shaper.h"

#include "engine/ui/font_asset.h"

#include <hb.h>

#include <algorithm>
#include <string_view>

namespace engine {

void ShapeRun(const FontFace& face, const uint32_t* text, int length, int start, int count, bool rtl,
              std::vector<ShapedGlyph>& out) {
  // Emptied before the checks, so a missing font or an empty range leaves no glyphs from an
  // earlier call.
  out.clear();
  auto* font = static_cast<hb_font_t*>(face.Shaper());
  if (!font || count <= 0) return;
  thread_local hb_buffer_t* buffer = hb_buffer_create();
  hb_buffer_clear_contents(buffer);
  // The whole text goes in with the range marked off, so clusters count from the start of `text`:
  // with start 5 and count 3 they lie in 5 to 7.
  hb_buffer_add_utf32(buffer, text, length, static_cast<unsigned>(start), count);
  hb_buffer_set_direction(buffer, rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
  // Guessing fills in only what is still unset, here script and language; the direction set above
  // stands.
  hb_buffer_guess_segment_properties(buffer);
  hb_shape(font, buffer, nullptr, 0);
  unsigned n = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &n);
  const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &n);
  const float inv = 1.f / float(face.UnitsPerEm());
  out.reserve(n);
  for (unsigned i = 0; i < n; ++i)
    out.push_back({static_cast<int>(info[i].codepoint), static_cast<int>(info[i].cluster), float(pos[i].x_advance) * inv,
                   float(pos[i].x_offset) * inv, float(pos[i].y_offset) * inv});
}

BidiClass BidiClassOf(uint32_t cp) {
  if (cp < 0x80) {
    if (cp >= '0' && cp <= '9') return BidiClass::Number;
    if ((cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z')) return BidiClass::Left;
    return BidiClass::Neutral;
  }
  hb_unicode_funcs_t* u = hb_unicode_funcs_get_default();
  const hb_unicode_general_category_t gc = hb_unicode_general_category(u, cp);
  switch (gc) {
    case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK: return BidiClass::Mark;
    case HB_UNICODE_GENERAL_CATEGORY_DECIMAL_NUMBER: return BidiClass::Number;
    case HB_UNICODE_GENERAL_CATEGORY_UPPERCASE_LETTER:
    case HB_UNICODE_GENERAL_CATEGORY_LOWERCASE_LETTER:
    case HB_UNICODE_GENERAL_CATEGORY_TITLECASE_LETTER:
    case HB_UNICODE_GENERAL_CATEGORY_MODIFIER_LETTER:
    case HB_UNICODE_GENERAL_CATEGORY_OTHER_LETTER:
    case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
      // Only an explicit right-to-left answer gives Right; a script without a single fixed
      // direction counts as Left.
      return hb_script_get_horizontal_direction(hb_unicode_script(u, cp)) == HB_DIRECTION_RTL ? BidiClass::Right
                                                                                              : BidiClass::Left;
    default: return BidiClass::Neutral;
  }
}

namespace {

bool IsWrittenWithoutSpaces(uint32_t cp) {
  return (cp >= 0x3040 && cp <= 0x30FF)      // hiragana, katakana
         || (cp >= 0x3400 && cp <= 0x4DBF)   // CJK extension A
         || (cp >= 0x4E00 && cp <= 0x9FFF)   // CJK ideographs
         || (cp >= 0xF900 && cp <= 0xFAFF)   // compatibility ideographs
         || (cp >= 0x3000 && cp <= 0x303F)   // CJK punctuation
         || (cp >= 0xFF00 && cp <= 0xFFEF);  // full-width forms
}

// Characters a line must not start with (closing marks, small kana, the long vowel) or end with
// (opening marks).
bool NoLineStart(uint32_t cp) {
  // ASCII marks are listed too, because a Latin bracket or comma can follow a kanji.
  static constexpr std::u32string_view kClosing =
      U"、。，．：；！？）」』】〕〉》〟ー・…‥々ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ!?),.:;";
  return kClosing.find(static_cast<char32_t>(cp)) != std::u32string_view::npos;
}
bool NoLineEnd(uint32_t cp) {
  static constexpr std::u32string_view kOpening = U"（「『【〔〈《〝(";
  return kOpening.find(static_cast<char32_t>(cp)) != std::u32string_view::npos;
}

}  // namespace

bool CanBreakBetween(uint32_t before, uint32_t after) {
  // One side is enough: a Latin letter beside a kanji may break, two Latin letters or two Hangul
  // syllables may not.
  if (!IsWrittenWithoutSpaces(before) && !IsWrittenWithoutSpaces(after)) return false;
  if (NoLineStart(after) || NoLineEnd(before)) return false;
  return true;
}

}  // namespace engine
