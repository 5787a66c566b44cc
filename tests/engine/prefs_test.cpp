// The stored settings: every kind of value, damaged files, folders, held locks and full disks, and a
// kill between writes.
// Sections: values · files that are not a readable store · folders · a held lock or a full disk while
// the game runs · a kill between two writes.
#include "engine/prefs/prefs.h"

#include "engine/core/log.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <regex>

namespace {

namespace fs = std::filesystem;
using engine::LogCapture;
using engine::LogLevel;
using engine::PrefEntry;
using engine::PrefKind;
using engine::Prefs;
using engine::PrefsStore;

// Opens in binary so the tests can compare files byte for byte. A file that cannot be opened gives
// an empty string, because the iterator is at its end from the start.
std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces whatever the file held. The stream closes on return, so the bytes are written out
// before a store opens the file. A plain C string passed here ends at its first NUL byte.
void WriteBytes(const fs::path& p, std::string_view bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Runs SQL on a file through a connection of its own, as another tool would.
void RawExec(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  // ASSERT_EQ returns from this helper only. The calling test goes on, with the failure recorded.
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* err = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
  sqlite3_free(err);
  sqlite3_close(db);
}

// Gives each test a fresh folder of its own and closes the shared Prefs facade afterwards, so
// neither files nor an open facade pass from one test to the next.
class PrefsTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "harbor-prefs-XXXXXX").string();
    // mkdtemp writes the chosen name over the X characters, so the string must be writable and
    // dir_ may only be taken from it afterwards.
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    // The facade is static state that outlives the fixture. Left open, it would keep a file in the
    // folder being removed and break the test that starts by asserting that no store is open.
    Prefs::Close();
    std::error_code ec;
    // A test may have taken write permission from the folder, and remove_all could not empty it
    // then. The error_code forms keep a failed cleanup from throwing.
    fs::permissions(dir_, fs::perms::owner_all, ec);
    fs::remove_all(dir_, ec);
  }
  fs::path File() const { return dir_ / PrefsStore::kFileName; }

  // Names of the files moved aside in the data folder.
  std::vector<std::string> CorruptFiles() const {
    std::vector<std::string> out;
    // Eight digits, six digits, then an optional counter for names that would collide. regex_match
    // needs the whole name to fit, so a log moved aside as "…-wal" is not counted as a second
    // damaged file.
    static const std::regex name(R"(prefs\.sqlite\.corrupt-\d{8}-\d{6}(-\d+)?)");
    for (const auto& e : fs::directory_iterator(dir_))
      if (std::regex_match(e.path().filename().string(), name)) out.push_back(e.path().filename().string());
    return out;
  }

  fs::path dir_;
};

// ---- values ------------------------------------------------------------------------------------

struct ValueCase {
  // Only the field that belongs to `kind` is written and compared. The other two keep their
  // defaults.
  std::string key;
  PrefKind kind;
  int32_t i = 0;
  float f = 0.0f;
  std::string s;
};

// Keys must stay distinct, because the round-trip test expects one stored entry for each case.
// Text with a NUL inside needs its length given: "before\0after" is 6 + 1 + 5 = 12 bytes, and
// without the 12 the string would end at "before".
const std::vector<ValueCase>& ValueCases() {
  static const std::vector<ValueCase> cases = {
      {"CoinsCount", PrefKind::Int, 500},
      {"Zero", PrefKind::Int, 0},
      {"Negative", PrefKind::Int, -42},
      {"IntMin", PrefKind::Int, std::numeric_limits<int32_t>::min()},
      {"IntMax", PrefKind::Int, std::numeric_limits<int32_t>::max()},
      {"Volume", PrefKind::Float, 0, 0.1f},
      {"NegativeFloat", PrefKind::Float, 0, -3.75f},
      {"Tiny", PrefKind::Float, 0, std::numeric_limits<float>::denorm_min()},
      {"Huge", PrefKind::Float, 0, std::numeric_limits<float>::max()},
      {"Infinite", PrefKind::Float, 0, -std::numeric_limits<float>::infinity()},
      {"EmptyText", PrefKind::Text, 0, 0, ""},
      {"Unicode", PrefKind::Text, 0, 0, "Gr\u00fc\u00dfe \u6e2f \U0001F6A2 \u043f\u0440\u0438\u0432\u0435\u0442"},
      {"Injection", PrefKind::Text, 0, 0, "'; DROP TABLE prefs; --"},
      {"Multiline", PrefKind::Text, 0, 0, "line one\nline \"two\"\t'three'"},
      {"EmbeddedNul", PrefKind::Text, 0, 0, std::string("before\0after", 12)},
      {"", PrefKind::Int, 7},
      {"it's a \"quoted\" key", PrefKind::Text, 0, 0, "q"},
      {"'; DROP TABLE prefs; --", PrefKind::Int, 13},
      {"%s %d ?1 :key", PrefKind::Float, 0, 2.5f},
      {"\u041a\u043b\u044e\u0447", PrefKind::Text, 0, 0, "\u0437\u043d\u0430\u0447\u0435\u043d\u0438\u0435"},
  };
  return cases;
}

// The setters must return true here, so this helper suits only a store that can commit at once or
// one held in memory.
void Write(PrefsStore& store, const ValueCase& c) {
  switch (c.kind) {
    case PrefKind::Int: ASSERT_TRUE(store.SetInt(c.key, c.i)); break;
    case PrefKind::Float: ASSERT_TRUE(store.SetFloat(c.key, c.f)); break;
    case PrefKind::Text: ASSERT_TRUE(store.SetString(c.key, c.s)); break;
  }
}

// The fallbacks 99, 99.0f and "fallback" match no value in the case list, so a read that failed to
// find the key cannot pass for a stored value.
void ExpectStored(const PrefsStore& store, const ValueCase& c) {
  SCOPED_TRACE("key \"" + c.key + "\"");
  EXPECT_TRUE(store.HasKey(c.key));
  switch (c.kind) {
    case PrefKind::Int: EXPECT_EQ(store.GetInt(c.key, 99), c.i); break;
    // The comparison is exact on purpose. A float widened to a double and narrowed again is
    // unchanged, even for 0.1f or the smallest denormal, so no tolerance is needed.
    case PrefKind::Float: EXPECT_EQ(store.GetFloat(c.key, 99.0f), c.f); break;
    case PrefKind::Text: EXPECT_EQ(store.GetString(c.key, "fallback"), c.s); break;
  }
}

