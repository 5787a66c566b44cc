// The model render manager: studios stacked under their parent, drawing their model into a texture,
// frozen after two frames when asked; captures written as PNG files inside the capture folder only.
#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/image.h"
#include "engine/render/material.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/offscreen_context.h"
#include "engine/render/render_texture.h"
#include "engine/serialize/scene_file.h"
#include "samples/sandbox/model_render_manager.h"
#include "support/offscreen.h"
#include "support/world.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

namespace fs = std::filesystem;
using engine::Color;
using engine::GameObject;
using engine::Vec3;

// The fixture builds a world with a manager, a parent for the studios and one box model; tests
// register that model under different keys and inspect the studios that come back. Logic tests
// need only the world and stepped frames, while the pixel tests add an offscreen context so that
// textures can be read back or captured to disk. Captures go under a data directory redirected for
// the test and emptied beforehand. Order matters in the pixel tests: a render-once studio has to
// be drawn before the frames that switch it off, or it has no picture to keep.
const Color kClear{0, 0, 1, 1};
// Red model on blue background: the two colours share no channel, so one pixel is enough to tell
// which of them was drawn.
const Color kModel{1, 0, 0, 1};

// A studio template: a RenderUnit at the root, a camera on "Camera" five units in front of the model.
std::shared_ptr<engine::Template> StudioTemplate() {
  auto root = std::make_unique<GameObject>("Studio");
  auto& unit = root->AddComponent<RenderUnit>();
  GameObject& cameraObject = root->AddChild(std::make_unique<GameObject>("Camera"));
  cameraObject.transform().SetLocalPosition(Vec3(0, 0, -5));
  auto& camera = cameraObject.AddComponent<engine::Camera>();
  camera.SetClearFlags(engine::CameraClear::SolidColor);
  camera.SetBackgroundColor(kClear);
  // The unit points at a camera inside its own template. A registered copy has to end up with the
  // copied camera instead, which the column test checks through the camera's parent.
  unit.SetRenderCamera(&camera);
  auto studio = std::make_shared<engine::Template>();
  studio->SetRoot(std::move(root));
  return studio;
}

std::unique_ptr<GameObject> BoxModel(Color c) {
  auto box = std::make_unique<GameObject>("Box");
  box->AddComponent<engine::MeshFilter>().SetSharedMesh(engine::MeshBuilder::Box());
  // Unlit, so the pixels carry the colour passed in and can be compared with it whatever lights
  // the scene has.
  box->AddComponent<engine::MeshRenderer>().SetSharedMaterials({engine::Material::Make(c, /*lit=*/false)});
  return box;
}

class ModelRenderManagerTest : public engine::testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // The directory is a static setting shared by the whole process, so the old value is kept here
    // for TearDown to put back.
    previousDataDir = engine::Application::DataDir();
    dataDir = fs::path(HARBOR_BINARY_DIR) / "test-data" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // remove_all reports no error for a folder that does not exist, so a first run needs no
    // special case.
    fs::remove_all(dataDir);
    fs::create_directories(dataDir);
    engine::Application::SetDataDir(dataDir);
    GameObject& managerObject = scene().CreateGameObject("ModelRenderManager");
    GameObject& studios = scene().CreateGameObject("Studios");
    studios.transform().SetPosition(Vec3(1000, 0, 0));  // away from the scene
    manager = &managerObject.AddComponent<ModelRenderManager>();
    manager->SetUnitsParent(&studios.transform());
    manager->SetUnitTemplate(StudioTemplate());
    // Studio number i sits at height 20 * i, so three registrations land at 0, 20 and 40.
    manager->SetUnitsOffset(20);
    // One model serves all registrations. The fixture keeps ownership and passes it by reference,
    // while each studio holds a model object of its own as a child.
    model = BoxModel(kModel);
  }
  void TearDown() override {
    WorldTest::TearDown();
    engine::Application::SetDataDir(previousDataDir);
  }
  // Registrations differ only in key and once. The 32 pixel texture and the local scale of 2 that
  // the tests expect come from here. The result is null when the key is already taken.
  RenderUnit* Register(const std::string& key, bool once = false) {
    return manager->RegisterModel(key, *model, Vec3(0), engine::Quat(1, 0, 0, 0), Vec3(2), {32, 32}, once);
  }

  fs::path previousDataDir, dataDir;
  // Not owned: the component belongs to its game object in the scene.
  ModelRenderManager* manager = nullptr;
  std::unique_ptr<GameObject> model;
};

