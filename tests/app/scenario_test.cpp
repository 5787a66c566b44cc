// Scenarios: what a file may say, the errors it gets when it says something else, and how the steps
// reach the game (input in the frame they are due, calls by type and by path).
//
// Sections: reading scenarios and their errors · steps in the frame they are due (taps, touches, keys,
// the stick) · calls · missing targets · dump steps.
#include "app/dump.h"
#include "app/scenario.h"
#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/joystick.h"
#include "engine/ui/rect_transform.h"
#include "support/world.h"

#include <gmock/gmock.h>

namespace {

using ::testing::HasSubstr;

// Target of the call steps. It counts its calls, so a test can tell which instance a step reached
// and how many times.
class ScenarioProbe : public engine::Component {
 public:
  void Poke() { ++pokes; }
  // Gives the counter a field name; the dump test reads it back from the snapshot under "fields"
  // as "pokes".
  void Visit(engine::FieldVisitor& v) override { v.Field("pokes", pokes); }
  int pokes = 0;
};
// Registering the type and its method by name is what lets a scenario's text reach them. The parse
// case for "Prod" expects the error to list exactly "(it has Poke)", so a change to the registered
// methods touches that case too.
ENGINE_REGISTER_COMPONENT(ScenarioProbe).Method("Poke", &ScenarioProbe::Poke);

// One row of a table of failures, used both for texts the parser refuses and for scenarios that
// parse but fail while playing.
struct BadCase {
  const char* name;
  const char* text;
  const char* expected;  // a part of the error that says where and what
};

TEST(ScenarioParse, BadScenariosSayWhereAndWhat) {
  // Apart from the first two rows, each text is valid JSON with an object at the top, so the
  // refusal comes from what the scenario says. In the syntax row the line breaks put the missing
  // comma on the third line, hence "run.json:3". In the last row 3000000000 is above 2147483647,
  // the largest signed 32-bit integer.
  const BadCase cases[] = {
      {"syntax", "{\"until\": 3,\n \"steps\": [\n  {\"at\": 1 \"key\": \"G\"}]}", "run.json:3: syntax error"},
      {"not an object", "[1, 2]", "run.json: a scenario is an object"},
      {"unknown top key", R"({"untill": 3})", "unknown key \"untill\""},
      {"unknown step", R"({"steps": [{"at": 1, "jump": "Ship"}]})", "steps[0]: unknown step \"jump\""},
      {"no action", R"({"steps": [{"at": 1}]})", "steps[0]: has no action"},
      {"two actions", R"({"steps": [{"at": 1, "tap": "A", "key": "G"}]})", "holds two actions"},
      {"missing at", R"({"steps": [{"tap": "A"}]})", "steps[0]: needs \"at\""},
      {"negative at", R"({"steps": [{"at": -1, "tap": "A"}]})", "steps[0].at: expects seconds"},
      {"text at", R"({"steps": [{"at": "soon", "tap": "A"}]})", "steps[0].at: expects seconds"},
      {"tap number", R"({"steps": [{"at": 1, "tap": 5}]})", "steps[0].tap: expects the path of an object"},
      {"stick one number", R"({"steps": [{"at": 1, "stick": [1]}]})", "steps[0].stick: expects a direction [x, y]"},
      {"stick text", R"({"steps": [{"at": 1, "stick": "up"}]})", "steps[0].stick: expects a direction"},
      {"pointer no phase", R"({"steps": [{"at": 1, "pointer": [10, 20]}]})", "needs a \"phase\""},
      {"pointer bad phase", R"({"steps": [{"at": 1, "pointer": [10, 20], "phase": "Down"}]})", "steps[0].phase: expects Began"},
      {"pointer bad pixels", R"({"steps": [{"at": 1, "pointer": [10, "y"], "phase": "Began"}]})",
       "steps[0].pointer: expects pixels"},
      {"key empty", R"({"steps": [{"at": 1, "key": ""}]})", "steps[0].key: expects a key name"},
      {"key misspelt", R"({"steps": [{"at": 1, "key": "Escpe"}]})", "steps[0].key: unknown key \"Escpe\""},
      {"call shape", R"({"steps": [{"at": 1, "call": "Poke"}]})", "is not \"Type.Method\""},
      {"call unknown type", R"({"steps": [{"at": 1, "call": "NoSuchType.Poke"}]})", "unknown component type \"NoSuchType\""},
      {"call unknown method", R"({"steps": [{"at": 1, "call": "ScenarioProbe.Prod"}]})",
       "ScenarioProbe has no registered method \"Prod\" (it has Poke)"},
      {"dump named final", R"({"steps": [{"at": 1, "dump": "final"}]})",
       "\"final\" is the name of the snapshot taken at the end"},
      {"dump objects", R"({"steps": [{"at": 1, "dump": "a", "objects": "Ship"}]})", "steps[0].objects: expects a list"},
      {"stray key", R"({"steps": [{"at": 1, "key": "G", "phase": "Began"}]})", "unknown key \"phase\" in a key step"},
      {"finger", R"({"steps": [{"at": 1, "tap": "A", "finger": -1}]})", "steps[0].finger"},
      {"later step", R"({"steps": [{"at": 1, "key": "G"}, {"at": 2, "kick": 1}]})", "steps[1]: unknown step \"kick\""},
      {"seed", R"({"seed": -3})", "seed: expects a whole number"},
      {"fps", R"({"fps": 0})", "fps: expects frames per second"},
      {"until", R"({"until": "end"})", "until: expects seconds"},
      {"prefs list", R"({"prefs": {"CoinsCount": [1]}})", "prefs.CoinsCount: expects an integer, a number, a text"},
      {"prefs too big", R"({"prefs": {"CoinsCount": 3000000000}})", "prefs.CoinsCount: 3000000000 does not fit"},
  };
  for (const BadCase& c : cases) {
    // A fresh scenario and error for each row, so a message left by one row cannot satisfy the
    // next.
    Scenario s;
    std::string error;
    EXPECT_FALSE(ParseScenario(c.text, "run.json", s, error)) << c.name;
    // Matched as a substring: a row pins the place and the cause, and the rest of the wording may
    // change.
    EXPECT_THAT(error, HasSubstr(c.expected)) << c.name;
  }
}

TEST(ScenarioParse, ReadsEveryStepAndKeepsFileOrderAmongEqualTimes) {
  // The steps stand out of time order on purpose, with ties at 1, 2 and 8 s, so that both the
  // sorting and the order among equal times show in the result.
  const char* text = R"({"seed": 7, "fps": 30, "until": 12.5,
    "prefs": {"CoinsCount": 500, "Volume": 0.5, "Name": "Ada", "Sound": true},
    "objects": ["**/Ship"],
    "steps": [
      {"at": 6, "key": "G"},
      {"at": 1, "stick": [0, 1]},
      {"at": 1, "stick": null},
      {"at": 0.5, "tap": "Canvas/Start", "finger": 2},
      {"at": 2, "pointer": {"pixels": [10, 20], "phase": "Moved"}},
      {"at": 2, "pointer": [1, 2], "phase": "Ended"},
      {"at": 8, "call": "ScenarioProbe.Poke"},
      {"at": 8, "call": "World/Probe:ScenarioProbe.Poke"},
      {"at": 9, "dump": "mid", "objects": ["**/Ship", "Canvas/*"]}]})";
  Scenario s;
  std::string error;
  ASSERT_TRUE(ParseScenario(text, "run.json", s, error)) << error;
  EXPECT_EQ(s.seed, 7u);
  EXPECT_EQ(s.fps, 30.f);
  EXPECT_EQ(s.until, 12.5);
  ASSERT_EQ(s.prefs.size(), 4u);
  // Finds a preference by key, so the checks don't depend on the order in which they were stored.
  // A missing key records a failure and returns an empty entry, which lets the remaining checks
  // still run.
  auto pref = [&](const std::string& key) {
    for (auto& p : s.prefs)
      if (p.key == key) return p;
    ADD_FAILURE() << "no pref " << key;
    return engine::PrefEntry{};
  };
  // The kind follows from how the value is written: 500 becomes an Int and 0.5 a Float, while true
  // is kept as the integer 1. Since 0.5 is exact in binary, the float can be compared for
  // equality.
  EXPECT_EQ(pref("CoinsCount").kind, engine::PrefKind::Int);
  EXPECT_EQ(pref("CoinsCount").intValue, 500);
  EXPECT_EQ(pref("Volume").kind, engine::PrefKind::Float);
  EXPECT_EQ(pref("Volume").floatValue, 0.5f);
  EXPECT_EQ(pref("Name").textValue, "Ada");
  EXPECT_EQ(pref("Sound").intValue, 1);
  // The list at the top level belongs to the final snapshot; a dump step carries its own list,
  // checked on the last step below.
  EXPECT_EQ(s.finalObjects, std::vector<std::string>{"**/Ship"});

  ASSERT_EQ(s.steps.size(), 9u);
  std::vector<size_t> order;
  for (auto& st : s.steps) order.push_back(st.index);
  // The index is the step's place in the file, kept through the sort. By time: step 3 at 0.5 s, 1
  // and 2 at 1 s, 4 and 5 at 2 s, 0 at 6 s, 6 and 7 at 8 s, 8 at 9 s. An unstable sort could swap
  // the pairs, and here that would let go of the stick before pushing it.
  EXPECT_EQ(order, (std::vector<size_t>{3, 1, 2, 4, 5, 0, 6, 7, 8}));
  EXPECT_EQ(s.steps[0].kind, StepKind::Tap);
  EXPECT_EQ(s.steps[0].target, "Canvas/Start");
  EXPECT_EQ(s.steps[0].finger, 2);
  EXPECT_EQ(s.steps[1].vector, engine::Vec2(0, 1));
  EXPECT_TRUE(s.steps[2].release);
  // The two spellings of a pointer step give the same fields: an object holding pixels and phase,
  // or a bare pair with the phase beside it.
  EXPECT_EQ(s.steps[3].phase, engine::TouchPhase::Moved);
  EXPECT_EQ(s.steps[3].vector, engine::Vec2(10, 20));
  EXPECT_EQ(s.steps[4].phase, engine::TouchPhase::Ended);
  EXPECT_EQ(s.steps[6].type, "ScenarioProbe");
  // Without a path before the colon the target stays empty, which marks a call that finds its
  // component by type alone.
  EXPECT_EQ(s.steps[6].target, "");
  EXPECT_EQ(s.steps[7].target, "World/Probe");
  EXPECT_EQ(s.steps[7].method, "Poke");
  EXPECT_EQ(s.steps[8].objects, (std::vector<std::string>{"**/Ship", "Canvas/*"}));

  // Key names are the keyboard's, whatever their case: the step presses what the window would send.
  Scenario keys;
  ASSERT_TRUE(ParseScenario(R"({"steps": [{"at": 0, "key": "g"}, {"at": 0, "key": "escape"}, {"at": 0, "key": "F1"}]})",
                            "run.json", keys, error))
      << error;
  EXPECT_EQ(keys.steps[0].key, "G");
  EXPECT_EQ(keys.steps[1].key, "Escape");
  EXPECT_EQ(keys.steps[2].key, "F1");
}

