/*
 * Loads TrueType faces through stb_truetype, measures their glyphs in ems and bakes glyph images
 * into atlas textures. FontFace::Init parses the bytes and must succeed before metrics or bitmaps
 * are asked for; Glyph then fills its metric caches on first use. FontAsset::Bake looks in baked_
 * first, and on a miss rasterizes the glyph, thickens it if bold has no face of its own, finds
 * room with Place and uploads the pixels. Loading a face clears baked_, because its keys do not
 * say which face an image came from.
 */
#include "engine/ui/font_asset.h"

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/render/texture.h"
#include "engine/serialize/content_error.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

// Our own private copy: static linkage keeps it apart from any other library's stb_truetype.
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <stb/stb_truetype.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace engine {

ENGINE_REGISTER_ASSET(FontAsset);

namespace {

bool ReadBytes(const std::filesystem::path& file, std::vector<uint8_t>& out, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = fmt::format("cannot open {}", file.string());
    return false;
  }
  // In one read of the file's size: byte by byte through the stream was a fifth of a level's start.
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  // tellg gives -1 on failure, which must be caught before it is turned into a huge size.
  if (size < 0 || !in) {
    error = fmt::format("cannot read {}", file.string());
    return false;
  }
  out.resize(static_cast<size_t>(size));
  // An empty file passes here with no bytes; FontFace::Init then turns it down.
  if (size > 0 && !in.read(reinterpret_cast<char*>(out.data()), size)) {
    error = fmt::format("cannot read {}", file.string());
    return false;
  }
  return true;
}

// The pointer was stored by Init as a stbtt_fontinfo, so the cast only restores its type.
const stbtt_fontinfo* Info(const std::shared_ptr<void>& p) { return static_cast<const stbtt_fontinfo*>(p.get()); }

// The initializer runs at static initialization, which registers the loader without anyone calling
// it.
[[maybe_unused]] const bool kTtfLoader = [] {
  Assets::RegisterLoader(".ttf", [](const std::filesystem::path& file, std::string& error) -> std::shared_ptr<Asset> {
    auto font = std::make_shared<FontAsset>();
    if (!font->LoadFace(file, error)) return nullptr;
    return font;
  });
  return true;
}();

}  // namespace

// ---- FontFace --------------------------------------------------------------------------------------

bool FontFace::Init(std::vector<uint8_t> bytes, std::string& error) {
  // Stays false until the last step, so a failed Init leaves the face invalid even if it held a
  // good font before.
  valid_ = false;
  // stb_truetype keeps a pointer into these bytes instead of copying them, so bytes_ must stay
  // unchanged for as long as info_ is used.
  bytes_ = std::move(bytes);
  auto info = std::make_shared<stbtt_fontinfo>();
  // Data under 12 bytes is too short for the font header and is rejected without being read.
  int offset = bytes_.size() >= 12 ? stbtt_GetFontOffsetForIndex(bytes_.data(), 0) : -1;
  if (offset < 0 || !stbtt_InitFont(info.get(), bytes_.data(), offset)) {
    error = "not a TrueType font";
    return false;
  }
  info_ = info;
  // One over the font's units per em: in a face of 2048 units, an advance of 1024 becomes 0.5 em.
  emScale_ = stbtt_ScaleForMappingEmToPixels(info.get(), 1.f);
  int a, d, g;
  stbtt_GetFontVMetrics(info.get(), &a, &d, &g);
  ascent_ = float(a) * emScale_;
  descent_ = float(d) * emScale_;
  lineGap_ = float(g) * emScale_;
  // Sized to kDirect up front, since Glyph indexes it directly; refilling it also drops the
  // metrics of an earlier font.
  direct_.assign(kDirect, GlyphMetrics{});
  other_.clear();
  valid_ = true;
  return true;
}

bool FontFace::HasGlyph(uint32_t codepoint) const {
  // Index 0 is the missing glyph, so a character that maps to it counts as absent.
  return valid_ && stbtt_FindGlyphIndex(Info(info_), static_cast<int>(codepoint)) != 0;
}

