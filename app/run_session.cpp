/*
 * Carries one run of the game from options to exit status, with or without a window. MakeRunPlan
 * settles seed, frame rate, length and scene; Start resets the engine, fills the store and loads
 * the scene; ApplyDue feeds each coming frame its input; Finish writes the recording, report and
 * dump and prints the summary; Shutdown clears the scene and closes the store. ApplyDue must run
 * before the input state turns over, and Finish before Shutdown. A replay or the autopilot
 * supplies input events, while a scenario's steps run after them in the same call.
 */
#include "app/run_session.h"

#include "app/check_content.h"
#include "app/content_verdict.h"

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/player_loop.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/nav/nav_mesh_builder.h"
#include "engine/prefs/prefs.h"
#include "engine/core/scene.h"
#include "engine/serialize/asset.h"
#include "engine/serialize/json_text.h"
#include "engine/serialize/content_checks.h"
#include "engine/serialize/scene_manager.h"
#include "game/levels/level_end_note.h"
#include "game/localization/language_manager.h"

#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <random>

namespace fs = std::filesystem;

// Starts from a fresh RunPlan. A replay settles seed, rate and scene itself and returns early;
// otherwise each value comes from the command line, then the scenario, then the default.
int MakeRunPlan(const AppOptions& options, RunPlan& plan, std::ostream& err) {
  plan = RunPlan{};
  plan.options = options;
  if (!options.scenario.empty()) {
    Scenario s;
    std::string error;
    if (!LoadScenarioFile(options.scenario, s, error)) {
      err << "harbor-run: scenario error: " << error << '\n';
      return 2;
    }
    plan.scenario = std::move(s);
  }
  if (!options.replay.empty()) {
    ReplayFile r;
    std::string error;
    if (!ReadReplay(options.replay, r, error)) {
      err << "harbor-run: replay error: " << error << '\n';
      return 2;
    }
    // The same inputs on other content are another game: refuse rather than play a different ending.
    const std::string hash = ContentHash(options.contentDir);
    if (r.contentHash != hash) {
      err << fmt::format(
          "harbor-run: replay error: {} was recorded with other content ({}; this content is {}): it cannot be played back\n",
          options.replay.string(), r.contentHash, hash);
      return 2;
    }
    // Compared as text with what the recording was given: a replay recorded without --scene holds
    // an empty name, so it refuses any --scene.
    if (!options.scene.empty() && options.scene != r.scene) {
      err << fmt::format("harbor-run: replay error: {} was recorded on scene \"{}\", not \"{}\"\n", options.replay.string(),
                         r.scene, options.scene);
      return 2;
    }
    plan.options.scene = r.scene;
    plan.seed = r.seed;
    plan.seedGiven = true;
    // The length below follows from this rate: 10800 frames at 60 fps are 180 s, which a headless
    // run turns back into 10800 frames.
    plan.fps = r.fps;
    plan.fpsGiven = true;
    // --seconds cuts the replay short (or plays on past its end), in a window as headless.
    plan.seconds = options.seconds ? *options.seconds : static_cast<double>(r.frames) / r.fps;
    plan.secondsGiven = true;
    plan.replay = std::move(r);
    return 0;
  }
  const Scenario* s = plan.scenario ? &*plan.scenario : nullptr;
  // Tests whether a value is present, not what it is, so a given 0 counts. With --seed 7 and a
  // scenario seed of 3 the plan gets 7; with neither, `into` keeps its default and `given` is
  // false.
  auto pick = [](auto& into, bool& given, const auto& fromCommandLine, const auto& fromScenario) {
    if (fromCommandLine) into = *fromCommandLine;
    else if (fromScenario) into = *fromScenario;
    given = fromCommandLine || fromScenario;
  };
  pick(plan.seed, plan.seedGiven, options.seed, s ? s->seed : std::nullopt);
  pick(plan.fps, plan.fpsGiven, options.fps, s ? s->fps : std::nullopt);
  pick(plan.seconds, plan.secondsGiven, options.seconds, s ? s->until : std::nullopt);
  // Only a headless run gets a default length here; a windowed one keeps RunPlan's initial value.
  if (!plan.secondsGiven && options.headless) plan.seconds = options.autoplay ? kDefaultAutoplaySeconds : kDefaultHeadlessSeconds;
  // A headless run without a seed keeps the plan's initial one, so repeated runs draw the same
  // numbers.
  if (!plan.seedGiven && !options.headless) plan.seed = std::random_device{}();
  return 0;
}

RunSession::RunSession(RunPlan plan) : plan_(std::move(plan)) {}

RunSession::~RunSession() = default;

namespace {

void PrintContentErrors(const std::vector<engine::ContentError>& errors, std::ostream& err) {
  err << "harbor-run: cannot start, the content has problems:\n";
  for (const auto& e : errors) err << e.ToString() << '\n';
}

}  // namespace

