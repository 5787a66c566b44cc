// Scene and template files: loading, bad input, Instantiate remapping, scene reload with survivors.
//
// Sections: loading every field kind · writing and reading back · bad files · Instantiate · placed
// templates · reload with survivors · reserved keys.
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/serialize/json_visitors.h"
#include "engine/serialize/content_checks.h"
#include "engine/serialize/scene_file.h"
#include "engine/serialize/scene_manager.h"
#include "engine/ui/rect_transform.h"
#include "support/world.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace engine {
namespace {

// The enumerator order matters: the name table in EnumNames<Mood> pairs with it by position, so
// Calm is 0 and Stormy is 1. One bad-file case depends on there being exactly two values, since it
// expects 2 to be refused with "it takes 0 to 1".
enum class Mood { Calm, Stormy };

struct Waypoint {
  Vec3 position{0};
  float wait = 0;
  void Visit(FieldVisitor& v) {
    v.Field("position", position);
    v.Field("wait", wait);
  }
};

// Carries one field for each kind of value the scene files are tested with, plus two static
// counters that tell whether hooks ran and how many instances were built. Adding a field here
// means adding it to Visit too, or files can neither set it nor write it back.
class Sample : public Component {
 public:
  // The defaults differ from the values in kGoodScene (count 1 against 7, speed 2 against 1.5,
  // Calm against Stormy), so a field the loader skipped would show up as a failed comparison.
  int count = 1;
  float speed = 2;
  bool flag = false;
  std::string label = "x";
  Color tint;
  Gradient sky;
  AnimationCurve curve;
  LayerMask mask;
  Mood mood = Mood::Calm;
  Quat turn{1, 0, 0, 0};
  Vec2 offset{0};
  std::vector<int> numbers;
  std::vector<Waypoint> route;
  Ref<GameObject> target;
  Ref<Sample> partner;
  std::vector<Ref<GameObject>> crew;
  AssetRef<Template> prefab;
  // Counts OnCreate calls, not objects: a prototype or a tree that was merely read leaves it
  // alone. SetUp zeroes it for each test, whereas constructed keeps growing and has to be compared
  // with an earlier reading.
  static inline int created = 0;
  static inline int constructed = 0;  // every copy read from a file, kept or not
  Sample() { ++constructed; }
  // The strings are the keys used in the JSON of these tests, so renaming one breaks the texts
  // below. A key called "type" or "enabled" would fail the reserved-key test at the end.
  void Visit(FieldVisitor& v) override {
    v.Field("count", count);
    v.Field("speed", speed);
    v.Field("flag", flag);
    v.Field("label", label);
    v.Field("tint", tint);
    v.Field("sky", sky);
    v.Field("curve", curve);
    v.Field("mask", mask);
    v.Field("mood", mood);
    v.Field("turn", turn);
    v.Field("offset", offset);
    v.Field("numbers", numbers);
    v.Field("route", route);
    v.Field("target", target);
    v.Field("partner", partner);
    v.Field("crew", crew);
    v.Field("prefab", prefab);
  }
  void OnCreate() override {
    ++created;
    // A creation hook must find objects that come later in the file.
    sawLater = Scene::Active().FindByName("Later") != nullptr;
  }
  // Left out of Visit on purpose of the check: no file can set it, so a true value can only come
  // from OnCreate.
  bool sawLater = false;
};
// Makes the class known under the name that files use in "type" and after the colon in references
// such as "#Later:Sample".
ENGINE_REGISTER_COMPONENT(Sample);

}  // namespace

// A specialization has to be declared in a namespace that encloses the template, so the unnamed
// namespace is closed before it and opened again afterwards. Mood stays visible here because
// unnamed namespace members are reachable from the enclosing one.
template <>
struct EnumNames<Mood> {
  static std::vector<std::string_view> Get() { return {"Calm", "Stormy"}; }
};

