// Physics as the game uses it: trigger sequences, changes seen with no call, ray casts and overlaps
// with layer masks (checked against Bullet's own tests), bodies that follow the simulation and survive
// a kinematic round trip, a camera's ray through a screen point, and the layer settings of content.
//
// Sections: trigger sequences · queries · bodies · settings · bad input · camera rays.
#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/serialize/content_checks.h"
#include "engine/serialize/scene_file.h"
#include "engine/serialize/scene_manager.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "support/world.h"

#include <btBulletDynamicsCommon.h>
#include <gmock/gmock.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace engine {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr float kStep = 0.02f;  // one frame of this length runs exactly one physics step

// Writes every trigger hook it hears as "enter Other", "stay Other", "leave Other".
class TriggerLog : public Component {
 public:
  std::vector<std::string> heard;
  std::vector<Collider*> others;
  void OnTriggerEnter(Collider& other) override {
    heard.push_back("enter " + other.gameObject().Name());
    others.push_back(&other);
  }
  void OnTriggerStay(Collider& other) override { heard.push_back("stay " + other.gameObject().Name()); }
  void OnTriggerLeave(Collider& other) override { heard.push_back("leave " + other.gameObject().Name()); }
  std::vector<std::string> Take() { return std::exchange(heard, {}); }
};

class PhysicsTest : public testing::WorldTest {
 public:
  using WorldTest::scene;
  GameObject& Box(const std::string& name, Vec3 pos, Vec3 size = Vec3(1), int layer = 0, bool trigger = false) {
    GameObject& g = scene().CreateGameObject(name);
    g.SetLayer(layer);
    g.transform().SetPosition(pos);
    auto& c = g.AddComponent<BoxCollider>();
    c.SetSize(size);
    c.SetIsTrigger(trigger);
    return g;
  }
  GameObject& Sphere(const std::string& name, Vec3 pos, float radius = 0.5f, int layer = 0, bool trigger = false) {
    GameObject& g = scene().CreateGameObject(name);
    g.SetLayer(layer);
    g.transform().SetPosition(pos);
    auto& c = g.AddComponent<SphereCollider>();
    c.SetRadius(radius);
    c.SetIsTrigger(trigger);
    return g;
  }

 protected:
  void TearDown() override {
    Screen::ResetResolution();
    Layers::ResetNames();
    WorldTest::TearDown();
  }
  static void Steps(int n) { testing::RunFrames(n, kStep); }
};

// ---- trigger sequences ---------------------------------------------------------------------------

// A wave-like trigger "Wave" at the origin and a "Ship" (a simulated body without gravity) or a
// "Rock" (a static collider), each with a log. Each row runs its steps; after every step both logs
// are compared with what that step should have delivered.
struct TriggerWorld {
  GameObject* wave;
  GameObject* other;
  TriggerLog* waveLog;
  TriggerLog* otherLog;
};

struct TriggerStep {
  std::function<void(Scene&, TriggerWorld&)> before;  // what the game does before the step (may be empty)
  std::vector<std::string> wave;                      // what the trigger's object hears
  std::vector<std::string> other;                     // what the other object hears
  bool runStep = true;                                // false: check right after `before`
};

struct TriggerCase {
  const char* name;
  bool otherIsBody;
  std::vector<TriggerStep> steps;
};

void MoveOther(Scene&, TriggerWorld& w, Vec3 p) { w.other->transform().SetPosition(p); }

TEST_F(PhysicsTest, TriggerSequences) {
  const Vec3 inside(0.5f, 0, 0), outside(10, 0, 0);
  auto in = [=](Scene& s, TriggerWorld& w) { MoveOther(s, w, inside); };
  auto out = [=](Scene& s, TriggerWorld& w) { MoveOther(s, w, outside); };
  const std::vector<std::string> none;
  std::vector<TriggerCase> cases = {
      {"moving in, staying three steps, leaving",
       true,
       {{in, {"enter Ship"}, {"enter Wave"}},
        {{}, {"stay Ship"}, {"stay Wave"}},
        {{}, {"stay Ship"}, {"stay Wave"}},
        {{}, {"stay Ship"}, {"stay Wave"}},
        {out, {"leave Ship"}, {"leave Wave"}},
        {{}, none, none}}},
      {"disabling the trigger ends the overlap at once, enabling starts it again",
       true,
       {{in, {"enter Ship"}, {"enter Wave"}},
        {[](Scene&, TriggerWorld& w) { w.wave->GetComponent<Collider>()->SetEnabled(false); },
         {"leave Ship"},
         {"leave Wave"},
         false},
        {{}, none, none},
        {[](Scene&, TriggerWorld& w) { w.wave->GetComponent<Collider>()->SetEnabled(true); }, {"enter Ship"}, {"enter Wave"}}}},
      {"deactivating the other object",
       true,
       {{in, {"enter Ship"}, {"enter Wave"}},
        {[](Scene&, TriggerWorld& w) { w.other->SetActive(false); }, {"leave Ship"}, {"leave Wave"}, false},
        {{}, none, none}}},
      {"destroying the other object at the end of the frame",
       true,
       {{in, {"enter Ship"}, {"enter Wave"}},
        {[](Scene& s, TriggerWorld& w) {
           s.Destroy(w.other);
           w.otherLog = nullptr;  // it goes with its object
         },
         {"stay Ship", "leave Ship"},
         none},
        {{}, none, none}}},
      {"a trigger moved by its transform meets a static rock",
       false,
       {{[](Scene&, TriggerWorld& w) { w.wave->transform().SetPosition(Vec3(9.5f, 0, 0)); }, {"enter Rock"}, {"enter Wave"}},
        {[](Scene&, TriggerWorld& w) { w.wave->transform().Translate(Vec3(0.2f, 0, 0)); }, {"stay Rock"}, {"stay Wave"}},
        {[](Scene&, TriggerWorld& w) { w.wave->transform().SetPosition(Vec3(20, 0, 0)); }, {"leave Rock"}, {"leave Wave"}}}},
      {"a trigger moved by its transform meets a ship asleep at rest",
       true,
       {{[](Scene&, TriggerWorld& w) {
           Steps(150);  // three seconds at rest: Bullet has put the body to sleep
           EXPECT_TRUE(w.other->GetComponent<Rigidbody>()->IsSleeping());
           w.wave->transform().SetPosition(Vec3(9.5f, 0, 0));
         },
         {"enter Ship"},
         {"enter Wave"}},
        {{}, {"stay Ship"}, {"stay Wave"}},
        {[](Scene&, TriggerWorld& w) { w.wave->transform().SetPosition(Vec3(-10, 0, 0)); }, {"leave Ship"}, {"leave Wave"}}}},
      {"a body sailing in by its velocity",
       true,
       {{[](Scene&, TriggerWorld& w) {
           w.other->transform().SetPosition(Vec3(1.6f, 0, 0));                // 0.1 short of the trigger
           w.other->GetComponent<Rigidbody>()->SetVelocity(Vec3(-10, 0, 0));  // 0.2 units a step
         },
         none, none},
        {{}, {"enter Ship"}, {"enter Wave"}},  // the step that ends inside reports at the next one
        {[](Scene&, TriggerWorld& w) { w.other->GetComponent<Rigidbody>()->SetVelocity(Vec3(0)); },
         {"stay Ship"},
         {"stay Wave"}}}},
  };

  for (const TriggerCase& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ResetWorld();
    TriggerWorld w;
    w.wave = &Box("Wave", Vec3(0), Vec3(2), 0, true);
    w.waveLog = &w.wave->AddComponent<TriggerLog>();
    if (c.otherIsBody) {
      w.other = &Sphere("Ship", outside, 0.5f);
      w.other->AddComponent<Rigidbody>().SetUseGravity(false);
    } else {
      w.other = &Box("Rock", outside, Vec3(1));
    }
    w.otherLog = &w.other->AddComponent<TriggerLog>();
    Steps(1);
    ASSERT_THAT(w.waveLog->Take(), IsEmpty());
    for (size_t i = 0; i < c.steps.size(); ++i) {
      SCOPED_TRACE("step " + std::to_string(i));
      const TriggerStep& s = c.steps[i];
      if (s.before) s.before(scene(), w);
      if (s.runStep) Steps(1);
      EXPECT_EQ(w.waveLog->Take(), s.wave);
      if (w.otherLog) {
        EXPECT_EQ(w.otherLog->Take(), s.other);
      }
    }
  }
}

