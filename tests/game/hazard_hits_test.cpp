// What the hazards cost a loaded ship in a small harbour: a shark's bite (cargo overboard at the
// sighting, the rocking, the dash, the vanishing and the respawn) and a wave's ride (carried, let go
// with a rock and a loss, the wave sinking twice as fast, even long after its own life has passed).
#include "engine/audio/audio.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/transform.h"
#include "engine/physics/box_collider.h"
#include "engine/pool/pools.h"
#include "engine/render/mesh_filter.h"
#include "game/hazards/field_of_view.h"
#include "game/hazards/fov_controller.h"
#include "game/hazards/shark.h"
#include "game/hazards/shark_spawner.h"
#include "game/hazards/wave.h"
#include "harbor_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace engine;

constexpr int kShipLayer = 8;

class HazardHitsTest : public harbortest::HarborTest {
 protected:
  // A loaded ship (10 of 10 boxes) free to sail, at x = 0 off port 0.
  void LoadedShip() {
    Build({0, 60});
    ship->SetLayer(kShipLayer);
    Enter(0);
    Seconds(3);
    ASSERT_EQ(hold->Cargoes.size(), 10u);
    mover->ChangeMoveStatus(true);
    ship->transform().SetPosition(Vec3(0, 0.5f, 20));
    Frames(1);
  }
  // A shark 5 behind the ship's stern, looking at it, patrolling away past it: it bites at once.
  Shark& SharkBehindTheShip() {
    auto root = std::make_unique<GameObject>("Shark");
    Shark& proto = root->AddComponent<Shark>();
    proto.moveSpeed = 3;
    proto.attackMoveSpeed = 12;
    FoVController& controller = root->AddComponent<FoVController>();
    auto coneObject = std::make_unique<GameObject>("Cone");
    FieldOfView& fov = coneObject->AddComponent<FieldOfView>();
    fov.viewRadius = 8;
    fov.viewAngle = 40;
    fov.targetMask = LayerMask::Of({kShipLayer});
    fov.obstacleMask = LayerMask(0);
    fov.shark = &proto;
    fov.viewMeshFilter = &coneObject->AddComponent<MeshFilter>();
    controller._fieldOfViews.push_back(&fov);
    root->AddChild(std::move(coneObject));
    auto prefab = std::make_shared<Template>();
    prefab->SetRoot(std::move(root));

    GameObject& cell = scene().CreateGameObject("SharkCell");
    SharkSpawner& spawner = cell.AddComponent<SharkSpawner>();
    spawner.targetSharkCount = 1;
    spawner.sharkTemplate = prefab;
    GameObject& spawn = scene().CreateGameObject("Spawn");
    spawn.transform().SetPosition(Vec3(0, 0, 15));
    spawner.spawnPoints.push_back(&spawn.transform());
    GameObject& far = scene().CreateGameObject("Waypoint");
    far.transform().SetPosition(Vec3(0, 0, 80));
    spawner.sharkWaypoints.push_back(&far.transform());
    spawner.Init();
    return *spawner.sharks.at(0)->GetComponent<Shark>();
  }
};

TEST_F(HazardHitsTest, ASharksBiteCostsCargoAndRocksTheShipAtTheSighting) {
  LoadedShip();
  const int buzzes = Audio::Vibrations();
  Shark& shark = SharkBehindTheShip();

  Frames(2);
  EXPECT_EQ(Audio::Vibrations(), buzzes + 1) << "the bite buzzes the phone once";
  // 10 % of a capacity of 10, plus one: 2 boxes, at the sighting, before the shark has reached the ship.
  EXPECT_EQ(hold->Cargoes.size(), 8u);
  EXPECT_TRUE(hold->NotEmpty());
  EXPECT_TRUE(mover->Oscillating());
  EXPECT_TRUE(shark.Attacking());
  EXPECT_GT(glm::distance(shark.transform().Position(), ship->transform().Position()), 2);
  int frames = 0;
  while (shark.gameObject().ActiveSelf() && frames < 300) {
    Frames(1);
    ++frames;
  }
  ASSERT_FALSE(shark.gameObject().ActiveSelf()) << "it reached the ship and vanished";
  EXPECT_EQ(hold->Cargoes.size(), 8u) << "the dash itself costs nothing";
  Seconds(2.05);
  EXPECT_TRUE(shark.gameObject().ActiveSelf());
  EXPECT_TRUE(shark.Patrolling());
}

