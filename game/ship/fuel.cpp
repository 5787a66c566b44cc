#include "game/ship/fuel.h"

#include "game/core/stored_levels.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/rx/observable.h"
#include "engine/core/type_registry.h"
#include "engine/ui/ui_image.h"
#include "game/cargo/cargo_container.h"
#include "game/cargo/port.h"
#include "game/levels/level_controller.h"
#include "game/levels/level_data.h"
#include "game/ship/camera_controller.h"

#include <fmt/format.h>

ENGINE_REGISTER_COMPONENT(Fuel)
    .Method("RestoreFuel", &Fuel::RestoreFuel)
    .Method("ChangeMaxFuelReserve", &Fuel::ChangeMaxFuelReserve);

void Fuel::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("fuelPanel", fuelPanel);
  v.Field("_slider", _slider);
  v.Field("_fuelForDriving", _fuelForDriving);
  v.Field("_curretFuel", _curretFuel);
  v.Field("levelController", levelController);
  v.Field("cargoContainer", cargoContainer);
  v.Field("_levelFuel", _levelFuel);
  v.Field("_maxFuelReserve", _maxFuelReserve);
  v.Field("onPort", onPort);
}

namespace {
// The HUD lives in the scene and the ship in a layout made at run time, so a layout's ship cannot
// name its panel: it finds it by name, hidden or not.
engine::GameObject* FindPanel() {
  engine::GameObject* found = nullptr;
  engine::Scene::Active().ForEachObject([&](engine::GameObject& g) {
    // The walk has no early exit, so this test keeps the first match when several objects share
    // the name.
    if (!found && g.Name() == Fuel::kPanelName) found = &g;
  });
  return found;
}
}  // namespace

void Fuel::OnCreate() {
  if (!levelController) levelController = gameObject().GetComponentInParent<LevelController>(true);
  if (!cargoContainer) cargoContainer = GetComponent<CargoContainer>();
  if (!fuelPanel) fuelPanel = FindPanel();
  if (!_slider && fuelPanel) {
    // Only a Filled image can show a share by its fill amount, so the first of that type becomes
    // the gauge. If there is none, SetGauge does nothing.
    for (engine::UiImage* image : fuelPanel->GetComponentsInChildren<engine::UiImage>(true))
      if (image->Type() == engine::ImageType::Filled) {
        _slider = image;
        break;
      }
  }
}

void Fuel::OnFirstFrame() {
  const LevelController* level = levelController.Get();
  const LevelData* data = level ? level->levelInfo() : nullptr;
  if (!data) {
    engine::Log::Error("Fuel: no level data (levelController.levelDataSO); the tank has no size", this);
    _maxFuelReserve = 0;
  } else {
    // With a base of 100, an upgrade step of 20 and a stored level of 3, the tank holds 160.
    _maxFuelReserve = static_cast<float>(data->baseFuelCapacity) +
                      static_cast<float>(data->upgradeFuelCapacityValue) * static_cast<float>(GetLevel());
  }
  _curretFuel = _maxFuelReserve;
  SetGauge(Share());
  started_ = true;
  SubscribeCamera(true);
}

void Fuel::OnActivate() {
  SubscribePorts(true);
  if (started_) SubscribeCamera(true);
}

void Fuel::OnDeactivate() {
  SubscribePorts(false);
  SubscribeCamera(false);
}

void Fuel::SubscribePorts(bool on) {
  if (on == portsHeard_) return;
  const engine::Callback<Port&, engine::GameObject&, PortVisit> heard{this, &Fuel::OnPortVisit};
  if (on) Port::ShipVisit.Add(heard);
  else Port::ShipVisit.Remove(heard);
  portsHeard_ = on;
}

// In port the panel hides, the tank is filled and consumption stops until the ship is out again.
void Fuel::OnPortVisit(Port&, engine::GameObject& ship, PortVisit what) {
  if (&ship != &gameObject()) return;
  switch (what) {
    case PortVisit::Entered: SetFuelPanel(nullptr); break;
    case PortVisit::Served:
      RestoreFuel();
      SetOnPort(true);
      break;
    case PortVisit::Docking: break;
    case PortVisit::Left: SetOnPort(false); break;
  }
}

void Fuel::SubscribeCamera(bool on) {
  if (on) {
    // `camera_` doubles as the subscribed flag, so a repeated call cannot add the callback twice.
    if (camera_) return;
    CameraController* camera = CameraController::Instance();
    if (!camera) return;
    camera->ActiveFuel.Add(engine::Callback<>(this, &Fuel::ActiveFuel));
    camera_ = camera;
  } else if (CameraController* camera = camera_.Get()) {
    camera->ActiveFuel.Remove(engine::Callback<>(this, &Fuel::ActiveFuel));
    camera_.Reset();
  } else {
    camera_.Reset();
  }
}

