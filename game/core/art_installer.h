// ArtInstaller: the art that is the same for every level: the sky gradient, the fonts of the
// languages (a language file names its font by index into LanguageFonts) and the emoji sprites.
// Edited as content (Settings/ArtInstaller.json).
#pragma once

#include "engine/core/math.h"
#include "engine/serialize/asset.h"
#include "engine/ui/font_asset.h"
#include "engine/ui/sprite.h"

#include <string_view>
#include <vector>

namespace engine {
class Scene;
}

class ArtInstaller : public engine::Asset {
 public:
  engine::Gradient GradientSky;                                    // the sky backdrop's colours
  std::vector<engine::AssetRef<engine::FontAsset>> LanguageFonts;  // by a language's font index
  std::vector<engine::AssetRef<engine::Sprite>> PositiveEmoji;
  std::vector<engine::AssetRef<engine::Sprite>> NegativeEmoji;

  static constexpr std::string_view kMainCameraTag = "MainCamera";

  void Visit(engine::FieldVisitor& v) override;

  // Gives the sky of the main camera (the object tagged "MainCamera") GradientSky. The content
  // tools' reaction to an edit; the game runs it once when its scene is built. Does nothing without a
  // main camera or without its gradient sky.
  void Apply(engine::Scene& scene) const;
};
