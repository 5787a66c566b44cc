#include "game/core/global_object.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/type_registry.h"

ENGINE_REGISTER_COMPONENT(GlobalObject);

void GlobalObject::OnCreate() {
  if (GlobalObject* first = instance.Get(); first && first != this) {
    // Deactivate before the deferred destroy: the duplicate tree must not take part in this frame
    // (no first-frame or frame hooks, invisible to lookups), and its components that were not created
    // yet never will be, so they run no creation or destroy hooks at all.
    engine::GameObject& doomed = gameObject();
    doomed.SetActive(false);
    if (engine::Scene* scene = doomed.GetScene()) scene->Destroy(&doomed);
    return;
  }
  instance = this;
  gameObject().SetPersistent(true);
}