TEST_F(PrefsTest, EveryKindRoundTripsInSessionAndAfterReopen) {
  LogCapture log;
  {
    PrefsStore store;
    ASSERT_TRUE(store.Open(dir_));
    for (const auto& c : ValueCases()) Write(store, c);
    for (const auto& c : ValueCases()) ExpectStored(store, c);
  }
  PrefsStore store;
  ASSERT_TRUE(store.Open(dir_));
  // The first store is gone by now, so these values can only come from the file.
  for (const auto& c : ValueCases()) ExpectStored(store, c);

  // Nothing the SQL-looking keys or values carried was run: the table and all its keys are there.
  std::vector<PrefEntry> all = store.All();
  EXPECT_EQ(all.size(), ValueCases().size());
  EXPECT_EQ(log.Entries().size(), 0u);
}

// Another connection (the next run of the game, a crash reporter) sees each write the moment the call
// returns: it is committed, in the write-ahead log, not waiting in an open transaction.
// Reads are answered from memory once asked; every kind of write, a close and a reopen are seen by
// the next read, and the file holds what the reads said.
TEST_F(PrefsTest, ReadsFromMemoryFollowEveryWrite) {
  PrefsStore store;
  ASSERT_TRUE(store.Open(dir_));
  EXPECT_EQ(store.GetInt("Coins", 7), 7);  // absent, and remembered as absent
  EXPECT_TRUE(store.SetInt("Coins", 3));
  EXPECT_EQ(store.GetInt("Coins", 7), 3);
  EXPECT_TRUE(store.SetFloat("Coins", 2.5f));  // another kind replaces it
  // The key now holds a float, so the integer read must give the fallback 7 and not the 3
  // remembered from before.
  EXPECT_EQ(store.GetInt("Coins", 7), 7);
  EXPECT_EQ(store.GetFloat("Coins"), 2.5f);
  EXPECT_TRUE(store.SetString("Name", "Gull"));
  EXPECT_EQ(store.GetString("Name"), "Gull");
  EXPECT_TRUE(store.DeleteKey("Coins"));
  EXPECT_EQ(store.GetFloat("Coins", -1), -1);
  EXPECT_TRUE(store.SetInt("Level", 4));
  EXPECT_EQ(store.GetInt("Level"), 4);
  EXPECT_TRUE(store.DeleteAll());
  EXPECT_EQ(store.GetInt("Level", -1), -1);
  EXPECT_EQ(store.GetString("Name", "none"), "none");
  EXPECT_TRUE(store.SetInt("Level", 5));
  EXPECT_EQ(store.GetInt("Level"), 5);
  store.Close();
  EXPECT_EQ(store.GetInt("Level", -1), -1);  // closed: nothing is answered from before
  {                                          // what SQLite itself finds in the file
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(File().c_str(), &db), SQLITE_OK);
    // Changes the row from 5 to 9 behind the closed store's back. If the reopened store still
    // answered from old memory, it would say 5.
    ASSERT_EQ(sqlite3_exec(db, "UPDATE prefs SET value = 9 WHERE key = 'Level'", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  ASSERT_TRUE(store.Open(dir_));
  EXPECT_EQ(store.GetInt("Level"), 9);  // a reopen reads the file again
  // DeleteAll removed "Name", and "Coins" had gone before that, so "Level" is the only row left.
  EXPECT_EQ(store.All().size(), 1u);
}

TEST_F(PrefsTest, EachWriteIsCommittedInTheWriteAheadLogBeforeItReturns) {
  PrefsStore store;
  ASSERT_TRUE(store.Open(dir_));
  sqlite3* other = nullptr;
  // A read-only connection does not create a missing file, so it must be opened after the store
  // has made it.
  ASSERT_EQ(sqlite3_open_v2(File().c_str(), &other, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  auto read = [&](const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    std::string out;
    EXPECT_EQ(sqlite3_prepare_v2(other, sql, -1, &stmt, nullptr), SQLITE_OK) << sqlite3_errmsg(other);
    // SQLite converts an integer column to text here, which is why the coin counts are compared
    // with std::to_string.
    if (sqlite3_step(stmt) == SQLITE_ROW) out = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    // Finalizing ends the read. A statement left unfinished would hold on to its snapshot, and
    // later reads could miss newer commits.
    sqlite3_finalize(stmt);
    return out;
  };
  EXPECT_EQ(read("PRAGMA journal_mode"), "wal");
  // Autocommit shows that this connection has no transaction open, so each SELECT starts from the
  // latest commit.
  EXPECT_EQ(sqlite3_get_autocommit(other), 1);
  // The three values differ, so reading a value from an earlier turn would fail.
  for (int32_t coins : {10, 20, 35}) {
    ASSERT_TRUE(store.SetInt("CoinsCount", coins));
    EXPECT_EQ(read("SELECT value FROM prefs WHERE key = 'CoinsCount'"), std::to_string(coins));
  }
  ASSERT_TRUE(store.SetString("Nick", "Captain"));
  EXPECT_EQ(read("SELECT value FROM prefs WHERE key = 'Nick'"), "Captain");
  // Must be checked while connections are open, since SQLite normally empties the log into the
  // main file and deletes it when the last one closes.
  EXPECT_GT(fs::file_size(dir_ / "prefs.sqlite-wal"), 0u) << "the commits sit in the log until a checkpoint";
  sqlite3_close(other);
}

// A default string_view has no data pointer; it must still be stored as empty text, not as nothing.
TEST_F(PrefsTest, DefaultViewsAreEmptyText) {
  PrefsStore store;
  ASSERT_TRUE(store.Open(dir_));
  EXPECT_TRUE(store.SetString("Name", std::string_view{}));
  // The key has no data pointer either. It must be the same key as "", which the read below uses.
  EXPECT_TRUE(store.SetInt(std::string_view{}, 5));
  EXPECT_EQ(store.GetString("Name", "fallback"), "");
  EXPECT_EQ(store.GetInt("", 0), 5);
}

// Five writes leave four keys, since "a" is written twice. Byte order gives "B" (0x42), "a"
// (0x61), "b" (0x62), then "ä", whose UTF-8 form starts with 0xC3. An order that ignored case
// would put "a" first, and one that compared signed bytes would put "ä" first.
TEST_F(PrefsTest, AllListsEveryKeyWithItsKindInByteOrder) {
  PrefsStore store;
  ASSERT_TRUE(store.Open(dir_));
  store.SetString("b", "x");
  store.SetInt("B", 3);
  store.SetFloat("a", 1.5f);
  store.SetInt("\u00e4", -1);
  store.SetInt("a", 2);  // rewriting a key with another kind replaces it

  std::vector<PrefEntry> all = store.All();
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[0].key, "B");
  EXPECT_EQ(all[0].kind, PrefKind::Int);
  EXPECT_EQ(all[0].intValue, 3);
  EXPECT_EQ(all[1].key, "a");
  EXPECT_EQ(all[1].kind, PrefKind::Int);
  EXPECT_EQ(all[1].intValue, 2);
  EXPECT_EQ(all[2].key, "b");
  EXPECT_EQ(all[2].kind, PrefKind::Text);
  EXPECT_EQ(all[2].textValue, "x");
  EXPECT_EQ(all[3].key, "\u00e4");
  EXPECT_EQ(all[3].intValue, -1);
}

// Each value is chosen so that a silent conversion would show: 3 fits a float, 2.0 is a whole
// number and the text "7" looks like an integer. The reads must still give their fallbacks and not
// convert.
TEST_F(PrefsTest, TypedReadOfAnotherKindGivesTheFallback) {
  PrefsStore store;
  ASSERT_TRUE(store.Open(dir_));
  store.SetInt("I", 3);
  store.SetFloat("F", 2.0f);
  store.SetString("T", "7");

  struct Case {
    const char* key;
    PrefKind read;
  };
  // Six pairs read a present key as each of its two wrong kinds. The last three read an absent key
  // as each kind, which must look the same to the caller.
  for (Case c : {Case{"I", PrefKind::Float}, Case{"I", PrefKind::Text}, Case{"F", PrefKind::Int}, Case{"F", PrefKind::Text},
                 Case{"T", PrefKind::Int}, Case{"T", PrefKind::Float}, Case{"Missing", PrefKind::Int},
                 Case{"Missing", PrefKind::Float}, Case{"Missing", PrefKind::Text}}) {
    SCOPED_TRACE(fmt::format("{} read as {}", c.key, engine::PrefKindName(c.read)));
    switch (c.read) {
      case PrefKind::Int: EXPECT_EQ(store.GetInt(c.key, -5), -5); break;
      case PrefKind::Float: EXPECT_EQ(store.GetFloat(c.key, -5.5f), -5.5f); break;
      case PrefKind::Text: EXPECT_EQ(store.GetString(c.key, "fb"), "fb"); break;
    }
  }
  EXPECT_TRUE(store.HasKey("F"));
  EXPECT_FALSE(store.HasKey("Missing"));

  // A later write of another kind takes the key over.
  store.SetFloat("I", 0.5f);
  // The key has one value at a time, so the integer 3 is gone and does not sit beside the float.
  EXPECT_EQ(store.GetInt("I", -1), -1);
  EXPECT_EQ(store.GetFloat("I", -1.0f), 0.5f);
}

TEST_F(PrefsTest, DeletesAreStoredToo) {
  {
    PrefsStore store;
    ASSERT_TRUE(store.Open(dir_));
    store.SetInt("Keep", 1);
    store.SetInt("Drop", 2);
    EXPECT_TRUE(store.DeleteKey("Drop"));
    // Deleting a key that is absent counts as success, because the result the caller wanted
    // already holds.
    EXPECT_TRUE(store.DeleteKey("NeverThere"));
  }
  PrefsStore store;
  ASSERT_TRUE(store.Open(dir_));
  EXPECT_FALSE(store.HasKey("Drop"));
  EXPECT_EQ(store.GetInt("Keep", 0), 1);
  store.DeleteAll();
  // Closing first makes the check below read the file and not what this session remembers.
  store.Close();
  ASSERT_TRUE(store.Open(dir_));
  EXPECT_TRUE(store.All().empty());
}

TEST_F(PrefsTest, NaNIsRefusedAndTheStoredValueKept) {
  PrefsStore store;
  ASSERT_TRUE(store.Open(dir_));
  store.SetFloat("Speed", 1.25f);
  // Capture starts after the valid write, so the single warning counted below can only come from
  // the NaN.
  LogCapture log;
  // SQLite turns a bound NaN into NULL, so it could not come back as a float. The refusal leaves
  // 1.25 in place and does not clear the key.
  EXPECT_FALSE(store.SetFloat("Speed", std::nanf("")));
  EXPECT_EQ(store.GetFloat("Speed", 0.0f), 1.25f);
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);
  EXPECT_TRUE(log.Contains("Speed"));
}

TEST_F(PrefsTest, WithoutAnOpenStoreReadsFallBackAndEachWriteWarns) {
  // Holds only because TearDown closes the facade after each test.
  ASSERT_FALSE(Prefs::IsOpen());
  LogCapture log;
  EXPECT_EQ(Prefs::GetInt("CoinsCount", 12), 12);
  EXPECT_EQ(Prefs::GetFloat("Volume", 0.5f), 0.5f);
  EXPECT_EQ(Prefs::GetString("Name", "Sailor"), "Sailor");
  EXPECT_FALSE(Prefs::HasKey("CoinsCount"));
  EXPECT_TRUE(Prefs::All().empty());
  EXPECT_EQ(log.Entries().size(), 0u);  // reading early is fine

  Prefs::SetInt("CoinsCount", 5);
  Prefs::SetString("Name", "x");
  // One warning for each of the two writes, while the reads above logged nothing.
  EXPECT_EQ(log.Count(LogLevel::Warning), 2);
  EXPECT_TRUE(log.Contains("CoinsCount"));
  // A write with no store open is dropped, not held for later, so the fallback 12 comes back.
  EXPECT_EQ(Prefs::GetInt("CoinsCount", 12), 12);
}

TEST_F(PrefsTest, FacadeReopensOnAnotherFolder) {
  ASSERT_TRUE(Prefs::Open(dir_ / "a"));
  Prefs::SetInt("CurrentLevel", 4);
  // Opens the second folder without closing the first. The 4 written to "a" must already be
  // stored, and nothing remembered from "a" may answer for "b".
  ASSERT_TRUE(Prefs::Open(dir_ / "b"));
  EXPECT_FALSE(Prefs::HasKey("CurrentLevel"));
  Prefs::SetInt("CurrentLevel", 9);
  ASSERT_TRUE(Prefs::Open(dir_ / "a"));
  // Expects 4 and not 9, which shows that the two folders kept separate values under the same key.
  EXPECT_EQ(Prefs::GetInt("CurrentLevel"), 4);
  EXPECT_TRUE(Prefs::IsPersistent());
}

// ---- files that are not a readable store -------------------------------------------------------

std::string RealStoreBytes(const fs::path& scratchDir) {
  fs::create_directories(scratchDir);
  {
    PrefsStore store;
    EXPECT_TRUE(store.Open(scratchDir));
    // 300 values of 100 characters make at least 30,000 bytes of text. The file therefore spans
    // many pages, and cutting its end removes real content.
    for (int i = 0; i < 300; ++i) store.SetString(fmt::format("Key{:03}", i), std::string(100, 'a' + i % 26));
  }  // closing checkpoints everything into the main file
  // Read only after the store has gone out of scope. Before that, recent values could still sit in
  // the write-ahead log and be absent from these bytes.
  return ReadBytes(scratchDir / PrefsStore::kFileName);
}

// One kind of unusable file. `make` builds it in a work folder apart from the data folder, so its
// own files are not mistaken for ones the store moved aside, and returns the bytes to plant.
struct BadFileCase {
  const char* name;
  const char* reason;  // part of the logged reason
  std::function<std::string(const fs::path& dir)> make;
};

TEST_F(PrefsTest, UnreadableFileIsMovedAsideAndTheStoreStartsEmpty) {
  const BadFileCase cases[] = {
      {"garbage bytes", "not a database",
       [](const fs::path&) {
         std::string s(6000, '\0');
         // A fixed formula gives the same bytes on each run: 13 at index 0, then (7919 + 13) % 251
         // = 151 at index 1. The first byte is not the "S" that an SQLite header starts with.
         for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<char>((i * 7919 + 13) % 251);
         return s;
       }},
      {"SQLite header then garbage", "not a database",
       [](const fs::path&) { return std::string("SQLite format 3\0", 16) + std::string(3000, '\x5a'); }},
      {"real store cut in half", "malformed",
       [](const fs::path& d) {
         std::string s = RealStoreBytes(d / "scratch");
         // The header survives, so the file still looks like SQLite, but half of the pages it
         // counts on are gone.
         return s.substr(0, s.size() / 2);
       }},
      {"real store missing its last bytes", "integrity check",
       [](const fs::path& d) {
         std::string s = RealStoreBytes(d / "scratch");
         // Only the tail goes. The expected reason is the integrity check, so this case covers
         // damage that is not reported as a malformed file.
         return s.substr(0, s.size() - 1000);
       }},
      {"database of another program", "no prefs table",
       [](const fs::path& d) {
         // A sound SQLite file, so the store can reject it only by looking at which tables it has.
         RawExec(d / "other.db", "CREATE TABLE scores (name TEXT, points INTEGER); INSERT INTO scores VALUES ('a', 1)");
         return ReadBytes(d / "other.db");
       }},
      {"prefs table of another shape", "columns (name, value)",
       [](const fs::path& d) {
         // The table has the right name but lacks the `key` and `kind` columns. The log must list
         // the columns that were found.
         RawExec(d / "shape.db", "CREATE TABLE prefs (name TEXT, value); INSERT INTO prefs VALUES ('CoinsCount', 3)");
         return ReadBytes(d / "shape.db");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path dataDir = dir_ / "data";
    // Both folders are emptied for each case, so exactly one file moved aside can be expected
    // below.
    fs::remove_all(dataDir);
    fs::create_directories(dataDir);
    fs::path scratch = dir_ / "work";
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    const std::string original = c.make(scratch);
    fs::path file = dataDir / PrefsStore::kFileName;
    WriteBytes(file, original);

    LogCapture log;
    PrefsStore store;
    // Open succeeds even though the old file was unusable, because a new one took its place and
    // writes will last.
    EXPECT_TRUE(store.Open(dataDir));
    EXPECT_TRUE(store.IsPersistent());
    EXPECT_TRUE(store.All().empty());

    // Looks for the prefix alone, not the full pattern, so a log or index moved aside as well
    // would also be counted. These cases start with a main file only, so one is expected.
    std::vector<fs::path> aside;
    for (const auto& e : fs::directory_iterator(dataDir))
      if (e.path().filename().string().starts_with("prefs.sqlite.corrupt-")) aside.push_back(e.path());
    ASSERT_EQ(aside.size(), 1u);
    // This pattern has no optional counter: the first file moved aside in a folder needs none.
    EXPECT_TRUE(std::regex_match(aside[0].filename().string(), std::regex(R"(prefs\.sqlite\.corrupt-\d{8}-\d{6})"))) << aside[0];
    EXPECT_EQ(ReadBytes(aside[0]), original) << "the damaged file must be kept as it was";

    // Must stop the case on failure, since the next line takes the last entry and there may be
    // none.
    ASSERT_EQ(log.Count(LogLevel::Error), 1);
    const std::string& text = log.Entries().back().text;
    EXPECT_NE(text.find(file.string()), std::string::npos) << text;
    EXPECT_NE(text.find(aside[0].string()), std::string::npos) << text;
    EXPECT_NE(text.find(c.reason), std::string::npos) << text;

    // The fresh file is a good store from now on.
    store.SetInt("CoinsCount", 8);
    store.Close();
    // Dropping the expected error lets the second open be checked for complete silence.
    log.Clear();
    ASSERT_TRUE(store.Open(dataDir));
    EXPECT_EQ(store.GetInt("CoinsCount"), 8);
    EXPECT_EQ(log.Entries().size(), 0u);
  }
}

// The write-ahead log may hold the latest values, so it must not be dropped with a damaged file
// nor replayed into the new one.
TEST_F(PrefsTest, LogOfTheDamagedFileGoesAsideWithIt) {
  // The empty main file matters as a separate case. Alone it counts as a new store, as
  // EmptyFileIsTakenAsANewStore shows, but with a log beside it values may have been lost, so it
  // is treated as damaged.
  for (const char* main : {"definitely not sqlite, but long enough to be read as a header.........", ""}) {
    SCOPED_TRACE(fmt::format("main file \"{}\"", main));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    WriteBytes(File(), main);
    WriteBytes(dir_ / "prefs.sqlite-wal", "the old log");
    WriteBytes(dir_ / "prefs.sqlite-shm", "old index");
    LogCapture log;
    PrefsStore store;
    ASSERT_TRUE(store.Open(dir_));
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    ASSERT_EQ(CorruptFiles().size(), 1u);
    fs::path aside = dir_ / CorruptFiles()[0];
    EXPECT_EQ(ReadBytes(aside), main);
    // The log takes the main file's new name plus "-wal", which is where SQLite would look for it
    // if the saved copy were opened.
    EXPECT_EQ(ReadBytes(aside.string() + "-wal"), "the old log");
    EXPECT_TRUE(store.SetInt("A", 1));
    store.Close();
    EXPECT_TRUE(store.Open(dir_));
    EXPECT_EQ(store.GetInt("A"), 1);
    // Only the key written here exists, so nothing from the old log reached the new file.
    EXPECT_EQ(store.All().size(), 1u);
  }
}

TEST_F(PrefsTest, TwoDamagedFilesInOneSecondBothKept) {
  LogCapture log;
  for (const char* bytes : {"first damaged file .............................................................",
                            "second damaged file ............................................................"}) {
    PrefsStore store;
    // On the second turn this overwrites the good file that the first turn's store created. That
    // store is already out of scope.
    WriteBytes(File(), bytes);
    ASSERT_TRUE(store.Open(dir_));
  }
  // Both are kept, also when the two names fall in the same second.
  EXPECT_EQ(CorruptFiles().size(), 2u);
  // Each damaged file is reported by an error of its own, even when both are moved within one
  // second.
  EXPECT_EQ(log.Count(LogLevel::Error), 2);
}

TEST_F(PrefsTest, EmptyFileIsTakenAsANewStore) {
  // A zero-length file is what SQLite itself leaves when a first write never happened.
  WriteBytes(File(), "");
  LogCapture log;
  PrefsStore store;
  ASSERT_TRUE(store.Open(dir_));
  EXPECT_EQ(log.Entries().size(), 0u);
  EXPECT_TRUE(CorruptFiles().empty());
  store.SetString("Language", "en");
  store.Close();
  ASSERT_TRUE(store.Open(dir_));
  EXPECT_EQ(store.GetString("Language"), "en");
}

// ---- folders -----------------------------------------------------------------------------------

TEST_F(PrefsTest, MissingDataFolderIsCreated) {
  fs::path nested = dir_ / "share" / "harbor-run";
  LogCapture log;
  PrefsStore store;
  ASSERT_TRUE(store.Open(nested));
  EXPECT_TRUE(fs::exists(nested / PrefsStore::kFileName));
  EXPECT_EQ(log.Entries().size(), 0u);
}

TEST_F(PrefsTest, UncreatableDataFolderFallsBackToMemory) {
  // A regular file used as a parent folder makes creation fail for root as well, which permission
  // bits would not.
  WriteBytes(dir_ / "a-file", "x");
  fs::path impossible = dir_ / "a-file" / "harbor-run";
  LogCapture log;
  // False means that nothing will be saved, not that the store is unusable: it is open and answers
  // from memory.
  EXPECT_FALSE(Prefs::Open(impossible));
  EXPECT_TRUE(Prefs::IsOpen());
  EXPECT_FALSE(Prefs::IsPersistent());
  ASSERT_EQ(log.Count(LogLevel::Error), 1);
  EXPECT_TRUE(log.Contains(impossible.string()));
  EXPECT_TRUE(log.Contains("in memory"));

  Prefs::SetInt("CoinsCount", 30);
  EXPECT_EQ(Prefs::GetInt("CoinsCount"), 30);
  // Contrast with a facade that was never opened, where each write warns. Here the one error at
  // opening is enough.
  EXPECT_EQ(log.Count(LogLevel::Warning), 0);
}

// Root ignores permission bits, so this one only runs for a normal user.
TEST_F(PrefsTest, ReadOnlyFolderKeepsStoredValuesInMemory) {
  if (geteuid() == 0) GTEST_SKIP() << "permission bits do not apply to root";
  {
    PrefsStore store;
    ASSERT_TRUE(store.Open(dir_));
    store.SetInt("CoinsCount", 70);
  }
  const std::string before = ReadBytes(File());
  // Without write permission on the folder SQLite cannot create its log and index files. Read and
  // execute stay, so the stored values can still be loaded.
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
  fs::permissions(File(), fs::perms::owner_read);
  LogCapture log;
  PrefsStore store;
  EXPECT_FALSE(store.Open(dir_));
  EXPECT_FALSE(store.IsPersistent());
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
  EXPECT_EQ(store.GetInt("CoinsCount"), 70);
  store.SetInt("CoinsCount", 71);
  EXPECT_EQ(store.GetInt("CoinsCount"), 71);
  store.Close();
  fs::permissions(dir_, fs::perms::owner_all);
  // The 71 lived in memory only, so the file must still match the bytes taken before.
  EXPECT_EQ(ReadBytes(File()), before);
  EXPECT_TRUE(CorruptFiles().empty());
}

TEST_F(PrefsTest, StoreLockedByAnotherWriterStillPlaysFromMemory) {
  {
    PrefsStore store;
    ASSERT_TRUE(store.Open(dir_));
    store.SetInt("ShipLevel", 3);
  }
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(File().c_str(), &other), SQLITE_OK);
  // BEGIN IMMEDIATE takes the write lock at once, while a plain BEGIN would wait for the first
  // write. In write-ahead mode readers are not blocked, so the stored values can still be read.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

  LogCapture log;
  PrefsStore store;
  EXPECT_FALSE(store.Open(dir_));
  EXPECT_TRUE(store.IsOpen());
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
  EXPECT_TRUE(log.Contains(File().string()));
  EXPECT_EQ(store.GetInt("ShipLevel"), 3) << "what the file held is kept for the session";
  EXPECT_TRUE(CorruptFiles().empty()) << "a busy file is not a damaged one";
  store.Close();

  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  // The same object can be opened again after a session in memory, and is persistent now that the
  // lock is gone.
  EXPECT_TRUE(store.Open(dir_));
  EXPECT_EQ(store.GetInt("ShipLevel"), 3);
}

// ---- a held lock or a full disk while the game runs ---------------------------------------------

// Another process that takes the file's write lock and holds it until Release.
class LockHolder {
 public:
  // A separate connection in the same process is enough, since SQLite locks connections against
  // each other just as it does processes.
  explicit LockHolder(const fs::path& file) {
    EXPECT_EQ(sqlite3_open(file.c_str(), &db_), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  }
  ~LockHolder() { Release(); }
  void Exec(const char* sql) { EXPECT_EQ(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db_); }
  // Pass "COMMIT" to keep what Exec changed; the default throws it away. Clearing db_ makes a
  // second call do nothing, which the destructor relies on after an early release.
  void Release(const char* end = "ROLLBACK") {
    if (!db_) return;
    sqlite3_exec(db_, end, nullptr, nullptr, nullptr);
    sqlite3_close(db_);
    db_ = nullptr;
  }

 private:
  sqlite3* db_ = nullptr;
};

TEST_F(PrefsTest, WritesRefusedByAHeldLockAreKeptAndWrittenOnceItIsReleased) {
  PrefsStore store;
  ASSERT_TRUE(store.Open(dir_));
  ASSERT_TRUE(store.SetInt("CoinsCount", 10));
  {
    LockHolder other(File());
    LogCapture log;
    // False means not yet in the file. The value is still kept, and reads return it.
    EXPECT_FALSE(store.SetInt("CoinsCount", 25)) << "not committed while the lock is held";
    EXPECT_FALSE(store.SetString("Name", "Ahab"));
    EXPECT_FALSE(store.DeleteKey("Name"));
    EXPECT_FALSE(store.SetInt("CoinsCount", 30));
    // One error for each key that waits, naming it; the game reads what it wrote meanwhile.
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
    EXPECT_TRUE(log.Contains("\"CoinsCount\""));
    EXPECT_TRUE(log.Contains("\"Name\""));
    EXPECT_EQ(store.GetInt("CoinsCount"), 30);
    // The waiting delete came after the waiting write of "Ahab", so the key must read as absent
    // although neither has reached the file.
    EXPECT_FALSE(store.HasKey("Name"));
    ASSERT_EQ(store.All().size(), 1u);
    EXPECT_EQ(store.All()[0].intValue, 30);
    // Counts keys, not calls: four refused calls touched "CoinsCount" and "Name".
    EXPECT_EQ(store.UnsavedCount(), 2u);
    // A retry under the same lock fails and must leave the waiting writes in place, or the commit
    // further down would have nothing to carry.
    EXPECT_FALSE(store.RetryUnsaved());
  }
  // Free again: the next write takes the waiting ones with it, in the order they were made.
  EXPECT_TRUE(store.SetInt("ShipLevel", 2));
  EXPECT_EQ(store.UnsavedCount(), 0u);
  store.Close();
  ASSERT_TRUE(store.Open(dir_));
  EXPECT_EQ(store.GetInt("CoinsCount"), 30);
  EXPECT_EQ(store.GetInt("ShipLevel"), 2);
  EXPECT_FALSE(store.HasKey("Name"));
}

TEST_F(PrefsTest, WhatALockStillHoldsAtCloseIsLoggedAsLostKeyByKey) {
  PrefsStore store;
  ASSERT_TRUE(store.Open(dir_));
  ASSERT_TRUE(store.SetInt("CoinsCount", 10));
  LockHolder other(File());
  store.SetInt("CoinsCount", 11);
  store.SetInt("LEVEL_FUEL", 3);
  // Capture starts after the refused writes, whose own errors would otherwise be counted with the
  // one from Close.
  LogCapture log;
  store.Close();
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
  EXPECT_TRUE(log.Contains("2 settings could not be written"));
  EXPECT_TRUE(log.Contains("\"CoinsCount\", \"LEVEL_FUEL\""));
  other.Release();
  ASSERT_TRUE(store.Open(dir_));
  // The file still has 10. The 11 was reported as lost and must not turn up in a later session.
  EXPECT_EQ(store.GetInt("CoinsCount"), 10);
}

TEST_F(PrefsTest, AFileLockedAtOpenIsTakenBackWithTheSessionsWritesOnly) {
  {
    PrefsStore store;
    ASSERT_TRUE(store.Open(dir_));
    store.SetInt("CoinsCount", 10);
  }
  LockHolder other(File());
  PrefsStore store;
  EXPECT_FALSE(store.Open(dir_));
  // True here, unlike a write refused by a lock in a store that opened normally: this store is
  // working in memory, so there is no commit to fail.
  EXPECT_TRUE(store.SetInt("CoinsCount", 40));
  EXPECT_FALSE(store.RetryUnsaved()) << "still locked";
  EXPECT_FALSE(store.IsPersistent());
  // The other process changes a key of its own and lets go.
  other.Exec("INSERT INTO prefs (key, kind, value) VALUES ('Other', 1, 9)");
  other.Release("COMMIT");
  // One call both goes back to the file and writes the waiting 40. Copying the whole in-memory set
  // over the file would have lost "Other".
  EXPECT_TRUE(store.RetryUnsaved());
  EXPECT_TRUE(store.IsPersistent());
  EXPECT_EQ(store.GetInt("Other"), 9) << "reads come from the file again";
  store.Close();
  ASSERT_TRUE(store.Open(dir_));
  EXPECT_EQ(store.GetInt("CoinsCount"), 40);
  EXPECT_EQ(store.GetInt("Other"), 9) << "only the keys this session wrote were written over";
}

TEST_F(PrefsTest, WritesRefusedByAFullDiskAreKeptAndWrittenOnceThereIsRoom) {
  PrefsStore store;
  ASSERT_TRUE(store.Open(dir_));
  ASSERT_TRUE(store.SetInt("CoinsCount", 10));
  // A file size limit stands in for a full disk: writes past it fail as they would on one.
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  // The default action of SIGXFSZ ends the process. Ignored, it lets the oversized write return an
  // error that SQLite can report.
  auto previous = signal(SIGXFSZ, SIG_IGN);
  std::error_code ec;
  rlimit full = before;
  // Leaves the larger file 4096 bytes of room, far less than the 256 * 1024 = 262,144 bytes
  // written below. Only the soft limit is lowered, so it can be raised again without privileges.
  full.rlim_cur = std::max(fs::file_size(File(), ec), fs::file_size(File().string() + "-wal", ec)) + 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
  LogCapture log;
  const std::string big(256 * 1024, 'x');
  // The results are kept and checked later. The limit applies to the whole process, and an
  // assertion that returned here would leave it in force for the tests that follow.
  bool refused = !store.SetString("Journal", big);
  // Small enough that it might fit, but it must not overtake the refused write, or the file would
  // hold a later change without the earlier one.
  bool refusedToo = !store.SetInt("CoinsCount", 11);
  setrlimit(RLIMIT_FSIZE, &before);
  signal(SIGXFSZ, previous);
  ASSERT_TRUE(refused) << "the limit did not stop the write";
  EXPECT_TRUE(refusedToo) << "a write after a refused one waits behind it";
  EXPECT_TRUE(log.Contains("\"Journal\""));
  EXPECT_EQ(store.GetString("Journal"), big);
  EXPECT_EQ(store.GetInt("CoinsCount"), 11);

  // With room again, this ordinary write also commits the two that waited, as the reopened store
  // shows.
  EXPECT_TRUE(store.SetInt("ShipLevel", 1));
  store.Close();
  ASSERT_TRUE(store.Open(dir_));
  EXPECT_EQ(store.GetString("Journal"), big);
  EXPECT_EQ(store.GetInt("CoinsCount"), 11);
  EXPECT_EQ(store.GetInt("ShipLevel"), 1);
}

TEST_F(PrefsTest, AStoredDoubleBeyondAFloatReadsAsNoFloat) {
  {
    PrefsStore store;
    ASSERT_TRUE(store.Open(dir_));
    store.SetFloat("Volume", 0.5f);
  }
  // Kind 2 is what GetFloat reads as a float. 1e300 is a valid double but far above the largest
  // float, about 3.4e38, so it has no finite float form.
  RawExec(File(), "INSERT INTO prefs (key, kind, value) VALUES ('Huge', 2, 1e300)");
  PrefsStore store;
  ASSERT_TRUE(store.Open(dir_));
  EXPECT_EQ(store.GetFloat("Huge", -1.f), -1.f);
  auto all = store.All();
  // All leaves the row out too, so a listing agrees with the typed read.
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].key, "Volume");
}

// ---- one player action, one commit -------------------------------------------------------------

// What another connection (the next run of the game) finds in the file for `key`, or "" when absent.
std::string FileValue(const fs::path& file, const std::string& key) {
  sqlite3* db = nullptr;
  std::string out;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &stmt, nullptr);
    // SQLITE_STATIC makes no copy of the text. That works because `key` outlives the statement.
    sqlite3_bind_text(stmt, 1, key.c_str(), -1, SQLITE_STATIC);
    if (sqlite3_step(stmt) == SQLITE_ROW) out = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    sqlite3_finalize(stmt);
  }
  // Called even when opening failed, since SQLite usually hands back a handle then too, and
  // closing a null one does nothing.
  sqlite3_close(db);
  return out;
}

