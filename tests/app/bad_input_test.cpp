// Bad input to the real executable: broken content, scenarios and command lines never abort, hang,
// overflow the stack or read outside the content folder. Each ends with its documented exit status
// (1 for content the game cannot start without, 2 for the command line and scenarios) and a message
// line that names the file and the place in it.
#include "app/exe_run.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

using exerun::kBinary;
const fs::path kFixtures = fs::path(HARBOR_TEST_FIXTURES) / "bad_input";

using exerun::Quote;
using exerun::Result;
using exerun::Slurp;

// Objects nested `depth` deep through "children", one per line.
std::string NestedScene(int depth) {
  std::string text = "{\"objects\": [\n";
  for (int i = 0; i < depth; ++i) text += "{\"name\": \"L\", \"children\": [\n";
  text += "{\"name\": \"Bottom\"}";
  for (int i = 0; i < depth; ++i) text += "]}";
  return text + "\n]}\n";
}

class BadInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(kBinary)) << kBinary << " is not built";
    dir_ = fs::temp_directory_path() / fmt::format("harbor-bad-input-{}", getpid());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // The fixture folder, with the scenes too big to check in written beside its own.
    content_ = dir_ / "content";
    fs::copy(kFixtures / "content", content_, fs::copy_options::recursive);
    std::ofstream(content_ / "Scenes" / "DeepJson.json") << NestedScene(10000);
    std::ofstream(content_ / "Scenes" / "DeepObjects.json") << NestedScene(70);
    std::ofstream(content_ / "Scenes" / "Chain.json") << NestedScene(30);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A folder of only the sound scenes ({sound}): a start refuses the fixture's folder, which has problems.
  fs::path SoundContent() const {
    const fs::path sound = dir_ / "sound";
    if (fs::exists(sound)) return sound;
    fs::create_directories(sound / "Scenes");
    for (const char* scene : {"Ok.json", "Chain.json"}) fs::copy_file(content_ / "Scenes" / scene, sound / "Scenes" / scene);
    std::ofstream(sound / "scenes.json") << R"({"scenes": ["Scenes/Ok.json"]})";
    return sound;
  }

  Result Run(const std::vector<std::string>& args) { return exerun::Run(dir_, args); }
  // Fills in {content}, {list}, {scenarios} and {tmp}.
  std::string Expand(std::string s) const {
    auto put = [&s](const std::string& key, const fs::path& value) {
      for (size_t at; (at = s.find(key)) != std::string::npos;) s.replace(at, key.size(), value.string());
    };
    put("{content}", content_);
    put("{sound}", SoundContent());
    put("{list}", kFixtures / "list_content");
    put("{scenarios}", kFixtures / "scenarios");
    put("{tmp}", dir_);
    return s;
  }

  fs::path dir_, content_;
};

// A line of `text` holding `file`, `place` and `what`.
bool NamesFileAndPlace(const std::string& text, const std::string& file, const std::string& place, const std::string& what) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    if (line.find(file) != std::string::npos && line.find(place) != std::string::npos && line.find(what) != std::string::npos)
      return true;
  return false;
}

