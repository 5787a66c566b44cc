// The engine log: three levels, an optional context object, and sinks (the console, the in-game
// console, a capture that tests and scenario dumps read).
#pragma once

#include <fmt/format.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

class Object;

enum class LogLevel { Info, Warning, Error };

const char* LogLevelName(LogLevel level);  // "Info", "Warning", "Error"

struct LogEntry {
  LogLevel level = LogLevel::Info;
  std::string text;
  std::string context;  // path of the context object when one was given, else empty
};

class Log {
 public:
  using Sink = std::function<void(const LogEntry&)>;

  static void Write(LogLevel level, std::string text, const Object* context = nullptr);
  static void Info(std::string text, const Object* context = nullptr) { Write(LogLevel::Info, std::move(text), context); }
  static void Warning(std::string text, const Object* context = nullptr) { Write(LogLevel::Warning, std::move(text), context); }
  static void Error(std::string text, const Object* context = nullptr) { Write(LogLevel::Error, std::move(text), context); }

  // Sinks are called in the order added; the returned id removes one.
  static int AddSink(Sink sink);
  static void RemoveSink(int id);

  // Console output (stderr) is on by default; tests turn it off to keep their output readable.
  static void SetConsoleEnabled(bool enabled);

  // The process's entries, numbered from 1 in the order written (the latest 10,000 are kept, and
  // ClearCaptured empties them for a fresh start): a console that opens late still shows what the
  // start-up wrote.
  struct Numbered {
    uint64_t number = 0;
    LogEntry entry;
    double time = 0;    // s of game time when it was written
    int64_t frame = 0;  // the frame it was written in
  };
  static std::vector<Numbered> Since(uint64_t number);  // the kept entries numbered above `number`
  static uint64_t LastNumber();                         // of the latest entry; 0 before the first

  // Every entry since the last ClearCaptured (the tests read this).
  static const std::vector<LogEntry>& Captured();
  static void ClearCaptured();
};

// Gathers the entries written while it lives; for tests that expect a log line.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogEntry>& Entries() const { return entries_; }
  int Count(LogLevel level) const;
  bool Contains(std::string_view text) const;  // any entry whose text contains `text`
  void Clear() { entries_.clear(); }

 private:
  std::vector<LogEntry> entries_;
  int sink_ = -1;
};

}  // namespace engine