TEST_F(PrefsTest, ATransactionsWritesReachTheFileTogetherWhenItsOutermostScopeEnds) {
  PrefsStore store;
  ASSERT_TRUE(store.Open(dir_));
  ASSERT_TRUE(store.SetInt("CoinsCount", 1000));
  ASSERT_TRUE(store.SetString("Gone", "x"));
  const uint64_t before = store.Revision();
  {
    engine::PrefsTransaction purchase(store);
    EXPECT_TRUE(store.SetInt("CoinsCount", 200));
    {
      engine::PrefsTransaction inner(store);  // a nested action: commits with the outer one
      EXPECT_TRUE(store.SetInt("ShipLevel", 1));
      EXPECT_TRUE(store.DeleteKey("Gone"));
    }
    EXPECT_TRUE(store.SetInt("CurrentLevel", 1));
    // The scope reads its own writes; the file and the revision have none of them yet.
    EXPECT_EQ(store.GetInt("CoinsCount"), 200);
    EXPECT_EQ(store.GetInt("ShipLevel"), 1);
    EXPECT_FALSE(store.HasKey("Gone"));
    // Counts what the scope would leave behind: "CoinsCount", "ShipLevel" and "CurrentLevel".
    // "Gone" is already deleted from its point of view.
    EXPECT_EQ(store.All().size(), 3u);
    EXPECT_EQ(FileValue(File(), "CoinsCount"), "1000");
    EXPECT_EQ(FileValue(File(), "ShipLevel"), "");
    EXPECT_EQ(FileValue(File(), "Gone"), "x");
    EXPECT_EQ(store.Revision(), before) << "the browser must not copy a store with half an action in it";
  }
  EXPECT_EQ(store.Revision(), before + 1) << "one action, one revision";
  EXPECT_EQ(FileValue(File(), "CoinsCount"), "200");
  EXPECT_EQ(FileValue(File(), "ShipLevel"), "1");
  EXPECT_EQ(FileValue(File(), "CurrentLevel"), "1");
  EXPECT_EQ(FileValue(File(), "Gone"), "");
  // An empty scope commits nothing.
  { engine::PrefsTransaction nothing(store); }
  EXPECT_EQ(store.Revision(), before + 1);
}