TEST_F(PhysicsTest, DestroyingATriggerImmediatelyTellsTheObjectInside) {
  GameObject& port = Box("Port", Vec3(0), Vec3(4), 0, true);
  GameObject& ship = Sphere("Ship", Vec3(0));
  auto& shipLog = ship.AddComponent<TriggerLog>();
  Steps(2);
  EXPECT_THAT(shipLog.Take(), ElementsAre("enter Port", "stay Port"));
  scene().DestroyImmediate(&port);
  EXPECT_THAT(shipLog.Take(), ElementsAre("leave Port"));
  Steps(2);
  EXPECT_THAT(shipLog.Take(), IsEmpty());
}

TEST_F(PhysicsTest, StaticCollidersNeverTriggerEachOtherNorTheirOwnObject) {
  Box("RockA", Vec3(0), Vec3(2));
  GameObject& rockB = Box("RockB", Vec3(0.5f, 0, 0), Vec3(2));
  auto& logB = rockB.AddComponent<TriggerLog>();
  // A trigger on the same object as a solid collider does not hear its own object.
  auto& ownTrigger = rockB.AddComponent<SphereCollider>();
  ownTrigger.SetIsTrigger(true);
  ownTrigger.SetRadius(3);
  Steps(3);
  EXPECT_THAT(logB.Take(), ElementsAre("enter RockA", "stay RockA", "stay RockA"));  // only RockA, through the trigger
}

TEST_F(PhysicsTest, LayerMatrixKeepsTriggersApart) {
  GameObject& wave = Box("Wave", Vec3(0), Vec3(2), 8, true);
  auto& log = wave.AddComponent<TriggerLog>();
  Sphere("Buoy", Vec3(0), 0.5f, 9);
  Physics::IgnoreLayerCollision(8, 9);
  Steps(2);
  EXPECT_THAT(log.Take(), IsEmpty());
  Physics::IgnoreLayerCollision(8, 9, false);
  Steps(1);
  EXPECT_THAT(log.Take(), ElementsAre("enter Buoy"));
}

// What the game changes on an object, with no call to physics, reaches the next step. A trigger
// "Zone" (a cube of 2 at the origin) listens; each row sets up a "Buoy", runs a step, changes one
// thing and runs another.
TEST_F(PhysicsTest, ChangesReachTheNextStepWithoutACall) {
  struct Case {
    const char* name;
    std::function<GameObject&(PhysicsTest&)> make;
    std::vector<std::string> first;
    std::function<void(GameObject& buoy, GameObject& zone)> change;
    std::vector<std::string> after;
  };
  auto sphereAt = [](Vec3 p, float r = 0.5f) { return [=](PhysicsTest& t) -> GameObject& { return t.Sphere("Buoy", p, r); }; };
  const std::vector<std::string> none, enter{"enter Buoy"}, leave{"leave Buoy"}, stay{"stay Buoy"};
  std::vector<Case> cases = {
      {"moving the parent carries a child collider in",
       [](PhysicsTest& t) -> GameObject& {
         GameObject& dock = t.scene().CreateGameObject("Dock");
         dock.transform().SetPosition(Vec3(10, 0, 0));
         GameObject& g = t.scene().CreateGameObject("Buoy", &dock.transform());
         g.AddComponent<SphereCollider>().SetRadius(0.5f);
         return g;
       },
       none, [](GameObject& b, GameObject&) { b.transform().Parent()->SetPosition(Vec3(0.5f, 0, 0)); }, enter},
      {"scaling grows it until it reaches", sphereAt(Vec3(2, 0, 0)), none,
       [](GameObject& b, GameObject&) { b.transform().SetLocalScale(Vec3(3)); }, enter},
      {"scaling a body",
       [](PhysicsTest& t) -> GameObject& {
         GameObject& g = t.Sphere("Buoy", Vec3(2, 0, 0));
         g.AddComponent<Rigidbody>().SetUseGravity(false);
         return g;
       },
       none, [](GameObject& b, GameObject&) { b.transform().SetLocalScale(Vec3(3)); }, enter},
      {"a larger radius", sphereAt(Vec3(1.8f, 0, 0)), none,
       [](GameObject& b, GameObject&) { b.GetComponent<SphereCollider>()->SetRadius(1); }, enter},
      {"a centre moved towards the zone", sphereAt(Vec3(2, 0, 0)), none,
       [](GameObject& b, GameObject&) { b.GetComponent<Collider>()->SetCenter(Vec3(-1.5f, 0, 0)); }, enter},
      {"turning a long box into the zone",
       [](PhysicsTest& t) -> GameObject& { return t.Box("Buoy", Vec3(0, 0, 2.5f), Vec3(4, 0.2f, 0.2f)); }, none,
       [](GameObject& b, GameObject&) { b.transform().SetEulerAngles(Vec3(0, 90, 0)); }, enter},
      {"a layer that the matrix keeps apart", sphereAt(Vec3(0)), enter,
       [](GameObject& b, GameObject&) {
         Physics::IgnoreLayerCollision(0, 9);
         b.SetLayer(9);
       },
       leave},
      {"disabling its collider", sphereAt(Vec3(0)), enter,
       [](GameObject& b, GameObject&) { b.GetComponent<Collider>()->SetEnabled(false); }, leave},
      {"activating it",
       [](PhysicsTest& t) -> GameObject& {
         GameObject& g = t.Sphere("Buoy", Vec3(0));
         g.SetActive(false);
         return g;
       },
       none, [](GameObject& b, GameObject&) { b.SetActive(true); }, enter},
      {"the zone stops being a trigger", sphereAt(Vec3(0)), enter,
       [](GameObject&, GameObject& z) { z.GetComponent<Collider>()->SetIsTrigger(false); }, leave},
      {"a solid box made a trigger", [](PhysicsTest& t) -> GameObject& { return t.Box("Buoy", Vec3(0, 5, 0), Vec3(1)); }, none,
       [](GameObject& b, GameObject& z) {
         z.GetComponent<Collider>()->SetIsTrigger(false);
         b.GetComponent<Collider>()->SetIsTrigger(true);
         b.transform().SetPosition(Vec3(0.5f, 0, 0));
       },
       enter},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ResetWorld();
    GameObject& zone = Box("Zone", Vec3(0), Vec3(2), 0, true);
    auto& log = zone.AddComponent<TriggerLog>();
    GameObject& buoy = c.make(*this);
    Steps(1);
    EXPECT_EQ(log.Take(), c.first);
    c.change(buoy, zone);
    Steps(1);
    EXPECT_EQ(log.Take(), c.after);
  }
}

