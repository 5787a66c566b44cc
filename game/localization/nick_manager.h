// NickManager: hands out the nicknames of the DataInstaller's pool to name tags, each at most once per
// scene, and picks flags as "<sprite=N>" tags of the labels' font (20 flags, see flag_sheet.h).
#pragma once

#include "engine/core/field_visitor.h"
#include "game/core/data_installer.h"
#include "game/core/singleton.h"

#include <string>
#include <vector>

class NickManager : public Singleton<NickManager> {
 public:
  static constexpr int kFlagCount = 20;

  engine::AssetRef<DataInstaller> dataInstaller;  // the pool of nicknames
  std::vector<std::string> freeNicks;             // not handed out yet in this scene

  void Visit(engine::FieldVisitor& v) override;  // dataInstaller, freeNicks
  // Fills freeNicks with the pool, in its order.
  void AwakeSingletone() override;

  // A random nickname from freeNicks, removed from it. When every nickname has been handed out the
  // pool starts over (more name tags than nicknames then share names); "" when the pool is empty.
  std::string PullRandomNick();
  // "<sprite=N>" with N uniform in 0-19; flags may repeat.
  static std::string GetRandomFlag();

 private:
  void Refill();
};
