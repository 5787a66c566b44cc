// The stored settings on SQLite (see prefs.h and docs/engine.md).
// Sections: SQLite helpers and the value cells · opening (moving a damaged file aside, memory
// fallback) · reads and writes (held locks, full disks) · the game's store.
#include "engine/prefs/prefs.h"

#include "engine/core/log.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <ctime>
#include <fstream>
#include <limits>
#include <optional>

// Durability. Every write is its own transaction, committed before the call returns. In WAL mode a
// commit is a write() of the new pages into prefs.sqlite-wal; with synchronous=NORMAL the WAL is
// fsync'd only at checkpoints. That already loses nothing when the game crashes or the OS kills it
// (the usual way a phone game dies): the bytes sit in the kernel's page cache, which outlives the
// process. What NORMAL gives up is the last few commits on a power cut or kernel panic; even then
// the file stays consistent (WAL frames are checksummed), it just rolls back to an earlier commit.
// FULL adds an fsync per commit to close that window, and on phone flash an fsync costs
// milliseconds, on the main thread, for every coin picked up. bench/prefs_bench.cpp measures both
// (medians on a shared desktop box: 90-150 us a write with NORMAL, 0.45-4.7 ms with FULL, against
// a budget of 300 us); NORMAL is the default, FULL stays available as PrefsSync::Full.

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr const char* kCreateSql =
    "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL CHECK (kind IN (1, 2, 3)), "
    "value NOT NULL) WITHOUT ROWID";

constexpr const char* kAllSql = "SELECT key, kind, value FROM prefs ORDER BY key";

// In the order of PrefsStore::Statement.
constexpr const char* kStatementSql[] = {
    "SELECT kind, value FROM prefs WHERE key = ?1",
    // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one statement over two lines
    "INSERT INTO prefs (key, kind, value) VALUES (?1, ?2, ?3) "
    "ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
    "SELECT 1 FROM prefs WHERE key = ?1",
    "DELETE FROM prefs WHERE key = ?1",
    "DELETE FROM prefs",
    kAllSql,
};

// sqlite3_bind_text takes a null pointer as SQL NULL, so an empty view must still point somewhere.
const char* TextPtr(std::string_view s) { return s.data() ? s.data() : ""; }

// Resets a cached statement when the call that used it returns, so none stays mid-step.
struct StatementReset {
  sqlite3_stmt* stmt;
  ~StatementReset() {
    if (stmt) {
      sqlite3_reset(stmt);
      sqlite3_clear_bindings(stmt);
    }
  }
};

bool IsCorruptCode(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// The value of row column `col` (with its kind in `col - 1`) when it is a value of that kind.
std::optional<PrefEntry> ReadValue(sqlite3_stmt* stmt, int col) {
  PrefEntry e;
  int kind = sqlite3_column_int(stmt, col - 1);
  int type = sqlite3_column_type(stmt, col);
  if (kind == static_cast<int>(PrefKind::Int) && type == SQLITE_INTEGER) {
    sqlite3_int64 v = sqlite3_column_int64(stmt, col);
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return std::nullopt;
    e.kind = PrefKind::Int;
    e.intValue = static_cast<int32_t>(v);
  } else if (kind == static_cast<int>(PrefKind::Float) && (type == SQLITE_FLOAT || type == SQLITE_INTEGER)) {
    // Another tool may have put a double beyond a float's range there: not a float we wrote (and
    // the cast would be undefined). Infinities are floats, and stay.
    double v = sqlite3_column_double(stmt, col);
    if (std::isfinite(v) && std::fabs(v) > std::numeric_limits<float>::max()) return std::nullopt;
    e.kind = PrefKind::Float;
    e.floatValue = static_cast<float>(v);
  } else if (kind == static_cast<int>(PrefKind::Text) && type == SQLITE_TEXT) {
    e.kind = PrefKind::Text;
    auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
    e.textValue.assign(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(stmt, col)));
  } else {
    return std::nullopt;
  }
  return e;
}

// Runs every row of `sql` through `row`; returns the SQLite result code of the last step.
template <class F>
int ForEachRow(sqlite3* db, const char* sql, F&& row) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  if (rc != SQLITE_OK) return rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) row(stmt);
  sqlite3_finalize(stmt);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

