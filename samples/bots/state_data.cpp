/*
 * Hands the shared state names and references to the visitor after the base component's fields;
 * State writes the two names as the machine enters and leaves nodes.
 */
#include "samples/bots/state_data.h"

#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/nav/nav_agent.h"
#include "samples/bots/bot_animator.h"

ENGINE_REGISTER_COMPONENT(StateData);

void StateData::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("CurrentState", CurrentState);
  v.Field("PrevState", PrevState);
  v.Field("Main", Main);
  v.Field("Agent", Agent);
  v.Field("Animator", Animator);
}