TEST_F(BadInputTest, EachFixtureExitsWithItsStatusAndNamesTheFileAndPlace) {
  struct Row {
    const char* name;
    std::vector<std::string> args;
    int status;
    const char* file;   // the file the message names (content-relative for content)
    const char* place;  // the line, object path, component and field, or flag
    const char* what;
    bool runs = false;  // the fault shows only after the run (else no frame may run)
  };
  const std::string data = "{tmp}/data";
  const std::vector<Row> rows = {
      // Content the game cannot start without: exit 1.
      {"number beyond a double in a scene",
       {"--headless", "--content", "{content}", "--scene", "Scenes/HugeNumber.json", "--data-dir", data},
       1,
       "Scenes/HugeNumber.json",
       ":3:",
       "number overflow parsing '1e400'"},
      {"number beyond a double in a template",
       {"--headless", "--content", "{content}", "--scene", "Scenes/UsesHugeTemplate.json", "--data-dir", data},
       1,
       "Templates/HugeNumber.json",
       ":2:",
       "number overflow parsing '1e400'"},
      {"number beyond a double in the scene list",
       {"--headless", "--content", "{list}", "--data-dir", data},
       1,
       "scenes.json",
       ":2:",
       "number overflow"},
      {"gradient key of the wrong type in the art settings",
       {"--headless", "--content", "{content}", "--scene", "Scenes/BadArt.json", "--data-dir", data},
       1,
       "Settings/BadArt.json",
       "GradientSky",
       "alphaKeys[0].alpha: expects a number, got a text"},
      {"children nested 10,000 deep",
       {"--headless", "--content", "{content}", "--scene", "Scenes/DeepJson.json", "--data-dir", data},
       1,
       "Scenes/DeepJson.json",
       ":101:",
       "nest deeper than 200 levels"},
      {"objects nested 70 deep",
       {"--headless", "--content", "{content}", "--scene", "Scenes/DeepObjects.json", "--data-dir", data},
       1,
       "Scenes/DeepObjects.json",
       ": L/L/L/",
       "children nest deeper than 64 levels"},
      {"3e9 into an int",
       {"--headless", "--content", "{content}", "--scene", "Scenes/IntTooBig.json", "--data-dir", data},
       1,
       "Scenes/IntTooBig.json",
       "Spawner:SandboxSpawner.count",
       "out of range"},
      {"layer 4294967301",
       {"--headless", "--content", "{content}", "--scene", "Scenes/LayerTooBig.json", "--data-dir", data},
       1,
       "Scenes/LayerTooBig.json",
       ": Buoy:",
       "\"layer\" must be 0-31"},
      {"layer mask beyond 32 bits",
       {"--headless", "--content", "{content}", "--scene", "Scenes/MaskTooBig.json", "--data-dir", data},
       1,
       "Scenes/MaskTooBig.json",
       "Eye:Camera.cullingMask",
       "is not a layer mask"},
      {"enum value 99",
       {"--headless", "--content", "{content}", "--scene", "Scenes/EnumTooBig.json", "--data-dir", data},
       1,
       "Scenes/EnumTooBig.json",
       "Eye:Camera.clearFlags",
       "99 is not a value of the field"},
      {"float beyond a float",
       {"--headless", "--content", "{content}", "--scene", "Scenes/FloatTooBig.json", "--data-dir", data},
       1,
       "Scenes/FloatTooBig.json",
       "Bob:SandboxBobber.amplitude",
       "out of a float's range"},
      {"asset path leaving the content folder",
       {"--headless", "--content", "{content}", "--scene", "Scenes/OutsidePath.json", "--data-dir", data},
       1,
       "../../outside.json",
       ": ",
       "must be relative to the content folder and stay inside it"},
      {"scene that is a folder",
       {"--headless", "--content", "{content}", "--scene", "Folder", "--data-dir", data},
       1,
       "Scenes/Folder.json",
       ": ",
       "is a folder, not a file"},
      // Scenarios and the command line: exit 2.
      {"number beyond a double in a scenario",
       {"--headless", "--content", "{content}", "--scenario", "{scenarios}/huge_number.json", "--data-dir", data},
       2,
       "huge_number.json",
       ":2:",
       "number overflow parsing '1e400'"},
      {"stored float beyond a float",
       {"--headless", "--content", "{content}", "--scenario", "{scenarios}/float_pref.json", "--data-dir", data},
       2,
       "float_pref.json",
       "prefs.Volume",
       "does not fit a stored float"},
      {"scenario nested 201 deep",
       {"--headless", "--content", "{content}", "--scenario", "{scenarios}/deep.json", "--data-dir", data},
       2,
       "deep.json",
       ":1:",
       "nest deeper than 200 levels"},
      {"pointer beyond a float",
       {"--headless", "--content", "{content}", "--scenario", "{scenarios}/huge_pointer.json", "--data-dir", data},
       2,
       "huge_pointer.json",
       "steps[0].pointer",
       "expects pixels"},
      {"scenario that is a folder",
       {"--headless", "--content", "{content}", "--scenario", "{scenarios}", "--data-dir", data},
       2,
       "scenarios",
       " ",
       "is a folder, not a file"},
      {"--scene outside the content folder",
       {"--headless", "--content", "{content}", "--scene", "../content/Scenes/Ok.json", "--data-dir", data},
       2,
       "harbor-run",
       "--scene",
       "must be relative to the content folder"},
      {"empty --content",
       {"--headless", "--content", "", "--data-dir", data},
       2,
       "harbor-run",
       "--content",
       "was given an empty path"},
      {"empty --data-dir",
       {"--headless", "--content", "{content}", "--data-dir", ""},
       2,
       "harbor-run",
       "--data-dir",
       "was given an empty path"},
      {"dump onto a folder",
       {"--headless", "--content", "{content}", "--data-dir", data, "--dump", "{tmp}"},
       2,
       "harbor-run",
       "{tmp}",
       "is a folder"},
      {"screenshot that cannot be written",
       {"--content", "{sound}", "--seconds", "0.05", "--data-dir", data, "--screenshot", "/proc/harbor-run/shot.png"},
       2,
       "/proc/harbor-run/shot.png",
       "PNG",
       "cannot open",
       true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<std::string> args;
    for (const std::string& a : row.args) args.push_back(Expand(a));
    Result r = Run(args);
    EXPECT_EQ(r.status, row.status) << r.err;
    EXPECT_TRUE(NamesFileAndPlace(r.err + r.out, Expand(row.file), Expand(row.place), row.what))
        << "no line names " << Expand(row.file) << ", then " << Expand(row.place) << ", then " << row.what << ":\n"
        << r.err;
    if (!row.runs) {
      EXPECT_THAT(r.out, ::testing::Not(::testing::HasSubstr("frames"))) << "the run went ahead";
    }
  }
}

// Texts the dump writes come from stored values, language files and log lines, none of which promise
// UTF-8: the dump is valid JSON all the same, with what cannot be encoded replaced.
TEST_F(BadInputTest, DumpIsValidJsonWhateverTheStoredTextsHold) {
  const fs::path content = SoundContent(), data = dir_ / "data";
  fs::create_directories(data);
  Result first = Run(
      {"--headless", "--content", content.string(), "--scene", "Ok", "--seconds", "0", "--data-dir", data.string()});
  ASSERT_EQ(first.status, 0) << first.err;
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((data / "prefs.sqlite").c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "INSERT INTO prefs (key, kind, value) VALUES ('Name', 3, CAST(X'41FF42' AS TEXT))", nullptr, nullptr,
                         nullptr),
            SQLITE_OK);
  sqlite3_close(db);

  fs::path dump = dir_ / "dump.json";
  Result r = Run({"--headless", "--content", content.string(), "--scene", "Ok", "--seconds", "0", "--data-dir", data.string(),
                  "--dump", dump.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  nlohmann::json j = nlohmann::json::parse(Slurp(dump), nullptr, false);
  ASSERT_FALSE(j.is_discarded()) << "the dump is not JSON";
  EXPECT_EQ(j["snapshots"][0]["prefs"]["Name"], "A\uFFFDB");
}

// An object filter of many "**" over a deep path: a matcher that backtracks over each "**" would try
// every way to share 31 names among 30 of them and never finish.
TEST_F(BadInputTest, DumpFiltersWithManyDoubleStarsFinish) {
  std::string stars;
  for (int i = 0; i < 30; ++i) stars += "**/";
  fs::path scenario = dir_ / "stars.json";
  std::ofstream(scenario) << nlohmann::json{{"until", 0}, {"objects", {stars + "Bottom", stars + "L/Nowhere"}}}.dump();
  fs::path dump = dir_ / "dump.json";
  Result r = Run({"--headless", "--content", SoundContent().string(), "--scene", "Scenes/Chain.json", "--scenario",
                  scenario.string(), "--data-dir", (dir_ / "data").string(), "--dump", dump.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  nlohmann::json j = nlohmann::json::parse(Slurp(dump));
  const nlohmann::json& objects = j["snapshots"].back()["objects"];
  ASSERT_EQ(objects.size(), 1u) << objects.dump();
  std::string path;
  for (int i = 0; i < 30; ++i) path += "L/";
  EXPECT_EQ(objects[0]["path"], path + "Bottom");
}

// The store held by another process for the whole run: the game plays on from memory (exit 0, the
// values as played in the dump), says so at the start, and names what it could not keep at the end.
TEST_F(BadInputTest, AStoreLockedForTheWholeRunPlaysOnAndNamesWhatIsLost) {
  fs::path data = dir_ / "data";
  Result first = Run({"--headless", "--scene", "Sandbox", "--seconds", "0", "--data-dir", data.string()});
  ASSERT_EQ(first.status, 0) << first.err;
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((data / "prefs.sqlite").c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  fs::path dump = dir_ / "dump.json";
  Result r = Run({"--headless", "--scene", "Sandbox", "--seconds", "2", "--data-dir", data.string(), "--dump", dump.string()});
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.err, ::testing::HasSubstr("is locked by another process"));
  EXPECT_TRUE(NamesFileAndPlace(r.err, (data / "prefs.sqlite").string(), "\"SandboxTicks\"", "lost")) << r.err;
  nlohmann::json j = nlohmann::json::parse(Slurp(dump));
  EXPECT_GT(j["snapshots"].back()["prefs"].value("SandboxTicks", 0), 0) << "the run kept its values in memory";
}

}  // namespace