// Plays scenarios against a live test world. The frame counter carries on from one Run to the
// next, so a test can play a few frames, look at the input state, and go on from there.
class ScenarioPlay : public engine::testing::WorldTest {
 protected:
  // Runs frames of 0.1 s, feeding due steps before the input state turns over, as the runners do.
  // Returns false at the first failed step.
  bool Run(ScenarioPlayer& player, int frames, std::string& error) {
    for (int i = 0; i < frames; ++i) {
      // Time is computed from the frame number, not summed up, so rounding doesn't build up. Frame
      // 3 gives 3 * 0.1, a hair above 0.3 in doubles, so a step at 0.3 is due in it. A failed step
      // returns before the counter moves on.
      if (!player.ApplyDue(frame_ * 0.1, frame_, error)) return false;
      // Has to follow ApplyDue: the tests expect a step's input to be visible in the very frame it
      // is due, not one later.
      engine::Input::BeginFrame();
      engine::testing::RunFrames(1, 0.1f);
      ++frame_;
    }
    return true;
  }
  Scenario Parse(const char* text) {
    Scenario s;
    std::string error;
    // A non-fatal check, because a function that returns a value cannot use ASSERT_TRUE.
    EXPECT_TRUE(ParseScenario(text, "run.json", s, error)) << error;
    return s;
  }
  // A free canvas tree with one "Button" anchored at its bottom-right corner.
  static std::unique_ptr<engine::GameObject> CanvasWithCornerButton(engine::Vec2 size, engine::Vec2 offset) {
    // The tree is returned unattached, so a test can add more children before the scene adopts it.
    // The root is only named "Canvas"; a test that wants the Canvas component or a scaler adds
    // them itself.
    auto canvas = std::make_unique<engine::GameObject>("Canvas", std::make_unique<engine::RectTransform>());
    auto button = std::make_unique<engine::GameObject>("Button", std::make_unique<engine::RectTransform>());
    auto& rt = static_cast<engine::RectTransform&>(button->transform());
    // With both anchors on one point, the size delta is the button's full size. The pivot in the
    // same corner makes the offset the distance of the button's own bottom-right corner from the
    // parent's, so a negative x moves it inwards.
    rt.SetAnchorMin({1, 0});
    rt.SetAnchorMax({1, 0});
    rt.SetPivot({1, 0});
    rt.SetSizeDelta(size);
    rt.SetAnchoredPosition(offset);
    canvas->AddChild(std::move(button));
    return canvas;
  }
  int frame_ = 0;
};

