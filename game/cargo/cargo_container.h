// CargoContainer: the ship's hold. It knows how many boxes the ship carries (the level's base plus
// the stored upgrades), loads a port's stack box by box into a grid on the deck, unloads box by box
// at the arrival port (each box paid in flying coins) and loses boxes to bites, waves and a dry tank.
//
// States (HoldState): Empty -> SetCargo -> Loading -> the load's end -> Loaded -> RemoveCargo's end,
// or a loss that takes the last box -> Empty. A load that ends with nothing aboard ends Empty.
#pragma once

#include "engine/core/action.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/rx/disposable.h"
#include "engine/core/field_visitor.h"
#include "game/core/prefs_value.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace engine {
class Transform;
}
class Cargo;
class LevelController;
class LevelData;

class CargoContainer : public engine::Component {
 public:
  static constexpr const char* kLevelKey = "LEVEL_CARGO";
  static constexpr int kDebrisPerLoss = 50;  // boxes thrown on the water by every partial loss

  enum class HoldState { Empty, Loading, Loaded };

  engine::Event<CargoContainer> OnChangeMaxCountCargo;  // after each capacity upgrade
  engine::Ref<engine::Transform> _pointsForCargo;       // origin and axes of the deck grid
  float _timeLoadCreation = 2.f;                        // s for a whole load or unload
  engine::Ref<LevelController> levelController;
  PrefsValue<int32_t> _levelCargo{kLevelKey, 0};
  int32_t Capacity(const LevelData& data);  // the hold's boxes at the stored level
  engine::CompositeDisposable _disposable;  // the running load
  int32_t _maxAmountCargo = 0;
  HoldState state = HoldState::Empty;                           // files and dumps see it as "_isCargo" (Loaded) and "Loading"
  int _gridCargoX = 5;                                          // rows along the deck's x axis
  int _gridCargoZ = 2;                                          // boxes per row along its z axis
  std::vector<engine::Ref<Cargo>> Cargoes;                      // in loading order
  engine::Event<CargoContainer, engine::Transform*> CargoLost;  // an unload ended, at this point
  engine::Event<CargoContainer> CragoLose;                      // a loss emptied the hold
  engine::Event<CargoContainer, int> BoxesLost;                 // a bite or a wave took this many boxes

  void Visit(engine::FieldVisitor& v) override;
  void OnCreate() override;

  // Moves the boxes of `cargoes` (a port's stack, which they leave one by one) into the hold.
  // Ignored while a load runs, and for an empty list (nothing would ever end the load).
  void SetCargo(std::vector<engine::Ref<Cargo>>& cargoes);
  // Unloads towards `targetPort`, paying each box; `cargoDelivered` runs when the last box is out.
  void RemoveCargo(engine::Transform* targetPort, std::function<void()> cargoDelivered);
  // The whole cargo (all) or a bite of it: a share of the capacity, plus one box.
  void LoseCargo(bool all);
  void LoseBite() { LoseCargo(false); }  // a bite's loss, for scenarios' calls (no arguments)
  // One hold upgrade: the stored level and the capacity grow; the ports rebuild their stacks.
  void ChangeMaxCountCargo();

  int32_t GetLevel();  // the stored "LEVEL_CARGO", sound (game/core/stored_levels.h)
  bool NotEmpty() const { return state == HoldState::Loaded; }
  bool Loading() const { return state == HoldState::Loading; }
  int32_t GetMaxAmountCargo() const { return _maxAmountCargo; }
  engine::Transform* NewPointFotCargo() const { return _pointsForCargo.Get(); }
  void SetNewPointFotCargo(engine::Transform* point) { _pointsForCargo = point; }

  // Boxes a bite takes from a hold of `capacity` with `aboard` boxes at `percent` of the capacity:
  // the share rounded half to even, plus one, at most what is aboard.
  static int BoxesLostToBite(float percent, int capacity, int aboard);

 private:
  const LevelData* Data() const;
  void DestroyBox(const engine::Ref<Cargo>& box);
};
