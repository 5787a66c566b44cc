// Priority events: call order, duplicates, changes during a raising, disposal; the game-wide bus;
// and the clean-up of events owned by an EventableComponent.
#include "engine/core/field_visitor.h"
#include "game/core/event_manager.h"
#include "game/core/eventable_component.h"
#include "game/core/global_event.h"
#include "game/core/priority_event.h"
#include "support/world.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Subscribers that write their name into a shared journal.
struct Listener {
  std::string name;
  // Not owned. The journal has to live as long as an event can still call this listener.
  std::vector<std::string>* journal;
  void Hear() { journal->push_back(name); }
  void HearValue(int v) { journal->push_back(name + std::to_string(v)); }
};

TEST(PriorityEventTest, HigherPrioritiesFirstAndEqualOnesInSubscriptionOrder) {
  std::vector<std::string> journal;
  Listener a{"A", &journal}, b{"B", &journal}, c{"C", &journal}, d{"D", &journal};
  PriorityEvent<> e;
  e.Subscribe({&a, &Listener::Hear}, 0);
  e.Subscribe({&b, &Listener::Hear}, 5);
  e.Subscribe({&c, &Listener::Hear}, 0);
  e.Subscribe({&d, &Listener::Hear}, -1);
  e.Invoke();
  // B leads with 5 and D closes with -1. A and C share 0 and keep the order in which they
  // subscribed.
  EXPECT_EQ(journal, (std::vector<std::string>{"B", "A", "C", "D"}));
}

TEST(PriorityEventTest, ArgumentReachesEverySubscriberUnchanged) {
  std::vector<std::string> journal;
  Listener a{"A", &journal}, b{"B", &journal};
  PriorityEvent<int> e;
  e.Subscribe({&a, &Listener::HearValue}, 1);
  e.Subscribe({&b, &Listener::HearValue}, 2);
  e.Invoke(7);
  EXPECT_EQ(journal, (std::vector<std::string>{"B7", "A7"}));
}

TEST(PriorityEventTest, DuplicateIsCalledTwiceAndOneUnsubscribeRemovesEveryCopy) {
  std::vector<std::string> journal;
  Listener a{"A", &journal}, b{"B", &journal};
  PriorityEvent<> e;
  e.Subscribe({&a, &Listener::Hear}, 3);
  e.Subscribe({&b, &Listener::Hear}, 0);
  e.Subscribe({&a, &Listener::Hear}, -2);
  e.Invoke();
  // The two subscriptions of A stay separate, at 3 and -2, so B at 0 runs between them.
  EXPECT_EQ(journal, (std::vector<std::string>{"A", "B", "A"}));
  journal.clear();
  // Unsubscribing matches the object and the method and takes no priority, which is why one call
  // removes both copies of A.
  e.Unsubscribe({&a, &Listener::Hear});
  e.Invoke();
  EXPECT_EQ(journal, (std::vector<std::string>{"B"}));
  e.Unsubscribe({&a, &Listener::Hear});  // not subscribed any more: nothing happens
  EXPECT_EQ(e.SubscriberCount(), 1u);
}

TEST(PriorityEventTest, SelfUnsubscribeMakesTheNextOneMissThisRaisingOnly) {
  std::vector<std::string> journal;
  PriorityEvent<> e;
  // Declared before it is assigned, because the lambda has to name the callback in order to
  // unsubscribe it.
  engine::Callback<> quitter;
  quitter = engine::Callback<>([&] {
    journal.push_back("Q");
    // Q runs at position 0, and removing it moves N there while the walk goes on to position 1,
    // now held by L. N is missed this time and is first in the next raising.
    e.Unsubscribe(quitter);
  });
  Listener next{"N", &journal}, last{"L", &journal};
  e.Subscribe(quitter, 2);
  e.Subscribe({&next, &Listener::Hear}, 1);
  e.Subscribe({&last, &Listener::Hear}, 0);
  e.Invoke();
  EXPECT_EQ(journal, (std::vector<std::string>{"Q", "L"}));
  journal.clear();
  e.Invoke();
  EXPECT_EQ(journal, (std::vector<std::string>{"N", "L"}));
}

// A subscriber added ahead of the running one does not shift the walk back onto the running one.
TEST(PriorityEventTest, SubscriberAddedDuringARaisingRunsInItUnlessItRanksAboveTheRunningOne) {
  struct Case {
    int addedPriority;
    std::vector<std::string> expected;
  };
  // R runs at 1 and X waits at 0. A newcomer at 0 lines up behind X, at 1 between R and X, and at
  // -5 last. At 2 or 9 it lands ahead of R, which the walk has passed, so it waits for the next
  // raising.
  for (const Case& c : {Case{0, {"R", "X", "late"}}, Case{1, {"R", "late", "X"}}, Case{-5, {"R", "X", "late"}},
                        Case{2, {"R", "X"}}, Case{9, {"R", "X"}}}) {
    std::vector<std::string> journal;
    PriorityEvent<> e;
    Listener x{"X", &journal}, late{"late", &journal};
    // Without this flag the second raising would subscribe "late" again, and the count of three
    // below could fail.
    bool added = false;
    e.Subscribe(engine::Callback<>([&] {
                  journal.push_back("R");
                  if (!added) e.Subscribe({&late, &Listener::Hear}, c.addedPriority);
                  added = true;
                }),
                1);
    e.Subscribe({&x, &Listener::Hear}, 0);
    e.Invoke();
    EXPECT_EQ(journal, c.expected) << "added with priority " << c.addedPriority;
    journal.clear();
    e.Invoke();
    EXPECT_EQ(journal.size(), 3u) << "the next raising calls all three";
  }
}

