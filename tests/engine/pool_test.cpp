// Object pools: spawning, despawning and spares, and the pools a scene names.
// Sections: pools on their own · the scene component.
#include "engine/core/application.h"
#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/pool/pool_manager.h"
#include "engine/pool/pools.h"
#include "engine/serialize/scene_file.h"
#include "support/world.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace engine {
namespace {

namespace fs = std::filesystem;
using testing::RunFrames;

// Counts the hooks of every instance, so that a test sees which ran on a spawn and a despawn.
class PoolProbe : public Component {
 public:
  // Written under the key "value", which is also the key the template JSON in
  // PoolsAreReadFromAScene uses to set it to 7.
  int value = 0;
  // Static, so the counts survive from one test to the next until ResetCounts clears them.
  static inline int created = 0, activated = 0, deactivated = 0, destroyed = 0;
  static void ResetCounts() { created = activated = deactivated = destroyed = 0; }
  void Visit(FieldVisitor& v) override { v.Field("value", value); }
  void OnCreate() override { ++created; }
  void OnActivate() override { ++activated; }
  void OnDeactivate() override { ++deactivated; }
  void OnDestroy() override { ++destroyed; }
};
// The registered name differs from the class name, and scene files go by the registered one: the
// JSON in PoolsAreReadFromAScene says "PoolTestProbe", so the two strings must change together.
ENGINE_REGISTER_COMPONENT_AS(PoolProbe, "PoolTestProbe");

// Builds the prototype outside any scene and hands its ownership to the template. Its own probe
// must not run hooks: SetUp resets the counts before calling this, and the tests then expect one
// creation after one spawn.
std::shared_ptr<Template> MakeTemplate(const std::string& name, int value) {
  auto root = std::make_unique<GameObject>(name);
  root->AddComponent<PoolProbe>().value = value;
  root->AddChild(std::make_unique<GameObject>("Shine"));
  auto t = std::make_shared<Template>();
  t->SetRoot(std::move(root));
  return t;
}

class PoolTest : public testing::WorldTest {
 protected:
  // The base class goes first because scene() is used below to make the container.
  void SetUp() override {
    WorldTest::SetUp();
    PoolProbe::ResetCounts();
    coin = MakeTemplate("Coin", 25);
    gem = MakeTemplate("Gem", 100);
    container = &scene().CreateGameObject("Coins").transform();
  }
  void TearDown() override {
    // Pools are held in a static registry, so they have to be removed by owner; nullptr matches
    // the owner that MakePool passes to Create.
    Pools::RemoveOwnedBy(nullptr);  // the pools made by code in the test
    WorldTest::TearDown();
  }
  // Coin is added first, which makes it the template that a Spawn without a prototype uses. Tests
  // that need a second template add it to the returned pool.
  Pool& MakePool(const std::string& name = "CoinsPool", int preload = 0) {
    Pool* p = Pools::Create(name, container, nullptr);
    EXPECT_NE(p, nullptr);
    p->AddTemplate(coin, preload);
    return *p;
  }
  static Quat Yaw(float degrees) { return EulerToQuat({0, degrees, 0}); }

  std::shared_ptr<Template> coin, gem;
  Transform* container = nullptr;
};

// Compares the forward vector instead of the quaternion, since q and -q are the same rotation. Yaw
// 0 faces +Z, so yaw 90 expects x = 1 and z = 0, and yaw 180 expects x = 0 and z = -1.
void ExpectPose(const GameObject& g, const Vec3& position, float yaw) {
  Vec3 p = g.transform().Position();
  EXPECT_NEAR(glm::distance(p, position), 0.f, 1e-4f) << g.Path();
  Vec3 f = g.transform().Forward();
  EXPECT_NEAR(f.x, std::sin(glm::radians(yaw)), 1e-4f) << g.Path();
  EXPECT_NEAR(f.z, std::cos(glm::radians(yaw)), 1e-4f) << g.Path();
}

TEST_F(PoolTest, SpawnInstantiatesWhenEmptyAndReusesWhatWasDespawned) {
  Pool& pool = MakePool();
  GameObject* first = pool.Spawn({1, 2, 3}, Yaw(90));
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->ActiveInHierarchy());
  EXPECT_EQ(first->transform().Parent(), container);
  EXPECT_EQ(first->GetComponent<PoolProbe>()->value, 25) << "a copy of the template";
  ExpectPose(*first, {1, 2, 3}, 90);
  EXPECT_EQ(PoolProbe::created, 1);
  EXPECT_EQ(pool.SpawnedCount(), 1);

