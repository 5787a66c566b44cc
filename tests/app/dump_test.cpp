// The dump: path patterns, and each snapshot in the shape that scripts read.
#include "app/dump.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/prefs/prefs.h"
#include "support/world.h"

#include <fmt/format.h>
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Carries one field of each kind the snapshot test reads back: a float, a string, a reference that
// gets set, a reference left empty and a list of vectors. The test puts it on the ship, and its
// Visit supplies the names found under "fields" in the dump.
class DumpProbe : public engine::Component {
 public:
  // The names passed here are the keys the test looks up in the dumped "fields", so renaming one
  // means changing the expectations too.
  void Visit(engine::FieldVisitor& v) override {
    v.Field("speed", speed);
    v.Field("label", label);
    v.Field("target", target);
    v.Field("nothing", nothing);
    v.Field("route", route);
  }
  // 0.1 has no exact binary form, so this value shows whether the dump writes a float's short
  // decimal or its widened double.
  float speed = 0.1f;
  std::string label = "hello";
  // The test points this at the hull's transform and expects it written as the object's path, a
  // colon and the component type.
  engine::Ref<engine::Transform> target;
  engine::Ref<engine::GameObject> nothing;
  std::vector<engine::Vec3> route{{1, 2, 3}};
};
ENGINE_REGISTER_COMPONENT(DumpProbe);

TEST(DumpPaths, PatternsMatchWholeSegments) {
  struct Case {
    const char* pattern;
    const char* path;
    bool matches;
  };
  const Case cases[] = {
      {"Ship", "Ship", true},
      {"Ship", "World/Ship", false},
      {"**/Ship", "Ship", true},
      {"**/Ship", "World/Ports/Ship", true},
      {"**/Ship", "World/Shipyard", false},
      {"World/*", "World/Ship", true},
      {"World/*", "World/Ship/Hull", false},
      {"World/**", "World/Ship/Hull", true},
      {"World/**", "World", true},
      {"Port ?", "Port 3", true},
      {"Port ?", "Port 12", false},
      {"Crate*", "Crate 0", true},
      {"*ate*", "Crate 0", true},
      {"**/Hull/**", "A/B/Hull/C/D", true},
      {"**/Hull/**", "A/B/Hul/C", false},
      {"", "Ship", false},
  };
  // EXPECT lets the loop go on after a mismatch, and the streamed pair tells which row failed.
  for (const Case& c : cases) EXPECT_EQ(PathMatches(c.pattern, c.path), c.matches) << c.pattern << " vs " << c.path;
}

// Gives each test an empty world and a preference store in a folder named after the process id,
// which the tests also use for their dump files.
class DumpSnapshot : public engine::testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    dir_ = fs::temp_directory_path() / ("harbor-dump-test-" + std::to_string(getpid()));
    // A folder left by an earlier process with the same id would bring its stored preferences into
    // the test.
    fs::remove_all(dir_);
    ASSERT_TRUE(engine::Prefs::Open(dir_));
  }
  void TearDown() override {
    // The store is closed before its folder is deleted, and the world goes last, in the reverse
    // order of SetUp.
    engine::Prefs::Close();
    fs::remove_all(dir_);
    WorldTest::TearDown();
  }
  fs::path dir_;
};

