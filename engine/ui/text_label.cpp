/*
 * Draws a rich text label through two cached stages: the text is parsed into styled items, then
 * laid out as glyph boxes in the label's rect. Setters only mark a stage stale; the work happens
 * when Layout, PreferredSize or Populate next needs it. Populate takes the cached layout, bakes
 * each glyph at its size on screen and adds one quad per visible glyph or inline sprite. The font
 * comes from Font() each time, so a label whose own font is missing or unusable falls back to the
 * default.
 */
#include "engine/ui/text_label.h"

#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/render/texture.h"
#include "engine/render/ui_batch.h"
#include "engine/ui/rect_transform.h"

#include <fmt/format.h>

#include <cmath>

namespace engine {

template <>
struct EnumNames<TextAlignH> {
  static std::vector<std::string_view> Get() { return {"Left", "Center", "Right"}; }
};
template <>
struct EnumNames<TextAlignV> {
  static std::vector<std::string_view> Get() { return {"Top", "Middle", "Bottom"}; }
};

ENGINE_REGISTER_COMPONENT(TextLabel);

namespace {
// The default font is looked up once per content folder load; labels without a font share it.
std::shared_ptr<FontAsset> DefaultFont() {
  // Held weakly, so the cache does not keep the font loaded by itself. Once its last owner lets
  // go, the next call asks for the default again.
  static std::weak_ptr<FontAsset> cached;
  if (auto f = cached.lock()) return f;
  auto f = FontAsset::Default();
  cached = f;
  return f;
}
}  // namespace

void TextLabel::Visit(FieldVisitor& v) {
  Graphic::Visit(v);
  v.Field("text", text_);
  v.Field("font", font_);
  v.Field("fontSize", fontSize_);
  v.Field("alignment", alignH_);
  v.Field("verticalAlignment", alignV_);
  v.Field("wrapping", wrap_);
  v.Field("richText", richText_);
  v.Field("lineSpacing", lineSpacing_);
  if (v.IsLoading()) {
    // Loading writes the fields directly, past the setters, so both caches are dropped here.
    parsedValid_ = false;
    Invalidate();
  }
}

void TextLabel::OnCreate() {
  if (font_ && !font_->Valid())
    Log::Error(fmt::format("TextLabel {}: font {} has no usable face", gameObject().Path(), font_->AssetPath()), this);
}

void TextLabel::SetText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  // Both flags must go: PreferredSize may parse again and set parsedValid_ before Layout runs, and
  // only layoutValid_ then shows that the glyphs are old.
  parsedValid_ = false;
  warned_ = false;
  Invalidate();
}

FontAsset* TextLabel::Font() const {
  if (font_ && font_->Valid()) return font_.Get();
  static thread_local std::shared_ptr<FontAsset> fallback;  // keeps the default alive between frames
  fallback = DefaultFont();
  return fallback.get();
}

void TextLabel::SetFont(std::shared_ptr<FontAsset> font) {
  if (font == font_.Shared()) return;
  font_ = AssetRef<FontAsset>(std::move(font));
  warned_ = false;
  Invalidate();
}

void TextLabel::SetFontSize(float size) {
  // Written as a negated test so that NaN is caught too: 0, -5 and NaN all become 1.
  if (!(size > 0)) size = 1;
  if (size != fontSize_) {
    fontSize_ = size;
    Invalidate();
  }
}
void TextLabel::SetAlignment(TextAlignH a) {
  alignH_ = a;
  Invalidate();
}
void TextLabel::SetVerticalAlignment(TextAlignV a) {
  alignV_ = a;
  Invalidate();
}
void TextLabel::SetWrapping(bool wrap) {
  wrap_ = wrap;
  Invalidate();
}
void TextLabel::SetRichText(bool rich) {
  if (rich != richText_) {
    richText_ = rich;
    parsedValid_ = false;
    Invalidate();
  }
}
void TextLabel::SetLineSpacing(float ems) {
  lineSpacing_ = ems;
  Invalidate();
}

const ParsedText& TextLabel::Parsed() {
  if (!parsedValid_) {
    ParseRichText(text_, richText_, parsed_);
    parsedValid_ = true;
  }
  return parsed_;
}

const TextLayout& TextLabel::Layout() {
  const FontAsset* font = Font();
  const RectTransform* rt = rectTransform();
  Rect rect = rt ? rt->LocalRect() : Rect{};
  // The rect and the font in use can change without any setter of this label being called, so they
  // are compared on each request.
  if (layoutValid_ && parsedValid_ && font == layoutFont_ && rect == layoutRect_) return layout_;
  const ParsedText& parsed = Parsed();
  layoutRect_ = rect;
  layoutFont_ = font;
  layoutValid_ = true;
  if (!font) {
    layout_.Clear();
    return layout_;
  }
  TextLayoutSettings s;
  s.fontSize = fontSize_;
  s.rect = rect;
  s.alignH = alignH_;
  s.alignV = alignV_;
  s.wrap = wrap_;
  s.lineSpacing = lineSpacing_;
  LayoutText(parsed, *font, s, layout_);
  if (layout_.missingSprites > 0) WarnMissingSprites(layout_.missingSprites);
  return layout_;
}

