// A small harbour built in code for the cargo and order tests: a level root with its balance, a ship
// (movement, tank, hold with a deck point) and ports along the x axis, each with a stack point, a
// dock, a camera pose and an unloading point, all built in one pass so that the hold knows its
// capacity before the first port builds its stack.
#pragma once

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/physics/box_collider.h"
#include "engine/prefs/prefs.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/serialize/scene_file.h"
#include "game/cargo/cargo.h"
#include "game/cargo/cargo_container.h"
#include "game/cargo/cargoes_factory.h"
#include "game/orders/compass.h"
#include "game/orders/order_controller.h"
#include "game/cargo/port.h"
#include "game/cargo/spawn_cargo_world_pool.h"
#include "game/economy/coins_manager.h"
#include "game/economy/coins_take_world_manager.h"
#include "game/levels/level_controller.h"
#include "game/levels/level_data.h"
#include "game/ship/fuel.h"
#include "game/ship/player_move_controller.h"
#include "support/world.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace harbortest {

// A box template of `size` units with a Cargo that measures itself by its renderer.
inline std::shared_ptr<engine::Template> BoxTemplate(engine::Vec3 size = engine::Vec3(1, 0.8f, 1.2f)) {
  auto root = std::make_unique<engine::GameObject>("Box");
  root->AddComponent<engine::MeshFilter>().SetSharedMesh(engine::MeshBuilder::Box(size));
  auto& renderer = root->AddComponent<engine::MeshRenderer>();
  root->AddComponent<Cargo>()._meshRenderer = &renderer;
  auto t = std::make_shared<engine::Template>();
  t->SetRoot(std::move(root));
  return t;
}

inline std::shared_ptr<LevelData> Balance(int capacity, float minPercent = 10, float maxPercent = 10) {
  auto data = std::make_shared<LevelData>();
  data->priceForOneBox = 3;
  data->baseCargoCapacity = capacity;
  data->baseFuelCapacity = 100;
  data->upgradeCargoCapacityValue = 5;
  data->upgradeFuelCapacityValue = 20;
  data->percentToLostCargoAfterAttack = {minPercent, maxPercent};
  return data;
}

class HarborTest : public engine::testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    ASSERT_TRUE(engine::Prefs::Store().OpenInMemory());
    box = BoxTemplate();
  }
  void TearDown() override {
    engine::Prefs::Close();
    WorldTest::TearDown();
  }

  // Builds the level with ports at these x positions (z = 0) and the ship at `shipAt`.
  void Build(const std::vector<float>& portsX, engine::Vec3 shipAt = engine::Vec3(0), int capacity = 10) {
    engine::Scene& s = scene();
    s.BeginBuild();
    engine::GameObject& level = s.CreateGameObject("Level");
    controller = &level.AddComponent<LevelController>();
    controller->levelDataSO = Balance(capacity, percentMin, percentMax);
    menu = &s.CreateGameObject("ShopPanel", &level.transform());
    controller->_upgradeShipMenu = menu;

    ship = &s.CreateGameObject("Ship", &level.transform());
    ship->SetTag("Player");
    ship->transform().SetPosition(shipAt);
    shipCollider = &ship->AddComponent<engine::BoxCollider>();
    mover = &ship->AddComponent<PlayerMoveController>();
    fuel = &ship->AddComponent<Fuel>();
    hold = &ship->AddComponent<CargoContainer>();
    hold->levelController = controller;
    hold->_timeLoadCreation = 2;
    engine::GameObject& deck = s.CreateGameObject("Deck", &ship->transform());
    deck.transform().SetLocalPosition(engine::Vec3(0, 1, 0));
    hold->_pointsForCargo = &deck.transform();

    engine::GameObject& pool = s.CreateGameObject("Debris");
    debris = &pool.AddComponent<SpawnCargoWorldPool>();
    debris->cargoTemplate = box;
    debris->_parent = &pool.transform();
    engine::GameObject& money = s.CreateGameObject("Coins");
    coins = &money.AddComponent<CoinsManager>();
    money.AddComponent<CoinsTakeWorldManager>();  // no coin template: every coin pays as it leaves

    for (size_t i = 0; i < portsX.size(); ++i) {
      engine::GameObject& p = s.CreateGameObject("Port" + std::to_string(i), &level.transform());
      p.transform().SetPosition(engine::Vec3(portsX[i], 0, 0));
      p.transform().SetEulerAngles(engine::Vec3(0, portYaw, 0));  // ports face the open sea at any angle
      Port& port = p.AddComponent<Port>();
      port.cargoTemplate = box;
      static const char* const kNames[] = {"port.coral_cove", "port.gull_rock", "port.palm_quay", "port.lantern_point",
                                           "port.driftwood_bay"};
      port.nameKey = kNames[i % 5];
      auto child = [&](const char* name, engine::Vec3 local) {
        engine::GameObject& c = s.CreateGameObject(name, &p.transform());
        c.transform().SetLocalPosition(local);
        return &c.transform();
      };
      port.pointForSpawnCargo = child("Stack", engine::Vec3(3, 0.5f, 3));
      port.stoppingPlace = child("Dock", engine::Vec3(0, 0, -4));
      port.CameraPoint = child("CameraPose", engine::Vec3(0, 20, -20));
      port.pointGiveCargoInPort = child("Unload", engine::Vec3(3, 0.5f, 0));
      ports.push_back(&port);
    }

    engine::GameObject& orders = s.CreateGameObject("Orders", &level.transform());
    engine::GameObject& arrow = s.CreateGameObject("Arrow", &ship->transform());
    compass = &arrow.AddComponent<Compass>();
    compass->_arrow = &arrow.transform();
    order = &orders.AddComponent<OrderController>();
    order->_compass = compass;
    order->_playerMoveController = mover;
    order->_cargoContainer = hold;
    order->_player = ship;
    order->levelController = controller;
    controller->_orderController = order;
    controller->ship = &ship->transform();
    s.EndBuild();
  }

  // The ship sails into port i (its trigger's entry), as the physics world would report it.
  void Enter(size_t i) { ports[i]->OnTriggerEnter(*shipCollider); }
  void Stay(size_t i) { ports[i]->OnTriggerStay(*shipCollider); }
  void Frames(int n) { engine::testing::RunFrames(n); }
  void Seconds(double s) { Frames(static_cast<int>(s * 60 + 0.5)); }
  int Index(const Port* p) const {
    for (size_t i = 0; i < ports.size(); ++i)
      if (ports[i] == p) return static_cast<int>(i);
    return -1;
  }

  std::shared_ptr<engine::Template> box;
  float percentMin = 10, percentMax = 10;
  float portYaw = 40;
  LevelController* controller = nullptr;
  engine::GameObject* menu = nullptr;
  engine::GameObject* ship = nullptr;
  engine::BoxCollider* shipCollider = nullptr;
  PlayerMoveController* mover = nullptr;
  Fuel* fuel = nullptr;
  CargoContainer* hold = nullptr;
  SpawnCargoWorldPool* debris = nullptr;
  CoinsManager* coins = nullptr;
  std::vector<Port*> ports;
  Compass* compass = nullptr;
  OrderController* order = nullptr;
};

}  // namespace harbortest