// A ship at rest in a port goes to sleep in the simulation; the port must still hear it every step.
TEST_F(PhysicsTest, StayGoesOnWhileBothSidesRest) {
  GameObject& port = Box("Port", Vec3(0), Vec3(4), 0, true);
  auto& portLog = port.AddComponent<TriggerLog>();
  GameObject& ship = Box("Ship", Vec3(0, -0.5f, 0));
  ship.AddComponent<Rigidbody>();
  Box("Seabed", Vec3(0, -1.5f, 0), Vec3(20, 1, 20));  // the ship lands on it and comes to rest
  Box("Rock", Vec3(1.5f, 0, 1.5f));                   // static inside a static trigger
  const int steps = 300;                              // six seconds: long past Bullet's sleep time
  Steps(steps);
  std::vector<std::string> heard = portLog.Take();
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "stay Ship"), steps - 1);
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "stay Rock"), steps - 1);
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "stay Seabed"), steps - 1);
  EXPECT_TRUE(ship.GetComponent<Rigidbody>()->IsSleeping());
}

// ---- queries -------------------------------------------------------------------------------------

struct RayCase {
  const char* name;
  Vec3 origin, direction;
  float maxDistance;
  LayerMask mask;
  const char* hit;  // nullptr: no hit
  float distance;
};

TEST_F(PhysicsTest, RaycastFindsTheNearestColliderOnTheMask) {
  // Unit boxes along +x: Near (layer 0) at 5, Middle (layer 8) at 10, Far (layer 9) at 15.
  Box("Near", Vec3(5, 0, 0), Vec3(1), 0);
  Box("Middle", Vec3(10, 0, 0), Vec3(1), 8);
  Box("Far", Vec3(15, 0, 0), Vec3(1), 9);
  const Vec3 x(1, 0, 0);
  std::vector<RayCase> cases = {
      {"everything: the nearest", Vec3(0), x, 100, LayerMask(), "Near", 4.5f},
      {"a direction need not be unit", Vec3(0), x * 7.f, 100, LayerMask(), "Near", 4.5f},
      {"mask without the near layer", Vec3(0), x, 100, LayerMask(~1u), "Middle", 9.5f},
      {"mask of the far layer only", Vec3(0), x, 100, LayerMask::Of({9}), "Far", 14.5f},
      {"too short", Vec3(0), x, 4.4f, LayerMask(), nullptr, 0},
      {"from between two boxes", Vec3(7, 0, 0), x, 100, LayerMask(), "Middle", 2.5f},
      {"from inside a box it is not in the way", Vec3(10, 0, 0), x, 100, LayerMask(), "Far", 4.5f},
      {"backwards", Vec3(12, 0, 0), -x, 100, LayerMask(), "Middle", 1.5f},
      {"zero direction", Vec3(0), Vec3(0), 100, LayerMask(), nullptr, 0},
      {"non-finite direction", Vec3(0), Vec3(NAN, 0, 0), 100, LayerMask(), nullptr, 0},
      {"zero distance", Vec3(0), x, 0, LayerMask(), nullptr, 0},
      {"infinite distance", Vec3(0), x, Physics::kInfinity, LayerMask::Of({9}), "Far", 14.5f},
      {"empty mask", Vec3(0), x, 100, LayerMask(0), nullptr, 0},
      {"missing sideways", Vec3(0, 2, 0), x, 100, LayerMask(), nullptr, 0},
  };
  for (const RayCase& c : cases) {
    SCOPED_TRACE(c.name);
    RaycastHit hit;
    bool got = Physics::Raycast(c.origin, c.direction, c.maxDistance, c.mask, &hit);
    ASSERT_EQ(got, c.hit != nullptr);
    if (!got) continue;
    ASSERT_TRUE(hit.collider);
    EXPECT_EQ(hit.collider->gameObject().Name(), c.hit);
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
    Vec3 dir = glm::normalize(c.direction);
    EXPECT_NEAR(glm::distance(hit.point, c.origin + dir * c.distance), 0, 1e-3f);
    EXPECT_NEAR(glm::dot(hit.normal, -dir), 1, 1e-3f);  // faces the ray
  }
}

TEST_F(PhysicsTest, RaycastAllListsEveryColliderNearestFirst) {
  Box("Far", Vec3(15, 0, 0));
  Box("Near", Vec3(5, 0, 0));
  Sphere("Middle", Vec3(10, 0, 0), 1.f, 8);
  auto hits = Physics::RaycastAll(Vec3(0), Vec3(1, 0, 0), 100);
  std::vector<std::string> names;
  std::vector<float> distances;
  for (auto& h : hits) names.push_back(h.collider->gameObject().Name()), distances.push_back(h.distance);
  EXPECT_THAT(names, ElementsAre("Near", "Middle", "Far"));
  EXPECT_NEAR(distances[1], 9.f, 1e-3f);
  auto masked = Physics::RaycastAll(Vec3(0), Vec3(1, 0, 0), 100, LayerMask::Of({8}));
  ASSERT_EQ(masked.size(), 1u);
  EXPECT_EQ(masked[0].collider->gameObject().Name(), "Middle");
}

TEST_F(PhysicsTest, QueriesSeeMovesAndTriggersAsAsked) {
  GameObject& rock = Box("Rock", Vec3(5, 0, 0));
  GameObject& zone = Box("Zone", Vec3(3, 0, 0), Vec3(1), 0, true);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(1, 0, 0), 100, LayerMask(), &hit));
  EXPECT_EQ(hit.collider->gameObject().Name(), "Zone");  // triggers count by default
  ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(1, 0, 0), 100, LayerMask(), &hit, QueryTriggers::Ignore));
  EXPECT_EQ(hit.collider->gameObject().Name(), "Rock");
  // Moved, rotated, disabled: no step in between, the query sees it all.
  rock.transform().SetPosition(Vec3(2, 0, 0));
  rock.transform().SetEulerAngles(Vec3(0, 45, 0));
  ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(1, 0, 0), 100, LayerMask(), &hit, QueryTriggers::Ignore));
  EXPECT_NEAR(hit.distance, 2 - std::sqrt(0.5f), 0.02f);  // a corner: Bullet rounds it by the margin
  zone.GetComponent<Collider>()->SetEnabled(false);
  rock.SetActive(false);
  EXPECT_FALSE(Physics::Raycast(Vec3(0), Vec3(1, 0, 0), 100));
}

