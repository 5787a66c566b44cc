/*
 * Calls Init on each listed spawner, skipping empty references; a spawner listed twice makes its
 * sharks twice.
 */
#include "game/hazards/hazard_showcase.h"

#include "engine/core/field_visitor.h"
#include "engine/core/type_registry.h"
#include "game/hazards/shark_spawner.h"

ENGINE_REGISTER_COMPONENT(HazardShowcase);

void HazardShowcase::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("spawners", spawners);
}

void HazardShowcase::OnFirstFrame() {
  for (auto& s : spawners)
    if (s) s->Init();
}
