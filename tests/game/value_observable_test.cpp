// Observable and stored values: notification rules, the store's kinds, first-read loading, arrays,
// and the combinators that watch several observables.
#include "engine/core/log.h"
#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/prefs/prefs.h"
#include "engine/serialize/scene_file.h"
#include "game/core/extensions.h"
#include "game/core/prefs_value.h"
#include "game/core/value_observable.h"
#include "support/world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using engine::Prefs;

namespace {

// Subscribed as an object and method pair. Such a pair can be written out again later to name the
// same subscription, which UnSubscribe relies on.
struct Counter {
  int calls = 0;
  void Hit() { ++calls; }
};

TEST(ValueObservableTest, EveryWriteNotifiesAlsoAnUnchangedValueAndCreationNotifiesNobody) {
  ValueObservable<int> value(5);
  Counter c;
  value.Subscribe({&c, &Counter::Hit});
  EXPECT_EQ(c.calls, 0);
  // The value is already 5, so both writes change nothing and still count: SetValue does not
  // compare old with new.
  value.SetValue(5);
  value.SetValue(5);
  EXPECT_EQ(c.calls, 2);
  EXPECT_EQ(value.Value(), 5);
}

TEST(ValueObservableTest, CallbacksRunInSubscriptionOrderAndReadTheNewValue) {
  ValueObservable<int> value(0);
  std::vector<std::string> journal;
  // The callback takes no argument and reads the observable itself, so "first:3" proves that the
  // value is stored before anyone is notified.
  value.Subscribe(engine::Callback<>([&] { journal.push_back("first:" + std::to_string(value.Value())); }));
  value.Subscribe(engine::Callback<>([&] { journal.push_back("second:" + std::to_string(value.Value())); }));
  value.SetValue(3);
  EXPECT_EQ(journal, (std::vector<std::string>{"first:3", "second:3"}));
}

TEST(ValueObservableTest, DuplicateSubscriptionIsCalledTwiceAndUnSubscribeRemovesOneCopy) {
  ValueObservable<int> value;
  Counter c;
  value.Subscribe({&c, &Counter::Hit});
  value.Subscribe({&c, &Counter::Hit});
  value.SetValue(1);
  EXPECT_EQ(c.calls, 2);
  // Both entries match this pair, but just one goes: the next write adds one call, from 2 to 3.
  value.UnSubscribe({&c, &Counter::Hit});
  value.SetValue(2);
  EXPECT_EQ(c.calls, 3);
  // Reset drops the remaining subscriber. The observable stays usable, and the write of 3 is kept
  // without a call.
  value.Reset();
  value.SetValue(3);
  EXPECT_EQ(c.calls, 3);
  EXPECT_EQ(value.Value(), 3);
}

// ---- stored values -------------------------------------------------------------------------------

class PrefsValueTest : public engine::testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // A fresh store in memory keeps keys from leaking between tests and touches no saved data. A
    // failed ASSERT in SetUp keeps the test body from running.
    ASSERT_TRUE(Prefs::Store().OpenInMemory());
  }
  void TearDown() override {
    Prefs::Close();
    WorldTest::TearDown();
  }
};

TEST_F(PrefsValueTest, FirstReadOfAnEmptyStoreNotifiesOnceWithTheDefault) {
  PrefsValue<int32_t> coins("CoinsCount", 0);
  Counter c;
  // Starts at -1, which differs from the default 0, so a callback that never ran cannot pass for
  // one that saw 0.
  int seen = -1;
  coins.GetObservable().Subscribe({&c, &Counter::Hit});
  coins.GetObservable().Subscribe(engine::Callback<>([&] { seen = coins.GetObservable().Value(); }));
  // The first Value() call does the loading, and it notifies even though the key is absent and the
  // value stays at its default.
  EXPECT_EQ(coins.Value(), 0);
  EXPECT_EQ(c.calls, 1);
  EXPECT_EQ(seen, 0);
  EXPECT_EQ(coins.Value(), 0);
  EXPECT_EQ(c.calls, 1);                      // later reads are silent
  EXPECT_FALSE(Prefs::HasKey("CoinsCount"));  // reading writes nothing
}

TEST_F(PrefsValueTest, FirstReadLoadsWhatIsStored) {
  Prefs::SetInt("ShipLevel", 4);
  PrefsValue<int32_t> level("ShipLevel", 0);
  // Going through GetObservable bypasses the loading, so it shows the default 0 until Value() has
  // been called once.
  EXPECT_EQ(level.GetObservable().Value(), 0);  // nothing read at creation
  EXPECT_EQ(level.Value(), 4);
}

