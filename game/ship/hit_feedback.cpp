/*
 * Runs the show for lost boxes on two timers. Show sets flashLeft_ and riseLeft_, and OnFrame
 * counts them down, driving the edge's opacity directly and the count's position, size and opacity
 * through Place. A new hit restarts both timers and replaces the text. OnFrame calls Hook before
 * anything else, so the search for a hold goes on each frame until one is found and its event
 * leads to Show.
 */
#include "game/ship/hit_feedback.h"

#include "engine/audio/audio.h"
#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text_label.h"
#include "game/cargo/cargo_container.h"
#include "game/ship/camera_controller.h"

#include <algorithm>

ENGINE_REGISTER_COMPONENT(HitFeedback);

void HitFeedback::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("edge", edge);
  v.Field("count", count);
  v.Field("flashSeconds", flashSeconds);
  v.Field("flashAlpha", flashAlpha);
  v.Field("riseSeconds", riseSeconds);
  v.Field("risePixels", risePixels);
  v.Field("shakeSeconds", shakeSeconds);
  v.Field("shakeAmplitude", shakeAmplitude);
}

void HitFeedback::OnCreate() {
  if (engine::Graphic* g = edge.Get()) SetAlpha(*g, 0);
  if (engine::RectTransform* c = count.Get()) {
    // Kept in the order the labels are listed, because Place looks these opacities up by index.
    for (engine::TextLabel* label : c->gameObject().GetComponentsInChildren<engine::TextLabel>(true))
      restAlpha_.push_back(label->GetColor().a);
    c->gameObject().SetActive(false);
  }
}

void HitFeedback::OnDeactivate() {
  if (CargoContainer* hold = hold_.Get()) hold->BoxesLost.Unsubscribe({this, &HitFeedback::OnBoxesLost});
  hold_ = nullptr;
}

std::string HitFeedback::CountText(int boxes) { return "\xE2\x88\x92" + std::to_string(std::max(0, boxes)); }

void HitFeedback::Hook() {
  if (hold_) return;
  engine::Scene* scene = gameObject().GetScene();
  CargoContainer* hold = scene ? scene->FindFirst<CargoContainer>() : nullptr;
  if (!hold) return;
  hold->BoxesLost.Subscribe({this, &HitFeedback::OnBoxesLost});
  hold_ = hold;
}

void HitFeedback::OnBoxesLost(int boxes) {
  CargoContainer* hold = hold_.Get();
  Show(boxes, hold ? hold->transform().Position() : engine::Vec3(0));
}

void HitFeedback::Show(int boxes, engine::Vec3 shipAt) {
  flashLeft_ = flashSeconds;
  riseLeft_ = riseSeconds;
  // The point is kept, not the ship: the count stays over the place of the hit, and Place projects
  // it anew each frame as the camera moves.
  hitAt_ = shipAt;
  if (engine::RectTransform* c = count.Get()) {
    c->gameObject().SetActive(true);
    for (engine::TextLabel* label : c->gameObject().GetComponentsInChildren<engine::TextLabel>(true))
      label->SetText("<b>" + CountText(boxes) + "</b>");
  }
  if (CameraController* camera = gameObject().GetScene()->FindFirst<CameraController>())
    camera->Shake(shakeSeconds, shakeAmplitude);
  engine::Audio::Play("Hit");
  Place();
}

void HitFeedback::SetAlpha(engine::Graphic& g, float alpha) const {
  engine::Color c = g.GetColor();
  c.a = std::clamp(alpha, 0.f, 1.f);
  g.SetColor(c);
}

// The count starts over the ship's deck and climbs, fading in its last third.
void HitFeedback::Place() {
  engine::RectTransform* c = count.Get();
  if (!c) return;
  // Runs from 0 to 1 over the climb; a riseSeconds of zero counts as finished rather than being
  // divided by.
  const float t = riseSeconds > 0 ? 1 - riseLeft_ / riseSeconds : 1;
  const engine::Vec2 screen = engine::Screen::Size();
  engine::Vec3 at(screen.x * 0.5f, screen.y * 0.5f, 0);
  if (engine::Camera* camera = engine::Camera::Main()) at = camera->WorldToScreenPoint(hitAt_ + engine::Vec3(0, 3, 0));
  // Fast at first, slowing towards the top: at half time 0.75 of the climb is done, 82.5 of the
  // default 110 units.
  const float ease = 1 - (1 - t) * (1 - t);
  const engine::Canvas* canvas = c->gameObject().GetComponentInParent<engine::Canvas>(true);
  const float scale = canvas ? canvas->ScaleFactor() : 1.f;
  // The offsets are in canvas units, so at a scale factor of 2 the count goes from 60 to 280 above
  // the projected point.
  c->SetPosition(engine::Vec3(at.x, at.y + (kAboveDeck + ease * risePixels) * scale, 0));
  const float alpha = t < 0.66f ? 1.f : std::max(0.f, (1 - t) / 0.34f);
  size_t i = 0;
  for (engine::TextLabel* label : c->gameObject().GetComponentsInChildren<engine::TextLabel>(true)) {
    engine::Color col = label->GetColor();
    // Multiplying keeps a shadow fainter than its label: 0.5 at rest and half faded gives 0.25.
    col.a = alpha * (i < restAlpha_.size() ? restAlpha_[i] : 1.f);
    label->SetColor(col);
    ++i;
  }
  c->SetLocalScale(engine::Vec3(1 + 0.25f * std::max(0.f, 1 - t * 6)));  // a pop as it appears
}

void HitFeedback::OnFrame() {
  Hook();
  if (!Showing()) return;
  const float dt = engine::Time::DeltaTime();
  if (flashLeft_ > 0) {
    // Stopping at exactly zero makes the last step set an opacity of 0, so the edge is clear once
    // the flash ends.
    flashLeft_ = std::max(0.f, flashLeft_ - dt);
    const float t = flashSeconds > 0 ? 1 - flashLeft_ / flashSeconds : 1;
    // Up to full in the first tenth, then away.
    const float a = t < 0.1f ? t / 0.1f : (1 - t) / 0.9f;
    if (engine::Graphic* g = edge.Get()) SetAlpha(*g, a * flashAlpha);
  }
  if (riseLeft_ > 0) {
    riseLeft_ = std::max(0.f, riseLeft_ - dt);
    Place();
    // This has to happen on the frame the timer runs out, since the block is skipped from then on.
    if (riseLeft_ <= 0)
      if (engine::RectTransform* c = count.Get()) c->gameObject().SetActive(false);
  }
}
