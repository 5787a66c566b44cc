/*
 * Turns a recorded run into one line of JSON and back, and hashes the content folder it was made
 * with. Writing goes from ReplayFile to a JSON document to a temporary file that is renamed into
 * place. Reading checks the file's size, loads the text and passes it to ParseReplay, which holds
 * each value to its range before a caller sees it. The helpers share one error style: they return
 * false, and ParseReplay puts the file's name before the reason.
 */
#include "app/replay.h"

#include "app/app_options.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

namespace fs = std::filesystem;
using nlohmann::json;

// Paths are taken relative to the folder and sorted, because directory iteration has no set order;
// the same tree then hashes alike wherever it lies.
std::string ContentHash(const fs::path& contentDir) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(contentDir, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec)) files.push_back(fs::relative(it->path(), contentDir, ec));
  std::sort(files.begin(), files.end());
  uint64_t h = 0xcbf29ce484222325ull;
  auto mix = [&h](const char* p, size_t n) {
    // FNV-1a: xor the byte in first, then multiply. The unsigned product is meant to wrap at 64
    // bits.
    for (size_t i = 0; i < n; ++i) h = (h ^ static_cast<unsigned char>(p[i])) * 0x100000001b3ull;
  };
  std::vector<char> buffer(1 << 16);
  for (const fs::path& rel : files) {
    const std::string name = rel.generic_string();
    mix(name.data(), name.size() + 1);  // the terminator keeps "ab"+"c" apart from "a"+"bc"
    std::ifstream in(contentDir / rel, std::ios::binary);
    while (in) {
      // The last read of a file comes up short and sets the fail state, yet gcount still tells how
      // many bytes arrived. A file of 100000 bytes is mixed as 65536 and then 34464; one of
      // exactly 65536 ends with a read of 0.
      in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
      mix(buffer.data(), static_cast<size_t>(in.gcount()));
    }
  }
  return fmt::format("fnv1a64:{:016x}", h);
}

