// The hook order of docs/design.md, walked as a table, plus deferred destroy and Ref liveness.
//
// Sections: the hook order table · physics steps and their carry-over · Ref liveness and deferred
// destroy · hierarchy lookups · transform spaces · callbacks and events.
#include "engine/core/action.h"
#include "engine/core/log.h"
#include "engine/core/player_loop.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "support/world.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace engine {
namespace {

// Points at the running fixture's journal and is null the rest of the time. Note checks it first,
// so a recorder whose hooks run without a LifecycleTest around it writes nothing.
std::vector<std::string>* gJournal = nullptr;

// Records every hook it receives as "name:Hook".
class Recorder : public Component {
 public:
  explicit Recorder(std::string n = "r") : name(std::move(n)) {}
  std::string name;
  // Called after this recorder's own "Frame" entry is written, so whatever it sets off lands later
  // in the journal. It is handed the recorder itself, which lets a test destroy or alter the
  // component from inside its own hook.
  std::function<void(Recorder&)> onFrame;
  void Note(const char* hook) {
    if (gJournal) gJournal->push_back(name + ":" + hook);
  }
  void OnCreate() override { Note("Create"); }
  void OnActivate() override { Note("Activate"); }
  void OnDeactivate() override { Note("Deactivate"); }
  void OnFirstFrame() override { Note("FirstFrame"); }
  void OnFrame() override {
    Note("Frame");
    if (onFrame) onFrame(*this);
  }
  void OnAfterFrame() override { Note("AfterFrame"); }
  void OnPhysicsStep() override { Note("Physics"); }
  void OnDestroy() override { Note("Destroy"); }
};

class LifecycleTest : public testing::WorldTest {
 protected:
  void SetUp() override {
    // The journal is hooked up after the base class has finished its own setup, so hooks run
    // during that setup are not recorded.
    WorldTest::SetUp();
    gJournal = &journal;
  }
  void TearDown() override {
    // The world goes down while gJournal still points at a live vector, so hooks that run during
    // the teardown have somewhere valid to write. The pointer is cleared afterwards because the
    // journal dies with the fixture.
    WorldTest::TearDown();
    gJournal = nullptr;
  }
  std::vector<std::string> journal;
};

// One row: act gets a fresh scene, and expected is the whole journal afterwards. The two are
// compared for equality, so an extra, missing or swapped hook fails the row.
struct HookCase {
  const char* name;
  std::function<void(Scene&)> act;
  std::vector<std::string> expected;
};

TEST_F(LifecycleTest, HookOrderTable) {
  const std::vector<HookCase> cases = {
      {"add to an active object runs create and activate at once",
       [](Scene& s) { s.CreateGameObject("a").AddComponent<Recorder>("a"); },
       {"a:Create", "a:Activate"}},
      {"the first frame runs first-frame, physics steps before frame, then after-frame",
       [](Scene& s) {
         s.CreateGameObject("a").AddComponent<Recorder>("a");
         // The frame is as long as one physics step, yet no Physics entry is expected: the
         // recorder has not had its first frame when the steps of this frame run.
         testing::RunFrames(1, 0.02f);
       },
       {"a:Create", "a:Activate", "a:FirstFrame", "a:Frame", "a:AfterFrame"}},
      {"physics runs only once started, so the second frame shows it before frame",
       [](Scene& s) {
         s.CreateGameObject("a").AddComponent<Recorder>("a");
         testing::RunFrames(2, 0.02f);
       },
       {"a:Create", "a:Activate", "a:FirstFrame", "a:Frame", "a:AfterFrame", "a:Physics", "a:Frame", "a:AfterFrame"}},
      {"created inactive: nothing until the first activation",
       [](Scene& s) {
         GameObject& g = s.CreateGameObject("a");
         // Must come before AddComponent, since adding to an active object runs Create and
         // Activate at once, as the first row shows.
         g.SetActive(false);
         g.AddComponent<Recorder>("a");
         // This frame must leave no entry. None is run after the activation, which is why the
         // expected list stops before FirstFrame.
         testing::RunFrames(1);
         g.SetActive(true);
       },
       {"a:Create", "a:Activate"}},
      {"a disabled component is created but not activated",
       [](Scene& s) {
         GameObject& g = s.CreateGameObject("a");
         g.SetActive(false);
         // The object is still inactive here, so the component can be disabled before it was ever
         // activated. On an active object it would already have noted Activate.
         g.AddComponent<Recorder>("a").SetEnabled(false);
         g.SetActive(true);
         testing::RunFrames(1);
       },
       {"a:Create"}},
      {"deactivating the parent deactivates the child; reactivating activates again without a second create",
       [](Scene& s) {
         GameObject& p = s.CreateGameObject("p");
         p.AddComponent<Recorder>("p");
         s.CreateGameObject("c", &p.transform()).AddComponent<Recorder>("c");
         p.SetActive(false);
         p.SetActive(true);
       },
       {"p:Create", "p:Activate", "c:Create", "c:Activate", "p:Deactivate", "c:Deactivate", "p:Activate", "c:Activate"}},
      {"disabling and enabling a component of an active object deactivates and activates only it",
       [](Scene& s) {
         GameObject& g = s.CreateGameObject("a");
         auto& a = g.AddComponent<Recorder>("a");
         g.AddComponent<Recorder>("b");
         a.SetEnabled(false);
         // Repeating the same value must change nothing: the expected list has a single Deactivate
         // for a, and none for b.
         a.SetEnabled(false);
         a.SetEnabled(true);
       },
       {"a:Create", "a:Activate", "b:Create", "b:Activate", "a:Deactivate", "a:Activate"}},
      {"moving under an inactive parent deactivates; moving back activates, never creating twice",
       [](Scene& s) {
         GameObject& p = s.CreateGameObject("p");
         GameObject& q = s.CreateGameObject("q");
         q.SetActive(false);
         GameObject& c = s.CreateGameObject("c", &p.transform());
         c.AddComponent<Recorder>("c");
         c.transform().SetParent(&q.transform());
         // Writes the state between the two moves into the journal, so its place among the hooks
         // is checked along with its value.
         if (gJournal) gJournal->push_back(c.ActiveInHierarchy() ? "active" : "inactive");
         c.transform().SetParent(&p.transform(), false);
       },
       {"c:Create", "c:Activate", "c:Deactivate", "inactive", "c:Activate"}},
      {"an object first activated by moving it under an active parent runs its creation then",
       [](Scene& s) {
         GameObject& p = s.CreateGameObject("p");
         GameObject& q = s.CreateGameObject("q");
         q.SetActive(false);
         GameObject& c = s.CreateGameObject("c", &q.transform());
         c.AddComponent<Recorder>("c");
         // A marker showing that adding the component under the inactive q ran no hook; Create and
         // Activate must come after it, from the move itself.
         if (gJournal) gJournal->push_back("moving");
         c.transform().SetParent(&p.transform());
       },
       {"moving", "c:Create", "c:Activate"}},
      {"destroy is deferred to the end of the frame and runs deactivate then destroy",
       [](Scene& s) {
         GameObject& g = s.CreateGameObject("a");
         g.AddComponent<Recorder>("a");
         s.Destroy(&g);
         // Separates the request from its effect. The object still goes through FirstFrame, Frame
         // and AfterFrame before Deactivate and Destroy.
         if (gJournal) gJournal->push_back("requested");
         testing::RunFrames(1, 0.001f);
       },
       {"a:Create", "a:Activate", "requested", "a:FirstFrame", "a:Frame", "a:AfterFrame", "a:Deactivate", "a:Destroy"}},
      {"an object destroyed before it was ever created runs no destroy hook",
       [](Scene& s) {
         GameObject& g = s.CreateGameObject("a");
         g.SetActive(false);
         g.AddComponent<Recorder>("a");
         // Destroy pairs with Create: this recorder never became active, so it never had Create
         // and is owed no Destroy, and the journal stays empty.
         s.DestroyImmediate(&g);
       },
       {}},
      {"a component added during a frame gets its first frame before its first frame",
       [](Scene& s) {
         GameObject& g = s.CreateGameObject("a");
         auto& r = g.AddComponent<Recorder>("a");
         // Adds b in the middle of a's Frame. b gets Create and Activate on the spot but no
         // AfterFrame in this frame; its FirstFrame opens the next one, ahead of a's Frame.
         r.onFrame = [&g](Recorder& self) {
           if (!g.GetComponents<Recorder>().empty() && g.GetComponents<Recorder>().size() == 1) g.AddComponent<Recorder>("b");
           self.onFrame = nullptr;
         };
         // Two frames of 0.001 s make 0.002 s, short of a 0.02 s step, so a gets no Physics entry
         // in the second frame although it has started by then.
         testing::RunFrames(2, 0.001f);
       },
       {"a:Create", "a:Activate", "a:FirstFrame", "a:Frame", "b:Create", "b:Activate", "a:AfterFrame", "b:FirstFrame", "a:Frame",
        "b:Frame", "a:AfterFrame", "b:AfterFrame"}},
  };
  for (const HookCase& c : cases) {
    // The reset comes before the clear, so entries from hooks run while the previous row's objects
    // go away do not leak into this row. scene() is asked for after the reset and so gives the new
    // scene.
    testing::ResetWorld();
    journal.clear();
    c.act(scene());
    EXPECT_EQ(journal, c.expected) << c.name;
  }
}

TEST_F(LifecycleTest, PhysicsStepsSeeTheFixedLengthAndCarryTheRemainder) {
  // Both hooks read the same Time::DeltaTime(), which has to give the fixed step length inside a
  // step and the frame's length in OnFrame. One shared list keeps their order.
  struct Probe : Component {
    std::vector<float> seen;
    void OnPhysicsStep() override { seen.push_back(Time::DeltaTime()); }
    void OnFrame() override { seen.push_back(-Time::DeltaTime()); }
  };
  auto& p = scene().CreateGameObject("p").AddComponent<Probe>();
  // Each entry: the frame's length; then the steps (positive: each one's length) and the frame (its
  // length, negative) in the order the hooks saw them, and the time carried to the next frame.
  struct FrameCase {
    float dt;
    std::vector<float> seen;
    float carried;
  };
  const FrameCase frames[] = {
      // 0.05 s: two steps run, but the component starts after physics, so it sees none; 0.01 carried.
      {0.05f, {-0.05f}, 0.01f},
      // 0.01 carried + 0.05: three steps, nothing left.
      {0.05f, {0.02f, 0.02f, 0.02f, -0.05f}, 0.f},
      // 0.05 again: two steps, 0.01 carried.
      {0.05f, {0.02f, 0.02f, -0.05f}, 0.01f},
      // 0.01 + 0.005: no step at all this frame; 0.015 waits.
      {0.005f, {-0.005f}, 0.015f},
      // 0.015 + 0.005: exactly one step.
      {0.005f, {0.02f, -0.005f}, 0.f},
  };
  int n = 0;
  for (const FrameCase& f : frames) {
    // Just the record is cleared, not the carried time. Each row starts from what the row before
    // left over, so rows can't be reordered or removed without working out the later ones again.
    p.seen.clear();
    testing::RunFrames(1, f.dt);
    // Stops the test on a mismatch, because the loop below indexes both lists by the expected
    // size.
    ASSERT_EQ(p.seen.size(), f.seen.size()) << "frame " << n;
    for (size_t i = 0; i < f.seen.size(); ++i) EXPECT_FLOAT_EQ(p.seen[i], f.seen[i]) << "frame " << n << ", hook " << i;
    // Compared with a tolerance, since adding frame times and taking off steps of 0.02 leaves
    // small rounding errors in a float.
    EXPECT_NEAR(PlayerLoop::Accumulator(), f.carried, 1e-5f) << "frame " << n;
    ++n;
  }
}

TEST_F(LifecycleTest, RefReadsEmptyOnlyAfterTheDeferredDestroy) {
  GameObject& g = scene().CreateGameObject("a");
  Recorder& r = g.AddComponent<Recorder>("a");
  Ref<GameObject> go(&g);
  Ref<Recorder> comp(&r);
  scene().Destroy(&g);
  EXPECT_TRUE(go.IsAlive()) << "destroy waits for the end of the frame";
  // The request shows on the object at once, while it is still alive. After the next frame g and r
  // refer to destroyed objects, so from there on the handles alone are used.
  EXPECT_TRUE(g.DestroyRequested());
  testing::RunFrames(1);
  EXPECT_FALSE(go.IsAlive());
  EXPECT_FALSE(comp.IsAlive());
  EXPECT_EQ(go.Get(), nullptr);
  // A new object in the freed slot must not revive the old handle.
  GameObject& other = scene().CreateGameObject("b");
  EXPECT_FALSE(go.IsAlive());
  EXPECT_TRUE(Ref<GameObject>(&other).IsAlive());
}

TEST_F(LifecycleTest, DestroyingAComponentFromItsOwnFrameIsSafe) {
  GameObject& g = scene().CreateGameObject("a");
  auto& r = g.AddComponent<Recorder>("a");
  auto& other = g.AddComponent<Recorder>("b");
  // Removes a from the object while the loop is going through the frame hooks. b comes after it
  // and must not be skipped when a drops out.
  r.onFrame = [&](Recorder& self) { scene().DestroyImmediate(&self); };
  testing::RunFrames(2);
  EXPECT_EQ(g.GetComponents<Recorder>().size(), 1u);
  EXPECT_EQ(g.GetComponents<Recorder>()[0], &other);
  // One Frame for each of the two frames, including the one in which a was destroyed.
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "b:Frame"), 2);
}

