// TapDragLog: the taps and drags sample's view. It listens to the scene's TapInput,
// MovingThingController and ViewportDragInput and writes what they report on a label and in the
// log; the counts and names stay readable for scenario dumps.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

#include <string>

namespace engine {
class GameObject;
class TextLabel;
}  // namespace engine

class TapDragLog : public engine::Component {
 public:
  engine::Ref<engine::TextLabel> label;
  int tapDowns = 0;
  int tapUps = 0;
  std::string taken;             // the object last picked up
  std::string dropped;           // the object last put down
  engine::Vec2 viewportDrag{0};  // summed drag over the strip, viewport units

  void Visit(engine::FieldVisitor& v) override;  // label, tapDowns, tapUps, taken, dropped, viewportDrag
  void OnFirstFrame() override;
  void OnDestroy() override;

 private:
  void Down();
  void Up();
  void Take(engine::GameObject* thing);
  void Drop(engine::GameObject* thing);
  void Drag(engine::Vec2 delta, engine::Vec2 position);
  void Show();
  bool subscribed_ = false;
};
