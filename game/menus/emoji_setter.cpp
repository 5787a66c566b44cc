/*
 * Picks one sprite at random from the art settings on the first frame and puts it on the image of
 * the same object; without an image or art settings it does nothing.
 */
#include "game/menus/emoji_setter.h"

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/field_visitor.h"
#include "engine/core/type_registry.h"
#include "engine/ui/ui_image.h"
#include "game/core/extensions.h"
#include "game/core/game_manager.h"

ENGINE_REGISTER_COMPONENT(EmojiSetter);

void EmojiSetter::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("isPositive", isPositive);
}

void EmojiSetter::OnFirstFrame() {
  auto* image = GetComponent<engine::UiImage>();
  // Instance is asked only when the scene holds a GameManager.
  GameManager* game = engine::Scene::Active().FindFirst<GameManager>() ? GameManager::Instance() : nullptr;
  const ArtInstaller* art = game ? game->artInstaller.Get() : nullptr;
  if (!image || !art) return;
  const auto& list = isPositive ? art->PositiveEmoji : art->NegativeEmoji;
  // An empty list offers nothing to draw from, so the image keeps its sprite.
  if (list.empty()) {
    engine::Log::Warning(fmt::format("EmojiSetter: the art settings have no {} emoji", isPositive ? "positive" : "negative"),
                         this);
    return;
  }
  image->SetSprite(Extensions::GetRandomValue(list).Shared());
}
