// Stored settings: integers, floats and texts under string keys, kept in one SQLite file
// (`prefs.sqlite`) in the data folder. Every write is committed before the call returns.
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
// Main thread only.
#pragma once

#include <cstdint>
#include <filesystem>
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
  int32_t intValue = 0;      // when kind == Int
  float floatValue = 0.0f;   // when kind == Float
  std::string textValue;     // when kind == Text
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
  bool IsPersistent() const { return IsOpen() && !inMemory_; }  // false: values end with the session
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
  std::vector<PrefEntry> All() const;       // every key, in byte order of the keys
  // Counts the writes committed since this object was made: a caller that copies the file elsewhere
  // (the browser's IndexedDB) knows from it whether there is anything new to copy.
  uint64_t Revision() const { return revision_; }

 private:
  enum Statement { kGet, kSet, kHas, kDelete, kDeleteAll, kAll, kStatementCount };

  bool OpenFile(const std::filesystem::path& file, PrefsSync sync, std::string& problem, bool& corrupt);
  bool FallBackToMemory(const std::vector<PrefEntry>& keep);
  bool Prepare();
  sqlite3_stmt* Begin(Statement which, std::string_view key) const;  // reset, key bound as ?1
  bool Write(Statement which, std::string_view key, PrefKind kind, const void* value);
  bool WarnIfClosed(std::string_view what, std::string_view key) const;

  sqlite3* db_ = nullptr;
  sqlite3_stmt* statements_[kStatementCount] = {};
  bool inMemory_ = false;
  uint64_t revision_ = 0;
  std::filesystem::path filePath_;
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