  EXPECT_TRUE(pool.Despawn(*first));
  // ActiveSelf looks at the object's own flag, so this shows that the despawn switched off the
  // instance itself and not a parent.
  EXPECT_FALSE(first->ActiveSelf());
  EXPECT_EQ(PoolProbe::deactivated, 1);
  EXPECT_TRUE(pool.IsAvailable(*first));
  EXPECT_EQ(pool.SpawnedCount(), 0);
  EXPECT_EQ(pool.AvailableCount(), 1);

  GameObject* again = pool.Spawn({-4, 0, 8}, Yaw(180));
  EXPECT_EQ(again, first) << "the spare is handed out again";
  EXPECT_TRUE(again->ActiveInHierarchy());
  ExpectPose(*again, {-4, 0, 8}, 180);
  EXPECT_EQ(PoolProbe::created, 1) << "a reused instance is not created twice";
  // One activation for the first spawn and one for the reuse, while OnCreate stays at one: setup
  // that must be repeated for a reused object belongs in OnActivate.
  EXPECT_EQ(PoolProbe::activated, 2);
  EXPECT_EQ(pool.AvailableCount(), 0);

  // The only spare went out as `again` and is still in use, so this spawn has to instantiate.
  GameObject* second = pool.Spawn({0, 0, 0}, Yaw(0));
  EXPECT_NE(second, first) << "nothing spare: a new instance";
  EXPECT_EQ(pool.SpawnedCount(), 2);
  EXPECT_EQ(PoolProbe::created, 2);
}

TEST_F(PoolTest, ASpawnGoesUnderTheGivenParentAndComesBackUnderTheContainer) {
  Pool& pool = MakePool();
  Transform& hud = scene().CreateGameObject("Hud").transform();
  // Moved off the origin so that world and local positions differ: a spawn at world x = 5 under a
  // parent at x = 100 must have local x = 5 - 100 = -95.
  hud.SetPosition({100, 0, 0});
  GameObject* g = pool.Spawn({5, 0, 0}, Yaw(0), &hud);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->transform().Parent(), &hud);
  ExpectPose(*g, {5, 0, 0}, 0);  // the pose is in world space whatever the parent
  EXPECT_NEAR(g->transform().LocalPosition().x, -95.f, 1e-4f);

  // The static call gets no pool name; the owning pool is found from the object alone.
  EXPECT_TRUE(Pools::Despawn(*g));
  EXPECT_EQ(g->transform().Parent(), container);
  GameObject* again = pool.Spawn({7, 0, 0}, Yaw(0), &hud);
  EXPECT_EQ(again, g);
  EXPECT_EQ(again->transform().Parent(), &hud);
  ExpectPose(*again, {7, 0, 0}, 0);
}

TEST_F(PoolTest, PreloadedSparesWaitInactiveWithoutRunningHooks) {
  Pool& pool = MakePool("CoinsPool", 3);
  EXPECT_EQ(pool.AvailableCount(), 3);
  EXPECT_EQ(container->ChildCount(), 3);
  for (Transform* c : container->Children()) EXPECT_FALSE(c->gameObject().ActiveSelf());
  EXPECT_EQ(PoolProbe::created, 0) << "a spare's hooks wait for its first spawn";
  EXPECT_EQ(PoolProbe::activated, 0);

  // Three spawns use up the preloaded spares and the fourth instantiates. No parent is given, so
  // all four sit under the container, and each has had its OnCreate by then.
  for (int i = 0; i < 4; ++i) ASSERT_NE(pool.Spawn({0, 0, 0}, Yaw(0)), nullptr);
  EXPECT_EQ(container->ChildCount(), 4);
  EXPECT_EQ(PoolProbe::created, 4);
  EXPECT_EQ(pool.AvailableCount(), 0);
  EXPECT_EQ(pool.SpawnedCount(), 4);
}

