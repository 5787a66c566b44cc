/*
 * Selects the colliders a navigation bake has to go around. Switching on or off only marks meshes
 * dirty in the scene's NavWorld; the later bake calls Colliders(), so the list is worked out
 * afresh each time.
 */
#include "engine/nav/nav_obstacle.h"

#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/type_registry.h"
#include "engine/nav/nav_world.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

#include <algorithm>

namespace engine {

ENGINE_REGISTER_COMPONENT(NavObstacle);

void NavObstacle::Visit(FieldVisitor& v) {
  Component::Visit(v);
  v.Field("includeChildren", includeChildren_);
}

std::vector<Collider*> NavObstacle::Colliders() const {
  if (!HasGameObject()) return {};
  std::vector<Collider*> all = includeChildren_ ? gameObject().GetComponentsInChildren<Collider>()
                                                : gameObject().GetComponents<Collider>();
  std::erase_if(all, [](Collider* c) {
    if (!c->IsActiveAndEnabled() || c->IsTrigger()) return true;
    // A collider of a body moves with it; only mesh colliders stay static beside one.
    Rigidbody* rb = c->gameObject().GetComponent<Rigidbody>();
    // With an enabled body on the same object a box is dropped and a mesh collider kept; with that
    // body disabled both are kept.
    return c->Kind() != ColliderKind::Mesh && rb && rb->IsActiveAndEnabled();
  });
  return all;
}

void NavObstacle::OnActivate() {
  if (Scene* s = gameObject().GetScene()) s->System<NavWorld>().ObstaclesChanged();
}

void NavObstacle::OnDeactivate() {
  // Looks the world up without making one, unlike OnActivate: with no NavWorld there is no mesh to
  // mark.
  if (Scene* s = gameObject().GetScene())
    if (NavWorld* w = s->FindSystem<NavWorld>()) w->ObstaclesChanged();
}

}  // namespace engine