TEST_F(ScenarioPlay, TapGoesDownInItsFrameAtTheCentreOfTheUiObjectAndUpInTheNext) {
  engine::Screen::SetSize({540, 960}, 160);
  auto canvas = CanvasWithCornerButton({100, 50}, {-20, 30});
  scene().Adopt(std::move(canvas));

  Scenario s = Parse(R"({"steps": [{"at": 0.2, "tap": "Canvas/Button"}]})");
  ScenarioPlayer player(s, "run.json", nullptr);
  std::string error;
  // Frames 0 and 1, at 0 and 0.1 s: the tap is not due yet.
  ASSERT_TRUE(Run(player, 2, error)) << error;
  EXPECT_FALSE(engine::Input::PointerHeld());
  ASSERT_TRUE(Run(player, 1, error)) << error;  // frame 2 starts at 0.2 s
  EXPECT_TRUE(engine::Input::PointerDown());
  // Right edge 20 px in from the screen's, bottom 30 px up: the centre is (470, 55).
  EXPECT_EQ(engine::Input::PointerPosition(), engine::Vec2(470, 55));
  ASSERT_TRUE(Run(player, 1, error)) << error;
  // The scenario has no step for the release; the player sends it one frame after the press, and
  // only then has nothing left to do.
  EXPECT_TRUE(engine::Input::PointerUp());
  EXPECT_EQ(player.Remaining(), 0u);
}