// The ways a pooled object can vanish without going through Despawn, each of which the pool's
// counts must follow.
enum class Destroy { SpawnedNow, SpawnedAtFrameEnd, SpareNow, ContainerNow };

// Every case starts with two objects spawned (a and b) and one spare, so losing a spawned one
// leaves 1 and 1, and losing the spare leaves 2 and 0.
TEST_F(PoolTest, ADestroyedPooledObjectIsLetGo) {
  struct Case {
    const char* name;
    Destroy how;
    int spawnedAfter, availableAfter;
  } cases[] = {
      {"spawned, destroyed at once", Destroy::SpawnedNow, 1, 1},
      {"spawned, destroyed at the end of the frame", Destroy::SpawnedAtFrameEnd, 1, 1},
      {"waiting as a spare", Destroy::SpareNow, 2, 0},
      {"its container destroyed with the spares", Destroy::ContainerNow, 2, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one fixture, so world, pools and counts are cleared by hand for each. The
    // container is made anew because the pointer from the previous round belongs to the old world,
    // and the old pool must go because MakePool reuses its name.
    testing::ResetWorld();
    Pools::RemoveOwnedBy(nullptr);
    PoolProbe::ResetCounts();
    container = &scene().CreateGameObject("Coins").transform();
    Pool& pool = MakePool();
    Ref<GameObject> a(pool.Spawn({0, 0, 0}, Yaw(0)));
    Ref<GameObject> b(pool.Spawn({0, 0, 0}, Yaw(0)));
    Ref<GameObject> spare(pool.Spawn({0, 0, 0}, Yaw(0)));
    pool.Despawn(*spare);
    switch (c.how) {
      case Destroy::SpawnedNow: scene().DestroyImmediate(a.Get()); break;
      case Destroy::SpawnedAtFrameEnd:
        scene().Destroy(a.Get());
        // Destroy is deferred to the end of the frame, so a frame has to run before the counts are
        // read.
        RunFrames(1);
        break;
      case Destroy::SpareNow: scene().DestroyImmediate(spare.Get()); break;
      case Destroy::ContainerNow:
        // Spawning put a and b under the container; left there, they would be destroyed along with
        // it and the expected count of 2 would not hold.
        a->transform().SetParent(nullptr);  // spawned ones out in the world stay
        b->transform().SetParent(nullptr);
        scene().DestroyImmediate(&container->gameObject());
        break;
    }
    EXPECT_EQ(pool.SpawnedCount(), c.spawnedAfter);
    EXPECT_EQ(pool.AvailableCount(), c.availableAfter);
    // The next spawns hand out only live objects, and new ones once the live spares are used up.
    for (int i = 0; i < 3; ++i) {
      GameObject* g = pool.Spawn({0, 0, 0}, Yaw(0));
      ASSERT_NE(g, nullptr);
      EXPECT_TRUE(g->ActiveInHierarchy());
      EXPECT_NE(g->GetScene(), nullptr);
    }
    // Three more are out whether they came from a spare or were new. With one spare left, the
    // first spawn takes it and the other two instantiate: 1 + 3 = 4.
    EXPECT_EQ(pool.SpawnedCount(), c.spawnedAfter + 3);
    EXPECT_EQ(pool.AvailableCount(), 0);
  }
}

TEST_F(PoolTest, ACoinDestroyedOnLandingLeavesThePoolWorking) {
  // Screen coins go back to their pool, world coins are destroyed on landing: both through one pool.
  Pool& pool = MakePool("CoinsWorldPool");
  // Nothing is despawned here, so each round needs a new instance, and the spawned count must fall
  // back through the destruction alone.
  for (int round = 0; round < 5; ++round) {
    GameObject* g = pool.Spawn({0, 0, 0}, Yaw(0));
    ASSERT_NE(g, nullptr);
    scene().Destroy(g);
    RunFrames(1);
  }
  EXPECT_EQ(pool.SpawnedCount(), 0);
  EXPECT_EQ(pool.AvailableCount(), 0);
  EXPECT_EQ(PoolProbe::destroyed, 5);
}

TEST_F(PoolTest, EachTemplateOfAPoolKeepsItsOwnSpares) {
  Pool& pool = MakePool("Waves");
  pool.AddTemplate(gem);
  // Passing a template's root picks which template to spawn; without it the pool uses its default.
  GameObject* g = pool.Spawn(*gem->Root(), {0, 0, 0}, Yaw(0));
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->Name(), "Gem");
  pool.Despawn(*g);
  GameObject* c = pool.Spawn({0, 0, 0}, Yaw(0));  // the first template added is the default
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->Name(), "Coin");
  EXPECT_NE(c, g);
  EXPECT_EQ(Pools::Spawn("Waves", *gem, {0, 0, 0}, Yaw(0)), g) << "the gem spare is still there for a gem";
}

