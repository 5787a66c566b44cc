// The helper library: rounding, colour packing, random picks (with the guards against impossible
// requests), child walks, digit texts, dictionary lookup and the calling-class diagnostic.
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "game/core/cmath.h"
#include "game/core/extensions.h"
#include "support/world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

using engine::Color;
using engine::LogCapture;
using engine::LogLevel;
using engine::Vec2;
using engine::Vec3;

namespace {

// The three components differ, so a mixed-up axis shows. The flag of ToVector2 picks what becomes
// y: false keeps y and gives (1, 2), true takes z and gives (1, 3). ToVector3 puts the extra
// number in z, while ToVector3Z puts it in y and moves the vector's own y to z.
TEST(ExtensionsTest, VectorReshaping) {
  const Vec3 v(1, 2, 3);
  EXPECT_EQ(Extensions::ToVector2(v, false), Vec2(1, 2));
  EXPECT_EQ(Extensions::ToVector2(v, true), Vec2(1, 3));
  EXPECT_EQ(Extensions::ToVector3(Vec2(4, 5), 6), Vec3(4, 5, 6));
  EXPECT_EQ(Extensions::ToVector3Z(Vec2(4, 5), 6), Vec3(4, 6, 5));
  EXPECT_EQ(Extensions::SwapXZ(v), Vec3(3, 2, 1));
  EXPECT_EQ(Extensions::SwapXY(v), Vec3(2, 1, 3));
  EXPECT_EQ(Extensions::SwapYZ(v), Vec3(1, 3, 2));
  EXPECT_EQ(Extensions::ChangeX(v, 9), Vec3(9, 2, 3));
  EXPECT_EQ(Extensions::ChangeY(v, 9), Vec3(1, 9, 3));
  EXPECT_EQ(Extensions::ChangeZ(v, 9), Vec3(1, 2, 9));
}

// The fraction is dropped, so -2.7 gives -2 where a floor would give -3. Values beyond int32_t
// stop at its nearest limit and NaN gives 0; a plain cast of such floats is undefined behaviour in
// C++.
TEST(ExtensionsTest, RoundSingedRoundsTowardZero) {
  struct Case {
    float in;
    int32_t out;
  };
  for (const Case& c : {Case{2.7f, 2}, Case{-2.7f, -2}, Case{0.f, 0}, Case{-0.5f, 0}, Case{0.9f, 0}, Case{-3.f, -3}, Case{5.f, 5},
                        Case{1e20f, std::numeric_limits<int32_t>::max()}, Case{-1e20f, std::numeric_limits<int32_t>::min()},
                        Case{std::nanf(""), 0}})
    EXPECT_EQ(Extensions::RoundSinged(c.in), c.out) << c.in;
}

// Alpha takes the top byte, so an opaque colour sets the sign bit and the int32_t is negative.
// That is why the comparisons cast to uint32_t first.
TEST(ExtensionsTest, ToHexPacksAlphaRedGreenBlueAndLetsOverflowSpill) {
  const int32_t red = Extensions::ToHex(Color(1, 0, 0, 1));
  EXPECT_EQ(static_cast<uint32_t>(red), 0xFFFF0000u);  // bits 16-31 set, 0-15 clear
  EXPECT_LT(red, 0);
  struct Case {
    Color color;
    uint32_t packed;
  };
  // Channels are scaled by 255 and truncated: 0.5 gives 127.5 and packs as 127, 0.25 gives 63.75
  // and packs as 63. Nothing clamps a channel above 1, so blue 2 packs as 510, which is 0x1FE and
  // sets the lowest green bit.
  for (const Case& c :
       {Case{Color(0, 0, 0, 0), 0u}, Case{Color(1, 1, 1, 1), 0xFFFFFFFFu}, Case{Color(0, 0, 1, 0), 0xFFu},
        Case{Color(0.5f, 0.25f, 0, 0), (127u << 16) + (63u << 8)}, Case{Color(0, 0, 2, 0), 510u}})  // 2 * 255 spills into green
    EXPECT_EQ(static_cast<uint32_t>(Extensions::ToHex(c.color)), c.packed);
}

TEST(ExtensionsTest, ToColorReadsTheBytesBack) {
  // Byte by byte from the top: 0x80 is alpha 128, 0xFF red 255, 0x40 green 64, 0x00 blue 0, each
  // divided by 255.
  const Color c = Extensions::ToColor(static_cast<int32_t>(0x80FF4000u));
  EXPECT_FLOAT_EQ(c.a, 128 / 255.f);
  EXPECT_FLOAT_EQ(c.r, 1.f);
  EXPECT_FLOAT_EQ(c.g, 64 / 255.f);
  EXPECT_FLOAT_EQ(c.b, 0.f);
  // Packing truncates, so a round trip may lose up to one step of 1/255 per channel; the tolerance
  // allows exactly that.
  const Color back = Extensions::ToColor(Extensions::ToHex(Color(0.2f, 0.4f, 0.6f, 0.8f)));
  EXPECT_NEAR(back.r, 0.2f, 1 / 255.f);
  EXPECT_NEAR(back.a, 0.8f, 1 / 255.f);
}

TEST(ExtensionsTest, GetRandomIndexNeverGivesAnExcludedIndex) {
  // A fixed seed makes the draws repeat from run to run.
  engine::Random::Seed(7);
  const std::vector<int> items{10, 11, 12, 13, 14};
  const std::vector<int> exclusive{0, 1, 2, 3};
  // Four of the five indices are excluded, so 4 is the one legal answer for every draw.
  for (int i = 0; i < 200; ++i) ASSERT_EQ(Extensions::GetRandomIndex(items, exclusive), 4);
  // With no exclusions each index must turn up, both ends included; 200 draws over five indices
  // make a gap practically impossible unless the range is wrong.
  std::set<int> seen;
  for (int i = 0; i < 200; ++i) seen.insert(Extensions::GetRandomIndex(items, std::vector<int>{}));
  EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3, 4}));
}

