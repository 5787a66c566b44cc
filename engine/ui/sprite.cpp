/*
 * Turns textures into the rects of pixels that UI images and inline text draw, and resolves how
 * content names them. A sprite holds its texture and rect directly, or OnLoaded copies both from
 * one cell of its sheet, so the sheet must have built its cells by then. SpriteSheet builds them
 * in Rebuild, from listed rects or else a grid. The field dispatch at the end accepts a texture in
 * place of a sprite and goes through ForTexture, so users of one texture share a sprite while it
 * lives.
 */
#include "engine/ui/sprite.h"

#include "engine/core/log.h"
#include "engine/core/type_registry.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>

namespace engine {

ENGINE_REGISTER_ASSET(Sprite);
ENGINE_REGISTER_ASSET(SpriteSheet);

Sprite::Sprite(std::shared_ptr<Texture> texture) : texture_(std::move(texture)) {}
Sprite::Sprite(std::shared_ptr<Texture> texture, const Rect& rect) : texture_(std::move(texture)), rect_(rect) {}

std::shared_ptr<Sprite> Sprite::ForTexture(const std::shared_ptr<Texture>& texture) {
  if (!texture) return nullptr;
  // Keyed by address; an expired entry may share the address of a newer texture, so the live
  // sprite's own texture is compared too.
  static std::map<const Texture*, std::weak_ptr<Sprite>> cache;
  // Indexing adds an empty slot for a new address, and lock() on it gives null, so new and expired
  // entries both go on to make a sprite.
  auto& slot = cache[texture.get()];
  if (auto s = slot.lock(); s && s->SharedTexture() == texture) return s;
  auto s = std::make_shared<Sprite>(texture);
  s->wraps_ = true;
  slot = s;
  // Expired entries are swept only once the map passes 256. The new sprite survives because s
  // still owns it.
  if (cache.size() > 256) std::erase_if(cache, [](const auto& kv) { return kv.second.expired(); });
  return s;
}

void Sprite::Visit(FieldVisitor& v) {
  v.Field("texture", texture_);
  Vec4 r(rect_.x, rect_.y, rect_.width, rect_.height);
  v.Field("rect", r);
  if (v.IsLoading()) rect_ = Rect{r.x, r.y, r.z, r.w};
  v.Field("border", border_);
  v.Field("sheet", sheet_);
  v.Field("index", index_);
}

void Sprite::OnLoaded() {
  // A texture of its own wins over the sheet.
  if (sheet_ && !texture_) {
    const auto& s = sheet_->Get(index_);
    if (!s) {
      Log::Error(fmt::format("{}: sprite index {} is outside its sheet of {} sprites", AssetPath(), index_, sheet_->Count()));
      return;
    }
    texture_ = AssetRef<Texture>(s->SharedTexture());
    rect_ = s->PixelRect();
  }
  if (!texture_) Log::Error(fmt::format("{}: a sprite needs a texture or a sheet and an index", AssetPath()));
}

Rect Sprite::PixelRect() const {
  if (rect_.width >= 0) return rect_;
  Texture* t = texture_.Get();
  return t ? Rect{0, 0, float(t->Width()), float(t->Height())} : Rect{};
}

Vec4 Sprite::UvRect() const {
  Texture* t = texture_.Get();
  // A rect of (64, 32, 64, 32) in a 256 x 128 texture gives (0.25, 0.25, 0.5, 0.5). The size
  // checks also keep the divisions below from dividing by zero.
  if (!t || t->Width() <= 0 || t->Height() <= 0 || rect_.width < 0) return {0, 0, 1, 1};
  float w = float(t->Width()), h = float(t->Height());
  return {rect_.x / w, rect_.y / h, (rect_.x + rect_.width) / w, (rect_.y + rect_.height) / h};
}

// ---- SpriteSheet -----------------------------------------------------------------------------------

void SpriteSheet::Entry::Visit(FieldVisitor& v) {
  v.Field("name", name);
  Vec4 r(rect.x, rect.y, rect.width, rect.height);
  v.Field("rect", r);
  if (v.IsLoading()) rect = Rect{r.x, r.y, r.z, r.w};
}

std::shared_ptr<SpriteSheet> SpriteSheet::FromGrid(std::shared_ptr<Texture> texture, int columns, int rows) {
  auto s = std::make_shared<SpriteSheet>();
  s->texture_ = AssetRef<Texture>(std::move(texture));
  s->columns_ = columns;
  s->rows_ = rows;
  s->Rebuild();
  return s;
}

std::shared_ptr<SpriteSheet> SpriteSheet::FromRects(std::shared_ptr<Texture> texture, std::vector<Entry> entries) {
  auto s = std::make_shared<SpriteSheet>();
  s->texture_ = AssetRef<Texture>(std::move(texture));
  s->entries_ = std::move(entries);
  s->Rebuild();
  return s;
}

void SpriteSheet::Visit(FieldVisitor& v) {
  v.Field("texture", texture_);
  v.Field("columns", columns_);
  v.Field("rows", rows_);
  v.Field("sprites", entries_);
}

void SpriteSheet::Rebuild() {
  // Cleared first, so a sheet that fails a check below is left empty and Get returns null for
  // every index.
  sprites_.clear();
  if (!texture_) {
    Log::Error(fmt::format("{}: a sprite sheet needs a texture", AssetPath()));
    return;
  }
  auto tex = texture_.Shared();
  if (!entries_.empty()) {
    // Sprite i comes from entry i, which IndexOf relies on.
    for (const Entry& e : entries_) sprites_.push_back(std::make_shared<Sprite>(tex, e.rect));
    return;
  }
  if (columns_ < 1 || rows_ < 1) {
    Log::Error(
        fmt::format("{}: a sprite sheet grid needs at least one column and one row (got {} x {})", AssetPath(), columns_, rows_));
    return;
  }
  float cw = float(tex->Width()) / float(columns_), ch = float(tex->Height()) / float(rows_);
  // The index is row * columns + col. In a 256 x 256 texture cut 4 x 4, index 5 is row 1, column
  // 1: the rect (64, 128, 64, 64).
  for (int row = 0; row < rows_; ++row)
    for (int col = 0; col < columns_; ++col) {
      // Rows are counted from the top of the picture, pixels from its bottom.
      float y = float(tex->Height()) - float(row + 1) * ch;
      sprites_.push_back(std::make_shared<Sprite>(tex, Rect{float(col) * cw, y, cw, ch}));
    }
}

const std::shared_ptr<Sprite>& SpriteSheet::Get(int index) const {
  // Get returns a reference, so the null result needs an object that outlives the call. A
  // reference to a real sprite points into sprites_ and does not survive Rebuild.
  static const std::shared_ptr<Sprite> none;
  if (index < 0 || index >= Count()) return none;
  return sprites_[static_cast<size_t>(index)];
}

int SpriteSheet::IndexOf(std::string_view name) const {
  // The first of several equal names wins; a sheet cut by grid has no entries, so the result is
  // -1.
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].name == name) return static_cast<int>(i);
  return -1;
}

