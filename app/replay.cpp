/*
 * Stores a run as one JSON object and reads it back, and reduces a content folder to a hash that
 * ties a replay to the files it was recorded with. The rows of prefs and events are plain arrays,
 * so WriteReplay and ReadReplay must agree on the position of each value. Reading checks the
 * format number first, then fills a local ReplayFile and hands it over once the whole file has
 * passed.
 */
#include "app/replay.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using nlohmann::json;

std::string ContentHash(const fs::path& contentDir) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(contentDir, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec)) files.push_back(fs::relative(it->path(), contentDir, ec));
  // Directory iteration has no fixed order; without the sort the same content could hash
  // differently on another machine.
  std::sort(files.begin(), files.end());
  // 64-bit FNV-1a: starting from the offset basis, each byte is xored in and the result multiplied
  // by the prime, wrapping modulo 2^64.
  uint64_t h = 0xcbf29ce484222325ull;
  auto mix = [&h](const char* p, size_t n) {
    for (size_t i = 0; i < n; ++i) h = (h ^ static_cast<unsigned char>(p[i])) * 0x100000001b3ull;
  };
  std::vector<char> buffer(1 << 16);
  for (const fs::path& rel : files) {
    // The generic form has forward slashes on every platform, so the separator does not change the
    // hash.
    const std::string name = rel.generic_string();
    mix(name.data(), name.size() + 1);  // the terminator keeps "ab"+"c" apart from "a"+"bc"
    std::ifstream in(contentDir / rel, std::ios::binary);
    // The last read comes up short and ends the loop, but its bytes still count through gcount:
    // 100000 bytes are mixed as 65536 and then 34464.
    while (in) {
      in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
      mix(buffer.data(), static_cast<size_t>(in.gcount()));
    }
  }
  return fmt::format("fnv1a64:{:016x}", h);
}

namespace {

const char* PhaseName(engine::TouchPhase p) {
  switch (p) {
    case engine::TouchPhase::Began: return "Began";
    case engine::TouchPhase::Moved: return "Moved";
    case engine::TouchPhase::Stationary: return "Stationary";
    case engine::TouchPhase::Ended: return "Ended";
    case engine::TouchPhase::Canceled: return "Canceled";
  }
  return "Began";
}

// Compares against PhaseName, so that both directions share one set of names; `out` keeps its
// value when nothing matches.
bool PhaseFromName(const std::string& s, engine::TouchPhase& out) {
  for (auto p : {engine::TouchPhase::Began, engine::TouchPhase::Moved, engine::TouchPhase::Stationary, engine::TouchPhase::Ended,
                 engine::TouchPhase::Canceled})
    if (s == PhaseName(p)) return out = p, true;
  return false;
}

}  // namespace

bool WriteReplay(const fs::path& file, const ReplayFile& r, std::string& error) {
  json prefs = json::array();
  for (const engine::PrefEntry& e : r.prefs) {
    switch (e.kind) {
      case engine::PrefKind::Int: prefs.push_back({e.key, "int", e.intValue}); break;
      case engine::PrefKind::Float: prefs.push_back({e.key, "float", e.floatValue}); break;
      case engine::PrefKind::Text: prefs.push_back({e.key, "text", e.textValue}); break;
    }
  }
  json events = json::array();
  for (const InputEvent& e : r.events) {
    switch (e.kind) {
      case InputEvent::Kind::Stick: events.push_back({e.frame, "stick", e.vector.x, e.vector.y}); break;
      case InputEvent::Kind::StickRelease: events.push_back({e.frame, "release"}); break;
      case InputEvent::Kind::Pointer: events.push_back({e.frame, "pointer", e.finger, e.vector.x, e.vector.y, PhaseName(e.phase)}); break;
    }
  }
  const json j = {{"replay", ReplayFile::kFormat}, {"contentHash", r.contentHash}, {"seed", r.seed}, {"fps", r.fps}, {"scene", r.scene},
                  {"frames", r.frames},      {"prefs", prefs},                {"events", events}};
  // Next to the target, so that the rename stays within one file system and replaces the file in
  // one step.
  const fs::path tmp = fs::path(file.string() + ".tmp");
  {
    // The stream lives in its own block so that it is closed before the rename; Windows does not
    // rename a file that is open this way.
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << j.dump() << '\n';
    // Pushes out buffered bytes now, so that a full disk shows in the stream's state while the old
    // file is still in place.
    out.flush();
    if (!out) {
      error = fmt::format("cannot write the replay {}", file.string());
      std::error_code ec;
      fs::remove(tmp, ec);
      return false;
    }
  }
  std::error_code ec;
  fs::rename(tmp, file, ec);
  if (ec) {
    error = fmt::format("cannot write the replay {}: {}", file.string(), ec.message());
    return false;
  }
  return true;
}