std::vector<PrefEntry> ReadEntries(sqlite3* db, int& rc) {
  std::vector<PrefEntry> out;
  rc = ForEachRow(db, kAllSql, [&](sqlite3_stmt* stmt) {
    auto* key = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    if (auto e = ReadValue(stmt, 2)) {
      e->key.assign(key ? key : "", static_cast<size_t>(sqlite3_column_bytes(stmt, 0)));
      out.push_back(std::move(*e));
    }
  });
  return out;
}

// What a file we may not write holds. A WAL-mode file in a read-only folder can only be read as
// "immutable" (SQLite cannot create its shared-memory index there), which skips an uncheckpointed
// log; after a clean exit the log is empty anyway.
std::vector<PrefEntry> ReadWithoutWriting(const fs::path& file) {
  std::string uri = "file:";
  for (unsigned char c : file.string()) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') uri += static_cast<char>(c);
    else uri += fmt::format("%{:02X}", c);
  }
  for (const std::string& name : {file.string(), uri + "?immutable=1"}) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(name.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    std::vector<PrefEntry> out;
    if (rc == SQLITE_OK) out = ReadEntries(db, rc);
    sqlite3_close_v2(db);
    if (rc == SQLITE_OK) return out;
  }
  return {};
}

// What is wrong with the tables of an opened file, or empty when it holds our table (or nothing
// yet, which sets `fresh`).
std::string SchemaProblem(sqlite3* db, bool& fresh) {
  std::vector<std::string> columns;
  bool shapeOk = true;
  int rc = ForEachRow(db, "PRAGMA table_info(prefs)", [&](sqlite3_stmt* stmt) {
    static constexpr const char* kName[] = {"key", "kind", "value"};
    static constexpr const char* kType[] = {"TEXT", "INTEGER", ""};
    size_t i = columns.size();
    auto* name = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
    auto* type = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2));
    columns.emplace_back(name ? name : "");
    bool keyIsPk = (i == 0) == (sqlite3_column_int(stmt, 5) == 1);
    if (i >= 3 || !name || sqlite3_stricmp(name, kName[i]) != 0 || !type || sqlite3_stricmp(type, kType[i]) != 0 || !keyIsPk)
      shapeOk = false;
  });
  if (rc != SQLITE_OK) return sqlite3_errmsg(db);
  if (columns.empty()) {
    int objects = 0;
    rc = ForEachRow(db, "SELECT count(*) FROM sqlite_schema", [&](sqlite3_stmt* s) { objects = sqlite3_column_int(s, 0); });
    if (rc != SQLITE_OK) return sqlite3_errmsg(db);
    if (objects == 0) {
      fresh = true;
      return {};
    }
    return "it has no prefs table but holds other tables";
  }
  if (shapeOk && columns.size() == 3) return {};
  std::string list;
  for (const auto& c : columns) list += (list.empty() ? "" : ", ") + c;
  return fmt::format("its prefs table has the columns ({}) instead of (key, kind, value)", list);
}

// Looked at before SQLite opens the file: SQLite drops the write-ahead log of a file it cannot read
// when the connection closes, and that log may hold the player's latest values.
std::string HeaderProblem(const fs::path& file) {
  std::error_code ec;
  auto size = fs::file_size(file, ec);
  if (ec) return {};  // missing: a new store
  if (size == 0) {
    auto walSize = fs::file_size(file.string() + "-wal", ec);
    return !ec && walSize > 0 ? "the file is empty but its write-ahead log is not" : "";
  }
  char magic[16] = {};
  std::ifstream in(file, std::ios::binary);
  in.read(magic, sizeof magic);
  if (!in || std::memcmp(magic, "SQLite format 3", sizeof magic) != 0) return "file is not a database";
  return {};
}

std::string Timestamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
  return buf;
}

// Moves the damaged file (and its write-ahead log, which would otherwise be replayed into the new
// store) aside; returns the new name, or empty with `error` set.
fs::path MoveAside(const fs::path& file, std::string& error) {
  std::string base = file.string() + ".corrupt-" + Timestamp();
  fs::path aside = base;
  for (int n = 2; fs::exists(aside) && n < 1000; ++n) aside = fmt::format("{}-{}", base, n);
  std::error_code ec;
  fs::rename(file, aside, ec);
  if (ec) {
    error = ec.message();
    return {};
  }
  for (const char* side : {"-wal", "-journal"}) {
    fs::path from = file.string() + side;
    if (fs::exists(from, ec)) fs::rename(from, aside.string() + side, ec);
  }
  fs::remove(file.string() + "-shm", ec);  // only an index into the WAL; rebuilt on open
  return aside;
}

}  // namespace