// ---- Sprite fields -------------------------------------------------------------------------------

void FieldDispatch<AssetRef<Sprite>>::Visit(FieldVisitor& v, std::string_view name, AssetRef<Sprite>& field) {
  static const AssetType spriteOrTexture{
      "Sprite", [](const Asset* a) { return dynamic_cast<const Sprite*>(a) || dynamic_cast<const Texture*>(a); }};
  std::shared_ptr<Asset> a;
  if (Sprite* s = field.Get()) {
    // A whole-texture sprite is presented as its texture, so the visitor sees the picture and not
    // the sprite made for it.
    if (s->WrapsTexture()) a = s->SharedTexture();
    else a = field.Shared();
  }
  std::shared_ptr<Asset> before = a;
  v.AssetReference(name, a, spriteOrTexture);
  // An unchanged reference keeps the sprite already in the field; a changed one that is neither
  // type, or null, clears it.
  if (!v.IsLoading() || a == before) return;
  if (auto sprite = std::dynamic_pointer_cast<Sprite>(a)) field = AssetRef<Sprite>(sprite);
  else if (auto tex = std::dynamic_pointer_cast<Texture>(a)) field = AssetRef<Sprite>(Sprite::ForTexture(tex));
  else field = AssetRef<Sprite>();
}

}  // namespace engine
