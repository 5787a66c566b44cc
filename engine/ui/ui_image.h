// UiImage (content type "Image"): a sprite (or plain colour) drawn in its rect.
//   Simple  the sprite stretched over the rect (or fitted, with preserveAspect).
//   Sliced  nine-slice: the sprite's border stays its size, the middle stretches.
//   Filled  only a share of the picture is drawn: `fillAmount` (0-1) of it, growing from
//           `fillOrigin` horizontally, vertically or around the centre (Radial360). Gauges, timers.
// Fill origins: Horizontal 0 left, 1 right; Vertical 0 bottom, 1 top; Radial360 0 bottom, 1 right,
// 2 top, 3 left, sweeping clockwise unless `fillClockwise` is off.
#pragma once

#include "engine/render/ui_batch.h"
#include "engine/ui/graphic.h"
#include "engine/ui/sprite.h"

#include <memory>
#include <vector>

namespace engine {

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

class UiImage : public Graphic {
 public:
  void Visit(FieldVisitor& v) override;  // color, raycastTarget, sprite, type, preserveAspect,
                                         // fillMethod, fillOrigin, fillAmount, fillClockwise

  Sprite* GetSprite() const { return sprite_.Get(); }
  const AssetRef<Sprite>& SpriteRef() const { return sprite_; }
  void SetSprite(std::shared_ptr<Sprite> sprite) { sprite_ = AssetRef<Sprite>(std::move(sprite)); }
  ImageType Type() const { return type_; }
  void SetType(ImageType t) { type_ = t; }
  bool PreserveAspect() const { return preserveAspect_; }
  void SetPreserveAspect(bool p) { preserveAspect_ = p; }

  FillMethod GetFillMethod() const { return fillMethod_; }
  void SetFillMethod(FillMethod m) { fillMethod_ = m; }
  int FillOrigin() const { return fillOrigin_; }
  void SetFillOrigin(int origin) { fillOrigin_ = origin; }
  float FillAmount() const { return fillAmount_; }
  void SetFillAmount(float amount);  // clamped to 0-1
  bool FillClockwise() const { return fillClockwise_; }
  void SetFillClockwise(bool cw) { fillClockwise_ = cw; }

  // Sizes the rect to the sprite's pixels (in canvas units); nothing without a sprite.
  void SetNativeSize();

  void Populate(UiBatch& batch, const UiDrawContext& context) override;

  // The filled shape in the rect's local space: a polygon fan (triangles as index triples) with uvs
  // taken linearly from `uvRect` (u0, v0, u1, v1). Empty for an amount of 0.
  struct Geometry {
    std::vector<Vec2> positions;
    std::vector<Vec2> uvs;
    std::vector<uint16_t> indices;
    float Area() const;  // of the triangles, local units squared
  };
  static void BuildFill(const Rect& rect, const Vec4& uvRect, FillMethod method, int origin, float amount, bool clockwise,
                        Geometry& out);

 private:
  void EmitGeometry(UiBatch& batch, const Geometry& g, const Affine2& m, const Color& c, const Texture* tex) const;

  AssetRef<Sprite> sprite_;
  ImageType type_ = ImageType::Simple;
  bool preserveAspect_ = false;
  FillMethod fillMethod_ = FillMethod::Horizontal;
  int fillOrigin_ = 0;
  float fillAmount_ = 1;
  bool fillClockwise_ = true;
};

}  // namespace engine