const char* PrefKindName(PrefKind kind) {
  switch (kind) {
    case PrefKind::Int: return "int";
    case PrefKind::Float: return "float";
    case PrefKind::Text: return "text";
  }
  return "?";
}

// ---- opening -----------------------------------------------------------------------------------

bool PrefsStore::Open(const fs::path& dataDir, PrefsSync sync) {
  Close();
  openBusyTimeoutMs_ = 1000;
  std::error_code ec;
  fs::create_directories(dataDir, ec);
  if (ec || !fs::is_directory(dataDir, ec)) {
    Log::Error(
        fmt::format("Prefs: cannot create the data folder {} ({}); settings are kept in memory for this "
                    "session only",
                    dataDir.string(), ec ? ec.message() : "a file is in the way"));
    FallBackToMemory({});
    return false;
  }
  fs::path file = dataDir / kFileName;
  std::string problem;
  bool corrupt = false;
  if (OpenFile(file, sync, problem, corrupt)) return true;

  if (corrupt) {
    std::string moveError;
    fs::path aside = MoveAside(file, moveError);
    if (aside.empty()) {
      Log::Error(
          fmt::format("Prefs: {} is not a readable settings store ({}) and could not be moved aside ({}); "
                      "settings are kept in memory for this session only",
                      file.string(), problem, moveError));
      FallBackToMemory({});
      return false;
    }
    Log::Error(
        fmt::format("Prefs: {} is not a readable settings store ({}); moved it to {} and started with "
                    "defaults",
                    file.string(), problem, aside.string()));
    if (OpenFile(file, sync, problem, corrupt)) return true;
  }

  // The file cannot be written (read-only folder or file, locked by another process, ...): keep
  // whatever it holds for this session so the player still sees their progress.
  bool busy = openBusy_ && !corrupt;
  if (busy)
    Log::Error(
        fmt::format("Prefs: {} is locked by another process ({}); settings are kept in memory and written to it "
                    "once it is free",
                    file.string(), problem));
  else
    Log::Error(
        fmt::format("Prefs: cannot write {} ({}); settings are kept in memory for this session only", file.string(), problem));
  FallBackToMemory(corrupt ? std::vector<PrefEntry>{} : ReadWithoutWriting(file));
  if (busy && inMemory_) {
    lockedFile_ = file;
    lockedSync_ = sync;
    openBusyTimeoutMs_ = 0;  // the tries to go back to it must not stall a frame
    nextReattach_ = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  }
  return false;
}

bool PrefsStore::OpenFile(const fs::path& file, PrefsSync sync, std::string& problem, bool& corrupt) {
  corrupt = false;
  openBusy_ = false;
  problem = HeaderProblem(file);
  if (!problem.empty()) {
    corrupt = true;
    return false;
  }
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  auto fail = [&](std::string why, bool isCorrupt) {
    problem = std::move(why);
    corrupt = isCorrupt;
    openBusy_ = (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
    sqlite3_close_v2(db);
    return false;
  };
  if (rc != SQLITE_OK) return fail(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc), false);
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, openBusyTimeoutMs_);  // another copy of the game finishing a write

  std::string check;
  rc = ForEachRow(db, "PRAGMA quick_check", [&](sqlite3_stmt* s) {
    if (check.empty()) check = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
  });
  if (rc != SQLITE_OK) return fail(sqlite3_errmsg(db), IsCorruptCode(rc));
  if (check != "ok") {
    for (char& c : check) c = c == '\n' ? ';' : c;
    return fail("integrity check: " + check.substr(0, 160), true);
  }

  bool fresh = false;
  std::string schema = SchemaProblem(db, fresh);
  if (!schema.empty()) return fail(schema, true);

  if (sqlite3_db_readonly(db, "main") == 1) return fail("the file is read-only", false);
#if defined(__EMSCRIPTEN__)
  // In the browser the file lives in memory and is copied to IndexedDB file by file after each
  // change: with a rollback journal the main file alone is a whole store between two writes, where
  // a write-ahead log would have to be copied in step with it.
  (void)sync;
  const char* setup = "PRAGMA journal_mode = DELETE; PRAGMA synchronous = OFF";
#else
  const char* setup = sync == PrefsSync::Full ? "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL"
                                              : "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL";
