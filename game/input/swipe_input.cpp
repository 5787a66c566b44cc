/*
 * Turns a finger or mouse stroke into one of eight named directions. Everything lives in a single
 * static Detector, shared by subscribers, who are served from OnFrame, and by code that polls the
 * IsSwiping functions. Both go through DetectSwipe: it reads the touch, or else the mouse,
 * measures the stroke in centimetres and reports it once it is long enough. By default that
 * happens at release; with triggerSwipeAtMinLength, as soon as the length is reached.
 */
#include "game/input/swipe_input.h"

#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/core/type_registry.h"
#include "engine/input/input.h"
#include "engine/render/screen.h"

#include <array>

ENGINE_REGISTER_COMPONENT(SwipeInput);

namespace {

// Searched in order and the first match wins, so the straight directions are tried before the
// diagonals.
const std::array<std::pair<Swipe, engine::Vec2>, 8> kCardinalDirections{{
    {Swipe::Up, CardinalDirection::Up},
    {Swipe::Down, CardinalDirection::Down},
    {Swipe::Right, CardinalDirection::Right},
    {Swipe::Left, CardinalDirection::Left},
    {Swipe::UpRight, CardinalDirection::UpRight},
    {Swipe::UpLeft, CardinalDirection::UpLeft},
    {Swipe::DownRight, CardinalDirection::DownRight},
    {Swipe::DownLeft, CardinalDirection::DownLeft},
}};

struct Detector {
  engine::Action<Swipe, engine::Vec2> onSwipeDetected;
  float dpcm = SwipeInput::defaultDPI / SwipeInput::dpcmFactor;
  float swipeStartTime = 0, swipeEndTime = 0;
  bool autoDetectSwipes = false;
  bool swipeEnded = false;
  Swipe swipeDirection = Swipe::None;
  engine::Vec2 firstPressPos{0}, secondPressPos{0};
  engine::Ref<SwipeInput> instance;
  // Settings when no component exists (polling from code alone).
  float minSwipeLength = 0.5f;
  bool triggerSwipeAtMinLength = false, useEightDirections = false;
};
// A function-local static is built at first use, so a subscription made during static
// initialisation already finds it.
Detector& D() {
  static Detector d;
  return d;
}
// These three read the component's settings while one exists and the Detector's own otherwise.
float MinLength() { return D().instance ? D().instance->minSwipeLength : D().minSwipeLength; }
bool TriggerEarly() { return D().instance ? D().instance->triggerSwipeAtMinLength : D().triggerSwipeAtMinLength; }
bool EightDirections() { return D().instance ? D().instance->useEightDirections : D().useEightDirections; }

}  // namespace

engine::Vec2 SwipeInput::swipeVelocity{0};

std::string_view SwipeName(Swipe swipe) {
  auto names = engine::EnumNames<Swipe>::Get();
  size_t i = static_cast<size_t>(swipe);
  return i < names.size() ? names[i] : "None";
}

void SwipeInput::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("minSwipeLength", minSwipeLength);
  v.Field("triggerSwipeAtMinLength", triggerSwipeAtMinLength);
  v.Field("useEightDirections", useEightDirections);
}

void SwipeInput::OnCreate() {
  D().instance = this;
  const float dpi = engine::Screen::Dpi();
  // A screen that reports no DPI falls back to defaultDPI, so the division in DetectSwipe never
  // meets a zero from it.
  D().dpcm = (dpi > 0 ? dpi : defaultDPI) / dpcmFactor;
}

void SwipeInput::OnFrame() {
  if (D().autoDetectSwipes) DetectSwipe();
}

void SwipeInput::SubscribeOnSwipeDetected(OnSwipeDetectedHandler handler) {
  D().onSwipeDetected.Add(std::move(handler));
  // Detection per frame starts with the first subscriber. Code that only polls does not need it,
  // as IsSwipingDirection runs the detection itself.
  D().autoDetectSwipes = true;
}
void SwipeInput::UnsubscribeOnSwipeDetected(const OnSwipeDetectedHandler& handler) { D().onSwipeDetected.Remove(handler); }

float SwipeInput::Dpcm() { return D().dpcm; }
Swipe SwipeInput::Direction() { return D().swipeDirection; }

void SwipeInput::Reset() {
  // Drops the subscribers, the component link and the measured screen density too. A component's
  // settings count again only after another OnCreate.
  D() = Detector{};
  swipeVelocity = engine::Vec2(0);
}

