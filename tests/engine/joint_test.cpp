// Joints: a hinge holds its body at the anchor and within its limits, a cone-twist holds within its
// cone, and the constraint leaves Bullet's world before either body does, whichever way the body goes
// (switched off, made kinematic, rebuilt by a collider change, destroyed) and comes back with it.
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "support/world.h"

#include <btBulletDynamicsCommon.h>
#include <fmt/format.h>
#include <gmock/gmock.h>

#include <functional>

namespace {

using namespace engine;

class JointTest : public engine::testing::WorldTest {
 public:
  GameObject& Body(const char* name, Vec3 pos, bool kinematic) {
    GameObject& g = scene().CreateGameObject(name);
    g.transform().SetPosition(pos);
    g.AddComponent<BoxCollider>().SetSize(Vec3(0.3f));
    g.AddComponent<Rigidbody>().SetIsKinematic(kinematic);
    return g;
  }
  // A kinematic post at (0, 5, 0) and a bob 1 unit along +x tied to it at the post.
  void Pendulum(JointKind kind) {
    post = &Body("Post", Vec3(0, 5, 0), true);
    bob = &Body("Bob", Vec3(1, 5, 0), false);
    joint = &bob->AddComponent<Joint>();
    joint->kind = kind;
    joint->connectedBody = post->GetComponent<Rigidbody>();
    joint->anchor = Vec3(-1, 0, 0);
    joint->axis = kind == JointKind::Hinge ? Vec3(0, 0, 1) : Vec3(1, 0, 0);
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) world().Step(0.02f);
  }
  PhysicsWorld& world() { return scene().System<PhysicsWorld>(); }
  float Reach() const { return glm::length(bob->transform().Position() - post->transform().Position()); }
  // Degrees the bob has dropped below the post's level, seen from the post.
  float DropDegrees() const {
    Vec3 d = bob->transform().Position() - post->transform().Position();
    return glm::degrees(std::atan2(-d.y, std::sqrt(d.x * d.x + d.z * d.z)));
  }
  GameObject* post = nullptr;
  GameObject* bob = nullptr;
  Joint* joint = nullptr;
};

TEST_F(JointTest, AHingeHoldsItsBodyAtTheAnchorWithinItsLimits) {
  struct Case {
    float low, high, maxDrop;  // the bob swings down (a negative hinge angle about +z)
  };
  const Case cases[] = {{-90, 90, 95}, {-30, 30, 35}, {-5, 60, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("limits {} .. {}", c.low, c.high));
    engine::testing::ResetWorld();
    Pendulum(JointKind::Hinge);
    joint->lowLimit = c.low;
    joint->highLimit = c.high;
    float deepest = 0;
    for (int i = 0; i < 100; ++i) {
      Steps(1);
      deepest = std::max(deepest, DropDegrees());
      ASSERT_NEAR(Reach(), 1.f, 0.05f) << "step " << i;
    }
    EXPECT_TRUE(joint->InWorld());
    EXPECT_LE(deepest, c.maxDrop);
    EXPECT_GE(deepest, std::min(-c.low, 90.f) - 5) << "it swings down to its limit";
    EXPECT_LE(bob->transform().Position().z, 0.01f) << "a hinge about z keeps the bob in its plane";
  }
}

TEST_F(JointTest, AConeTwistHoldsWithinItsCone) {
  Pendulum(JointKind::ConeTwist);
  joint->swingLimit1 = joint->swingLimit2 = 20;
  float deepest = 0, longest = 0;
  for (int i = 0; i < 150; ++i) {
    Steps(1);
    deepest = std::max(deepest, DropDegrees());
    longest = std::max(longest, Reach());
  }
  // The cone's limit is soft: the tie gives a little as it catches the bob, then draws it back.
  EXPECT_LT(longest, 1.15f);
  EXPECT_NEAR(Reach(), 1.f, 0.03f);
  EXPECT_GT(deepest, 12.f);
  EXPECT_LT(deepest, 28.f) << "free, it would swing down to 90";
}

