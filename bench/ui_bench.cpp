// Costs of the UI canvas: laying out and hit-testing a canvas of 1,000 elements, laying out 2,000
// glyphs of rich text, and filling the UI batch of such a canvas.
#include "engine/core/application.h"
#include "engine/core/scene.h"
#include "engine/input/input.h"
#include "engine/render/screen.h"
#include "engine/render/ui_batch.h"
#include "engine/ui/canvas.h"
#include "engine/ui/font_asset.h"
#include "engine/ui/rich_text.h"
#include "engine/ui/text_label.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_system.h"

#include <benchmark/benchmark.h>

#include <string>

namespace engine {
namespace {

// Builds the object with a RectTransform from the start, which is what makes the static_cast below
// valid. Ownership moves into the scene through the unique_ptr; a null parent makes a root.
GameObject& MakeUi(Scene& scene, const std::string& name, Transform* parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pos,
                   Vec2 size) {
  GameObject& g = scene.Adopt(std::make_unique<GameObject>(name, std::make_unique<RectTransform>()), parent);
  auto& rt = static_cast<RectTransform&>(g.transform());
  rt.SetAnchorMin(anchorMin);
  rt.SetAnchorMax(anchorMax);
  rt.SetSizeDelta(size);
  rt.SetAnchoredPosition(pos);
  return g;
}

// A canvas of 100 panels in a 10 x 10 grid, each with 9 children: 1,000 elements with images, half
// of them raycast targets, some rotated and scaled, on a phone screen with a scaler.
void BuildCanvas(Scene& scene) {
  // The screen is exactly half the scaler's 1080 x 1920 reference on both axes, so the aspect
  // ratio matches.
  Screen::SetSize(Vec2(540, 960), 160);
  GameObject& root = MakeUi(scene, "Canvas", nullptr, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 100});
  root.AddComponent<Canvas>();
  root.AddComponent<CanvasScaler>().SetReferenceResolution({1080, 1920});
  int n = 0;
  for (int py = 0; py < 10; ++py)
    for (int px = 0; px < 10; ++px) {
      // The anchors cut the canvas into tenths: px = 3, py = 0 spans 0.3 to 0.4 across and 0 to
      // 0.1 up the other axis.
      GameObject& panel = MakeUi(scene, "Panel", &root.transform(), {px / 10.f, py / 10.f}, {(px + 1) / 10.f, (py + 1) / 10.f},
                                 {0, 0}, {-8, -8});
      panel.AddComponent<UiImage>().SetRaycastTarget(false);
      ++n;
      for (int k = 0; k < 9; ++k) {
        // Integer division gives the row and the remainder the column: k = 5 is column 2, row 1,
        // so its anchors run from (2/3, 1/3) to (1, 2/3).
        GameObject& item = MakeUi(scene, "Item", &panel.transform(), {(k % 3) / 3.f, (k / 3) / 3.f},
                                  {(k % 3 + 1) / 3.f, (k / 3 + 1) / 3.f}, {0, 0}, {-4, -4});
        auto& img = item.AddComponent<UiImage>();
        // Even k gives 5 targets among the 9 children. With the panels switched off as targets,
        // that makes 500 of the 1,000 images.
        img.SetRaycastTarget(k % 2 == 0);
        // The middle child is also a raycast target (4 is even), so hit tests have to cope with
        // one rotated rectangle per panel.
        if (k == 4) item.transform().SetLocalEulerAngles(Vec3(0, 0, 30));
        if (k == 8) {
          img.SetType(ImageType::Filled);
          img.SetFillMethod(FillMethod::Radial360);
          img.SetFillAmount(.6f);
        }
        ++n;
      }
    }
}

// The scene is built once outside the timed loop; each iteration pays for one layout and 16
// raycasts.
void BM_UiLayoutAndHitTest1000(benchmark::State& state) {
  Scene scene;
  Scene::SetActive(&scene);
  BuildCanvas(scene);
  UiSystem& ui = scene.System<UiSystem>();
  // 16 pointers spread over the screen, some over targets and some over gaps.
  std::vector<Vec2> points;
  // The last point, i = 15, is (522.5, 888.5), still inside the 540 x 960 screen. Changing the
  // steps or the screen size needs this checked again.
  for (int i = 0; i < 16; ++i) points.push_back({17.f + 33.7f * i, 29.f + 57.3f * i});
  for (auto _ : state) {
    ui.Layout();
    int hits = 0;
    for (Vec2 p : points) hits += ui.Raycast(p) != nullptr;
    benchmark::DoNotOptimize(hits);
  }
  // The root canvas, 100 panels and 900 items.
  state.counters["elements"] = 1001;
  state.counters["hitTests"] = 16;
  // The scene is a local, so the active pointer must be reset before returning or it would dangle
  // into the next benchmark.
  scene.Clear();
  Scene::SetActive(nullptr);
}
BENCHMARK(BM_UiLayoutAndHitTest1000)->Unit(benchmark::kMicrosecond);

void BM_UiDrawBatch1000(benchmark::State& state) {
  Scene scene;
  Scene::SetActive(&scene);
  BuildCanvas(scene);
  UiSystem& ui = scene.System<UiSystem>();
  UiBatch batch;
  for (auto _ : state) {
    // Emptied on each pass, so the vertex count reported after the loop is that of a single draw
    // and not a running total.
    batch.Clear();
    ui.Draw(batch);  // layout included
    benchmark::DoNotOptimize(batch.Vertices().data());
  }
  state.counters["vertices"] = double(batch.Vertices().size());
  scene.Clear();
  Scene::SetActive(nullptr);
}
BENCHMARK(BM_UiDrawBatch1000)->Unit(benchmark::kMicrosecond);

// About 2,000 characters of mixed text: Latin, Cyrillic, tags for colour, bold and sprites.
std::string Text2000() {
  const std::string chunk =
      "Deliver <color=#FFD700>12</color> boxes to <b>Port Nord</b> and earn coins! "
      "Доставьте груз в порт <color=red>быстро</color>. <sprite=3> Çok güzel, İstanbul! ";
  std::string s;
  ParsedText p;
  // Grows the text by whole chunks, measured in parsed items because tags take up bytes without
  // being characters. The chunk that would pass 2,000 is never appended, so the result stays at or
  // just below it. Reparsing from the start each round is slow, but callers do it outside their
  // timed loops.
  while (true) {
    ParseRichText(s + chunk, true, p);
    if (p.items.size() > 2000) break;
    s += chunk;
  }
  return s;
}

// The content folder is set before the default font is requested. The result can be null, so
// callers check it and skip their benchmark.
std::shared_ptr<FontAsset> BenchFont() {
  Application::SetContentDir(HARBOR_SOURCE_CONTENT);
  auto font = FontAsset::Default();
  if (font) font->SetSpriteSheet(nullptr);
  return font;
}

void BM_TextParseAndLayout2000(benchmark::State& state) {
  auto font = BenchFont();
  if (!font) {
    state.SkipWithError("no font in content/Fonts");
    return;
  }
  const std::string text = Text2000();
  TextLayoutSettings s;
  s.fontSize = 32;
  s.rect = Rect{-250, -400, 500, 800};
  s.alignH = TextAlignH::Center;
  s.alignV = TextAlignV::Middle;
  // Both results live outside the loop and are refilled on each pass, and the counters after it
  // describe the last pass.
  ParsedText parsed;
  TextLayout layout;
  for (auto _ : state) {
    ParseRichText(text, true, parsed);
    LayoutText(parsed, *font, s, layout);
    benchmark::DoNotOptimize(layout.glyphs.data());
  }
  state.counters["glyphs"] = double(layout.glyphs.size());
  state.counters["lines"] = double(layout.lines.size());
}
BENCHMARK(BM_TextParseAndLayout2000)->Unit(benchmark::kMicrosecond);

// Parses once before the loop, so only LayoutText is timed. Alignment keeps the defaults of
// TextLayoutSettings, unlike the centred layout in the benchmark above.
void BM_TextLayoutOnly2000(benchmark::State& state) {
  auto font = BenchFont();
  if (!font) {
    state.SkipWithError("no font in content/Fonts");
    return;
  }
  TextLayoutSettings s;
  s.fontSize = 32;
  s.rect = Rect{-250, -400, 500, 800};
  ParsedText parsed;
  ParseRichText(Text2000(), true, parsed);
  TextLayout layout;
  for (auto _ : state) {
    LayoutText(parsed, *font, s, layout);
    benchmark::DoNotOptimize(layout.glyphs.data());
  }
  state.counters["glyphs"] = double(layout.glyphs.size());
}
BENCHMARK(BM_TextLayoutOnly2000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace engine
