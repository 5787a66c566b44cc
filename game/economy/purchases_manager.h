// PurchasesManager: the two generic improvements (0 and 1): their stored levels and the price of the
// next level of each (10 coins, every level). The developer overrides may force a level at start.
#pragma once

#include "game/core/prefs_value.h"
#include "game/core/singleton.h"
#include "game/core/value_observable.h"

#include <cstdint>

class PurchasesManager : public Singleton<PurchasesManager> {
 public:
  static constexpr int32_t kPrice = 10;
  // No level data prices the improvements, so anything beyond this is a damaged store.
  static constexpr int32_t kMaxLevel = 1000000;

  PrefsValue<int32_t> Improvement0Level{"Improvement0Level", 0};
  PrefsValue<int32_t> Improvement1Level{"Improvement1Level", 0};
  ValueObservable<int32_t> Improvement0Price{kPrice};
  ValueObservable<int32_t> Improvement1Price{kPrice};

  void Visit(engine::FieldVisitor& v) override;  // the four values, in this order
  void OnFirstFrame() override;                  // applies the overrides

  PrefsValue<int32_t>& Level(bool isFirst) { return isFirst ? Improvement0Level : Improvement1Level; }
  ValueObservable<int32_t>& Price(bool isFirst) { return isFirst ? Improvement0Price : Improvement1Price; }
  // The stored level, brought into 0..kMaxLevel (with a warning and written back) when it is not.
  int32_t SoundLevel(bool isFirst);
};
