// The sea's look, checked in pixels through the offscreen context: the water lighter in the shallows
// and foaming at the beach, blob shadows on the water, distance fog, the hemisphere ambient; and the
// pieces behind them that need no GL (the shore distance field, the waves' height, the shadow's
// place).
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/render/blob_shadow.h"
#include "engine/render/camera.h"
#include "engine/render/gradient_sky_camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/procedural_mesh.h"
#include "engine/render/scene_lighting.h"
#include "engine/render/wake_trail.h"
#include "engine/render/water_surface.h"
#include "support/offscreen.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// ---- without GL --------------------------------------------------------------------------------

TEST(ShoreDistanceTest, DistanceToLandIsNearEuclideanAndZeroOnLand) {
  const int n = 32;
  std::vector<uint8_t> land(n * n, 0);
  land[16 * n + 16] = 1;  // one land cell in the middle
  std::vector<float> d = WaterSurface::DistanceToLand(land, n);
  struct Case {
    int x, y;
    float want;
  };
  for (Case c : {Case{16, 16, 0}, Case{20, 16, 4}, Case{16, 6, 10}, Case{26, 26, 14.14f}, Case{0, 0, 22.6f}}) {
    float got = d[static_cast<size_t>(c.y) * n + c.x];
    EXPECT_NEAR(got, c.want, c.want * 0.08f + 1e-4f) << c.x << ", " << c.y;
  }
  std::vector<float> none = WaterSurface::DistanceToLand(std::vector<uint8_t>(n * n, 0), n);
  EXPECT_GT(none[0], 1e6f) << "no land at all: everywhere is open sea";
}

TEST(ShoreDistanceTest, WavesAreSmallSlowAndTheSameForTheSameTime) {
  float lo = 1e9f, hi = -1e9f;
  for (int i = 0; i < 400; ++i) {
    float h = WaterSurface::HeightAt(static_cast<float>(i % 20) * 3.1f, static_cast<float>(i / 20) * 2.7f, 12.5f);
    lo = std::min(lo, h);
    hi = std::max(hi, h);
  }
  EXPECT_LE(hi, 0.18f + 1e-5f) << "cones lie 0.2 above the water: waves must stay below them";
  EXPECT_GE(lo, -0.18f - 1e-5f);
  EXPECT_GT(hi - lo, 0.1f) << "the sea moves";
  // Slow: a sixtieth of a second moves the surface by well under a centimetre.
  EXPECT_LT(std::abs(WaterSurface::HeightAt(5, 7, 3) - WaterSurface::HeightAt(5, 7, 3 + 1.f / 60)), 0.01f);
}

class LookWorldTest : public testing::WorldTest {};

TEST_F(LookWorldTest, ABlobShadowFollowsTheHullsHeadingAndFallsDownwindOfTheSun) {
  GameObject& ship = scene().CreateGameObject("Ship");
  GameObject& hull = scene().CreateGameObject("Hull");
  hull.transform().SetParent(&ship.transform(), false);
  hull.AddComponent<MeshFilter>().SetSharedMesh(MeshBuilder::Box(Vec3(2, 1, 6)));
  hull.AddComponent<MeshRenderer>();
  auto& blob = ship.AddComponent<BlobShadow>();
  ship.transform().SetPosition(Vec3(10, 0, 20));
  ship.transform().SetRotation(EulerToQuat(Vec3(0, 90, 0)));  // bow towards +x
  BlobShadow::Blob b = blob.Compute(Vec3(0, -1, 0));          // the sun straight above
  EXPECT_NEAR(b.heading.x, 1, 1e-4f);
  EXPECT_NEAR(b.centre.x, 10, 1e-4f);
  EXPECT_NEAR(b.centre.y, 20, 1e-4f);
  EXPECT_GT(b.half.y, 3) << "as long as the hull, whichever way it points";
  EXPECT_GT(b.half.x, 1);
  EXPECT_LT(b.half.x, b.half.y);
  BlobShadow::Blob low = blob.Compute(glm::normalize(Vec3(1, -1, 0)));  // sun low in the west
  EXPECT_GT(low.centre.x, 10.1f) << "the shadow lies east of the ship";
  EXPECT_LT(low.centre.x, 10 + low.half.x) << "but never leaves it";
  blob.size = Vec2(1, 2);
  EXPECT_NEAR(blob.Compute(Vec3(0, -1, 0)).half.y, 1, 1e-4f) << "a given size wins";
  ASSERT_EQ(BlobShadow::Active().size(), 1u);
  ship.SetActive(false);
  EXPECT_TRUE(BlobShadow::Active().empty());
}