TEST_F(HazardHitsTest, AWaveCarriesTheShipThenDropsItWithARockAndALoss) {
  LoadedShip();
  auto root = std::make_unique<GameObject>("Wave");
  Wave& proto = root->AddComponent<Wave>();
  proto.blendShapeSpeed = 100;
  auto& trigger = root->AddComponent<BoxCollider>();
  trigger.SetSize(Vec3(6, 2, 2));
  trigger.SetIsTrigger(true);
  auto prefab = std::make_shared<Template>();
  prefab->SetRoot(std::move(root));
  Pool* pool = Pools::Create("Waves", nullptr, nullptr);
  pool->AddTemplate(prefab);

  const int buzzes = Audio::Vibrations();
  // Straight at the ship from 8 units off its side, too wide to miss.
  GameObject* g = pool->Spawn(Vec3(-8, 0, 20), EulerToQuat(Vec3(0, 90, 0)));
  Wave& wave = *g->GetComponent<Wave>();
  g->GetComponent<BoxCollider>()->SetSize(Vec3(8, 2, 2));
  int despawns = 0;
  wave.onDespawn.Add([&] { ++despawns; });
  wave.Setup(Vec3(-8, 0, 20), EulerToQuat(Vec3(0, 90, 0)));
  int frames = 0;
  while (!mover->OnWave() && frames < 120) {
    Frames(1);
    ++frames;
  }
  ASSERT_TRUE(mover->OnWave()) << "the wave never reached the ship";
  EXPECT_EQ(Audio::Vibrations(), buzzes + 1) << "the wave's hit buzzes the phone once";
  EXPECT_TRUE(wave.withShip);
  EXPECT_FALSE(mover->IsCanMove());
  // Carried along, past the wave's own 1.7 s life.
  Seconds(1.9);
  EXPECT_TRUE(mover->OnWave());
  EXPECT_FALSE(wave.waveDestroed);
  EXPECT_EQ(despawns, 0);
  EXPECT_NEAR(ship->transform().Position().x, wave.transform().Position().x, 0.5f);
  EXPECT_EQ(hold->Cargoes.size(), 10u);
  Seconds(0.15);
  EXPECT_FALSE(mover->OnWave());
  EXPECT_TRUE(mover->IsCanMove());
  EXPECT_TRUE(mover->Oscillating());
  EXPECT_EQ(hold->Cargoes.size(), 8u);
  EXPECT_TRUE(wave.waveDestroed);
  EXPECT_EQ(despawns, 1);
  Seconds(0.6);  // twice the speed: flat within half a second
  EXPECT_FALSE(wave.gameObject().ActiveSelf());
  Pools::RemoveOwnedBy(nullptr);
}

// The buzz is part of the game's sound: the speaker button's mute silences it too, and what the
// platform's vibrator is asked is the game's own length.
TEST_F(HazardHitsTest, AMutedGameNeverVibrates) {
  std::vector<int> asked;
  Audio::SetVibrator([&](int ms) { asked.push_back(ms); });
  LoadedShip();
  Audio::SetMuted(true);
  const int buzzes = Audio::Vibrations();
  SharkBehindTheShip();
  Frames(2);
  EXPECT_EQ(hold->Cargoes.size(), 8u) << "the bite happened";
  EXPECT_EQ(Audio::Vibrations(), buzzes);
  EXPECT_TRUE(asked.empty());
  Audio::SetMuted(false);
  Audio::Vibrate(Shark::kBiteVibrationMs);
  EXPECT_EQ(asked, std::vector<int>{Shark::kBiteVibrationMs});
  Audio::SetVibrator(nullptr);
}

}  // namespace
