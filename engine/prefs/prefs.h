// Stored settings: integers, floats and texts under string keys, kept in one SQLite file
// (`prefs.sqlite`) in the data folder. Every write is committed before the call returns, unless a
// `PrefsTransaction` is open: then the writes of its scope are committed together when the outermost
// scope ends (one transaction of the file, one revision), so a process killed in between keeps all of
// them or none. Reads inside the scope see its writes.
//
// Reading a key that holds another kind (GetInt of a key written with SetFloat, say) gives the
// fallback: a stored value is never converted. Writing a key with another kind replaces its kind.
//
// A file that is not a readable store (not SQLite, damaged, or a table of another shape) is moved
// aside as `prefs.sqlite.corrupt-YYYYMMDD-HHMMSS` (local time; `-2`, `-3`... when the name is taken),
// with its write-ahead log, and an Error in the log; the store starts empty. When the data folder
// cannot be written, the store keeps its values in memory for this session only (an Error says so)
// and the game plays on.
//
// A write the file refuses for a while — another process holds its write lock, the disk is full —
// is not dropped: the value is kept (reads see it) and written together with every later write once
// the file takes writes again; the same goes for a file that was locked when the store opened, which
// the store goes back to as soon as it is free. Each such refusal is logged as an Error naming the
// key, and what is still unwritten when the store closes is logged as lost, key by key.
//
// Main thread only.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

enum class PrefKind { Int = 1, Float = 2, Text = 3 };  // the numbers are what the file stores

const char* PrefKindName(PrefKind kind);  // "int", "float", "text"

struct PrefEntry {
  std::string key;
  PrefKind kind = PrefKind::Int;
  int32_t intValue = 0;     // when kind == Int
  float floatValue = 0.0f;  // when kind == Float
  std::string textValue;    // when kind == Text
};

// How hard a commit pushes to the disk; see prefs.cpp for why Normal is the game's choice.
enum class PrefsSync {
  Normal,  // committed into the write-ahead log: survives a crash or kill of the game
  Full,    // also fsync'd at every commit: survives power loss too, at the cost of a flush per write
};

// One open store. The game uses the `Prefs` facade below; tests and tools may hold their own.
class PrefsStore {
 public:
  static constexpr const char* kFileName = "prefs.sqlite";

  PrefsStore() = default;
  ~PrefsStore() { Close(); }
  PrefsStore(const PrefsStore&) = delete;
  PrefsStore& operator=(const PrefsStore&) = delete;

  // Opens (creating when missing) dataDir/prefs.sqlite; closes any store opened before. Returns
  // true when backed by the file, false when it fell back to memory (logged as an Error; still open).
  bool Open(const std::filesystem::path& dataDir, PrefsSync sync = PrefsSync::Normal);
  bool OpenInMemory();  // an empty store that lives as long as this object; never fails in practice
  void Close();
  bool IsOpen() const { return db_ != nullptr; }
  bool IsPersistent() const { return IsOpen() && !inMemory_; }         // false: values end with the session
  const std::filesystem::path& FilePath() const { return filePath_; }  // empty when in memory

  int32_t GetInt(std::string_view key, int32_t fallback = 0) const;
  float GetFloat(std::string_view key, float fallback = 0.0f) const;
  std::string GetString(std::string_view key, std::string_view fallback = {}) const;
  // Writes return true once committed; false (with a log line) when the store refused it.
  bool SetInt(std::string_view key, int32_t value);
  bool SetFloat(std::string_view key, float value);  // NaN is refused: it cannot be stored
  bool SetString(std::string_view key, std::string_view value);
  bool HasKey(std::string_view key) const;  // of any kind
  bool DeleteKey(std::string_view key);     // true also when the key was absent
  bool DeleteAll();
  std::vector<PrefEntry> All() const;  // every key, in byte order of the keys
  // Counts the writes committed since this object was made: a caller that copies the file elsewhere
  // (the browser's IndexedDB) knows from it whether there is anything new to copy.
  uint64_t Revision() const { return revision_; }
  // Writes that the file refused and that wait to be written again (0 when all is on disk).
  size_t UnsavedCount() const { return unsaved_.size() + (unsavedDeleteAll_ ? 1 : 0); }
  // Tries now to write what waits (also done before every write); true when nothing waits any more.
  bool RetryUnsaved();
  // Groups the writes until the matching EndBatch into one commit; nests (the outermost pair
  // commits). PrefsTransaction is the way to call them.
  void BeginBatch() { ++batchDepth_; }
  bool EndBatch();  // true when the batch was committed (or was empty, or is still open)
  bool InBatch() const { return batchDepth_ > 0; }