TEST_F(LookWorldTest, AWakeFollowsTheSternWidensFadesAndStopsWithTheShip) {
  GameObject& ship = scene().CreateGameObject("Ship");
  auto& wake = ship.AddComponent<WakeTrail>();
  wake.seconds = 1;
  wake.width = 1;
  wake.spread = 3;
  wake.sternOffset = -2;
  ASSERT_NE(wake.TrailMesh(), nullptr);
  double now = 0;
  for (int i = 0; i < 60; ++i, now += 1.0 / 60) {  // a second at 6 units a second along +z
    ship.transform().SetPosition(Vec3(0, 0, static_cast<float>(now) * 6));
    wake.Step(now);
  }
  ASSERT_GT(wake.Points().size(), 5u);
  EXPECT_LE(now - wake.Points().front().time, 1.0 + 1e-6) << "foam older than its life is gone";
  const Mesh& m = *wake.TrailMesh();
  ASSERT_EQ(m.VertexCount(), static_cast<int>(wake.Points().size() + 1) * 5);  // five across each point
  // The newest row sits at the stern, two units behind the ship; the oldest is wider and fainter.
  Vec3 shipAt = ship.transform().Position();
  Vec3 stern = m.Vertices()[2] + shipAt;  // the middle of the row; the ribbon is the ship's child
  EXPECT_NEAR(stern.z, shipAt.z - 2, 0.05f);
  int last = m.VertexCount() - 5;
  EXPECT_GT(glm::length(m.Vertices()[last] - m.Vertices()[last + 4]), glm::length(m.Vertices()[0] - m.Vertices()[4]) + 1);
  EXPECT_LT(m.Colors()[last + 1].a, m.Colors()[6].a);
  EXPECT_EQ(m.Colors()[5].a, 0) << "soft outer edges";
  EXPECT_GT(m.TriangleCount(), 0);
  // Standing still: no new foam, and the old fades away.
  for (int i = 0; i < 90; ++i, now += 1.0 / 60) wake.Step(now);
  EXPECT_TRUE(wake.Points().empty());
}

TEST_F(LookWorldTest, ANightSkyDimsTheSunAndTheAmbientAndLettingGoGivesTheSunBack) {
  RenderSettings::Reset();
  GameObject& eye = scene().CreateGameObject("Camera");
  eye.SetTag("MainCamera");
  eye.AddComponent<Camera>();
  auto& sky = eye.AddComponent<GradientSkyCamera>();
  sky.gradient.colorKeys = {{Color(0.8f, 0.92f, 0.98f), 0.f}, {Color(0.486f, 0.776f, 0.941f), 1.f}};  // the day
  GameObject& sunObj = scene().CreateGameObject("Sun");
  auto& sun = sunObj.AddComponent<Light>();
  sun.intensity = 0.8f;
  auto& lighting = eye.AddComponent<SceneLighting>();
  lighting.lightFromSky = true;
  lighting.skyAmbient = Color(0.4f, 0.6f, 0.8f);
  lighting.Apply();
  EXPECT_NEAR(lighting.SkyLight(), 1, 1e-3f);
  EXPECT_NEAR(sun.intensity, 0.8f, 1e-4f);
  sky.gradient.colorKeys = {{Color(0.2f, 0.3f, 0.5f), 0.f}, {Color(0.07f, 0.1f, 0.23f), 1.f}};  // a night
  lighting.Apply();
  lighting.Apply();  // again: dimmed from the sun's own value, not compounded
  EXPECT_NEAR(sun.intensity, 0.8f * lighting.nightLight, 1e-4f);
  EXPECT_NEAR(RenderSettings::AmbientLight().b, 0.8f * lighting.nightLight, 1e-4f);
  eye.SetActive(false);
  EXPECT_NEAR(sun.intensity, 0.8f, 1e-4f) << "the sun gets its own intensity back";
  RenderSettings::Reset();
}

// ---- pixels ------------------------------------------------------------------------------------

