// SwipeInput: one press and release of the screen (a touch, or the left mouse button) read as a
// swipe: a direction out of four or eight and a velocity. Strokes are measured in centimetres of the
// physical screen (its dots per inch), so one gesture reads alike on every screen density.
//
// Two ways to use it: subscribe to OnSwipeDetected(), and the component's per-frame update pushes
// each swipe once; or poll IsSwipingUp() and its siblings, which run the detection themselves (a
// swipe reads in the frame of its release; the next frame without input reads None).
//
// The direction: the stroke's unit vector against Up, Down, Right, Left, UpRight, UpLeft, DownRight,
// DownLeft in that order, the diagonals unnormalised (length √2); the first whose dot product
// exceeds 0.906 (eight directions) or 0.5 (four) wins. So with four directions a stroke within 60°
// of up reads Up, then within 60° of down reads Down, and only the rest Right or Left; with eight, a
// stroke within about 25° of an axis reads that axis and every other the diagonal of its quarter.
// The velocity is the stroke in pixels times its duration in seconds (kept as it always was: a
// longer, slower stroke reads larger).
//
// The detector's state is program-wide; the settings of the last SwipeInput created apply.
#pragma once

#include "engine/core/action.h"
#include "engine/core/component.h"
#include "engine/core/field_visitor.h"
#include "engine/core/math.h"

#include <string_view>
#include <utility>
#include <vector>

enum class Swipe { None = 0, Up = 1, Down = 2, Left = 3, Right = 4, UpLeft = 5, UpRight = 6, DownLeft = 7, DownRight = 8 };

template <>
struct engine::EnumNames<Swipe> {
  static std::vector<std::string_view> Get() {
    return {"None", "Up", "Down", "Left", "Right", "UpLeft", "UpRight", "DownLeft", "DownRight"};
  }
};
std::string_view SwipeName(Swipe swipe);

struct CardinalDirection {
  static constexpr engine::Vec2 Up{0, 1}, Down{0, -1}, Right{1, 0}, Left{-1, 0};
  static constexpr engine::Vec2 UpRight{1, 1}, UpLeft{-1, 1}, DownRight{1, -1}, DownLeft{-1, -1};
};

class SwipeInput : public engine::Component {
 public:
  using OnSwipeDetectedHandler = engine::Callback<Swipe, engine::Vec2>;
  static constexpr float eightDirAngle = 0.906f;
  static constexpr float fourDirAngle = 0.5f;
  static constexpr float defaultDPI = 72;
  static constexpr float dpcmFactor = 2.54f;

  float minSwipeLength = 0.5f;           // centimetres
  bool triggerSwipeAtMinLength = false;  // a swipe as soon as the held stroke is long enough
  bool useEightDirections = false;

  void Visit(engine::FieldVisitor& v) override;  // minSwipeLength, triggerSwipeAtMinLength, useEightDirections
  void OnCreate() override;
  void OnFrame() override;

  // Subscribing turns on the per-frame detection for good.
  static void SubscribeOnSwipeDetected(OnSwipeDetectedHandler handler);
  static void UnsubscribeOnSwipeDetected(const OnSwipeDetectedHandler& handler);

  static bool IsSwiping();  // the last result is not None; runs no detection
  static bool IsSwipingUp();
  static bool IsSwipingDown();
  static bool IsSwipingLeft();
  static bool IsSwipingRight();
  static bool IsSwipingUpLeft();
  static bool IsSwipingUpRight();
  static bool IsSwipingDownLeft();
  static bool IsSwipingDownRight();

  static Swipe Direction();
  static engine::Vec2 swipeVelocity;  // of the last swipe
  static float Dpcm();
  // The direction the detector gives a stroke (pixels) with the current settings.
  static Swipe GetSwipeDirByTouch(engine::Vec2 currentSwipe);
  // Forgets every stroke, subscriber and setting (a new run, tests).
  static void Reset();

 private:
  static void DetectSwipe();
  static bool GetTouchInput();
  static bool GetMouseInput();
  static bool IsDirection(engine::Vec2 direction, engine::Vec2 cardinalDirection);
  static bool IsSwipingDirection(Swipe swipeDir);
};