TEST_F(PhysicsTest, RaycastSeesScaleAndCentre) {
  GameObject& g = Box("Quay", Vec3(10, 0, 0));
  auto* box = g.GetComponent<BoxCollider>();
  box->SetCenter(Vec3(-1, 0, 0));
  g.transform().SetLocalScale(Vec3(2, 1, 1));  // centre and size are local: both double along x
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(1, 0, 0), 100, LayerMask(), &hit));
  EXPECT_NEAR(hit.distance, 7, 1e-3f);  // 10 - 2 (centre) - 1 (half of the doubled size)
  // What debug drawing reads: the world's colliders with their shapes where the queries see them.
  PhysicsWorld& world = scene().System<PhysicsWorld>();
  ASSERT_THAT(world.Colliders(), ElementsAre(box));
  ColliderPose pose = box->WorldPose();
  EXPECT_NEAR(glm::distance(pose.position, Vec3(8, 0, 0)), 0, 1e-5f);
  EXPECT_NEAR(glm::distance(pose.shape.size, Vec3(2, 1, 1)), 0, 1e-5f);
  EXPECT_NEAR(box->WorldBounds().min.x, 7, 1e-5f);
}

TEST_F(PhysicsTest, OverlapSphereHonoursTheMask) {
  Sphere("Ship", Vec3(3, 0, 0), 0.5f, 8).AddComponent<Rigidbody>().SetUseGravity(false);  // a body
  Box("Rock", Vec3(0, 0, 3), Vec3(1), 9);
  Box("FarRock", Vec3(0, 0, 30), Vec3(1), 9);
  Box("Port", Vec3(-3, 0, 0), Vec3(2), 0, true);
  GameObject& hidden = Sphere("Hidden", Vec3(0, 3, 0), 0.5f, 8);
  hidden.SetActive(false);
  GameObject& seabed = scene().CreateGameObject("Seabed");  // a triangle mesh, 3 below
  seabed.SetLayer(4);
  seabed.transform().SetPosition(Vec3(0, -3, 0));
  seabed.AddComponent<MeshCollider>().SetMesh({{-9, 0, -9}, {-9, 0, 9}, {9, 0, 9}, {9, 0, -9}}, {0, 1, 2, 0, 2, 3});
  struct Case {
    const char* name;
    float radius;
    LayerMask mask;
    QueryTriggers triggers;
    std::vector<std::string> found;
  };
  std::vector<Case> cases = {
      {"all within 5", 5, LayerMask(), QueryTriggers::UseGlobal, {"Ship", "Rock", "Port", "Seabed"}},
      {"ship layer", 5, LayerMask::Of({8}), QueryTriggers::UseGlobal, {"Ship"}},
      {"rock layer", 5, LayerMask::Of({9}), QueryTriggers::UseGlobal, {"Rock"}},
      {"without triggers", 5, LayerMask(), QueryTriggers::Ignore, {"Ship", "Rock", "Seabed"}},
      {"two layers", 5, LayerMask::Of({4, 9}), QueryTriggers::UseGlobal, {"Rock", "Seabed"}},
      {"above the seabed", 2.9f, LayerMask::Of({4}), QueryTriggers::UseGlobal, {}},
      {"just touching the ship's surface", 2.6f, LayerMask::Of({8}), QueryTriggers::UseGlobal, {"Ship"}},
      {"short of it", 2.4f, LayerMask::Of({8}), QueryTriggers::UseGlobal, {}},
      {"negative radius", -1, LayerMask(), QueryTriggers::UseGlobal, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> names;
    for (Collider* col : Physics::OverlapSphere(Vec3(0), c.radius, c.mask, c.triggers)) names.push_back(col->gameObject().Name());
    EXPECT_EQ(names, c.found);
  }
}

// Our queries solve boxes, spheres and capsules in closed form; Bullet's general tests are the
// reference. A field of turned, scaled and off-centre shapes is shot at from outside; the two must
// name the same collider at the same distance. Bullet rounds box corners by the shape margin (at most
// 0.04), so near a box edge a graze may count on one side only, and distances agree to that margin.
TEST_F(PhysicsTest, ClosedFormQueriesAgreeWithBullet) {
  Random::Seed(7);
  std::vector<GameObject*> shapes;
  for (int i = 0; i < 40; ++i) {
    GameObject& g = scene().CreateGameObject("Shape" + std::to_string(i));
    g.transform().SetPosition(Random::InsideUnitSphere() * 20.f);
    g.transform().SetRotation(EulerToQuat(Vec3(Random::Range(0.f, 360.f), Random::Range(0.f, 360.f), Random::Range(0.f, 360.f))));
    Collider* c = nullptr;
    switch (i % 3) {
      case 0: {
        auto& box = g.AddComponent<BoxCollider>();
        box.SetSize(Vec3(Random::Range(0.5f, 4.f), Random::Range(0.5f, 4.f), Random::Range(0.5f, 4.f)));
        c = &box;
        break;
      }
      case 1: {
        auto& sphere = g.AddComponent<SphereCollider>();
        sphere.SetRadius(Random::Range(0.3f, 2.f));
        g.transform().SetLocalScale(Vec3(Random::Range(0.5f, 2.f)));
        c = &sphere;
        break;
      }
      default: {
        auto& capsule = g.AddComponent<CapsuleCollider>();
        capsule.SetRadius(Random::Range(0.3f, 1.5f));
        capsule.SetHeight(Random::Range(0.5f, 6.f));  // some shorter than their caps: spheres
        capsule.SetDirection(i % 9 == 2 ? 0 : i % 9 == 5 ? 1 : 2);
        g.transform().SetLocalScale(Vec3(Random::Range(0.5f, 2.f), Random::Range(0.5f, 2.f), Random::Range(0.5f, 2.f)));
        c = &capsule;
        break;
      }
    }
    c->SetCenter(Random::InsideUnitSphere());
    shapes.push_back(&g);
  }
  PhysicsWorld& world = scene().System<PhysicsWorld>();
  world.Sync();
  auto nearBoxEdge = [](Collider* c, const Vec3& p) {
    auto* box = dynamic_cast<BoxCollider*>(c);
    if (!box) return false;
    Vec3 local = c->transform().InverseTransformPoint(p) - box->Center();
    int onFaces = 0;
    for (int k = 0; k < 3; ++k) onFaces += std::abs(local[k]) > box->Size()[k] * 0.5f - 0.05f;
    return onFaces >= 2;
  };
  int hits = 0, compared = 0;
  for (int i = 0; i < 2000; ++i) {
    Vec3 from = Random::OnUnitSphere() * 60.f;
    Vec3 to = Random::InsideUnitSphere() * 22.f;
    Vec3 dir = glm::normalize(to - from);
    RaycastHit ours;
    bool got = Physics::Raycast(from, dir, 120, LayerMask(), &ours);
    btVector3 a(from.x, from.y, from.z), b = a + btVector3(dir.x, dir.y, dir.z) * 120;
    btCollisionWorld::ClosestRayResultCallback theirs(a, b);
    world.BulletWorld().rayTest(a, b, theirs);
    const Vec3 theirPoint(theirs.m_hitPointWorld.x(), theirs.m_hitPointWorld.y(), theirs.m_hitPointWorld.z());
    SCOPED_TRACE("ray " + std::to_string(i));
    if (got != theirs.hasHit()) {
      // Only a graze of a box edge may differ.
      if (got) {
        EXPECT_TRUE(nearBoxEdge(ours.collider.Get(), ours.point)) << ours.collider->gameObject().Name();
      } else {
        EXPECT_TRUE(std::any_of(shapes.begin(), shapes.end(),
                                [&](GameObject* g) { return nearBoxEdge(g->GetComponent<Collider>(), theirPoint); }));
      }
      continue;
    }
    if (!got) continue;
    ++hits;
    float theirDistance = static_cast<float>(theirs.m_closestHitFraction) * 120.f;
    EXPECT_NEAR(ours.distance, theirDistance, 0.05f);
    EXPECT_NEAR(glm::distance(ours.point, from + dir * ours.distance), 0, 1e-3f);
    EXPECT_NEAR(glm::length(ours.normal), 1, 1e-3f);
    EXPECT_LT(glm::dot(ours.normal, dir), 0);
    if (!nearBoxEdge(ours.collider.Get(), ours.point) && std::abs(ours.distance - theirDistance) < 1e-3f) {
      ++compared;
      Vec3 n(theirs.m_hitNormalWorld.x(), theirs.m_hitNormalWorld.y(), theirs.m_hitNormalWorld.z());
      EXPECT_GT(glm::dot(ours.normal, glm::normalize(n)), 0.999f);
    }
    // The point hit is on the collider we name: a small sphere there touches it.
    auto touching = Physics::OverlapSphere(ours.point, 1e-3f, LayerMask());
    EXPECT_NE(std::find(touching.begin(), touching.end(), ours.collider.Get()), touching.end());
  }
  EXPECT_GT(hits, 500);  // the field is dense enough for the comparison to mean something
  EXPECT_GT(compared, 300);

  // Sphere overlaps against Bullet's contact test of the same sphere.
  for (int i = 0; i < 300; ++i) {
    SCOPED_TRACE("sphere " + std::to_string(i));
    Vec3 c = Random::InsideUnitSphere() * 25.f;
    float r = Random::Range(0.f, 4.f);
    auto ours = Physics::OverlapSphere(c, r, LayerMask());
    btSphereShape shape(std::max(r, 1e-4f));
    btCollisionObject probe;
    probe.setCollisionShape(&shape);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(c.x, c.y, c.z)));
    struct Collect : btCollisionWorld::ContactResultCallback {
      std::vector<const btCollisionObject*> objects;
      btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                               const btCollisionObjectWrapper* w1, int, int) override {
        if (cp.getDistance() <= 0) objects.push_back(w1->getCollisionObject()), objects.push_back(w0->getCollisionObject());
        return 0;
      }
    } collect;
    world.BulletWorld().contactTest(&probe, collect);
    for (Collider* col : world.Colliders()) {
      bool inOurs = std::find(ours.begin(), ours.end(), col) != ours.end();
      // Bullet's side: is this collider's object among the contacts? Match by the shape's pose.
      bool inTheirs = false;
      for (const btCollisionObject* o : collect.objects) {
        if (o == &probe) continue;
        btVector3 p = o->getWorldTransform().getOrigin();
        Vec3 expected = col->transform().TransformPoint(col->Center());
        inTheirs |= glm::distance(Vec3(p.x(), p.y(), p.z()), expected) < 1e-3f;
      }
      EXPECT_EQ(inOurs, inTheirs) << col->gameObject().Name();
    }
  }
}