TEST_F(PrefsTest, ATransactionRefusedByAHeldLockWaitsWholeAndIsWrittenWhole) {
  PrefsStore store;
  ASSERT_TRUE(store.Open(dir_));
  ASSERT_TRUE(store.SetInt("CoinsCount", 1000));
  {
    LockHolder other(File());
    LogCapture log;
    {
      engine::PrefsTransaction purchase(store);
      store.SetInt("CoinsCount", 880);
      store.SetInt("LEVEL_CARGO", 1);
    }
    // One error for the whole action, naming both keys, where two separate writes would each have
    // logged their own.
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains("\"CoinsCount\", \"LEVEL_CARGO\""));
    EXPECT_EQ(store.UnsavedCount(), 2u);
    EXPECT_EQ(store.GetInt("LEVEL_CARGO"), 1);
  }
  // The holder has rolled back and gone, yet the file is unchanged: the waiting action needs
  // another commit or a retry to carry it.
  EXPECT_EQ(FileValue(File(), "CoinsCount"), "1000");
  EXPECT_EQ(FileValue(File(), "LEVEL_CARGO"), "");
  {
    engine::PrefsTransaction next(store);  // the next action's commit takes the waiting one along
    store.SetInt("LEVEL_FUEL", 1);
  }
  EXPECT_EQ(store.UnsavedCount(), 0u);
  EXPECT_EQ(FileValue(File(), "CoinsCount"), "880");
  EXPECT_EQ(FileValue(File(), "LEVEL_CARGO"), "1");
  EXPECT_EQ(FileValue(File(), "LEVEL_FUEL"), "1");
}

