// Shaped layout in the scripts of the game's languages, with the cut Noto fonts the game ships:
// Arabic joins and runs right to left (numbers and tags inside it too), Devanagari reorders its vowel
// signs and forms conjuncts, Vietnamese marks land on their letters, and Chinese, Japanese and Korean
// lines break where their readers expect.
#include "engine/core/application.h"
#include "engine/serialize/asset.h"
#include "engine/serialize/content_error.h"
#include "engine/ui/font_asset.h"
#include "engine/ui/rich_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace engine;

class TextShapingTest : public ::testing::Test {
 protected:
  void SetUp() override { Application::SetContentDir(HARBOR_SOURCE_CONTENT); }
  static std::shared_ptr<FontAsset> Font(const std::string& name) {
    std::vector<ContentError> errors;
    auto f = Assets::Load<FontAsset>("Fonts/" + name + ".json", &errors);
    EXPECT_TRUE(f && f->Valid()) << name << " (cut by the build from Debian's Noto fonts)";
    return f;
  }
  const TextLayout& Lay(const FontAsset& font, const std::string& text, float width = 0, TextAlignH align = TextAlignH::Left) {
    TextLayoutSettings s;
    s.fontSize = 20;
    s.wrap = width > 0;
    s.rect = Rect{0, 0, width > 0 ? width : 1000, 100};
    s.alignH = align;
    ParseRichText(text, true, parsed);
    LayoutText(parsed, font, s, layout);
    return layout;
  }
  std::vector<int> Glyphs(const FontAsset& font, const std::string& text) {
    std::vector<int> ids;
    for (const LaidGlyph& g : Lay(font, text).glyphs) ids.push_back(g.glyph);
    return ids;
  }
  // The glyph laid for `cp` (the first of its cluster).
  static const LaidGlyph* Find(const TextLayout& l, uint32_t cp) {
    for (const LaidGlyph& g : l.glyphs)
      if (g.codepoint == cp) return &g;
    return nullptr;
  }
  ParsedText parsed;
  TextLayout layout;
};

TEST_F(TextShapingTest, ArabicJoinsItsLettersAndRunsRightToLeftFromTheRightEdge) {
  auto font = Font("NotoSansArabic");
  ASSERT_TRUE(font);
  const std::string word = "سفينة";  // seen, fa, ya, nun, ta marbuta: every letter joins the next
  const uint32_t letters[] = {0x633, 0x641, 0x64A, 0x646, 0x629};
  std::vector<int> joined = Glyphs(*font, word);
  ASSERT_EQ(joined.size(), 5u);
  // Each letter takes its joining form: none is the glyph it has alone.
  const TextLayout& l = Lay(*font, word);
  for (uint32_t cp : letters) {
    const LaidGlyph* g = Find(l, cp);
    ASSERT_NE(g, nullptr);
    const int alone = font->Face(false).Glyph(cp).glyph;
    EXPECT_NE(g->glyph, alone) << "U+" << std::hex << cp << " is drawn in its isolated form";
  }
  // Right to left: the first letter is the rightmost, the last the leftmost.
  EXPECT_GT(Find(l, letters[0])->penX, Find(l, letters[1])->penX);
  EXPECT_LT(Find(l, letters[4])->penX, Find(l, letters[3])->penX);
  // Aligned left, a right-to-left line still starts at the right edge.
  const TextLayout& right = Lay(*font, word, 0, TextAlignH::Left);
  ASSERT_EQ(right.lines.size(), 1u);
  EXPECT_TRUE(right.lines[0].rtl);
  float ink = 0;
  for (const LaidGlyph& g : right.glyphs) ink = std::max(ink, g.box.x + g.box.width);
  EXPECT_NEAR(ink, 1000, 3);
}

TEST_F(TextShapingTest, NumbersAndTagsInsideArabicKeepTheirOrderAndTheJoins) {
  auto font = Font("NotoSansArabic");
  ASSERT_TRUE(font);
  // "Level 12": the number in Western digits, left of the word, its digits in their own order.
  const TextLayout& l = Lay(*font, "المستوى 12");
  const LaidGlyph *one = Find(l, '1'), *two = Find(l, '2'), *alif = Find(l, 0x627);
  ASSERT_TRUE(one && two && alif);
  EXPECT_LT(one->penX, two->penX);
  EXPECT_LT(two->penX, alif->penX);
  EXPECT_TRUE(l.lines.at(0).rtl);
  // A colour tag inside a word does not break its joins: the glyphs are the same as without it.
  EXPECT_EQ(Glyphs(*font, "س<color=red>في</color>نة"), Glyphs(*font, "سفينة"));
  // A coloured first word is drawn right of the second.
  const TextLayout& tagged = Lay(*font, "<color=red>سفينة</color> جديدة");
  float redLeft = 1e9f, plainRight = -1e9f;
  for (const LaidGlyph& g : tagged.glyphs) {
    if (g.box.width <= 0) continue;
    if (parsed.styles[g.style].hasColor) redLeft = std::min(redLeft, g.box.x);
    else plainRight = std::max(plainRight, g.box.x + g.box.width);
  }
  EXPECT_GT(redLeft, plainRight);
  // The Latin letters of a name in Arabic text come from the fallback font.
  const TextLayout& mixed = Lay(*font, "سفينة Harbor");
  const LaidGlyph* h = Find(mixed, 'H');
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->font, font->Fallback());
  EXPECT_GT(h->glyph, 0);
}

