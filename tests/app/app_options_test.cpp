// The command line: the defaults of the folders, the numbers it takes and the ones it refuses.
#include "app/app_options.h"

#include <gmock/gmock.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// One parse's result together with the text it wrote to each stream, so that a test can check the
// status and the message side by side.
struct Parsed {
  ParsedOptions result;
  std::string out, err;
};

// Runs the parser in this process on a made-up command line. The program name goes in front as
// argv[0], so tests list only the options. The strings are not copied here, so they must outlive
// the call.
Parsed Parse(std::vector<const char*> args, const fs::path& exeDir = {}) {
  args.insert(args.begin(), "harbor-run");
  std::ostringstream out, err;
  // The texts start empty and are filled in afterwards, because the streams hold them only once
  // the parser has returned.
  Parsed p{ParseAppOptions(static_cast<int>(args.size()), args.data(), exeDir, out, err), {}, {}};
  p.out = out.str();
  p.err = err.str();
  return p;
}

// Sets an environment variable for the scope and puts the old value back.
class EnvVar {
 public:
  // A null value unsets the variable, which is different from setting it to an empty string.
  EnvVar(const char* name, const char* value) : name_(name) {
    // Copied into a string, since the storage getenv points to may change with the setenv below.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~EnvVar() {
    // An empty optional means the variable did not exist before, so it is removed again instead of
    // being left set.
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the guard; string literals do.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(AppOptions, ContentDefaultsToTheFolderBesideTheExecutableElseTheSourceTree) {
  // The process id keeps test processes that run at the same time out of each other's folder.
  fs::path exeDir = fs::temp_directory_path() / ("harbor-options-test-" + std::to_string(getpid()));
  // A scenes.json left by an earlier run with the same id would make the first check below fail.
  fs::remove_all(exeDir);
  fs::create_directories(exeDir / "content");
  // A folder named content without a scene list is not a content folder.
  EXPECT_EQ(Parse({"--headless"}, exeDir).result.options.contentDir, fs::path(HARBOR_SOURCE_CONTENT));
  { std::ofstream(exeDir / "content" / "scenes.json") << R"({"scenes": []})"; }
  // The stream above was a temporary and is closed by now, so the list is on disk when the parser
  // looks for it.
  EXPECT_EQ(Parse({"--headless"}, exeDir).result.options.contentDir, exeDir / "content");
  // --content wins, and a folder that is not there is a usage error.
  EXPECT_EQ(Parse({"--content", HARBOR_SOURCE_CONTENT}, exeDir).result.options.contentDir, fs::path(HARBOR_SOURCE_CONTENT));
  // The joined path is a temporary that lives until the end of this full expression, so the
  // pointer from c_str() stays valid throughout the parse.
  Parsed missing = Parse({"--content", (exeDir / "nowhere").c_str()}, exeDir);
  EXPECT_TRUE(missing.result.exitNow);
  EXPECT_EQ(missing.result.exitStatus, 2);
  EXPECT_THAT(missing.err, HasSubstr("nowhere does not exist"));
  fs::remove_all(exeDir);
}

// Walks through the order of choice: XDG_DATA_HOME when it is an absolute path, otherwise
// .local/share under HOME, with --data-dir ahead of both.
TEST(AppOptions, DataDirDefaultsToTheUsersDataFolder) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* expected;
  };
  const Case cases[] = {
      {"/xdg/data", "/home/ada", "/xdg/data/harbor-run"},
      {nullptr, "/home/ada", "/home/ada/.local/share/harbor-run"},
      {"", "/home/ada", "/home/ada/.local/share/harbor-run"},          // set but empty counts as unset
      {"rel/data", "/home/ada", "/home/ada/.local/share/harbor-run"},  // relative: ignored
  };
  for (const Case& c : cases) {
    // Both guards end with each pass of the loop, so no case sees the variables of the one before.
    EnvVar xdg("XDG_DATA_HOME", c.xdg);
    EnvVar home("HOME", c.home);
    EXPECT_EQ(Parse({"--headless"}).result.options.dataDir, fs::path(c.expected)) << (c.xdg ? c.xdg : "(unset)");
  }
  EXPECT_EQ(Parse({"--data-dir", "/tmp/elsewhere"}).result.options.dataDir, fs::path("/tmp/elsewhere"));
}