int32_t Fuel::GetLevel() {
  const int32_t stored = _levelFuel.Value();
  if (stored != SoundBoostLevel(stored)) {
    engine::Log::Warning(fmt::format("Fuel: stored \"{}\" is {}, outside 0-{}; using {}", kLevelKey, stored, kMaxBoostLevel,
                                     SoundBoostLevel(stored)),
                         this);
    _levelFuel.SetValue(SoundBoostLevel(stored));
  }
  return _levelFuel.Value();
}

void Fuel::SetFuelPanel(engine::GameObject* value) {
  if (engine::GameObject* panel = fuelPanel.Get()) panel->SetActive(value != nullptr);
}

void Fuel::ActiveFuel() {
  if (engine::GameObject* panel = fuelPanel.Get()) panel->SetActive(true);
}

float Fuel::Share() {
  if (_maxFuelReserve <= 0) {
    if (!warnedSize_) {
      warnedSize_ = true;
      engine::Log::Error(fmt::format("Fuel: the tank size is {} (baseFuelCapacity + upgradeFuelCapacityValue x LEVEL_FUEL); "
                                     "it must be positive, the gauge shows empty",
                                     _maxFuelReserve),
                         this);
    }
    return 0;
  }
  return _curretFuel / _maxFuelReserve;
}

void Fuel::SetGauge(float fill) {
  engine::UiImage* gauge = _slider.Get();
  if (!gauge) return;
  if (!gaugeColorTaken_) {
    // The gauge's own colour is read once, before the first tint; a later read could pick up the
    // low colour and keep it.
    gaugeColor_ = gauge->GetColor();
    gaugeColorTaken_ = true;
  }
  // A reserve of -5 in a tank of 100 arrives as -0.05 and shows as 0. The low test below is
  // strict, so exactly 0.25 keeps the gauge's own colour.
  fill = fill < 0 ? 0 : fill > 1 ? 1 : fill;
  gauge->SetFillAmount(fill);
  // The last quarter of the tank shows red, so that a player glancing at it knows to head for port.
  gauge->SetColor(fill < kLowShare ? kLowColor : gaugeColor_);
}

void Fuel::ChangeValueFuel() {
  if (onPort) return;
  _curretFuel -= _fuelForDriving;
  SetGauge(Share());
  // Settled after this step's triggers: a port the ship enters on the step that burns its last fuel
  // refills the tank first, and the dry step never comes.
  if (_curretFuel <= 0) dryPending_ = true;
}

void Fuel::OnPhysicsStep() { SettleDryTank(); }

void Fuel::OnFrame() { SettleDryTank(); }

void Fuel::SettleDryTank() {
  if (!dryPending_) return;
  dryPending_ = false;
  if (_curretFuel <= 0 && !onPort) EmptyStep();
}

void Fuel::EmptyStep() {
  SetGauge(0);
  OnRunDry.Raise();
  if (CargoContainer* hold = cargoContainer.Get()) hold->LoseCargo(false);
  engine::rx::Timer(kEmptyDelay).TakeUntilDisable(this).Subscribe([this] { RaiseEmpty(); });
}

void Fuel::RaiseEmpty() {
  // A port that received the ship within the quarter second has filled the tank: the ship made it
  // in. Stopping it now would cancel the order that reception began (its boxes still coming
  // aboard, to be carried with no port to take them) and tow a ship that already lies in a dock.
  if (_curretFuel > 0) return;
  FuelAvailabilityChanged.Raise(false);
  OnEmptyFuelTank.Raise();
  OnEmptyFuelAllTank.Raise(true);
  Port::ShipTankEmpty.Invoke(gameObject());
}

void Fuel::RestoreFuel() {
  dryPending_ = false;
  _curretFuel = _maxFuelReserve;
  SetGauge(_maxFuelReserve > 0 ? 1.f : Share());
}

void Fuel::ChangeMaxFuelReserve() {
  _levelFuel.SetValue(std::min(GetLevel() + 1, kMaxBoostLevel));
  const LevelController* level = levelController.Get();
  const LevelData* data = level ? level->levelInfo() : nullptr;
  if (data)
    _maxFuelReserve = static_cast<float>(data->baseFuelCapacity) +
                      static_cast<float>(data->upgradeFuelCapacityValue) * static_cast<float>(GetLevel());
  RestoreFuel();
}