TEST_F(ScenarioPlay, TouchesLandWhereTheCanvasDrawsAUiObjectAndWhereTheCameraSeesAWorldObject) {
  engine::Screen::SetSize({540, 960}, 160);
  // A canvas at two pixels a unit: the button's 50 x 25 units, 10 in from the right edge and 15 up,
  // cover (420..520, 30..80) on screen.
  auto canvas = CanvasWithCornerButton({50, 25}, {-10, 15});
  // Shares the canvas with a button that can be touched, so being inactive is what sets it apart.
  auto& hidden = canvas->AddChild(std::make_unique<engine::GameObject>("Hidden", std::make_unique<engine::RectTransform>()));
  hidden.SetActive(false);
  engine::GameObject& c = scene().Adopt(std::move(canvas));
  auto& scaler = c.AddComponent<engine::CanvasScaler>();
  scaler.SetMode(engine::CanvasScaler::ScaleMode::ConstantPixelSize);
  scaler.SetConstantScaleFactor(2);
  c.AddComponent<engine::Canvas>();

  // A camera at the origin looking along +z with a 90 degree field: at 10 units ahead the screen's
  // half height is 10 units and its half width 5.625.
  auto& eye = scene().CreateGameObject("Main Camera");
  eye.SetTag("MainCamera");
  eye.AddComponent<engine::Camera>().SetFieldOfView(90);
  // Half of the half extents at that depth, so halfway from the screen's centre to its edges: x =
  // 270 + 135 = 405, y = 480 + 240 = 720.
  scene().CreateGameObject("Buoy").transform().SetPosition({2.8125f, 5, 10});
  scene().CreateGameObject("Astern").transform().SetPosition({0, 0, -5});

  struct Case {
    const char* path;
    engine::Vec2 expected;
    const char* error;  // when the touch cannot land
  };
  const Case cases[] = {
      {"Canvas/Button", {470, 55}, nullptr},
      {"Buoy", {405, 720}, nullptr},
      {"Astern", {}, "Astern is behind the main camera"},
      {"Canvas/Hidden", {}, "Canvas/Hidden is inactive"},
  };
  for (const Case& k : cases) {
    engine::Vec2 at;
    std::string error;
    bool found = ScreenPointOf(k.path, at, error);
    // A row without an error must yield a point, and a row with one must be refused; the point is
    // compared only in the first case.
    EXPECT_EQ(found, k.error == nullptr) << k.path << ": " << error;
    if (k.error) {
      EXPECT_THAT(error, HasSubstr(k.error));
    } else {
      EXPECT_NEAR(at.x, k.expected.x, 1e-3f) << k.path;
      EXPECT_NEAR(at.y, k.expected.y, 1e-3f) << k.path;
    }
  }

  // A press and a release go down and up where the tap would.
  Scenario s = Parse(R"({"steps": [{"at": 0, "press": "Buoy"}, {"at": 0.1, "release": "Canvas/Button"}]})");
  // ScreenPointOf was called directly and no frame has run, so the press falls in frame 0 and the
  // release in frame 1.
  ScenarioPlayer player(s, "run.json", nullptr);
  std::string error;
  ASSERT_TRUE(Run(player, 1, error)) << error;
  EXPECT_TRUE(engine::Input::PointerDown());
  EXPECT_NEAR(engine::Input::PointerPosition().x, 405, 1e-3f);
  ASSERT_TRUE(Run(player, 1, error)) << error;
  EXPECT_TRUE(engine::Input::PointerUp());
  // The release lands on its own target, not where the press went down at 405.
  EXPECT_NEAR(engine::Input::PointerPosition().x, 470, 1e-3f);
}