namespace {

// Gives each test a fresh world and its own content directory on disk, so relative paths such as
// "Scenes/Good.json" mean the files that test wrote and no others.
class SceneFileTest : public testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // The process id and the test name together keep test processes running side by side from
    // sharing, and deleting, each other's files.
    dir = fs::temp_directory_path() /
          ("hr_scene_" + std::to_string(::getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an interrupted run with the same process id may have left behind. When the
    // directory does not exist, remove_all simply removes nothing.
    fs::remove_all(dir);
    fs::create_directories(dir / "Scenes");
    Application::SetContentDir(dir);
    // The counter is static and outlives the fixture, so without this reset a test would also see
    // the hooks of the tests before it.
    Sample::created = 0;
  }
  void TearDown() override {
    // Reverse order of SetUp: the world is torn down while its content directory still exists, and
    // the files go last.
    WorldTest::TearDown();
    fs::remove_all(dir);
  }
  // Creates missing parent folders, then replaces the file's whole content. The stream is a
  // temporary, so it is flushed and closed at the end of the statement and the next line of a test
  // can already read the file.
  void Write(const std::string& rel, const std::string& text) {
    fs::create_directories((dir / rel).parent_path());
    std::ofstream(dir / rel) << text;
  }
  fs::path dir;
};

// Ship comes first yet refers to its child Hull and to Later, both of which appear further down,
// so references can be resolved only once the objects exist. Later points back with "#Ship",
// naming no component, which makes the two Samples refer to each other.
const char* kGoodScene = R"({"objects": [
  {"name": "Ship", "tag": "Player", "layer": 8, "position": [1, 2, 3], "euler": [0, 90, 0],
   "components": [{"type": "Sample", "count": 7, "speed": 1.5, "flag": true, "label": "Привет",
                   "tint": "#FF000080", "sky": ["#000000", "#FFFFFF"], "curve": [[0, 0, 0, 0], [1, 10, 0, 0]],
                   "mask": ["Default", 8], "mood": "Stormy", "turn": [0, 45, 0], "offset": [-1.5, 4], "numbers": [3, 4],
                   "route": [{"position": [5, 0, 5], "wait": 2}],
                   "target": "#Ship/Hull", "partner": "#Later:Sample", "crew": ["#Later", "#Ship/Hull"],
                   "prefab": "Templates/Buoy.json"}],
   "children": [{"name": "Hull", "active": false}]},
  {"name": "Later", "components": [{"type": "Sample", "partner": "#Ship"}]}
]})";

// The template that kGoodScene names by path: its own inner reference must survive the load.
const char* kBuoyTemplate = R"({"objects": [
  {"name": "Buoy", "components": [{"type": "Sample", "count": 3, "target": "#Buoy/Light"}],
   "children": [{"name": "Light"}]}
]})";