namespace {

// These spellings are part of the file format. PhaseFromName compares against them too, so the two
// directions cannot drift apart.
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

// The ranges a replay's values are held to, as a scenario's are: a file from elsewhere must not hang
// the run (1e12 frames), wrap a number (1e10 stored coins) or steer with an infinity.
constexpr uintmax_t kMaxReplayBytes = 256u << 20;  // an hour of a stick moved every frame is ~10 MB
constexpr int64_t kMaxEventsPerFrame = 16;

// A whole number of `j` within low..high, else false.
bool WholeNumber(const json& j, int64_t low, int64_t high, int64_t& out) {
  // The unsigned test has to come first, since is_number_integer is also true for unsigned values.
  // Comparing before the cast keeps 18446744073709551615 from turning into -1; it relies on `high`
  // not being negative. A value written as 3.0 is a float and is refused.
  if (j.is_number_unsigned()) {
    if (j.get<uint64_t>() > static_cast<uint64_t>(high)) return false;
    out = static_cast<int64_t>(j.get<uint64_t>());
  } else if (j.is_number_integer()) {
    out = j.get<int64_t>();
  } else {
    return false;
  }
  return out >= low && out <= high;
}

// A finite number of `j` within -limit..limit, else false.
bool FiniteNumber(const json& j, double limit, float& out) {
  if (!j.is_number()) return false;
  const double v = j.get<double>();
  if (!(std::fabs(v) <= limit)) return false;  // NaN and the infinities fail too
  // `limit` is at most the largest float for every caller, so this narrowing cannot overflow.
  out = static_cast<float>(v);
  return true;
}

bool PhaseFromName(const std::string& s, engine::TouchPhase& out) {
  for (auto p : {engine::TouchPhase::Began, engine::TouchPhase::Moved, engine::TouchPhase::Stationary, engine::TouchPhase::Ended,
                 engine::TouchPhase::Canceled})
    if (s == PhaseName(p)) return out = p, true;
  return false;
}

// The stored values of a replay, held to what the store can hold.
bool ReadReplayPrefs(const json& list, std::vector<engine::PrefEntry>& out, std::string& error) {
  size_t i = 0;
  auto fail = [&](std::string what) {
    error = std::move(what);
    return false;
  };
  // A missing element or a wrong type throws from at() or get(), and ParseReplay's catch turns
  // that into an error. Entries read before a failure stay in `out`, which the caller then
  // discards.
  for (const json& p : list) {
    engine::PrefEntry e;
    e.key = p.at(0).get<std::string>();
    const std::string kind = p.at(1).get<std::string>();
    int64_t whole = 0;
    if (kind == "int") {
      if (!WholeNumber(p.at(2), std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), whole))
        return fail(fmt::format("prefs[{}] \"{}\": {} does not fit a 32-bit stored integer", i, e.key, p.at(2).dump()));
      e.kind = engine::PrefKind::Int;
      e.intValue = static_cast<int32_t>(whole);
    } else if (kind == "float") {
      if (!FiniteNumber(p.at(2), std::numeric_limits<float>::max(), e.floatValue))
        return fail(fmt::format("prefs[{}] \"{}\": {} is not a finite stored float", i, e.key, p.at(2).dump()));
      e.kind = engine::PrefKind::Float;
    } else if (kind == "text") {
      e.kind = engine::PrefKind::Text;
      e.textValue = p.at(2).get<std::string>();
    } else {
      return fail(fmt::format("prefs[{}]: unknown kind \"{}\" (expects int, float or text)", i, kind));
    }
    out.push_back(std::move(e));
    ++i;
  }
  return true;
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
      // A float widens to double exactly and the JSON text keeps the double, so reading it back
      // gives the same float and the replay steers exactly as recorded.
      case InputEvent::Kind::Stick: events.push_back({e.frame, "stick", e.vector.x, e.vector.y}); break;
      case InputEvent::Kind::StickRelease: events.push_back({e.frame, "release"}); break;
      case InputEvent::Kind::Pointer:
        events.push_back({e.frame, "pointer", e.finger, e.vector.x, e.vector.y, PhaseName(e.phase)});
        break;
    }
  }
  const json j = {{"replay", ReplayFile::kFormat},
                  {"contentHash", r.contentHash},
                  {"seed", r.seed},
                  {"fps", r.fps},
                  {"scene", r.scene},
                  {"frames", r.frames},
                  {"prefs", prefs},
                  {"events", events}};
  // Beside the target, so that the rename stays within one file system.
  const fs::path tmp = fs::path(file.string() + ".tmp");
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << j.dump() << '\n';
    // Buffered bytes may fail only when they reach the disk; flushing brings that out before the
    // check, while the old file is still in place.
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
  std::error_code sizeEc;
  // Checked before the whole text is read into memory. A failure to get the size is passed over
  // here, and opening the file decides.
  if (const uintmax_t size = fs::file_size(file, sizeEc); !sizeEc && size > kMaxReplayBytes) {
    error = fmt::format("{}: {} bytes is more than a replay holds (at most {})", file.string(), size, kMaxReplayBytes);
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = fmt::format("{}: cannot open the replay file", file.string());
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  return ParseReplay(text.str(), file.string(), out, error);
}