TEST(ExtensionsTest, GetRandomIndexWithNothingLeftToPickReportsInsteadOfLooping) {
  struct Case {
    const char* what;
    std::vector<int> items;
    std::vector<int> exclusive;
  };
  // The case {1} with {0, 5} holds more exclusions than items, and 5 is no index at all, so
  // comparing the two sizes for equality would not notice that nothing is left.
  for (const Case& c : {Case{"every index excluded", {1, 2, 3}, {2, 0, 1}}, Case{"excluded beyond the size too", {1}, {0, 5}},
                        Case{"empty collection", {}, {}}, Case{"empty collection, exclusions", {}, {0}}}) {
    // A new capture per case keeps the count of one error to that case alone.
    LogCapture log;
    EXPECT_EQ(Extensions::GetRandomIndex(c.items, c.exclusive), -1) << c.what;
    EXPECT_EQ(log.Count(LogLevel::Error), 1) << c.what;
  }
}

TEST(ExtensionsTest, GetRandomCollectionPicksEachIndexAtMostOnce) {
  engine::Random::Seed(3);
  const std::vector<std::string> items{"a", "b", "c"};
  // Gathers the distinct index orders over all runs. Three items have six possible orders, and a
  // fixed order would leave just one here.
  std::set<std::vector<int>> orders;
  for (int run = 0; run < 50; ++run) {
    auto picks = Extensions::GetRandomCollection(items, 3);
    ASSERT_EQ(picks.size(), 3u);
    std::vector<int> order;
    for (auto& [index, item] : picks) {
      EXPECT_EQ(item, items[static_cast<size_t>(index)]);
      order.push_back(index);
    }
    // Three picks that form the set {0, 1, 2} cannot hold a repeat, since a duplicate would shrink
    // the set.
    EXPECT_EQ(std::set<int>(order.begin(), order.end()), (std::set<int>{0, 1, 2}));
    orders.insert(order);
  }
  EXPECT_GT(orders.size(), 1u) << "the order is random";
}