TEST_F(PrefsTest, AStoreClosedInsideATransactionCommitsItsWrites) {
  {
    PrefsStore store;
    ASSERT_TRUE(store.Open(dir_));
    // Declared after the store, so it is destroyed first. Its scope therefore ends on a store that
    // still exists but is already closed, and that must do no harm.
    engine::PrefsTransaction open(store);
    store.SetInt("CoinsCount", 5);
    // Close does not wait for the scope to end: it commits the open batch and leaves batch mode.
    store.Close();
    EXPECT_FALSE(store.InBatch());
  }
  EXPECT_EQ(FileValue(File(), "CoinsCount"), "5");
  PrefsStore memory;
  ASSERT_TRUE(memory.OpenInMemory());
  {
    engine::PrefsTransaction t(memory);
    memory.SetInt("A", 1);
    // Writes within a batch keep their order, so this removes "A" but not "B", which comes after
    // it.
    memory.DeleteAll();
    memory.SetInt("B", 2);
  }
  EXPECT_FALSE(memory.HasKey("A"));
  EXPECT_EQ(memory.GetInt("B"), 2);
}

// ---- a kill between two writes -----------------------------------------------------------------

// The child writes three keys per step and tells the parent each step it has finished, after the
// calls returned. Whatever it reported must be in the file after a SIGKILL at any moment.
[[noreturn]] void WriterChild(const fs::path& dir, int reportFd) {
  PrefsStore store;
  // _exit skips the exit handlers and buffered output that the child inherited from the test
  // program. The codes 3, 4 and 5 tell which step failed, and the parent prints them.
  if (!store.Open(dir)) _exit(3);
  for (int32_t i = 1;; ++i) {
    // The calls run left to right and each commits by itself. At step 7 the counter becomes 7,
    // then the progress 3.5, then "Step_7" appears, so a kill can leave the counter one step ahead
    // of the rest.
    if (!store.SetInt("Counter", i) || !store.SetFloat("Progress", static_cast<float>(i) * 0.5f) ||
        !store.SetString(fmt::format("Step_{}", i), std::to_string(i)))
      _exit(4);
    // Sent only after all three calls returned true. A write this small reaches a pipe whole, so a
    // kill cannot leave half a report.
    if (write(reportFd, &i, sizeof i) != sizeof i) _exit(5);
  }
}

