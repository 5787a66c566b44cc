// How the game's sea and its sharks read in every pattern, in pixels: the real content (the sea
// materials, the shark model, the Game scene's sun, ambient and skies) rendered from the follow
// camera's height through the offscreen context. Brightness is relative luminance (sRGB made linear),
// contrast the ratio of two luminances each plus 0.05, as screen readability is usually measured.
#include "engine/core/application.h"
#include "engine/core/scene.h"
#include "engine/render/image.h"
#include "engine/serialize/scene_file.h"
#include "support/offscreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using engine::Color;
using engine::Image;

float Linear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }
float Luminance(const Color& c) { return 0.2126f * Linear(c.r) + 0.7152f * Linear(c.g) + 0.0722f * Linear(c.b); }
float Contrast(float a, float b) { return (std::max(a, b) + 0.05f) / (std::min(a, b) + 0.05f); }

struct Pattern {
  const char* name;
  const char* folder;  // where its materials are
  const char* sky;     // the Game scene's gradient for it, bottom and top
};
const Pattern kPatterns[] = {{"Default", "Art/Materials", R"(["#CDEBFA", "#7CC6F0"])"},
                             {"Sunset", "Art/Patterns/Sunset", R"(["#FFD2A6", "#D9788A"])"},
                             {"Night", "Art/Patterns/Night", R"(["#4A6290", "#1A2A54"])"}};

class SeaLookTest : public engine::testing::OffscreenTest {
 protected:
  void SetUp() override {
    OffscreenTest::SetUp();
    engine::Application::SetContentDir(HARBOR_SOURCE_CONTENT);
  }

  // The open sea of a pattern, lit as in the Game scene, seen from the sailing camera (26 + 3.6 up,
  // 4.6 behind, 80 degrees down), with a shark on it when asked.
  Image Shot(const Pattern& p, bool shark) {
    engine::testing::ResetWorld();
    const std::string sea = std::string(p.folder) + "/Sea.json";
    std::string text = R"({"objects": [
      {"name": "Main Camera", "tag": "MainCamera", "position": [0, 29.6, -4.6], "euler": [80, 0, 0], "components": [
        {"type": "Camera", "fieldOfView": 60, "farClipPlane": 400},
        {"type": "GradientSkyCamera", "gradient": )" +
                       std::string(p.sky) + R"(},
        {"type": "SceneLighting", "skyAmbient": "#6F8FB0", "groundAmbient": "#9C8C70", "fogStart": 45, "fogEnd": 120,
         "fogFromSky": true, "fogSkyTime": 0, "lightFromSky": true, "nightLight": 0.78}]},
      {"name": "Sun", "euler": [50, 35, 0], "components": [{"type": "Light", "color": "#FFF4E0", "intensity": 0.75}]},
      {"name": "Sea", "components": [{"type": "ProceduralMesh", "shape": "Plane", "size": [320, 0, 320], "segments": 64},
                                     {"type": "MeshRenderer", "materials": [")" +
                       sea + R"("]}]})";
    if (shark) text += R"(, {"name": "Shark", "template": "Art/Models/Shark.json"})";
    text += "]}";
    std::vector<engine::ContentError> errors;
    auto roots = engine::SceneFile::ReadText(text, "sea_look.json", errors);
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors[0].ToString());
    for (auto& r : roots) engine::Instantiate(*r);
    engine::testing::RunFrames(2, 1.f / 60);
    return Render();
  }
  // The median luminance of the pixels in a box (bottom-left origin).
  static float MedianLuminance(const Image& img, int x0, int y0, int w, int h) {
    std::vector<float> l;
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x) l.push_back(Luminance(img.Pixel(x, y)));
    std::nth_element(l.begin(), l.begin() + static_cast<long>(l.size() / 2), l.end());
    return l[l.size() / 2];
  }
};

// The deep water of every pattern stays within a quarter of the Default's brightness: a sunset or a
// night may change the sea's mood but not make it murky.
TEST_F(SeaLookTest, DeepWaterInEveryPatternIsNearTheDefaultsBrightness) {
  float deflt = 0;
  for (const Pattern& p : kPatterns) {
    Image img = Shot(p, false);
    ASSERT_FALSE(img.Empty());
    // The middle band of the screen: open water under the ship's part of the view, clear of the fog.
    const float deep = MedianLuminance(img, 40, 300, 460, 360);
    if (std::string(p.name) == "Default") deflt = deep;
    ASSERT_GT(deflt, 0);
    EXPECT_GE(deep, deflt * 0.75f) << p.name << " deep water " << deep << " against the Default's " << deflt;
    EXPECT_LE(deep, deflt * 1.25f) << p.name << " deep water " << deep << " against the Default's " << deflt;
  }
}

// The shark's body stands out from the water round it by at least 3:1 in every pattern: most of its
// back as seen from above, not just a fin or an outline.
TEST_F(SeaLookTest, TheSharksBodyStandsOutFromTheWaterInEveryPattern) {
  for (const Pattern& p : kPatterns) {
    Image img = Shot(p, true);
    ASSERT_FALSE(img.Empty());
    // The shark lies at the origin, nose up the screen: 4 long and 0.9 wide is about 110 by 25
    // pixels here. The water round it is the ring beyond.
    const int cx = img.width / 2, cy = img.height / 2;
    const float water = std::min(
        {MedianLuminance(img, cx - 120, cy - 120, 60, 240), MedianLuminance(img, cx + 60, cy - 120, 60, 240)});
    int standsOut = 0;
    for (int y = cy - 70; y < cy + 70; ++y)
      for (int x = cx - 30; x < cx + 30; ++x) standsOut += Contrast(Luminance(img.Pixel(x, y)), water) >= 3.f;
    EXPECT_GE(standsOut, 800) << p.name << ": only " << standsOut << " pixels of the shark stand out 3:1 from water of luminance "
                              << water;
  }
}

}  // namespace
