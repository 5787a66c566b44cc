#include "engine/render/gradient_sky_camera.h"

#include "engine/core/field_visitor.h"
#include "engine/core/type_registry.h"
#include "engine/render/texture.h"

namespace engine {

namespace {
// A calm day: pale haze at the horizon (bottom of a phone screen looking down at the sea) up to a
// clear blue.
Gradient DefaultSky() {
  Gradient g;
  g.colorKeys = {{Color(0.83f, 0.93f, 0.98f), 0.f}, {Color(0.47f, 0.74f, 0.93f), 0.55f}, {Color(0.25f, 0.52f, 0.86f), 1.f}};
  g.alphaKeys = {{1.f, 0.f}, {1.f, 1.f}};
  return g;
}
constexpr int kSkyHeight = 256;
}  // namespace

GradientSkyCamera::GradientSkyCamera() : gradient(DefaultSky()), cachedGradient(DefaultSky()) {}

void GradientSkyCamera::Visit(FieldVisitor& v) {
  v.Field("gradient", gradient);
  v.Field("cachedGradient", cachedGradient);
}

const Texture& GradientSkyCamera::SkyTexture() {
  if (!sky_) sky_ = std::make_shared<Texture>(1, kSkyHeight);
  if (!everBaked_ || !(baked_ == gradient)) {
    Image& img = sky_->MutableImage();
    for (int y = 0; y < kSkyHeight; ++y) {
      Color c = gradient.Evaluate((static_cast<float>(y) + 0.5f) / kSkyHeight);
      c.a = 1;  // the sky is the back of the frame: nothing shows through it
      img.SetPixel(0, y, c);
    }
    sky_->Apply();
    baked_ = gradient;
    everBaked_ = true;
  }
  return *sky_;
}

ENGINE_REGISTER_COMPONENT(GradientSkyCamera);

}  // namespace engine
