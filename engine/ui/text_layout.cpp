// LayoutText: parsed rich text into lines of glyphs. Four steps, one function each:
//   runs     the direction of every character (a small form of the Unicode bidirectional rules:
//            paragraph direction from its first strong letter, neutrals between two letters of one
//            direction take it, else the paragraph's), the font that has it, and runs of one
//            direction, font and face shaped with HarfBuzz;
//   breaks   lines at spaces, between Chinese and Japanese characters, or inside a word too long for
//            a line, never inside a shaped cluster (a conjunct, a letter and its marks);
//   order    each line's runs in visual order (higher levels reversed first);
//   place    glyphs at their pens by the alignment; a right-to-left paragraph aligned left aligns right.
#include "engine/ui/font_asset.h"
#include "engine/ui/rich_text.h"
#include "engine/ui/text_shaper.h"

#include <algorithm>

namespace engine {
namespace {

constexpr uint32_t kObject = 0xFFFC;  // a sprite, for the shaper's context

bool IsBreakSpace(uint32_t cp) { return cp == ' ' || cp == '\t'; }
bool IsBlank(uint32_t cp) { return cp == ' ' || cp == '\t' || cp == 0xA0 || cp == 0x3000; }

struct Run {
  int first = 0, last = 0;  // items [first, last)
  uint8_t level = 0;        // odd: right to left
  FontAsset* font = nullptr;
  bool bold = false;
  bool sprite = false;
  std::vector<ShapedGlyph> glyphs;  // clusters are item indices
};

struct Work {
  const ParsedText* text = nullptr;
  FontAsset* font = nullptr;
  float fontSize = 0;
  std::vector<uint32_t> cps;   // per item, '\n' kept
  std::vector<uint8_t> level;  // per item
  std::vector<float> advance;  // per item: the width of the cluster it starts, 0 inside one
  std::vector<uint8_t> clusterStart;
  std::vector<Run> runs;
  const TextStyle& Style(int item) const {
    static const TextStyle kPlain;
    uint16_t st = text->items[size_t(item)].style;
    return st < text->styles.size() ? text->styles[st] : kPlain;
  }
  float Size(int item) const {
    float s = Style(item).size;
    return s < 0 ? -s : fontSize * s;
  }
  bool IsSprite(int item) const { return text->items[size_t(item)].sprite >= 0; }
};

// Levels of one paragraph [p0, p1); returns its base level (1 for right to left).
uint8_t ResolveLevels(Work& w, int p0, int p1) {
  thread_local std::vector<BidiClass> cls;
  cls.assign(size_t(p1 - p0), BidiClass::Neutral);
  uint8_t base = 0;
  bool found = false;
  for (int k = p0; k < p1; ++k) {
    BidiClass c = w.IsSprite(k) ? BidiClass::Neutral : BidiClassOf(w.cps[size_t(k)]);
    if (c == BidiClass::Mark) c = k > p0 ? cls[size_t(k - 1 - p0)] : BidiClass::Neutral;
    const bool strong = c == BidiClass::Left || c == BidiClass::Right;
    if (c == BidiClass::Number) c = BidiClass::Left;  // a number runs left to right everywhere
    cls[size_t(k - p0)] = c;
    if (!found && strong) {
      found = true;
      base = c == BidiClass::Right ? 1 : 0;
    }
  }
  auto levelOf = [&](BidiClass c) -> uint8_t {
    if (c == BidiClass::Right) return 1;
    return base == 1 ? 2 : 0;  // left to right inside a right-to-left paragraph sits one level up
  };
  for (int k = p0; k < p1;) {
    BidiClass c = cls[size_t(k - p0)];
    if (c != BidiClass::Neutral) {
      w.level[size_t(k++)] = levelOf(c);
      continue;
    }
    int e = k;
    while (e < p1 && cls[size_t(e - p0)] == BidiClass::Neutral) ++e;
    BidiClass before = k > p0 ? cls[size_t(k - 1 - p0)] : (base ? BidiClass::Right : BidiClass::Left);
    BidiClass after = e < p1 ? cls[size_t(e - p0)] : (base ? BidiClass::Right : BidiClass::Left);
    uint8_t lv = before == after ? levelOf(before) : base;
    for (; k < e; ++k) w.level[size_t(k)] = lv;
  }
  return base;
}

// The font of an item: the label's when it has the character, else the fallback's when that has it;
// a mark stays with the letter it sits on.
FontAsset* FontFor(const Work& w, int k, FontAsset* previous) {
  const uint32_t cp = w.cps[size_t(k)];
  FontAsset* fallback = w.font->Fallback();
  if (!fallback || w.font->HasGlyph(cp)) return w.font;
  if (previous && BidiClassOf(cp) == BidiClass::Mark) return previous;
  return fallback->HasGlyph(cp) ? fallback : w.font;
}

void ShapeParagraph(Work& w, int p0, int p1) {
  FontAsset* previous = nullptr;
  for (int k = p0; k < p1;) {
    Run run;
    run.first = k;
    run.level = w.level[size_t(k)];
    run.sprite = w.IsSprite(k);
    run.bold = !run.sprite && w.Style(k).bold;
    run.font = run.sprite ? w.font : FontFor(w, k, previous);
    ++k;
    if (!run.sprite)
      while (k < p1 && !w.IsSprite(k) && w.level[size_t(k)] == run.level && w.Style(k).bold == run.bold &&
             FontFor(w, k, run.font) == run.font)
        ++k;
    run.last = k;
    previous = run.sprite ? previous : run.font;
    if (!run.sprite) {
      ShapeRun(run.font->Face(run.bold), w.cps.data() + p0, p1 - p0, run.first - p0, run.last - run.first, run.level & 1,
               run.glyphs);
      for (ShapedGlyph& g : run.glyphs) g.cluster += p0;
    }
    w.runs.push_back(std::move(run));
  }
}

// Item widths from the shaped runs (and the sprites' from the sheet).
void MeasureItems(Work& w, TextLayout& out) {
  const SpriteSheet* sheet = w.font->Sprites();
  for (const Run& run : w.runs) {
    if (run.sprite) {
      const Sprite* sp = sheet ? sheet->Get(w.text->items[size_t(run.first)].sprite).get() : nullptr;
      Vec2 px = sp ? sp->PixelSize() : Vec2(0);
      float h = w.Size(run.first);
      if (px.x > 0 && px.y > 0) w.advance[size_t(run.first)] = h * px.x / px.y + 0.05f * h;
      else ++out.missingSprites;
      w.clusterStart[size_t(run.first)] = 1;
      continue;
    }
    const bool fauxBold = run.bold && !run.font->HasBoldFace();
    for (const ShapedGlyph& g : run.glyphs) {
      float size = w.Size(g.cluster);
      w.advance[size_t(g.cluster)] += g.advance * size;
      if (fauxBold && g.advance > 0) w.advance[size_t(g.cluster)] += run.font->FauxBoldAdvance() * size;
      w.clusterStart[size_t(g.cluster)] = 1;
    }
  }
}

struct LineSpan {
  int first = 0, last = 0, end = 0;  // items [first, last); [first, end) without trailing spaces
  bool rtl = false;
};

// Lines of one paragraph [p0, p1).
void BreakParagraph(const Work& w, int p0, int p1, bool wrap, float maxWidth, bool rtl, std::vector<LineSpan>& lines) {
  auto push = [&](int first, int last) {
    int end = last;
    while (end > first && !w.IsSprite(end - 1) && IsBreakSpace(w.cps[size_t(end - 1)])) --end;
    lines.push_back({first, last, end, rtl});
  };
  int lineStart = p0;
  while (wrap) {
    float x = 0;
    int lastSpace = -1, lastJoint = -1, softEnd = -1, softNext = -1;
    for (int k = lineStart; k < p1; ++k) {
      const bool sprite = w.IsSprite(k);
      if (!sprite && IsBreakSpace(w.cps[size_t(k)])) {
        lastSpace = k;
        x += w.advance[size_t(k)];
        continue;
      }
      if (k > lineStart && w.clusterStart[size_t(k)] && !sprite && !w.IsSprite(k - 1) &&
          CanBreakBetween(w.cps[size_t(k - 1)], w.cps[size_t(k)]))
        lastJoint = k;
      if (k > lineStart && w.clusterStart[size_t(k)] && x + w.advance[size_t(k)] > maxWidth) {
        if (lastSpace > lineStart && lastSpace + 1 >= lastJoint) {
          softEnd = lastSpace;
          softNext = lastSpace + 1;
        } else {
          softEnd = softNext = lastJoint > lineStart ? lastJoint : k;
        }
        break;
      }
      x += w.advance[size_t(k)];
    }
    if (softEnd < 0) break;
    push(lineStart, softEnd);
    lineStart = softNext;
  }
  push(lineStart, p1);
}

// The pieces of `line` in visual order: each run cut to the line, then every sequence of pieces at a
// level or above reversed, from the highest level down to the lowest odd one.
void OrderLine(const Work& w, const LineSpan& line, std::vector<Run*>& pieces, std::vector<std::pair<int, int>>& spans) {
  pieces.clear();
  spans.clear();
  for (const Run& run : w.runs) {
    int a = std::max(run.first, line.first), b = std::min(run.last, line.end);
    if (a >= b) continue;
    pieces.push_back(const_cast<Run*>(&run));
    spans.emplace_back(a, b);
  }
  uint8_t high = 0, lowOdd = 255;
  for (const Run* r : pieces) {
    high = std::max(high, r->level);
    if (r->level & 1) lowOdd = std::min(lowOdd, r->level);
  }
  for (int lv = high; lv >= lowOdd && lv > 0; --lv) {
    for (size_t i = 0; i < pieces.size();) {
      if (pieces[i]->level < lv) {
        ++i;
        continue;
      }
      size_t j = i;
      while (j < pieces.size() && pieces[j]->level >= lv) ++j;
      std::reverse(pieces.begin() + long(i), pieces.begin() + long(j));
      std::reverse(spans.begin() + long(i), spans.begin() + long(j));
      i = j;
    }
  }
}

// Appends the glyphs of `line` from its left edge at `x`.
void EmitLine(const Work& w, const LineSpan& line, float x, float baseline, int lineIndex, TextLayout& out) {
  thread_local std::vector<Run*> pieces;
  thread_local std::vector<std::pair<int, int>> spans;
  OrderLine(w, line, pieces, spans);
  const float descent = w.font->Descent();
  for (size_t p = 0; p < pieces.size(); ++p) {
    const Run& run = *pieces[p];
    const auto [a, b] = spans[p];
    if (run.sprite) {
      const TextItem& item = w.text->items[size_t(a)];
      LaidGlyph g{kObject, 0, nullptr, item.sprite, item.style, lineIndex, x, baseline, w.Size(a), Rect{}};
      float adv = w.advance[size_t(a)];
      if (adv > 0) g.box = Rect{x, baseline + descent * g.size * 0.5f, adv - 0.05f * g.size, g.size};
      out.glyphs.push_back(g);
      x += adv;
      continue;
    }
    const FontFace& face = run.font->Face(run.bold);
    const bool fauxBold = run.bold && !run.font->HasBoldFace();
    for (const ShapedGlyph& sg : run.glyphs) {
      if (sg.cluster < a || sg.cluster >= b) continue;
      LaidGlyph g{w.cps[size_t(sg.cluster)], sg.glyph, run.font, -1, w.text->items[size_t(sg.cluster)].style, lineIndex};
      g.size = w.Size(sg.cluster);
      g.penX = x + sg.dx * g.size;
      g.baseline = baseline + sg.dy * g.size;
      const GlyphMetrics& m = face.GlyphById(sg.glyph);
      if (!IsBlank(g.codepoint) && m.x1 > m.x0)
        g.box = Rect{g.penX + m.x0 * g.size, g.baseline + m.y0 * g.size, (m.x1 - m.x0) * g.size, (m.y1 - m.y0) * g.size};
      out.glyphs.push_back(g);
      x += sg.advance * g.size + (fauxBold && sg.advance > 0 ? w.font->FauxBoldAdvance() * g.size : 0.f);
    }
  }
}

// Line heights from each line's largest glyph, then every line placed by the alignment.
void PlaceLines(const Work& w, const std::vector<LineSpan>& spans, const TextLayoutSettings& s, TextLayout& out) {
  const float fs = s.fontSize, ascent = w.font->Ascent(), lineHeight = w.font->LineHeight();
  float total = 0, widest = 0;
  for (const LineSpan& span : spans) {
    TextLine line;
    float big = 0, width = 0;
    for (int k = span.first; k < span.last; ++k) big = std::max(big, w.Size(k));
    for (int k = span.first; k < span.end; ++k) width += w.advance[size_t(k)];
    if (big <= 0) big = fs;
    line.width = width;
    line.height = big * lineHeight + s.lineSpacing * fs;
    line.baseline = big * ascent;  // offset below the line's top for now
    line.rtl = span.rtl;
    total += line.height;
    widest = std::max(widest, width);
    out.lines.push_back(line);
  }
  const Rect& r = s.rect;
  float y = s.alignV == TextAlignV::Top      ? r.y + r.height
            : s.alignV == TextAlignV::Middle ? r.y + r.height * 0.5f + total * 0.5f
                                             : r.y + total;
  for (size_t li = 0; li < out.lines.size(); ++li) {
    TextLine& line = out.lines[li];
    line.baseline = y - line.baseline;
    y -= line.height;
    TextAlignH h = s.alignH == TextAlignH::Left && line.rtl ? TextAlignH::Right : s.alignH;
    float x = h == TextAlignH::Left     ? r.x
              : h == TextAlignH::Center ? r.x + (r.width - line.width) * 0.5f
                                        : r.x + r.width - line.width;
    line.first = static_cast<int>(out.glyphs.size());
    EmitLine(w, spans[li], x, line.baseline, static_cast<int>(li), out);
    line.last = static_cast<int>(out.glyphs.size());
  }
  out.size = Vec2(widest, total);
}

}  // namespace

void LayoutText(const ParsedText& text, const FontAsset& font, const TextLayoutSettings& s, TextLayout& out) {
  out.Clear();
  thread_local Work w;
  w.text = &text;
  w.font = const_cast<FontAsset*>(&font);  // the layout hands out the font that bakes its glyphs
  w.fontSize = s.fontSize;
  const size_t n = text.items.size();
  w.cps.resize(n);
  for (size_t k = 0; k < n; ++k) w.cps[k] = text.items[k].sprite >= 0 ? kObject : text.items[k].codepoint;
  w.level.assign(n, 0);
  w.advance.assign(n, 0.f);
  w.clusterStart.assign(n, 0);
  w.runs.clear();

  thread_local std::vector<LineSpan> lines;
  lines.clear();
  const bool wrap = s.wrap && s.rect.width > 0;
  std::vector<std::pair<int, uint8_t>> paragraphs;  // end, base level
  for (int p0 = 0, k = 0; k <= int(n); ++k) {
    if (k < int(n) && !(w.cps[size_t(k)] == '\n' && !w.IsSprite(k))) continue;
    paragraphs.emplace_back(k, ResolveLevels(w, p0, k));
    ShapeParagraph(w, p0, k);
    p0 = k + 1;
  }
  MeasureItems(w, out);
  for (int p0 = 0; const auto& [end, base] : paragraphs) {
    BreakParagraph(w, p0, end, wrap, s.rect.width + 1e-3f, base == 1, lines);
    p0 = end + 1;
  }
  out.glyphs.reserve(n);
  PlaceLines(w, lines, s, out);
}

}  // namespace engine
