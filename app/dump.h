// The --dump file: snapshots of a run, each with the stored values, the log so far and the objects.
//   {"snapshots": [{"name", "time", "frame", "prefs": {key: value},
//     "log": [{"level", "text", "context"}],
//     "objects": [{"path", "activeSelf", "activeInHierarchy", "tag", "layer", "position", "euler",
//                  "components": [{"type", "enabled", "fields": {...}}]}]}]}
// "prefs" holds every key of the store; "log" every line written since the recorder started (the
// start-up lines included); "objects" the objects whose paths match the snapshot's patterns, in scene
// order, with world position and Euler angles, and every component but the transform (whose pose is
// given above), its fields as its Visit lists them: a reference as the path of what it points to, or
// null. The last snapshot of a run is named "final".
#pragma once

#include "engine/core/log.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class GameObject;
}

class DumpRecorder {
 public:
  DumpRecorder();   // starts recording the log
  ~DumpRecorder();  // stops
  DumpRecorder(const DumpRecorder&) = delete;
  DumpRecorder& operator=(const DumpRecorder&) = delete;

  // From now on each snapshot goes to `file` (through `file`.tmp until Write) as it is taken and is
  // not kept: a run of a thousand snapshots of every object holds one at a time. False with `error`
  // when the file cannot be written.
  bool StreamTo(const std::filesystem::path& file, std::string& error);

  // Takes a snapshot of the active scene and the store now. `patterns` empty = every object.
  void Snapshot(const std::string& name, double time, int64_t frame, const std::vector<std::string>& patterns);

  const nlohmann::json& Result() const { return result_; }  // the snapshots kept (none when streaming)
  // A snapshot of now as the dump file would hold it alone, without keeping it (the page's
  // harbor.dump()).
  std::string Peek(const std::string& name, double time, int64_t frame, const std::vector<std::string>& patterns);
  const std::vector<engine::LogEntry>& LogSoFar() const { return log_; }
  // Writes the snapshots to `file` (through a temporary file, so that a failed write leaves no half
  // dump). False with `error` when it could not.
  // When streaming, ends the file and puts it in place at `file`.
  bool Write(const std::filesystem::path& file, std::string& error);

 private:
  bool Finish(const std::filesystem::path& tmp, const std::filesystem::path& file, std::string& error);

  nlohmann::json result_;
  std::unique_ptr<std::ofstream> stream_;  // the dump being written, when streaming
  std::filesystem::path streamTmp_;
  size_t streamed_ = 0;  // snapshots written to it
  std::vector<engine::LogEntry> log_;
  int sink_ = -1;
};

// One object as the dump shows it.
nlohmann::json ObjectToJson(engine::GameObject& object);
// Every key of the store with its value.
nlohmann::json PrefsToJson();
// True when an object path ("Root/Child/Name") matches a pattern: segments split at "/", "*" and "?"
// match within a segment, "**" matches any number of whole segments ("**/Ship", "Canvas/**").
bool PathMatches(std::string_view pattern, std::string_view path);
