// The fan query against single rays: over random worlds of every shape kind (boxes, spheres,
// capsules and cylinders turned every way, triangle meshes, bodies), random layer masks, rays aimed
// at random, at box corners and tangent to round shapes, and shapes that straddle the fan's radius,
// every ray of the fan must give what Physics::Raycast gives for the same ray. The cylinder, which
// only the closed-form tests know exactly, is checked against Bullet's own cylinder as well.
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/cylinder_collider.h"
#include "engine/physics/fan_query.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "support/world.h"

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979f;

class FanQueryTest : public testing::WorldTest {
 protected:
  std::mt19937 rng{12345};
  float U(float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); }
  int I(int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); }
  Quat AnyTurn() { return EulerToQuat(Vec3(U(0, 360), U(0, 360), U(0, 360))); }
  Quat Upright() { return EulerToQuat(Vec3(0, U(0, 360), 0)); }

  GameObject& Place(const std::string& name, Vec3 at, Quat rot, int layer) {
    GameObject& g = scene().CreateGameObject(name);
    g.transform().SetPositionAndRotation(at, rot);
    g.SetLayer(layer);
    return g;
  }

  // One shape of kind `k` at `at`; upright half of the time (as obstacles on the water stand).
  void AddShape(int k, Vec3 at, int layer) {
    Quat rot = I(0, 1) ? Upright() : AnyTurn();
    std::string name = "s" + std::to_string(scene().Roots().size());
    GameObject& g = Place(name, at, rot, layer);
    if (I(0, 4) == 0) g.transform().SetLocalScale(Vec3(U(0.5f, 2), U(0.5f, 2), U(0.5f, 2)));
    switch (k) {
      case 0: g.AddComponent<BoxCollider>().SetSize(Vec3(U(0.3f, 6), U(0.3f, 6), U(0.3f, 6))); break;
      case 1: g.AddComponent<SphereCollider>().SetRadius(U(0.2f, 3)); break;
      case 2: {
        auto& c = g.AddComponent<CapsuleCollider>();
        c.SetRadius(U(0.2f, 2));
        c.SetHeight(U(0, 6));
        c.SetDirection(I(0, 2));
        break;
      }
      case 3: {
        auto& c = g.AddComponent<CylinderCollider>();
        c.SetRadius(U(0.2f, 3));
        c.SetHeight(U(0.2f, 6));
        c.SetDirection(I(0, 2));
        break;
      }
      case 4: {  // a closed rock of a few triangles (an octahedron pulled about)
        std::vector<Vec3> v;
        for (int a = 0; a < 3; ++a)
          for (float s : {-1.f, 1.f}) {
            Vec3 p(0);
            p[a] = s * U(0.5f, 3);
            v.push_back(p);
          }
        std::vector<uint32_t> idx;
        for (uint32_t x : {0u, 1u})
          for (uint32_t y : {2u, 3u})
            for (uint32_t z : {4u, 5u}) idx.insert(idx.end(), {x, y, z});
        g.AddComponent<MeshCollider>().SetMesh(v, idx);
        break;
      }
      case 5: {  // a body: a compound of a box and a sphere
        g.AddComponent<Rigidbody>().SetIsKinematic(true);
        g.AddComponent<BoxCollider>().SetSize(Vec3(U(0.5f, 4), U(0.5f, 2), U(0.5f, 4)));
        auto& s = g.AddComponent<SphereCollider>();
        s.SetRadius(U(0.3f, 1.5f));
        s.SetCenter(Vec3(U(-2, 2), 0, U(-2, 2)));
        break;
      }
      default: break;
    }
    if (I(0, 9) == 0) g.GetComponent<Collider>()->SetIsTrigger(true);
  }

  // Yaws that graze each shape seen from `o`: at the corners of its box and tangent to its bounding
  // circle, plus a hair to either side.
  std::vector<float> GrazingYaws(const Vec3& o) {
    std::vector<float> yaws;
    for (Collider* c : scene().FindAll<Collider>()) {
      Aabb b = c->WorldBounds();
      for (float x : {b.min.x, b.max.x})
        for (float z : {b.min.z, b.max.z}) {
          float a = std::atan2(x - o.x, z - o.z) * 180 / kPi;
          for (float eps : {0.f, 1e-3f, -1e-3f}) yaws.push_back(a + eps);
        }
      Vec3 c3 = b.Center() - o;
      float d = std::sqrt(c3.x * c3.x + c3.z * c3.z), r = glm::length(Vec2(b.Size().x, b.Size().z)) * 0.5f;
      if (d > r) {
        float a = std::atan2(c3.x, c3.z) * 180 / kPi, w = std::asin(r / d) * 180 / kPi;
        yaws.push_back(a + w);
        yaws.push_back(a - w);
      }
    }
    return yaws;
  }
};

