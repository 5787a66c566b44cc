/*
 * Keeps the coin balance between 0 and the largest int32 and pushes it to the label. Earning and
 * spending read it through Balance(), which checks the stored value once per instance, then write
 * CoinsCount, whose observable calls ShowStored. AddToStore also works without an instance,
 * through a temporary PrefsValue on the same key.
 */
#include "game/economy/coins_manager.h"
#include "game/levels/level_end_note.h"

#include "engine/core/field_visitor.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "game/economy/money_text.h"

#include <limits>

ENGINE_REGISTER_COMPONENT(CoinsManager);

void CoinsManager::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("_moneyText", _moneyText);
  v.Field("moneyImage", moneyImage);
  v.Field("CoinsCount", CoinsCount);
}

void CoinsManager::AwakeSingletone() {
  // Subscribed before the first read, so the load and any mending already reach a linked label.
  CoinsCount.GetObservable().Subscribe({this, &CoinsManager::ShowStored});
  Balance();
}

void CoinsManager::OnFirstFrame() { Show(Balance()); }

void CoinsManager::AddToStore(int64_t money, const char* where) {
  if (InstanceIsNotNull()) {
    CoinsManager* coins = Instance();
    // The sum is made in 64 bits so that it cannot wrap before clamping: 2147483647 + 1 is seen as
    // 2147483648 and kept at 2147483647.
    coins->CoinsCount.SetValue(SoundBalance(static_cast<int64_t>(coins->Balance()) + money, where));
    return;
  }
  PrefsValue<int32_t> balance(kCoinsKey, 0);
  balance.SetValue(SoundBalance(static_cast<int64_t>(balance.Value()) + money, where));
}

int32_t CoinsManager::SoundBalance(int64_t value, const char* where) {
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  if (value < 0) {
    engine::Log::Warning(fmt::format("{}: coin balance {} is negative; read as 0", where, value));
    return 0;
  }
  if (value > kMax) {
    engine::Log::Warning(fmt::format("{}: coin balance {} is beyond {}; kept at {}", where, value, kMax, kMax));
    return static_cast<int32_t>(kMax);
  }
  return static_cast<int32_t>(value);
}

int32_t CoinsManager::Balance() {
  int32_t stored = CoinsCount.Value();
  if (!checked_) {
    // Set before the write below, so a subscriber that calls Balance() during it does not repeat
    // the check.
    checked_ = true;
    // A negative stored balance would lock the shop for good; it is written back mended so that
    // the warning is said once, not at every start.
    int32_t sound = SoundBalance(stored, "stored \"CoinsCount\"");
    if (sound != stored) CoinsCount.SetValue(sound);
    return sound;
  }
  return stored;
}

void CoinsManager::AddMoney(int32_t money) {
  int32_t balance = SoundBalance(static_cast<int64_t>(Balance()) + money, "CoinsManager.AddMoney");
  // The note receives the full amount, even when the balance was capped.
  LevelEndNote::Get().Earned(money);
  CoinsCount.SetValue(balance);  // the label hears of it
}

bool CoinsManager::SpendMoney(int32_t money) {
  int32_t balance = Balance();
  // A balance of 5 covers a price of 5 but not 6; a negative price would otherwise add coins.
  if (money < 0 || static_cast<int64_t>(balance) - money < 0) return false;
  balance -= money;
  CoinsCount.SetValue(balance);  // the label hears of it
  return true;
}

void CoinsManager::Show(int32_t balance) {
  if (MoneyText* label = _moneyText.Get()) label->ChangeMoney(balance);
}
