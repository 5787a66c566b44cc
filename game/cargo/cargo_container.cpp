// Map: capacity and fields, loading into the deck grid, unloading for coins, losses.
#include "game/cargo/cargo_container.h"

#include "game/core/stored_levels.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/rx/observable.h"
#include "engine/core/type_registry.h"
#include "engine/audio/audio.h"
#include "engine/tween/tween.h"
#include "game/cargo/cargo.h"
#include "game/cargo/spawn_cargo_world_pool.h"
#include "game/economy/coins_take_world_manager.h"
#include "game/levels/level_controller.h"
#include "game/levels/level_data.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <cmath>
#include <memory>

ENGINE_REGISTER_COMPONENT(CargoContainer)
    .Method("ChangeMaxCountCargo", &CargoContainer::ChangeMaxCountCargo)
    .Method("LoseBite", &CargoContainer::LoseBite);

namespace {
constexpr float kBoxFlight = 0.4f;      // s from the stack to the deck, or from the deck to the quay
constexpr double kUnloadDelay = 1.0;    // s before the first box of a delivery leaves
constexpr double kUnloadedBoxLife = 2;  // s an unloaded box stays on the quay
constexpr float kCoinSpreadMin = 5, kCoinSpreadMax = 10;
}  // namespace

void CargoContainer::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("_pointsForCargo", _pointsForCargo);
  v.Field("_timeLoadCreation", _timeLoadCreation);
  v.Field("levelController", levelController);
  v.Field("_levelCargo", _levelCargo);
  v.Field("_maxAmountCargo", _maxAmountCargo);
  bool isCargo = NotEmpty(), loading = Loading();
  v.Field("_isCargo", isCargo);
  v.Field("Cargoes", Cargoes);
  v.Field("Loading", loading);
  if (isCargo != NotEmpty() || loading != Loading())  // set by a file or the inspector
    state = loading ? HoldState::Loading : isCargo ? HoldState::Loaded : HoldState::Empty;
}

const LevelData* CargoContainer::Data() const {
  const LevelController* controller = levelController.Get();
  return controller ? controller->levelInfo() : nullptr;
}

int32_t CargoContainer::GetLevel() { return SoundBoostLevel(_levelCargo.Value()); }

int32_t CargoContainer::Capacity(const LevelData& data) {
  const int64_t capacity = static_cast<int64_t>(data.baseCargoCapacity) +
                           static_cast<int64_t>(data.upgradeCargoCapacityValue) * GetLevel();
  return static_cast<int32_t>(std::clamp<int64_t>(capacity, 0, std::numeric_limits<int32_t>::max()));
}

void CargoContainer::OnCreate() {
  _gridCargoX = 5;
  _gridCargoZ = 2;
  // A ship placed from its template by a layout finds the layout's controller above it.
  if (!levelController) levelController = gameObject().GetComponentInParent<LevelController>(true);
  const LevelData* data = Data();
  if (!data) {
    engine::Log::Error("CargoContainer: no LevelData (levelController.levelDataSO); the hold holds nothing", this);
    _maxAmountCargo = 0;
    return;
  }
  if (_levelCargo.Value() != GetLevel())
    engine::Log::Warning(fmt::format("Stored \"{}\" is {}, outside 0-{}; the hold counts it as {}", kLevelKey,
                                     _levelCargo.Value(), kMaxBoostLevel, GetLevel()),
                         this);
  _maxAmountCargo = Capacity(*data);
}

void CargoContainer::ChangeMaxCountCargo() {
  _levelCargo.SetValue(std::min(GetLevel() + 1, kMaxBoostLevel));
  if (const LevelData* data = Data()) _maxAmountCargo = Capacity(*data);
  OnChangeMaxCountCargo.Raise();
}

void CargoContainer::SetCargo(std::vector<engine::Ref<Cargo>>& cargoes) {
  if (Loading()) return;
  if (cargoes.empty()) {
    // A load of nothing would divide its time by zero and never end; the hold stays as it is.
    engine::Log::Warning("CargoContainer: the port's stack is empty; nothing to load", this);
    return;
  }
  state = HoldState::Loading;
  const int count = static_cast<int>(cargoes.size());
  const double interval = static_cast<double>(_timeLoadCreation) / count;
  struct Load {
    int remaining;
    float x = 0, y = 0, z = 0;
  };
  auto load = std::make_shared<Load>(Load{count});
  // The port's list outlives the load: ports go with their scene, and the scene's end ends the load
  // (the ship's object goes inactive) before any list is freed.
  std::vector<engine::Ref<Cargo>>* source = &cargoes;
  engine::rx::Interval(interval)
      .TakeUntilDisable(this)
      .TakeWhile([load] { return load->remaining > 0; })
      .Finally([this] {
        // A load that ends with nothing aboard (every box lost or gone) leaves the hold empty: a
        // loaded hold without boxes could never be delivered.
        state = Cargoes.empty() ? HoldState::Empty : HoldState::Loaded;
      })
      .Subscribe([this, load, source] {
        --load->remaining;
        // Normally the box at `remaining`; a stack rebuilt meanwhile may be shorter.
        if (source->empty()) {
          load->remaining = 0;
          return;
        }
        const size_t index = std::min(static_cast<size_t>(std::max(load->remaining, 0)), source->size() - 1);
        engine::Ref<Cargo> box = (*source)[index];
        source->erase(source->begin() + static_cast<std::ptrdiff_t>(index));
        Cargo* cargo = box.Get();
        engine::Transform* deck = _pointsForCargo.Get();
        if (!cargo || !deck) return;
        Cargoes.push_back(box);
        engine::Transform& t = cargo->transform();
        t.SetParent(deck, true);
        // Measured along the box's own axes: it still stands turned as the port's stack was, and
        // its world box would leave gaps between boxes on the deck.
        const engine::Vec3 s = cargo->GetLocalCargoSize();
        engine::Tween::LocalMove(t, engine::Vec3(load->x * s.x, load->y * s.y, load->z * s.z), kBoxFlight).OnComplete([box] {
          Cargo* c = box.Get();
          if (!c) return;
          c->transform().SetLocalRotation(engine::Quat(1, 0, 0, 0));
          // On landing, not on take-off: the thud is where the player sees the box settle.
          engine::Audio::Play("Load");
        });
        load->z += 1;
        if (load->z >= static_cast<float>(_gridCargoZ)) {
          load->z = 0;
          load->x += 1;
          if (load->x >= static_cast<float>(_gridCargoX)) {
            load->x = 0;
            load->y += 1;
          }
        }
      })
      .AddTo(_disposable);
}