// Fills the cache entry on first use. The returned reference outlives later calls, as the flat
// table is not resized and an unordered_map keeps its elements in place, but it ends with the next
// Init.
const GlyphMetrics& FontFace::Glyph(uint32_t codepoint) const {
  static const GlyphMetrics none{0, 0, 0, 0, 0, 0, true};
  if (!valid_) return none;
  GlyphMetrics* m;
  if (codepoint < kDirect) {
    m = &direct_[codepoint];
  } else {
    m = &other_[codepoint];
  }
  if (m->loaded) return *m;
  const stbtt_fontinfo* info = Info(info_);
  m->glyph = stbtt_FindGlyphIndex(info, static_cast<int>(codepoint));
  int adv, lsb;
  stbtt_GetGlyphHMetrics(info, m->glyph, &adv, &lsb);
  m->advance = float(adv) * emScale_;
  int x0, y0, x1, y1;
  // Fails for a glyph without an outline, such as a space; its box stays zero and only the advance
  // counts.
  if (stbtt_GetGlyphBox(info, m->glyph, &x0, &y0, &x1, &y1)) {
    m->x0 = float(x0) * emScale_;
    m->y0 = float(y0) * emScale_;
    m->x1 = float(x1) * emScale_;
    m->y1 = float(y1) * emScale_;
  }
  m->loaded = true;
  return *m;
}

void FontFace::Rasterize(int glyph, float pixelSize, std::vector<uint8_t>& out, int& width, int& height, int& left,
                         int& top) const {
  // The face must be valid here: info_ is used unchecked, and Bake tests Valid() before it calls.
  const stbtt_fontinfo* info = Info(info_);
  // Pixels per font unit: 2048 units per em at 32 pixels gives 1/64.
  float scale = emScale_ * pixelSize;
  int x0, y0, x1, y1;
  stbtt_GetGlyphBitmapBox(info, glyph, scale, scale, &x0, &y0, &x1, &y1);
  width = std::max(0, x1 - x0);
  height = std::max(0, y1 - y0);
  left = x0;
  top = -y0;  // stb measures y downwards
  out.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  if (width > 0 && height > 0) stbtt_MakeGlyphBitmap(info, out.data(), width, height, width, scale, scale, glyph);
}

// ---- FontAsset -------------------------------------------------------------------------------------

void FontAsset::Visit(FieldVisitor& v) {
  v.Field("file", file_);
  v.Field("boldFile", boldFile_);
  v.Field("spriteSheet", spriteSheet_);
}

// Failures are logged, not returned. The faces load independently, so without a usable bold face
// the regular one still serves bold text.
void FontAsset::OnLoaded() {
  std::string error;
  if (file_.empty()) {
    Log::Error(fmt::format("{}: a font needs a \"file\" (a .ttf in the content folder)", AssetPath()));
  } else if (!LoadFace(Application::ContentDir() / file_, error)) {
    Log::Error(fmt::format("{}: file {}: {}", AssetPath(), file_, error));
  }
  if (!boldFile_.empty() && !LoadBoldFace(Application::ContentDir() / boldFile_, error))
    Log::Error(fmt::format("{}: boldFile {}: {}", AssetPath(), boldFile_, error));
}

bool FontAsset::LoadFace(const std::filesystem::path& file, std::string& error) {
  std::vector<uint8_t> bytes;
  if (!ReadBytes(file, bytes, error)) return false;
  // Images of the old face would otherwise be found under the same keys. This also ends the
  // references Bake has returned. A failed read returns before this and leaves the old face in
  // use.
  baked_.clear();
  return regular_.Init(std::move(bytes), error);
}

bool FontAsset::LoadBoldFace(const std::filesystem::path& file, std::string& error) {
  std::vector<uint8_t> bytes;
  if (!ReadBytes(file, bytes, error)) return false;
  baked_.clear();
  return bold_.Init(std::move(bytes), error);
}

