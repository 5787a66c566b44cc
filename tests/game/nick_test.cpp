// Name tags: nicknames handed out without repeats (and starting over when the pool runs dry), flag
// tags, the redraw of a tag's label, and the flag sheet the tags draw from.
#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/render/texture.h"
#include "engine/serialize/asset.h"
#include "engine/serialize/content_checks.h"
#include "engine/serialize/content_error.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text_label.h"
#include "game/core/data_installer.h"
#include "game/localization/flag_sheet.h"
#include "game/localization/nick_manager.h"
#include "game/localization/nick_setter.h"
#include "support/world.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <unistd.h>

namespace {

using ::testing::HasSubstr;

// These tests follow a nickname from the pool in DataInstaller through NickManager into the label
// that NickSetter writes, then cover the flag sheet and the content check on the pool. The manager
// is created first, then the tags, and a frame has to run before a tag's nickname and label are
// read. Small hand-made pools force the edge cases, while the shipped content directory supplies
// the real data. Drawing is random, so the checks compare sets or sizes and not an order.
class NickTest : public engine::testing::WorldTest {
 protected:
  NickManager& Manager(std::vector<std::string> pool) {
    auto data = std::make_shared<DataInstaller>();
    data->Nicknames = std::move(pool);
    engine::GameObject& g = scene().CreateGameObject("NickManager");
    // The object is off while the component is added and given its data, so the manager first
    // becomes active with its pool already in place.
    g.SetActive(false);
    auto& m = g.AddComponent<NickManager>();
    m.dataInstaller = data;
    g.SetActive(true);
    return m;
  }
  NickSetter& Tag(const std::string& name) {
    engine::GameObject& g = scene().CreateGameObject(name);
    // The tag writes its text to the TextLabel on the same object, and LabelOf reads it back from
    // there without a null check, so the label has to exist.
    g.AddComponent<engine::TextLabel>();
    return g.AddComponent<NickSetter>();
  }
  static std::string LabelOf(NickSetter& s) { return s.GetComponent<engine::TextLabel>()->Text(); }
};

TEST_F(NickTest, TagsInOneSceneNeverShareANicknameWhileThePoolLasts) {
  engine::Application::SetContentDir(HARBOR_SOURCE_CONTENT);  // the shipped pool
  auto shipped = engine::Assets::Load<DataInstaller>("Settings/DataInstaller.json");
  ASSERT_TRUE(shipped);
  const std::vector<std::string> pool = shipped->Nicknames;
  // Pins the size of the shipped pool: adding or removing a nickname there means changing this
  // number too.
  ASSERT_EQ(pool.size(), 107u);
  NickManager& m = Manager(pool);
  // The free list starts as a full copy of the pool, in the same order.
  ASSERT_EQ(m.freeNicks, pool);
  std::vector<NickSetter*> tags;
  // Exactly as many tags as nicknames, so the pool is used up without having to start over.
  for (size_t i = 0; i < pool.size(); ++i) tags.push_back(&Tag("Tag" + std::to_string(i)));
  engine::testing::RunFrames(1);
  std::set<std::string> seen;
  // An optional 1 and one digit allow 0 to 19, so "<sprite=20>" does not match. regex_match has to
  // cover the whole label, which also rules out stray text before the flag.
  const std::regex shape(R"(<sprite=(1?[0-9])>(.+))");
  for (NickSetter* t : tags) {
    EXPECT_TRUE(seen.insert(t->Nick()).second) << t->Nick() << " handed out twice";
    std::smatch m2;
    // Needs a named string: the match results hold iterators into it and are read below.
    const std::string label = LabelOf(*t);
    ASSERT_TRUE(std::regex_match(label, m2, shape)) << label;
    EXPECT_EQ(m2[2].str(), t->Nick());  // flag directly followed by the nickname, no space
    EXPECT_EQ(t->Flag() + t->Nick(), label);
  }
  // No repeats, and the same set as the pool: each nickname was handed out exactly once.
  EXPECT_EQ(seen, std::set<std::string>(pool.begin(), pool.end()));
  EXPECT_TRUE(m.freeNicks.empty());
}

TEST_F(NickTest, AnEmptyPoolStartsOverFromTheFullPool) {
  NickManager& m = Manager({"Ada", "Bo"});
  engine::LogCapture log;
  std::set<std::string> first{m.PullRandomNick(), m.PullRandomNick()};
  EXPECT_EQ(first, (std::set<std::string>{"Ada", "Bo"}));
  // More tags than nicknames: the third starts over rather than getting no name at all.
  const std::string third = m.PullRandomNick();
  EXPECT_TRUE(third == "Ada" || third == "Bo") << third;
  // The refill put both names back and the third draw took one, which leaves 2 - 1 = 1.
  EXPECT_EQ(m.freeNicks.size(), 1u);
  EXPECT_TRUE(log.Contains("starting over"));
  // Starting over is logged, but not as an error, unlike a pool that had no names to begin with.
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

TEST_F(NickTest, WithoutAnyNicknameATagShowsOnlyItsFlagAndTheErrorIsLogged) {
  Manager({});
  // Capturing starts once the manager is active, so the message has to appear while the tag is
  // made or the frame runs.
  engine::LogCapture log;
  NickSetter& t = Tag("Tag");
  engine::testing::RunFrames(1);
  EXPECT_EQ(t.Nick(), "");
  EXPECT_EQ(LabelOf(t), t.Flag());
  EXPECT_TRUE(log.Contains("nickname pool is empty"));
}

TEST_F(NickTest, FlagsAreSpriteTagsFromZeroToNineteen) {
  std::set<std::string> flags;
  // With 20 equally likely flags, each is expected about 100 times in 2000 draws. The chance of
  // missing one is below one in 10 to the 40th, so the random draw does not make the test flaky.
  for (int i = 0; i < 2000; ++i) flags.insert(NickManager::GetRandomFlag());
  std::set<std::string> all;
  for (int i = 0; i < NickManager::kFlagCount; ++i) all.insert("<sprite=" + std::to_string(i) + ">");
  EXPECT_EQ(flags, all);  // every flag comes up, and nothing else (no "<sprite=20>")
}

TEST_F(NickTest, SettingTheFlagOrTheNickRedrawsTheLabel) {
  Manager({"Skipper"});
  NickSetter& t = Tag("Tag");
  // The tag takes its own flag and nickname first; the setters then replace them.
  engine::testing::RunFrames(1);
  ASSERT_EQ(t.Nick(), "Skipper");
  t.SetFlag("<sprite=7>");
  // The label changes without another frame, and each setter keeps the other half: the nickname
  // stays here, and flag 7 stays below.
  EXPECT_EQ(LabelOf(t), "<sprite=7>Skipper");
  t.SetNick("Gull");
  EXPECT_EQ(LabelOf(t), "<sprite=7>Gull");
}

TEST(FlagSheetTest, TheShippedSheetHasTwentyFlagsDrawnInTheirColours) {
  // A plain TEST has no fixture to prepare the world, so it is reset by hand.
  engine::testing::ResetWorld();
  engine::Application::SetContentDir(HARBOR_SOURCE_CONTENT);
  std::vector<engine::ContentError> errors;
  auto sheet = engine::Assets::Load<engine::SpriteSheet>("UI/Flags.flags", &errors);
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->Count(), NickManager::kFlagCount);

  // The file is read a second time as text, because the loaded sheet is used only for its count
  // while the colour probes need the parsed description.
  std::ifstream in(std::string(HARBOR_SOURCE_CONTENT) + "/UI/Flags.flags");
  // The extra parentheses around the first argument keep this from being parsed as a function
  // declaration.
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  FlagSheetSpec spec;
  std::string error;
  ASSERT_TRUE(ParseFlagSheet(text, spec, error)) << error;
  ASSERT_EQ(spec.flags.size(), 20u);
  const float aspect = float(spec.cellWidth) / float(spec.cellHeight);
  // Skips the '#' and splits the hex number into bytes: "#0039A6" gives 0, 57 and 166, or about 0,
  // .224 and .651. The tolerance of .01 is roughly two and a half steps of 255.
  auto near = [](engine::Color a, const char* hex) {
    engine::Color b;
    unsigned v = unsigned(std::stoul(hex + 1, nullptr, 16));
    b = engine::Color(float((v >> 16) & 255) / 255.f, float((v >> 8) & 255) / 255.f, float(v & 255) / 255.f);
    return std::fabs(a.r - b.r) < .01f && std::fabs(a.g - b.g) < .01f && std::fabs(a.b - b.b) < .01f;
  };
  // u runs from the left edge and v from the top, both as fractions of the flag, so the probes do
  // not depend on the cell's size in pixels.
  struct Probe {
    int flag;
    float u, v;
    const char* want;
  } probes[] = {
      {0, .5f, .1f, "#FFFFFF"},   {0, .5f, .5f, "#0039A6"},   {0, .5f, .9f, "#D52B1E"},    // Russia, top to bottom
      {2, .1f, .5f, "#0055A4"},   {2, .9f, .5f, "#EF4135"},                                // France, left to right
      {7, .5f, .5f, "#BC002D"},   {7, .05f, .05f, "#FFFFFF"},                              // Japan's disc and field
      {8, .5f, .5f, "#002776"},   {8, .5f, .15f, "#FFDF00"},  {8, .02f, .05f, "#009C3B"},  // Brazil
      {12, .36f, .1f, "#FECC00"}, {12, .8f, .2f, "#006AA7"},                               // Sweden's cross
      {15, .36f, .5f, "#00205B"}, {15, .42f, .2f, "#FFFFFF"},                              // Norway: blue inside white
  };
  for (const Probe& p : probes) {
    engine::Color c = FlagColorAt(spec.flags[size_t(p.flag)], aspect, p.u, p.v);
    EXPECT_TRUE(near(c, p.want)) << spec.flags[size_t(p.flag)].name << " at " << p.u << "," << p.v << " is " << c.r << "," << c.g
                                 << "," << c.b << " not " << p.want;
  }
}

TEST(FlagSheetTest, ABrokenDescriptionSaysWhatAndWhere) {
  // 4294967300 is 2^32 + 4 and would wrap to 4, and 4294967297 would wrap to 1, both plausible
  // values if narrowed before the range check. 1e39 fits a double but not a float, whose limit is
  // about 3.4e38, so the error names the field. 1e400 exceeds a double too, and the text is
  // already rejected as JSON.
  const std::pair<const char*, const char*> cases[] = {
      {"[1, 2]", "not a JSON object"},
      {R"({"flags": []})", "flags:"},
      {R"({"cell": [2, 40], "flags": [{}]})", "cell:"},
      {R"({"flags": [{"field": "red"}]})", "flags[0]: \"field\""},
      {R"({"flags": [{}, {"shapes": [{"star": "#FFFFFF"}]}]})", "flags[1]: a shape is"},
      {R"({"flags": [{"vertical": []}]})", "flags[0]: \"vertical\""},
      // Integers that only fit after wrapping round to 32 bits, and numbers beyond a float.
      {R"({"cell": [4294967300, 40], "flags": [{}]})", "cell:"},
      {R"({"columns": 4294967297, "flags": [{}]})", "columns:"},
      {R"({"flags": [{"shapes": [{"disc": "#FFFFFF", "r": 1e39}]}]})", "flags[0]: \"r\""},
      {R"({"cell": [1e400, 40], "flags": [{}]})", "not a JSON object"},
  };
  for (const auto& [text, want] : cases) {
    FlagSheetSpec spec;
    std::string error;
    EXPECT_FALSE(ParseFlagSheet(text, spec, error)) << text;
    // Only a fragment is compared, enough to fix the place and the cause. Indexes count from zero,
    // so flags[1] is the second flag.
    EXPECT_THAT(error, HasSubstr(want)) << text;
  }
}

}  // namespace

// The content check holds every DataInstaller's pool to the handles' form and names each entry
// that breaks it; the shipped pool passes.
TEST(NicknamePoolCheckTest, NamesEveryEntryOutOfFormAndPassesTheShippedPool) {
  namespace fs = std::filesystem;
  // Runs just the nickname check on one content folder and returns its errors as text. The world
  // is reset first, so the second run does not build on the first.
  auto run = [](const fs::path& content) {
    engine::testing::ResetWorld();
    engine::Application::SetContentDir(content);
    std::vector<engine::ContentError> errors;
    for (const auto& c : engine::ContentChecks::All())
      if (c.name == "nickname pool") c.check(errors);
    std::vector<std::string> lines;
    for (auto& e : errors) lines.push_back(e.ToString());
    return lines;
  };
  // The list would also be empty if no check bore that name; the broken folder below rules that
  // out, since it expects errors.
  EXPECT_THAT(run(HARBOR_SOURCE_CONTENT), ::testing::IsEmpty());

  // The process id keeps test processes running at the same time out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("nick-check-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "Settings");
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // check reads it.
  std::ofstream(dir / "Settings" / "Data.json")
      << R"({"type": "DataInstaller", "Nicknames": ["Saltbeard", "Bo", "Gull#7", "Ann!e", "Saltbeard", "SeventeenLetters1"]})";
  // A missing Nicknames entry counts as an empty pool and is reported as one.
  std::ofstream(dir / "Settings" / "Empty.json") << R"({"type": "DataInstaller"})";
  std::ofstream(dir / "Settings" / "Overrides.json") << R"({"type": "OverridesInstaller"})";  // no pool to check
  const std::vector<std::string> lines = run(dir);
  // Removed before the comparison, so a mismatch leaves no folder behind.
  fs::remove_all(dir);
  // Lengths 4 and 16 are themselves allowed. "Gull#7" at index 2 passes, as '#' is permitted and
  // it has six characters. Of the two equal names the later one is reported, pointing back to
  // index 0. The lines are compared in order, by file and then by index.
  const std::vector<std::string> expected = {
      "Settings/Data.json: Nicknames[1]: \"Bo\" has 2 characters, not 4 to 16",
      "Settings/Data.json: Nicknames[3]: \"Ann!e\" holds a character other than a letter, a digit, ' ', '_', '-' or '#'",
      "Settings/Data.json: Nicknames[4]: \"Saltbeard\" is already Nicknames[0]",
      "Settings/Data.json: Nicknames[5]: \"SeventeenLetters1\" has 17 characters, not 4 to 16",
      "Settings/Empty.json: Nicknames: the nickname pool is empty: name tags would get no nickname",
  };
  EXPECT_EQ(lines, expected);
}