// ---- bodies --------------------------------------------------------------------------------------

TEST_F(PhysicsTest, TheTransformFollowsTheSimulation) {
  GameObject& crate = Box("Crate", Vec3(0, 10, 0));
  auto& rb = crate.AddComponent<Rigidbody>();
  Steps(25);  // half a second of free fall
  EXPECT_NEAR(crate.transform().Position().y, 10 - 0.5f * 9.81f * 0.25f, 0.15f);
  EXPECT_NEAR(rb.Velocity().y, -9.81f * 0.5f, 0.05f);
  // Landing on a static floor stops it there.
  Box("Floor", Vec3(0, -1, 0), Vec3(20, 1, 20));
  Steps(150);
  EXPECT_NEAR(crate.transform().Position().y, 0, 0.05f);
  EXPECT_NEAR(rb.Velocity().y, 0, 0.05f);
}

TEST_F(PhysicsTest, MakingABodyKinematicAndBackInOneCallChangesNothing) {
  // Two ships under the same push; one goes kinematic and back between steps, as a dry tank does.
  auto ship = [&](const char* name, float z) -> Rigidbody& {
    GameObject& g = Sphere(name, Vec3(0, 0, z));
    auto& rb = g.AddComponent<Rigidbody>();
    rb.SetUseGravity(false);
    rb.SetVelocity(Vec3(3, 0, 0));
    return rb;
  };
  Rigidbody& plain = ship("Plain", 0);
  Rigidbody& toggled = ship("Toggled", 10);
  Steps(5);
  toggled.SetIsKinematic(true);
  toggled.SetIsKinematic(false);
  Steps(5);
  EXPECT_NEAR(glm::distance(toggled.Velocity(), plain.Velocity()), 0, 1e-4f);
  EXPECT_NEAR(toggled.transform().Position().x, plain.transform().Position().x, 1e-4f);
  EXPECT_NEAR(toggled.transform().Position().x, 3 * 10 * kStep, 1e-3f);

  // Kinematic for real: it stays put whatever its velocity, then goes on simulated again.
  toggled.SetIsKinematic(true);
  Steps(5);
  float held = toggled.transform().Position().x;
  Steps(5);
  EXPECT_NEAR(toggled.transform().Position().x, held, 1e-5f);
  toggled.SetIsKinematic(false);
  toggled.SetVelocity(Vec3(0, 0, 2));
  Steps(5);
  EXPECT_NEAR(toggled.transform().Position().z, 10 + 2 * 5 * kStep, 1e-3f);
}

// Sets the velocity and turns the body in every physics step, as the ship's motor does.
class Motor : public Component {
 public:
  Vec3 input{0};
  float speed = 5;
  void OnPhysicsStep() override {
    auto* rb = GetComponent<Rigidbody>();
    rb->SetVelocity(input * speed);
    if (glm::length(input) > 0) rb->MoveRotation(LookRotation(input));
  }
};

TEST_F(PhysicsTest, VelocityAndMoveRotationInsideTheStep) {
  GameObject& ship = Box("Ship", Vec3(0), Vec3(1, 1, 2));
  auto& rb = ship.AddComponent<Rigidbody>();
  rb.SetUseGravity(false);
  rb.SetConstraints(kFreezeRotationX | kFreezeRotationZ | kFreezePositionY);
  auto& motor = ship.AddComponent<Motor>();
  Steps(1);  // the motor's first physics step comes after its first frame
  motor.input = Vec3(1, 0, 0);
  Steps(10);
  EXPECT_NEAR(ship.transform().Position().x, 5 * 10 * kStep, 1e-3f);
  EXPECT_NEAR(glm::dot(ship.transform().Forward(), Vec3(1, 0, 0)), 1, 1e-4f);
  // Pushing it into a rock tipped at an angle must not tilt it: x and z rotation are frozen.
  GameObject& rock = Box("Rock", Vec3(3, 0, 0), Vec3(1, 4, 4));
  rock.transform().SetEulerAngles(Vec3(0, 30, 20));
  Steps(30);
  EXPECT_NEAR(ship.transform().Up().y, 1, 1e-3f);
  EXPECT_NEAR(ship.transform().Position().y, 0, 1e-3f);
  EXPECT_LT(ship.transform().Position().x, 3);
}