// The template has to be on disk before the load, because Ship's prefab field names it by path.
// The checks then go from plain values to the template and its placed copy, and last to references
// and hook counts.
TEST_F(SceneFileTest, LoadsEveryKindOfFieldAndRunsHooksAfterTheWholeBuild) {
  Write("Scenes/Good.json", kGoodScene);
  Write("Templates/Buoy.json", kBuoyTemplate);
  std::vector<ContentError> errors;
  // A load could fail without listing an error, so the message tests for an empty list before
  // taking its first entry.
  ASSERT_TRUE(SceneFile::LoadInto(scene(), "Scenes/Good.json", errors)) << (errors.empty() ? "" : errors[0].ToString());
  GameObject* ship = scene().FindPath("Ship");
  ASSERT_NE(ship, nullptr);
  auto* s = ship->GetComponent<Sample>();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(ship->Tag(), "Player");
  EXPECT_EQ(ship->Layer(), 8);
  EXPECT_EQ(ship->transform().Position(), Vec3(1, 2, 3));
  EXPECT_EQ(s->count, 7);
  EXPECT_FLOAT_EQ(s->speed, 1.5f);
  EXPECT_TRUE(s->flag);
  EXPECT_EQ(s->label, "Привет");
  // The last two hex digits of "#FF000080" are the alpha: 0x80 is 128, and 128 / 255 is about
  // 0.502.
  EXPECT_NEAR(s->tint.a, 128 / 255.f, 1e-3);
  // Two bare colours make a gradient from the first at 0 to the second at 1, so halfway between
  // black and white red is 0.5.
  EXPECT_NEAR(s->sky.Evaluate(0.5f).r, 0.5f, 1e-3);
  EXPECT_NEAR(s->curve.Evaluate(1), 10, 1e-4);
  // The mask list mixes a layer name and a number: "Default" sets bit 0 and 8 sets bit 8, which
  // gives 1 + 256 = 257.
  EXPECT_EQ(s->mask.value, (1u << 0) | (1u << 8));
  EXPECT_EQ(s->mood, Mood::Stormy);
  // The file gives three numbers for a quaternion field, and they are read as Euler angles in
  // degrees. The comparison converts back and allows for rounding.
  EXPECT_NEAR(QuatToEuler(s->turn).y, 45, 1e-3);
  EXPECT_EQ(s->offset, Vec2(-1.5f, 4));
  ASSERT_TRUE(s->prefab) << "a template referenced by its path";
  ASSERT_NE(s->prefab->Root(), nullptr);
  EXPECT_EQ(s->prefab->Root()->Name(), "Buoy");
  auto* buoy = s->prefab->Root()->GetComponent<Sample>();
  ASSERT_NE(buoy, nullptr);
  EXPECT_EQ(buoy->count, 3);
  // Inside the prototype, "#Buoy/Light" must lead to the prototype's own child. This is the
  // starting point for the next check, where the copy has to lead to a different Light.
  EXPECT_EQ(buoy->target.Get(), &s->prefab->Root()->transform().GetChild(0)->gameObject());
  GameObject& placed = Instantiate(*s->prefab->Root());
  EXPECT_EQ(placed.GetComponent<Sample>()->target.Get(), &placed.transform().GetChild(0)->gameObject())
      << "a copy of a loaded template points into itself, not into the prototype";
  EXPECT_EQ(placed.GetScene(), &scene());
  EXPECT_EQ(s->numbers, (std::vector<int>{3, 4}));
  ASSERT_EQ(s->route.size(), 1u);
  EXPECT_FLOAT_EQ(s->route[0].wait, 2);
  EXPECT_EQ(s->target.Get(), scene().FindPath("Ship/Hull"));
  EXPECT_EQ(s->partner.Get(), scene().FindPath("Later")->GetComponent<Sample>());
  ASSERT_EQ(s->crew.size(), 2u);
  EXPECT_EQ(s->crew[0].Get(), scene().FindPath("Later")) << "references inside a list";
  EXPECT_EQ(s->crew[1].Get(), scene().FindPath("Ship/Hull"));
  EXPECT_EQ(scene().FindPath("Later")->GetComponent<Sample>()->partner.Get(), s) << "#Ship picks its Sample";
  EXPECT_FALSE(scene().FindPath("Ship/Hull")->ActiveSelf());
  EXPECT_TRUE(s->sawLater);
  EXPECT_EQ(Sample::created, 3) << "the scene's two and the placed copy; the prototype runs no hooks";
}

TEST_F(SceneFileTest, WriteThenReadGivesTheSameFields) {
  Write("Scenes/Good.json", kGoodScene);
  Write("Templates/Buoy.json", kBuoyTemplate);
  std::vector<ContentError> errors;
  // Read returns trees the caller owns and puts nothing in the scene, so the round trip works on
  // roots directly.
  auto roots = SceneFile::Read("Scenes/Good.json", errors);
  ASSERT_TRUE(errors.empty());
  // Both roots are written, since Ship's partner and crew refer to Later and a text without it
  // would be refused as pointing to nothing. The pointers are borrowed; roots must outlive the
  // call.
  std::string text = SceneFile::Write({roots[0].get(), roots[1].get()});
  auto again = SceneFile::ReadText(text, "roundtrip", errors);
  // The same error list is used for both reads, which works because it was just asserted to be
  // empty. The streamed message is evaluated only on failure, when there is a first entry to
  // print.
  ASSERT_TRUE(errors.empty()) << errors[0].ToString();
  // Comparing the JSON covers every field Visit names without needing an equality operator on
  // Sample. Only Ship's component is compared, not Later's.
  EXPECT_EQ(FieldsToJson(*roots[0]->GetComponent<Sample>()), FieldsToJson(*again[0]->GetComponent<Sample>()));
}