TEST_F(ScenarioPlay, KeysStickAndPointerReachInputInTheirFrame) {
  Scenario s = Parse(R"({"steps": [
      {"at": 0.1, "key": "G"},
      {"at": 0.1, "stick": [3, 4]},
      {"at": 0.2, "pointer": [12, 34], "phase": "Began", "finger": 1},
      {"at": 0.3, "stick": null}]})");
  ScenarioPlayer player(s, "run.json", nullptr);
  std::string error;
  ASSERT_TRUE(Run(player, 2, error)) << error;
  // A key step is a press of a single frame: down now, not counted as held, and gone in the next
  // frame.
  EXPECT_TRUE(engine::Input::KeyDown("G"));
  EXPECT_FALSE(engine::Input::KeyHeld("G"));
  EXPECT_TRUE(engine::Input::HasScriptedStick());
  // The direction (3, 4) has length 5, so it becomes (3/5, 4/5).
  EXPECT_NEAR(engine::Input::ScriptedStick().x, 0.6f, 1e-6f);  // clamped to length 1
  EXPECT_NEAR(engine::Input::ScriptedStick().y, 0.8f, 1e-6f);
  ASSERT_TRUE(Run(player, 1, error)) << error;
  EXPECT_FALSE(engine::Input::KeyDown("G"));
  // Fatal, because the lines below read touch 0.
  ASSERT_EQ(engine::Input::TouchCount(), 1);
  EXPECT_EQ(engine::Input::GetTouch(0).fingerId, 1);
  EXPECT_EQ(engine::Input::GetTouch(0).position, engine::Vec2(12, 34));
  ASSERT_TRUE(Run(player, 1, error)) << error;
  EXPECT_FALSE(engine::Input::HasScriptedStick());
}