TEST(AppOptions, NumbersAreReadWholeAndInRange) {
  // The seed is 2^64 - 1, the largest value 64 unsigned bits hold; the table below refuses the
  // next number up.
  Parsed ok = Parse({"--headless", "--seed", "18446744073709551615", "--fps", "30", "--seconds", "2.5"});
  ASSERT_FALSE(ok.result.exitNow) << ok.err;
  EXPECT_EQ(ok.result.options.seed, 18446744073709551615ull);
  EXPECT_EQ(ok.result.options.fps, 30.f);
  EXPECT_EQ(ok.result.options.seconds, 2.5);
  // Left out, they are left to the scenario and the defaults.
  Parsed none = Parse({"--headless"});
  EXPECT_FALSE(none.result.options.seed || none.result.options.fps || none.result.options.seconds);
  EXPECT_EQ(Parse({"--seconds", "1e3"}).result.options.seconds, 1000.0);

  struct Bad {
    const char* option;
    const char* value;
  };
  // Each value catches a different shortcut. "3x" and "1.5" would pass as a seed if reading
  // stopped at the first bad character, and " 2" if leading spaces were skipped. NaN compares
  // false with everything, so a check for "too small or too large" alone would let it through.
  // 1e308 is a finite double and is still refused.
  const Bad bad[] = {
      {"--seed", "-3"},    {"--seed", "+3"},     {"--seed", "3x"},     {"--seed", "1.5"},      {"--seed", "18446744073709551616"},
      {"--fps", "0"},      {"--fps", "0.5"},     {"--fps", "1001"},    {"--fps", "nan"},       {"--fps", "sixty"},
      {"--seconds", "-1"}, {"--seconds", "nan"}, {"--seconds", "inf"}, {"--seconds", "1e308"}, {"--seconds", " 2"},
  };
  for (const Bad& b : bad) {
    Parsed p = Parse({"--headless", b.option, b.value});
    EXPECT_TRUE(p.result.exitNow) << b.option << " " << b.value;
    EXPECT_EQ(p.result.exitStatus, 2) << b.option << " " << b.value;
    EXPECT_THAT(p.err, HasSubstr(std::string(b.option) + " expects")) << b.option << " " << b.value;
    // The message must quote the value as it was typed, not as a number read from it.
    EXPECT_THAT(p.err, HasSubstr(std::string("\"") + b.value + "\"")) << b.option << " " << b.value;
  }
}

TEST(AppOptions, LanguageAndWindowSizeAreCheckedWhereTheyAreGiven) {
  // Parsed without --headless, because --size is refused together with it, as the table below
  // checks.
  Parsed ok = Parse({"--language", "fr", "--size", "1080x2400"});
  ASSERT_FALSE(ok.result.exitNow) << ok.err;
  EXPECT_EQ(ok.result.options.language, "fr");
  EXPECT_EQ(ok.result.options.width, 1080);
  EXPECT_EQ(ok.result.options.height, 2400);
  Parsed none = Parse({"--headless"});
  EXPECT_EQ(none.result.options.language, "") << "left out, the locale decides";
  EXPECT_EQ(none.result.options.width, 0) << "left out, the window fits the display";

  struct Bad {
    std::vector<const char*> args;
    const char* says;
  };
  // "10x10" has the right form but is too small, so it must get the message about the range and
  // not the one about the form. "EN" shows that the codes are case-sensitive.
  const Bad bad[] = {
      {{"--size", "1080"}, "--size expects WIDTHxHEIGHT"},
      {{"--size", "1080x"}, "--size expects WIDTHxHEIGHT"},
      {{"--size", "-5x900"}, "--size expects WIDTHxHEIGHT"},
      {{"--size", "10x10"}, "each from 64 to 8192"},
      {{"--size", "540x960x2"}, "--size expects WIDTHxHEIGHT"},
      {{"--headless", "--size", "540x960"}, "needs the window"},
      {{"--language", "xx"}, "--language expects the code of a language"},
      {{"--language", "EN"}, "en, "},  // the codes are listed
  };
  for (const Bad& b : bad) {
    Parsed p = Parse(b.args);
    // The last argument labels a failure, since in these rows it is the value under test.
    EXPECT_EQ(p.result.exitStatus, 2) << b.args.back();
    EXPECT_THAT(p.err, HasSubstr(b.says)) << b.args.back();
  }
}

TEST(AppOptions, HelpListsEveryOptionAndExitsZero) {
  Parsed help = Parse({"--help"});
  EXPECT_TRUE(help.result.exitNow);
  EXPECT_EQ(help.result.exitStatus, 0);
  for (const char* option : {"--headless", "--scene", "--content", "--data-dir", "--seed", "--fps", "--scenario", "--seconds",
                             "--dump", "--screenshot", "--check-content", "--language", "--size", "--help"})
    EXPECT_THAT(help.out, HasSubstr(option));
  // Help goes to the output stream with status 0; an unknown option is a usage error, with status
  // 2 and its name on the error stream.
  Parsed unknown = Parse({"--jump"});
  EXPECT_EQ(unknown.result.exitStatus, 2);
  EXPECT_THAT(unknown.err, HasSubstr("--jump"));
}

// The balance report's levels per run: one by default, a whole number given, and only with --balance.
TEST(AppOptions, BalanceLevelsGoWithTheBalanceReport) {
  EXPECT_EQ(Parse({"--balance", "4"}).result.options.balanceLevels, 1);
  Parsed three = Parse({"--balance", "4", "--balance-levels", "3"});
  ASSERT_FALSE(three.result.exitNow) << three.err;
  EXPECT_EQ(three.result.options.balanceLevels, 3);
  // 0 and 101 lie just outside the accepted range of 1 to 100; "1.5" and "three" are not whole
  // numbers.
  for (const char* bad : {"0", "1.5", "-2", "101", "three"}) {
    Parsed p = Parse({"--balance", "4", "--balance-levels", bad});
    EXPECT_EQ(p.result.exitStatus, 2) << bad;
    EXPECT_THAT(p.err, HasSubstr(std::string("--balance-levels expects a whole number from 1 to 100, got \"") + bad + "\""))
        << bad;
  }
  // The value 3 was accepted above, so the refusal here can only come from the absence of
  // --balance.
  Parsed alone = Parse({"--headless", "--balance-levels", "3"});
  EXPECT_EQ(alone.result.exitStatus, 2);
  EXPECT_THAT(alone.err, HasSubstr("--balance-levels goes with --balance"));
}

}  // namespace