struct BadCase {
  const char* name;
  const char* text;
  const char* where;  // expected in the message
  const char* what;
  // Zero means the line is not checked. The syntax error expects 2 because its text has a line
  // break right before the faulty object.
  int line;
};

TEST_F(SceneFileTest, BadFilesAreListedAndBuildNothing) {
  // Several numbers are chosen to fit the parser but not the field: 1e39 is a valid double yet
  // above the largest float, about 3.4e38, and 4294967296 is 2^32, which cut to 32 bits would
  // become 0 and pass for a valid layer. Keep the second entry in place, because the end of the
  // test picks it by index.
  const std::vector<BadCase> cases = {
      {"syntax error", "{\"objects\": [\n  {\"name\": \"A\",,}\n]}", "", "syntax error", 2},
      {"unknown component", R"({"objects": [{"name": "A", "components": [{"type": "NoSuchThing"}]}]})", "A:components[0]",
       "unknown component type \"NoSuchThing\"", 0},
      {"wrong field type", R"({"objects": [{"name": "A", "components": [{"type": "Sample", "count": "many"}]}]})",
       "A:Sample.count", "expects an integer", 0},
      {"reference to nothing", R"({"objects": [{"name": "A", "components": [{"type": "Sample", "target": "#Nope"}]}]})",
       "A:Sample.target", "points to nothing", 0},
      {"unknown field", R"({"objects": [{"name": "A", "components": [{"type": "Sample", "cuont": 2}]}]})", "A:Sample.cuont",
       "unknown field", 0},
      {"bad enum name", R"({"objects": [{"name": "A", "components": [{"type": "Sample", "mood": "Sunny"}]}]})", "A:Sample.mood",
       "not one of Calm, Stormy", 0},
      // Keys of small records of the wrong kind, and numbers a field cannot hold.
      {"curve key of the wrong kind",
       R"({"objects": [{"name": "A", "components": [{"type": "Sample", "curve": {"keys": [{"time": "late"}]}}]}]})",
       "A:Sample.curve", "keys[0].time: expects a number, got a text", 0},
      {"gradient key time of the wrong kind",
       R"({"objects": [{"name": "A", "components": [{"type": "Sample", "sky": {"colorKeys": [{"color": "#FFFFFF", "time": [1]}]}}]}]})",
       "A:Sample.sky", "colorKeys[0].time: expects a number, got an array", 0},
      {"colour beyond a float", R"({"objects": [{"name": "A", "components": [{"type": "Sample", "tint": [1e39, 0, 0]}]}]})",
       "A:Sample.tint", "expects a colour", 0},
      {"vector beyond a float", R"({"objects": [{"name": "A", "components": [{"type": "Sample", "offset": [0, -1e39]}]}]})",
       "A:Sample.offset", "element 1 (-1e+39) is out of a float's range", 0},
      {"layer beyond 31 in a mask", R"({"objects": [{"name": "A", "components": [{"type": "Sample", "mask": [4294967296]}]}]})",
       "A:Sample.mask", "4294967296 is not a layer", 0},
      {"enum number beyond its names", R"({"objects": [{"name": "A", "components": [{"type": "Sample", "mood": 2}]}]})",
       "A:Sample.mood", "2 is not a value of the field (it takes 0 to 1)", 0},
      {"fraction in an integer field", R"({"objects": [{"name": "A", "components": [{"type": "Sample", "count": 2.5}]}]})",
       "A:Sample.count", "expects an integer", 0},
      // Beside "objects" a file holds only the note of the script that wrote it.
      {"unknown top key", R"({"objects": [{"name": "A"}], "objcts": []})", "", "unknown key \"objcts\"", 0},
      {"generated note not a text", R"({"_generated": true, "objects": [{"name": "A"}]})", "_generated", "expects a text", 0},
  };
  // Each case starts with an empty error list, and the expected message must be the first entry,
  // not just one of several. The ASSERT guards the reads of errors[0]; if it fails, the remaining
  // cases do not run.
  for (const BadCase& c : cases) {
    std::vector<ContentError> errors;
    auto roots = SceneFile::ReadText(c.text, "Scenes/Bad.json", errors);
    EXPECT_TRUE(roots.empty()) << c.name;
    ASSERT_FALSE(errors.empty()) << c.name;
    EXPECT_EQ(errors[0].file, "Scenes/Bad.json");
    EXPECT_THAT(errors[0].where, ::testing::HasSubstr(c.where)) << c.name;
    EXPECT_THAT(errors[0].what, ::testing::HasSubstr(c.what)) << c.name;
    if (c.line) {
      EXPECT_EQ(errors[0].line, c.line) << c.name;
    }
  }
  // And a load of a bad file leaves the running scene alone.
  scene().CreateGameObject("Keep");
  // Index 1 is the unknown component: well-formed JSON that fails only when objects are built.
  // This goes through SceneManager, unlike the loop above, to show that Keep is not cleared away
  // before the new file has proved good.
  Write("Scenes/Bad.json", cases[1].text);
  std::vector<ContentError> errors;
  EXPECT_FALSE(SceneManager::LoadSceneNow("Scenes/Bad.json", errors));
  EXPECT_NE(scene().FindByName("Keep"), nullptr);
  // Many of the cases above contain a Sample, so zero also shows that no rejected file got as far
  // as running a creation hook.
  EXPECT_EQ(Sample::created, 0);
}

