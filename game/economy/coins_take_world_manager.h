// CoinsTakeWorldManager: the coins that a delivery pays. SpawnCoins puts one coin per delivered box on
// the screen over the port and flies each to the HUD coin icon; the money comes in as each coin lands,
// or all at once when the data settings ask for instant crediting (the coins still fly then).
//
//   CoinsTakeWorldManager::Instance()->SpawnCoins(port, price, unloadTime / boxes, boxes, 5, 10);
//
// The coins come from the pool "CoinsWorldPool" and are destroyed on landing, so the pool only ever
// hands out fresh ones. A run is not bound to any object: it goes on through menu changes until its
// count is spent. When the scene goes away with coins still to land (the next ship bought during a
// delivery, say), the manager pays what they owe into the store at once.
#pragma once

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/serialize/scene_file.h"
#include "engine/ui/rect_transform.h"
#include "game/core/singleton.h"

#include <cstdint>

class CoinsTakeWorldManager : public Singleton<CoinsTakeWorldManager> {
 public:
  static constexpr const char* kPool = "CoinsWorldPool";
  static constexpr float kFlightSeconds = 1.f;

  engine::AssetRef<engine::Template> coinTemplate;  // the world coin
  engine::Ref<engine::Transform> _parent;           // on a screen-overlay canvas: positions are pixels
  engine::Ref<engine::RectTransform> coinsPlace;    // landing point; the HUD coin icon at each call

  void Visit(engine::FieldVisitor& v) override;  // coinTemplate, _parent, coinsPlace
  void OnDestroy() override;                     // pays what coins still in the air owe

  // `coinsCount` coins of `coinReward` each, one every `interval` s from the screen point of
  // `spawnPosition`. The distance range scatters nothing: the coins leave from the port itself.
  void SpawnCoins(engine::Vec3 spawnPosition, int32_t coinReward, float interval, int32_t coinsCount, float distanceMin,
                  float distanceMax);

  // Coins of every run still to leave or still in the air (the HUD benchmark and the tests read it).
  static int CoinsInFlight();
};
