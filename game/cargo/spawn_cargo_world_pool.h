// SpawnCargoWorldPool: the boxes a bite or a wave throws overboard. They come from the pool
// "CargoWorldPool", slide out over the water, sink after three seconds and go back to the pool.
#pragma once

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/field_visitor.h"
#include "engine/serialize/scene_file.h"
#include "game/core/singleton.h"

#include <cstdint>

class SpawnCargoWorldPool : public Singleton<SpawnCargoWorldPool> {
 public:
  static constexpr const char* kPool = "CargoWorldPool";

  engine::AssetRef<engine::Template> cargoTemplate;  // a debris box
  engine::Ref<engine::Transform> _parent;            // where thrown boxes live

  void Visit(engine::FieldVisitor& v) override;

  // Throws `cargoCoint` boxes from `spawnPosition`, each sliding `distanceMin`-`distanceMax` units
  // out. `coinReward` changes nothing of what is thrown.
  void SpawnCoins(engine::Vec3 spawnPosition, int32_t coinReward, int32_t cargoCoint, float distanceMin, float distanceMax);
};