// A reference is inner when its target lies in the copied tree and outer otherwise. The set-up
// covers both kinds for single fields and for a list, and the inner ones for objects and
// components alike.
TEST_F(SceneFileTest, InstantiateRemapsInnerReferencesAndKeepsOuterOnes) {
  GameObject& outside = scene().CreateGameObject("Outside");
  // The prototype is held by a unique_ptr and never placed in the scene, so its two Samples run no
  // hooks and the final count of 2 belongs to the copy alone.
  auto proto = std::make_unique<GameObject>("Boat");
  auto& s = proto->AddComponent<Sample>();
  GameObject& mast = proto->AddChild(std::make_unique<GameObject>("Mast"));
  auto& ms = mast.AddComponent<Sample>();
  s.target = &mast;
  s.partner = &ms;
  ms.target = &outside;
  // One entry of each sort: outside the tree, a child in it, and the root being copied. The order
  // is checked again by index in the copy.
  s.crew = {Ref<GameObject>(&outside), Ref<GameObject>(&mast), Ref<GameObject>(proto.get())};
  s.count = 42;
  s.route = {{Vec3(1, 2, 3), 4}};

  // The pose passed here replaces the prototype's, while the remaining values are copied.
  GameObject& copy = Instantiate(*proto, Vec3(5, 0, 0), Quat(1, 0, 0, 0));
  auto* cs = copy.GetComponent<Sample>();
  GameObject* cmast = &copy.transform().GetChild(0)->gameObject();
  EXPECT_NE(cs, &s);
  EXPECT_EQ(cs->target.Get(), cmast) << "inner object reference remapped";
  EXPECT_EQ(cs->partner.Get(), cmast->GetComponent<Sample>()) << "inner component reference remapped";
  EXPECT_EQ(cmast->GetComponent<Sample>()->target.Get(), &outside) << "outer reference kept";
  ASSERT_EQ(cs->crew.size(), 3u);
  EXPECT_EQ(cs->crew[0].Get(), &outside) << "outer reference in a list kept";
  EXPECT_EQ(cs->crew[1].Get(), cmast) << "inner reference in a list remapped";
  EXPECT_EQ(cs->crew[2].Get(), &copy) << "a reference to the copied root itself remapped";
  EXPECT_EQ(cs->count, 42);
  EXPECT_EQ(cs->route[0].position, Vec3(1, 2, 3));
  EXPECT_EQ(copy.transform().Position(), Vec3(5, 0, 0));
  EXPECT_EQ(Sample::created, 2) << "the copy's hooks ran before Instantiate returned";
  EXPECT_EQ(copy.Name(), "Boat");
}

