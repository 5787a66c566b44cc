// CoinsManager: the player's coin balance (stored under "CoinsCount") and the HUD label and icon that
// show it. Everything that earns or spends coins goes through here: AddMoney for earnings, SpendMoney
// for purchases (false, and nothing taken, when the balance cannot cover the price), AddToStore for
// coins owed when no manager is left. The label follows every write of the balance.
//
//   if (CoinsManager::Instance()->SpendMoney(cost)) Upgrade();
//
// The balance never goes below zero, and never wraps past the largest int: a stored value outside
// that range (a hand-edited or damaged store) is read as the nearest sound value, with a warning.
#pragma once

#include "engine/core/object.h"
#include "engine/ui/rect_transform.h"
#include "game/core/prefs_value.h"
#include "game/core/singleton.h"

#include <cstdint>

class MoneyText;

class CoinsManager : public Singleton<CoinsManager> {
 public:
  static constexpr const char* kCoinsKey = "CoinsCount";

  engine::Ref<MoneyText> _moneyText;              // the HUD balance label
  engine::Ref<engine::RectTransform> moneyImage;  // the HUD coin icon: where world coins land
  PrefsValue<int32_t> CoinsCount{kCoinsKey, 0};

  void Visit(engine::FieldVisitor& v) override;  // _moneyText, moneyImage, CoinsCount
  void AwakeSingletone() override;               // reads and, when unsound, mends the stored balance
  void OnFirstFrame() override;                  // shows the balance (a label linked after the read)

  // Adds `money` and shows the new balance. The sum is kept within 0 and the largest int.
  void AddMoney(int32_t money);
  // Takes `money` when the balance covers it (the whole balance may be spent) and shows the rest;
  // false, and nothing changes, when it does not. A negative price is refused the same way.
  bool SpendMoney(int32_t money);

  engine::RectTransform* TextPlace() const { return moneyImage.Get(); }

  // The balance as the shop and the widgets see it (mended on first read).
  int32_t Balance();
  // `value` brought into the range a balance may have; tells the log when it had to.
  static int32_t SoundBalance(int64_t value, const char* where);
  // Adds `money` to the stored balance with no manager to hand (coins owed as a scene goes away):
  // through the scene's manager while it lives, else straight into the store.
  static void AddToStore(int64_t money, const char* where);

 private:
  void Show(int32_t balance);
  void ShowStored() { Show(CoinsCount.Value()); }
  bool checked_ = false;
};