class LookPixelTest : public testing::OffscreenTest {
 protected:
  LookPixelTest() : OffscreenTest(200, 200) {}
  void SetUp() override {
    OffscreenTest::SetUp();
    RenderSettings::Reset();
    ProceduralMesh::ClearCache();
  }
  void TearDown() override {
    RenderSettings::Reset();
    OffscreenTest::TearDown();
  }
  // A camera looking straight down from `height` over the origin, +z up the picture.
  Camera& TopCamera(float height = 40) {
    GameObject& g = scene().CreateGameObject("Camera");
    g.SetTag("MainCamera");
    g.transform().SetPosition(Vec3(0, height, 0));
    g.transform().SetRotation(EulerToQuat(Vec3(90, 0, 0)));
    auto& cam = g.AddComponent<Camera>();
    cam.SetClearFlags(CameraClear::SolidColor);
    cam.SetBackgroundColor(Color(0, 0, 0));
    return cam;
  }
  WaterSurface& Sea(float size = 60) {
    GameObject& g = scene().CreateGameObject("Sea");
    auto& pm = g.AddComponent<ProceduralMesh>();
    pm.shape = "Plane";
    pm.size = Vec3(size, 0, size);
    pm.segments = 30;
    pm.Rebuild();
    auto water = std::make_shared<Material>();
    water->shader = MaterialShader::Water;
    water->color = Color(0.12f, 0.5f, 0.72f);
    water->shallowColor = Color(0.5f, 0.86f, 0.9f);
    water->foamColor = Color(1, 1, 1);
    g.AddComponent<MeshRenderer>().SetSharedMaterials({water});
    return g.AddComponent<WaterSurface>();
  }
  static float Brightness(Color c) { return c.r + c.g + c.b; }
};

TEST_F(LookPixelTest, TheSeaIsLighterInTheShallowsAndFoamsAtTheBeach) {
  TopCamera();
  scene().CreateGameObject("Sun").AddComponent<Light>().color = Color(1, 1, 1);
  WaterSurface& sea = Sea();
  sea.shoreRange = 10;
  GameObject& isle = scene().CreateGameObject("Isle");
  isle.transform().SetPosition(Vec3(-12, 0, 0));
  // Land is whatever shape registers itself as land (the game's islands): here a drum.
  MeshBuilder::Register({"TestIsland", [](Mesh& m, Vec3 size, int, uint32_t) { MeshBuilder::Build(m, "Cylinder", size, 24); },
                         /*zeroHeight=*/false, /*land=*/true});
  auto& pm = isle.AddComponent<ProceduralMesh>();
  pm.shape = "TestIsland";
  pm.size = Vec3(10, 2, 10);
  pm.Rebuild();
  isle.AddComponent<MeshRenderer>().SetSharedMaterials({Material::Make(Color(0.9f, 0.8f, 0.5f))});
  sea.Bake();
  Image img = Render();
  // The camera's 60 degrees show 46.2 units across 200 pixels. The island's shore is near x = -7.5.
  auto px = [](float x) { return 100 + static_cast<int>(std::lround(x * 200 / 46.19f)); };
  Color shallow = img.Pixel(px(-5), 100);
  Color open = img.Pixel(px(20), 100);
  EXPECT_GT(Brightness(shallow), Brightness(open) + 0.25f) << "shallow water is lighter than the open sea";
  EXPECT_GT(open.b, open.r + 0.2f) << "the open sea is blue";
  // Somewhere along the beach's edge there is foam, near white.
  int foam = testing::CountNear(img, Rect{static_cast<float>(px(-7.5f)), 80, 12, 40}, Color(1, 1, 1), 0.25f);
  EXPECT_GT(foam, 5) << "no foam ring at the shore";
  // Without a shore map the same water is open sea everywhere.
  RenderSettings::SetShoreMap(nullptr, Vec4(0, 0, 1, 1));
  Color noMap = Render().Pixel(px(-5), 100);
  EXPECT_LT(Brightness(noMap), Brightness(shallow) - 0.2f);
}

TEST_F(LookPixelTest, ABlobShadowDarkensTheWaterUnderItAndNothingElse) {
  TopCamera();
  scene().CreateGameObject("Sun").AddComponent<Light>().color = Color(1, 1, 1);
  Sea();
  GameObject& boat = scene().CreateGameObject("Boat");
  boat.transform().SetPosition(Vec3(6, 0, 0));
  auto& blob = boat.AddComponent<BlobShadow>();
  blob.size = Vec2(6, 6);
  blob.strength = 0.5f;
  Image img = Render();
  Color under = img.Pixel(100 + 20, 100), beside = img.Pixel(100 - 20, 100);
  EXPECT_NEAR(Brightness(under) / Brightness(beside), 0.5f, 0.08f) << "half the light taken at its centre";
  boat.SetActive(false);
  Color gone = Render().Pixel(100 + 20, 100);
  EXPECT_NEAR(Brightness(gone), Brightness(beside), 0.03f);
}

