// CoinsTakeUIManager: coins that live on the HUD only. A burst scatters coins around a point of the UI
// and flies them to `toPoint`, sharing a reward between them so that the burst pays exactly that
// reward (a reward of 0 is a pure flourish). The coins come from the pool "CoinsPool" and go back to
// it on landing.
//
//   CoinsTakeUIManager::Instance()->GetManyCoinsInScreen({x, y}, 0, 10, 150);
#pragma once

#include "game/economy/coin_mover.h"

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/serialize/scene_file.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "game/core/singleton.h"

#include <cstdint>

class CoinsTakeUIManager : public Singleton<CoinsTakeUIManager> {
 public:
  static constexpr const char* kPool = CoinMover::kPool;

  engine::AssetRef<engine::Template> coinTemplate;  // a screen coin: its root carries a CoinMover
  engine::Ref<engine::RectTransform> toPoint;       // where the coins land
  engine::Ref<engine::RectTransform> parent;        // the coins of a burst go under it
  engine::Ref<engine::CanvasScaler> canvasScaler;   // screen pixels to canvas units

  void Visit(engine::FieldVisitor& v) override;  // coinTemplate, toPoint, parent, canvasScaler

  // One coin worth 1 from the screen point of `worldPosition`.
  void OnTakeOneCoinInWorld(engine::Vec3 worldPosition);
  // `count` coins around `spawnPosition` (anchored position, canvas units) within `radius`, carrying
  // `countReward` between them: the share for each, the remainder on the last.
  void GetManyCoinsInScreen(engine::Vec2 spawnPosition, int32_t countReward, int32_t count, float radius);

 private:
  CoinMover* SpawnCoin(engine::Transform* under);
};