bool ReadReplay(const fs::path& file, ReplayFile& out, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = fmt::format("{}: cannot open the replay file", file.string());
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  // With exceptions off, a syntax error gives a discarded value, which the first check below
  // reports.
  json j = json::parse(text.str(), nullptr, false);
  auto bad = [&](const std::string& what) {
    error = fmt::format("{}: {}", file.string(), what);
    return false;
  };
  if (j.is_discarded() || !j.is_object()) return bad("not a replay file (not a JSON object)");
  if (!j.contains("replay") || !j["replay"].is_number_integer()) return bad("not a replay file (no \"replay\" format number)");
  if (j["replay"].get<int64_t>() != ReplayFile::kFormat)
    return bad(fmt::format("replay format {} is not this game's ({})", j["replay"].dump(), ReplayFile::kFormat));
  ReplayFile r;
  // at() throws for a missing key or a row that is too short, get() for a value of the wrong type;
  // the catch turns both into an error message.
  try {
    r.contentHash = j.at("contentHash").get<std::string>();
    r.seed = j.at("seed").get<uint64_t>();
    r.fps = j.at("fps").get<float>();
    r.scene = j.at("scene").get<std::string>();
    r.frames = j.at("frames").get<int64_t>();
    // Written as a negated range so that NaN fails too. MakeRunPlan divides the frame count by
    // this value.
    if (!(r.fps >= 1 && r.fps <= 1000)) return bad(fmt::format("fps {} is out of range (1 to 1000)", r.fps));
    if (r.frames < 0) return bad(fmt::format("frames {} is negative", r.frames));
    size_t i = 0;
    for (const json& p : j.at("prefs")) {
      engine::PrefEntry e;
      e.key = p.at(0).get<std::string>();
      const std::string kind = p.at(1).get<std::string>();
      if (kind == "int") e.kind = engine::PrefKind::Int, e.intValue = p.at(2).get<int32_t>();
      else if (kind == "float") e.kind = engine::PrefKind::Float, e.floatValue = p.at(2).get<float>();
      else if (kind == "text") e.kind = engine::PrefKind::Text, e.textValue = p.at(2).get<std::string>();
      else return bad(fmt::format("prefs[{}]: unknown kind \"{}\" (expects int, float or text)", i, kind));
      r.prefs.push_back(std::move(e));
      ++i;
    }
    i = 0;
    int64_t last = 0;
    for (const json& ev : j.at("events")) {
      InputEvent e;
      e.frame = ev.at(0).get<int64_t>();
      // Frames may repeat but not go back, because playback stops at the first event that is not
      // yet due. With 100 frames, an event at 100 is accepted, since RunSession::Finish applies
      // input once more at the end; 101 is refused.
      if (e.frame < last || e.frame > r.frames) return bad(fmt::format("events[{}]: frame {} is out of order or past the end", i, e.frame));
      last = e.frame;
      const std::string kind = ev.at(1).get<std::string>();
      if (kind == "stick") {
        e.kind = InputEvent::Kind::Stick;
        e.vector = {ev.at(2).get<float>(), ev.at(3).get<float>()};
      } else if (kind == "release") {
        e.kind = InputEvent::Kind::StickRelease;
      } else if (kind == "pointer") {
        e.kind = InputEvent::Kind::Pointer;
        e.finger = ev.at(2).get<int>();
        e.vector = {ev.at(3).get<float>(), ev.at(4).get<float>()};
        if (!PhaseFromName(ev.at(5).get<std::string>(), e.phase)) return bad(fmt::format("events[{}]: unknown phase {}", i, ev.at(5).dump()));
      } else {
        return bad(fmt::format("events[{}]: unknown event \"{}\" (expects stick, release or pointer)", i, kind));
      }
      r.events.push_back(e);
      ++i;
    }
  } catch (const json::exception& e) {
    return bad(fmt::format("malformed replay: {}", e.what()));
  }
  out = std::move(r);
  return true;
}