// Every ray of the fan equals the single ray cast the same way.
TEST_F(FanQueryTest, EveryRayEqualsTheSingleRay) {
  int compared = 0, hits = 0, bodies = 0;
  for (int world = 0; world < 60; ++world) {
    testing::ResetWorld();
    Vec3 origin(U(-5, 5), U(-1.5f, 1.5f), U(-5, 5));
    float radius = U(4, 20);
    int count = I(5, 30);
    for (int s = 0; s < count; ++s) {
      int kind = s < 6 ? s : I(0, 5);  // every kind in every world
      Vec3 at;
      if (I(0, 3) == 0) {  // straddling the radius
        float a = U(0, 2 * kPi);
        at = origin + Vec3(std::sin(a), 0, std::cos(a)) * radius + Vec3(0, U(-1, 1), 0);
      } else {
        at = Vec3(U(-25, 25), U(-2, 2), U(-25, 25));
      }
      AddShape(kind, at, I(0, 3));
    }
    LayerMask mask(static_cast<uint32_t>(I(1, 15)));
    QueryTriggers triggers = static_cast<QueryTriggers>(I(0, 2));
    std::vector<float> angles;
    for (int i = 0; i < 120; ++i) angles.push_back(U(-400, 400));
    for (float a : GrazingYaws(origin)) angles.push_back(a);

    std::vector<FanHit> fan;
    FanQuery::Cast(origin, radius, mask, angles, fan, triggers);
    ASSERT_EQ(fan.size(), angles.size());
    for (size_t i = 0; i < angles.size(); ++i) {
      RaycastHit single;
      bool hit = Physics::Raycast(origin, FanQuery::Direction(angles[i]), radius, mask, &single, triggers);
      SCOPED_TRACE("world " + std::to_string(world) + ", yaw " + std::to_string(angles[i]));
      ASSERT_EQ(fan[i].hit, hit);
      ++compared;
      if (!hit) {
        EXPECT_FLOAT_EQ(fan[i].distance, radius);
        EXPECT_NEAR(glm::length(fan[i].point - origin), radius, 1e-4f);
        continue;
      }
      ++hits;
      EXPECT_EQ(fan[i].distance, single.distance);
      EXPECT_EQ(fan[i].point, single.point);
      EXPECT_NEAR(glm::length(fan[i].normal - single.normal), 0, 1e-5f);
      ASSERT_NE(fan[i].collider, nullptr);
      // Two shapes at exactly the same distance may come in either order; anything else is the same.
      if (fan[i].collider != single.collider.Get()) {
        RaycastHit other;
        EXPECT_TRUE(Physics::Raycast(origin, FanQuery::Direction(angles[i]), radius, mask, &other, triggers));
        ADD_FAILURE() << "fan hit " << fan[i].collider->gameObject().Name() << ", single ray hit "
                      << single.collider->gameObject().Name();
      }
      if (fan[i].collider->AttachedRigidbody()) ++bodies;
    }
  }
  // The worlds must have exercised what they claim to.
  EXPECT_GT(hits, compared / 10);
  EXPECT_GT(bodies, 0);
}

// A fan gathered for an arc only (a cone's own opening) answers every ray within the arc as the single
// ray does, whether the ray comes as a yaw or as a direction of any length; the arc leaves shapes out.
TEST_F(FanQueryTest, AnArcsRaysByYawOrDirectionEqualTheSingleRay) {
  int compared = 0, hits = 0;
  size_t whole = 0, arcs = 0;
  for (int world = 0; world < 40; ++world) {
    testing::ResetWorld();
    Vec3 origin(U(-5, 5), U(-1.5f, 1.5f), U(-5, 5));
    float radius = U(4, 20);
    for (int s = 0, count = I(8, 30); s < count; ++s)
      AddShape(s < 6 ? s : I(0, 5), Vec3(U(-25, 25), U(-2, 2), U(-25, 25)), I(0, 3));
    LayerMask mask(static_cast<uint32_t>(I(1, 15)));
    float yaw = U(-400, 400), half = world % 4 == 0 ? U(170, 185) : U(5, 120);
    FanQuery fan;
    fan.Begin(origin, radius, mask, yaw, half);
    FanQuery all;
    all.Begin(origin, radius, mask);
    arcs += fan.CandidateCount();
    whole += all.CandidateCount();
    std::vector<float> yaws = {yaw - half, yaw + half, yaw};
    for (int i = 0; i < 60; ++i) yaws.push_back(yaw + U(-half, half));
    for (float a : GrazingYaws(origin))
      if (std::abs(std::remainder(a - yaw, 360.f)) <= half) yaws.push_back(a);
    for (float a : yaws) {
      SCOPED_TRACE("world " + std::to_string(world) + ", yaw " + std::to_string(a));
      const Vec3 unit = FanQuery::Direction(a), longer = unit * U(0.2f, 3);
      for (const auto& [h, dir] : {std::pair{fan.Cast(a), unit}, std::pair{fan.Cast(longer), longer}}) {
        RaycastHit single;
        bool hit = Physics::Raycast(origin, dir, radius, mask, &single);
        ASSERT_EQ(h.hit, hit);
        ++compared;
        if (!hit) continue;
        ++hits;
        EXPECT_EQ(h.distance, single.distance);
        EXPECT_EQ(h.point, single.point);
        EXPECT_EQ(h.collider, single.collider.Get());
      }
    }
  }
  EXPECT_GT(hits, compared / 20);
  EXPECT_LT(arcs, whole);  // the arcs did leave shapes out
}

