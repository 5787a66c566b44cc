// MuteToggle: the sound button of the HUD. A tap turns every sound off or on again; the choice is
// stored and holds at the next start. Its image shows the speaker with or without waves.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/sprite.h"
#include "engine/ui/ui_image.h"

class MuteToggle : public engine::Component {
 public:
  engine::AssetRef<engine::Sprite> soundOnSprite, soundOffSprite;
  engine::Ref<engine::UiImage> image;  // the image on this object when unset

  void Visit(engine::FieldVisitor& v) override;  // soundOnSprite, soundOffSprite, image
  void OnFirstFrame() override;
  void Toggle();
  void Show();
};