int RunSession::Start(std::ostream& err) {
  using namespace engine;
  const AppOptions& o = plan_.options;
  Application::SetContentDir(o.contentDir);
  // The layouts' navigation meshes ship baked (a start then reads instead of baking, see docs).
  NavMeshBuilder::SetBakedFolder((o.contentDir / "Nav").string());
  Application::SetDataDir(o.dataDir);
  Application::SetHeadless(o.headless);
  // A run starts from nothing, also when a test or benchmark runs several in one process.
  Scene::Active().Clear();
  Assets::Clear();
  Time::Reset();
  PlayerLoop::Reset();
  Input::Reset();
  // Before the scene loads, so that draws made during loading repeat with the seed as well.
  Random::Seed(plan_.seed);
  LanguageManager::SetChosenCode(o.language);
  LevelEndNote::Get().Clear();

  // The store first: the scenario's values and every creation hook read it.
  Prefs::Open(o.dataDir);
  if (plan_.scenario) WriteScenarioPrefs(*plan_.scenario);
  if (plan_.replay) {
    // The store as it was when the recording began, and nothing else.
    Prefs::DeleteAll();
    // A scenario that holds nothing but the stored values, so that they go through the same writer
    // as a scenario's own.
    Scenario stored;
    stored.prefs = plan_.replay->prefs;
    WriteScenarioPrefs(stored);
  }
  if (!o.record.empty()) {
    record_ = ReplayFile{};
    record_.contentHash = ContentHash(o.contentDir);
    // Seed and rate come from the plan, not the options, so a randomly chosen seed is recorded
    // too.
    record_.seed = plan_.seed;
    record_.fps = plan_.fps;
    record_.scene = o.scene;
    // Taken after the scenario's or replay's values are written and before the scene loads: this
    // is the store the scene starts with.
    record_.prefs = Prefs::All();
  }

  std::vector<ContentError> errors;
  if (!SceneManager::ReadSceneList(errors)) {
    PrintContentErrors(errors, err);
    return 1;
  }
  const auto& list = SceneManager::SceneList();
  std::string path;
  std::error_code ec;
  if (!o.scene.empty()) {
    // The scene list comes first, then a check of the name as a content path, and only then the
    // file system, so a name with a path problem is not looked up on disk.
    int index = SceneManager::IndexOf(o.scene);
    if (index >= 0) {
      path = list[static_cast<size_t>(index)];
    } else if (std::string problem = ContentPathProblem(o.scene); !problem.empty()) {
      err << fmt::format("harbor-run: --scene \"{}\": {}\n", o.scene, problem);
      return 2;
    } else if (fs::is_regular_file(Application::ContentDir() / o.scene, ec)) {
      path = o.scene;  // a scene file that the list does not name yet
    } else {
      std::string names;
      for (const auto& p : list) names += (names.empty() ? "" : ", ") + fs::path(p).stem().string();
      err << fmt::format("harbor-run: there is no scene \"{}\" (the scene list has {})\n", o.scene,
                         names.empty() ? "none" : names);
      return 2;
    }
  } else {
    if (list.empty()) {
      PrintContentErrors({{"scenes.json", 0, "scenes", "the scene list is empty: scene 0 is the game"}}, err);
      return 1;
    }
    path = list[0];
  }

  // The whole content, as --check-content sees it: a layout that can never be won (one port, a
  // hold of a million boxes) stops the start with its lines instead of logging its error every frame.
  // Skipped while the content and the executable are as they were at the last clean check
  // (app/content_verdict.h).
  const std::string fingerprint = ContentFingerprint(o.contentDir);
  if (!ContentKnownClean(o.dataDir, fingerprint)) {
    errors = CheckContent(/*keepAssets=*/true).problems;  // sound content stays loaded for the scene
    // Only a check without problems is remembered, so faulty content is checked again at the next
    // start.
    if (errors.empty()) RememberContentClean(o.dataDir, fingerprint);
  }
  if (!errors.empty() || !SceneManager::LoadSceneNow(path, errors)) {  // the load runs the scene checks
    PrintContentErrors(errors, err);
    return 1;
  }
  sceneName_ = fs::path(path).stem().string();
  // The policy is dereferenced without a test: o.policy must already be one that
  // ParseAutopilotPolicy accepts.
  if (o.autoplay) autopilot_ = std::make_unique<Autopilot>(*ParseAutopilotPolicy(o.policy), o.autoplayLevels, o.autoplayTrace);
  if (plan_.scenario) {
    player_ = std::make_unique<ScenarioPlayer>(*plan_.scenario, o.scenario.string(), o.dump.empty() ? nullptr : &recorder_);
    if (o.dump.empty() && plan_.scenario->HasDumpSteps())
      err << "harbor-run: the scenario has dump steps but no --dump FILE was given; they are skipped\n";
  }
  if (std::string error; !o.dump.empty() && !recorder_.StreamTo(o.dump, error)) {
    err << "harbor-run: " << error << '\n';
    return 2;
  }
  return 0;
}