TEST_F(TextShapingTest, DevanagariReordersVowelSignsAndFormsConjuncts) {
  auto font = Font("NotoSansDevanagari");
  ASSERT_TRUE(font);
  // "कि": the vowel sign i is written after ka but drawn before (left of) it.
  const TextLayout& ki = Lay(*font, "कि");
  ASSERT_EQ(ki.glyphs.size(), 2u);
  const int ka = font->Face(false).Glyph(0x915).glyph;
  EXPECT_EQ(ki.glyphs[1].glyph, ka);
  EXPECT_NE(ki.glyphs[0].glyph, ka);
  EXPECT_LT(ki.glyphs[0].penX, ki.glyphs[1].penX);
  // "न्द" (of हिन्दी): na, virama, da make a conjunct, no visible virama, nothing missing from the cut font.
  const TextLayout& nda = Lay(*font, "न्द");
  EXPECT_LT(nda.glyphs.size(), 3u);
  for (const LaidGlyph& g : nda.glyphs) {
    EXPECT_NE(g.glyph, font->Face(false).Glyph(0x94D).glyph);
    EXPECT_NE(g.glyph, 0) << "a form the cut font lost";
  }
  // So does the whole language name, reph and all: every form it needs is in the cut font.
  for (const char* word : {"हिन्दी", "सूर्यास्त", "कप्तान"})
    for (const LaidGlyph& g : Lay(*font, word).glyphs) EXPECT_NE(g.glyph, 0) << word;
  // A line of Hindi with a number: the digits stay Western and in order.
  const TextLayout& level = Lay(*font, "लेवल 12");
  ASSERT_TRUE(Find(level, '1') && Find(level, '2'));
  EXPECT_LT(Find(level, '1')->penX, Find(level, '2')->penX);
  EXPECT_FALSE(level.lines.at(0).rtl);
}

TEST_F(TextShapingTest, VietnameseMarksStackOnTheirLetter) {
  auto font = FontAsset::Default();
  ASSERT_TRUE(font);
  // e with a dot below and a circumflex, written as three characters, draws as the letter ệ does.
  EXPECT_EQ(Glyphs(*font, "Vie\u0323\u0302t"), Glyphs(*font, "Việt"));
  const TextLayout& l = Lay(*font, "Việt");
  ASSERT_EQ(l.glyphs.size(), 4u);
  const Rect e = l.glyphs[2].box, plainE = Lay(*font, "e").glyphs[0].box;
  EXPECT_GT(e.y + e.height, plainE.y + plainE.height + 2);  // the circumflex above
  EXPECT_LT(e.y, plainE.y - 1);                             // the dot below
}

TEST_F(TextShapingTest, ChineseAndJapaneseBreakBetweenCharactersKoreanBetweenWords) {
  struct Case {
    const char* font;
    std::string text;
  } cases[] = {
      {"NotoSansJP", "港へ向かって荷物を受け取ろう！次のレベルへ、全速前進！"},
      {"NotoSansSC", "开往港口去装货吧，整个港口都在为你喝彩！"},
  };
  for (const Case& c : cases) {
    auto font = Font(c.font);
    ASSERT_TRUE(font);
    const TextLayout& l = Lay(*font, c.text, 130);
    ASSERT_GE(l.lines.size(), 3u) << c.font;
    for (const TextLine& line : l.lines) {
      EXPECT_LE(line.width, 130.01f) << c.font;
      ASSERT_LT(line.first, line.last);
      const uint32_t first = l.glyphs[size_t(line.first)].codepoint;
      for (uint32_t banned : {U'、', U'，', U'！', U'ー'})
        EXPECT_NE(first, banned) << c.font << ": a line starts with a closing mark";
    }
  }
  auto ko = Font("NotoSansKR");
  ASSERT_TRUE(ko);
  const std::string korean = "항구로 가서 화물을 실으세요";
  // Whole words on each line: "항구로 가서" fits the first, the second starts at the next word.
  const TextLayout& whole = Lay(*ko, "항구로 가서");
  ASSERT_EQ(whole.lines.size(), 1u);
  const TextLayout& wrapped = Lay(*ko, korean, 120);
  ASSERT_GE(wrapped.lines.size(), 2u);
  EXPECT_EQ(wrapped.glyphs[size_t(wrapped.lines[1].first)].codepoint, uint32_t(U'화')) << "Korean broke inside a word";
}

}  // namespace