TEST_F(PrefsValueTest, WriteGoesToTheObservableThenTheStoreAndAFirstReadAfterItNotifiesAgain) {
  PrefsValue<int32_t> level("LEVEL_FUEL", 0);
  Counter c;
  level.GetObservable().Subscribe(engine::Callback<>([&] {
    ++c.calls;
    // The observable has the new value before the store does.
    EXPECT_EQ(level.GetObservable().Value(), 7);
    // On the first call the key is still absent and the fallback -1 comes back. The second call
    // comes from the first read below, when the store already holds 7.
    EXPECT_EQ(Prefs::GetInt("LEVEL_FUEL", -1), c.calls == 1 ? -1 : 7);
  }));
  level.SetValue(7);
  EXPECT_EQ(Prefs::GetInt("LEVEL_FUEL"), 7);
  // SetValue does not count as the first read, so this call loads 7 from the store and notifies a
  // second time, which makes c.calls 2.
  EXPECT_EQ(level.Value(), 7);
  EXPECT_EQ(c.calls, 2);
}

TEST_F(PrefsValueTest, EachKindIsStoredAsItsOwnKindAndReadBack) {
  {
    // Each value lives in its own block and is gone before the checks, so the fresh objects below
    // can get the result only from the store. Their defaults differ from what was written, so a
    // default cannot pass either.
    PrefsValue<int32_t> v("int", 1);
    v.SetValue(-12);
  }
  {
    PrefsValue<float> v("float", 1.f);
    v.SetValue(2.5f);
  }
  {
    PrefsValue<std::string> v("text", "a");
    // The quote and semicolon must come back unchanged, as plain text and not as part of a
    // statement.
    v.SetValue("Ahoy ' ; DROP");
  }
  {
    PrefsValue<bool> v("flag", true);
    v.SetValue(false);
  }
  EXPECT_EQ(Prefs::GetInt("int"), -12);
  EXPECT_EQ(Prefs::GetFloat("float"), 2.5f);
  EXPECT_EQ(Prefs::GetString("text"), "Ahoy ' ; DROP");
  // The fallback 7 tells a stored 0 from a missing key.
  EXPECT_EQ(Prefs::GetInt("flag", 7), 0);  // a flag is the integer 0 or 1
  EXPECT_EQ(PrefsValue<int32_t>("int", 1).Value(), -12);
  EXPECT_EQ(PrefsValue<float>("float", 1.f).Value(), 2.5f);
  EXPECT_EQ(PrefsValue<std::string>("text", "a").Value(), "Ahoy ' ; DROP");
  EXPECT_FALSE(PrefsValue<bool>("flag", true).Value());
}

TEST_F(PrefsValueTest, FlagIsTrueOnlyForTheStoredIntegerOne) {
  struct Case {
    const char* what;
    // When false, the key is left absent and the stored number is ignored.
    bool store;
    int32_t stored;
    bool defaultValue;
    bool expected;
  };
  // In the rows with a stored number the default is the opposite of the expected result, so
  // falling back to it would fail. 2 and -1 read as false although they are not zero.
  for (const Case& c : {Case{"absent, default true", false, 0, true, true}, Case{"absent, default false", false, 0, false, false},
                        Case{"1", true, 1, false, true}, Case{"0", true, 0, true, false}, Case{"2", true, 2, true, false},
                        Case{"-1", true, -1, true, false}}) {
    // Removes the key left by the previous row, which the two absent cases would otherwise read if
    // the rows were reordered.
    Prefs::DeleteAll();
    if (c.store) Prefs::SetInt("Sound", c.stored);
    EXPECT_EQ(PrefsValue<bool>("Sound", c.defaultValue).Value(), c.expected) << c.what;
  }
}

TEST_F(PrefsValueTest, KindTheStoreCannotHoldStaysInMemory) {
  PrefsValue<double> v("double", 1.5);
  v.SetValue(3.25);
  // The write reached the observable and nothing else, so a second object with the same key starts
  // from its own default 1.5 and not from 3.25.
  EXPECT_FALSE(Prefs::HasKey("double"));
  EXPECT_EQ(v.Value(), 3.25);  // the first read keeps what the observable holds
  PrefsValue<double> fresh("double", 1.5);
  EXPECT_EQ(fresh.Value(), 1.5);
}

TEST_F(PrefsValueTest, CreateArrayNumbersTheKeysFromZero) {
  auto levels = PrefsValue<int32_t>::CreateArray("Lvl", 0, 3);
  ASSERT_EQ(levels.size(), 3u);
  EXPECT_EQ(levels[0].Key(), "Lvl_0");
  EXPECT_EQ(levels[1].Key(), "Lvl_1");
  EXPECT_EQ(levels[2].Key(), "Lvl_2");
  // Each element writes under its own numbered key, so the one at index 2 lands in Lvl_2.
  levels[2].SetValue(9);
  EXPECT_EQ(Prefs::GetInt("Lvl_2"), 9);
  EXPECT_TRUE(PrefsValue<int32_t>::CreateArray("Lvl", 0, 0).empty());

  engine::LogCapture log;
  // A negative length gives an empty list like zero does, but is also logged as one error.
  EXPECT_TRUE(PrefsValue<int32_t>::CreateArray("Lvl", 0, -2).empty());
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
}

