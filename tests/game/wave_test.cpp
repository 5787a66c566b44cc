// A wave's run on its own: it rises, rolls along its heading, sinks at the end of its life and goes
// back to the pool "Waves"; a rock flattens it at once and twice as fast; a reused wave draws its speed
// around the last one and within its bounds.
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/transform.h"
#include "engine/physics/box_collider.h"
#include "engine/pool/pools.h"
#include "engine/serialize/scene_file.h"
#include "game/hazards/wave.h"
#include "support/world.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace engine;
using engine::testing::RunFrames;

class WaveTest : public engine::testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    auto root = std::make_unique<GameObject>("Wave");
    Wave& w = root->AddComponent<Wave>();
    w.blendShapeSpeed = 100;  // a full rise in one second
    auto& trigger = root->AddComponent<BoxCollider>();
    trigger.SetSize(Vec3(6, 2, 2));
    trigger.SetIsTrigger(true);
    prefab = std::make_shared<Template>();
    prefab->SetRoot(std::move(root));
    pool = Pools::Create("Waves", nullptr, nullptr);
    pool->AddTemplate(prefab);
  }
  void TearDown() override {
    Pools::RemoveOwnedBy(nullptr);
    WorldTest::TearDown();
  }
  Wave& Spawn(Vec3 at = Vec3(0), Quat rot = Quat(1, 0, 0, 0)) {
    GameObject* g = pool->Spawn(at, rot);
    Wave* w = g->GetComponent<Wave>();
    w->onDespawn.Add([this] { ++despawned; });
    w->Setup(at, rot);
    return *w;
  }
  std::shared_ptr<Template> prefab;
  Pool* pool = nullptr;
  int despawned = 0;
};

TEST_F(WaveTest, RisesRollsAlongItsHeadingThenSinksIntoThePool) {
  Wave& w = Spawn(Vec3(0, 0, 0));
  EXPECT_FLOAT_EQ(w.GetBlendShapeValue(0), 100);  // starts flat
  float yaw = w.transform().EulerAngles().y;
  EXPECT_TRUE(yaw <= 20.01f || yaw >= 339.99f) << yaw;
  EXPECT_GE(w.speed, 7.5f);
  EXPECT_LE(w.speed, 12.f);

  RunFrames(30);  // 0.5 s
  EXPECT_NEAR(w.GetBlendShapeValue(0), 50, 2);
  Vec3 p = w.transform().Position();
  Vec3 fwd = w.transform().Forward();
  EXPECT_NEAR(glm::length(p), w.speed * 0.5f, w.speed / 60 + 1e-3f);
  EXPECT_GT(glm::dot(glm::normalize(p), fwd), 0.999f);
  EXPECT_NEAR(p.y, 0, 1e-4f);

  RunFrames(60);  // 1.5 s: risen, still rolling
  EXPECT_FLOAT_EQ(w.GetBlendShapeValue(0), 0);
  EXPECT_FALSE(w.waveDestroed);
  EXPECT_EQ(despawned, 0);

  RunFrames(15);  // past 1.7 s: sinking, and out of the count at once
  EXPECT_TRUE(w.waveDestroed);
  EXPECT_EQ(despawned, 1);
  EXPECT_TRUE(w.gameObject().ActiveSelf());

  RunFrames(65);  // flat after one more second, then back in the pool
  EXPECT_FALSE(w.gameObject().ActiveSelf());
  EXPECT_TRUE(pool->IsAvailable(w.gameObject()));
  EXPECT_EQ(despawned, 1);  // the sinking emptied onDespawn
}

TEST_F(WaveTest, ARockFlattensItAtOnceAtTwiceTheSpeed) {
  GameObject& rock = scene().CreateGameObject("Rock");
  rock.transform().SetPosition(Vec3(0, 0, 8));
  rock.AddComponent<BoxCollider>().SetSize(Vec3(40, 4, 4));  // wide: the random heading still meets it
  Wave& w = Spawn();
  int frames = 0;
  while (!w.waveDestroed && frames < 120) {
    RunFrames(1);
    ++frames;
  }
  ASSERT_TRUE(w.waveDestroed) << "the wave never met the rock";
  EXPECT_LT(frames, 60) << "it sank at the end of its life, not at the rock";
  EXPECT_EQ(despawned, 1);
  float left = 100 - w.GetBlendShapeValue(0);  // weight still to go
  ASSERT_GT(left, 10);
  int sinkFrames = 0;
  while (w.gameObject().ActiveSelf() && sinkFrames < 120) {
    RunFrames(1);
    ++sinkFrames;
  }
  // 200 weight units per second: left / 200 s, plus the frame in which the end is seen.
  EXPECT_NEAR(sinkFrames, left / 200 * 60 + 1, 1.5);
  EXPECT_TRUE(pool->IsAvailable(w.gameObject()));
}

TEST_F(WaveTest, SinkingAgainRestartsTheSinkRatherThanVanishingAtOnce) {
  Wave& w = Spawn();
  RunFrames(60);
  w.Despawn(50);  // two seconds to flat
  RunFrames(30);
  w.Despawn(50);  // again, at the same pace from where it is
  EXPECT_TRUE(w.gameObject().ActiveSelf()) << "the first sinking's end must not put it away";
  EXPECT_EQ(despawned, 1) << "the count hears it once";
  RunFrames(60);
  EXPECT_TRUE(w.gameObject().ActiveSelf());
  RunFrames(45);
  EXPECT_FALSE(w.gameObject().ActiveSelf());
  EXPECT_TRUE(pool->IsAvailable(w.gameObject()));
}

TEST_F(WaveTest, AReusedWaveDrawsItsSpeedAroundTheLastRunWithinBounds) {
  Random::Seed(7);
  Wave& w = Spawn();
  for (int run = 0; run < 200; ++run) {
    float before = w.speed;
    w.Setup(Vec3(0), Quat(1, 0, 0, 0));
    EXPECT_GE(w.speed, std::max(w.minSpeed, before * 0.75f) - 1e-4f);
    EXPECT_LE(w.speed, std::min(w.maxSpeed, before * 1.25f) + 1e-4f);
  }
}

}  // namespace