TEST_F(PoolTest, DespawnOutsideAnyPoolDestroysAndATwiceDespawnedObjectStaysPut) {
  Pool& pool = MakePool();
  GameObject* g = pool.Spawn({0, 0, 0}, Yaw(0));
  // Held by a Ref because it is queried after the object has been destroyed.
  Ref<GameObject> stranger(&scene().CreateGameObject("Stranger"));
  LogCapture log;
  EXPECT_TRUE(Pools::Despawn(*g));
  // False covers two cases: an object that is already a spare, which is silent, and one that no
  // pool owns, which logs a warning and is destroyed.
  EXPECT_FALSE(Pools::Despawn(*g)) << "already back";
  EXPECT_EQ(log.Entries().size(), 0u);
  EXPECT_TRUE(IsAlive(g));
  EXPECT_EQ(pool.AvailableCount(), 1);

  EXPECT_FALSE(Pools::Despawn(*stranger));
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);
  EXPECT_TRUE(log.Contains("Stranger"));
  // The stranger's destruction waits for the end of the frame.
  RunFrames(1);
  EXPECT_FALSE(stranger.IsAlive()) << "despawning says it is not needed any more";
}

TEST_F(PoolTest, AMissingPoolIsAnErrorThatNamesIt) {
  LogCapture log;
  EXPECT_EQ(Pools::Spawn("Nowhere", {0, 0, 0}, Yaw(0)), nullptr);
  EXPECT_TRUE(log.Contains("Nowhere"));
  // With the template in hand the game goes on with a plain instance.
  GameObject* g = Pools::Spawn("Nowhere", *coin, {1, 0, 0}, Yaw(0));
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->Name(), "Coin");
  // One error for each of the two spawns from "Nowhere": falling back to a plain instance still
  // reports the missing pool.
  EXPECT_EQ(log.Count(LogLevel::Error), 2);

  // A pool without templates exists but has nothing to copy, so Spawn logs the pool's name and
  // returns null.
  Pool* empty = Pools::Create("Empty", container, nullptr);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->Spawn({0, 0, 0}, Yaw(0)), nullptr);
  EXPECT_TRUE(log.Contains("Empty"));
}

// ---- the scene component ---------------------------------------------------------------------------