TEST(PriorityEventTest, DisposedEventWorksAgainForLaterSubscribers) {
  std::vector<std::string> journal;
  Listener a{"A", &journal}, b{"B", &journal};
  GlobalEvent<> e;
  e.Subscribe({&a, &Listener::Hear}, 0);
  // Dispose drops the subscribers but leaves the event usable, so B, added later, is heard while A
  // stays silent.
  e.Dispose();
  e.Invoke();
  EXPECT_TRUE(journal.empty());
  e.Subscribe({&b, &Listener::Hear}, 0);
  e.Invoke();
  EXPECT_EQ(journal, (std::vector<std::string>{"B"}));
}

TEST(PriorityEventTest, EventManagerResetEmptiesBothGameWideEvents) {
  std::vector<std::string> journal;
  Listener a{"A", &journal};
  EventManager::OnStartGame().Subscribe({&a, &Listener::Hear}, 0);
  EventManager::OnEndGame().Subscribe(engine::Callback<EndGameStatus>([&](EndGameStatus) { journal.push_back("end"); }), 0);
  // The game-wide events are shared by the whole program. Emptying them also keeps them from
  // holding a pointer to this test's local listener after it ends.
  EventManager::Reset();
  EventManager::OnStartGame().Invoke();
  EventManager::OnEndGame().Invoke(EndGameStatus{true});
  EXPECT_TRUE(journal.empty());
  EXPECT_FALSE(EventManager::OnStartGame().HasSubscribers());
  EXPECT_FALSE(EventManager::OnEndGame().HasSubscribers());
}

// ---- EventableComponent --------------------------------------------------------------------------

struct Nested {
  PriorityEvent<> inner;
  void Visit(engine::FieldVisitor& v) { v.Field("inner", inner); }
};

class Lighthouse : public EventableComponent {
 public:
  PriorityEvent<> onBeam;
  GlobalEvent<> onStorm;  // outlives the component: never emptied by it
  int range = 3;
  PriorityEvent<int> onRange;
  Nested nested;  // a record's events are not the component's own
  std::vector<std::string>* journal = nullptr;

  void Visit(engine::FieldVisitor& v) override {
    // The base's fields are visited first. The order of the calls below matters, because Events()
    // lists the gathered events in that order.
    EventableComponent::Visit(v);
    v.Field("onBeam", onBeam);
    v.Field("onStorm", onStorm);
    v.Field("range", range);
    v.Field("onRange", onRange);
    v.Field("nested", nested);
  }

 protected:
  // By the time this hook runs the base has gathered the events, so the count is already final.
  void AwakeEventable() override { journal->push_back("awake with " + std::to_string(Events().size()) + " events"); }
  // Runs after the base's disposal: what is still subscribed here survived it.
  void OnDestroyEventable() override {
    journal->push_back(fmt::format("beam={} range={} storm={} inner={}", onBeam.SubscriberCount(), onRange.SubscriberCount(),
                                   onStorm.SubscriberCount(), nested.inner.SubscriberCount()));
  }
};

class EventableComponentTest : public engine::testing::WorldTest {
 protected:
  // Declared in the fixture and not in a test, because the components write here from their
  // destroy hook.
  std::vector<std::string> journal;  // outlives the components, which the tear-down destroys

  Lighthouse& Add(engine::GameObject& object) {
    auto light = std::make_unique<Lighthouse>();
    // Has to be set before AddComponent: on an active object that call wakes the component, and
    // its hook writes through this pointer at once.
    light->journal = &journal;
    return static_cast<Lighthouse&>(object.AddComponent(std::move(light)));
  }
};

TEST_F(EventableComponentTest, GathersItsOwnPriorityEventsInDeclarationOrderWhenCreated) {
  Lighthouse& light = Add(scene().CreateGameObject("Lighthouse"));
  // Five fields are visited and two count. The global event, the plain number and the record with
  // its inner event are left out.
  ASSERT_EQ(light.Events().size(), 2u);
  EXPECT_EQ(light.Events()[0].name, "onBeam");
  EXPECT_EQ(light.Events()[1].name, "onRange");
  EXPECT_EQ(journal, (std::vector<std::string>{"awake with 2 events"}));
}

TEST_F(EventableComponentTest, DestroyEmptiesOnlyThePriorityEventsThenRunsTheSubclassTearDown) {
  auto& object = scene().CreateGameObject("Lighthouse");
  Lighthouse& light = Add(object);
  Listener a{"A", &journal};
  light.onBeam.Subscribe({&a, &Listener::Hear}, 0);
  light.onBeam.Subscribe({&a, &Listener::Hear}, 4);
  light.onRange.Subscribe({&a, &Listener::HearValue}, 0);
  light.onStorm.Subscribe({&a, &Listener::Hear}, 0);
  light.nested.inner.Subscribe({&a, &Listener::Hear}, 0);
  // Removes the line written on waking, so the journal compared below holds just what the
  // destruction wrote.
  journal.clear();
  // Destroy takes effect later, so a frame has to run before the journal is read. The listener is
  // still alive then.
  engine::Destroy(&object);
  engine::testing::RunFrames(1);
  // onBeam had two subscribers and onRange one, and both are empty when the hook runs. The storm
  // and inner events keep theirs.
  EXPECT_EQ(journal, (std::vector<std::string>{"beam=0 range=0 storm=1 inner=1"}));
}

TEST_F(EventableComponentTest, ComponentThatWasNeverCreatedDisposesNothing) {
  auto& object = scene().CreateGameObject("Dark");
  // Inactive before the component is added, so the component does not wake: it gathers no events,
  // and neither hook writes to the journal.
  object.SetActive(false);
  Lighthouse& light = Add(object);
  EXPECT_TRUE(light.Events().empty());
  scene().DestroyImmediate(&object);
  EXPECT_TRUE(journal.empty());
}

}  // namespace
