// The renderer's CPU cost per frame: building the draw list and submitting it to GL, for a harbour
// scene of about 20,000 triangles in 150 drawn mesh renderers under a gradient sky, with a full HUD
// (a few hundred quads in three textures) at 540 x 960. Runs in the offscreen GL context; the GPU
// work (llvmpipe threads) is waited for outside the timed region. Counters: drawCalls (the renderers
// sharing a mesh and a material are one instanced call), items, culled, triangles.
//
// On Mesa's software GL the vertex stage runs on the thread that submits, so the frame's CPU time
// includes what a phone's GPU would do. Run it with mesa_glthread=true as well: GL calls then go to
// Mesa's own thread, and the time left on ours is the build and submit alone.
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/render/gl.h"
#include "engine/render/gradient_sky_camera.h"
#include "engine/render/graphics.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/offscreen_context.h"
#include "engine/render/render_system.h"
#include "engine/render/screen.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/render/ui_batch.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace engine {
namespace {

struct HarbourScene {
  Scene scene;
  Scene* before = nullptr;
  std::vector<Transform*> movers;
  std::vector<SkinnedMeshRenderer*> waves;
  std::vector<std::shared_ptr<Texture>> hudTextures;
  int overlay = 0;
  Camera* camera = nullptr;
  int triangles = 0;