// Reads whole reports from the pipe; false on timeout or end of stream.
bool ReadReports(int fd, std::string& buffer, int32_t& last, int& count, int timeoutMs) {
  pollfd p{fd, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) <= 0) return false;
  char chunk[4096];
  ssize_t n = read(fd, chunk, sizeof chunk);
  // Zero means that every write end is closed and the pipe is empty.
  if (n <= 0) return false;
  buffer.append(chunk, static_cast<size_t>(n));
  // Bytes that do not fill a report stay in `buffer` for the next call: 10 bytes give two reports
  // and leave 2. `last` ends as the newest report and `count` as the total so far.
  while (buffer.size() >= sizeof(int32_t)) {
    std::memcpy(&last, buffer.data(), sizeof last);
    buffer.erase(0, sizeof last);
    ++count;
  }
  return true;
}

TEST_F(PrefsTest, KilledWriterLosesNothingItReportedCommitted) {
  struct Kill {
    int afterReports;
    int extraDelayUs;
  };
  // The kills fall from the first step to thousands of steps in, and the delays let the writer run
  // on past its last counted report. The report counts must differ, as they name the data folders.
  for (Kill k : {Kill{1, 0}, Kill{20, 300}, Kill{350, 0}, Kill{1200, 1700}, Kill{3000, 0}}) {
    SCOPED_TRACE(fmt::format("kill after {} reports + {} us", k.afterReports, k.extraDelayUs));
    fs::path dataDir = dir_ / fmt::format("run{}", k.afterReports);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // No store is open in this process at this point, since the previous turn's has gone out of
    // scope. SQLite connections must not be carried across a fork.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      // Never returns, so the child cannot run on into the parent's half of the test.
      WriterChild(dataDir, fds[1]);
    }
    // While the parent held its own copy of the write end, the pipe would never report its end,
    // and the draining loop below would stop only on its timeout.
    close(fds[1]);

    std::string buffer;
    int32_t last = 0;
    int count = 0;
    bool alive = true;
    while (alive && count < k.afterReports) alive = ReadReports(fds[0], buffer, last, count, 10000);
    if (k.extraDelayUs) usleep(static_cast<useconds_t>(k.extraDelayUs));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    // Reports still in the pipe also count as promised, so they must raise `last` before the file
    // is checked.
    while (ReadReports(fds[0], buffer, last, count, 1000)) {
    }  // reports written before the kill
    close(fds[0]);
    // Tells a killed writer from one that stopped on an error. Without this a failed write could
    // pass as a short but valid run.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the writer stopped by itself, exit code " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    ASSERT_GE(count, k.afterReports);

    LogCapture log;
    PrefsStore store;
    ASSERT_TRUE(store.Open(dataDir));
    // A log left behind by a killed writer is normal for SQLite to recover, so it must not be
    // reported or moved aside as damage. The text after << is evaluated only on failure, when
    // there is an entry to show.
    EXPECT_EQ(log.Entries().size(), 0u) << log.Entries().front().text;
    EXPECT_TRUE(fs::exists(dataDir / PrefsStore::kFileName));
    int32_t counter = store.GetInt("Counter", -1);
    // After a last report of 20, the counter may be 20, or 21 if the kill came between that commit
    // and its report.
    EXPECT_GE(counter, last);
    EXPECT_LE(counter, last + 1) << "at most the step in flight may be there beyond the last report";
    EXPECT_GE(store.GetFloat("Progress", -1.0f), static_cast<float>(last) * 0.5f);
    int missing = 0;
    int32_t firstMissing = 0;
    for (int32_t i = 1; i <= last; ++i) {
      // Counts each missing step but remembers only the first, because the increment runs only
      // when a value is wrong.
      if (store.GetString(fmt::format("Step_{}", i)) != std::to_string(i) && missing++ == 0) firstMissing = i;
    }
    EXPECT_EQ(missing, 0) << "first missing step " << firstMissing << " of " << last;
    // With `last` at 20 there are 20 step keys plus "Counter" and "Progress", and perhaps
    // "Step_21" from a step that was committed but not reported: 23 at most.
    EXPECT_LE(store.All().size(), static_cast<size_t>(last) + 3);
  }
}

}  // namespace