// A ray cut at the fan's radius: a shape just beyond it is missed, one just within it is hit, by both.
TEST_F(FanQueryTest, ShapesAtTheRadiusAreCutAsTheSingleRayCutsThem) {
  struct Case {
    const char* name;
    float nearFace;  // distance of the box's near face along +z
    bool hit;
  };
  for (const Case& c :
       {Case{"beyond", 10.001f, false}, Case{"on the end of the ray", 10.f, true}, Case{"just within", 9.999f, true}}) {
    testing::ResetWorld();
    Place("Box", Vec3(0, 0, c.nearFace + 1), Quat(1, 0, 0, 0), 0).AddComponent<BoxCollider>().SetSize(Vec3(2));
    std::vector<FanHit> fan;
    FanQuery::Cast(Vec3(0), 10, LayerMask(), {0.f}, fan);
    RaycastHit single;
    bool hit = Physics::Raycast(Vec3(0), FanQuery::Direction(0), 10, LayerMask(), &single);
    EXPECT_EQ(hit, c.hit) << c.name;
    EXPECT_EQ(fan[0].hit, c.hit) << c.name;
  }
}

TEST_F(FanQueryTest, NothingToHitGivesFullLengthMisses) {
  std::vector<FanHit> fan;
  FanQuery q;
  EXPECT_FALSE(q.Begin(Vec3(0), 5, LayerMask()));  // no physics world yet
  q.Cast({0.f, 90.f}, fan);
  ASSERT_EQ(fan.size(), 2u);
  EXPECT_FALSE(fan[1].hit);
  EXPECT_NEAR(fan[1].point.x, 5, 1e-5f);
  EXPECT_NEAR(fan[1].point.z, 0, 1e-5f);

  Place("Far", Vec3(0, 0, 100), Quat(1, 0, 0, 0), 0).AddComponent<BoxCollider>();
  EXPECT_TRUE(q.Begin(Vec3(0), 5, LayerMask()));
  EXPECT_EQ(q.CandidateCount(), 0u);
  EXPECT_FALSE(q.Begin(Vec3(0), 0, LayerMask()));
  EXPECT_FALSE(q.Begin(Vec3(NAN, 0, 0), 5, LayerMask()));
  EXPECT_FALSE(q.Cast(0).hit);
}

// The closed-form cylinder against Bullet's own (which rounds its rims by a small margin): rays aimed
// away from the rims agree, and a sphere touching its side or end overlaps it.
TEST_F(FanQueryTest, CylinderAgreesWithBulletsOwnCylinder) {
  for (int n = 0; n < 40; ++n) {
    testing::ResetWorld();
    float r = U(0.5f, 3), h = U(1, 6);
    int axis = I(0, 2);
    Vec3 at(U(-3, 3), U(-3, 3), U(-3, 3));
    Quat rot = AnyTurn();
    GameObject& g = Place("Post", at, rot, 0);
    auto& c = g.AddComponent<CylinderCollider>();
    c.SetRadius(r);
    c.SetHeight(h);
    c.SetDirection(axis);
    // A target on the side or an end, well inside the rims.
    Vec3 local(0);
    bool side = I(0, 1);
    if (side) {
      float a = U(0, 2 * kPi);
      local[(axis + 1) % 3] = std::sin(a) * r;
      local[(axis + 2) % 3] = std::cos(a) * r;
      local[axis] = U(-0.7f, 0.7f) * h * 0.5f;
    } else {
      local[(axis + 1) % 3] = U(-0.6f, 0.6f) * r;
      local[axis] = (I(0, 1) ? 1 : -1) * h * 0.5f;
    }
    Vec3 target = at + rot * local;
    Vec3 from = target + glm::normalize(rot * local + Vec3(U(-0.2f, 0.2f), U(-0.2f, 0.2f), U(-0.2f, 0.2f))) * 20.f;
    RaycastHit ours;
    ASSERT_TRUE(Physics::Raycast(from, target - from, 40, LayerMask(), &ours)) << n;
    btCollisionWorld::ClosestRayResultCallback bullet(
        btVector3(from.x, from.y, from.z), btVector3(target.x, target.y, target.z) * 2 - btVector3(from.x, from.y, from.z));
    scene().System<PhysicsWorld>().BulletWorld().rayTest(bullet.m_rayFromWorld, bullet.m_rayToWorld, bullet);
    ASSERT_TRUE(bullet.hasHit()) << n;
    float bulletDistance = bullet.m_closestHitFraction * glm::length(target - from) * 2;
    EXPECT_NEAR(ours.distance, bulletDistance, 0.05f) << n << (side ? " side" : " end");
    EXPECT_NEAR(glm::length(ours.point - target), 0, 0.5f * glm::length(target - from));

    Vec3 outward = glm::normalize(ours.normal);
    EXPECT_EQ(Physics::OverlapSphere(ours.point + outward * 0.3f, 0.29f).size(), 0u) << n;
    EXPECT_EQ(Physics::OverlapSphere(ours.point + outward * 0.3f, 0.31f).size(), 1u) << n;
  }
}

}  // namespace
}  // namespace engine