TEST_F(PhysicsTest, KinematicMovePositionPushesAndMovingTheTransformTeleports) {
  GameObject& paddle = Box("Paddle", Vec3(0), Vec3(1, 1, 4));
  auto& rb = paddle.AddComponent<Rigidbody>();
  rb.SetIsKinematic(true);
  GameObject& ball = Sphere("Ball", Vec3(1.5f, 0, 0), 0.5f);
  auto& ballBody = ball.AddComponent<Rigidbody>();
  ballBody.SetUseGravity(false);
  Steps(1);
  for (int i = 1; i <= 10; ++i) {
    rb.MovePosition(Vec3(0.1f * i, 0, 0));
    Steps(1);
  }
  EXPECT_NEAR(paddle.transform().Position().x, 1.0f, 1e-4f);
  EXPECT_GT(ball.transform().Position().x, 1.9f);  // pushed ahead of the paddle
  EXPECT_GT(ballBody.Velocity().x, 0.5f);
  // A transform write is a teleport for a simulated body: it keeps its velocity.
  Vec3 v = ballBody.Velocity();
  ball.transform().SetPosition(Vec3(50, 0, 0));
  Steps(1);
  EXPECT_NEAR(ball.transform().Position().x, 50 + v.x * kStep, 1e-3f);
}

TEST_F(PhysicsTest, ABodyTakesTheCollidersOfItsObject) {
  GameObject& raft = scene().CreateGameObject("Raft");
  auto& body = raft.AddComponent<Rigidbody>();  // before its colliders: the order does not matter
  body.SetUseGravity(false);
  auto& left = raft.AddComponent<BoxCollider>();
  left.SetCenter(Vec3(-2, 0, 0));
  auto& right = raft.AddComponent<SphereCollider>();
  right.SetCenter(Vec3(2, 0, 0));
  auto& sensor = raft.AddComponent<SphereCollider>();
  sensor.SetIsTrigger(true);
  Steps(1);
  EXPECT_EQ(left.AttachedRigidbody(), &body);
  EXPECT_EQ(right.AttachedRigidbody(), &body);
  EXPECT_EQ(sensor.AttachedRigidbody(), nullptr);
  // A ray names the part it hit.
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vec3(2, 10, 0), Vec3(0, -1, 0), 100, LayerMask(), &hit, QueryTriggers::Ignore));
  EXPECT_EQ(hit.collider.Get(), &right);
  EXPECT_EQ(hit.rigidbody(), &body);
  // Both parts move with the body; a trigger on the way hears the part that entered.
  GameObject& gate = Box("Gate", Vec3(-2, 0, 5), Vec3(1), 0, true);
  auto& gateLog = gate.AddComponent<TriggerLog>();
  body.SetVelocity(Vec3(0, 0, 25));  // 0.5 a step: 10 steps to reach z = 5
  Steps(10);
  body.SetVelocity(Vec3(0));
  Steps(1);
  EXPECT_NEAR(raft.transform().Position().z, 5, 1e-3f);
  ASSERT_FALSE(gateLog.heard.empty());
  EXPECT_EQ(gateLog.heard.front(), "enter Raft");
  EXPECT_EQ(gateLog.others.front(), &left);
  ASSERT_TRUE(Physics::Raycast(Vec3(2, 10, 5), Vec3(0, -1, 0), 100, LayerMask(), &hit, QueryTriggers::Ignore));
  EXPECT_EQ(hit.collider.Get(), &right);
  // Without its body the colliders stay where they are, static.
  scene().DestroyImmediate(&body);
  EXPECT_EQ(left.AttachedRigidbody(), nullptr);
  ASSERT_TRUE(Physics::Raycast(Vec3(-2, 10, 5), Vec3(0, -1, 0), 100, LayerMask(), &hit, QueryTriggers::Ignore));
  EXPECT_EQ(hit.collider.Get(), &left);
}

