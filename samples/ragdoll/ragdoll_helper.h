// RagdollHelper: swaps a character between its posed model and a physics ragdoll. The two models are
// separate objects with bones of the same names; the ragdoll's bones carry rigid bodies tied by
// joints. Going limp hands the posed model's pose to the ragdoll bone by bone; standing again shows
// the posed model where the ragdoll's hips came to rest, at the posed model's own height.
//
// Bones are matched once, before the first frame: each descendant of the posed model with the first
// ragdoll descendant of the same name. A posed bone with no namesake is left out, and the ragdoll
// bone it would have moved keeps its own pose.
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

#include <utility>
#include <vector>

namespace engine {
class Rigidbody;
}  // namespace engine

class RagdollHelper : public engine::Component {
 public:
  engine::Ref<engine::GameObject> staticModel;     // the posed model
  engine::Ref<engine::GameObject> ragdollModel;    // the model with rigid bodies on its bones
  engine::Ref<engine::Transform> ragdollMainBone;  // the ragdoll's hips
  // Found before the first frame, not stored: (posed bone, ragdoll bone of the same name).
  std::vector<std::pair<engine::Ref<engine::Transform>, engine::Ref<engine::Transform>>> conformity;
  std::vector<engine::Ref<engine::Rigidbody>> ragdollRigidbody;

  void Visit(engine::FieldVisitor& v) override;  // staticModel, ragdollModel, ragdollMainBone
  void OnFirstFrame() override;

  engine::GameObject* StaticModel() const { return staticModel.Get(); }
  engine::GameObject* RagdollModel() const { return ragdollModel.Get(); }

  // Matches the bones and collects the bodies (before the first frame; again after the models change).
  void Collect();
  void ActivateRagdoll();
  void DeactivateRagdoll();
  // Kinematic (true) or simulated (false), every collected body.
  void FreezeRagdoll(bool freeze);
  bool IsRagdollActive() const;
};
