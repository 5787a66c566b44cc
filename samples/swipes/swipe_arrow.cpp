/*
 * Puts detected swipes on screen. OnFirstFrame subscribes OnSwipe to SwipeInput; each call stores
 * the swipe, writes its glyph and name on the labels and sets shown_ to 1. OnFrame then runs
 * shown_ down and uses it directly as the labels' alpha, so that one number is both the timer and
 * the fade.
 */
#include "samples/swipes/swipe_arrow.h"

#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/type_registry.h"
#include "engine/input/input.h"
#include "engine/ui/text_label.h"

#include <fmt/format.h>

#include <algorithm>

ENGINE_REGISTER_COMPONENT(SwipeArrow);

namespace {
const char* ArrowGlyph(Swipe s) {
  switch (s) {
    case Swipe::Up: return "\u2191";
    case Swipe::Down: return "\u2193";
    case Swipe::Left: return "\u2190";
    case Swipe::Right: return "\u2192";
    case Swipe::UpLeft: return "\u2196";
    case Swipe::UpRight: return "\u2197";
    case Swipe::DownLeft: return "\u2199";
    case Swipe::DownRight: return "\u2198";
    default: return "";
  }
}
}  // namespace

void SwipeArrow::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("arrow", arrow);
  v.Field("caption", caption);
  v.Field("mode", mode);
  v.Field("lastSwipe", lastSwipe);
  v.Field("swipeCount", swipeCount);
  v.Field("lastVelocity", lastVelocity);
}

void SwipeArrow::OnFirstFrame() {
  SwipeInput::SubscribeOnSwipeDetected({this, &SwipeArrow::OnSwipe});
  subscribed_ = true;
  ShowMode();
}

void SwipeArrow::OnDestroy() {
  // An object destroyed before its first frame never subscribed, so it has nothing to take back.
  if (subscribed_) SwipeInput::UnsubscribeOnSwipeDetected({this, &SwipeArrow::OnSwipe});
}

void SwipeArrow::OnSwipe(Swipe swipe, engine::Vec2 velocity) {
  lastSwipe = swipe;
  lastVelocity = velocity;
  ++swipeCount;
  // A swipe that arrives in mid-fade, say at 0.4, starts the fade again from 1; the labels get the
  // new alpha in OnFrame.
  shown_ = 1;
  engine::Log::Info(fmt::format("Swipe {}", SwipeName(swipe)), this);
  if (arrow) arrow->SetText(ArrowGlyph(swipe));
  if (caption) caption->SetText(std::string(SwipeName(swipe)));
}

void SwipeArrow::ShowMode() {
  auto* input = engine::Scene::Active().FindFirst<SwipeInput>();
  // Read from the detector itself, so the text cannot drift from its setting. Without a detector
  // or a label the text stays as it is.
  if (mode && input) mode->SetText(input->useEightDirections ? "Eight directions (E: four)" : "Four directions (E: eight)");
}

void SwipeArrow::OnFrame() {
  if (engine::Input::KeyDown("E")) {
    if (auto* input = engine::Scene::Active().FindFirst<SwipeInput>()) input->useEightDirections = !input->useEightDirections;
    ShowMode();
  }
  // The frame that reaches 0 still runs the loop below: with 0.01 left and a 0.016 s frame, max
  // gives 0 and the labels get alpha 0. Only later frames stop here.
  if (shown_ <= 0) return;
  shown_ = std::max(0.f, shown_ - engine::Time::DeltaTime());
  for (engine::TextLabel* label : {arrow.Get(), caption.Get()}) {
    if (!label) continue;
    engine::Color c = label->GetColor();
    c.a = shown_;
    label->SetColor(c);
  }
}