// Gathers the events due, feeds and records them, then runs the scenario steps. Once a step has
// failed it does nothing more and returns false; Finish prints the kept message.
bool RunSession::ApplyDue(double now, int64_t frame) {
  if (Failed()) return false;
  frameEvents_.clear();
  if (plan_.replay) {
    const auto& events = plan_.replay->events;
    // Takes everything due up to this frame, so an event whose own frame was passed over still
    // arrives. With events at 12, 40 and 41, the call for frame 40 leaves the index at the third.
    while (nextReplayEvent_ < events.size() && events[nextReplayEvent_].frame <= frame)
      frameEvents_.push_back(events[nextReplayEvent_++]);
  } else if (autopilot_) {
    if (autopilot_->Finished()) engine::Application::Quit(0);
    else autopilot_->Think(now, frame, frameEvents_);
  }
  for (const InputEvent& e : frameEvents_) feed_.Apply(e);
  if (!plan_.options.record.empty()) record_.events.insert(record_.events.end(), frameEvents_.begin(), frameEvents_.end());
  // Also needed in frames without events: a stick pushed at frame 12 and released at 40 has to
  // stay held in between.
  if (!frameEvents_.empty() || plan_.replay || autopilot_) feed_.HoldStick();
  if (!player_) return true;
  std::string error;
  if (!player_->ApplyDue(now, frame, error)) {
    stepError_ = error;
    return false;
  }
  return true;
}

// The order matters: the last steps run before the recording, report and dump are written. A
// failed step makes the status 2, while a failed write does so only if the status was still 0.
int RunSession::Finish(int status, double now, int64_t frame, std::ostream& out, std::ostream& err,
                       std::optional<double> measuredFps) {
  // Steps due exactly at the end (a dump "at" the last second) still run; input they give has no
  // frame left to act in.
  if (!Failed()) ApplyDue(now, frame);
  if (Failed()) {
    err << "harbor-run: scenario error: " << stepError_ << '\n';
    status = 2;
  } else if (player_ && player_->Remaining() > 0) {
    err << fmt::format("harbor-run: {} scenario step{} after the end of the run ({} s) did not run\n", player_->Remaining(),
                       player_->Remaining() == 1 ? "" : "s", now);
  }
  const AppOptions& o = plan_.options;
  if (!o.record.empty()) {
    // The same count the last ApplyDue was given, so events recorded there pass ParseReplay's
    // limit.
    record_.frames = frame;
    std::string error;
    if (!WriteReplay(o.record, record_, error)) {
      err << "harbor-run: " << error << '\n';
      if (status == 0) status = 2;
    }
  }
  if (autopilot_ && !o.autoplayReport.empty()) {
    const fs::path tmp = fs::path(o.autoplayReport.string() + ".tmp");
    // The stream is a temporary, closed at the end of this statement and so before the rename.
    std::ofstream(tmp) << autopilot_->Report(now).dump(1) << '\n';
    std::error_code ec;
    fs::rename(tmp, o.autoplayReport, ec);
    if (ec) {
      err << fmt::format("harbor-run: cannot write {}: {}\n", o.autoplayReport.string(), ec.message());
      if (status == 0) status = 2;
    }
  }
  if (!o.dump.empty()) {
    recorder_.Snapshot("final", now, frame, plan_.scenario ? plan_.scenario->finalObjects : std::vector<std::string>{});
    std::string error;
    if (!recorder_.Write(o.dump, error)) {
      err << "harbor-run: " << error << '\n';
      if (status == 0) status = 2;
    }
  }
  // A run without a measured rate, such as a headless one, shows the planned rate.
  const std::string rate = measuredFps ? fmt::format("{:.1f}", *measuredFps) : fmt::format("{:g}", plan_.fps);
  out << fmt::format("harbor-run: {} {}: {} frames, {:g} s of game time at {} fps, seed {}", o.headless ? "headless" : "window",
                     sceneName_, frame, now, rate, plan_.seed);
  if (player_) out << fmt::format(", scenario {}", o.scenario.string());
  if (autopilot_)
    out << fmt::format(", autopilot {} ({} level end{})", o.policy, autopilot_->Stats().levelMinutes.size(),
                       autopilot_->Stats().levelMinutes.size() == 1 ? "" : "s");
  if (plan_.replay) out << fmt::format(", replay {}", o.replay.string());
  if (!o.dump.empty()) out << fmt::format(", dump {}", o.dump.string());
  out << fmt::format(", exit {}\n", status);
  return status;
}

void RunSession::Shutdown() {
  // The scene goes first, while the store is still open for anything its objects do as they are
  // torn down.
  engine::Scene::Active().Clear();
  engine::Prefs::Close();
}