namespace {
// A content folder without the font simply has no default; one whose font file is there but broken
// says so, once a file and content folder, naming the file, before it falls back.
std::shared_ptr<FontAsset> LoadDefaultFace(const char* path, const char* fallingBackTo) {
  std::vector<ContentError> errors;
  auto f = Assets::Load<FontAsset>(path, &errors);
  if (f && f->Valid()) return f;
  // With an error code, exists reports a file system failure as false instead of throwing.
  std::error_code ec;
  if (!std::filesystem::exists(Application::ContentDir() / path, ec)) return nullptr;
  static std::vector<std::string> reported;
  // The full path is the key, so the same broken name in another content folder is reported again.
  std::string key = (Application::ContentDir() / path).string();
  if (std::find(reported.begin(), reported.end(), key) != reported.end()) return nullptr;
  reported.push_back(key);
  std::string why;
  for (const ContentError& e : errors) why += (why.empty() ? "" : "; ") + e.ToString();
  // Covers a font that loaded without errors yet has no valid face.
  if (why.empty()) why = std::string(path) + ": no usable font in it";
  Log::Error(fmt::format("the default font {} is broken ({}); {}", path, why, fallingBackTo));
  return nullptr;
}
}  // namespace

std::shared_ptr<FontAsset> FontAsset::Default() {
  if (auto f = LoadDefaultFace("Fonts/DejaVuSans.json", "using Fonts/DejaVuSans.ttf instead")) return f;
  return LoadDefaultFace("Fonts/DejaVuSans.ttf", "text is not drawn");
}

const GlyphMetrics& FontAsset::Glyph(uint32_t codepoint, bool bold) const {
  if (bold && bold_.Valid()) {
    const GlyphMetrics& m = bold_.Glyph(codepoint);
    // The regular face steps in only if it has the character and the bold one does not; when both
    // lack it, the bold face's missing box is returned.
    if (m.glyph != 0 || !regular_.HasGlyph(codepoint)) return m;
  }
  return regular_.Glyph(codepoint);
}

Texture* FontAsset::Page(int index) const {
  if (index < 0 || index >= PageCount()) return nullptr;
  return pages_[static_cast<size_t>(index)].texture.get();
}

// Packs boxes left to right on shelves, each as tall as its tallest box. Only the newest page is
// tried. Sizes include the padding Bake adds.
bool FontAsset::Place(int w, int h, int& page, int& x, int& y) {
  if (w > kPageSize || h > kPageSize) return false;
  auto fits = [&](AtlasPage& p) {
    // For example, a box 26 wide at shelfX 490 would end at 516, past 512, so it starts a new
    // shelf below the current one.
    if (p.shelfX + w > kPageSize) {  // next shelf
      p.shelfY += p.shelfHeight;
      p.shelfX = 0;
      p.shelfHeight = 0;
    }
    if (p.shelfY + h > kPageSize) return false;
    x = p.shelfX;
    y = p.shelfY;
    p.shelfX += w;
    p.shelfHeight = std::max(p.shelfHeight, h);
    return true;
  };
  // Pages are never rearranged: uvs handed out stay valid, so a frame's quads never go stale.
  if (!pages_.empty() && fits(pages_.back())) {
    page = PageCount() - 1;
    return true;
  }
  // Transparent white, so that filtering at a glyph's edge blends towards white, not black.
  std::vector<uint8_t> clear(static_cast<size_t>(kPageSize) * kPageSize * 4, 255);
  for (size_t i = 3; i < clear.size(); i += 4) clear[i] = 0;
  AtlasPage p;
  p.texture = Texture::Create(kPageSize, kPageSize, clear.data(), TextureFilter::Linear);
  pages_.push_back(std::move(p));
  page = PageCount() - 1;
  // Cannot fail: the page is empty and both sizes were checked against kPageSize above.
  return fits(pages_.back());
}

