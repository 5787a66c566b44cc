// Physics as the game uses it: trigger sequences, ray casts and overlaps with layer masks, bodies that
// follow the simulation and survive a kinematic round trip, and the camera ray math.
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/ray.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "support/world.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gmock/gmock.h>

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
 protected:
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
        {[](Scene&, TriggerWorld& w) { w.wave->GetComponent<Collider>()->SetEnabled(false); }, {"leave Ship"}, {"leave Wave"}, false},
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
      {"a body sailing in by its velocity",
       true,
       {{[](Scene&, TriggerWorld& w) {
           w.other->transform().SetPosition(Vec3(1.6f, 0, 0));  // 0.1 short of the trigger
           w.other->GetComponent<Rigidbody>()->SetVelocity(Vec3(-10, 0, 0));  // 0.2 units a step
         },
         none,
         none},
        {{}, {"enter Ship"}, {"enter Wave"}},  // the step that ends inside reports at the next one
        {[](Scene&, TriggerWorld& w) { w.other->GetComponent<Rigidbody>()->SetVelocity(Vec3(0)); }, {"stay Ship"}, {"stay Wave"}}}},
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
      if (w.otherLog) EXPECT_EQ(w.otherLog->Take(), s.other);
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
}

TEST_F(PhysicsTest, OverlapSphereHonoursTheMask) {
  Sphere("Ship", Vec3(3, 0, 0), 0.5f, 8);
  Box("Rock", Vec3(0, 0, 3), Vec3(1), 9);
  Box("FarRock", Vec3(0, 0, 30), Vec3(1), 9);
  Box("Port", Vec3(-3, 0, 0), Vec3(2), 0, true);
  GameObject& hidden = Sphere("Hidden", Vec3(0, 3, 0), 0.5f, 8);
  hidden.SetActive(false);
  struct Case {
    const char* name;
    float radius;
    LayerMask mask;
    QueryTriggers triggers;
    std::vector<std::string> found;
  };
  std::vector<Case> cases = {
      {"all within 5", 5, LayerMask(), QueryTriggers::UseGlobal, {"Ship", "Rock", "Port"}},
      {"ship layer", 5, LayerMask::Of({8}), QueryTriggers::UseGlobal, {"Ship"}},
      {"rock layer", 5, LayerMask::Of({9}), QueryTriggers::UseGlobal, {"Rock"}},
      {"without triggers", 5, LayerMask(), QueryTriggers::Ignore, {"Ship", "Rock"}},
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
  // Still there, and small: a ray through the flat box hits it, a ray beside it does not.
  EXPECT_TRUE(Physics::Raycast(Vec3(0, 0, -5), Vec3(0, 0, 1), 10, LayerMask(), nullptr));
  EXPECT_FALSE(Physics::Raycast(Vec3(0, 0.1f, -5), Vec3(0, 0, 1), 10, LayerMask(), nullptr));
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

TEST(CameraRayTest, ScreenPointsMapToRaysAndBack) {
  const Vec2 viewport(540, 960);
  const Vec3 eye(0, 10, -10);
  Mat4 view = glm::lookAt(eye, Vec3(0), Vec3(0, 1, 0));
  Mat4 proj = glm::perspective(glm::radians(60.f), viewport.x / viewport.y, 0.3f, 1000.f);
  // The centre looks at the target.
  Ray centre = ScreenPointToRay(view, proj, viewport, viewport * 0.5f);
  EXPECT_NEAR(glm::dot(centre.direction, glm::normalize(-eye)), 1, 1e-5f);
  EXPECT_NEAR(glm::distance(centre.origin, eye), 0.3f, 0.01f);  // on the near plane
  // A world point shows where its ray comes from.
  for (Vec3 p : {Vec3(0), Vec3(3, 0, 2), Vec3(-4, 1, 6)}) {
    Vec3 s = WorldToScreenPoint(view, proj, viewport, p);
    Ray r = ScreenPointToRay(view, proj, viewport, Vec2(s));
    Vec3 toP = glm::normalize(p - r.origin);
    EXPECT_NEAR(glm::dot(toP, r.direction), 1, 1e-4f);
    EXPECT_NEAR(s.z, glm::dot(p - eye, glm::normalize(-eye)), 1e-3f);
  }
  // Bottom-left is the origin of the screen: a point left of centre has a smaller x.
  EXPECT_LT(WorldToScreenPoint(view, proj, viewport, Vec3(-1, 0, 0)).x, viewport.x * 0.5f);
  // Orthographic cameras give parallel rays.
  Mat4 ortho = glm::ortho(-5.f, 5.f, -5.f, 5.f, 0.1f, 100.f);
  Ray a = ScreenPointToRay(view, ortho, viewport, Vec2(0, 0));
  Ray b = ScreenPointToRay(view, ortho, viewport, viewport);
  EXPECT_NEAR(glm::dot(a.direction, b.direction), 1, 1e-5f);
  // No viewport, no ray.
  EXPECT_EQ(ScreenPointToRay(view, proj, Vec2(0, 960), Vec2(1, 1)).direction, Vec3(0));
}

TEST_F(PhysicsTest, ACameraRayPicksTheObjectUnderThePointer) {
  Box("Crate", Vec3(0), Vec3(1));
  const Vec2 viewport(540, 960);
  Mat4 view = glm::lookAt(Vec3(0, 10, -10), Vec3(0), Vec3(0, 1, 0));
  Mat4 proj = glm::perspective(glm::radians(60.f), viewport.x / viewport.y, 0.3f, 1000.f);
  Vec3 s = WorldToScreenPoint(view, proj, viewport, Vec3(0));
  RaycastHit hit;
  EXPECT_TRUE(Physics::Raycast(ScreenPointToRay(view, proj, viewport, Vec2(s)), hit, 1000));
  EXPECT_FALSE(Physics::Raycast(ScreenPointToRay(view, proj, viewport, Vec2(10, 10)), hit, 1000));
}

}  // namespace
}  // namespace engine
