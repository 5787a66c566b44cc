// Fuzzes the replay reader, a file a run takes from outside like a scenario. Besides crashes, leaks
// and hangs it checks what the reader promises: a replay that reads has a frame count a run can
// reach, at most 16 events a frame, in frame order within the frames, finite sticks within -1..1,
// fingers 0-9 and finite stored floats; one that does not read says why, naming the file.
#include "app/app_options.h"
#include "app/replay.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void Require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "replay_fuzz: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  ReplayFile r;
  std::string error;
  if (!ParseReplay(text, "fuzz.replay.json", r, error)) {
    Require(error.rfind("fuzz.replay.json", 0) == 0, "an error that does not start with the file");
    return 0;
  }
  Require(r.fps >= kMinFps && r.fps <= kMaxFps, "fps out of range");
  Require(r.frames >= 0 && static_cast<double>(r.frames) <= kMaxRunSeconds * r.fps, "frames out of range");
  Require(r.events.size() <= static_cast<size_t>((r.frames + 1) * 16), "more than 16 events a frame");
  for (const engine::PrefEntry& p : r.prefs)
    if (p.kind == engine::PrefKind::Float) Require(std::isfinite(p.floatValue), "a stored float that is not finite");
  int64_t last = 0;
  for (const InputEvent& e : r.events) {
    Require(e.frame >= last && e.frame <= r.frames, "events out of frame order or past the end");
    last = e.frame;
    Require(std::isfinite(e.vector.x) && std::isfinite(e.vector.y), "an event vector that is not finite");
    if (e.kind == InputEvent::Kind::Stick)
      Require(std::fabs(e.vector.x) <= 1.001f && std::fabs(e.vector.y) <= 1.001f, "a stick past its rim");
    if (e.kind == InputEvent::Kind::Pointer) Require(e.finger >= 0 && e.finger <= 9, "finger out of range");
  }
  return 0;
}
