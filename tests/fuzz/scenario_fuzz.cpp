// Fuzzes the scenario reader, the other file a run takes from outside. Besides crashes, leaks and
// hangs it checks what the reader promises: a scenario that reads has its steps in time order, each
// at a finite time of 0 or more with one action and a finger 0-9, its numbers within their ranges;
// one that does not read says why, naming the file.
#include "app/app_options.h"
#include "app/scenario.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void Require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "scenario_fuzz: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  Scenario s;
  std::string error;
  if (!ParseScenario(text, "fuzz.json", s, error)) {
    Require(error.rfind("fuzz.json", 0) == 0, "an error that does not start with the file");
    return 0;
  }
  Require(error.empty(), "a scenario that reads with an error");
  if (s.fps) Require(*s.fps >= kMinFps && *s.fps <= kMaxFps, "fps out of range");
  if (s.until) Require(*s.until >= 0 && *s.until <= kMaxRunSeconds, "until out of range");
  for (const engine::PrefEntry& p : s.prefs)
    if (p.kind == engine::PrefKind::Float) Require(std::isfinite(p.floatValue), "a stored float that is not finite");
  double last = 0;
  for (const ScenarioStep& step : s.steps) {
    Require(std::isfinite(step.at) && step.at >= last, "steps out of time order");
    last = step.at;
    Require(step.finger >= 0 && step.finger <= 9, "finger out of range");
    Require(std::isfinite(step.vector.x) && std::isfinite(step.vector.y), "a step vector that is not finite");
    if (step.kind == StepKind::Tap || step.kind == StepKind::Press || step.kind == StepKind::Release)
      Require(!step.target.empty(), "a tap without a target");
    if (step.kind == StepKind::Key) Require(!step.key.empty(), "a key step without a key");
    if (step.kind == StepKind::Dump) Require(!step.name.empty() && step.name != "final", "a dump without its own name");
  }
  return 0;
}
