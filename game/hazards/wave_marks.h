// WaveMarks: a ring of foam and a dark swell on the water where the next wave will rise, from
// `leadSeconds` before it rises until it stands. It asks the WavesManager beside it for the next
// wave (WavesManager::NextWave), which reads the place without drawing a random number, so the
// marks change nothing of when and where waves rise. The place is a forecast: should something else
// draw from the shared random numbers in the mark's last moments (a bite), the wave rises at
// another of its points than marked.
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

#include <memory>

namespace engine {
class Material;
}  // namespace engine
class WavesManager;

class WaveMarks : public engine::Component {
 public:
  static constexpr float kHeight = 0.19f;  // just over the sea's waves (they reach 0.18), under the cones

  float leadSeconds = 1.6f;       // how long before the rise the mark shows
  float holdSeconds = 0.8f;       // how long it stays once the wave has begun to rise, fading
  engine::Vec3 size{8, 1, 3.4f};  // the mark's extent: along the crest (x) and across it (z)

  void Visit(engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnDestroy() override;
  void OnFrame() override;

  // Whether a mark is on the water now, and where (tests, the sandbox).
  bool Showing() const;
  engine::Vec3 MarkPosition() const;

 private:
  void Show(engine::Vec3 at, const engine::Quat& rotation, float strength, float pulse);
  void Hide();

  engine::Ref<engine::GameObject> mark_;  // built at creation; the scene may tear it down first
  std::shared_ptr<engine::Material> ring_, swell_;
  double expectedAt_ = -1;     // the rise the mark is counting down to
  double lastShownRise_ = -1;  // the rise it showed last, to hold it after
  engine::Vec3 lastAt_{0};
  engine::Quat lastRotation_{1, 0, 0, 0};
};
