// GlobalObject: keeps the object it sits on, with everything under it, alive across scene loads, so
// that single components placed under it keep their registration through the reload that ends every
// level. The first one of the application run wins; the copy that a reloaded scene brings along is
// destroyed with its whole object.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"

class GlobalObject : public engine::Component {
 public:
  // The first GlobalObject of this run while it is alive, else nullptr.
  static GlobalObject* Instance() { return instance.Get(); }

  void OnCreate() override;

 private:
  static inline engine::Ref<GlobalObject> instance;  // never cleared; reads empty once destroyed
};
