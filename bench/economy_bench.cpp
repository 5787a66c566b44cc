// Costs of the in-game screens, on the menus of the shipped content (the preview scene: every menu
// and the HUD without a level around them):
//   - one frame of the full HUD with 40 coins in flight: the frame's hooks and tweens (world coins
//     on their tweens, screen coins on their own steps, the arrows, the countdown), the layout of
//     every canvas, and 16 hit tests;
//   - opening the shop panel: showing it, localizing every label on it, writing its prices and bars,
//     and laying it out.
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/player_loop.h"
#include "engine/core/scene.h"
#include "engine/pool/pools.h"
#include "engine/prefs/prefs.h"
#include "engine/render/screen.h"
#include "engine/serialize/scene_manager.h"
#include "engine/rx/observable.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"
#include "game/economy/coin_mover.h"
#include "game/economy/coins_take_ui_manager.h"
#include "game/economy/coins_take_world_manager.h"
#include "game/shipyard/upgrade_ship_view.h"
#include "game/localization/localize_text.h"
#include "game/menus/gameplay_menu.h"
#include "game/menus/gui_manager.h"
#include "game/menus/start_game_menu.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kCoins = 40;

bool LoadPreview() {
  engine::Log::SetConsoleEnabled(false);
  engine::Application::SetContentDir(HARBOR_SOURCE_CONTENT);
  engine::Prefs::Store().OpenInMemory();
  engine::Screen::SetResolution(540, 960);
  std::vector<engine::ContentError> errors;
  if (!engine::SceneManager::ReadSceneList(errors)) return false;
  if (!engine::SceneManager::LoadSceneNow("Scenes/MenuPreview.json", errors)) return false;
  engine::PlayerLoop::Frame(1.f / 60);  // first frames: labels localize, singletons bind
  Menus::GUIManager::Close<StartGameMenu>();
  Menus::GUIManager::Open<GameplayMenu>(false);
  engine::PlayerLoop::Frame(1.f / 60);
  return Menus::GUIManager::GetUI<GameplayMenu>() != nullptr;
}

void Unload() {
  engine::rx::Reset();
  engine::Tween::Reset();
  engine::Scene::Active().Clear();
  engine::Prefs::Close();
}

// 20 world coins on their one-second tweens and 20 screen coins on their own flight, kept in the air
// by frames of 1 ms: a delivery's shower and a reward's burst at once.
void BM_HudFrameWith40CoinsInFlight(benchmark::State& state) {
  if (!LoadPreview()) {
    state.SkipWithError("the menu preview scene does not load");
    return;
  }
  auto* world = CoinsTakeWorldManager::Instance();
  auto* ui = CoinsTakeUIManager::Instance();
  engine::UiSystem* system = engine::UiSystem::Active();
  if (!world || !ui || !system) {
    state.SkipWithError("the coin managers or the UI are missing");
    return;
  }
  std::vector<engine::Vec2> points;
  for (int i = 0; i < 16; ++i) points.push_back({17.f + 33.1f * i, 29.f + 57.3f * i});
  auto refill = [&] {
    if (CoinsTakeWorldManager::CoinsInFlight() < kCoins / 2)
      world->SpawnCoins(engine::Vec3(0), 5, 0.0001f, kCoins / 2 - CoinsTakeWorldManager::CoinsInFlight(), 5, 10);
    int screen = 0;
    for (auto* p : engine::Scene::Active().FindAll<CoinMover>()) screen += p->IsFlying();
    if (screen < kCoins / 2) {
      ui->GetManyCoinsInScreen({270, 300}, 0, kCoins / 2 - screen, 150);
      // Slower than the shipped coin, so that a burst is still in the air at the next refill.
      for (auto* p : engine::Scene::Active().FindAll<CoinMover>()) p->speed = 150;
    }
  };
  refill();
  for (int i = 0; i < 3; ++i) engine::PlayerLoop::Frame(0.001f);
  int64_t frames = 0;
  for (auto _ : state) {
    if ((frames++ & 63) == 0) refill();  // coins land now and then: the shower goes on
    engine::PlayerLoop::Frame(0.001f);
    system->Layout();
    int hits = 0;
    for (engine::Vec2 p : points) hits += system->Raycast(p) != nullptr;
    benchmark::DoNotOptimize(hits);
  }
  int screen = 0;
  for (auto* p : engine::Scene::Active().FindAll<CoinMover>()) screen += p->IsFlying();
  state.counters["worldCoins"] = CoinsTakeWorldManager::CoinsInFlight();
  state.counters["screenCoins"] = screen;
  state.counters["worldSpawned"] = engine::Pools::Get(CoinsTakeWorldManager::kPool)
                                       ? engine::Pools::Get(CoinsTakeWorldManager::kPool)->SpawnedCount()
                                       : -1;
  state.counters["graphics"] = 0;
  for (engine::Canvas* c : system->Canvases()) state.counters["graphics"] += static_cast<double>(c->Nodes().size());
  Unload();
}
BENCHMARK(BM_HudFrameWith40CoinsInFlight)->Unit(benchmark::kMicrosecond);

void BM_OpenShopPanel(benchmark::State& state) {
  if (!LoadPreview()) {
    state.SkipWithError("the menu preview scene does not load");
    return;
  }
  UpgradeShipView* view = nullptr;
  for (auto* v : engine::Scene::Active().FindAll<UpgradeShipView>(true)) view = v;
  engine::UiSystem* system = engine::UiSystem::Active();
  if (!view || !system) {
    state.SkipWithError("no shop panel in the preview scene");
    return;
  }
  view->ShowUpgradeShipMenu();
  engine::PlayerLoop::Frame(1.f / 60);  // its labels' first frame
  std::vector<LocalizeText*> labels = view->gameObject().GetComponentsInChildren<LocalizeText>(true);
  int32_t price = 120;
  for (auto _ : state) {
    view->HideUpgradeShipMenu();
    view->ShowUpgradeShipMenu();
    for (LocalizeText* l : labels) l->UpdateText();
    view->SetBoostCapacityCost(price);
    view->SetBoostFuelCost(price + 40);
    view->SetUpgradeShipCost(price * 6);
    system->Layout();
    price = price == 120 ? 200 : 120;  // new numbers, so every price label lays out anew
  }
  state.counters["labels"] = static_cast<double>(labels.size());
  Unload();
}
BENCHMARK(BM_OpenShopPanel)->Unit(benchmark::kMicrosecond);

}  // namespace