TEST(ExtensionsTest, GetRandomCollectionCountBeyondTheSizeIsCutAndNegativeIsRefused) {
  const std::vector<int> items{5, 6};
  EXPECT_EQ(Extensions::GetRandomCollection(items, 5).size(), 2u);
  EXPECT_TRUE(Extensions::GetRandomCollection(items, 0).empty());
  // Capturing starts after the request for 0, so the single error counted belongs to the request
  // for -1.
  LogCapture log;
  EXPECT_TRUE(Extensions::GetRandomCollection(items, -1).empty());
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

TEST(ExtensionsTest, GetRandomOfAnEmptyCollectionReportsAndGivesADefault) {
  const std::vector<std::string> none;
  LogCapture log;
  auto [index, item] = Extensions::GetRandom(none);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(item, "");
  EXPECT_EQ(Extensions::GetRandomValue(none), "");
  // One error from GetRandom and one from GetRandomValue: each call on the empty collection
  // reports once.
  EXPECT_EQ(log.Count(LogLevel::Error), 2);
  const std::vector<std::string> one{"only"};
  EXPECT_EQ(Extensions::GetRandomValue(one), "only");
}

// The default is the value type's zero value: 0 for int, nullptr for a pointer. Both ordered and
// unordered maps are accepted.
TEST(ExtensionsTest, GetGivesTheDefaultForAMissingKey) {
  std::map<std::string, int> counts{{"boxes", 3}};
  EXPECT_EQ(Extensions::Get(counts, std::string("boxes")), 3);
  EXPECT_EQ(Extensions::Get(counts, std::string("coins")), 0);
  std::unordered_map<int, engine::Object*> objects;
  EXPECT_EQ(Extensions::Get(objects, 4), nullptr);
}

// The table has 101 entries because both 0 and 100 are in it. Index 101 is the first past its end
// and -4 lies before its start; both must be formatted rather than read from the table.
TEST(CMathTest, DigitsHoldZeroToOneHundredAndFormatAnythingElse) {
  EXPECT_EQ(CMath::Digits.Size(), 101);
  EXPECT_EQ(CMath::Digits[0], "0");
  EXPECT_EQ(CMath::Digits[7], "7");
  EXPECT_EQ(CMath::Digits[100], "100");
  EXPECT_EQ(CMath::Digits[101], "101");
  EXPECT_EQ(CMath::Digits[12345], "12345");
  EXPECT_EQ(CMath::Digits[-4], "-4");
  EXPECT_EQ(CMath::Forward, Vec3(0, 0, 1));
  EXPECT_EQ(CMath::Left2, Vec2(-1, 0));
}

// ---- children ------------------------------------------------------------------------------------

class ChildWalkTest : public engine::testing::WorldTest {
 protected:
  // Root ─┬─ A ─┬─ Mast
  //       │     └─ B ── Sail
  //       └─ Mast ── C          (A's Mast comes first depth first; Root's own Mast is found later)
  void SetUp() override {
    WorldTest::SetUp();
    root = &scene().CreateGameObject("Root");
    a = &Child("A", *root);
    firstMast = &Child("Mast", *a);
    b = &Child("B", *a);
    Child("Sail", *b);
    secondMast = &Child("Mast", *root);
    Child("C", *secondMast);
    b->SetActive(false);  // walks include inactive children
  }
  // Names need not be unique, so the fixture keeps the returned objects to tell the two Masts
  // apart.
  engine::GameObject& Child(const char* name, engine::GameObject& parent) {
    return scene().CreateGameObject(name, &parent.transform());
  }
  // Set by SetUp before each test body; the scene creates the objects and the fixture merely
  // points at them.
  engine::GameObject *root, *a, *b, *firstMast, *secondMast;
};

TEST_F(ChildWalkTest, RecursiveFindChildTestsEachChildBeforeItsSubtree) {
  // A's whole subtree is searched before Root's next child, so the deeper Mast wins; a
  // level-by-level search would return secondMast.
  EXPECT_EQ(Extensions::RecursiveFindChild(root->transform(), "Mast"), &firstMast->transform());
  EXPECT_EQ(Extensions::RecursiveFindChild(root->transform(), "Sail")->gameObject().Name(), "Sail");
  EXPECT_EQ(Extensions::RecursiveFindChild(root->transform(), "Root"), nullptr);  // the parent itself is not tested
  EXPECT_EQ(Extensions::RecursiveFindChild(root->transform(), "mast"), nullptr);  // exact names
}

TEST_F(ChildWalkTest, IterationOrders) {
  std::vector<std::string> names;
  // A parent is visited before its children, and Root itself is left out. Sail appears although
  // its parent B is inactive.
  Extensions::RecursiveIterateChildes(root->transform(), [&](engine::Transform& t) { names.push_back(t.gameObject().Name()); });
  EXPECT_EQ(names, (std::vector<std::string>{"A", "Mast", "B", "Sail", "Mast", "C"}));
  names.clear();
  // Direct children only, each with its position among its siblings, counted from 0.
  Extensions::IterateChildes(root->transform(),
                             [&](engine::Transform& t, int i) { names.push_back(t.gameObject().Name() + std::to_string(i)); });
  EXPECT_EQ(names, (std::vector<std::string>{"A0", "Mast1"}));
  auto children = Extensions::GetChildes(a->transform());
  ASSERT_EQ(children.size(), 2u);
  EXPECT_EQ(children[1], &b->transform());
}

// ---- calling class -------------------------------------------------------------------------------
// The asm statements keep the compiler from turning the calls into tail jumps, which would remove
// the very frames the diagnostic reads.

}  // namespace