// A layout places the same template several times: each copy keeps its inner references, takes the
// record's pose and name, has its components patched from the record, and can be pointed at from the
// rest of the file like any object written out in full.
TEST_F(SceneFileTest, PlacedTemplatesAreCopiedPatchedAndReachable) {
  Write("Templates/Buoy.json", kBuoyTemplate);
  // The first record gives no name, so that copy keeps the template's "Buoy"; the second becomes
  // "East". Reference paths use these final names: "#Bay/East/Light" goes through the renamed copy
  // to a child that exists only in the template. East's own record also points forward to Keeper.
  Write("Scenes/Bay.json", R"({"objects": [
    {"name": "Bay", "children": [
      {"template": "Templates/Buoy.json", "position": [4, 0, 0]},
      {"name": "East", "template": "Templates/Buoy.json", "euler": [0, 90, 0], "tag": "Marker",
       "components": [{"type": "Sample", "count": 9, "partner": "#Keeper:Sample"}],
       "children": [{"name": "Flag"}]}]},
    {"name": "Keeper", "components": [{"type": "Sample", "target": "#Bay/East/Light", "partner": "#Bay/Buoy:Sample"}]}
  ]})");
  std::vector<ContentError> errors;
  ASSERT_TRUE(SceneFile::LoadInto(scene(), "Scenes/Bay.json", errors)) << (errors.empty() ? "" : errors[0].ToString());
  // Finds the western copy without doubt, as the other one was renamed to East and the template's
  // prototype is not in the scene.
  GameObject* west = scene().FindByName("Buoy");
  GameObject* east = scene().FindByName("East");
  GameObject* keeper = scene().FindByName("Keeper");
  ASSERT_TRUE(west && east && keeper);
  auto* ws = west->GetComponent<Sample>();
  auto* es = east->GetComponent<Sample>();
  EXPECT_EQ(east->GetComponents<Sample>().size(), 1u) << "the record's Sample patches the template's, it adds none";
  EXPECT_EQ(ws->count, 3) << "an unpatched copy keeps the template's values";
  EXPECT_EQ(es->count, 9);
  EXPECT_EQ(es->partner.Get(), keeper->GetComponent<Sample>());
  EXPECT_EQ(ws->target.Get(), &west->transform().Find("Light")->gameObject()) << "inner reference points into its own copy";
  // East's record patches count and partner but not target, so target must still come from the
  // template and lead to East's own Light, not to the one under Buoy.
  EXPECT_EQ(es->target.Get(), &east->transform().Find("Light")->gameObject());
  EXPECT_EQ(keeper->GetComponent<Sample>()->target.Get(), es->target.Get());
  EXPECT_EQ(keeper->GetComponent<Sample>()->partner.Get(), ws);
  EXPECT_EQ(west->transform().Position(), Vec3(4, 0, 0));
  EXPECT_NEAR(east->transform().EulerAngles().y, 90, 1e-3);
  EXPECT_EQ(east->Tag(), "Marker");
  // Two children: Light from the template and Flag from the record, so the record's list adds to
  // the template's instead of replacing it.
  ASSERT_EQ(east->transform().ChildCount(), 2);
  EXPECT_EQ(east->transform().GetChild(1)->gameObject().Name(), "Flag") << "the record's children come after the template's";
}

