/*
 * Turns each message into an entry and passes it to stderr, two bounded stores and the registered
 * sinks, in that order. One store is the plain captured list; the other is a numbered history that
 * lets a reader poll for what it has not seen yet. All of it shares one process-wide state, and
 * LogCapture is simply a sink tied to an object's lifetime.
 */
#include "engine/core/log.h"

#include "engine/core/object.h"
#include "engine/core/time.h"

#include <cstdio>
#include <deque>

namespace engine {
namespace {

struct LogState {
  std::vector<std::pair<int, Log::Sink>> sinks;
  int nextId = 1;
  bool console = true;
  std::vector<LogEntry> captured;
  std::deque<Log::Numbered> history;
  uint64_t lastNumber = 0;
};
constexpr size_t kHistoryKept = 10000;

LogState& S() {
  // Never destroyed, so code that logs during static exit still finds it.
  static LogState* s = new LogState();
  return *s;
}

}  // namespace

const char* LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "Info";
    case LogLevel::Warning: return "Warning";
    case LogLevel::Error: return "Error";
  }
  return "Info";
}

void Log::Write(LogLevel level, std::string text, const Object* context) {
  LogEntry e{level, std::move(text), {}};
  // The context is stored as text, so the entry stays readable after the object is gone.
  if (context && IsAlive(context)) e.context = context->DisplayName();
  LogState& s = S();
  if (s.console) {
    if (e.context.empty()) std::fprintf(stderr, "[%s] %s\n", LogLevelName(level), e.text.c_str());
    else std::fprintf(stderr, "[%s] %s (%s)\n", LogLevelName(level), e.text.c_str(), e.context.c_str());
  }
  // Bounded so that a long windowed session that logs every frame cannot grow without end.
  if (s.captured.size() >= 10000) s.captured.erase(s.captured.begin(), s.captured.begin() + 5000);
  s.captured.push_back(e);
  if (s.history.size() >= kHistoryKept) s.history.pop_front();
  s.history.push_back({++s.lastNumber, e, Time::Now(), Time::FrameCount()});
  if (!s.sinks.empty()) {
    // Because the copy is what runs, a sink removed by an earlier one still receives this entry.
    auto sinks = s.sinks;  // a sink may remove itself
    for (auto& [id, sink] : sinks) sink(e);
  }
}

int Log::AddSink(Sink sink) {
  // Ids only count up, so a removed sink's id is not handed to a later one.
  int id = S().nextId++;
  S().sinks.emplace_back(id, std::move(sink));
  return id;
}

void Log::RemoveSink(int id) {
  auto& v = S().sinks;
  for (auto it = v.begin(); it != v.end(); ++it)
    if (it->first == id) {
      v.erase(it);
      return;
    }
}

std::vector<Log::Numbered> Log::Since(uint64_t number) {
  const LogState& s = S();
  std::vector<Numbered> out;
  if (s.history.empty() || number >= s.lastNumber) return out;
  const uint64_t first = s.history.front().number;
  // Numbers in the history are consecutive, so the start index is computed, not searched. With 5
  // to 10 kept, asking for those above 7 starts at index 7 - 5 + 1 = 3, which is entry 8; asking
  // above 2 starts at index 0.
  for (size_t i = number >= first ? static_cast<size_t>(number - first + 1) : 0; i < s.history.size(); ++i)
    out.push_back(s.history[i]);
  return out;
}

uint64_t Log::LastNumber() { return S().lastNumber; }

void Log::SetConsoleEnabled(bool enabled) { S().console = enabled; }
const std::vector<LogEntry>& Log::Captured() { return S().captured; }
void Log::ClearCaptured() {
  S().captured.clear();
  // lastNumber is kept, so numbering goes on and a reader's remembered position stays valid.
  S().history.clear();
}

LogCapture::LogCapture() {
  // The sink holds this pointer, so the destructor has to remove it.
  sink_ = Log::AddSink([this](const LogEntry& e) { entries_.push_back(e); });
}

LogCapture::~LogCapture() { Log::RemoveSink(sink_); }

int LogCapture::Count(LogLevel level) const {
  int n = 0;
  for (auto& e : entries_) n += e.level == level;
  return n;
}

bool LogCapture::Contains(std::string_view text) const {
  for (auto& e : entries_)
    if (e.text.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace engine