#endif
  rc = sqlite3_exec(db, setup, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return fail(sqlite3_errmsg(db), IsCorruptCode(rc));
  // Taking the write lock proves the folder lets us create the WAL; creating the table is the
  // first write of a new file.
  std::string first = fresh ? fmt::format("BEGIN IMMEDIATE; {}; PRAGMA user_version = 1; COMMIT", kCreateSql)
                            : "BEGIN IMMEDIATE; COMMIT";
  rc = sqlite3_exec(db, first.c_str(), nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    std::string why = sqlite3_errmsg(db);
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return fail(why, IsCorruptCode(rc));
  }

  db_ = db;
  inMemory_ = false;
  filePath_ = file;
  cache_.clear();
  if (!Prepare()) {
    problem = sqlite3_errmsg(db_);
    CloseHandles();
    return false;
  }
  sqlite3_busy_timeout(db_, 1000);
  return true;
}

bool PrefsStore::OpenInMemory() {
  Close();
  return FallBackToMemory({});
}

bool PrefsStore::FallBackToMemory(const std::vector<PrefEntry>& keep) {
  if (sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK ||
      sqlite3_exec(db_, kCreateSql, nullptr, nullptr, nullptr) != SQLITE_OK) {
    Log::Error(fmt::format("Prefs: cannot create an in-memory store ({}); settings are not kept",
                           db_ ? sqlite3_errmsg(db_) : "out of memory"));
    sqlite3_close_v2(db_);
    db_ = nullptr;
    return false;
  }
  inMemory_ = true;
  filePath_.clear();
  cache_.clear();
  if (!Prepare()) {
    CloseHandles();
    return false;
  }
  for (const auto& e : keep) {
    switch (e.kind) {
      case PrefKind::Int: SetInt(e.key, e.intValue); break;
      case PrefKind::Float: SetFloat(e.key, e.floatValue); break;
      case PrefKind::Text: SetString(e.key, e.textValue); break;
    }
  }
  return true;
}

bool PrefsStore::Prepare() {
  for (int i = 0; i < kStatementCount; ++i) {
    if (sqlite3_prepare_v3(db_, kStatementSql[i], -1, SQLITE_PREPARE_PERSISTENT, &statements_[i], nullptr) != SQLITE_OK)
      return false;
  }
  return true;
}

void PrefsStore::Close() {
  if (batchDepth_ > 0) {
    // Closed inside a scope (a scene torn down mid-action): what it wrote is committed, not dropped.
    batchDepth_ = 1;
    EndBatch();
  }
  if (db_ && UnsavedCount() > 0) {
    // The last chance: wait for a lock as long as a write would, then say what is lost.
    if (!lockedFile_.empty()) {
      openBusyTimeoutMs_ = 1000;
      ReattachFile();
    } else {
      FlushUnsaved(1000);
    }
    if (UnsavedCount() > 0) {
      std::string keys = unsavedDeleteAll_ ? "(the deletion of every key)" : "";
      for (const auto& [key, u] : unsaved_) keys += fmt::format("{}\"{}\"", keys.empty() ? "" : ", ", key);
      Log::Error(fmt::format("Prefs: {} could not be written to {} and {} lost: {}",
                             UnsavedCount() == 1 ? "a setting" : fmt::format("{} settings", UnsavedCount()),
                             (lockedFile_.empty() ? filePath_ : lockedFile_).string(), UnsavedCount() == 1 ? "is" : "are", keys));
    }
  }
  unsaved_.clear();
  unsavedDeleteAll_ = false;
  lockedFile_.clear();
  CloseHandles();
}

void PrefsStore::CloseHandles() {
  cache_.clear();
  for (auto*& stmt : statements_) {
    sqlite3_finalize(stmt);
    stmt = nullptr;
  }
  if (db_) sqlite3_close_v2(db_);  // the last connection checkpoints and removes the WAL
  db_ = nullptr;
  inMemory_ = false;
  filePath_.clear();
}

// ---- reads and writes --------------------------------------------------------------------------

sqlite3_stmt* PrefsStore::Begin(Statement which, std::string_view key) const {
  sqlite3_stmt* stmt = statements_[which];
  if (stmt && which != kDeleteAll && which != kAll)
    sqlite3_bind_text(stmt, 1, TextPtr(key), static_cast<int>(key.size()), SQLITE_STATIC);
  return stmt;
}

