// A ship built in code for the ship tests: a level root with its balance, the ship as the template
// has it (body, agent, motor, hold with a deck point, tank, movement, model holder), the on-screen
// stick with its input source, a fuel panel with its gauge and the follow camera. Frames are 50 a
// second, so that every frame runs exactly one physics step.
#pragma once

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/nav/nav_agent.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/prefs/prefs.h"
#include "engine/render/camera.h"
#include "engine/serialize/scene_file.h"
#include "engine/ui/joystick.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_image.h"
#include "game/cargo/cargo.h"
#include "game/cargo/cargo_container.h"
#include "game/levels/level_controller.h"
#include "game/levels/level_data.h"
#include "game/ship/camera_controller.h"
#include "game/ship/character_motor.h"
#include "game/ship/fuel.h"
#include "game/ship/joystick_input.h"
#include "game/ship/player_move_controller.h"
#include "game/ship/ship_model_controller.h"
#include "game/ship/ship_motion_smoothing.h"
#include "support/world.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace shiptest {

constexpr float kFrame = 0.02f;  // one physics step per frame

// A model template: an empty root named `name` with one child, so a swap can be told apart.
inline std::shared_ptr<engine::Template> ModelTemplate(const std::string& name) {
  auto root = std::make_unique<engine::GameObject>(name);
  root->AddChild(std::make_unique<engine::GameObject>("Hull"));
  auto t = std::make_shared<engine::Template>();
  t->SetRoot(std::move(root));
  return t;
}

struct ShipOptions {
  int tank = 100;     // baseFuelCapacity
  int tankStep = 20;  // upgradeFuelCapacityValue
  float fuelForDriving = 0.5f;
  int capacity = 10;  // baseCargoCapacity
  int models = 4;
  int levelToRelocate = 3;
  bool withModels = true;  // a ShipModelController on the model holder
};

