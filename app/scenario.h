// Scenarios: a JSON script of timed input and checks for a run.
//   {"seed": 7, "fps": 60, "prefs": {"CoinsCount": 500}, "until": 30, "objects": ["**/Ship"],
//    "steps": [{"at": 0.5, "tap": "Canvas/StartGameMenu/TapToStart"}, {"at": 1, "stick": [0, 1]},
//              {"at": 6, "key": "G"}, {"at": 8, "call": "LevelManager.EndLevel"},
//              {"at": 9, "dump": "name", "objects": ["**/Ship"]}]}
// Steps, one action each:
//   tap / press / release "Path"   the pointer at the centre of a UI object or at the screen point of a
//                                  world object (through the main camera); a tap goes down in the
//                                  step's frame and up in the next. Optional "finger" (default 0).
//   pointer [x, y], "phase"        a pointer event at pixels from the bottom-left corner; the phase is
//                                  Began, Moved, Stationary, Ended or Canceled. Optional "finger".
//   stick [x, y] | null            the joystick's direction (clamped to length 1): every on-screen
//                                  joystick of the scene holds it, each frame, until null lets go.
//   key "G"                        the key goes down in the step's frame (and is up again after it).
//   call "Type.Method"             a registered method of the first component of that type (active
//   call "Path:Type.Method"        objects first), or of the component of that type on the object at
//                                  Path.
//   dump "name", "objects"         a snapshot into the --dump file; "objects" holds path patterns
//                                  ("**/Ship", "Canvas/*"); without it, every object.
// Top level: "seed", "fps", "until" (s), "prefs" (written into the store before the scene loads:
// integers, numbers, texts; true/false as 1/0) and "objects" (patterns for the final snapshot).
// A step is applied in the input stage of the first frame that starts at or after its time; steps of
// equal time run in file order.
#pragma once

#include "engine/core/math.h"
#include "engine/input/input.h"
#include "engine/prefs/prefs.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class DumpRecorder;

enum class StepKind { Tap, Press, Release, Pointer, Stick, Key, Call, Dump };

const char* StepKindName(StepKind kind);  // "tap", "press"...

struct ScenarioStep {
  size_t index = 0;  // position in the file's "steps" (messages)
  double at = 0;     // s from the start of the run
  StepKind kind = StepKind::Tap;
  std::string target;                                    // tap/press/release: object path; call: object path or ""
  engine::Vec2 vector{0};                                // pointer: pixels; stick: direction
  bool release = false;                                  // stick: null (the player gets the stick back)
  engine::TouchPhase phase = engine::TouchPhase::Began;  // pointer
  int finger = 0;                                        // tap/press/release/pointer
  std::string key;                                       // key
  std::string type, method;                              // call
  std::string name;                                      // dump
  std::vector<std::string> objects;                      // dump: path patterns; empty = every object
};

struct Scenario {
  std::optional<uint64_t> seed;
  std::optional<float> fps;
  std::optional<double> until;            // s
  std::vector<engine::PrefEntry> prefs;   // in file order
  std::vector<std::string> finalObjects;  // patterns of the final snapshot; empty = every object
  std::vector<ScenarioStep> steps;        // by time; file order among equal times
  bool HasDumpSteps() const;
};

// Parses a scenario. On a problem returns false and `error` says where and what
// ("run.json: steps[3]: unknown step \"jump\"...", "run.json:4: syntax error: ...").
bool ParseScenario(std::string_view text, const std::string& fileForMessages, Scenario& out, std::string& error);
bool LoadScenarioFile(const std::filesystem::path& file, Scenario& out, std::string& error);

// Writes the scenario's prefs into the open store.
void WriteScenarioPrefs(const Scenario& scenario);

// Plays the steps of a scenario into the running game.
class ScenarioPlayer {
 public:
  // `dump` takes the snapshots of dump steps; null when the run writes no dump (they are skipped).
  ScenarioPlayer(const Scenario& scenario, std::string file, DumpRecorder* dump);

  // Applies every step due by `now` (s since the start: the start of the frame about to run; `frame`
  // frames are complete). False when a step cannot run (its object is missing), with `error`.
  bool ApplyDue(double now, int64_t frame, std::string& error);
  size_t Remaining() const { return steps_.size() - next_; }

 private:
  bool Apply(const ScenarioStep& step, double now, int64_t frame, std::string& error);
  std::string Where(const ScenarioStep& step) const;

  struct PendingUp {
    int finger;
    engine::Vec2 at;
  };
  std::vector<ScenarioStep> steps_;
  std::string file_;
  DumpRecorder* dump_;
  size_t next_ = 0;
  std::vector<PendingUp> pendingUps_;  // taps let go in the frame after they went down
};

// Where a tap on `path` lands: the centre of a UI object, or the screen point of a world object
// through the main camera. False with `error` when there is no such object or point.
bool ScreenPointOf(std::string_view path, engine::Vec2& out, std::string& error);