const PrefsStore::Unsaved* PrefsStore::FindUnsaved(std::string_view key) const {
  static const Unsaved kDeleted{true, {}};
  if (batchDepth_ > 0) {
    auto it = batch_.find(key);
    if (it != batch_.end()) return &it->second;
    if (batchDeleteAll_) return &kDeleted;
  }
  auto it = unsaved_.find(key);
  if (it != unsaved_.end()) return &it->second;
  if (unsavedDeleteAll_) return &kDeleted;
  return nullptr;
}

// Reads are answered from memory once a key was read: the autopilot and the HUD ask for stored values
// every frame, and a statement per ask was a twelfth of the simulation's time. The memory copy holds
// what the file holds because every write of this store drops the key's copy (Write), and every
// change of what the store stands on (open, close, a fall-back to memory, a return to the file)
// drops them all. Another process writing the same file while this one has it open is not seen;
// the game keeps one process per store.
const PrefEntry* PrefsStore::Lookup(std::string_view key) const {
  auto it = cache_.find(key);
  if (it != cache_.end()) return it->second.present ? &it->second.entry : nullptr;
  Cached c;
  if (const Unsaved* u = FindUnsaved(key)) {
    c.present = !u->deleted;
    c.entry = u->entry;
  } else {
    StatementReset guard{Begin(kGet, key)};
    if (!guard.stmt) return nullptr;
    int rc = sqlite3_step(guard.stmt);
    if (rc == SQLITE_ROW) {
      if (auto e = ReadValue(guard.stmt, 1)) {
        c.present = true;
        c.entry = std::move(*e);
      }
    } else if (rc != SQLITE_DONE) {
      return nullptr;  // a read the file refused now (a lock): not an answer to keep
    }
  }
  const Cached& kept = cache_.emplace(std::string(key), std::move(c)).first->second;
  return kept.present ? &kept.entry : nullptr;
}

int32_t PrefsStore::GetInt(std::string_view key, int32_t fallback) const {
  const PrefEntry* e = Lookup(key);
  return e && e->kind == PrefKind::Int ? e->intValue : fallback;
}

float PrefsStore::GetFloat(std::string_view key, float fallback) const {
  const PrefEntry* e = Lookup(key);
  return e && e->kind == PrefKind::Float ? e->floatValue : fallback;
}

std::string PrefsStore::GetString(std::string_view key, std::string_view fallback) const {
  const PrefEntry* e = Lookup(key);
  return e && e->kind == PrefKind::Text ? e->textValue : std::string(fallback);
}

bool PrefsStore::HasKey(std::string_view key) const {
  if (const Unsaved* u = FindUnsaved(key)) return !u->deleted;
  StatementReset guard{Begin(kHas, key)};
  return guard.stmt && sqlite3_step(guard.stmt) == SQLITE_ROW;
}

std::vector<PrefEntry> PrefsStore::All() const {
  std::vector<PrefEntry> out;
  StatementReset guard{Begin(kAll, {})};
  if (!guard.stmt) return out;
  while (sqlite3_step(guard.stmt) == SQLITE_ROW) {
    auto* key = reinterpret_cast<const char*>(sqlite3_column_text(guard.stmt, 0));
    std::string name(key ? key : "", static_cast<size_t>(sqlite3_column_bytes(guard.stmt, 0)));
    auto e = ReadValue(guard.stmt, 2);
    if (!e) {
      Log::Warning(
          fmt::format("Prefs: key \"{}\" in {} holds a value that is not of its kind; skipped", name, filePath_.string()));
      continue;
    }
    e->key = std::move(name);
    out.push_back(std::move(*e));
  }
  if (UnsavedCount() == 0 && batch_.empty() && !batchDeleteAll_) return out;
  // What waits to be written wins over the file, and an open batch over both; the result stays in
  // byte order of the keys.
  std::map<std::string, PrefEntry> merged;
  for (auto& e : out) merged[e.key] = std::move(e);
  auto over = [&merged](bool deleteAll, const PendingMap& pending) {
    if (deleteAll) merged.clear();
    for (const auto& [key, u] : pending) {
      if (u.deleted) merged.erase(key);
      else merged[key] = u.entry;
    }
  };
  over(unsavedDeleteAll_, unsaved_);
  over(batchDeleteAll_, batch_);
  out.clear();
  for (auto& [key, e] : merged) out.push_back(std::move(e));
  return out;
}

bool PrefsStore::WarnIfClosed(std::string_view what, std::string_view key) const {
  if (db_) return false;
  Log::Warning(fmt::format("Prefs: {}(\"{}\") before the settings store was opened; nothing is stored", what, key));
  return true;
}