TEST_F(PrefsValueTest, SubscriptionSurvivesTheValueMovingInItsContainer) {
  std::vector<PrefsValue<int32_t>> values;
  values.emplace_back("Improvement0Level", 0);
  Counter c;
  values[0].GetObservable().Subscribe({&c, &Counter::Hit});
  // Growing the vector moves the elements to new memory, so the subscription must not depend on
  // the address of the PrefsValue. The element is looked up again by index afterwards because
  // older references are invalid.
  for (int i = 0; i < 32; ++i) values.emplace_back("k" + std::to_string(i), 0);  // reallocates
  values[0].SetValue(2);
  EXPECT_EQ(c.calls, 1);
}

// A stored value between plain fields: a copy reads it from the store, and the fields after it keep
// their own values (a copy that took the stored value's place would shift every later field).
struct StoredBetweenFields : engine::Component {
  int32_t before = 0;
  PrefsValue<int32_t> level{"CloneTestLevel"};
  // Starts at 10, so the 25 expected in the copy cannot be the initial value.
  ValueObservable<int32_t> price{10};
  int32_t after = 0;
  // The stored value is visited between plain fields on purpose: a slip there would show in price
  // and after, which follow it.
  void Visit(engine::FieldVisitor& v) override {
    Component::Visit(v);
    v.Field("before", before);
    v.Field("level", level);
    v.Field("price", price);
    v.Field("after", after);
  }
};
ENGINE_REGISTER_COMPONENT(StoredBetweenFields);

TEST_F(PrefsValueTest, ACopyKeepsTheFieldsAfterAStoredValue) {
  // Written straight to the store and never through the component, so the 4 found in the copy can
  // have come only from there.
  Prefs::SetInt("CloneTestLevel", 4);
  engine::GameObject original("Shop");
  auto& c = original.AddComponent<StoredBetweenFields>();
  c.before = 1;
  c.price.SetValue(25);
  c.after = 7;
  std::unique_ptr<engine::GameObject> copy = engine::CloneTree(original);
  auto* d = copy->GetComponent<StoredBetweenFields>();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->before, 1);
  EXPECT_EQ(d->price.Value(), 25);
  EXPECT_EQ(d->after, 7);
  EXPECT_EQ(d->level.Value(), 4) << "read from the store";
}

// ---- watching several values ---------------------------------------------------------------------

TEST(ObservableCombinatorsTest, WhenAllRunsOnceWhenTheWritesCatchUpWithTheFlagsStillFalse) {
  struct Case {
    bool initiallyTrue[3];
    // Equals the number of flags that start false: {true, false, false} needs 2 writes.
    int writesUntilRun;
  };
  for (const Case& c : {Case{{false, false, false}, 3}, Case{{true, false, false}, 2}, Case{{true, true, false}, 1}}) {
    ValueObservable<bool> a(c.initiallyTrue[0]), b(c.initiallyTrue[1]), d(c.initiallyTrue[2]);
    int runs = 0;
    Extensions::WhenAll({&a, &b, &d}, [&] { ++runs; });
    EXPECT_EQ(runs, 0) << "never at the call";
    // Written from the last flag to the first, because the flags that start false stand at the
    // end. With 1 write only d changes, with 2 also b.
    ValueObservable<bool>* order[] = {&d, &b, &a};
    for (int w = 0; w < c.writesUntilRun; ++w) {
      EXPECT_EQ(runs, 0);
      order[w]->SetValue(true);
    }
    EXPECT_EQ(runs, 1) << "after " << c.writesUntilRun << " writes";
    // Further writes, whether true or false, must not trigger the action again.
    a.SetValue(true);
    b.SetValue(false);
    EXPECT_EQ(runs, 1) << "at most once";
  }
}

TEST(ObservableCombinatorsTest, WhenAllWithEveryFlagAlreadyTrueWaitsForAWrite) {
  ValueObservable<bool> a(true), b(true);
  int runs = 0;
  Extensions::WhenAll({&a, &b}, [&] { ++runs; });
  EXPECT_EQ(runs, 0);
  a.SetValue(true);
  EXPECT_EQ(runs, 0);  // the count is already past the number of members
}

TEST(ObservableCombinatorsTest, WhenEqualRunsOnEveryMatchingWriteAlsoUnchanged) {
  ValueObservable<int32_t> level(0);
  int runs = 0;
  Extensions::WhenEqual(level, 3, [&] { ++runs; });
  level.SetValue(3);
  level.SetValue(3);
  level.SetValue(4);
  level.SetValue(3);
  // The writes are 3, 3, 4, 3. The three matching ones each run the action, the repeated 3
  // included, and the 4 does not.
  EXPECT_EQ(runs, 3);
}

TEST(ObservableCombinatorsTest, SubscribeAllListensToEveryMember) {
  ValueObservable<int> a, b;
  Counter c;
  // One callback is attached to both observables, so one write to each gives two calls on the same
  // counter.
  Extensions::SubscribeAll<int>({&a, &b}, {&c, &Counter::Hit});
  a.SetValue(1);
  b.SetValue(1);
  EXPECT_EQ(c.calls, 2);
}

}  // namespace
