// Component: the unit of behaviour. The engine calls its hooks; the order is in docs/design.md ("Frame order").
//   OnCreate        once, when its object is first active (after the whole scene or copy is built)
//   OnActivate      each time it becomes active and enabled;  OnDeactivate when it stops being so
//   OnFirstFrame    once, before its first OnFrame
//   OnFrame / OnAfterFrame / OnPhysicsStep   every frame / after the frame's updates / every 0.02 s step
//   OnTriggerEnter / Stay / Leave            trigger volumes of its object (physics)
//   OnDestroy       when destroyed, only if OnCreate ran
//   OnEdited        once when a scene is built: the game's editor-time reactions
// Do not call Component::OnFrame, OnAfterFrame or OnPhysicsStep from an override: the base versions
// tell the scene that the hook is not used, and the component leaves that dispatch list.
#pragma once

#include "engine/core/object.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class GameObject;
class Transform;
struct TypeInfo;

// Runs one hook for every live, started component of one concrete type (see type_registry.h).
using HookBatchFn = void (*)(std::vector<class Component*>& items);
// Where a component sits in a scene's dispatch list of one hook.
struct HookSlot {
  int32_t index = -1;
  int32_t batch = -1;
};
class Collider;
class FieldVisitor;
class Scene;

class Component : public Object {
 public:
  Component() = default;
  Component(const Component&) = delete;  // copies are made by Instantiate, through the field list
  Component& operator=(const Component&) = delete;
  ~Component() override;

  GameObject& gameObject() const { return *gameObject_; }
  Transform& transform() const;
  bool HasGameObject() const { return gameObject_ != nullptr; }

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool IsActiveAndEnabled() const;

  // The registered type name ("" for an unregistered type).
  const std::string& TypeName() const;
  std::string DisplayName() const override;

  // Lists the component's fields (see field_visitor.h). Call the base's Visit first.
  virtual void Visit(FieldVisitor& v) {}

  // Lookups on the same object (include game_object.h where you call them).
  template <class T, class G = GameObject>
  T* GetComponent() const {
    return gameObject_ ? static_cast<const G*>(gameObject_)->template GetComponent<T>() : nullptr;
  }

  virtual void OnCreate() {}
  virtual void OnActivate() {}
  virtual void OnDeactivate() {}
  virtual void OnFirstFrame() {}
  virtual void OnFrame();
  virtual void OnAfterFrame();
  virtual void OnPhysicsStep();
  virtual void OnTriggerEnter(Collider& other) {}
  virtual void OnTriggerStay(Collider& other) {}
  virtual void OnTriggerLeave(Collider& other) {}
  virtual void OnDestroy() {}
  virtual void OnEdited() {}

  bool Created() const { return created_; }
  const TypeInfo* Type() const;  // the registry entry of the concrete type, or null
  // A small number of the concrete class, the same for every object of it (1, 2, ... in the order
  // the classes are first asked about; main thread). What GameObject's component casts look up.
  uint32_t ClassIndex() const { return classIndex_ ? classIndex_ : AssignClassIndex(); }
  bool Started() const { return started_; }

 private:
  friend class GameObject;
  friend class Scene;
  friend class Types;
  enum HookBits : uint8_t { kNoFrame = 1, kNoAfterFrame = 2, kNoPhysics = 4 };

  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;       // OnCreate ran
  bool started_ = false;       // OnFirstFrame ran
  bool activeHooked_ = false;  // OnActivate ran without a matching OnDeactivate
  bool destroying_ = false;
  uint8_t unusedHooks_ = 0;
  HookSlot frameSlot_, afterFrameSlot_, physicsSlot_, firstFrameSlot_;
  const TypeInfo* typeInfo_ = nullptr;  // looked up at first activation
  mutable uint32_t classIndex_ = 0;     // 0 until first asked for
  uint32_t AssignClassIndex() const;
};

}  // namespace engine
