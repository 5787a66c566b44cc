/*
 * Swaps a character between its posed model and its ragdoll. Collect pairs the bones of the two by
 * name and gathers the ragdoll's bodies; ActivateRagdoll uses both lists to stop the bodies and
 * copy the pose, and FreezeRagdoll uses the bodies alone. DeactivateRagdoll brings the posed model
 * back to where the ragdoll's main bone ended up. Until Collect has run both lists are empty, and
 * activation would swap the models without matching their bones.
 */
#include "samples/ragdoll/ragdoll_helper.h"

#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/physics/rigidbody.h"
#include "game/core/extensions.h"

#include <fmt/format.h>

ENGINE_REGISTER_COMPONENT(RagdollHelper);

using namespace engine;

void RagdollHelper::Visit(FieldVisitor& v) {
  Component::Visit(v);
  v.Field("staticModel", staticModel);
  v.Field("ragdollModel", ragdollModel);
  v.Field("ragdollMainBone", ragdollMainBone);
}

void RagdollHelper::OnFirstFrame() { Collect(); }

void RagdollHelper::Collect() {
  // Emptied first, so that collecting again does not double the entries.
  conformity.clear();
  ragdollRigidbody.clear();
  GameObject* posed = staticModel.Get();
  GameObject* ragdoll = ragdollModel.Get();
  if (!posed || !ragdoll) {
    Log::Error(fmt::format("RagdollHelper on '{}': {} is not set", gameObject().Path(), !posed ? "staticModel" : "ragdollModel"),
               this);
    return;
  }
  Transform& ragdollRoot = ragdoll->transform();
  Extensions::RecursiveIterateChildes(posed->transform(), [&](Transform& bone) {
    // A bone without a namesake in the ragdoll gets no pair and is passed over when the pose is
    // copied.
    if (Transform* match = Extensions::RecursiveFindChild(ragdollRoot, bone.gameObject().Name()))
      conformity.emplace_back(&bone, match);
  });
  // Bodies switched off inside the ragdoll stay out. The ragdoll as a whole is usually switched off
  // while the character stands, so only the objects below the model's root are asked.
  for (Rigidbody* rb : ragdoll->GetComponentsInChildren<Rigidbody>(true)) {
    bool active = true;
    // One inactive object anywhere between the body and the root is enough to leave the body out;
    // a body on the root itself is kept.
    for (Transform* t = &rb->transform(); t && t != &ragdollRoot; t = t->Parent())
      active = active && t->gameObject().ActiveSelf();
    if (active) ragdollRigidbody.emplace_back(rb);
  }
}

bool RagdollHelper::IsRagdollActive() const {
  GameObject* ragdoll = ragdollModel.Get();
  // This asks the ragdoll's own switch, whatever the state of its parents.
  return ragdoll && ragdoll->ActiveSelf();
}

void RagdollHelper::ActivateRagdoll() {
  GameObject* posed = staticModel.Get();
  GameObject* ragdoll = ragdollModel.Get();
  if (!posed || !ragdoll) return;
  posed->SetActive(false);
  ragdoll->SetActive(true);
  for (auto& rb : ragdollRigidbody) {
    if (!rb) continue;
    rb->SetVelocity(Vec3(0));
    // A body that went out of the world spinning would come back spinning.
    rb->SetAngularVelocity(Vec3(0));
  }
  // The root moves before the bones: moved afterwards, it would carry the bones already placed
  // along with it.
  ragdoll->transform().SetPosition(posed->transform().Position());
  for (auto& [from, to] : conformity) {
    if (!from || !to) continue;
    to->SetPosition(from->Position());
    to->SetRotation(from->Rotation());
  }
}

void RagdollHelper::DeactivateRagdoll() {
  GameObject* posed = staticModel.Get();
  GameObject* ragdoll = ragdollModel.Get();
  if (!posed || !ragdoll) return;
  ragdoll->SetActive(false);
  posed->SetActive(true);
  if (Transform* hips = ragdollMainBone.Get()) {
    const Vec3 at = hips->Position();
    Transform& t = posed->transform();
    // Only x and z follow the main bone, so the model keeps its height: a bone at (3, 0.4, 5) and
    // a model at height 0 give (3, 0, 5).
    t.SetPosition(Vec3(at.x, t.Position().y, at.z));
  }
}

void RagdollHelper::FreezeRagdoll(bool freeze) {
  // Kinematic bodies no longer answer to forces or gravity; passing false hands them back to the
  // simulation.
  for (auto& rb : ragdollRigidbody)
    if (rb) rb->SetIsKinematic(freeze);
}