// A HUD piece is a template placed on a canvas: its root keeps the anchors and the anchored position
// the template gives unless the record moves it.
TEST_F(SceneFileTest, PlacedUiTemplatesKeepTheirLayout) {
  Write("Templates/Panel.json",
        R"({"objects": [{"name": "Panel", "rect": {"anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1],
                                                 "anchoredPosition": [0, -172], "sizeDelta": [300, 56]}}]})");
  // The first record has no "rect" at all, and the second gives just an anchored position.
  // Anything else about the layout, such as the size of 300 by 56, has to come from the template.
  Write(
      "Scenes/Hud.json",
      R"({"objects": [{"name": "Canvas", "rect": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "sizeDelta": [540, 960]},
    "children": [{"template": "Templates/Panel.json"},
                 {"name": "Lower", "template": "Templates/Panel.json", "rect": {"anchoredPosition": [10, -400]}}]}]})");
  std::vector<ContentError> errors;
  auto roots = SceneFile::Read("Scenes/Hud.json", errors);
  ASSERT_TRUE(errors.empty()) << errors[0].ToString();
  // The first child's record never mentions a rect, so this cast succeeds only if the copy took
  // over the template's kind of transform. A plain Transform would give null, which the assertion
  // below catches before the pointers are used.
  auto* kept = dynamic_cast<RectTransform*>(roots[0]->transform().GetChild(0));
  auto* moved = dynamic_cast<RectTransform*>(roots[0]->transform().GetChild(1));
  ASSERT_TRUE(kept && moved);
  EXPECT_EQ(kept->AnchorMin(), Vec2(0.5f, 1));
  EXPECT_EQ(kept->AnchoredPosition(), Vec2(0, -172));
  EXPECT_EQ(kept->SizeDelta(), Vec2(300, 56));
  EXPECT_EQ(moved->AnchoredPosition(), Vec2(10, -400));
  EXPECT_EQ(moved->SizeDelta(), Vec2(300, 56));
}

// Loop places itself directly, while Ping and Pong place each other. Without detection of such
// cycles, building either would never end. Data.json exists but holds an asset instead of objects,
// which sets it apart from the missing file.
TEST_F(SceneFileTest, BadPlacedTemplatesAreListedAndBuildNothing) {
  Write("Templates/Loop.json", R"({"objects": [{"name": "Loop", "children": [{"template": "Templates/Loop.json"}]}]})");
  Write("Templates/Ping.json", R"({"objects": [{"name": "Ping", "children": [{"template": "Templates/Pong.json"}]}]})");
  Write("Templates/Pong.json", R"({"objects": [{"name": "Pong", "children": [{"template": "Templates/Ping.json"}]}]})");
  Write("Settings/Data.json", R"({"type": "NoSuchAsset"})");
  struct Case {
    const char* name;
    const char* text;
    const char* what;
  };
  const std::vector<Case> cases = {
      {"missing file", R"({"objects": [{"name": "A", "template": "Templates/Nope.json"}]})", "could not be read"},
      {"not a text", R"({"objects": [{"name": "A", "template": 5}]})", "expects the path of a template file"},
      {"places itself", R"({"objects": [{"name": "A", "template": "Templates/Loop.json"}]})", "places itself"},
      {"through another", R"({"objects": [{"name": "A", "template": "Templates/Ping.json"}]})", "places itself"},
      {"not a template", R"({"objects": [{"name": "A", "template": "Settings/Data.json"}]})", "could not be read"},
      {"bad patch",
       R"({"objects": [{"name": "A", "template": "Templates/Buoy.json", "components": [{"type": "Sample", "count": "x"}]}]})",
       "expects an integer"},
  };
  // Needed by the "bad patch" case: the template itself must load, so that the error can only come
  // from the record's count.
  Write("Templates/Buoy.json", kBuoyTemplate);
  for (const Case& c : cases) {
    std::vector<ContentError> errors;
    auto roots = SceneFile::ReadText(c.text, "Scenes/Bad.json", errors);
    EXPECT_TRUE(roots.empty()) << c.name;
    bool named = false;
    // Looks through all errors, unlike the test of plain bad files, so the expected text may stand
    // anywhere in the list.
    for (auto& e : errors) named |= e.ToString().find(c.what) != std::string::npos;
    EXPECT_TRUE(named) << c.name << ": " << (errors.empty() ? "no error" : errors.back().ToString());
  }
}

