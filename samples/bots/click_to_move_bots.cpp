#include "samples/bots/click_to_move_bots.h"

#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/fsm/state_machine.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "samples/bots/bots_state_data.h"
#include "samples/bots/move_to_position_state.h"

#include <cmath>

ENGINE_REGISTER_COMPONENT(ClickToMoveBots);

void ClickToMoveBots::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("bots", bots);
  v.Field("marker", marker);
  v.Field("spacing", spacing);
}

void ClickToMoveBots::OnFrame() {
  if (!engine::Input::PointerDown()) return;
  engine::Camera* cam = engine::Camera::Main();
  if (!cam) return;
  engine::RaycastHit hit;
  if (engine::Physics::Raycast(cam->ScreenPointToRay(engine::Input::PointerPosition()), hit, 500)) SendTo(hit.point);
}

engine::Vec2 ClickToMoveBots::Slot(int index) const {
  // The first bot takes the point itself, the next six a ring round it, then twelve a wider ring...
  // Bots sent to one spot would jostle there for ever, each kept off it by the others, and never
  // finish their walk.
  if (index == 0) return {0, 0};
  int ring = 1, first = 1;
  while (index >= first + 6 * ring) first += 6 * ring++;
  const float angle = 6.2831853f * static_cast<float>(index - first) / static_cast<float>(6 * ring);
  return {std::cos(angle) * spacing * ring, std::sin(angle) * spacing * ring};
}

void ClickToMoveBots::SendTo(const engine::Vec3& point) {
  if (marker) marker->SetPosition(point);
  int slot = 0;
  for (auto& bot : bots) {
    if (!bot) continue;
    auto* data = bot->GetComponent<BotsStateData>();
    auto* state = bot->GetComponent<MoveToPositionState>();
    auto* machine = bot->GetComponent<engine::StateMachine>();
    if (!data || !state || !machine) continue;
    // The goal keeps the bot's own height: the walkable mesh lies a little off the ground's face,
    // and the state ends on a tenth of a unit.
    const engine::Vec2 spot = Slot(slot++);
    data->PositionToMove = engine::Vec3(point.x + spot.x, data->BotPosition().y, point.z + spot.y);
    if (state->IsCurrent()) data->SetDestination(data->PositionToMove);
    else if (!machine->TryChangeState(TypeNameOf<MoveToPositionState>()))
      engine::Log::Warning(
          "ClickToMoveBots: " + bot->Name() + " cannot go from " + machine->CurrentStateName() + " to MoveToPositionState", this);
  }
}