bool PrefsStore::Step(Statement which, std::string_view key, PrefKind kind, const void* value, int& rc) {
  StatementReset guard{Begin(which, key)};
  if (which == kSet) {
    sqlite3_bind_int(guard.stmt, 2, static_cast<int>(kind));
    switch (kind) {
      case PrefKind::Int: sqlite3_bind_int(guard.stmt, 3, *static_cast<const int32_t*>(value)); break;
      case PrefKind::Float: sqlite3_bind_double(guard.stmt, 3, *static_cast<const float*>(value)); break;
      case PrefKind::Text: {
        auto text = *static_cast<const std::string_view*>(value);
        sqlite3_bind_text(guard.stmt, 3, TextPtr(text), static_cast<int>(text.size()), SQLITE_STATIC);
        break;
      }
    }
  }
  rc = sqlite3_step(guard.stmt);
  return rc == SQLITE_DONE;
}

void PrefsStore::KeepUnsaved(Statement which, std::string_view key, PrefKind kind, const void* value) {
  Keep(unsaved_, unsavedDeleteAll_, which, key, kind, value);
}

void PrefsStore::Keep(PendingMap& into, bool& deleteAll, Statement which, std::string_view key, PrefKind kind,
                      const void* value) {
  if (which == kDeleteAll) {
    into.clear();
    deleteAll = true;
    return;
  }
  Unsaved u;
  u.deleted = which == kDelete;
  u.entry.key = std::string(key);
  u.entry.kind = kind;
  if (which == kSet) {
    switch (kind) {
      case PrefKind::Int: u.entry.intValue = *static_cast<const int32_t*>(value); break;
      case PrefKind::Float: u.entry.floatValue = *static_cast<const float*>(value); break;
      case PrefKind::Text: u.entry.textValue = std::string(*static_cast<const std::string_view*>(value)); break;
    }
  }
  into.insert_or_assign(std::string(key), std::move(u));
}

bool PrefsStore::FlushUnsaved(int busyTimeoutMs) {
  if (UnsavedCount() == 0) return true;
  if (!db_ || inMemory_) return false;
  sqlite3_busy_timeout(db_, busyTimeoutMs);
  int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  bool ok = rc == SQLITE_OK && StepPending(unsavedDeleteAll_, unsaved_, rc);
  if (ok) ok = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
  if (!ok) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
  }
  ++revision_;
  Log::Info(fmt::format("Prefs: {} takes writes again; {} waiting write{} stored", filePath_.string(), UnsavedCount(),
                        UnsavedCount() == 1 ? "" : "s"));
  unsaved_.clear();
  unsavedDeleteAll_ = false;
  sqlite3_busy_timeout(db_, 1000);
  return true;
}

bool PrefsStore::StepPending(bool deleteAll, const PendingMap& entries, int& rc) {
  if (deleteAll && !Step(kDeleteAll, "", PrefKind::Int, nullptr, rc)) return false;
  for (const auto& [key, u] : entries) {
    const PrefEntry& e = u.entry;
    if (u.deleted) {
      if (!Step(kDelete, e.key, e.kind, nullptr, rc)) return false;
      continue;
    }
    std::string_view text = e.textValue;
    const void* value = e.kind == PrefKind::Int     ? static_cast<const void*>(&e.intValue)
                        : e.kind == PrefKind::Float ? static_cast<const void*>(&e.floatValue)
                                                    : static_cast<const void*>(&text);
    if (!Step(kSet, e.key, e.kind, value, rc)) return false;
  }
  return true;
}

bool PrefsStore::EndBatch() {
  if (batchDepth_ == 0) return true;  // an unmatched end: nothing is open
  if (--batchDepth_ > 0) return true;
  PendingMap entries = std::move(batch_);
  bool deleteAll = batchDeleteAll_;
  batch_.clear();
  batchDeleteAll_ = false;
  return CommitBatch(deleteAll, entries);
}

