// SwipeArrow: the swipes sample's view. Each swipe shows as a large arrow and its name, fading out
// over a second; the E key switches the detector between four and eight directions. The last swipe
// and the count stay readable (scenario dumps look at them).
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/input/swipe_input.h"

#include <string>

namespace engine {
class TextLabel;
}

class SwipeArrow : public engine::Component {
 public:
  engine::Ref<engine::TextLabel> arrow;
  engine::Ref<engine::TextLabel> caption;
  engine::Ref<engine::TextLabel> mode;  // "Four directions" / "Eight directions"
  Swipe lastSwipe = Swipe::None;
  int swipeCount = 0;
  engine::Vec2 lastVelocity{0};

  void Visit(engine::FieldVisitor& v) override;  // arrow, caption, mode, lastSwipe, swipeCount, lastVelocity
  void OnFirstFrame() override;
  void OnFrame() override;
  void OnDestroy() override;

 private:
  void OnSwipe(Swipe swipe, engine::Vec2 velocity);
  void ShowMode();
  float shown_ = 0;  // seconds left on screen
  bool subscribed_ = false;
};