TEST_F(LookPixelTest, AMovingShipDrawsItsWakeOnTheWaterBehindIt) {
  TopCamera();
  scene().CreateGameObject("Sun").AddComponent<Light>().color = Color(1, 1, 1);
  Sea();
  GameObject& ship = scene().CreateGameObject("Ship");
  auto& wake = ship.AddComponent<WakeTrail>();
  wake.material = AssetRef<Material>(Material::Make(Color(1, 1, 1, 0.9f), false, true));
  wake.OnDeactivate();
  wake.OnActivate();  // takes the material set above
  double now = 0;
  for (int i = 0; i < 50; ++i, now += 1.0 / 60) {  // along +x, ending at x = 6
    ship.transform().SetPosition(Vec3(-4 + static_cast<float>(now) * 12, 0, 0));
    ship.transform().SetRotation(EulerToQuat(Vec3(0, 90, 0)));
    wake.Step(now);
  }
  Image img = Render();
  auto px = [](float x) { return 100 + static_cast<int>(std::lround(x * 200 / 46.19f)); };
  // The brightest pixel across the wake's width (its two foam lines are a few pixels apart).
  auto brightest = [&](int x) {
    float b = 0;
    for (int y = 92; y <= 108; ++y) b = std::max(b, Brightness(img.Pixel(x, y)));
    return b;
  };
  float behind = brightest(px(1)), beside = Brightness(img.Pixel(px(1), 100 + 40));
  EXPECT_GT(behind, beside + 0.8f) << "foam behind the stern";
  EXPECT_LT(brightest(px(9)), behind - 0.8f) << "none ahead of the bow";
}

TEST_F(LookPixelTest, FogBlendsFarThingsIntoItsColourAndNearOnesKeepTheirs) {
  GameObject& eye = scene().CreateGameObject("Camera");
  eye.SetTag("MainCamera");
  auto& cam = eye.AddComponent<Camera>();
  cam.SetClearFlags(CameraClear::SolidColor);
  cam.SetBackgroundColor(Color(0, 0, 0));
  cam.SetFarClipPlane(500);
  auto red = Material::Make(Color(1, 0, 0), /*lit=*/false);
  for (float z : {5.f, 200.f}) {
    GameObject& g = scene().CreateGameObject("Box");
    g.transform().SetPosition(Vec3(z < 100 ? -1.f : 40.f, 0, z));
    g.transform().SetLocalScale(Vec3(z < 100 ? 1.f : 40.f));
    g.AddComponent<MeshFilter>().SetSharedMesh(MeshBuilder::Box());
    g.AddComponent<MeshRenderer>().SetSharedMaterials({red});
  }
  auto& lighting = eye.AddComponent<SceneLighting>();
  lighting.fogFromSky = false;
  lighting.fogColor = Color(0.8f, 0.9f, 1);
  lighting.fogStart = 20;
  lighting.fogEnd = 120;
  lighting.Apply();
  Image img = Render();
  EXPECT_COLOR(img, 100 - 20, 100, Color(1, 0, 0), 0.05f);        // the near box: no fog
  EXPECT_COLOR(img, 100 + 40, 100, Color(0.8f, 0.9f, 1), 0.05f);  // the far one: all fog
  eye.SetActive(false);                                           // the component lets go: no fog
  eye.SetActive(true);
  lighting.fogEnd = 0;
  lighting.Apply();
  EXPECT_COLOR(Render(), 100 + 40, 100, Color(1, 0, 0), 0.05f);
}

TEST_F(LookPixelTest, ShadowSidesTakeTheGroundHalfOfTheAmbient) {
  GameObject& eye = scene().CreateGameObject("Camera");
  eye.SetTag("MainCamera");
  eye.transform().SetPosition(Vec3(0, -5, 0));
  eye.transform().SetRotation(EulerToQuat(Vec3(-90, 0, 0)));  // looking up at the box's bottom
  auto& cam = eye.AddComponent<Camera>();
  cam.SetClearFlags(CameraClear::SolidColor);
  cam.SetBackgroundColor(Color(0, 0, 0));
  GameObject& sun = scene().CreateGameObject("Sun");
  sun.AddComponent<Light>().color = Color(1, 1, 1);
  sun.transform().SetRotation(LookRotation(Vec3(0, -1, 0), Vec3(0, 0, 1)));  // from straight above
  RenderSettings::SetHemisphere(Color(0.1f, 0.2f, 0.6f), Color(0.6f, 0.5f, 0.2f));
  GameObject& box = scene().CreateGameObject("Box");
  box.AddComponent<MeshFilter>().SetSharedMesh(MeshBuilder::Box());
  box.AddComponent<MeshRenderer>().SetSharedMaterials({Material::Make(Color(1, 1, 1))});
  EXPECT_COLOR(Render(), 100, 100, Color(0.6f, 0.5f, 0.2f), 0.04f) << "the underside: ground ambient only, never black";
}

}  // namespace
}  // namespace engine
