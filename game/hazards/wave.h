// Wave: a big wave that rises at a spawn point, rolls straight ahead and sinks after a short life.
// Rising and sinking play blend shape 0 of its mesh (100 flat, 0 the full wave). A wave that meets
// the ship carries it for `surfingTime` seconds, then lets it go with a rock and a cargo loss; a wave
// that meets anything else sinks at once, twice as fast. Waves come from the pool "Waves" and go back
// there when flat, so a run leaves nothing behind.
//
// The ship's controller holds the carrying wave by Ref<Wave> and follows its transform; a wave that
// is despawned or destroyed reads as gone there.
#pragma once

#include "engine/core/action.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/rx/disposable.h"

#include <cstdint>
#include <functional>

namespace engine {
class SkinnedMeshRenderer;
}

class Wave : public engine::Component {
 public:
  static constexpr float kLifeTime = 1.7f;     // s a wave rolls before it sinks on its own
  static constexpr float kTurnJitter = 20.f;   // degrees of random heading at each start
  static constexpr int kFlattenShape = 0;      // the blend shape that flattens the wave
  static constexpr int kRockIncline = 10;      // degrees the ship rocks when the wave lets it go
  static constexpr int kHitVibrationMs = 120;  // the phone's buzz when the wave takes the ship

  void Visit(engine::FieldVisitor& v) override;
  void OnFrame() override;  // rolls along its forward axis, whatever its state
  void OnTriggerEnter(engine::Collider& other) override;

  // Starts a run from this pose: a speed near the last one, a heading within ±20°, rising.
  void Setup(const engine::Vec3& position, const engine::Quat& rotation);
  // Sinks at `blendShapeSpeed` weight units per second and goes back to the pool when flat.
  void Despawn(float blendShapeSpeed);
  // The current weight of a blend shape of the mesh (0 without a mesh).
  float GetBlendShapeValue(int index) const;

  bool Sinking() const { return waveDestroed; }
  bool WithShip() const { return withShip; }

  engine::Action<> onDespawn;  // runs once when the wave starts to sink, then is emptied
  float speed = 10;            // units/s; redrawn at every Setup around the previous value
  float minSpeed = 7;
  float maxSpeed = 12;
  engine::Ref<engine::SkinnedMeshRenderer> meshRenderer;
  float blendShapeSpeed = 100;  // weight units/s while rising and sinking at the end of its life
  float surfingTime = 2;        // s the ship rides the wave
  engine::Disposable dis;       // the running blend-shape animation
  bool waveDestroed = false;    // sinking
  bool withShip = false;        // carrying the ship

 private:
  void SetBlendShape(int index, float endValue, float speed, std::function<void()> callback);
  void SetWeight(int index, float weight);
  void LifeTimeWave(float lifeTime);

  // Blend shape 0 as last written: a wave without a mesh (tests, a missing model) still rises and
  // sinks on time.
  float flatWeight_ = 0;
  uint64_t run_ = 0;
  uint64_t animation_ = 0;  // counts blend-shape animations, the latest one's final step alone runs  // counts runs, so that a
                            // lifetime timer of an earlier run does nothing
  engine::Disposable lifeTimer_;
  engine::Disposable surfTimer_;
};