TEST_F(ModelRenderManagerTest, StudiosStackInAColumnEachWithItsCameraTextureAndModel) {
  RenderUnit* a = Register("Boat");
  RenderUnit* b = Register("Crate");
  RenderUnit* c = Register("Buoy");
  // A fatal check, because the loop below dereferences all three pointers.
  ASSERT_TRUE(a && b && c);
  const RenderUnit* units[] = {a, b, c};
  for (int i = 0; i < 3; ++i) {
    const RenderUnit& u = *units[i];
    EXPECT_EQ(u.transform().LocalPosition(), Vec3(0, 20.f * float(i), 0)) << u.gameObject().Name();
    EXPECT_EQ(u.transform().Parent(), manager->UnitsParent());
    ASSERT_NE(u.RenderCamera(), nullptr);
    EXPECT_EQ(u.RenderCamera()->gameObject().transform().Parent(), &u.transform()) << "the copy's own camera";
    EXPECT_EQ(u.RenderCamera()->TargetTexturePtr().get(), u.RenderTexture());
    ASSERT_NE(u.RenderTexture(), nullptr);
    EXPECT_EQ(u.RenderTexture()->Width(), 32);
    EXPECT_EQ(u.RenderTexture()->DepthBits(), 24);
    // Bits 0 to 30 are set and bit 31 is clear, so objects on layer 31 stay out of the studio
    // pictures.
    EXPECT_EQ(u.RenderCamera()->CullingMask().value, 0x7FFFFFFFu) << "every layer but the last";
    ASSERT_NE(u.RenderModel(), nullptr);
    EXPECT_EQ(u.RenderModel()->transform().Parent(), &u.transform());
    EXPECT_EQ(u.RenderModel()->transform().LocalScale(), Vec3(2));
  }
  // With a shared texture, one studio's picture would overwrite the other's.
  EXPECT_NE(a->RenderTexture(), b->RenderTexture());
  EXPECT_EQ(manager->GetModel("Crate"), b);
  EXPECT_EQ(manager->GetModel("Barge"), nullptr);
}

TEST_F(ModelRenderManagerTest, ADuplicateKeyIsRefusedBeforeAnythingIsBuilt) {
  RenderUnit* first = Register("Boat");
  // Capturing starts after the first registration, so the single error counted below belongs to
  // the refused one.
  engine::LogCapture log;
  EXPECT_EQ(Register("Boat"), nullptr);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
  EXPECT_TRUE(log.Contains("\"Boat\""));
  // Still one child: the refused call left no half-built studio under the parent.
  EXPECT_EQ(manager->UnitsParent()->ChildCount(), 1);
  EXPECT_EQ(manager->GetModel("Boat"), first);
}

TEST_F(ModelRenderManagerTest, UnregisteringForgetsTheKeyAndRemovesTheStudio) {
  RenderUnit* boat = Register("Boat");
  Register("Crate");
  manager->UnRegisterModel(boat);
  EXPECT_EQ(manager->GetModel("Boat"), nullptr);
  // The key is gone at once, but the object is looked up only after a frame, which allows for a
  // removal that is deferred.
  engine::testing::RunFrames(1);
  // A studio object is named after its key, so the path finds it.
  EXPECT_EQ(scene().FindPath("Studios/Boat"), nullptr);
  EXPECT_NE(scene().FindPath("Studios/Crate"), nullptr);
  ASSERT_EQ(manager->RegisteredModels().size(), 1u);
  manager->UnRegisterModel(nullptr);  // harmless
}

