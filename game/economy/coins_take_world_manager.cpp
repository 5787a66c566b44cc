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
#include "game/core/game_manager.h"
#include "game/economy/coins_manager.h"

#include <algorithm>
#include <limits>
#include <memory>

ENGINE_REGISTER_COMPONENT(CoinsTakeWorldManager);

namespace {

int coinsInFlight = 0;

// One SpawnCoins call: shared by its interval and by the landing callbacks of its coins.
struct Run {
  int32_t coinsCount = 0;  // still to leave
  engine::Vec3 spawnPosition{0};
  int32_t coinReward = 0;
  bool instant = false;
  engine::Ref<engine::Transform> parent;
  engine::Ref<engine::RectTransform> place;
};

void Land(const std::shared_ptr<Run>& run, engine::GameObject* coin) {
  --coinsInFlight;
  engine::Audio::Play("Coin");
  if (!run->instant)
    if (CoinsManager* coins = CoinsManager::Instance()) coins->AddMoney(run->coinReward);
  if (coin) engine::Destroy(coin);
}

}  // namespace

int CoinsTakeWorldManager::CoinsInFlight() { return coinsInFlight; }

void CoinsTakeWorldManager::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("coinTemplate", coinTemplate);
  v.Field("_parent", _parent);
  v.Field("coinsPlace", coinsPlace);
}

void CoinsTakeWorldManager::SpawnCoins(engine::Vec3 spawnPosition, int32_t coinReward, float interval,
                                       int32_t coinsCount, float /*distanceMin*/, float /*distanceMax*/) {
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

  if (run->instant && coins)
    coins->AddMoney(static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(coinsCount) * coinReward,
                                                             std::numeric_limits<int32_t>::min(),
                                                             std::numeric_limits<int32_t>::max())));
  coinsInFlight += coinsCount;

  engine::AssetRef<engine::Template> prototype = coinTemplate;
  engine::rx::Interval(interval).TakeWhile([run] { return run->coinsCount > 0; }).Subscribe([run, prototype] {
    --run->coinsCount;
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