const BakedGlyph& FontAsset::Bake(uint32_t codepoint, bool bold, int pixelSize) {
  static const BakedGlyph empty;
  if (!Valid()) return empty;
  // Also keeps the size inside its bits of the key: 256 << 2 is 1024, well below the codepoint's
  // lowest bit at 1 << 12.
  pixelSize = std::clamp(pixelSize, 1, 256);
  bool boldFace = bold && bold_.Valid();
  bool faux = bold && !boldFace;
  // Codepoint from bit 12, size from bit 2, style in the low two bits. Character 65 at 32 pixels
  // with thickening gives 266240 + 128 + 2 = 266370.
  uint64_t key = (uint64_t(codepoint) << 12) | (uint64_t(pixelSize) << 2) | (boldFace ? 1u : 0u) | (faux ? 2u : 0u);
  if (auto it = baked_.find(key); it != baked_.end()) return it->second;

  const FontFace& face = boldFace ? bold_ : regular_;
  const GlyphMetrics& m = face.Glyph(codepoint);
  std::vector<uint8_t> coverage;
  int w, h, left, top;
  face.Rasterize(m.glyph, float(pixelSize), coverage, w, h, left, top);
  BakedGlyph g;
  // A glyph without pixels skips all this but is still cached, with page -1, so it is not
  // rasterized again.
  if (w > 0 && h > 0) {
    // The growth is 0.04 em rounded, but at least one pixel: 2 at 50 pixels, and 1 at 10 pixels,
    // where 0.4 would round to nothing.
    if (faux) {
      // Thicken by a horizontal max filter: cheap, and the advance grows by the same share.
      int grow = std::max(1, int(std::lround(FauxBoldAdvance() * float(pixelSize))));
      std::vector<uint8_t> wide(static_cast<size_t>((w + grow) * h), 0);
      for (int row = 0; row < h; ++row)
        for (int col = 0; col < w + grow; ++col) {
          uint8_t best = 0;
          // Each output column takes the strongest of the source columns from col - grow to col,
          // so strokes widen to the right. With w 3 and grow 1, output column 3 reads source
          // column 2 alone.
          for (int k = std::max(0, col - grow); k <= std::min(w - 1, col); ++k)
            best = std::max(best, coverage[static_cast<size_t>(row * w + k)]);
          wide[static_cast<size_t>(row * (w + grow) + col)] = best;
        }
      coverage.swap(wide);
      w += grow;
    }
    constexpr int kPad = 1;  // keeps bilinear sampling from bleeding between neighbours
    int page, px, py;
    if (Place(w + 2 * kPad, h + 2 * kPad, page, px, py)) {
      // White with coverage in alpha, rows bottom first as textures keep them.
      std::vector<uint8_t> rgba(static_cast<size_t>(w * h * 4));
      for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) {
          // Flips the rows, as stb writes the top one first: with h 3, row 0 lands in row 2.
          size_t dst = (static_cast<size_t>(h - 1 - row) * w + col) * 4;
          rgba[dst] = rgba[dst + 1] = rgba[dst + 2] = 255;
          rgba[dst + 3] = coverage[static_cast<size_t>(row * w + col)];
        }
      Texture& tex = *pages_[static_cast<size_t>(page)].texture;
      // Steps inside the padding, whose transparent border is left as the page was created.
      int tx = px + kPad, ty = py + kPad;
      tex.SetPixels(tx, ty, w, h, rgba.data());
      float inv = 1.f / float(kPageSize);
      g.page = page;
      // Covers the glyph without its padding: at px 0 and w 20, u runs from 1/512 to 21/512.
      g.uv = Vec4(float(tx) * inv, float(ty) * inv, float(tx + w) * inv, float(ty + h) * inv);
      g.x0 = float(left);
      g.x1 = float(left + w);
      g.y1 = float(top);
      // Negative when the glyph reaches below the baseline: top 20 and h 25 give -5.
      g.y0 = float(top - h);
    }
  }
  // Stored even when Place found no room, leaving page at -1. The reference survives later bakes,
  // until a face is loaded and baked_ is cleared.
  return baked_.emplace(key, g).first->second;
}

}  // namespace engine
