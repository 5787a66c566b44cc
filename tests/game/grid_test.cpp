// Grids and the simple cell bodies: the layout's names, order and places with margins, the collider
// copy in every cell, empty grids, the components that add what their object lacks, and the spinner.
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "samples/grid/arcade_collider.h"
#include "samples/grid/arcade_rigidbody.h"
#include "samples/grid/cell.h"
#include "samples/grid/grid.h"
#include "samples/grid/rotate_object.h"
#include "support/world.h"

#include <gmock/gmock.h>

namespace {

using namespace engine;
using engine::testing::RunFrames;

// Every test here works on a grid built by MakeGrid from two prototypes in the same scene, so what
// is measured is the cells as the grid itself made them.
class GridTest : public engine::testing::WorldTest {
 protected:
  // All the grid's fields are filled in after AddComponent and before the single frame, because
  // the cells are there only once that frame has run. The caller can read _cells straight away.
  Grid& MakeGrid(int w, int h, float wm, float hm) {
    GameObject& cellProto = scene().CreateGameObject("CellProto");
    cellProto.AddComponent<Cell>();
    // Both prototypes are switched off so that they take no part in the frame themselves. The
    // cells copied from them must still come out active, which the layout test checks.
    cellProto.SetActive(false);
    GameObject& colliderProto = scene().CreateGameObject("ColliderProto");
    auto& collider = colliderProto.AddComponent<ArcadeCollider>();
    colliderProto.SetActive(false);
    GameObject& g = scene().CreateGameObject("Grid");
    // Away from the origin on purpose: a cell placed in world space would miss its expected local
    // x by 100.
    g.transform().SetPosition(Vec3(100, 0, 0));
    Grid& grid = g.AddComponent<Grid>();
    grid._cell = cellProto.GetComponent<Cell>();
    grid._arcadeCollider = &collider;
    grid._widthCellCount = w;
    grid._heightCellCount = h;
    grid._widthMargin = wm;
    grid._heightMargin = hm;
    grid._cellSize = Vec3(0.8f);
    RunFrames(1);
    return grid;
  }
};

// Along each axis a cell with index i stands at i + (2i + 1) * margin. With a margin of 0.5 that
// gives 0.5, 2.5 and 4.5, a pitch of 2.
TEST_F(GridTest, CellsAreNamedColumnByColumnAtTheirMarginsEachWithACollider) {
  Grid& grid = MakeGrid(2, 3, 0.5f, 0.5f);
  ASSERT_EQ(grid._cells.size(), 6u);
  struct Expect {
    const char* name;
    float x, y;
  };
  // The second index runs fastest, so _cells holds a whole column before the next one begins.
  const Expect expected[] = {{"Cell-0:0", 0.5f, 0.5f}, {"Cell-0:1", 0.5f, 2.5f}, {"Cell-0:2", 0.5f, 4.5f},
                             {"Cell-1:0", 2.5f, 0.5f}, {"Cell-1:1", 2.5f, 2.5f}, {"Cell-1:2", 2.5f, 4.5f}};
  for (size_t k = 0; k < 6; ++k) {
    SCOPED_TRACE(expected[k].name);
    Cell* cell = grid._cells[k].Get();
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->gameObject().Name(), expected[k].name);
    EXPECT_EQ(&cell->transform().Parent()->gameObject(), &grid.gameObject());
    EXPECT_TRUE(cell->gameObject().ActiveInHierarchy());
    EXPECT_NEAR(cell->transform().LocalPosition().x, expected[k].x, 1e-5f);
    EXPECT_NEAR(cell->transform().LocalPosition().y, expected[k].y, 1e-5f);
    EXPECT_NEAR(cell->transform().LocalScale().x, 0.8f, 1e-6f) << "the size scales the cell, not the pitch";
    auto colliders = cell->gameObject().GetComponentsInChildren<ArcadeCollider>();
    ASSERT_EQ(colliders.size(), 1u);
    EXPECT_EQ(colliders[0]->transform().LocalPosition(), Vec3(0));
    EXPECT_TRUE(colliders[0]->GetComponent<BoxCollider>()) << "the cell component brought its box collider";
  }
}