// Returns true when there is a stroke to measure. Only the first touch in the list is followed; a
// touch that has just begun records its start and gives false.
bool SwipeInput::GetTouchInput() {
  const auto& touches = engine::Input::Touches();
  if (touches.empty()) return false;
  const engine::Touch& t = touches.front();
  switch (t.phase) {
    case engine::TouchPhase::Began:
      D().firstPressPos = t.position;
      D().swipeStartTime = engine::Time::Now();
      D().swipeEnded = false;
      return false;
    case engine::TouchPhase::Ended: D().secondPressPos = t.position; return true;
    default:
      // A held stroke measured as it goes, so that an early swipe fires under the finger.
      if (TriggerEarly()) D().secondPressPos = t.position;
      return TriggerEarly();
  }
}

bool SwipeInput::GetMouseInput() {
  if (engine::Input::PointerDown()) {
    D().firstPressPos = engine::Input::PointerPosition();
    D().swipeStartTime = engine::Time::Now();
    D().swipeEnded = false;
    return false;
  }
  if (engine::Input::PointerUp()) {
    D().secondPressPos = engine::Input::PointerPosition();
    return true;
  }
  if (TriggerEarly() && engine::Input::PointerHeld()) D().secondPressPos = engine::Input::PointerPosition();
  // In early mode this is true even with no button held. The end point then stays where it was,
  // and swipeEnded keeps a finished stroke from being reported again.
  return TriggerEarly();
}

void SwipeInput::DetectSwipe() {
  Detector& d = D();
  if (!GetTouchInput() && !GetMouseInput()) {
    d.swipeDirection = Swipe::None;
    return;
  }
  // The direction is kept, not cleared, so further calls in the same frame get the same answer. It
  // returns to None at a call that finds nothing to measure.
  if (d.swipeEnded) return;
  const engine::Vec2 currentSwipe = d.secondPressPos - d.firstPressPos;
  const float centimetres = glm::length(currentSwipe) / d.dpcm;
  // At 100 pixels per centimetre, a stroke from (100, 100) to (160, 100) is 60 pixels or 0.6 cm,
  // enough for a minimum of 0.5.
  if (centimetres >= MinLength()) {
    d.swipeEndTime = engine::Time::Now();
    swipeVelocity = currentSwipe * (d.swipeEndTime - d.swipeStartTime);
    d.swipeDirection = GetSwipeDirByTouch(currentSwipe);
    // Set before the handlers run: one that polls IsSwipingDirection comes back into DetectSwipe
    // and must stop at the check above instead of firing again.
    d.swipeEnded = true;
    if (d.onSwipeDetected.HasSubscribers()) d.onSwipeDetected.Invoke(d.swipeDirection, swipeVelocity);
    return;
  }
  // In early mode a short stroke may still grow, so nothing is decided yet. Otherwise the stroke
  // was released too short and counts as none.
  if (TriggerEarly()) return;
  d.swipeDirection = Swipe::None;
}

Swipe SwipeInput::GetSwipeDirByTouch(engine::Vec2 currentSwipe) {
  const float length = glm::length(currentSwipe);
  // Refuses a zero length, which would divide by zero below, and NaN as well.
  if (!(length > 0)) return Swipe::None;
  const engine::Vec2 unit = currentSwipe / length;
  for (const auto& [swipe, cardinal] : kCardinalDirections)
    if (IsDirection(unit, cardinal)) return swipe;
  return Swipe::None;
}

bool SwipeInput::IsDirection(engine::Vec2 direction, engine::Vec2 cardinalDirection) {
  // For unit vectors the dot product is the cosine of the angle between them, so a higher limit
  // means a narrower cone. A stroke of (3, 4) has the unit vector (0.6, 0.8) and scores 0.8
  // against (0, 1).
  return glm::dot(direction, cardinalDirection) > (EightDirections() ? eightDirAngle : fourDirAngle);
}

// Reads the last result without running the detection, unlike IsSwipingDirection and the eight
// functions built on it.
bool SwipeInput::IsSwiping() { return D().swipeDirection != Swipe::None; }
bool SwipeInput::IsSwipingDirection(Swipe swipeDir) {
  DetectSwipe();
  return D().swipeDirection == swipeDir;
}
bool SwipeInput::IsSwipingUp() { return IsSwipingDirection(Swipe::Up); }
bool SwipeInput::IsSwipingDown() { return IsSwipingDirection(Swipe::Down); }
bool SwipeInput::IsSwipingLeft() { return IsSwipingDirection(Swipe::Left); }
bool SwipeInput::IsSwipingRight() { return IsSwipingDirection(Swipe::Right); }
bool SwipeInput::IsSwipingUpLeft() { return IsSwipingDirection(Swipe::UpLeft); }
bool SwipeInput::IsSwipingUpRight() { return IsSwipingDirection(Swipe::UpRight); }
bool SwipeInput::IsSwipingDownLeft() { return IsSwipingDirection(Swipe::DownLeft); }
bool SwipeInput::IsSwipingDownRight() { return IsSwipingDirection(Swipe::DownRight); }