TEST_F(ModelRenderManagerTest, RenderOnceSwitchesTheStudioOffAfterTwoFrames) {
  RenderUnit* frozen = Register("Boat", true);
  RenderUnit* live = Register("Crate", false);
  engine::testing::RunFrames(1);
  // Still on after one frame and off after the next: the two checks together pin the count at
  // exactly two.
  EXPECT_TRUE(frozen->gameObject().ActiveSelf());
  engine::testing::RunFrames(1);
  EXPECT_FALSE(frozen->gameObject().ActiveSelf());
  EXPECT_EQ(manager->GetModel("Boat"), frozen) << "still registered";
  // Seven frames in all by now, so the live studio is not merely on a longer countdown.
  engine::testing::RunFrames(5);
  EXPECT_TRUE(live->gameObject().ActiveSelf());
  frozen->ToggleRender(true);
  EXPECT_TRUE(frozen->gameObject().ActiveSelf());
}

TEST_F(ModelRenderManagerTest, KeysThatCouldLeaveTheCaptureFolderAreRefusedAndOthersKept) {
  struct KeyCase {
    const char* key;
    bool safe;
  };
  // The key becomes a file name with ".png" added: 251 + 4 = 255 bytes, the longest name common
  // file systems take, while 252 would give 256. Both strings must outlive the table, which holds
  // only their c_str() pointers.
  const std::string longest(251, 'b'), tooLong(252, 'b');
  // Windows device names are refused in upper, lower or mixed case, and also with an extension or
  // a trailing space; CONSOLE and COM0 merely resemble them and pass. Dots inside a name are fine,
  // a leading dot is not.
  const KeyCase cases[] = {
      // Names a player or a designer would give: kept.
      {"Boat", true},
      {"boat-2_v.1", true},
      {"Red Boat", true},
      {"Boat(1)", true},
      {"Лодка", true},
      {"貨物船", true},
      {"Schiff #3 & Co", true},
      {"a..b", true},
      {"CONSOLE", true},
      {"COM0", true},
      {longest.c_str(), true},
      // Out of the folder, or no file name at all: refused.
      {"", false},
      {"../Boat", false},
      {"..", false},
      {".", false},
      {".hidden", false},
      {"a/b", false},
      {"a\\b", false},
      {"/etc/x", false},
      {"C:x", false},
      {"Boat\n", false},
      {"Bo\tat", false},
      {"Boat\x7F", false},
      {"CON", false},
      {"nul", false},
      {"Aux.png", false},
      {"COM1", false},
      {"lpt9.x", false},
      {"PRN ", false},
      {tooLong.c_str(), false},
  };
  for (const KeyCase& c : cases) EXPECT_EQ(ModelRenderManager::IsSafeCaptureKey(c.key), c.safe) << "\"" << c.key << "\"";
}

// ---- pictures through the offscreen context --------------------------------------------------------

class ModelRenderPixelTest : public ModelRenderManagerTest {
 protected:
  void SetUp() override {
    ModelRenderManagerTest::SetUp();
    ctx = std::make_unique<engine::testing::OffscreenContext>(64, 64);
    // Both branches return from SetUp, so the test body does not run, though TearDown still does.
    // Without the variable a missing context is a failure, so a broken driver cannot pass for a
    // skipped test.
    if (!ctx->Ok()) {
      if (std::getenv("HARBOR_NO_GL")) GTEST_SKIP() << "HARBOR_NO_GL: no GL on this machine";
      FAIL() << "no offscreen GL ES context (set HARBOR_NO_GL=1 where none can exist)";
    }
  }
  void TearDown() override {
    ctx.reset();
    ModelRenderManagerTest::TearDown();
  }
  std::unique_ptr<engine::testing::OffscreenContext> ctx;
};

