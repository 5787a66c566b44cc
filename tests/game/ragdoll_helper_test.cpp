// The ragdoll helper on a small figure (hips, a leg and a hat, tied by a joint): bones paired by
// name, unmatched bones left alone, switched-off bodies left out, the pose handed over bone by bone,
// standing up where the hips lie at the posed model's own height, freezing, and a helper without
// its models.
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/rigidbody.h"
#include "samples/ragdoll/ragdoll_helper.h"
#include "support/world.h"

#include <gmock/gmock.h>

namespace {

using namespace engine;
using engine::testing::RunFrames;

void ExpectNear(const Vec3& a, const Vec3& b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

class RagdollHelperTest : public engine::testing::WorldTest {
 protected:
  GameObject& Child(GameObject& parent, const char* name, Vec3 local) {
    GameObject& g = scene().CreateGameObject(name);
    g.transform().SetParent(&parent.transform(), false);
    g.transform().SetLocalPosition(local);
    return g;
  }
  GameObject& Bone(GameObject& parent, const char* name, Vec3 local) {
    GameObject& g = Child(parent, name, local);
    g.AddComponent<BoxCollider>().SetSize(Vec3(0.2f));
    g.AddComponent<Rigidbody>();
    return g;
  }
  // Posed: Hips > Leg > Hat (Hat has no namesake in the ragdoll). Ragdoll: Hips, Leg (jointed to
  // the hips), Cape (no namesake in the posed model), Spare (switched off). The ragdoll starts off.
  void SetUp() override {
    WorldTest::SetUp();
    GameObject& figure = scene().CreateGameObject("Figure");
    posed = &Child(figure, "Posed", Vec3(10, 1, 0));
    GameObject& hips = Child(*posed, "Hips", Vec3(0, 1, 0));
    GameObject& leg = Child(hips, "Leg", Vec3(0, -0.5f, 0));
    leg.transform().SetLocalRotation(EulerToQuat(Vec3(30, 0, 0)));
    Child(leg, "Hat", Vec3(0, 2, 0));
    ragdoll = &Child(figure, "Ragdoll", Vec3(0, 5, 0));
    GameObject& rHips = Bone(*ragdoll, "Hips", Vec3(0, 1, 0));
    GameObject& rLeg = Bone(*ragdoll, "Leg", Vec3(0, 0.5f, 0));
    Joint& j = rLeg.AddComponent<Joint>();
    j.connectedBody = rHips.GetComponent<Rigidbody>();
    j.anchor = Vec3(0, 0.25f, 0);
    cape = &Child(*ragdoll, "Cape", Vec3(1, 1, 1));
    Bone(*ragdoll, "Spare", Vec3(2, 0, 0)).SetActive(false);
    ragdoll->SetActive(false);
    helper = &figure.AddComponent<RagdollHelper>();
    helper->staticModel = posed;
    helper->ragdollModel = ragdoll;
    helper->ragdollMainBone = &rHips.transform();
    RunFrames(1);
  }
  Transform& R(const char* name) { return *ragdoll->transform().Find(name); }
  Transform& P(const char* path) { return *posed->transform().Find(path); }

  GameObject* posed = nullptr;
  GameObject* ragdoll = nullptr;
  GameObject* cape = nullptr;
  RagdollHelper* helper = nullptr;
};

TEST_F(RagdollHelperTest, BonesPairByNameAndOnlyActiveBodiesAreCollected) {
  std::vector<std::string> pairs;
  for (auto& [from, to] : helper->conformity) {
    EXPECT_EQ(from->gameObject().Name(), to->gameObject().Name());
    EXPECT_TRUE(to->IsChildOf(ragdoll->transform()));
    pairs.push_back(from->gameObject().Name());
  }
  EXPECT_THAT(pairs, ::testing::ElementsAre("Hips", "Leg")) << "the hat has no namesake";
  std::vector<std::string> bodies;
  for (auto& rb : helper->ragdollRigidbody) bodies.push_back(rb->gameObject().Name());
  EXPECT_THAT(bodies, ::testing::ElementsAre("Hips", "Leg"))
      << "the spare body is switched off; the ragdoll being off as a whole leaves the rest in";
}

TEST_F(RagdollHelperTest, GoingLimpHandsThePoseOverBoneByBone) {
  helper->ragdollRigidbody[0]->SetVelocity(Vec3(0, 0, 9));
  helper->ActivateRagdoll();
  EXPECT_FALSE(posed->ActiveSelf());
  EXPECT_TRUE(ragdoll->ActiveSelf());
  ExpectNear(ragdoll->transform().Position(), posed->transform().Position());
  for (const char* bone : {"Hips", "Leg"}) {
    SCOPED_TRACE(bone);
    const Transform& from = *posed->transform().Find(bone == std::string("Leg") ? "Hips/Leg" : "Hips");
    ExpectNear(R(bone).Position(), from.Position());
    EXPECT_NEAR(std::abs(glm::dot(R(bone).Rotation(), from.Rotation())), 1.f, 1e-5f);
  }
  ExpectNear(cape->transform().LocalPosition(), Vec3(1, 1, 1));  // moved with its model only
  ExpectNear(helper->ragdollRigidbody[0]->Velocity(), Vec3(0));
  // It falls from there, the leg tied to the hips.
  const float legToHips = glm::length(R("Leg").Position() - R("Hips").Position());
  RunFrames(30);
  EXPECT_LT(R("Hips").Position().y, 2.f - 0.5f);
  EXPECT_NEAR(glm::length(R("Leg").Position() - R("Hips").Position()), legToHips, 0.05f);
}

TEST_F(RagdollHelperTest, StandingUpComesBackWhereTheHipsLieAtTheOldHeight) {
  helper->ActivateRagdoll();
  const Vec3 hips = R("Hips").Position();
  const Quat legTurn = P("Hips/Leg").LocalRotation();
  // As if the ragdoll had fallen 2 units and slid 3 sideways.
  helper->FreezeRagdoll(true);
  R("Hips").SetPosition(hips + Vec3(3, -2, 0));
  helper->DeactivateRagdoll();
  EXPECT_TRUE(posed->ActiveSelf());
  EXPECT_FALSE(ragdoll->ActiveSelf());
  ExpectNear(posed->transform().Position(), Vec3(13, 1, 0));
  EXPECT_EQ(P("Hips/Leg").LocalRotation(), legTurn) << "the posed model's own pose is untouched";
}

TEST_F(RagdollHelperTest, AFrozenRagdollHoldsStillUntilLetGo) {
  helper->ActivateRagdoll();
  helper->FreezeRagdoll(true);
  const Vec3 start = R("Hips").Position();
  RunFrames(30);
  ExpectNear(R("Hips").Position(), start);
  for (auto& rb : helper->ragdollRigidbody) EXPECT_TRUE(rb->IsKinematic());
  helper->FreezeRagdoll(false);
  RunFrames(30);
  EXPECT_LT(R("Hips").Position().y, start.y - 0.5f);
}

TEST_F(RagdollHelperTest, AHelperWithoutItsModelsSaysWhichAndDoesNothing) {
  LogCapture log;
  GameObject& g = scene().CreateGameObject("Lonely");
  auto& lonely = g.AddComponent<RagdollHelper>();
  lonely.staticModel = posed;
  RunFrames(1);
  EXPECT_TRUE(log.Contains("RagdollHelper on 'Lonely': ragdollModel is not set")) << log.Entries().size();
  lonely.ActivateRagdoll();
  lonely.DeactivateRagdoll();
  EXPECT_TRUE(posed->ActiveSelf());
  EXPECT_TRUE(lonely.conformity.empty());
}

}  // namespace
