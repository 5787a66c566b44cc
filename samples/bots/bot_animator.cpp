/*
 * Poses the limbs and body from one shared phase, scaled by a weight that follows the Run
 * parameter. OnCreate records the body's resting position, and OnFrame builds each pose from it;
 * callers steer the motion through SetBool with ids from StringToHash.
 */
#include "samples/bots/bot_animator.h"

#include "engine/core/field_visitor.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"

#include <algorithm>
#include <cmath>

ENGINE_REGISTER_COMPONENT(BotAnimator);

namespace {
const int32_t kRun = BotAnimator::StringToHash("Run");
}

void BotAnimator::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("body", body);
  v.Field("leftLeg", leftLeg);
  v.Field("rightLeg", rightLeg);
  v.Field("leftArm", leftArm);
  v.Field("rightArm", rightArm);
  v.Field("swing", swing);
  v.Field("strideRate", strideRate);
}

int32_t BotAnimator::StringToHash(std::string_view name) {
  // FNV-1a: stable across runs and builds, so ids may be kept in files.
  uint32_t h = 2166136261u;
  for (unsigned char c : name) h = (h ^ c) * 16777619u;
  return static_cast<int32_t>(h);
}

void BotAnimator::SetBool(int32_t id, bool value) {
  for (auto& [key, v] : bools_)
    if (key == id) {
      v = value;
      return;
    }
  bools_.emplace_back(id, value);
}

bool BotAnimator::GetBool(int32_t id) const {
  for (const auto& [key, v] : bools_)
    if (key == id) return v;
  return false;
}

void BotAnimator::OnCreate() {
  if (body) bodyHome_ = body->LocalPosition();
}

void BotAnimator::OnFrame() {
  const float dt = engine::Time::DeltaTime();
  const float target = GetBool(kRun) ? 1.f : 0.f;
  // The weight changes by at most 6 per second, so starting or stopping takes about a sixth of a
  // second and does not overshoot.
  weight_ += std::clamp(target - weight_, -dt * 6, dt * 6);
  // The phase runs on at rest, where a zero weight hides it; wrapping it keeps the sine precise
  // over long runs.
  phase_ = std::fmod(phase_ + dt * strideRate * 6.2831853f, 6.2831853f);
  const float a = std::sin(phase_) * swing * weight_;
  auto turn = [](engine::Ref<engine::Transform>& t, float degrees) {
    if (t) t->SetLocalEulerAngles(engine::Vec3(degrees, 0, 0));
  };
  turn(leftLeg, a);
  turn(rightLeg, -a);
  turn(leftArm, -a * 0.8f);
  turn(rightArm, a * 0.8f);
  // The absolute sine lifts the body twice per stride, and adding to bodyHome_ instead of the
  // current position prevents drift.
  if (body) body->SetLocalPosition(bodyHome_ + engine::Vec3(0, std::abs(std::sin(phase_)) * 0.06f * weight_, 0));
}
