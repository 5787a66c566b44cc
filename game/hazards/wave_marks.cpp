/*
 * Keeps one mark object in the scene and, frame by frame, places, scales and fades it from the
 * forecast of the WavesManager on the same object. A frame goes one of three ways: counting down
 * to a rise, fading after the last rise shown, or hidden. The countdown stores the time and pose
 * it showed, and the fade works from those alone, since by then the forecast speaks of a later
 * wave.
 */
#include "game/hazards/wave_marks.h"

#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/render/material.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "game/hazards/waves_manager.h"

#include <algorithm>
#include <cmath>

ENGINE_REGISTER_COMPONENT(WaveMarks);

namespace {
// Alpha is 0 in both colours because Show sets it on a copy, as the alpha below times the
// strength.
const engine::Color kRing(0.96f, 0.98f, 1.f, 0.f);    // foam
const engine::Color kSwell(0.05f, 0.2f, 0.32f, 0.f);  // the dark water drawn in before the rise
constexpr float kRingAlpha = 0.85f, kSwellAlpha = 0.4f;
}  // namespace

void WaveMarks::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("leadSeconds", leadSeconds);
  v.Field("holdSeconds", holdSeconds);
  v.Field("size", size);
}

void WaveMarks::OnCreate() {
  engine::Scene* scene = gameObject().GetScene();
  if (!scene) return;
  engine::GameObject& mark = scene->CreateGameObject("WaveMark");
  mark.AddComponent<engine::MeshFilter>().SetSharedMesh(engine::MeshBuilder::Make("WaveMark", size));
  ring_ = engine::Material::Make(kRing, false, true);
  swell_ = engine::Material::Make(kSwell, false, true);
  mark.AddComponent<engine::MeshRenderer>().SetSharedMaterials({ring_, swell_});
  mark.SetActive(false);
  // Set last, so a non-null mark_ means both materials exist too; Show checks mark_ alone before
  // it writes to them.
  mark_ = &mark;
}

void WaveMarks::OnDestroy() {
  if (engine::GameObject* mark = mark_.Get(); mark && mark->GetScene()) mark->GetScene()->Destroy(mark);
  mark_ = nullptr;
}

bool WaveMarks::Showing() const { return mark_ && mark_->ActiveSelf(); }
engine::Vec3 WaveMarks::MarkPosition() const { return mark_ ? mark_->transform().Position() : engine::Vec3(0); }

void WaveMarks::Show(engine::Vec3 at, const engine::Quat& rotation, float strength, float pulse) {
  engine::GameObject* mark = mark_.Get();
  if (!mark) return;
  mark->SetActive(true);
  mark->transform().SetPositionAndRotation(engine::Vec3(at.x, kHeight, at.z), rotation);
  mark->transform().SetLocalScale(engine::Vec3(pulse, 1, pulse));
  engine::Color ring = kRing, swell = kSwell;
  ring.a = kRingAlpha * strength;
  swell.a = kSwellAlpha * strength;
  ring_->color = ring;
  swell_->color = swell;
}

void WaveMarks::Hide() {
  if (engine::GameObject* mark = mark_.Get()) mark->SetActive(false);
}

void WaveMarks::OnFrame() {
  const double now = engine::Time::Now();
  WavesManager* waves = GetComponent<WavesManager>();
  WavesManager::Forecast next;
  if (waves && waves->NextWave(next) && next.at - now <= leadSeconds) {
    // Counting down: the swell darkens and the ring draws in towards the rise.
    const float left = static_cast<float>(next.at - now);
    // With a lead of 1.6 s and 0.8 s left, t is 0.5: the strength is min(1, 1.25) = 1 and the
    // scale 1.05 plus up to 0.04 of beat. The floor of 0.01 keeps a zero lead from dividing by
    // zero.
    const float t = std::clamp(1 - left / std::max(0.01f, leadSeconds), 0.f, 1.f);
    const float beat = 0.5f + 0.5f * std::sin(static_cast<float>(now) * 9.f);
    Show(next.position, next.rotation, std::min(1.f, t * 2.5f), 1.15f - 0.2f * t + 0.04f * beat);
    lastShownRise_ = next.at;
    lastAt_ = next.position;
    lastRotation_ = next.rotation;
    return;
  }
  // The wave is rising where the mark was: let the mark go as it stands.
  const float since = static_cast<float>(now - lastShownRise_);
  // lastShownRise_ is -1 until a rise has been shown. Passing both tests on `since` also proves
  // holdSeconds positive, so the divisions below are sound. 0.4 s into a hold of 0.8 s, the
  // strength is 0.5 and the scale 1.05.
  if (lastShownRise_ >= 0 && since >= 0 && since < holdSeconds) {
    Show(lastAt_, lastRotation_, 1 - since / holdSeconds, 0.95f + 0.2f * since / holdSeconds);
    return;
  }
  Hide();
}
