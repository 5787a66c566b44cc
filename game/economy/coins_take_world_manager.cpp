#include "game/economy/coins_take_world_manager.h"

#include "engine/core/field_visitor.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/type_registry.h"
#include "engine/pool/pools.h"
#include "engine/render/camera.h"
#include "engine/rx/observable.h"
#include "engine/tween/tween.h"
#include "game/core/prefs_value.h"
#include "game/core/game_manager.h"
#include "game/economy/coins_manager.h"

#include <algorithm>
#include <limits>
#include <memory>

ENGINE_REGISTER_COMPONENT(CoinsTakeWorldManager);

namespace {

// One SpawnCoins call: shared by its interval and by the landing callbacks of its coins.
struct Run {
  int32_t coinsCount = 0;  // still to leave
  int32_t airborne = 0;    // left, not landed
  engine::Vec3 spawnPosition{0};
  int32_t coinReward = 0;
  bool instant = false;
  engine::Ref<engine::Transform> parent;
  engine::Ref<engine::RectTransform> place;
  engine::Disposable interval;
};

// Every run with coins still to land. A scene that goes away takes its coins with it; what they
// still owe is paid then (OnDestroy), so that ending a level mid-delivery loses no earnings.
std::vector<std::shared_ptr<Run>>& Runs() {
  static std::vector<std::shared_ptr<Run>> runs;
  return runs;
}

void Forget(const std::shared_ptr<Run>& run) {
  auto& runs = Runs();
  runs.erase(std::remove(runs.begin(), runs.end(), run), runs.end());
}

void Land(const std::shared_ptr<Run>& run, engine::GameObject* coin) {
  --run->airborne;
  engine::Audio::Play("Coin");
  if (!run->instant)
    if (CoinsManager* coins = CoinsManager::Instance()) coins->AddMoney(run->coinReward);
  if (coin) engine::Destroy(coin);
  if (run->coinsCount <= 0 && run->airborne <= 0) Forget(run);
}

}  // namespace

int CoinsTakeWorldManager::CoinsInFlight() {
  int n = 0;
  for (const auto& run : Runs()) n += run->coinsCount + run->airborne;
  return n;
}

void CoinsTakeWorldManager::OnDestroy() {
  int64_t owed = 0;
  for (const auto& run : Runs()) {
    run->interval.Dispose();
    if (!run->instant) owed += static_cast<int64_t>(run->coinsCount + run->airborne) * run->coinReward;
  }
  Runs().clear();
  if (owed == 0) return;
  // The manager may be gone already: then the store takes the coins directly.
  CoinsManager::AddToStore(owed, "coins owed at the end of a scene");
}

void CoinsTakeWorldManager::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("coinTemplate", coinTemplate);
  v.Field("_parent", _parent);
  v.Field("coinsPlace", coinsPlace);
}

void CoinsTakeWorldManager::SpawnCoins(engine::Vec3 spawnPosition, int32_t coinReward, float interval, int32_t coinsCount,
                                       float /*distanceMin*/, float /*distanceMax*/) {
  if (coinsCount <= 0) return;
  auto run = std::make_shared<Run>();
  run->coinsCount = coinsCount;
  run->spawnPosition = spawnPosition;
  run->coinReward = coinReward;

  CoinsManager* coins = CoinsManager::Instance();
  if (coins) coinsPlace = coins->TextPlace();
  // Tests and tools may run the coins without a game manager: no settings means paying per landing.
  GameManager* game = engine::Scene::Active().FindFirst<GameManager>() ? GameManager::Instance() : nullptr;
  run->instant = game && game->dataInstaller && game->dataInstaller->InstantAccruedMoney;
  if (engine::Camera* camera = engine::Camera::Main()) run->spawnPosition = camera->WorldToScreenPoint(spawnPosition);
  run->parent = _parent;
  run->place = coinsPlace;

  Runs().push_back(run);
  if (run->instant && coins)
    coins->AddMoney(
        static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(coinsCount) * coinReward,
                                                 std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max())));
  engine::AssetRef<engine::Template> prototype = coinTemplate;
  run->interval = engine::rx::Interval(interval).TakeWhile([run] { return run->coinsCount > 0; }).Subscribe([run, prototype] {
    --run->coinsCount;
    ++run->airborne;
    engine::GameObject* coin = nullptr;
    if (prototype) {
      engine::Vec3 at(run->spawnPosition.x, run->spawnPosition.y, 0.f);
      coin = engine::Pools::Spawn(kPool, *prototype, at, engine::EulerToQuat(engine::Vec3(0)), run->parent.Get());
    }
    engine::RectTransform* place = run->place.Get();
    if (!coin || !place) {
      // Nothing to show the coin with: it still pays, at once, so that no delivery is lost.
      Land(run, coin);
      return;
    }
    engine::Ref<engine::GameObject> flying(coin);
    engine::Tween::Move(coin->transform(), place->Position(), kFlightSeconds).OnComplete([run, flying] {
      Land(run, flying.Get());
    });
  });
}