TEST_F(DumpSnapshot, HoldsPrefsLogAndObjectsWithTheirFields) {
  engine::Prefs::SetInt("CoinsCount", 500);
  engine::Prefs::SetFloat("Volume", 0.1f);
  engine::Prefs::SetString("Name", "Ada");
  DumpRecorder recorder;
  auto& ship = scene().CreateGameObject("Ship");
  ship.SetTag("Player");
  ship.SetLayer(8);
  ship.transform().SetPosition({1, 2, 3});
  ship.transform().SetEulerAngles({0, 90, 0});
  auto& hull = scene().CreateGameObject("Hull", &ship.transform());
  // The hull is switched off under an active ship, to show that an inactive object is still
  // matched and dumped.
  hull.SetActive(false);
  auto& probe = ship.AddComponent<DumpProbe>();
  probe.target = &hull.transform();
  probe.SetEnabled(false);
  engine::Log::Warning("low fuel", &ship);
  engine::Log::Info("no context");
  scene().CreateGameObject("Rock");

  // The first pattern takes the root "Ship" because its two stars may stand for no segment; the
  // second takes "Ship/Hull". That makes two of the three objects.
  recorder.Snapshot("mid", 1.5, 90, {"**/Ship", "Ship/*"});
  const nlohmann::json& snaps = recorder.Result()["snapshots"];
  ASSERT_EQ(snaps.size(), 1u);
  const nlohmann::json& s = snaps[0];
  EXPECT_EQ(s["name"], "mid");
  EXPECT_EQ(s["time"], 1.5);
  EXPECT_EQ(s["frame"], 90);
  // The volume was stored as a float, yet it must equal the double 0.1, so preferences need the
  // same short decimal form as component fields.
  EXPECT_EQ(s["prefs"], (nlohmann::json{{"CoinsCount", 500}, {"Volume", 0.1}, {"Name", "Ada"}}));
  ASSERT_EQ(s["log"].size(), 2u);
  EXPECT_EQ(s["log"][0], (nlohmann::json{{"level", "Warning"}, {"text", "low fuel"}, {"context", "Ship"}}));
  EXPECT_EQ(s["log"][1], (nlohmann::json{{"level", "Info"}, {"text", "no context"}, {"context", ""}}));

  ASSERT_EQ(s["objects"].size(), 2u);  // the rock matches no pattern
  const nlohmann::json& o = s["objects"][0];
  EXPECT_EQ(o["path"], "Ship");
  EXPECT_EQ(o["activeSelf"], true);
  EXPECT_EQ(o["activeInHierarchy"], true);
  EXPECT_EQ(o["tag"], "Player");
  EXPECT_EQ(o["layer"], 8);
  // The json library compares whole and floating numbers by value, so 1 here equals a dumped 1.0.
  EXPECT_EQ(o["position"], (nlohmann::json{1, 2, 3}));
  ASSERT_EQ(o["euler"].size(), 3u);
  EXPECT_NEAR(o["euler"][1].get<double>(), 90, 1e-3);
  ASSERT_EQ(o["components"].size(), 1u);  // the transform's pose is given above
  const nlohmann::json& c = o["components"][0];
  EXPECT_EQ(c["type"], "DumpProbe");
  EXPECT_EQ(c["enabled"], false);
  EXPECT_EQ(c["fields"]["speed"], 0.1);  // as the float it is, not 0.10000000149011612
  EXPECT_EQ(c["fields"]["label"], "hello");
  EXPECT_EQ(c["fields"]["target"], "Ship/Hull:Transform");
  EXPECT_TRUE(c["fields"]["nothing"].is_null());
  EXPECT_EQ(c["fields"]["route"], (nlohmann::json{{1, 2, 3}}));
  EXPECT_EQ(s["objects"][1]["path"], "Ship/Hull");
  EXPECT_EQ(s["objects"][1]["activeSelf"], false);

  // A reference whose object is gone reads as null.
  scene().DestroyImmediate(&hull);
  // The recorder still holds "mid", so this snapshot lands at index 1.
  recorder.Snapshot("after", 2, 120, {"Ship"});
  EXPECT_TRUE(recorder.Result()["snapshots"][1]["objects"][0]["components"][0]["fields"]["target"].is_null());
}

// A run's dump goes to its file snapshot by snapshot: the recorder keeps none of them (600 dumps of
// every object took 2.3 GB when it kept them all), and the file it leaves holds them all in order.
TEST_F(DumpSnapshot, AStreamedDumpKeepsNoSnapshotAndWritesEachAsItIsTaken) {
  DumpRecorder recorder;
  for (int i = 0; i < 50; ++i) scene().CreateGameObject(fmt::format("Crate{}", i));
  const fs::path file = dir_ / "stream.json", tmp = dir_ / "stream.json.tmp";
  std::string error;
  ASSERT_TRUE(recorder.StreamTo(file, error)) << error;
  // Taken before the first snapshot, so that whatever StreamTo has already written is not counted
  // as snapshot data.
  uintmax_t size = fs::file_size(tmp);
  for (int i = 0; i < 5; ++i) {
    // An empty pattern list takes in every object, as the count of 50 below shows, while an empty
    // pattern inside a list matches nothing.
    recorder.Snapshot(fmt::format("s{}", i), i, i * 60, {});
    EXPECT_TRUE(recorder.Result()["snapshots"].empty()) << "a streamed snapshot is not kept";
    // Asks for more than 1000 new bytes per snapshot, 20 for each of the 50 crates. The size is
    // read from the file system, so text still held in the stream's buffer would not count.
    EXPECT_GT(fs::file_size(tmp), size + 50 * 20) << "snapshot " << i << " is not on the disk yet";
    size = fs::file_size(tmp);
  }
  EXPECT_FALSE(fs::exists(file)) << "the dump is in place only when it is whole";
  // Given the path that was streamed to, Write finishes the file and puts it in place of the
  // temporary one.
  ASSERT_TRUE(recorder.Write(file, error)) << error;
  EXPECT_FALSE(fs::exists(tmp));
  std::ifstream in(file);
  const nlohmann::json j = nlohmann::json::parse(in);
  ASSERT_EQ(j["snapshots"].size(), 5u);
  EXPECT_EQ(j["snapshots"][4]["name"], "s4");
  EXPECT_EQ(j["snapshots"][4]["objects"].size(), 50u);
}

// Without StreamTo the snapshots stay in the recorder, and Write puts out the whole result at
// once. The folder "sub" does not exist beforehand, so Write has to create it.
TEST_F(DumpSnapshot, WriteLeavesTheFileThatWasSnapshotted) {
  DumpRecorder recorder;
  scene().CreateGameObject("Ship");
  recorder.Snapshot("final", 0, 0, {});
  fs::path file = dir_ / "sub" / "dump.json";
  std::string error;
  ASSERT_TRUE(recorder.Write(file, error)) << error;
  EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
  std::ifstream in(file);
  EXPECT_EQ(nlohmann::json::parse(in), recorder.Result());

  // A folder where the file should go cannot be replaced: an error, and the folder is untouched.
  fs::create_directories(dir_ / "taken");
  EXPECT_FALSE(recorder.Write(dir_ / "taken", error));
  EXPECT_THAT(error, ::testing::HasSubstr("taken"));
  EXPECT_TRUE(fs::is_directory(dir_ / "taken"));
}

}  // namespace