bool PrefsStore::CommitBatch(bool deleteAll, PendingMap& entries) {
  if (entries.empty() && !deleteAll) return true;
  if (!db_) return false;
  if (inMemory_ || !lockedFile_.empty()) {
    // Nothing of a memory store outlives the process, so there is no half to fear: write one by one.
    bool ok = !deleteAll || Write(kDeleteAll, "", PrefKind::Int, nullptr);
    for (const auto& [key, u] : entries) {
      if (u.deleted) ok = Write(kDelete, key, u.entry.kind, nullptr) && ok;
      else if (u.entry.kind == PrefKind::Int) ok = Write(kSet, key, PrefKind::Int, &u.entry.intValue) && ok;
      else if (u.entry.kind == PrefKind::Float) ok = Write(kSet, key, PrefKind::Float, &u.entry.floatValue) && ok;
      else {
        std::string_view text = u.entry.textValue;
        ok = Write(kSet, key, PrefKind::Text, &text) && ok;
      }
    }
    return ok;
  }
  // Writes that still wait go into the same commit, in front of the batch's.
  const size_t waiting = UnsavedCount();
  int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  bool ok = rc == SQLITE_OK && StepPending(unsavedDeleteAll_, unsaved_, rc) && StepPending(deleteAll, entries, rc);
  if (ok) ok = (rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr)) == SQLITE_OK;
  if (ok) {
    ++revision_;
    if (waiting > 0) {
      Log::Info(fmt::format("Prefs: {} takes writes again; {} waiting write{} stored", filePath_.string(), waiting,
                            waiting == 1 ? "" : "s"));
      unsaved_.clear();
      unsavedDeleteAll_ = false;
      sqlite3_busy_timeout(db_, 1000);
    }
    return true;
  }
  std::string reason = sqlite3_errmsg(db_);
  sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  // The whole batch waits, with what waited before it; the next commit takes all of it at once.
  std::string keys = deleteAll ? "every key (a deletion)" : "";
  if (deleteAll) {
    unsaved_.clear();
    unsavedDeleteAll_ = true;
  }
  for (auto& [key, u] : entries) {
    keys += fmt::format("{}\"{}\"", keys.empty() ? "" : ", ", key);
    unsaved_.insert_or_assign(key, std::move(u));
  }
  sqlite3_busy_timeout(db_, 0);
  Log::Error(
      fmt::format("Prefs: could not write {} to {} ({}); kept, and written together once the file takes writes "
                  "again",
                  keys, filePath_.string(), reason));
  return false;
}

bool PrefsStore::ReattachFile() {
  cache_.clear();
  nextReattach_ = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  sqlite3* memory = db_;
  sqlite3_stmt* memoryStatements[kStatementCount];
  std::copy(std::begin(statements_), std::end(statements_), memoryStatements);
  std::fill(std::begin(statements_), std::end(statements_), nullptr);
  db_ = nullptr;
  std::string problem;
  bool corrupt = false;
  bool opened = OpenFile(lockedFile_, lockedSync_, problem, corrupt);
  if (!opened) {
    db_ = memory;
    std::copy(std::begin(memoryStatements), std::end(memoryStatements), statements_);
    inMemory_ = true;
    filePath_.clear();
    if (corrupt) {
      Log::Error(
          fmt::format("Prefs: {} is no longer a readable settings store ({}); settings stay in memory for this "
                      "session only",
                      lockedFile_.string(), problem));
      unsaved_.clear();
      unsavedDeleteAll_ = false;
      lockedFile_.clear();
    }
    return false;
  }
  for (auto* stmt : memoryStatements) sqlite3_finalize(stmt);
  sqlite3_close_v2(memory);
  Log::Info(fmt::format("Prefs: {} is free again; the settings of this session go into it", lockedFile_.string()));
  lockedFile_.clear();
  FlushUnsaved(1000);
  return true;
}

bool PrefsStore::RetryUnsaved() {
  if (UnsavedCount() == 0) return true;
  if (!lockedFile_.empty()) ReattachFile();
  else FlushUnsaved(0);
  return UnsavedCount() == 0;
}

