/*
 * Launches pooled screen coins towards toPoint, each carrying its part of a reward. Both entry
 * points take a coin from SpawnCoin, place it and then call MoveAt; nothing is paid here, since
 * CoinMover adds the reward when the coin lands. Without a toPoint no coin is spawned.
 */
#include "game/economy/coins_take_ui_manager.h"

#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/type_registry.h"
#include "engine/pool/pools.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "game/economy/coin_mover.h"

ENGINE_REGISTER_COMPONENT(CoinsTakeUIManager);

void CoinsTakeUIManager::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("coinTemplate", coinTemplate);
  v.Field("toPoint", toPoint);
  v.Field("parent", parent);
  v.Field("canvasScaler", canvasScaler);
}

CoinMover* CoinsTakeUIManager::SpawnCoin(engine::Transform* under) {
  if (!coinTemplate) {
    engine::Log::Error("CoinsTakeUIManager: no coinTemplate; no screen coin shown", this);
    return nullptr;
  }
  engine::GameObject* coin = engine::Pools::Spawn(kPool, *coinTemplate, engine::Vec3(0), engine::EulerToQuat(engine::Vec3(0)),
                                                  under);
  if (!coin) return nullptr;
  CoinMover* mover = coin->GetComponent<CoinMover>();
  if (!mover) {
    engine::Log::Error("CoinsTakeUIManager: coinTemplate has no CoinMover on its root", this);
    // Returned at once, because without a CoinMover no landing would ever bring it back to the
    // pool.
    engine::Pools::Despawn(kPool, *coin);
    return nullptr;
  }
  coin->SetActive(true);
  return mover;
}

void CoinsTakeUIManager::OnTakeOneCoinInWorld(engine::Vec3 worldPosition) {
  engine::Camera* camera = engine::Camera::Main();
  if (!camera || !toPoint) return;
  engine::Vec3 screen = camera->WorldToScreenPoint(worldPosition);
  CoinMover* mover = SpawnCoin(nullptr);
  if (!mover) return;
  engine::Vec2 size(static_cast<float>(engine::Screen::Width()), static_cast<float>(engine::Screen::Height()));
  // Without a scaler the reference equals the screen size, so the divisions below leave the pixel
  // position unchanged. On a screen 1920 wide with a reference of 960, the divisor is 2 and x 600
  // becomes 300.
  engine::Vec2 reference = canvasScaler ? canvasScaler->ReferenceResolution() : size;
  if (auto* rect = dynamic_cast<engine::RectTransform*>(&mover->transform()))
    rect->SetAnchoredPosition({screen.x / (size.x / reference.x), screen.y / (size.y / reference.y)});
  mover->MoveAt(toPoint->Position(), 1);
}

void CoinsTakeUIManager::GetManyCoinsInScreen(engine::Vec2 spawnPosition, int32_t countReward, int32_t count, float radius) {
  // A count of 0 has to stop here, before it divides the reward.
  if (count <= 0 || !toPoint) return;
  int32_t share = countReward / count;
  for (int32_t i = 0; i < count; ++i) {
    CoinMover* mover = SpawnCoin(parent.Get());
    if (!mover) return;
    // The two offsets are drawn independently, so coins scatter over a square of side 2 * radius,
    // not a circle.
    float dx = engine::Random::Range(-radius, radius);
    float dy = engine::Random::Range(-radius, radius);
    if (auto* rect = dynamic_cast<engine::RectTransform*>(&mover->transform()))
      rect->SetAnchoredPosition(spawnPosition + engine::Vec2(dx, dy));
    // The last coin takes what integer division left over: 10 split among 3 coins gives 3, 3 and
    // 10 - 3 * 2 = 4.
    int32_t reward = i + 1 < count ? share : countReward - share * (count - 1);
    mover->MoveAt(toPoint->Position(), reward);
  }
}