 private:
  enum Statement { kGet, kSet, kHas, kDelete, kDeleteAll, kAll, kStatementCount };

  // A write the file has not taken yet: the value, or a deletion.
  struct Unsaved {
    bool deleted = false;
    PrefEntry entry;
  };

  bool OpenFile(const std::filesystem::path& file, PrefsSync sync, std::string& problem, bool& corrupt);
  void CloseHandles();
  bool FallBackToMemory(const std::vector<PrefEntry>& keep);
  bool Prepare();
  sqlite3_stmt* Begin(Statement which, std::string_view key) const;  // reset, key bound as ?1
  bool Write(Statement which, std::string_view key, PrefKind kind, const void* value);
  bool Step(Statement which, std::string_view key, PrefKind kind, const void* value, int& rc);
  void KeepUnsaved(Statement which, std::string_view key, PrefKind kind, const void* value);
  bool FlushUnsaved(int busyTimeoutMs);
  using PendingMap = std::map<std::string, Unsaved, std::less<>>;
  static void Keep(PendingMap& into, bool& deleteAll, Statement which, std::string_view key, PrefKind kind, const void* value);
  bool StepPending(bool deleteAll, const PendingMap& entries, int& rc);
  bool CommitBatch(bool deleteAll, PendingMap& entries);
  bool ReattachFile();
  const Unsaved* FindUnsaved(std::string_view key) const;
  const PrefEntry* Lookup(std::string_view key) const;  // null when absent or unreadable now
  bool WarnIfClosed(std::string_view what, std::string_view key) const;

  sqlite3* db_ = nullptr;
  sqlite3_stmt* statements_[kStatementCount] = {};
  bool inMemory_ = false;
  uint64_t revision_ = 0;
  std::filesystem::path filePath_;
  std::map<std::string, Unsaved, std::less<>> unsaved_;
  struct Cached {
    bool present = false;
    PrefEntry entry;
  };
  mutable std::map<std::string, Cached, std::less<>> cache_;  // keys read since the last change (Lookup)
  bool unsavedDeleteAll_ = false;                             // a DeleteAll waits, before the entries above
  int batchDepth_ = 0;                                        // open PrefsTransaction scopes
  std::map<std::string, Unsaved, std::less<>> batch_;         // their writes, committed when the last ends
  bool batchDeleteAll_ = false;                               // a DeleteAll in the batch, before its entries
  std::filesystem::path lockedFile_;                          // in memory because this file was locked at open
  PrefsSync lockedSync_ = PrefsSync::Normal;
  std::chrono::steady_clock::time_point nextReattach_{};
  bool openBusy_ = false;  // the last OpenFile failed on another process's lock
  int openBusyTimeoutMs_ = 1000;
};

// One player action's writes as one commit of the game's store (or of `store`):
//
//   { engine::PrefsTransaction purchase;  coins.SetValue(rest);  level.SetValue(level + 1); }
//
// Scopes nest; the outermost one commits when it ends. Keep a scope within one call: nothing is on
// the disk until it ends.
class PrefsTransaction {
 public:
  PrefsTransaction();
  explicit PrefsTransaction(PrefsStore& store) : store_(store) { store_.BeginBatch(); }
  ~PrefsTransaction() { store_.EndBatch(); }
  PrefsTransaction(const PrefsTransaction&) = delete;
  PrefsTransaction& operator=(const PrefsTransaction&) = delete;

 private:
  PrefsStore& store_;
};

// The game's one store, reachable from anywhere. Before Open (or after Close) reads give the
// fallback and every write logs a Warning naming the key.
class Prefs {
 public:
  static bool Open(const std::filesystem::path& dataDir);  // see PrefsStore::Open
  static void Close();
  static bool IsOpen();
  static bool IsPersistent();

  static int32_t GetInt(std::string_view key, int32_t fallback = 0);
  static void SetInt(std::string_view key, int32_t value);
  static float GetFloat(std::string_view key, float fallback = 0.0f);
  static void SetFloat(std::string_view key, float value);
  static std::string GetString(std::string_view key, std::string_view fallback = {});
  static void SetString(std::string_view key, std::string_view value);
  static bool HasKey(std::string_view key);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();
  static std::vector<PrefEntry> All();

  static PrefsStore& Store();  // the store behind the facade
};

}  // namespace engine