bool PrefsStore::Write(Statement which, std::string_view key, PrefKind kind, const void* value) {
  // Whatever happens below (stored, kept to retry, refused), the next read asks again.
  if (which == kDeleteAll) cache_.clear();
  else if (auto it = cache_.find(key); it != cache_.end()) cache_.erase(it);
  int rc = SQLITE_OK;
  if (batchDepth_ > 0) {
    // Held until the outermost scope ends; reads see it meanwhile.
    Keep(batch_, batchDeleteAll_, which, key, kind, value);
    return true;
  }
  if (!lockedFile_.empty()) {
    // The memory store stands in for a locked file: the value lives there and waits for the file.
    if (!Step(which, key, kind, value, rc)) {
      Log::Error(fmt::format("Prefs: could not write \"{}\" to the in-memory store: {}", key, sqlite3_errmsg(db_)));
      return false;
    }
    ++revision_;
    KeepUnsaved(which, key, kind, value);
    if (std::chrono::steady_clock::now() >= nextReattach_) ReattachFile();
    return true;
  }
  if (UnsavedCount() > 0 && !FlushUnsaved(0)) {
    // The file still refuses: this write waits with the others, and reads see it meanwhile.
    bool known = which == kDeleteAll || unsaved_.count(key);
    KeepUnsaved(which, key, kind, value);
    if (!known)
      Log::Error(
          fmt::format("Prefs: could not write \"{}\" to {} ({}); kept, and written once the file takes writes "
                      "again",
                      key, filePath_.string(), sqlite3_errmsg(db_)));
    return false;
  }
  if (Step(which, key, kind, value, rc)) {
    ++revision_;
    return true;
  }
  std::string reason = sqlite3_errmsg(db_);
  if (inMemory_) {
    Log::Error(fmt::format("Prefs: could not write \"{}\" to the in-memory store: {}", key, reason));
    return false;
  }
  // A held lock or a full disk: keep the value and try again before the next write; until then a
  // try must not wait, or every coin would stall a frame.
  KeepUnsaved(which, key, kind, value);
  sqlite3_busy_timeout(db_, 0);
  Log::Error(fmt::format("Prefs: could not write \"{}\" to {} ({}); kept, and written once the file takes writes again",
                         which == kDeleteAll ? std::string("every key (a deletion)") : std::string(key), filePath_.string(),
                         reason));
  return false;
}

bool PrefsStore::SetInt(std::string_view key, int32_t value) {
  if (WarnIfClosed("SetInt", key)) return false;
  return Write(kSet, key, PrefKind::Int, &value);
}

bool PrefsStore::SetFloat(std::string_view key, float value) {
  if (WarnIfClosed("SetFloat", key)) return false;
  if (std::isnan(value)) {
    // SQLite would store NaN as NULL; keeping the last good value beats storing a hole.
    Log::Warning(fmt::format("Prefs: SetFloat(\"{}\") was given NaN; the stored value is kept", key));
    return false;
  }
  return Write(kSet, key, PrefKind::Float, &value);
}

bool PrefsStore::SetString(std::string_view key, std::string_view value) {
  if (WarnIfClosed("SetString", key)) return false;
  return Write(kSet, key, PrefKind::Text, &value);
}

bool PrefsStore::DeleteKey(std::string_view key) {
  if (WarnIfClosed("DeleteKey", key)) return false;
  return Write(kDelete, key, PrefKind::Int, nullptr);
}

bool PrefsStore::DeleteAll() {
  if (WarnIfClosed("DeleteAll", "")) return false;
  return Write(kDeleteAll, "", PrefKind::Int, nullptr);
}

// ---- the game's store --------------------------------------------------------------------------

PrefsTransaction::PrefsTransaction() : store_(Prefs::Store()) { store_.BeginBatch(); }

PrefsStore& Prefs::Store() {
  static PrefsStore store;
  return store;
}

bool Prefs::Open(const fs::path& dataDir) { return Store().Open(dataDir); }
void Prefs::Close() { Store().Close(); }
bool Prefs::IsOpen() { return Store().IsOpen(); }
bool Prefs::IsPersistent() { return Store().IsPersistent(); }
int32_t Prefs::GetInt(std::string_view key, int32_t fallback) { return Store().GetInt(key, fallback); }
void Prefs::SetInt(std::string_view key, int32_t value) { Store().SetInt(key, value); }
float Prefs::GetFloat(std::string_view key, float fallback) { return Store().GetFloat(key, fallback); }
void Prefs::SetFloat(std::string_view key, float value) { Store().SetFloat(key, value); }
std::string Prefs::GetString(std::string_view key, std::string_view fallback) { return Store().GetString(key, fallback); }
void Prefs::SetString(std::string_view key, std::string_view value) { Store().SetString(key, value); }
bool Prefs::HasKey(std::string_view key) { return Store().HasKey(key); }
void Prefs::DeleteKey(std::string_view key) { Store().DeleteKey(key); }
void Prefs::DeleteAll() { Store().DeleteAll(); }
std::vector<PrefEntry> Prefs::All() { return Store().All(); }

}  // namespace engine