TEST_F(LifecycleTest, HierarchyLookups) {
  GameObject& root = scene().CreateGameObject("root");
  GameObject& a = scene().CreateGameObject("a", &root.transform());
  GameObject& b = scene().CreateGameObject("b", &a.transform());
  b.AddComponent<Recorder>("deep");
  GameObject& hidden = scene().CreateGameObject("hidden", &root.transform());
  hidden.AddComponent<Recorder>("hidden");
  hidden.SetActive(false);
  hidden.SetTag("Player");

  EXPECT_EQ(root.GetComponentInChildren<Recorder>()->name, "deep");
  EXPECT_EQ(root.GetComponentsInChildren<Recorder>().size(), 1u);
  EXPECT_EQ(root.GetComponentsInChildren<Recorder>(true).size(), 2u);
  // The search upwards starts at the object itself, so b finds its own transform and not that of
  // a.
  EXPECT_EQ(b.GetComponentInParent<Transform>(), &b.transform());
  EXPECT_EQ(scene().FindFirst<Recorder>()->name, "deep");
  EXPECT_EQ(scene().FindAll<Recorder>(true).size(), 2u);
  EXPECT_EQ(scene().FindByName("hidden"), nullptr) << "name lookups see active objects only";
  EXPECT_EQ(scene().FindWithTag("Player"), nullptr);
  // A path reaches an inactive object, unlike the name and tag lookups above.
  EXPECT_EQ(scene().FindPath("root/hidden"), &hidden);
  // The leading ** stands for any depth: b lies at root/a/b.
  EXPECT_EQ(scene().FindPath("**/b"), &b);
  EXPECT_EQ(b.Path(), "root/a/b");
}

