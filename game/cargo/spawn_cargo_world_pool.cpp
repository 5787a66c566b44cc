/*
 * Throws debris boxes out over the water and takes them back. SpawnCoins draws each box from the
 * pool, gives it a random turn, direction and distance, and starts two tweens on it: the slide,
 * then the delayed sinking, whose end returns the box to the pool.
 */
#include "game/cargo/spawn_cargo_world_pool.h"

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/transform.h"
#include "engine/pool/pools.h"
#include "engine/core/type_registry.h"
#include "engine/tween/tween.h"

#include <cmath>

ENGINE_REGISTER_COMPONENT(SpawnCargoWorldPool);

namespace {
constexpr float kSlide = 1.f;      // s of the slide outwards
// Counted from the spawn, like the slide, so a box rests for 2 s and is back in the pool after
// about 4 s. Keep it longer than kSlide, or both tweens would drive the box at once.
constexpr float kSinkDelay = 3.f;  // s after the spawn before it sinks
constexpr float kSink = 1.f;       // s of the sinking
constexpr float kSinkDepth = -10.f;
}  // namespace

void SpawnCargoWorldPool::Visit(engine::FieldVisitor& v) {
  Singleton::Visit(v);
  v.Field("cargoTemplate", cargoTemplate);
  v.Field("_parent", _parent);
}

void SpawnCargoWorldPool::SpawnCoins(engine::Vec3 spawnPosition, int32_t, int32_t cargoCoint, float distanceMin,
                                     float distanceMax) {
  if (cargoCoint <= 0) return;
  if (!cargoTemplate || !cargoTemplate->Root()) {
    engine::Log::Error("SpawnCargoWorldPool: no debris template (cargoTemplate)", this);
    return;
  }
  for (int32_t i = 0; i < cargoCoint; ++i) {
    const engine::Quat turn = engine::EulerToQuat(engine::Vec3(0, static_cast<float>(engine::Random::Range(0, 360)), 0));
    engine::GameObject* box = engine::Pools::Spawn(kPool, *cargoTemplate, spawnPosition, turn, _parent.Get());
    if (!box) continue;
    // A unit vector in the water's plane, so that every box lands 5-10 units out, none nearer.
    const float angle = engine::Random::Range(0.f, 6.2831853f);
    // An angle of 0 gives (0, 0, 1), so a distance of 8 moves the box 8 units along z.
    const engine::Vec3 u(std::sin(angle), 0, std::cos(angle));
    const float r = engine::Random::Range(distanceMin, distanceMax);
    engine::Transform& t = box->transform();
    engine::Tween::Move(t, t.Position() + engine::Vec3(u.x * r, 0, u.z * r), kSlide);
    // The box may be gone before the sinking ends, so the callback holds a Ref and checks it.
    engine::Ref<engine::GameObject> ref = box;
    engine::Tween::MoveY(t, kSinkDepth, kSink).SetDelay(kSinkDelay).OnComplete([ref] {
      if (engine::GameObject* b = ref.Get()) engine::Pools::Despawn(kPool, *b);
    });
  }
}
