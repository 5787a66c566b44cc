/*
 * Drives a pooled wave forward while a blend shape weight raises it (100 to 0) or sinks it (0 to
 * 100). Setup begins a run, which ends through Despawn: when the life timer fires, when the wave
 * touches something other than the ship, or when the surf timer started by touching the ship runs
 * out. Despawn sinks the wave and hands it to the pool once flat. waveDestroed and withShip keep
 * these endings from overlapping.
 */
#include "game/hazards/wave.h"

#include "engine/audio/audio.h"
#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/pool/pools.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/rx/observable.h"
#include "game/cargo/cargo_container.h"
#include "game/ship/player_move_controller.h"

#include <algorithm>
#include <cmath>

using namespace engine;

ENGINE_REGISTER_COMPONENT(Wave);

void Wave::Visit(FieldVisitor& v) {
  Component::Visit(v);
  v.Field("speed", speed);
  v.Field("minSpeed", minSpeed);
  v.Field("maxSpeed", maxSpeed);
  v.Field("meshRenderer", meshRenderer);
  v.Field("blendShapeSpeed", blendShapeSpeed);
  v.Field("surfingTime", surfingTime);
  v.Field("waveDestroed", waveDestroed);
  v.Field("withShip", withShip);
}

void Wave::OnFrame() { transform().Translate(transform().Forward() * (speed * Time::DeltaTime()), Space::World); }

void Wave::Setup(const Vec3& position, const Quat& rotation) {
  ++run_;
  lifeTimer_.Dispose();
  surfTimer_.Dispose();
  transform().SetPositionAndRotation(position, rotation);
  // The draw starts from the present speed, which a reused wave carries over from its last run, so
  // the clamp is what bounds the drift. A speed of 4 gives 3 to 5 before clamping.
  speed = std::clamp(Random::Range(speed * 0.75f, speed * 1.25f), minSpeed, maxSpeed);
  Vec3 e = transform().EulerAngles();
  e.y += Random::Range(-kTurnJitter, kTurnJitter);
  transform().SetEulerAngles(e);
  // Set before the animation starts, because SetBlendShape reads its starting weight from here;
  // the wave thus rises from flat.
  SetWeight(kFlattenShape, 100);
  SetBlendShape(kFlattenShape, 0, blendShapeSpeed, nullptr);
  waveDestroed = false;
  LifeTimeWave(kLifeTime);
}

void Wave::LifeTimeWave(float lifeTime) {
  uint64_t run = run_;
  lifeTimer_ = rx::Timer(lifeTime).TakeUntilDisable(this).Subscribe([this, run] {
    // A run that has begun to sink (or been replaced by a new run) is no longer this timer's.
    if (run != run_ || waveDestroed || withShip) return;
    Despawn(blendShapeSpeed);
  });
}

void Wave::Despawn(float sinkSpeed) {
  // Taken out and cleared before the call, so the handlers run once per despawn and one added
  // during the call is kept for later.
  Action<> despawned = std::move(onDespawn);
  onDespawn.Clear();
  despawned.Invoke();
  waveDestroed = true;
  SetBlendShape(kFlattenShape, 100, sinkSpeed, [this] { Pools::Despawn("Waves", gameObject()); });
  withShip = false;
}

float Wave::GetBlendShapeValue(int index) const {
  if (meshRenderer) return meshRenderer->GetBlendShapeWeight(index);
  // Without a renderer the stored weight stands in, so the animation still progresses and the wave
  // still reaches the pool.
  return index == kFlattenShape ? flatWeight_ : 0.f;
}

void Wave::SetWeight(int index, float weight) {
  if (index == kFlattenShape) flatWeight_ = weight;
  if (meshRenderer) meshRenderer->SetBlendShapeWeight(index, weight);
}

void Wave::SetBlendShape(int index, float endValue, float shapeSpeed, std::function<void()> callback) {
  // A running animation stops here; its own final step must not run then (a sinking replaced by
  // another would put the wave back in the pool at once), so each final step knows its animation.
  uint64_t animation = ++animation_;
  // Comes after the new animation number, since disposing can run the old Finally, which must
  // already see that it is outdated.
  dis.Dispose();
  auto weight = std::make_shared<float>(GetBlendShapeValue(index));
  auto obs = rx::EveryFrame().TakeUntilDisable(this).TakeWhile([weight, endValue] { return *weight != endValue; });
  if (callback)
    obs = std::move(obs).Finally([this, animation, callback = std::move(callback)] {
      if (animation == animation_) callback();
    });
  dis = std::move(obs).Subscribe([this, weight, index, endValue, shapeSpeed] {
    float step = shapeSpeed * Time::DeltaTime();
    float w = *weight;
    // The min and max land exactly on endValue, which the exact comparison above needs in order to
    // stop: from 98 towards 100, a step of 5 gives 100, not 103. shapeSpeed must be positive, or
    // the end is not reached.
    w = w < endValue ? std::min(endValue, w + step) : std::max(endValue, w - step);
    *weight = w;
    SetWeight(index, w);
  });
}

void Wave::OnTriggerEnter(Collider& other) {
  if (waveDestroed || withShip) return;
  // The hold marks the ship: on the collider's object, or on the body it is part of.
  GameObject* ship = &other.gameObject();
  if (!ship->GetComponent<CargoContainer>()) {
    Rigidbody* body = other.AttachedRigidbody();
    ship = body && body->gameObject().GetComponent<CargoContainer>() ? &body->gameObject() : nullptr;
  }
  if (!ship) {
    // Anything but the ship (rocks, islands, another wave) flattens the wave at once.
    Despawn(blendShapeSpeed * 2);
    return;
  }
  // From here the life timer and further triggers are ignored, so only the surf timer ends the
  // ride; Despawn resets the flag.
  withShip = true;
  if (auto* mover = ship->GetComponent<PlayerMoveController>()) mover->StartWaveSurfing(this);
  Audio::Play("Wave");
  Audio::Vibrate(kHitVibrationMs);
  Ref<GameObject> carried = ship;
  surfTimer_ = rx::Timer(surfingTime).TakeUntilDisable(this).Subscribe([this, carried] {
    if (GameObject* s = carried.Get()) {
      auto* mover = s->GetComponent<PlayerMoveController>();
      if (mover) {
        mover->StopWaveSurfing();
        mover->OscillateShip(kRockIncline);
      }
      if (auto* hold = s->GetComponent<CargoContainer>()) hold->LoseCargo(false);
    }
    Despawn(blendShapeSpeed * 2);
  });
}