TEST_F(GridTest, UnequalMarginsGiveUnequalPitches) {
  Grid& grid = MakeGrid(3, 1, 0.25f, 1);
  ASSERT_EQ(grid._cells.size(), 3u);
  // Index 2 with a margin of 0.25: two unit cells plus five margins, 3.25. The single row has one
  // margin of 1 below it.
  EXPECT_NEAR(grid._cells[2]->transform().LocalPosition().x, 2 + 5 * 0.25f, 1e-5f);
  EXPECT_NEAR(grid._cells[2]->transform().LocalPosition().y, 1, 1e-5f);
}

TEST_F(GridTest, ACountOfZeroMakesNoCells) {
  // Either count alone can empty the grid, and a negative one must behave like zero.
  for (auto [w, h] : {std::pair{0, 3}, std::pair{2, 0}, std::pair{-1, 2}}) {
    // Clears the previous pass's grid and prototypes, so each pair of counts starts from an empty
    // scene.
    engine::testing::ResetWorld();
    Grid& grid = MakeGrid(w, h, 0.5f, 0.5f);
    EXPECT_TRUE(grid._cells.empty()) << w << " x " << h;
  }
}

class CellBodiesTest : public engine::testing::WorldTest {};

TEST_F(CellBodiesTest, EachComponentAddsWhatItsObjectLacksAndKeepsWhatItHas) {
  GameObject& a = scene().CreateGameObject("A");
  // Added before the ArcadeCollider, which has to adopt this one rather than add a second.
  auto& own = a.AddComponent<BoxCollider>();
  auto& collider = a.AddComponent<ArcadeCollider>();
  EXPECT_EQ(collider.BoxColliderOf(), &own);
  EXPECT_EQ(a.GetComponents<BoxCollider>().size(), 1u);
  collider.SetIsTrigger(true);
  EXPECT_FALSE(own.IsTrigger()) << "the flag waits for SetTriggerCollider";
  collider.SetTriggerCollider();
  EXPECT_TRUE(own.IsTrigger());
  collider.SetSizeValue(Vec3(2, 3, 4));
  collider.SetSize();
  EXPECT_EQ(a.transform().LocalScale(), Vec3(2, 3, 4));

  GameObject& b = scene().CreateGameObject("B");
  // Nothing else is on this object, so the rigidbody and the box collider found below were both
  // brought by this component.
  auto& body = b.AddComponent<ArcadeRigidbody>();
  ASSERT_TRUE(body.rigidbody);
  EXPECT_TRUE(b.GetComponent<BoxCollider>());
  EXPECT_TRUE(body.rigidbody->UseGravity());
  body.SetUseGravity(false);
  body.SetMass(5);
  EXPECT_TRUE(body.rigidbody->UseGravity()) << "taken only at Init";
  EXPECT_FLOAT_EQ(body.rigidbody->Mass(), 1) << "the mass setting never reaches the body";
}

// Sixty frames of 1/60 s at 90 degrees a second make 90 degrees.
TEST_F(CellBodiesTest, RotateObjectTurnsAQuarterASecondAtNinety) {
  GameObject& g = scene().CreateGameObject("Spinner");
  g.transform().SetLocalEulerAngles(Vec3(90, 0, 0));  // its own z now points down the world's y
  auto& spin = g.AddComponent<RotateObject>();
  spin.rotateSpeed = 90;
  // The tilt lays this vector along the world's z. A spin about the world's z would leave it where
  // it is and the last dot product would be 1, not 0.
  const Vec3 upBefore = g.transform().Rotation() * Vec3(0, 1, 0);
  RunFrames(60);
  // The spin stands on the right of the product, which applies it about the object's own, already
  // tilted z.
  const Quat expected = EulerToQuat(Vec3(90, 0, 0)) * EulerToQuat(Vec3(0, 0, 90));
  // A quaternion and its negative are the same rotation, hence the absolute value.
  EXPECT_NEAR(std::abs(glm::dot(g.transform().Rotation(), expected)), 1, 1e-4f);
  const Vec3 upAfter = g.transform().Rotation() * Vec3(0, 1, 0);
  EXPECT_NEAR(glm::dot(upBefore, upAfter), 0, 1e-3f) << "a quarter turn";
}

}  // namespace