// Lookups by type give what the runtime's cast gives, through a second base (an interface) too, for
// every class met and however often asked: the answer is remembered per class.
struct Heard {
  // Not a Component. The virtual destructor makes it polymorphic, which a runtime cast across to
  // it from a component's other base needs.
  virtual ~Heard() = default;
  int heard = 0;
};
class Speaker : public Component {};
class LoudSpeaker : public Speaker, public Heard {};
class Listener : public Component, public Heard {};

TEST_F(LifecycleTest, LookupsByTypeMatchTheCastThroughEveryBase) {
  GameObject& g = scene().CreateGameObject("Stage");
  Component* plain = &g.AddComponent<Speaker>();
  LoudSpeaker* loud = &g.AddComponent<LoudSpeaker>();
  Listener* listener = &g.AddComponent<Listener>();
  // Later rounds ask again for classes already met, so a remembered answer must equal the first
  // one, for misses such as Recorder as well as for hits.
  for (int round = 0; round < 3; ++round) {
    // Two components match Speaker, plain and loud; the single lookup gives the one added first.
    EXPECT_EQ(g.GetComponent<Speaker>(), plain);
    EXPECT_EQ(g.GetComponent<LoudSpeaker>(), loud);
    EXPECT_EQ(g.GetComponent<Listener>(), listener);
    std::vector<Heard*> heard = g.GetComponents<Heard>();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0], static_cast<Heard*>(loud));  // the pointer adjusted to the second base
    EXPECT_EQ(heard[1], static_cast<Heard*>(listener));
    EXPECT_EQ(g.GetComponents<Speaker>().size(), 2u);
    EXPECT_EQ(g.GetComponent<Recorder>(), nullptr);
  }
  // Writes through the interface pointers. The counts read back through the concrete types show
  // that each pointer reached the right part of its object.
  for (Heard* h : g.GetComponents<Heard>()) h->heard++;
  EXPECT_EQ(loud->heard, 1);
  EXPECT_EQ(listener->heard, 1);
  // Adds another LoudSpeaker to g, so it has to stay after the checks that count components.
  EXPECT_EQ(loud->ClassIndex(), g.AddComponent<LoudSpeaker>().ClassIndex());
  EXPECT_NE(loud->ClassIndex(), listener->ClassIndex());
}