class ShipTest : public engine::testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    ASSERT_TRUE(engine::Prefs::Store().OpenInMemory());
  }
  void TearDown() override {
    engine::Prefs::Close();
    WorldTest::TearDown();
  }

  void Build(const ShipOptions& o = {}) {
    engine::Scene& s = scene();
    s.BeginBuild();
    engine::GameObject& cam = s.CreateGameObject("Main Camera");
    cam.SetTag("MainCamera");
    cam.AddComponent<engine::Camera>();
    cam.transform().SetEulerAngles(engine::Vec3(80, 0, 0));
    camera = &cam.AddComponent<CameraController>();
    camera->offset = engine::Vec3(0, 30, -5);

    engine::GameObject& canvas = s.CreateGameObject("Canvas");
    engine::GameObject& stickObject = s.CreateGameObject("Joystick", &canvas.transform());
    stick = &stickObject.AddComponent<engine::Joystick>();
    engine::GameObject& manager = s.CreateGameObject("GameManager");
    input = &manager.AddComponent<JoystickInput>();
    panel = &s.CreateGameObject(Fuel::kPanelName, &canvas.transform());
    engine::GameObject& gaugeObject = s.CreateGameObject("Gauge", &panel->transform());
    gauge = &gaugeObject.AddComponent<engine::UiImage>();
    gauge->SetType(engine::ImageType::Filled);

    engine::GameObject& level = s.CreateGameObject("Level");
    controller = &level.AddComponent<LevelController>();
    data = std::make_shared<LevelData>();
    data->baseFuelCapacity = o.tank;
    data->upgradeFuelCapacityValue = o.tankStep;
    data->baseCargoCapacity = o.capacity;
    data->upgradeCargoCapacityValue = 5;
    data->percentToLostCargoAfterAttack = {10, 10};
    controller->levelDataSO = data;
    controller->levelToRelocate = o.levelToRelocate;
    engine::GameObject& gate = s.CreateGameObject("Gate", &level.transform());
    gate.transform().SetPosition(engine::Vec3(500, 0, 500));  // far from the ship's sailing
    controller->gate = &gate.AddComponent<engine::BoxCollider>();
    engine::GameObject& passage = s.CreateGameObject("Passage", &level.transform());
    passage.transform().SetPosition(engine::Vec3(-500, 0, 500));
    auto& trigger = passage.AddComponent<engine::BoxCollider>();
    trigger.SetIsTrigger(true);
    trigger.SetEnabled(false);
    controller->triggerRelocation = &trigger;

    ship = &s.CreateGameObject("Ship", &level.transform());
    ship->SetTag("Player");
    ship->transform().SetPosition(engine::Vec3(0, 0.5f, 0));
    body = &ship->AddComponent<engine::Rigidbody>();
    body->SetUseGravity(false);
    body->SetConstraints(engine::kFreezePositionY | engine::kFreezeRotation);
    ship->AddComponent<engine::BoxCollider>().SetSize(engine::Vec3(2, 1.5f, 5));
    agent = &ship->AddComponent<engine::NavAgent>();
    agent->SetStoppingDistance(1);
    agent->SetSpeed(7);
    motor = &ship->AddComponent<CharacterMotor>();
    hold = &ship->AddComponent<CargoContainer>();
    hold->levelController = controller;
    engine::GameObject& deck = s.CreateGameObject("Deck", &ship->transform());
    hold->_pointsForCargo = &deck.transform();
    fuel = &ship->AddComponent<Fuel>();
    fuel->levelController = controller;
    fuel->_fuelForDriving = o.fuelForDriving;
    mover = &ship->AddComponent<PlayerMoveController>();
    mover->_speedMove = 400;  // 8 units a second
    mover->_portSpeed = 5;
    mover->_evacuationTime = 4;
    engine::GameObject& deck1 = s.CreateGameObject("DeckLevel1", &ship->transform());
    deck1.transform().SetLocalPosition(engine::Vec3(0, 0.2f, 1));
    deckLevel1 = &deck1.transform();
    holder = &s.CreateGameObject("Models", &ship->transform());
    engine::GameObject& first = s.CreateGameObject("Placeholder", &holder->transform());
    first.transform().SetLocalScale(engine::Vec3(2));
    if (o.withModels) {
      models = &holder->AddComponent<ShipModelController>();
      for (int i = 0; i < o.models; ++i) models->ships.emplace_back(ModelTemplate("Model" + std::to_string(i)));
      models->currentModel = &first;
      models->newPointForCargo = deckLevel1;
      models->cargoContainer = hold;
      models->levelController = controller;
    }
    controller->ship = &ship->transform();
    s.EndBuild();
    Frames(1);  // first frames: the tank is sized, the camera has its target
  }

  // Frames as the runners make them: the input fed so far counts from the frame's start.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      engine::Input::BeginFrame();
      engine::testing::RunFrames(1, kFrame);
    }
  }
  void Seconds(double s) { Frames(static_cast<int>(s / kFrame + 0.5)); }
  void Stick(engine::Vec2 d) { stick->SetDirection(d); }

  // Puts `n` boxes into the hold as if a load had ended.
  void Load(int n) {
    for (int i = 0; i < n; ++i) {
      engine::GameObject& box = scene().CreateGameObject("Box" + std::to_string(i), hold->NewPointFotCargo());
      hold->Cargoes.emplace_back(&box.AddComponent<Cargo>());
    }
    hold->state = n > 0 ? CargoContainer::HoldState::Loaded : CargoContainer::HoldState::Empty;
  }
  float Speed() const { return glm::length(body->Velocity()); }

  std::shared_ptr<LevelData> data;
  CameraController* camera = nullptr;
  engine::Joystick* stick = nullptr;
  JoystickInput* input = nullptr;
  engine::GameObject* panel = nullptr;
  engine::UiImage* gauge = nullptr;
  LevelController* controller = nullptr;
  engine::GameObject* ship = nullptr;
  engine::Rigidbody* body = nullptr;
  engine::NavAgent* agent = nullptr;
  CharacterMotor* motor = nullptr;
  CargoContainer* hold = nullptr;
  Fuel* fuel = nullptr;
  PlayerMoveController* mover = nullptr;
  engine::Transform* deckLevel1 = nullptr;
  engine::GameObject* holder = nullptr;
  ShipModelController* models = nullptr;
};

}  // namespace shiptest