// What the scene checks saw of Scenes/Once.json: the roots they were given.
std::vector<const GameObject*> onceChecked;
// The constant exists so that the check is registered during static initialization, before any
// test runs. It stays registered for the whole process and is called for other files too, hence
// the filter on the file name. Clearing first means the list describes the latest load only.
const bool kOnceCheck = ContentChecks::AddSceneCheck(
    [](const std::string& file, const ContentChecks::Roots& roots, std::vector<ContentError>&) {
      if (file != "Scenes/Once.json") return;
      onceChecked.clear();
      // Plain addresses without ownership. They may outlive their objects, so the test compares
      // them and never follows them.
      for (const auto& r : roots) onceChecked.push_back(r.get());
    });

TEST_F(SceneFileTest, ALoadReadsTheFileOnceAndBuildsTheTreesItsChecksSaw) {
  Write("Scenes/Once.json", R"({"objects": [{"name": "Level", "components": [{"type": "Sample"}]},
                                             {"name": "Dock", "components": [{"type": "Sample"}]}]})");
  // A difference is taken because constructed is not reset between tests. Level and Dock have one
  // Sample each, so 2 is the minimum; reading the file twice would give 4.
  const int before = Sample::constructed;
  std::vector<ContentError> errors;
  ASSERT_TRUE(SceneManager::LoadSceneNow("Scenes/Once.json", errors));
  EXPECT_EQ(Sample::constructed - before, 2) << "one build of each object: no check copy, no second read";
  ASSERT_EQ(onceChecked.size(), 2u);
  EXPECT_EQ(onceChecked[0], scene().FindByName("Level")) << "the checked tree is the one in the scene";
  EXPECT_EQ(onceChecked[1], scene().FindByName("Dock"));
}

// Loads once at once, marks Global as persistent, then loads the same scene again by index. Index
// 0 is the first entry of scenes.json, which is why the list must be read before LoadScene(0).
TEST_F(SceneFileTest, ReloadKeepsPersistentObjectsAndReplacesTheRest) {
  Write("scenes.json", R"({"scenes": ["Scenes/A.json"]})");
  Write("Scenes/A.json", R"({"objects": [{"name": "Level", "components": [{"type": "Sample"}]},
                                          {"name": "Global", "components": [{"type": "Sample"}]}]})");
  std::vector<ContentError> errors;
  ASSERT_TRUE(SceneManager::ReadSceneList(errors));
  ASSERT_TRUE(SceneManager::LoadSceneNow("Scenes/A.json", errors));
  GameObject* global = scene().FindByName("Global");
  // Held as a Ref because the object is due to be destroyed, and a Ref can still be asked IsAlive
  // afterwards where a raw pointer could not.
  Ref<GameObject> level(scene().FindByName("Level"));
  global->SetPersistent(true);
  Ref<GameObject> globalRef(global);

  SceneManager::LoadScene(0);
  EXPECT_TRUE(level.IsAlive()) << "the load waits for the end of the frame";
  testing::RunFrames(1);
  EXPECT_FALSE(level.IsAlive());
  EXPECT_TRUE(globalRef.IsAlive());
  EXPECT_NE(scene().FindByName("Level"), nullptr) << "the scene's objects are built anew";
  // The file's own Global is built again beside the survivor, so the three are the old Global, the
  // new Global and the new Level. Being persistent does not stop the file from creating its
  // namesake.
  EXPECT_EQ(scene().FindAll<Sample>().size(), 3u) << "the survivor and the file's two";
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// Scene files keep a component's type and enabled flag beside its fields, so a field under either
// name could never be loaded: catch that for every registered component, the game's included.
TEST(RegisteredComponentsTest, NoFieldUsesAKeyScenesReserve) {
  for (const TypeInfo* info : Types::All()) {
    // Assets are not components, and a type without a factory cannot be built here, so both are
    // passed over.
    if (info->isAsset || !info->createComponent) continue;
    std::unique_ptr<Component> c = info->createComponent();
    // The keys are taken from what a freshly built component writes, with no scene or owning
    // object, so a newly registered component is covered without a change to this test.
    Json fields = FieldsToJson(*c);
    EXPECT_FALSE(fields.contains("type")) << info->name;
    EXPECT_FALSE(fields.contains("enabled")) << info->name;
  }
}

}  // namespace
}  // namespace engine