namespace harbor_probe {

// Plays the class that asks. The diagnostic skips the asker and names whoever called it, so Where
// must stay a frame of its own, hence noinline.
struct Logger {
  [[gnu::noinline]] static std::string Where() {
    std::string name = Extensions::NameOfCallingClass();
    asm volatile("" ::: "memory");
    return name;
  }
};

struct Dock {
  [[gnu::noinline]] std::string Moor() const {
    std::string name = Logger::Where();
    asm volatile("" ::: "memory");
    return name;
  }
  [[gnu::noinline]] std::string ThroughLibrary() const {
    // Puts the lambda and std::function's frames between Where and ThroughLibrary. The lambda also
    // ends in a call, so it needs its own asm statement.
    std::function<std::string()> call = [] {
      std::string name = Logger::Where();
      asm volatile("" ::: "memory");
      return name;
    };
    std::string name = call();
    asm volatile("" ::: "memory");
    return name;
  }
};

}  // namespace harbor_probe

// Free functions read by their own name; it has to sit outside every namespace, since a namespace
// reads like a class in a symbol's name.
[[gnu::noinline]] std::string FreeAsker() {
  std::string name = harbor_probe::Logger::Where();
  asm volatile("" ::: "memory");
  return name;
}

namespace {

TEST(ExtensionsTest, NameOfCallingClassNamesTheClassOfTheCallersCaller) {
  // Moor calls Where, and Where calls NameOfCallingClass: the caller is Logger, the caller's
  // caller is Dock, and the name comes with its namespace.
  EXPECT_EQ(harbor_probe::Dock().Moor(), "harbor_probe::Dock");
  // A lambda belongs to the method that holds it; std::function's own frames are skipped.
  EXPECT_EQ(harbor_probe::Dock().ThroughLibrary(), "harbor_probe::Dock");
  // A function without a class gives its own name.
  EXPECT_EQ(FreeAsker(), "FreeAsker");
}

}  // namespace