void TextLabel::WarnMissingSprites(int missing) {
  // One warning until SetText or SetFont clears the flag; otherwise a label whose rect keeps
  // changing would log at every new layout.
  if (warned_) return;
  warned_ = true;
  const FontAsset* font = Font();
  const SpriteSheet* sheet = font ? font->Sprites() : nullptr;
  std::string path = HasGameObject() ? gameObject().Path() : std::string("(no object)");
  if (!sheet)
    Log::Warning(fmt::format("TextLabel {}: {} <sprite> tag(s), but font {} has no sprite sheet", path, missing,
                             font ? font->AssetPath() : std::string("(none)")),
                 this);
  else
    Log::Warning(
        fmt::format("TextLabel {}: {} <sprite> tag(s) outside the font's sheet of {} sprites", path, missing, sheet->Count()),
        this);
}

Vec2 TextLabel::PreferredSize() {
  const FontAsset* font = Font();
  if (!font) return Vec2(0);
  TextLayoutSettings s;
  s.fontSize = fontSize_;
  // The size comes from line widths and heights alone, so rect and alignment can stay unset. The
  // scratch layout leaves the cached one untouched.
  s.wrap = false;
  s.lineSpacing = lineSpacing_;
  thread_local TextLayout scratch;
  LayoutText(Parsed(), *font, s, scratch);
  return scratch.size;
}

void TextLabel::Populate(UiBatch& batch, const UiDrawContext& ctx) {
  FontAsset* font = Font();
  if (!font || text_.empty()) return;
  const TextLayout& layout = Layout();
  // Layout() has just made sure parsed_ is current, so the style indices in its glyphs match these
  // styles.
  const ParsedText& parsed = parsed_;
  const Affine2& m = ctx.rect->ScreenMatrix();
  Color base = DrawColor(ctx.alpha);
  if (base.a <= 0) return;
  // Length on screen of one local unit along x, used to choose the bake size.
  float pixelsPerUnit = glm::length(m.x);
  bool snap = m.IsAxisAligned();
  const SpriteSheet* sheet = font->Sprites();
  for (const LaidGlyph& g : layout.glyphs) {
    // Blanks such as spaces were laid out without a box and need no quad.
    if (g.box.width <= 0 && g.box.height <= 0) continue;
    const TextStyle& st = parsed.styles[g.style < parsed.styles.size() ? g.style : 0];
    if (g.sprite >= 0) {
      const Sprite* sp = sheet ? sheet->Get(g.sprite).get() : nullptr;
      if (!sp) continue;
      // Inline pictures keep their own colours; only the label's fade applies.
      Vec2 c[4] = {m.Apply(g.box.Min()), m.Apply({g.box.x + g.box.width, g.box.y}), m.Apply(g.box.Max()),
                   m.Apply({g.box.x, g.box.y + g.box.height})};
      Vec4 uv = sp->UvRect();
      Vec2 uvs[4] = {{uv.x, uv.y}, {uv.z, uv.y}, {uv.z, uv.w}, {uv.x, uv.w}};
      batch.AddQuad(c, uvs, Color(1, 1, 1, base.a), sp->GetTexture());
      continue;
    }
    // Size 36 at 1.5 pixels per unit bakes at 54 pixels, and k below is 36 / 54, which turns baked
    // pixels back into local units.
    int px = static_cast<int>(std::lround(g.size * pixelsPerUnit));
    if (px < 1) continue;
    // Glyph ids belong to the font that shaped them, which may be the fallback, so baking and the
    // page lookup must use that same font.
    FontAsset* face = g.font ? g.font : font;
    const BakedGlyph& b = face->BakeGlyph(g.glyph, st.bold, px);
    if (b.page < 0) continue;
    float k = g.size / float(px);  // units per baked pixel
    float x0 = g.penX + b.x0 * k, x1 = g.penX + b.x1 * k;
    float y0 = g.baseline + b.y0 * k, y1 = g.baseline + b.y1 * k;
    // The shift grows with height over the baseline: 20 units up moves 4 to the right, and parts
    // below the baseline move left.
    float shear = st.italic ? 0.2f : 0.f;  // faux italic: the top leans right
    Vec2 c[4] = {m.Apply({x0 + shear * (y0 - g.baseline), y0}), m.Apply({x1 + shear * (y0 - g.baseline), y0}),
                 m.Apply({x1 + shear * (y1 - g.baseline), y1}), m.Apply({x0 + shear * (y1 - g.baseline), y1})};
    // All four corners move by the first corner's rounding offset, so the quad keeps its size. A
    // corner at (10.3, 20.6) shifts everything by (-0.3, 0.4).
    if (snap) {
      // Whole pixels keep the baked bitmap sharp.
      Vec2 off = glm::round(c[0]) - c[0];
      for (Vec2& p : c) p += off;
    }
    Vec2 uvs[4] = {{b.uv.x, b.uv.y}, {b.uv.z, b.uv.y}, {b.uv.z, b.uv.w}, {b.uv.x, b.uv.w}};
    Color col = base;
    // A colour tag replaces the label's colour but is still multiplied by tint_, and its alpha by
    // the label's: 0.5 under 0.8 draws at 0.4.
    if (st.hasColor) col = Color(st.color.r * tint_.r, st.color.g * tint_.g, st.color.b * tint_.b, st.color.a * base.a);
    batch.AddQuad(c, uvs, col, face->Page(b.page));
  }
}

}  // namespace engine