TEST_F(ScenarioPlay, StickStepsHoldEveryOnScreenJoystickUntilLetGo) {
  // The return type is spelled out because a plain lambda would deduce a value and try to copy the
  // joystick.
  auto ui = [&](const char* name) -> engine::Joystick& {
    engine::GameObject& g = scene().Adopt(std::make_unique<engine::GameObject>(name, std::make_unique<engine::RectTransform>()));
    return g.AddComponent<engine::Joystick>();
  };
  engine::Joystick& early = ui("Early");
  Scenario s = Parse(R"({"steps": [{"at": 0.1, "stick": [0, 2]}, {"at": 0.3, "stick": null}]})");
  ScenarioPlayer player(s, "run.json", nullptr);
  std::string error;
  ASSERT_TRUE(Run(player, 2, error)) << error;
  EXPECT_EQ(early.Direction(), engine::Vec2(0, 1));  // cut to length 1
  // One that comes up while the stick is held takes the direction in its first frame; a touch that
  // moved the first one's handle is overridden again.
  engine::Joystick& late = ui("Late");
  early.SetDirection({1, 0});
  // Frame 2, at 0.2 s, has no step of its own: the direction given at 0.1 s is applied again while
  // the stick is held.
  ASSERT_TRUE(Run(player, 1, error)) << error;
  EXPECT_EQ(late.Direction(), engine::Vec2(0, 1));
  EXPECT_EQ(early.Direction(), engine::Vec2(0, 1));
  ASSERT_TRUE(Run(player, 1, error)) << error;
  // Letting go sets the joysticks back to zero as well as clearing the scripted stick.
  EXPECT_EQ(early.Direction(), engine::Vec2(0));
  EXPECT_EQ(late.Direction(), engine::Vec2(0));
  EXPECT_FALSE(engine::Input::HasScriptedStick());
}

TEST_F(ScenarioPlay, CallFindsTheComponentByTypeOrByPath) {
  auto& a = scene().CreateGameObject("A").AddComponent<ScenarioProbe>();
  auto& world = scene().CreateGameObject("World");
  auto& probeObject = scene().CreateGameObject("Probe", &world.transform());
  auto& b = probeObject.AddComponent<ScenarioProbe>();
  Scenario s = Parse(R"({"steps": [
      {"at": 0, "call": "ScenarioProbe.Poke"},
      {"at": 0, "call": "World/Probe:ScenarioProbe.Poke"},
      {"at": 0, "call": "**/Probe:ScenarioProbe.Poke"}]})");
  ScenarioPlayer player(s, "run.json", nullptr);
  std::string error;
  ASSERT_TRUE(Run(player, 1, error)) << error;
  // The call by type alone reaches one component, the one on A, which was created first. The exact
  // path and the wildcard path both lead to the other, hence its 2.
  EXPECT_EQ(a.pokes, 1);
  EXPECT_EQ(b.pokes, 2);
}