TEST_F(PhysicsTest, AngularVelocityTurnsTheBodyAndFrozenAxesHoldIt) {
  struct Case {
    const char* name;
    int constraints;
    Vec3 spin;      // degrees per second
    Vec3 expected;  // euler angles after one second
  };
  std::vector<Case> cases = {
      {"free yaw", kFreezeNone, Vec3(0, 90, 0), Vec3(0, 90, 0)},
      {"yaw frozen", kFreezeRotationY, Vec3(0, 90, 0), Vec3(0)},
      {"pitch and roll frozen, as the ship", kFreezeRotationX | kFreezeRotationZ, Vec3(60, 45, 30), Vec3(0, 45, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ResetWorld();
    GameObject& g = Sphere("Ship", Vec3(0));
    auto& rb = g.AddComponent<Rigidbody>();
    rb.SetUseGravity(false);
    rb.SetAngularDrag(0);
    rb.SetConstraints(c.constraints);
    Steps(1);  // in the world already: the spin goes straight to the simulated body
    rb.SetAngularVelocity(c.spin);
    Steps(50);
    Vec3 e = g.transform().EulerAngles();
    for (int i = 0; i < 3; ++i) {
      float d = std::fmod(e[i] - c.expected[i] + 540.f, 360.f) - 180.f;
      EXPECT_NEAR(d, 0, 0.5f) << "axis " << i;
    }
    Vec3 expectedSpin = c.spin * Vec3((c.constraints & kFreezeRotationX) ? 0.f : 1.f,
                                      (c.constraints & kFreezeRotationY) ? 0.f : 1.f,
                                      (c.constraints & kFreezeRotationZ) ? 0.f : 1.f);
    EXPECT_NEAR(glm::distance(rb.AngularVelocity(), expectedSpin), 0, 1e-2f);  // read back in degrees
  }
}

// Pushes with a constant force in every physics step.
class Pusher : public Component {
 public:
  Vec3 force{0};
  void OnPhysicsStep() override { GetComponent<Rigidbody>()->AddForce(force); }
};

TEST_F(PhysicsTest, MassAndGravityShapeTheMotion) {
  // A force of 10 for one second: 10 / mass units per second, whatever the shape.
  for (float mass : {1.f, 2.f, 5.f}) {
    SCOPED_TRACE(mass);
    testing::ResetWorld();
    GameObject& g = Box("Crate", Vec3(0));
    auto& rb = g.AddComponent<Rigidbody>();
    rb.SetMass(mass);
    rb.SetUseGravity(false);
    rb.SetDrag(0);
    g.AddComponent<Pusher>().force = Vec3(10, 0, 0);
    Steps(1);  // the pusher's first physics step follows its first frame
    Vec3 start = rb.Velocity();
    Steps(50);
    EXPECT_NEAR(rb.Velocity().x - start.x, 10 / mass, 1e-3f);
    EXPECT_NEAR(g.transform().Position().y, 0, 1e-5f);
  }
  // The gravity flag, switched on a resting body, lets it fall; a heavier body falls just as fast.
  testing::ResetWorld();
  GameObject& light = Sphere("Light", Vec3(0, 10, 0));
  GameObject& heavy = Sphere("Heavy", Vec3(5, 10, 0));
  auto& lightBody = light.AddComponent<Rigidbody>();
  auto& heavyBody = heavy.AddComponent<Rigidbody>();
  lightBody.SetUseGravity(false);
  heavyBody.SetUseGravity(false);
  heavyBody.SetMass(50);
  Steps(10);
  EXPECT_NEAR(light.transform().Position().y, 10, 1e-5f);
  lightBody.SetUseGravity(true);
  heavyBody.SetUseGravity(true);
  Steps(25);
  EXPECT_NEAR(light.transform().Position().y, 10 - 0.5f * 9.81f * 0.25f, 0.15f);
  EXPECT_NEAR(heavy.transform().Position().y, light.transform().Position().y, 1e-4f);
}

// ---- settings ------------------------------------------------------------------------------------

TEST_F(PhysicsTest, ContentSettingsNameLayersAndKeepPairsApart) {
  namespace fs = std::filesystem;
  fs::path old = Application::ContentDir();
  fs::path dir = fs::temp_directory_path() / ("hr_physics_" + std::to_string(::getpid()));
  fs::create_directories(dir / "Settings");
  std::ofstream(dir / "Settings/Physics.json") << R"({"type": "PhysicsSettings",
    "gravity": [0, -2, 0], "queriesHitTriggers": false,
    "layerNames": ["", "", "", "", "Water", "", "", "", "Ship", "Shark"],
    "ignoreCollisions": [{"a": "Ship", "b": "Water"}, {"a": "Shark", "b": "9"}, {"a": "Ship", "b": "Reef"}]})";
  Application::SetContentDir(dir);
  LogCapture log;
  GameObject& wave = Box("Wave", Vec3(0), Vec3(2), 4, true);  // "Water" in the settings
  auto& waveLog = wave.AddComponent<TriggerLog>();
  Sphere("Ship", Vec3(0), 0.5f, 8);
  Sphere("Shark", Vec3(0.5f, 0, 0), 0.5f, 9);
  Steps(1);
  Application::SetContentDir(old);
  fs::remove_all(dir);

  EXPECT_EQ(Layers::Name(8), "Ship");
  EXPECT_EQ(Layers::Name(0), "Default");  // an empty name keeps the engine's
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(8, 4));
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(9, 9));
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(8, 9));
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(0, 31));    // everything else stays on
  EXPECT_THAT(waveLog.Take(), ElementsAre("enter Shark"));  // the ship's layer never meets the water
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
  EXPECT_TRUE(log.Contains("Settings/Physics.json: ignoreCollisions[2].b: no layer named 'Reef'; the entry is skipped"));
  EXPECT_EQ(Physics::Gravity(), Vec3(0, -2, 0));
  EXPECT_FALSE(Physics::Raycast(Vec3(0, 5, 0), Vec3(0, -1, 0), 3.5f));  // only the wave's top is that near
}

// A content folder whose settings name layers 8 and 9 and keep them apart, for the tests below that
// read scenes naming those layers. Removed (and the content folder given back) when it goes.
class NamedLayersContent {
 public:
  explicit NamedLayersContent(const std::string& physicsJson) : old_(Application::ContentDir()) {
    dir_ = std::filesystem::temp_directory_path() / ("hr_layers_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_ / "Settings");
    std::filesystem::create_directories(dir_ / "Scenes");
    std::ofstream(dir_ / "Settings/Physics.json") << physicsJson;
    std::ofstream(dir_ / "scenes.json") << R"({"scenes": ["Scenes/Harbour.json"]})";
    // Layers by name, on objects and in a layer mask, before any collider exists.
    std::ofstream(dir_ / "Scenes/Harbour.json") << R"({"objects": [
      {"name": "Ship", "layer": "Ship", "position": [0, 0, 0], "components": [{"type": "SphereCollider"}]},
      {"name": "Reef", "layer": "Reef", "position": [0.5, 0, 0], "components": [
        {"type": "BoxCollider", "isTrigger": true}]},
      {"name": "Eye", "components": [{"type": "Camera", "cullingMask": ["Ship", "Default"]}]}]})";
    Application::SetContentDir(dir_);
  }
  ~NamedLayersContent() {
    Application::SetContentDir(old_);
    std::filesystem::remove_all(dir_);
  }

 private:
  std::filesystem::path old_, dir_;
};

constexpr const char* kShipAndReef = R"({"type": "PhysicsSettings",
    "layerNames": ["", "", "", "", "", "", "", "", "Ship", "Reef"],
    "ignoreCollisions": [{"a": "Ship", "b": "Reef"}]})";

// The game's scene names its layers; the names come from the settings, so they must be known when the
// scene is read, before any collider has made a physics world.
TEST_F(PhysicsTest, ContentLayerNamesAreKnownWhenTheFirstSceneIsRead) {
  NamedLayersContent content(kShipAndReef);
  Layers::SetName(10, "Stale");  // a name left by an earlier content folder goes
  std::vector<ContentError> errors;
  ASSERT_TRUE(SceneManager::ReadSceneList(errors));
  EXPECT_EQ(Layers::Name(10), "");
  EXPECT_EQ(Layers::Name(0), "Default");
  ASSERT_TRUE(SceneManager::LoadSceneNow("Scenes/Harbour.json", errors)) << errors[0].ToString();
  GameObject* ship = scene().FindByName("Ship");
  GameObject* reef = scene().FindByName("Reef");
  ASSERT_TRUE(ship && reef);
  EXPECT_EQ(ship->Layer(), 8);
  EXPECT_EQ(reef->Layer(), 9);
  GameObject* eye = scene().FindByName("Eye");
  ASSERT_TRUE(eye && eye->GetComponent<Camera>());
  EXPECT_EQ(eye->GetComponent<Camera>()->CullingMask(), LayerMask::Of({0, 8}));
  auto& reefLog = reef->AddComponent<TriggerLog>();
  Steps(2);
  EXPECT_THAT(reefLog.Take(), IsEmpty()) << "the matrix keeps the named pair apart";
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(8, 9));
}

// --check-content lists a settings entry that names no layer, as a start would log it.
TEST_F(PhysicsTest, ContentCheckNamesAnUnknownLayerInTheSettings) {
  NamedLayersContent content(R"({"type": "PhysicsSettings", "layerNames": ["", "", "", "", "Water", "", "", "", "Ship"],
      "ignoreCollisions": [{"a": "Ship", "b": "Water"}, {"a": "Ship", "b": "Reef"}, {"a": "40", "b": "Ship"}]})");
  std::vector<ContentError> errors;
  ASSERT_TRUE(SceneManager::ReadSceneList(errors));
  const ContentChecks::Entry* check = nullptr;
  for (const auto& e : ContentChecks::All())
    if (e.name == "physics settings") check = &e;
  ASSERT_NE(check, nullptr);
  LogCapture log;
  check->check(errors);
  std::vector<std::string> found;
  for (const ContentError& e : errors) found.push_back(e.ToString());
  EXPECT_THAT(found, ElementsAre("Settings/Physics.json: ignoreCollisions[1].b: no layer named 'Reef'",
                                 "Settings/Physics.json: ignoreCollisions[2].a: no layer named '40'"));
  EXPECT_EQ(log.Count(LogLevel::Error), 0) << "the check reports, it does not log";
}