TEST_F(LifecycleTest, TransformSpacesAndSiblings) {
  GameObject& p = scene().CreateGameObject("p");
  p.transform().SetPosition({10, 0, 0});
  p.transform().SetEulerAngles({0, 90, 0});
  GameObject& c = scene().CreateGameObject("c", &p.transform());
  c.transform().SetLocalPosition({0, 0, 1});  // forward of a parent yawed 90 degrees is +x
  EXPECT_NEAR(c.transform().Position().x, 11, 1e-4);
  EXPECT_NEAR(c.transform().Position().z, 0, 1e-4);
  // An object's own world position is the origin of its local space.
  Vec3 back = c.transform().InverseTransformPoint(c.transform().Position());
  EXPECT_NEAR(glm::length(back), 0, 1e-4);

  // Reparent keeping the world pose, then keeping the local pose.
  c.transform().SetParent(nullptr, true);
  EXPECT_NEAR(c.transform().Position().x, 11, 1e-4);
  c.transform().SetParent(&p.transform(), false);
  // Without a parent the local position equalled the world one, (11, 0, 0). Keeping it under p
  // leaves local x at 11, while the world position moves to (10, 0, -11).
  EXPECT_NEAR(c.transform().LocalPosition().x, 11, 1e-4);

  GameObject& d = scene().CreateGameObject("d", &p.transform());
  EXPECT_EQ(d.transform().SiblingIndex(), 1);
  // c was child 0 and d child 1; moving c to the end swaps them.
  c.transform().SetAsLastSibling();
  EXPECT_EQ(p.transform().GetChild(1), &c.transform());

  // Euler angles apply z, then x, then y.
  Quat q = EulerToQuat({30, 45, 60});
  // In a quaternion product the rightmost factor applies first: 60 degrees about z, then 30 about
  // x, then 45 about y.
  Quat expected = glm::angleAxis(glm::radians(45.f), Vec3(0, 1, 0)) * glm::angleAxis(glm::radians(30.f), Vec3(1, 0, 0)) *
                  glm::angleAxis(glm::radians(60.f), Vec3(0, 0, 1));
  // q and -q are the same rotation, so a dot product of -1 is as good a match as 1.
  EXPECT_NEAR(std::abs(glm::dot(q, expected)), 1, 1e-5);
  Vec3 e = QuatToEuler(q);
  EXPECT_NEAR(e.x, 30, 1e-3);
  EXPECT_NEAR(e.y, 45, 1e-3);
  EXPECT_NEAR(e.z, 60, 1e-3);

  GameObject& look = scene().CreateGameObject("look");
  look.transform().LookAt({1, 0, 0});
  EXPECT_NEAR(look.transform().EulerAngles().y, 90, 1e-3);
}

