// Parses are remembered for the process by their text: the same text gives the same tree again (a
// tree of its own, so a caller that edits it changes nothing for the next), another text is parsed
// anew, and a text with an error reports it every time.
#include "engine/serialize/json_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

TEST(JsonTextMemory, TheSameTextGivesTheSameTreeOfItsOwnAndErrorsEveryTime) {
  const std::string text = R"({"objects": [{"name": "Boat", "position": [1, 2.5, -3]}]})";
  std::vector<ContentError> errors;
  nlohmann::json a, b, c;
  ASSERT_TRUE(ParseJsonText(text, "a.json", a, errors));
  a["objects"][0]["name"] = "Edited";
  ASSERT_TRUE(ParseJsonText(text, "a.json", b, errors));
  EXPECT_EQ(b["objects"][0]["name"], "Boat");
  EXPECT_EQ(b["objects"][0]["position"][1].get<double>(), 2.5);
  std::string other = text;
  other[other.find("Boat")] = 'C';
  ASSERT_TRUE(ParseJsonText(other, "a.json", c, errors));
  EXPECT_EQ(c["objects"][0]["name"], "Coat");
  EXPECT_TRUE(errors.empty());

  const std::string bad = "{\"objects\": [\n{\"name\": }]}";
  for (int i = 0; i < 2; ++i) {
    errors.clear();
    nlohmann::json d;
    EXPECT_FALSE(ParseJsonText(bad, "bad.json", d, errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].file, "bad.json");
    EXPECT_EQ(errors[0].line, 2);
  }
}

}  // namespace
}  // namespace engine
