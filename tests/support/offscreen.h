// Pixel tests of known scenes: a clean world with the offscreen GL ES context at a chosen rendering
// resolution, the frame read back as an Image (bottom row first, bottom-left origin like the
// screen), and checks of pixels and areas by colour.
//
//   class MyPixelTest : public engine::testing::OffscreenTest {};
//   TEST_F(MyPixelTest, Something) {
//     ... build the scene in scene() ...
//     engine::Image shot = Render();
//     EXPECT_COLOR(shot, 60, 100, Color(0, 1, 0));
//     EXPECT_EQ(CountNear(shot, Rect{0, 0, 10, 10}, Color(1, 0, 0)), 100);
//   }
//
// Where no GL ES context can exist at all, set HARBOR_NO_GL=1 and these tests skip; otherwise a
// missing context is a failure, so a broken driver set-up cannot pass as green.
// HARBOR_KEEP_SHOTS=DIR keeps every frame that Render() reads as DIR/<suite>.<test>.<n>.png, to look at.
#pragma once

#include "engine/render/image.h"
#include "engine/render/offscreen_context.h"
#include "engine/ui/rect_transform.h"  // Rect
#include "support/world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace engine::testing {

// True when `got` is within `tol` of `want` in r, g and b (alpha is not compared).
inline bool NearColor(const Color& got, const Color& want, float tol = 0.03f) {
  return std::fabs(got.r - want.r) <= tol && std::fabs(got.g - want.g) <= tol && std::fabs(got.b - want.b) <= tol;
}

// The number of pixels of `img` inside `area` (pixels, bottom-left origin) whose colour is near `c`.
inline int CountNear(const Image& img, const Rect& area, const Color& c, float tol = 0.1f) {
  int n = 0;
  for (int y = static_cast<int>(area.y); y < static_cast<int>(area.y + area.height); ++y)
    for (int x = static_cast<int>(area.x); x < static_cast<int>(area.x + area.width); ++x)
      n += NearColor(img.Pixel(x, y), c, tol);
  return n;
}

// A gtest assertion result naming the pixel, what it is and what was wanted.
inline ::testing::AssertionResult PixelIs(const Image& img, int x, int y, const Color& want, float tol = 0.03f) {
  if (img.Empty()) return ::testing::AssertionFailure() << "the image is empty (nothing was rendered)";
  Color got = img.Pixel(x, y);
  if (NearColor(got, want, tol)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is (" << got.r << ", " << got.g << ", " << got.b
                                       << "), want (" << want.r << ", " << want.g << ", " << want.b << ") within " << tol;
}

#define EXPECT_COLOR(img, x, y, ...) EXPECT_TRUE(::engine::testing::PixelIs((img), (x), (y), __VA_ARGS__))

class OffscreenTest : public WorldTest {
 protected:
  // The rendering resolution of the test's frames.
  explicit OffscreenTest(int width = 540, int height = 960) : width_(width), height_(height) {}

  void SetUp() override {
    WorldTest::SetUp();
    ctx_ = std::make_unique<OffscreenContext>(width_, height_);
    if (!ctx_->Ok()) {
      if (std::getenv("HARBOR_NO_GL")) GTEST_SKIP() << "HARBOR_NO_GL: no GL on this machine";
      FAIL() << "no offscreen GL ES context (set HARBOR_NO_GL=1 where none can exist)";
    }
  }
  void TearDown() override {
    ctx_.reset();  // back to the window's resolution before the world is cleared
    WorldTest::TearDown();
  }

  // Renders the active scene (cameras, then the overlays such as the UI canvas) and reads it back.
  Image Render() {
    Image img = ctx_ ? ctx_->RenderScene() : Image();
    if (const char* dir = std::getenv("HARBOR_KEEP_SHOTS"); dir && *dir && !img.Empty()) {
      const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
      std::string name = std::string(info->test_suite_name()) + "." + info->name() + "." + std::to_string(shots_++);
      for (char& ch : name)
        if (ch == '/') ch = '_';
      img.WritePNG(std::filesystem::path(dir) / (name + ".png"));
    }
    return img;
  }

  OffscreenContext& Context() { return *ctx_; }

 private:
  int width_, height_;
  int shots_ = 0;
  std::unique_ptr<OffscreenContext> ctx_;
};

}  // namespace engine::testing
