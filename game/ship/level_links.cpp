/*
 * Passes the base component's fields and then three references to the field visitor under fixed
 * names, which data holding this component must match.
 */
#include "game/ship/level_links.h"

#include "engine/core/game_object.h"
#include "engine/core/field_visitor.h"
#include "engine/core/type_registry.h"
#include "game/cargo/cargo_container.h"
#include "game/ship/player_move_controller.h"

ENGINE_REGISTER_COMPONENT(LevelLinks);

void LevelLinks::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("playerMoveController", playerMoveController);
  v.Field("player", player);
  v.Field("cargoContainer", cargoContainer);
}