void CargoContainer::RemoveCargo(engine::Transform* targetPort, std::function<void()> cargoDelivered) {
  if (Cargoes.empty() || !targetPort) return;
  const int count = static_cast<int>(Cargoes.size());
  const double interval = static_cast<double>(_timeLoadCreation) / count;
  engine::Ref<engine::Transform> target = targetPort;
  engine::rx::Timer(kUnloadDelay)
      .TakeUntilDisable(this)
      .Subscribe([this, target, interval, delivered = std::move(cargoDelivered)] {
        engine::Transform* port = target.Get();
        if (!port) return;
        const engine::Vec3 quay = port->Position();
        const int boxes = static_cast<int>(Cargoes.size());
        const LevelData* data = Data();
        if (CoinsTakeWorldManager* coins = CoinsTakeWorldManager::Instance())
          coins->SpawnCoins(quay, data ? data->priceForOneBox : 0, static_cast<float>(interval), boxes, kCoinSpreadMin,
                            kCoinSpreadMax);
        auto remaining = std::make_shared<int>(boxes);
        engine::rx::Interval(interval)
            .TakeUntilDisable(this)
            .TakeWhile([remaining] { return *remaining > 0; })
            .Finally([this, target, delivered] {
              state = HoldState::Empty;
              Cargoes.clear();
              CargoLost.Raise(target.Get());
              if (delivered) delivered();
            })
            .Subscribe([this, remaining, quay] {
              --*remaining;
              if (Cargoes.empty()) {
                *remaining = 0;
                return;
              }
              engine::Ref<Cargo> box = Cargoes.back();  // the last loaded leaves first
              Cargoes.pop_back();
              Cargo* cargo = box.Get();
              if (!cargo) return;
              engine::Transform& t = cargo->transform();
              t.SetParent(nullptr, true);
              engine::rx::Timer(kUnloadedBoxLife).Subscribe([box] {
                if (Cargo* c = box.Get()) engine::Destroy(&c->gameObject());
              });
              engine::Tween::Move(t, quay, kBoxFlight);
              engine::Audio::Play("Unload");
            });
      })
      .AddTo(this);
}

int CargoContainer::BoxesLostToBite(float percent, int capacity, int aboard) {
  const float share = percent / 100.f * static_cast<float>(capacity);
  const int lost = static_cast<int>(std::nearbyint(share)) + 1;  // the default rounding: halves to even
  return std::clamp(lost, 0, aboard);
}

void CargoContainer::DestroyBox(const engine::Ref<Cargo>& box) {
  if (Cargo* c = box.Get()) engine::Destroy(&c->gameObject());
}

void CargoContainer::LoseCargo(bool all) {
  if (Cargoes.empty()) return;
  if (all) {
    while (!Cargoes.empty()) {
      DestroyBox(Cargoes.back());
      Cargoes.pop_back();
    }
    CragoLose.Raise();
    if (!Loading()) state = HoldState::Empty;  // a load in progress ends by itself, empty
    return;
  }
  float low = 0, high = 0;
  if (const LevelData* data = Data()) {
    low = data->percentToLostCargoAfterAttack.minPercentaAfterAttack;
    high = data->percentToLostCargoAfterAttack.maxPercentaAfterAttack;
  }
  const int lost = BoxesLostToBite(engine::Random::Range(std::min(low, high), std::max(low, high)), _maxAmountCargo,
                                   static_cast<int>(Cargoes.size()));
  if (SpawnCargoWorldPool* debris = SpawnCargoWorldPool::Instance())
    debris->SpawnCoins(transform().Position(), lost, kDebrisPerLoss, kCoinSpreadMin, kCoinSpreadMax);
  int taken = 0;
  for (; taken < lost && !Cargoes.empty(); ++taken) {
    DestroyBox(Cargoes.front());  // the first loaded: the bottom of the grid
    Cargoes.erase(Cargoes.begin());
  }
  if (taken > 0) BoxesLost.Raise(taken);
  if (Cargoes.empty()) {
    // A bite that empties the hold while it loads cancels the order; the load ends with it, or it
    // would go on to fill a hold that no order can deliver any more. What is left of the stack
    // stays in port, and the ports rebuild their stacks on CragoLose.
    if (Loading()) _disposable.Clear();
    CragoLose.Raise();
    state = HoldState::Empty;
  }
}