TEST_F(ScenarioPlay, ByTypeAnActiveObjectWinsOverAnInactiveOne) {
  // The inactive object is created first, so a search that simply took the first match would poke
  // the wrong one.
  auto& asleep = scene().CreateGameObject("Asleep");
  auto& sleeping = asleep.AddComponent<ScenarioProbe>();
  asleep.SetActive(false);
  auto& awake = scene().CreateGameObject("Awake").AddComponent<ScenarioProbe>();
  Scenario s = Parse(R"({"steps": [{"at": 0, "call": "ScenarioProbe.Poke"}]})");
  ScenarioPlayer player(s, "run.json", nullptr);
  std::string error;
  ASSERT_TRUE(Run(player, 1, error)) << error;
  EXPECT_EQ(awake.pokes, 1);
  EXPECT_EQ(sleeping.pokes, 0);
}

TEST_F(ScenarioPlay, AStepWhoseTargetIsMissingStopsWithItsPlace) {
  scene().CreateGameObject("Plain");
  // These texts all parse, since whether a target exists is known only once the step plays. The
  // first row pins the full message: file, step index, action and time.
  const BadCase cases[] = {
      {"tap nowhere", R"({"steps": [{"at": 0.1, "tap": "Canvas/Nothing"}]})",
       "run.json: steps[0] (tap at 0.1 s): there is no object Canvas/Nothing in the scene"},
      {"world object, no camera", R"({"steps": [{"at": 0, "press": "Plain"}]})", "there is no main camera"},
      {"call, nobody", R"({"steps": [{"at": 0, "call": "ScenarioProbe.Poke"}]})", "there is no ScenarioProbe in the scene"},
      {"call, wrong object", R"({"steps": [{"at": 0, "call": "Plain:ScenarioProbe.Poke"}]})", "Plain has no ScenarioProbe"},
  };
  for (const BadCase& c : cases) {
    Scenario s = Parse(c.text);
    ScenarioPlayer player(s, "run.json", nullptr);
    std::string error;
    // Each row starts again at 0 s; the first one fails in frame 1 and would leave the counter
    // there.
    frame_ = 0;
    EXPECT_FALSE(Run(player, 3, error)) << c.name;
    EXPECT_THAT(error, HasSubstr(c.expected)) << c.name;
  }
}

TEST_F(ScenarioPlay, DumpStepsTakeNamedSnapshotsAtTheirFrame) {
  scene().CreateGameObject("Ship").AddComponent<ScenarioProbe>();
  scene().CreateGameObject("Rock");
  Scenario s = Parse(R"({"steps": [{"at": 0.3, "dump": "early", "objects": ["Ship"]}, {"at": 0.3, "call": "ScenarioProbe.Poke"},
                                   {"at": 0.5, "dump": "later"}]})");
  // Only this test hands the player a recorder; the others have no dump steps and pass null.
  DumpRecorder recorder;
  ScenarioPlayer player(s, "run.json", &recorder);
  std::string error;
  // Six frames, 0 to 5, so that the dump at 0.5 s is still played.
  ASSERT_TRUE(Run(player, 6, error)) << error;
  const auto& snaps = recorder.Result()["snapshots"];
  ASSERT_EQ(snaps.size(), 2u);
  EXPECT_EQ(snaps[0]["name"], "early");
  EXPECT_EQ(snaps[0]["frame"], 3);
  // Compared with a tolerance of a few units in the last place, as 3 * 0.1 is not exactly the
  // double 0.3.
  EXPECT_DOUBLE_EQ(snaps[0]["time"].get<double>(), 0.3);
  ASSERT_EQ(snaps[0]["objects"].size(), 1u);
  // Taken before the call of the same time, which comes after it in the file.
  EXPECT_EQ(snaps[0]["objects"][0]["components"][0]["fields"]["pokes"], 0);
  // A dump step without a list of objects takes both objects of the scene, while "early" was
  // limited to the ship.
  EXPECT_EQ(snaps[1]["objects"].size(), 2u);
  EXPECT_EQ(snaps[1]["objects"][0]["components"][0]["fields"]["pokes"], 1);
}

}  // namespace