// Content builds these from files, and pools clone them: every field must survive both.
TEST_F(PhysicsTest, CollidersAndBodiesComeFromFilesAndClones) {
  std::vector<ContentError> errors;
  auto roots = SceneFile::ReadText(R"({"objects": [
    {"name": "Wave", "layer": 4, "position": [0, 0, 0], "components": [
      {"type": "BoxCollider", "isTrigger": true, "center": [0, 1, 0], "size": [4, 2, 4]}]},
    {"name": "Ship", "layer": 8, "position": [0, 5, 0], "components": [
      {"type": "CapsuleCollider", "radius": 0.5, "height": 3, "direction": 2},
      {"type": "Rigidbody", "mass": 2, "useGravity": false, "isKinematic": true, "constraints": 112}]}]})",
                                   "ship.json", errors);
  ASSERT_TRUE(errors.empty()) << errors[0].ToString();
  ASSERT_EQ(roots.size(), 2u);
  GameObject& wave = Instantiate(*roots[0]);
  GameObject& ship = Instantiate(*roots[1]);
  auto& waveLog = wave.AddComponent<TriggerLog>();
  auto* body = ship.GetComponent<Rigidbody>();
  auto* capsule = ship.GetComponent<CapsuleCollider>();
  ASSERT_TRUE(body && capsule);
  EXPECT_FLOAT_EQ(body->Mass(), 2);
  EXPECT_TRUE(body->IsKinematic());
  EXPECT_TRUE(body->FreezeRotation());
  EXPECT_EQ(capsule->Direction(), 2);
  // The capsule lies along z, 3 long: a ray down through z = 1.4 meets it, one through 1.6 does not.
  RaycastHit hit;
  EXPECT_TRUE(Physics::Raycast(Vec3(0, 10, 1.4f), Vec3(0, -1, 0), 20, LayerMask::Of({8}), &hit));
  EXPECT_FALSE(Physics::Raycast(Vec3(0, 10, 1.6f), Vec3(0, -1, 0), 20, LayerMask::Of({8}), &hit));
  // The wave's box stands on its centre: from y 0 to 2. A kinematic ship lowered into it is met.
  Steps(1);
  EXPECT_THAT(waveLog.Take(), IsEmpty());
  body->MovePosition(Vec3(0, 1.8f, 0));
  Steps(2);
  EXPECT_THAT(waveLog.Take(), ElementsAre("enter Ship", "stay Ship"));  // met in the step of the move
  EXPECT_NEAR(ship.transform().Position().y, 1.8f, 1e-5f);
}

// ---- bad input -----------------------------------------------------------------------------------

TEST_F(PhysicsTest, BadSizesAreClampedWithAWarningNamingTheObject) {
  LogCapture log;
  GameObject& parent = scene().CreateGameObject("Harbour");
  GameObject& g = scene().CreateGameObject("Crane", &parent.transform());
  auto& box = g.AddComponent<BoxCollider>();
  box.SetSize(Vec3(0, -2, 1));
  auto& capsule = g.AddComponent<CapsuleCollider>();
  capsule.SetRadius(-1);
  GameObject& heavy = Sphere("Feather", Vec3(5, 0, 0));
  heavy.AddComponent<Rigidbody>().SetMass(0);
  Steps(3);  // warned once, not every step
  EXPECT_EQ(log.Count(LogLevel::Warning), 3);
  EXPECT_TRUE(log.Contains("BoxCollider on 'Harbour/Crane'"));
  EXPECT_TRUE(log.Contains("CapsuleCollider on 'Harbour/Crane'"));
  EXPECT_TRUE(log.Contains("Rigidbody on 'Feather'"));
  // Still there, and small: a ray through the flattened box hits it, one 0.1 beside it misses (the
  // clamped capsule is as thin).
  EXPECT_TRUE(Physics::Raycast(Vec3(0, 0, -5), Vec3(0, 0, 1), 10, LayerMask(), nullptr));
  EXPECT_FALSE(Physics::Raycast(Vec3(0.1f, 0, -5), Vec3(0, 0, 1), 10, LayerMask(), nullptr));
  // A mesh with bad indices keeps its good triangles.
  GameObject& quay = scene().CreateGameObject("Quay");
  quay.AddComponent<MeshCollider>().SetMesh({{-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}}, {0, 1, 2, 0, 2, 3, 0, 9, 2});
  Steps(1);
  EXPECT_TRUE(log.Contains("MeshCollider on 'Quay'"));
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vec3(1, 5, -1), Vec3(0, -1, 0), 10, LayerMask(), &hit));
  EXPECT_NEAR(hit.distance, 5, 1e-3f);
}

// ---- camera rays ---------------------------------------------------------------------------------

// A pointer's ray, as the touch and aim inputs cast it: through a headless camera, no window.
TEST_F(PhysicsTest, ACameraRayThroughAScreenPointFindsWhatIsUnderIt) {
  Screen::SetResolution(540, 960);
  GameObject& eye = scene().CreateGameObject("Camera");
  auto& cam = eye.AddComponent<Camera>();
  eye.transform().SetPosition(Vec3(0, 10, -10));
  eye.transform().SetEulerAngles(Vec3(45, 0, 0));  // looking down at the origin
  Box("Crate", Vec3(0), Vec3(1), 8);
  Box("Sea", Vec3(0, -1, 0), Vec3(200, 1, 200), 4);
  const Vec2 crate = Vec2(cam.WorldToScreenPoint(Vec3(0)));
  EXPECT_NEAR(crate.x, 270, 0.5f);
  EXPECT_NEAR(crate.y, 480, 0.5f);
  struct Case {
    const char* name;
    Vec2 screen;
    LayerMask mask;
    const char* hit;
  };
  std::vector<Case> cases = {
      {"the crate under the centre", crate, LayerMask(), "Crate"},
      {"the sea behind it when only the sea counts", crate, LayerMask::Of({4}), "Sea"},
      {"the sea in a corner", Vec2(10, 10), LayerMask(), "Sea"},
      {"nothing of the crate's layer in the corner", Vec2(10, 10), LayerMask::Of({8}), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RaycastHit hit;
    bool got = Physics::Raycast(cam.ScreenPointToRay(c.screen), hit, 1000, c.mask);
    ASSERT_EQ(got, c.hit != nullptr);
    if (!got) continue;
    EXPECT_EQ(hit.collider->gameObject().Name(), c.hit);
    // The point hit shows exactly where the pointer is: what a dragged object follows.
    Vec3 back = cam.WorldToScreenPoint(hit.point);
    EXPECT_NEAR(glm::distance(Vec2(back), c.screen), 0, 0.05f);
  }
  Screen::ResetResolution();
}

}  // namespace
}  // namespace engine