bool ParseReplay(const std::string& text, const std::string& name, ReplayFile& out, std::string& error) {
  // With exceptions off, broken JSON comes back as a discarded value, tested below.
  json j = json::parse(text, nullptr, false);
  auto bad = [&](const std::string& what) {
    error = fmt::format("{}: {}", name, what);
    return false;
  };
  if (j.is_discarded() || !j.is_object()) return bad("not a replay file (not a JSON object)");
  if (!j.contains("replay") || !j["replay"].is_number_integer()) return bad("not a replay file (no \"replay\" format number)");
  if (j["replay"].get<int64_t>() != ReplayFile::kFormat)
    return bad(fmt::format("replay format {} is not this game's ({})", j["replay"].dump(), ReplayFile::kFormat));
  // Filled locally and moved out at the end, so `out` is untouched when a check fails.
  ReplayFile r;
  try {
    r.contentHash = j.at("contentHash").get<std::string>();
    const json& seed = j.at("seed");
    // Seeds use the full unsigned 64-bit range, which WholeNumber's signed bounds cannot express.
    if (!seed.is_number_unsigned() && !(seed.is_number_integer() && seed.get<int64_t>() >= 0))
      return bad(fmt::format("seed {} is not a whole number from 0 to {}", seed.dump(), UINT64_MAX));
    r.seed = seed.get<uint64_t>();
    r.fps = j.at("fps").get<float>();
    r.scene = j.at("scene").get<std::string>();
    if (!FiniteNumber(j.at("fps"), 1000, r.fps) || !(r.fps >= kMinFps && r.fps <= kMaxFps))
      return bad(fmt::format("fps {} is out of range ({:g} to {:g})", j.at("fps").dump(), kMinFps, kMaxFps));
    // Needs the fps check above: the longest run in frames depends on the rate.
    const auto maxFrames = static_cast<int64_t>(kMaxRunSeconds * r.fps);
    if (!WholeNumber(j.at("frames"), 0, maxFrames, r.frames))
      return bad(fmt::format("frames {} is not a whole number from 0 to {} ({:.0f} s at {:g} fps)", j.at("frames").dump(),
                             maxFrames, kMaxRunSeconds, r.fps));
    // One frame more than `frames`, because events may also be due at the very end, where
    // RunSession::Finish applies them. With 10800 frames the limit is 10801 * 16 = 172816 events.
    if (j.at("events").size() > static_cast<size_t>((r.frames + 1) * kMaxEventsPerFrame))
      return bad(
          fmt::format("{} events for {} frames is more than {} a frame", j.at("events").size(), r.frames, kMaxEventsPerFrame));
    // `error` is both source and target here; the new text is complete before it is assigned.
    if (!ReadReplayPrefs(j.at("prefs"), r.prefs, error)) return bad(error);
    size_t i = 0;
    int64_t last = 0;
    for (const json& ev : j.at("events")) {
      InputEvent e;
      if (!ev.is_array() || ev.size() > 6) return bad(fmt::format("events[{}]: expects [frame, kind, values...]", i));
      // The previous frame is the lower bound, so frames 12, 40, 40 pass and a following 39 fails.
      // RunSession::ApplyDue relies on this order: it stops at the first event that is not due
      // yet.
      if (!WholeNumber(ev.at(0), last, r.frames, e.frame))
        return bad(fmt::format("events[{}]: frame {} is out of order or past the end", i, ev.at(0).dump()));
      last = e.frame;
      const std::string kind = ev.at(1).get<std::string>();
      if (kind == "stick") {
        e.kind = InputEvent::Kind::Stick;
        // A stick reads -1..1 on each axis; a little slack keeps a recorded diagonal's rounding.
        if (!FiniteNumber(ev.at(2), 1.001, e.vector.x) || !FiniteNumber(ev.at(3), 1.001, e.vector.y))
          return bad(fmt::format("events[{}]: a stick direction is two numbers from -1 to 1, got {}", i, ev.dump()));
      } else if (kind == "release") {
        e.kind = InputEvent::Kind::StickRelease;
      } else if (kind == "pointer") {
        e.kind = InputEvent::Kind::Pointer;
        int64_t finger = 0;
        if (!WholeNumber(ev.at(2), 0, 9, finger)) return bad(fmt::format("events[{}]: finger {} is not 0-9", i, ev.at(2).dump()));
        e.finger = static_cast<int>(finger);
        if (!FiniteNumber(ev.at(3), 1e6, e.vector.x) || !FiniteNumber(ev.at(4), 1e6, e.vector.y))
          return bad(fmt::format("events[{}]: a pointer position is two finite pixel numbers, got {}", i, ev.dump()));
        if (!PhaseFromName(ev.at(5).get<std::string>(), e.phase))
          return bad(fmt::format("events[{}]: unknown phase {}", i, ev.at(5).dump()));
      } else {
        return bad(fmt::format("events[{}]: unknown event \"{}\" (expects stick, release or pointer)", i, kind));
      }
      r.events.push_back(e);
      ++i;
    }
  } catch (const json::exception& e) {
    // Catches missing keys, wrong types and events with too few values.
    return bad(fmt::format("malformed replay: {}", e.what()));
  }
  out = std::move(r);
  return true;
}