  HarbourScene() {
    before = &Scene::Active();
    Scene::SetActive(&scene);
    GameObject& camObj = scene.CreateGameObject("Main Camera");
    camObj.SetTag("MainCamera");
    camObj.transform().SetPosition(Vec3(0, 30, -22));
    camObj.transform().SetEulerAngles(Vec3(55, 0, 0));
    camera = &camObj.AddComponent<Camera>();
    camera->SetFarClipPlane(300);
    camObj.AddComponent<GradientSkyCamera>();
    GameObject& sun = scene.CreateGameObject("Sun");
    sun.transform().SetEulerAngles(Vec3(50, -30, 0));
    sun.AddComponent<Light>();

    auto mat = [](Color c) { return Material::Make(c); };
    std::vector<std::shared_ptr<Material>> palette = {mat({0.9f, 0.3f, 0.2f}),  mat({0.2f, 0.6f, 0.9f}),
                                                      mat({0.95f, 0.8f, 0.2f}), mat({0.3f, 0.8f, 0.4f}),
                                                      mat({0.8f, 0.8f, 0.85f}), mat({0.5f, 0.35f, 0.25f})};
    auto water = Material::Make(Color(0.2f, 0.55f, 0.8f));
    auto foam = Material::Make(Color(0.95f, 0.97f, 1.f));
    auto glass = Material::Make(Color(1, 1, 1, 0.4f), false, true);

    auto add = [&](const char* name, std::shared_ptr<Mesh> mesh, std::vector<std::shared_ptr<Material>> mats, Vec3 pos) {
      GameObject& g = scene.CreateGameObject(name);
      g.transform().SetPosition(pos);
      g.AddComponent<MeshFilter>().SetSharedMesh(mesh);
      g.AddComponent<MeshRenderer>().SetSharedMaterials(std::move(mats));
      triangles += mesh->TriangleCount();
      return &g.transform();
    };
    add("Sea", MeshBuilder::Plane(Vec2(80, 80), 56), {water}, Vec3(0));  // 6,272
    auto rock = MeshBuilder::Sphere(1.5f, 2);                            // 320 each
    for (int i = 0; i < 30; ++i) add("Rock", rock, {palette[5]}, Vec3(-8 + (i % 6) * 3.2f, 0, -8 + (i / 6) * 2.5f));
    auto hull = MeshBuilder::Make("ShipHull", Vec3(1.2f, 0.6f, 3));
    for (int i = 0; i < 6; ++i)
      movers.push_back(add("Ship", hull, {palette[0], palette[4], palette[2]}, Vec3(-7.5f + i * 3.f, 0, 4.5f)));
    auto box = MeshBuilder::Box(Vec3(0.8f));
    for (int i = 0; i < 90; ++i) {
      Transform* t = add("Cargo", box, {palette[i % 4]}, Vec3(-8 + (i % 15) * 1.15f, 0.4f + (i / 45), 8 + (i / 15 % 3) * 1.3f));
      if (i % 5 == 0) movers.push_back(t);
    }
    auto coin = MeshBuilder::Cylinder(0.4f, 0.1f, 16);
    for (int i = 0; i < 10; ++i) movers.push_back(add("Coin", coin, {palette[2]}, Vec3(-6 + i * 1.3f, 2, -4)));
    add("Cone", MeshBuilder::Plane(Vec2(6, 6), 1), {glass}, Vec3(5, 0.1f, 0));
    auto fin = MeshBuilder::Make("Fin", Vec3(0.08f, 0.7f, 0.8f));
    for (int i = 0; i < 5; ++i) movers.push_back(add("Fin", fin, {palette[4]}, Vec3(-8 + i * 4.f, 0, -10)));
    auto wave = MeshBuilder::Make("Wave", Vec3(6, 1.4f, 2.5f), 16);
    for (int i = 0; i < 7; ++i) {
      GameObject& g = scene.CreateGameObject("Wave");
      g.transform().SetPosition(Vec3(-9 + i * 3.f, 0, 18));
      auto& r = g.AddComponent<SkinnedMeshRenderer>();
      r.SetSharedMesh(wave);
      r.SetSharedMaterials({water, foam});
      waves.push_back(&r);
      triangles += wave->TriangleCount();
    }

    for (int i = 0; i < 3; ++i) hudTextures.push_back(Texture::Create(256, 256));
    overlay = Graphics::AddOverlay(0, [this](UiBatch& b) { FillHud(b); });
  }
  // A full HUD: panels and icons from a sprite sheet, a font atlas, and a joystick texture.
  void FillHud(UiBatch& b) const {
    const Texture* sheet = hudTextures[0].get();
    const Texture* font = hudTextures[1].get();
    const Texture* stick = hudTextures[2].get();
    for (int i = 0; i < 24; ++i)  // panels, bars, buttons
      b.AddQuad(Rect{10.f + (i % 6) * 88.f, 860.f - (i / 6) * 60.f, 80, 50}, Color(1, 1, 1, 0.9f), sheet,
                Vec4(0, 0, 0.25f, 0.25f));
    for (int i = 0; i < 420; ++i)  // labels: coins, level, mission, fuel, prices
      b.AddQuad(Rect{12.f + (i % 40) * 13.f, 700.f - (i / 40) * 22.f, 12, 18}, Color(1, 1, 1), font,
                Vec4((i % 16) / 16.f, (i / 16 % 16) / 16.f, (i % 16 + 1) / 16.f, (i / 16 % 16 + 1) / 16.f));
    for (int i = 0; i < 16; ++i)  // icons on the sheet
      b.AddQuad(Rect{20.f + i * 32.f, 420, 28, 28}, Color(1, 1, 1), sheet, Vec4(0.5f, 0.5f, 0.75f, 0.75f));
    b.AddQuad(Rect{170, 60, 200, 200}, Color(1, 1, 1, 0.6f), stick);
    b.AddQuad(Rect{230, 120, 80, 80}, Color(1, 1, 1), stick);
  }
  ~HarbourScene() {
    Graphics::RemoveOverlay(overlay);
    scene.Clear();
    Scene::SetActive(before);
  }
  void Animate(int frame) {
    float t = frame * 0.016f;
    for (size_t i = 0; i < movers.size(); ++i) movers[i]->SetEulerAngles(Vec3(0, t * 40 + static_cast<float>(i) * 10, 0));
    for (size_t i = 0; i < waves.size(); ++i) waves[i]->SetBlendShapeWeight(0, 50 + 50 * std::sin(t + static_cast<float>(i)));
  }
};

void BM_RenderHarbourFrame(benchmark::State& state) {
  testing::OffscreenContext ctx(540, 960);
  if (!ctx.Ok()) {
    state.SkipWithError("no offscreen GL ES context");
    return;
  }
  HarbourScene h;
  int frame = 0;
  for (int i = 0; i < 5; ++i) {  // warm-up: uploads, the sky bake, buffer growth
    h.Animate(frame++);
    Graphics::Render(h.scene);
  }
  glFinish();
  for (auto _ : state) {
    h.Animate(frame++);
    Graphics::Render(h.scene);
    state.PauseTiming();
    glFinish();  // the rasterising is the GPU's (here llvmpipe's threads), not the submitting CPU's
    state.ResumeTiming();
  }
  const FrameStats& s = Graphics::Stats();
  state.counters["drawCalls"] = s.drawCalls;
  state.counters["culled"] = s.culled;
  state.counters["items"] = s.sceneItems;
  state.counters["trianglesDrawn"] = s.triangles;
  state.counters["sceneTriangles"] = h.triangles;
  state.counters["hudQuads"] = s.overlayQuads;
}
BENCHMARK(BM_RenderHarbourFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The engine's own share of the same frame, without GL: animating, baking the waves' blend shapes,
// culling and sorting the draw list, and filling the HUD batch. What is left of the full frame is
// the GL calls, which on this machine include Mesa's software vertex processing (llvmpipe runs the
// vertex stage on the submitting thread; a phone's GPU does that work off the CPU).
void BM_RenderHarbourDrawList(benchmark::State& state) {
  Screen::SetResolution(540, 960);
  HarbourScene h;
  RenderSystem& rs = h.scene.System<RenderSystem>();
  UiBatch hud;
  int frame = 0;
  FrameStats stats;
  for (auto _ : state) {
    h.Animate(frame++);
    stats = FrameStats{};
    benchmark::DoNotOptimize(rs.BuildDrawList(*h.camera, stats).data());
    hud.Clear();
    h.FillHud(hud);
    benchmark::DoNotOptimize(hud.Indices().data());
  }
  state.counters["items"] = stats.sceneItems;
  state.counters["culled"] = stats.culled;
  state.counters["hudQuads"] = static_cast<double>(hud.Indices().size() / 6);
  Screen::ResetResolution();
}
BENCHMARK(BM_RenderHarbourDrawList)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
}  // namespace engine