TEST_F(JointTest, TheConstraintLeavesTheWorldBeforeEitherBodyAndComesBack) {
  struct Case {
    const char* what;
    std::function<void(JointTest&)> leave, back;  // back null: gone for good
  };
  const Case cases[] = {
      {"own body switched off", [](JointTest& t) { t.bob->GetComponent<Rigidbody>()->SetEnabled(false); },
       [](JointTest& t) { t.bob->GetComponent<Rigidbody>()->SetEnabled(true); }},
      {"connected body's object switched off", [](JointTest& t) { t.post->SetActive(false); },
       [](JointTest& t) { t.post->SetActive(true); }},
      {"own object switched off", [](JointTest& t) { t.bob->SetActive(false); }, [](JointTest& t) { t.bob->SetActive(true); }},
      {"own body destroyed", [](JointTest& t) { Scene::Active().Destroy(t.bob->GetComponent<Rigidbody>()); }, nullptr},
      {"connected object destroyed", [](JointTest& t) { Scene::Active().DestroyImmediate(t.post); }, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::testing::ResetWorld();
    Pendulum(JointKind::Hinge);
    Steps(5);
    ASSERT_EQ(world().JointConstraintCount(), 1);
    c.leave(*this);
    engine::testing::RunFrames(1);  // deferred destroys happen at the end of the frame
    Steps(5);                       // Bullet steps with the body gone: a dangling constraint crashes here
    EXPECT_EQ(world().JointConstraintCount(), 0);
    for (int i = 0; i < world().BulletWorld().getNumCollisionObjects(); ++i) {
      auto* rb = btRigidBody::upcast(world().BulletWorld().getCollisionObjectArray()[i]);
      if (rb) {
        EXPECT_EQ(rb->getNumConstraintRefs(), 0) << "a body still points at the constraint";
      }
    }
    if (!c.back) continue;
    c.back(*this);
    Steps(50);
    EXPECT_EQ(world().JointConstraintCount(), 1);
    EXPECT_TRUE(joint->InWorld());
    EXPECT_NEAR(Reach(), 1.f, 0.05f) << "the joint holds again";
  }
}

TEST_F(JointTest, ABodyRebuiltOrMadeKinematicKeepsItsJoint) {
  // Both re-insert the Bullet body; the constraint must follow it out and back in.
  const std::function<void(JointTest&)> changes[] = {
      [](JointTest& t) { t.bob->GetComponent<BoxCollider>()->SetSize(Vec3(0.4f)); },
      [](JointTest& t) { t.bob->GetComponent<Rigidbody>()->SetIsKinematic(true); },
      [](JointTest& t) { t.bob->SetLayer(3); },
  };
  int k = 0;
  for (const auto& change : changes) {
    SCOPED_TRACE(fmt::format("change {}", k++));
    engine::testing::ResetWorld();
    Pendulum(JointKind::Hinge);
    Steps(5);
    change(*this);
    Steps(30);
    bob->GetComponent<Rigidbody>()->SetIsKinematic(false);
    Steps(30);
    EXPECT_EQ(world().JointConstraintCount(), 1);
    EXPECT_NEAR(Reach(), 1.f, 0.05f);
  }
}

TEST_F(JointTest, AJointThatCanNeverHoldSaysWhyOnce) {
  struct Case {
    const char* what;
    std::function<void(JointTest&)> spoil;
    const char* message;
  };
  const Case cases[] = {
      {"no connected body", [](JointTest& t) { t.joint->connectedBody = nullptr; }, "connectedBody is not set"},
      {"tied to itself", [](JointTest& t) { t.joint->connectedBody = t.bob->GetComponent<Rigidbody>(); },
       "connectedBody is its own Rigidbody"},
      {"no body of its own",
       [](JointTest& t) {
         Scene::Active().Destroy(t.bob->GetComponent<Rigidbody>());
         engine::testing::RunFrames(1);
       },
       "its object has no Rigidbody"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::testing::ResetWorld();
    LogCapture log;
    Pendulum(JointKind::Hinge);
    c.spoil(*this);
    Steps(3);
    EXPECT_EQ(world().JointConstraintCount(), 0);
    EXPECT_TRUE(log.Contains(fmt::format("Joint on 'Bob': {}", c.message)));
    EXPECT_EQ(log.Count(LogLevel::Error), 1) << "once, not every step";
  }
}

}  // namespace
