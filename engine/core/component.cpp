/*
 * Holds the per-component side of activation: the enabled flag, the hook bookkeeping and the links
 * to type information. A change of state is recorded here, then handed to the scene, which does
 * the activating and deactivating.
 */
#include "engine/core/component.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/type_registry.h"

#include <typeindex>
#include <typeinfo>
#include <unordered_map>

namespace engine {

Component::~Component() {
  // Normally the scene has deactivated us before deletion; this covers tools that delete directly.
  if (gameObject_ && gameObject_->scene_ && activeHooked_) {
    // OnDeactivate is not called here, because the derived part of the object is already gone.
    Scene* s = gameObject_->scene_;
    s->frame_.Remove(frameSlot_);
    s->afterFrame_.Remove(afterFrameSlot_);
    s->physics_.Remove(physicsSlot_);
    s->firstFrame_.Remove(firstFrameSlot_.index);
  }
}

Transform& Component::transform() const { return gameObject_->transform(); }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // Before the object is awake in a scene only the flag changes; GameObject reads it when it
  // activates its components.
  if (!gameObject_ || !gameObject_->awake_ || !gameObject_->scene_) return;
  Scene& s = *gameObject_->scene_;
  if (enabled && gameObject_->activeInHierarchy_ && created_ && !activeHooked_) s.ComponentActivated(*this);
  else if (!enabled && activeHooked_) s.ComponentDeactivated(*this);
}

bool Component::IsActiveAndEnabled() const { return enabled_ && gameObject_ && gameObject_->ActiveInHierarchy(); }

const std::string& Component::TypeName() const { return Types::NameOf(typeid(*this)); }

const TypeInfo* Component::Type() const {
  // A failed lookup leaves null, so an unregistered type is looked up again on each call.
  if (!typeInfo_) const_cast<Component*>(this)->typeInfo_ = Types::Find(typeid(*this));
  return typeInfo_;
}

std::string Component::DisplayName() const { return gameObject_ ? gameObject_->Path() : std::string(); }

void Component::OnFrame() { unusedHooks_ |= kNoFrame; }
void Component::OnAfterFrame() { unusedHooks_ |= kNoAfterFrame; }
void Component::OnPhysicsStep() { unusedHooks_ |= kNoPhysics; }

uint32_t Component::AssignClassIndex() const {
  // Keyed as dynamic_cast compares classes (by name), so a class seen through two copies of its type
  // information still gets one number.
  static std::unordered_map<std::type_index, uint32_t> indices;
  // The size is read before the insertion, so the first class gets 1 and the second 2; 0 stays
  // free to mean "not asked yet".
  auto it = indices.try_emplace(std::type_index(typeid(*this)), static_cast<uint32_t>(indices.size() + 1)).first;
  classIndex_ = it->second;
  return classIndex_;
}

}  // namespace engine
