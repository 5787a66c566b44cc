// The game's look at 540 x 960: the CPU cost on the game thread of one rendered frame (draw list,
// the water's waves, shore map and blob shadows, fog, submission), waited for outside the timed
// region as in render_bench.cpp.
//   BM_RenderGameScene: content/Scenes/Game.json as the player sees it at the start of level 1.
//   BM_RenderArtHarbour: a level's view built from the art templates alone (sea, islands with
//     plants, rocks, three ports with cranes, sheds and box stacks, a ship, sharks), for when the
//     Game scene is not there or to see the art's own share.
// Counters: drawCalls, items (renderers drawn), culled, trianglesDrawn.
#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "engine/core/player_loop.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/render/gl.h"
#include "engine/render/graphics.h"
#include "engine/render/offscreen_context.h"
#include "engine/render/procedural_mesh.h"
#include "engine/serialize/asset.h"
#include "engine/serialize/scene_file.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <filesystem>
#include <string>

namespace engine {
namespace {

// A level's worth of the art's templates, placed as a layout would place them.
std::string ArtHarbourText() {
  std::string objs = R"(
    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 26, -22], "euler": [55, 0, 0],
     "components": [{"type": "Camera", "fieldOfView": 50, "farClipPlane": 300},
                    {"type": "GradientSkyCamera", "gradient": ["#CDEBFA", "#7CC6F0"]},
                    {"type": "SceneLighting", "skyAmbient": "#7FA6C8", "groundAmbient": "#B8A57E", "fogStart": 40, "fogEnd": 110}]},
    {"name": "Sun", "euler": [50, 35, 0], "components": [{"type": "Light", "color": "#FFF4E0", "intensity": 0.85}]},
    {"name": "Patterns", "components": [{"type": "MatEditor::MaterialSelector", "data": "Patterns/Patterns.json"}]},
    {"template": "Art/Models/Sea.json"})";
  auto place = [&](const char* model, float x, float z, float yaw, int n) {
    objs += fmt::format(R"(,
    {{"template": "Art/Models/{}.json", "name": "{}{}", "position": [{}, 0, {}], "euler": [0, {}, 0]}})",
                        model, model, n, x, z, yaw);
  };
  for (int i = 0; i < 6; ++i) {
    float x = -60 + (i % 3) * 55.f, z = -10 + (i / 3) * 60.f;
    objs += fmt::format(R"(,
    {{"template": "Art/Models/Island.json", "name": "Island{}", "position": [{}, 0, {}],
      "components": [{{"type": "ProceduralMesh", "seed": {}, "size": [{}, 3.5, {}]}}]}})",
                        i, x, z, i + 1, 18 + i * 3, 14 + i * 2);
    for (int k = 0; k < 4; ++k) place("PalmTree", x - 4 + k * 2.5f, z + (k % 2) * 3, k * 70.f, k);
    place("Tree", x + 3, z - 3, 0, i);
    place("Bush", x - 2, z - 4, 0, i);
  }
  for (int i = 0; i < 10; ++i) place("Rock", -50 + i * 11.f, 30 + (i % 3) * 9.f, i * 40.f, i);
  for (int p = 0; p < 3; ++p) {
    float x = -30 + p * 30.f, z = 8;
    place("Quay", x, z, 0, p);
    // The crane and the shed stand on the deck.
    objs += fmt::format(R"(,
    {{"template": "Art/Models/Crane.json", "position": [{}, 1.1, {}], "euler": [0, 180, 0]}},
    {{"template": "Art/Models/Shed.json", "position": [{}, 1.1, {}]}})",
                        x - 3, z, x + 3.5f, z - 0.5f);
    for (int b = 0; b < 12; ++b)
      objs += fmt::format(R"(,
    {{"template": "Art/Models/CargoBox.json", "position": [{}, {}, {}],
      "components": [{{"type": "MeshRenderer", "materials": ["Art/Materials/Box{}.json", "Art/Materials/Box{}.json"]}}]}})",
                          x - 1 + (b % 3) * 1.1f, 1.55f + (b / 6) * 0.9f, z + 1 + (b / 3 % 2) * 1.5f, b % 6, (b + 2) % 6);
  }
  place("Ship2", 0, -6, 10, 0);
  for (int s = 0; s < 4; ++s) place("Shark", -20 + s * 13.f, 18, s * 80.f, s);
  return R"({"objects": [)" + objs + "\n]}";
}

// Loads `text` (or, when it is empty, the scene file `name`) into a fresh active scene, runs a few
// frames so creation hooks and bakes are done, then times Graphics::Render alone.
void RunRenderBench(benchmark::State& state, const std::string& text, const std::string& name) {
  testing::OffscreenContext ctx(540, 960);
  if (!ctx.Ok()) {
    state.SkipWithError("no offscreen GL ES context");
    return;
  }
  Application::SetContentDir(HARBOR_SOURCE_CONTENT);
  Scene scene;
  Scene* before = &Scene::Active();
  Scene::SetActive(&scene);
  std::vector<ContentError> errors;
  bool ok;
  if (text.empty()) {
    ok = SceneFile::LoadInto(scene, name, errors);
  } else {
    auto roots = SceneFile::ReadText(text, name, errors);
    ok = errors.empty() && !roots.empty();
    if (ok)
      for (auto& r : roots) Instantiate(*r);
  }
  if (!ok) {
    state.SkipWithError((name + ": " + (errors.empty() ? std::string("empty") : errors[0].ToString())).c_str());
    Scene::SetActive(before);
    return;
  }
  for (int i = 0; i < 5; ++i) {  // first frames: OnFirstFrame (the shore bake), uploads, the sky
    PlayerLoop::Frame(1.f / 60);
    Graphics::Render(scene);
  }
  glFinish();
  for (auto _ : state) {
    state.PauseTiming();
    PlayerLoop::Frame(1.f / 60);  // the game's own frame is not the renderer's cost
    glFinish();
    state.ResumeTiming();
    Graphics::Render(scene);
    state.PauseTiming();
    glFinish();  // rasterising is the GPU's (llvmpipe's threads here), not the submitting CPU's
    state.ResumeTiming();
  }
  const FrameStats& s = Graphics::Stats();
  state.counters["drawCalls"] = s.drawCalls;
  state.counters["items"] = s.sceneItems;
  state.counters["culled"] = s.culled;
  state.counters["trianglesDrawn"] = s.triangles;
  scene.Clear();
  Scene::SetActive(before);
  ProceduralMesh::ClearCache();
  Assets::Clear();
}

void BM_RenderGameScene(benchmark::State& state) { RunRenderBench(state, "", "Scenes/Game.json"); }
BENCHMARK(BM_RenderGameScene)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_RenderArtHarbour(benchmark::State& state) { RunRenderBench(state, ArtHarbourText(), "art harbour"); }
// Fixed iterations: each one also waits for the software rasteriser, which the timer does not see.
BENCHMARK(BM_RenderArtHarbour)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace
}  // namespace engine
