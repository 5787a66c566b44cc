// FontAsset: a TrueType face (and optionally its bold face) for rich text labels, with a sprite sheet
// for "<sprite=N>". Metrics come from stb_truetype on the CPU, so text layout works headless; glyph
// bitmaps are baked on demand into atlas pages at the exact pixel size a label is drawn at.
// Content: a ".ttf" file loads as a FontAsset of that face alone, and
//   {"type": "FontAsset", "file": "Fonts/DejaVuSans.ttf", "boldFile": "Fonts/DejaVuSans-Bold.ttf",
//    "spriteSheet": "UI/Flags.json", "fallback": "Fonts/DejaVuSans.json"}
// gives the full set. Without a bold face, <b> is drawn by thickening the regular glyphs. A character
// the faces lack is drawn with the fallback font's (an Arabic face has no Latin letters). Text is
// shaped with HarfBuzz over the same bytes, so the glyphs laid out are the faces' own glyph indices.
#pragma once

#include "engine/serialize/asset.h"
#include "engine/ui/sprite.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Texture;

// One glyph's metrics in ems (multiply by the font size), y up from the baseline.
struct GlyphMetrics {
  int glyph = 0;         // glyph index in the face; 0 is the face's "missing" box
  float advance = 0;     // pen advance
  float x0 = 0, y0 = 0;  // bottom-left of the outline's box
  float x1 = 0, y1 = 0;  // top-right
  bool loaded = false;
};

// A glyph baked into an atlas page.
struct BakedGlyph {
  int page = -1;         // atlas page, -1 for a glyph without pixels (space)
  Vec4 uv{0};            // (u0, v0, u1, v1)
  float x0 = 0, y0 = 0;  // pixel box relative to the pen on the baseline, y up
  float x1 = 0, y1 = 0;
};

class FontFace {
 public:
  // False with `error` set when the bytes are not a TrueType font.
  bool Init(std::vector<uint8_t> bytes, std::string& error);
  bool Valid() const { return valid_; }
  bool HasGlyph(uint32_t codepoint) const;
  const GlyphMetrics& Glyph(uint32_t codepoint) const;
  const GlyphMetrics& GlyphById(int glyph) const;  // by glyph index, as the shaper gives them
  void* Shaper() const { return shaper_.get(); }   // hb_font_t, kept out of this header
  int UnitsPerEm() const { return unitsPerEm_; }
  float Ascent() const { return ascent_; }    // ems above the baseline
  float Descent() const { return descent_; }  // ems below (negative)
  float LineGap() const { return lineGap_; }
  // Renders a glyph at `pixelSize` (ems to pixels): an 8-bit coverage bitmap and its box.
  void Rasterize(int glyph, float pixelSize, std::vector<uint8_t>& out, int& width, int& height, int& left, int& top) const;

 private:
  std::vector<uint8_t> bytes_;
  std::shared_ptr<void> info_;  // stbtt_fontinfo, kept out of this header
  std::shared_ptr<void> shaper_;
  int unitsPerEm_ = 1000;
  float emScale_ = 0, ascent_ = 0, descent_ = 0, lineGap_ = 0;
  bool valid_ = false;
  static constexpr uint32_t kDirect = 0x800;  // Latin, Greek and Cyrillic sit in a flat table
  mutable std::vector<GlyphMetrics> direct_;
  mutable std::unordered_map<uint32_t, GlyphMetrics> other_;
  mutable std::unordered_map<int, GlyphMetrics> byId_;
};

class FontAsset : public Asset {
 public:
  void Visit(FieldVisitor& v) override;  // file, boldFile, spriteSheet, fallback
  void OnLoaded() override;

  // Loads the regular (or bold) face from a file; false with `error` saying why.
  bool LoadFace(const std::filesystem::path& file, std::string& error);
  bool LoadBoldFace(const std::filesystem::path& file, std::string& error);
  bool Valid() const { return regular_.Valid(); }

  // The engine's own font: Fonts/DejaVuSans.json of the content folder, else Fonts/DejaVuSans.ttf;
  // null when neither is there. A file that is there but broken is named in the log (once).
  static std::shared_ptr<FontAsset> Default();

  bool HasGlyph(uint32_t codepoint) const { return regular_.HasGlyph(codepoint); }
  // This font or its fallback has the character.
  bool CanDraw(uint32_t codepoint) const { return HasGlyph(codepoint) || (Fallback() && Fallback()->HasGlyph(codepoint)); }
  FontAsset* Fallback() const { return fallback_.Get() != this ? fallback_.Get() : nullptr; }
  void SetFallback(std::shared_ptr<FontAsset> font) { fallback_ = AssetRef<FontAsset>(std::move(font)); }
  // The face that draws `bold` text: the bold face when there is one.
  const FontFace& Face(bool bold) const { return bold && bold_.Valid() ? bold_ : regular_; }
  // Metrics for a character; bold comes from the bold face when there is one.
  const GlyphMetrics& Glyph(uint32_t codepoint, bool bold) const;
  bool HasBoldFace() const { return bold_.Valid(); }
  float FauxBoldAdvance() const { return 0.04f; }  // ems added to each glyph thickened for <b>
  float Ascent() const { return regular_.Ascent(); }
  float Descent() const { return regular_.Descent(); }
  float LineHeight() const { return regular_.Ascent() - regular_.Descent() + regular_.LineGap(); }  // ems

  // Inline sprites.
  SpriteSheet* Sprites() const { return spriteSheet_.Get(); }
  void SetSpriteSheet(std::shared_ptr<SpriteSheet> sheet) { spriteSheet_ = AssetRef<SpriteSheet>(std::move(sheet)); }

  // The atlas: bakes `codepoint` at `pixelSize` (1-256 pixels per em) on first use.
  const BakedGlyph& Bake(uint32_t codepoint, bool bold, int pixelSize);
  // The same for a glyph index of Face(bold), as the shaper gives them.
  const BakedGlyph& BakeGlyph(int glyph, bool bold, int pixelSize);
  int PageCount() const { return static_cast<int>(pages_.size()); }
  Texture* Page(int index) const;
  int BakedCount() const { return static_cast<int>(baked_.size()); }

  // Every label of the game, in any language and on a 1080-pixel-wide phone, bakes into one page of
  // this size; a page is an RGBA texture held twice (CPU image and GL copy), so a 1024 page cost
  // 6 MB more for nothing. More pages come only when they fill.
  static constexpr int kPageSize = 512;

 private:
  struct AtlasPage {
    std::shared_ptr<Texture> texture;
    int shelfX = 0, shelfY = 0, shelfHeight = 0;
  };
  bool Place(int w, int h, int& page, int& x, int& y);

  std::string file_, boldFile_;
  AssetRef<SpriteSheet> spriteSheet_;
  AssetRef<FontAsset> fallback_;
  FontFace regular_, bold_;
  std::vector<AtlasPage> pages_;
  std::unordered_map<uint64_t, BakedGlyph> baked_;
};

}  // namespace engine
