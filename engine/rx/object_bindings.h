// Work bound to a GameObject's life: ended when the object becomes inactive (Until::Inactive, which
// includes being destroyed) or when it is destroyed (Until::Destroyed). The scene tells us through its
// deactivate listener and a SceneSystem's destroy hook; both are installed on a scene the first time
// something binds to one of its objects.
#pragma once

#include "engine/rx/disposable.h"

namespace engine {

class GameObject;

class ObjectBindings {
 public:
  enum class Until : uint8_t { Inactive, Destroyed };

  // Binds `work` to `object`; when the object goes, `work` ends with `reason`. An object outside a
  // scene never reports, so binding to one does nothing (callers check its state themselves).
  static void Bind(const GameObject& object, Disposable work, Until until, EndReason reason);

  // Called by the scene hooks (and tests that fake them).
  static void ObjectDeactivated(const GameObject& object);
  static void ObjectDestroyed(const GameObject& object);

  static size_t CountFor(const GameObject& object);  // bindings still recorded (for tests)
  static void Reset();                               // forgets every binding (the work is left alone)
};

}  // namespace engine
