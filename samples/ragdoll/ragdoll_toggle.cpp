/*
 * Polls the key each frame and flips the ragdoll, asking the helper for its present state rather
 * than keeping a flag that could drift from it.
 */
#include "samples/ragdoll/ragdoll_toggle.h"

#include "engine/core/field_visitor.h"
#include "engine/core/type_registry.h"
#include "engine/input/input.h"
#include "samples/ragdoll/ragdoll_helper.h"

ENGINE_REGISTER_COMPONENT(RagdollToggle);

void RagdollToggle::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("ragdoll", ragdoll);
  v.Field("key", key);
  v.Field("falls", falls);
}

void RagdollToggle::OnFrame() {
  if (engine::Input::KeyDown(key)) Toggle();
}

void RagdollToggle::Toggle() {
  RagdollHelper* r = ragdoll.Get();
  if (!r) return;
  if (r->IsRagdollActive()) {
    r->DeactivateRagdoll();
  } else {
    r->ActivateRagdoll();
    // Standing up adds nothing: limp, upright, limp raises the count by two.
    ++falls;
  }
}
