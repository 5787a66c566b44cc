// Sprites: a picture for UI images and inline text, cut from a texture.
//   Sprite        a texture, the rect of pixels it uses, an optional nine-slice border.
//   SpriteSheet   a texture cut into sprites, by a grid or by listed rects (flags, icons, emoji).
// Content names a sprite three ways: a picture file ("Art/UI/coin.png", the whole texture), a Sprite
// asset ({"type": "Sprite", "texture": ..., "rect": [x, y, w, h]} or {"type": "Sprite", "sheet": ...,
// "index": 3}), and, in text, "<sprite=N>" from the sheet attached to the label's font.
#pragma once

#include "engine/render/texture.h"
#include "engine/serialize/asset.h"
#include "engine/ui/rect_transform.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class SpriteSheet;

class Sprite : public Asset {
 public:
  Sprite() = default;
  // The whole texture, or `rect` of it (pixels from the bottom-left corner).
  explicit Sprite(std::shared_ptr<Texture> texture);
  Sprite(std::shared_ptr<Texture> texture, const Rect& rect);

  // The one sprite that stands for a whole texture (shared, so every image of one picture agrees).
  static std::shared_ptr<Sprite> ForTexture(const std::shared_ptr<Texture>& texture);

  void Visit(FieldVisitor& v) override;  // texture, rect, border; or sheet + index
  void OnLoaded() override;

  Texture* GetTexture() const { return texture_.Get(); }
  const std::shared_ptr<Texture>& SharedTexture() const { return texture_.Shared(); }
  // Pixels of the texture that the sprite covers (bottom-left origin); the whole texture by default.
  Rect PixelRect() const;
  Vec2 PixelSize() const { return PixelRect().Size(); }  // SetNativeSize uses this
  // (u0, v0, u1, v1) of the rect in the texture.
  Vec4 UvRect() const;
  // Nine-slice border in pixels: left, bottom, right, top.
  Vec4 Border() const { return border_; }
  void SetBorder(Vec4 b) { border_ = b; }
  // True when this sprite only wraps a whole picture file (content refers to it by the file's path).
  bool WrapsTexture() const { return wraps_; }

 private:
  AssetRef<Texture> texture_;
  Rect rect_{0, 0, -1, -1};  // width < 0: the whole texture
  Vec4 border_{0};
  AssetRef<SpriteSheet> sheet_;  // content form: a sprite of a sheet by index
  int index_ = -1;
  bool wraps_ = false;
};

class SpriteSheet : public Asset {
 public:
  struct Entry {
    std::string name;
    Rect rect;  // pixels, bottom-left origin
    void Visit(FieldVisitor& v);
  };

  SpriteSheet() = default;
  // Cuts `texture` into columns x rows equal cells, numbered left to right from the top row down.
  static std::shared_ptr<SpriteSheet> FromGrid(std::shared_ptr<Texture> texture, int columns, int rows);
  static std::shared_ptr<SpriteSheet> FromRects(std::shared_ptr<Texture> texture, std::vector<Entry> entries);

  void Visit(FieldVisitor& v) override;  // texture, columns, rows, sprites (explicit rects win)
  void OnLoaded() override { Rebuild(); }

  int Count() const { return static_cast<int>(sprites_.size()); }
  // The sprite at `index`; null outside the sheet.
  const std::shared_ptr<Sprite>& Get(int index) const;
  // The index of the sprite named `name`, or -1.
  int IndexOf(std::string_view name) const;
  Texture* GetTexture() const { return texture_.Get(); }

 private:
  void Rebuild();
  AssetRef<Texture> texture_;
  int columns_ = 1, rows_ = 1;
  std::vector<Entry> entries_;
  std::vector<std::shared_ptr<Sprite>> sprites_;
};

// Sprite fields accept a picture file as well as a Sprite asset: the file becomes its whole-texture
// sprite, and writing one back gives the file's path again.
template <>
struct FieldDispatch<AssetRef<Sprite>> {
  static void Visit(FieldVisitor& v, std::string_view name, AssetRef<Sprite>& field);
};

}  // namespace engine