TEST(ActionTest, RemovingABoundMethodRemovesExactlyThatBinding) {
  // Hit adds 1 and Other adds 100, so the total tells which bindings ran: a must end at 100, where
  // 101 would mean its Hit was still bound.
  struct Target {
    int hits = 0;
    void Hit() { ++hits; }
    void Other() { hits += 100; }
  };
  Target a, b;
  Action<> action;
  action += Callback<>(&a, &Target::Hit);
  action += Callback<>(&b, &Target::Hit);
  action += Callback<>(&a, &Target::Other);
  // A newly built callback removes the earlier one because the object and method match. b's Hit
  // and a's Other each differ in one of the two and stay.
  action -= Callback<>(&a, &Target::Hit);
  action.Invoke();
  EXPECT_EQ(a.hits, 100);
  EXPECT_EQ(b.hits, 1);
  int lambdaHits = 0;
  // Kept in a variable because a lambda has no object and method pair to match by; the removal
  // below passes this same callback.
  Callback<> lambda([&] { ++lambdaHits; });
  action += lambda;
  EXPECT_FALSE(action.Remove(Callback<>([&] { ++lambdaHits; }))) << "a different lambda is another callback";
  EXPECT_TRUE(action.Remove(lambda));
}

TEST(ActionTest, AnEventIsRaisedOnlyByItsOwnerAndTellsWhetherAnyoneListens) {
  struct Listener {
    std::vector<int> got;
    void On(int v) { got.push_back(v); }
  };
  struct Owner {
    // The first template argument names the owning class, the one allowed to raise the event; the
    // rest are the values passed to subscribers.
    Event<Owner, int> changed;
    void Raise(int v) {
      if (changed.HasSubscribers()) changed.Raise(v);
    }
  };
  Owner owner;
  Listener a, b;
  EXPECT_FALSE(owner.changed.HasSubscribers());
  owner.changed.Subscribe(Callback<int>(&a, &Listener::On));
  owner.changed.Subscribe(Callback<int>(&b, &Listener::On));
  EXPECT_TRUE(owner.changed.HasSubscribers());
  owner.Raise(1);
  EXPECT_TRUE(owner.changed.Unsubscribe(Callback<int>(&a, &Listener::On))) << "a fresh binding of the same pair removes it";
  // The binding is already gone, so a second removal reports false.
  EXPECT_FALSE(owner.changed.Unsubscribe(Callback<int>(&a, &Listener::On)));
  // Reaches b alone: a keeps just the 1 from before it unsubscribed, and b has 1 and 2 in the
  // order raised.
  owner.Raise(2);
  EXPECT_EQ(a.got, std::vector<int>{1});
  EXPECT_EQ(b.got, (std::vector<int>{1, 2}));
  owner.changed.Unsubscribe(Callback<int>(&b, &Listener::On));
  EXPECT_FALSE(owner.changed.HasSubscribers());
}

}  // namespace
}  // namespace engine