TEST_F(PoolTest, APoolManagerMakesItsPoolsAndTakesThemAwayWithIt) {
  GameObject& holder = scene().CreateGameObject("Pools");
  // Inactive while the component is added, so that the list is filled in before activation makes
  // the pools from it.
  holder.SetActive(false);
  auto& manager = holder.AddComponent<PoolManager>();
  // Each entry gives name, template, preload count and parent. An empty parent means the manager's
  // own transform becomes the container.
  manager.pools = {
      {"CargoWorldPool", AssetRef<Template>(coin), 2, {}},
      {"CargoWorldPool", AssetRef<Template>(gem), 1, {}},
      {"CoinsPool", AssetRef<Template>(coin), 0, container},
      {"", AssetRef<Template>(coin), 1, {}},
      {"Broken", {}, 1, {}},
  };
  LogCapture log;
  holder.SetActive(true);
  EXPECT_EQ(log.Count(LogLevel::Error), 2) << "the entry without a name and the one without a template";
  EXPECT_TRUE(log.Contains("Broken"));

  Pool* cargo = Pools::Get("CargoWorldPool");
  ASSERT_NE(cargo, nullptr);
  EXPECT_EQ(cargo->Container(), &holder.transform());
  // 2 coins and 1 gem are preloaded into the one pool, 3 spares in total.
  EXPECT_EQ(cargo->AvailableCount(), 3) << "entries that share a name make one pool";
  ASSERT_NE(Pools::Get("CoinsPool"), nullptr);
  EXPECT_EQ(Pools::Get("CoinsPool")->Container(), container);
  EXPECT_EQ(Pools::Get("Broken"), nullptr);

  // A second manager cannot take a name that is held.
  GameObject& other = scene().CreateGameObject("OtherPools");
  other.SetActive(false);
  other.AddComponent<PoolManager>().pools = {{"CoinsPool", AssetRef<Template>(gem), 0, {}}};
  other.SetActive(true);
  // The two errors from the first manager plus one for the refused name.
  EXPECT_EQ(log.Count(LogLevel::Error), 3);
  // The pool still has the coin as its default, so the second manager did not replace it with a
  // gem pool.
  EXPECT_EQ(Pools::Get("CoinsPool")->DefaultPrototype(), coin->Root());

  // Both pools go with their manager, including CoinsPool, whose container lies outside the holder
  // and is still alive.
  scene().DestroyImmediate(&holder);
  EXPECT_EQ(Pools::Get("CargoWorldPool"), nullptr);
  EXPECT_EQ(Pools::Get("CoinsPool"), nullptr);
}

TEST_F(PoolTest, PoolsAreReadFromAScene) {
  // The content directory is global to the process, so the old value is kept and put back at the
  // end.
  fs::path saved = Application::ContentDir();
  // The process id keeps test processes running at the same time out of each other's files.
  fs::path dir = fs::temp_directory_path() / ("hr_pool_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "Templates");
  fs::create_directories(dir / "Scenes");
  // The temporary stream is destroyed at the end of the statement, which closes the file before
  // the scene is loaded.
  std::ofstream(dir / "Templates/Coin.json")
      << R"({"objects": [{"name": "Coin", "components": [{"type": "PoolTestProbe", "value": 7}]}]})";
  std::ofstream(dir / "Scenes/Level.json") << R"({"objects": [
      {"name": "Canvas", "children": [{"name": "Coins"}]},
      {"name": "Pools", "components": [{"type": "PoolManager", "pools": [
        {"name": "CoinsPool", "template": "Templates/Coin.json", "preload": 4, "parent": "#Canvas/Coins"}]}]}]})";
  Application::SetContentDir(dir);

  std::vector<ContentError> errors;
  bool loaded = SceneFile::LoadInto(scene(), "Scenes/Level.json", errors);
  // Reported before the assertion below, so that a failed load shows its reasons.
  for (const auto& e : errors) ADD_FAILURE() << e.ToString();
  ASSERT_TRUE(loaded);
  Pool* pool = Pools::Get("CoinsPool");
  ASSERT_NE(pool, nullptr);
  EXPECT_EQ(pool->AvailableCount(), 4);
  EXPECT_EQ(pool->Container(), &scene().FindPath("Canvas/Coins")->transform());
  GameObject* g = Pools::Spawn("CoinsPool", {0, 0, 0}, Yaw(0));
  ASSERT_NE(g, nullptr);
  // 7 comes from the file; the fixture's own coin has 25, so this shows which template was used.
  EXPECT_EQ(g->GetComponent<PoolProbe>()->value, 7);

  Application::SetContentDir(saved);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace engine