TEST_F(ModelRenderPixelTest, AFrozenStudioKeepsItsLastPicture) {
  RenderUnit* unit = Register("Boat", true);
  // Draws the studio while it is still on. The two frames that follow switch it off, so this is
  // the picture that has to survive.
  ctx->RenderScene();
  engine::testing::RunFrames(2);
  ASSERT_FALSE(unit->gameObject().ActiveSelf());
  // Repainting the model changes nothing once the studio is off.
  unit->RenderModel()->GetComponent<engine::MeshRenderer>()->GetMaterial()->color = Color(0, 1, 0);
  // A studio that still drew would turn green here, so red at the centre shows that the old
  // picture was kept.
  ctx->RenderScene();
  engine::Image picture = unit->RenderTexture()->ReadBack();
  ASSERT_EQ(picture.width, 32);
  EXPECT_COLOR(picture, 16, 16, kModel) << "the model";
  EXPECT_COLOR(picture, 1, 1, kClear) << "the studio's background";
}

TEST_F(ModelRenderPixelTest, CaptureWritesAPngPerStudioIntoAFolderItCreates) {
  Register("Boat", true);
  ctx->RenderScene();
  engine::testing::RunFrames(3);  // frozen: the capture saves the picture it kept
  // Registered after the only RenderScene call, so its picture has to come from CaptureRender
  // itself.
  Register("Crate");
  const fs::path folder = dataDir / "Data" / "Render";
  ASSERT_FALSE(fs::exists(folder));
  ASSERT_EQ(ModelRenderManager::CaptureFolder(), folder);

  EXPECT_TRUE(manager->CaptureRender());
  for (const char* key : {"Boat", "Crate"}) {
    std::string error;
    engine::Image png = engine::Image::Load(folder / (std::string(key) + ".png"), error);
    ASSERT_EQ(png.width, 32) << key << ": " << error;
    ASSERT_EQ(png.height, 32) << key;
    EXPECT_COLOR(png, 16, 16, kModel) << key;
    EXPECT_COLOR(png, 1, 30, kClear) << key;
  }
  EXPECT_EQ(engine::RenderTexture::Active(), nullptr) << "the active target is restored";
}

TEST_F(ModelRenderPixelTest, AnUnsafeKeyIsRefusedAndTheOthersAreStillSaved) {
  // Registration accepts these keys; they are turned down only when the capture needs a file name.
  Register("../Escaped");
  Register("sub/Escaped");
  Register("Boat");
  engine::LogCapture log;
  // A refused key makes the overall result false, yet the loop goes on to the next studio.
  EXPECT_FALSE(manager->CaptureRender());
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 2);
  EXPECT_TRUE(log.Contains("\"../Escaped\""));
  EXPECT_TRUE(log.Contains("\"sub/Escaped\""));
  EXPECT_TRUE(fs::exists(dataDir / "Data" / "Render" / "Boat.png"));
  // From Data/Render, "../Escaped" would resolve to Data/Escaped.png, so this is where a stray
  // file would appear.
  EXPECT_FALSE(fs::exists(dataDir / "Data" / "Escaped.png"));
  EXPECT_FALSE(fs::exists(dataDir / "Data" / "Render" / "sub"));
}

TEST_F(ModelRenderPixelTest, AFileThatCannotBeWrittenStopsTheCaptureThere) {
  Register("Boat");
  Register("Crate");
  fs::create_directories(dataDir / "Data" / "Render" / "Boat.png");  // a folder where the file should go
  engine::LogCapture log;
  EXPECT_FALSE(manager->CaptureRender());
  // A failed write ends the capture, unlike a refused key, which is skipped. Hence one error, and
  // nothing for Crate.
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
  EXPECT_TRUE(log.Contains("Boat.png"));
  EXPECT_FALSE(fs::exists(dataDir / "Data" / "Render" / "Crate.png")) << "studios after it are not saved";
}

}  // namespace
