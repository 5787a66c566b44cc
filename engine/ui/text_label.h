// TextLabel: the rich text label. Text with tags (see rich_text.h) in a font, size, colour and
// alignment, wrapped to its rect; <sprite=N> draws sprite N of the sheet attached to the font.
// Layout is cached and redone only when the text, the font, the size or the rect changes; it needs no
// GL. Without a font the engine's default font (content/Fonts) is used.
#pragma once

#include "engine/ui/font_asset.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rich_text.h"

#include <memory>
#include <string>

namespace engine {

class TextLabel : public Graphic {
 public:
  TextLabel() { raycastTarget_ = false; }  // labels let touches through to what they sit on

  void Visit(FieldVisitor& v) override;  // color, raycastTarget, text, font, fontSize, alignment,
                                         // verticalAlignment, wrapping, richText, lineSpacing
  void OnCreate() override;

  const std::string& Text() const { return text_; }
  const std::string& text() const { return text_; }  // same as Text()
  void SetText(std::string text);

  // The font in use: the one set, else the engine's default (null when there is none at all).
  FontAsset* Font() const;
  const std::shared_ptr<FontAsset>& FontRef() const { return font_.Shared(); }
  void SetFont(std::shared_ptr<FontAsset> font);

  float FontSize() const { return fontSize_; }
  void SetFontSize(float size);
  TextAlignH Alignment() const { return alignH_; }
  void SetAlignment(TextAlignH a);
  TextAlignV VerticalAlignment() const { return alignV_; }
  void SetVerticalAlignment(TextAlignV a);
  bool Wrapping() const { return wrap_; }
  void SetWrapping(bool wrap);
  bool RichText() const { return richText_; }
  void SetRichText(bool rich);
  float LineSpacing() const { return lineSpacing_; }  // ems between lines
  void SetLineSpacing(float ems);

  // The layout in the current rect (local units relative to the pivot).
  const TextLayout& Layout();
  // Width and height the text needs on one line per paragraph (no wrapping).
  Vec2 PreferredSize();
  const ParsedText& Parsed();

  void Populate(UiBatch& batch, const UiDrawContext& context) override;

 private:
  void Invalidate() { layoutValid_ = false; }
  void WarnMissingSprites(int missing);

  std::string text_;
  AssetRef<FontAsset> font_;
  float fontSize_ = 36;
  TextAlignH alignH_ = TextAlignH::Left;
  TextAlignV alignV_ = TextAlignV::Top;
  bool wrap_ = true;
  bool richText_ = true;
  float lineSpacing_ = 0;

  ParsedText parsed_;
  bool parsedValid_ = false;
  TextLayout layout_;
  bool layoutValid_ = false;
  Rect layoutRect_;
  const FontAsset* layoutFont_ = nullptr;
  bool warned_ = false;
};

}  // namespace engine
