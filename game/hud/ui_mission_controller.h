// UIMissionController: the mission label of the gameplay screen. It names the arrival port (in the
// player's language) on one colour, or says there is no mission on another. It links to each new
// level's order controller at the level start; once made inactive it stops following the orders
// until the next level start.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/field_visitor.h"

namespace engine {
class GameObject;
class TextLabel;
class UiImage;
}  // namespace engine
class LevelManager;
class OrderController;

class UIMissionController : public engine::Component {
 public:
  static constexpr const char* kNoMissionKey = "ui.no_mission";

  engine::Ref<engine::UiImage> coloringBG;
  engine::Ref<engine::TextLabel> missionText;
  engine::Color withMission{0.18f, 0.62f, 0.35f, 1};
  engine::Color withOutMission{0.55f, 0.58f, 0.62f, 1};
  engine::Ref<engine::GameObject> player;
  engine::Ref<OrderController> orderController;

  void Visit(engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnDeactivate() override;
  void OnDestroy() override;

  void NewMission();
  void RestoreLinks();

 private:
  engine::Ref<LevelManager> levelManager_;
  engine::Ref<OrderController> listeningTo_;
};
