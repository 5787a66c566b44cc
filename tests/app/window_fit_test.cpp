// The window's phone shape: fitted to the display's usable area, and kept when the user resizes.
#include "app/window_runner.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowFit, PortraitFillsTheUsableHeightLessTheBorders) {
  struct Case {
    WindowSize usable;
    int borderW, borderH;
    WindowSize expected;
  };
  const Case cases[] = {
      {{1920, 1050}, 0, 0, {590, 1050}},   // a 1080p display less a 30 px panel
      {{1920, 1050}, 2, 37, {569, 1013}},  // and a title bar
      {{1366, 728}, 0, 30, {392, 698}},    // a small laptop: smaller than 540 x 960
      {{2560, 1400}, 0, 0, {787, 1400}},   // a large one: larger
      {{600, 1900}, 0, 0, {600, 1066}},    // a rotated monitor: the width limits
      {{0, 0}, 0, 0, {540, 960}},          // unknown: the phone default
  };
  for (const Case& c : cases) {
    WindowSize got = FitPortrait(c.usable, c.borderW, c.borderH);
    EXPECT_EQ(got, c.expected) << c.usable.width << "x" << c.usable.height << " -> " << got.width << "x" << got.height;
    EXPECT_LE(got.height + c.borderH, c.usable.height > 0 ? c.usable.height : got.height);
  }
}

TEST(WindowFit, AResizeKeepsAPhonesShapeLedByTheSideDraggedMore) {
  struct Case {
    WindowSize resized, before, usable;
    WindowSize expected;
  };
  const Case cases[] = {
      {{600, 960}, {540, 960}, {1920, 1200}, {600, 1067}},   // wider: the height follows
      {{540, 800}, {540, 960}, {1920, 1050}, {450, 800}},    // shorter: the width follows
      {{900, 1000}, {540, 960}, {1920, 1050}, {591, 1050}},  // within the usable area
      {{541, 960}, {540, 960}, {1920, 1050}, {541, 960}},    // within a pixel of the shape: kept
      {{1000, 500}, {540, 960}, {0, 0}, {1000, 1778}},       // no usable area known: no limit
      {{540, 1200}, {540, 960}, {1920, 1600}, {540, 1200}},  // a tall phone's 9:20: kept
      {{540, 1400}, {540, 960}, {1920, 1600}, {630, 1400}},  // taller than 9:20: the width follows
      {{400, 1200}, {540, 1200}, {1920, 1600}, {400, 889}},  // narrower than 9:20: the height follows
  };
  for (const Case& c : cases) {
    WindowSize got = KeepPhoneShape(c.resized, c.before, c.usable);
    EXPECT_EQ(got, c.expected) << c.resized.width << "x" << c.resized.height << " -> " << got.width << "x" << got.height;
  }
}

}  // namespace
