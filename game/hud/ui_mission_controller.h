// UIMissionController: the mission label of the gameplay screen. It says what to do, in the player's
// language: "Deliver to Gull Rock" with the count of boxes aboard while an order runs, on one colour;
// without an order "Pick up cargo at Lantern Point" (the port the compass points at) or, with no
// port to name, "Sail to a port to pick up cargo", on another. It links to each new level's order
// controller at the level start; once made inactive it stops following the orders until the next
// level start.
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
  static constexpr const char* kNoMissionKey = "ui.no_mission";  // no port to name
  static constexpr const char* kDeliverKey = "ui.deliver_to";    // "... {port}"
  static constexpr const char* kPickUpKey = "ui.pick_up_at";     // "... {port}"

  engine::Ref<engine::UiImage> coloringBG;
  engine::Ref<engine::TextLabel> missionText;
  engine::Color withMission{0.18f, 0.62f, 0.35f, 1};
  engine::Color withOutMission{0.55f, 0.58f, 0.62f, 1};
  engine::Ref<engine::GameObject> player;
  engine::Ref<OrderController> orderController;
  engine::Ref<engine::GameObject> boxes;    // the box count's icon and number, shown while carrying
  engine::Ref<engine::TextLabel> boxCount;  // the number of boxes aboard

  void Visit(engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnDeactivate() override;
  void OnFrame() override;  // follows the box count and the compass between order changes
  void OnDestroy() override;

  void NewMission();
  void RestoreLinks();

 private:
  engine::Ref<LevelManager> levelManager_;
  engine::Ref<OrderController> listeningTo_;
  struct Shown {
    const void* port = nullptr;
    bool carrying = false;
    int boxes = -1;
    bool operator==(const Shown&) const = default;
  } shown_;
  Shown Now() const;
};
