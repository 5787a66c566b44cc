// Object-path patterns: the one matcher behind scene lookups, scenario steps and dumps.
#include "engine/core/path_pattern.h"
#include "engine/core/scene.h"
#include "support/world.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(PathPatternTest, SegmentsStarsQuestionMarksAndDoubleStars) {
  struct Case {
    const char* pattern;
    const char* path;
    bool matches;
  };
  const Case cases[] = {
      // "**" stands for any number of whole names, none included, wherever it stands.
      {"**", "Ship", true},
      {"**", "World/Ports/Ship", true},
      {"**/**/Ship", "Ship", true},
      {"World/**/Hull", "World/Hull", true},
      {"World/**/Hull", "World/Ship/Deck/Hull", true},
      {"World/**/Hull", "World/Ship/Hull/Rail", false},
      {"**/Ship/**/Ship", "Ship", false},
      {"**/Ship/**/Ship", "A/Ship/B/Ship", true},
      {"**/a/**/a/**/a/**/b", "a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a", false},
      {"**/a/**/a/**/a/**/b", "a/x/a/y/a/b", true},
      // Within a name: "*" any run, "?" exactly one character, a UTF-8 letter counting as one.
      {"Port?", "Port1", true},
      {"Port?", "Port", false},
      {"Port?", "Portö", true},
      {"Porto?", "Porto釜", true},
      {"??", "港", false},
      {"*ö*", "Böat", true},
      {"B*t", "Boat", true},
      {"B*t", "Boats", false},
      {"*", "", true},
      {"Red Boat", "Red Boat", true},
      {"Boat(1)", "Boat(1)", true},
      // The empty pattern matches nothing; a trailing "/" asks for a nameless child.
      {"", "Ship", false},
      {"Ship/", "Ship", false},
  };
  for (const Case& c : cases) EXPECT_EQ(PathPattern(c.pattern).Matches(c.path), c.matches) << c.pattern << " vs " << c.path;
}

class PathLookupTest : public testing::WorldTest {};

TEST_F(PathLookupTest, SceneFindsEachMatchOnceInHierarchyOrder) {
  GameObject& canvas = scene().CreateGameObject("Canvas");
  GameObject& shop = scene().CreateGameObject("Shop", &canvas.transform());
  GameObject& inner = scene().CreateGameObject("Canvas", &shop.transform());
  GameObject& buy = scene().CreateGameObject("Buy", &inner.transform());
  GameObject& world = scene().CreateGameObject("World");
  GameObject& ship = scene().CreateGameObject("Ship", &world.transform());
  ship.SetActive(false);  // lookups by path see inactive objects too

  // Two routes lead to Buy through "**/Canvas/**" (the outer and the inner Canvas): it comes once.
  EXPECT_EQ(scene().FindPaths("**/Canvas/**"), (std::vector<GameObject*>{&canvas, &shop, &inner, &buy}));
  EXPECT_EQ(scene().FindPaths("**/Buy"), (std::vector<GameObject*>{&buy}));
  EXPECT_EQ(scene().FindPaths("*/Ship"), (std::vector<GameObject*>{&ship}));
  EXPECT_EQ(scene().FindPaths("Canvas/*"), (std::vector<GameObject*>{&shop}));
  EXPECT_EQ(scene().FindPath("**/Canvas"), &canvas) << "the first in hierarchy order";
  EXPECT_EQ(scene().FindPath("World/Boat"), nullptr);
  EXPECT_TRUE(scene().FindPaths("").empty());
}

}  // namespace
}  // namespace engine
