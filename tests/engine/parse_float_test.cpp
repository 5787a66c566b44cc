// Numbers from text are read the same on every build: whole text or nothing, no blanks, no '+',
// no hex, overflow refused, and the C locale's point whatever locale the process runs under.
#include "engine/core/parse_float.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

namespace {

using engine::ParseDouble;
using engine::ParseFloat;

TEST(ParseFloat, ReadsWholeNumbersAndRefusesEverythingElse) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  };
  const Case cases[] = {
      {"60", true, 60},       {"0.5", true, 0.5},  {"-12", true, -12},  {"1e3", true, 1000},  {"2.5E-2", true, 0.025},
      {".5", true, 0.5},      {"5.", true, 5},     {"-0", true, 0},     {"1e+2", true, 100},  {"", false, 0},
      {" 1", false, 0},       {"1 ", false, 0},    {"+1", false, 0},    {"0x10", false, 0},   {"1e", false, 0},
      {"1e+", false, 0},      {".", false, 0},     {"-", false, 0},     {"abc", false, 0},    {"1,5", false, 0},
      {"--1", false, 0},      {"1.2.3", false, 0}, {"1e400", false, 0}, {"-1e400", false, 0}, {"infinite", false, 0},
      {"nan(x y)", false, 0}, {"1\n", false, 0},
  };
  for (const Case& c : cases) {
    // Reset for each case to -7, a value no row expects, so a refused text that still wrote 0
    // would be caught.
    double d = -7;
    EXPECT_EQ(ParseDouble(c.text, d), c.ok) << '"' << c.text << '"';
    // Compares within a few units in the last place, and -0 equals 0, so the sign of "-0" is not
    // checked.
    if (c.ok) EXPECT_DOUBLE_EQ(d, c.value) << c.text;
    else EXPECT_EQ(d, -7) << "a refused text leaves the value alone: " << c.text;
  }
}

TEST(ParseFloat, SpecialValuesAndTheFloatRange) {
  double d = 0;
  ASSERT_TRUE(ParseDouble("inf", d));
  EXPECT_TRUE(std::isinf(d) && d > 0);
  ASSERT_TRUE(ParseDouble("-Infinity", d));
  EXPECT_TRUE(std::isinf(d) && d < 0);
  ASSERT_TRUE(ParseDouble("nan", d));
  EXPECT_TRUE(std::isnan(d));
  // Too small to hold reads as the nearest value, as from_chars and strtod round it.
  ASSERT_TRUE(ParseDouble("1e-400", d));
  // d still held NaN from the parse above, so equality with 0 also proves that the value was
  // written.
  EXPECT_EQ(d, 0);

  float f = 0;
  ASSERT_TRUE(ParseFloat("0.1", f));
  EXPECT_EQ(f, 0.1f) << "rounded once, to the nearest float";
  // Just under the largest float, about 3.4028e38; 1e39 below would fit a double but not a float.
  ASSERT_TRUE(ParseFloat("3.4e38", f));
  EXPECT_FALSE(ParseFloat("1e39", f)) << "beyond the float range";
  // The view holds "2.5" with 'x' right behind it and no terminator, so a parser reading on to the
  // null would refuse it.
  ASSERT_TRUE(ParseFloat(std::string_view("2.5xyz").substr(0, 3), f)) << "only the view's characters count";
  EXPECT_EQ(f, 2.5f);
}

TEST(ParseFloat, IgnoresTheProcessLocale) {
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  // Copied because a later setlocale call may overwrite the string behind the returned pointer.
  std::string saved = previous ? previous : "C";
  bool comma = false;
  // A name that is not installed returns null and leaves the locale unchanged, so a skip below has
  // nothing to restore.
  for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE", "ru_RU.UTF-8"})
    if (std::setlocale(LC_NUMERIC, name)) {
      comma = true;
      break;
    }
  if (!comma) GTEST_SKIP() << "no locale with a decimal comma is installed here";
  double d = 0;
  // EXPECT rather than ASSERT from here on: an early return would miss the restore at the end and
  // leave later tests under the comma locale.
  EXPECT_TRUE(ParseDouble("0.25", d));
  EXPECT_EQ(d, 0.25);
  EXPECT_FALSE(ParseDouble("0,25", d));
  std::setlocale(LC_NUMERIC, saved.c_str());
}

}  // namespace
