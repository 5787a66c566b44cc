/*
 * Flips the global mute state on Toggle and redraws its image from that state, which it asks of
 * the audio system each time instead of keeping a copy.
 */
#include "game/menus/mute_toggle.h"

#include "engine/audio/audio.h"
#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"

ENGINE_REGISTER_COMPONENT(MuteToggle).Method("Toggle", &MuteToggle::Toggle);

void MuteToggle::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("soundOnSprite", soundOnSprite);
  v.Field("soundOffSprite", soundOffSprite);
  v.Field("image", image);
}

void MuteToggle::OnFirstFrame() {
  if (!image) image = GetComponent<engine::UiImage>();
  Show();
}

void MuteToggle::Toggle() {
  engine::Audio::SetMuted(!engine::Audio::Muted());
  engine::Audio::Play("Button");  // heard only when the sound just came back
  Show();
}

void MuteToggle::Show() {
  engine::UiImage* i = image.Get();
  const auto& sprite = engine::Audio::Muted() ? soundOffSprite : soundOnSprite;
  // With no sprite for the current state the image keeps the one it has.
  if (i && sprite) i->SetSprite(sprite.Shared());
}
