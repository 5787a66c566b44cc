// Fuel: the ship's tank. Its size is the level's base tank plus the stored number of tank upgrades
// times the level's upgrade step. Every physics step in which the player steers costs
// `_fuelForDriving`; in port nothing is used and each reception fills the tank. When the reserve
// reaches zero the ship rocks and loses a share of its cargo, and a quarter of a second later the
// tank-empty events stop the ship, send it to the nearest port and cost the rest of the cargo.
//
// The reserve may go below zero, and every step taken while it is at or below zero repeats the empty
// step (another share lost, another timer, the events again) until steering is switched off: the
// events may come more than once for one dry tank, and their listeners are written for that. A step
// that empties the tank is settled after its triggers (at the next physics step or frame, whichever
// comes first): a port entered on that very step refills the tank and no empty step comes. A tank
// filled before a timer fires (a port received the ship in that quarter second) drops its events.
//
// A tank of no size (a level whose data gives zero or less) is reported once as an error; nothing
// divides by it and the gauge shows empty.
#pragma once

#include "engine/core/action.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "game/core/prefs_value.h"

#include <cstdint>

namespace engine {
class GameObject;
class UiImage;
}  // namespace engine
class CargoContainer;
class LevelController;
class Port;
enum class PortVisit;

class Fuel : public engine::Component {
 public:
  static constexpr const char* kLevelKey = "LEVEL_FUEL";
  static constexpr const char* kPanelName = "FuelPanel";  // found by name when the ship is placed by a layout
  static constexpr double kEmptyDelay = 0.25;             // s from the empty step to the tank-empty events
  static constexpr float kLowShare = 0.25f;               // below this share of the tank the gauge is red
  static constexpr engine::Color kLowColor{0.88f, 0.28f, 0.24f, 1};

  engine::Ref<engine::GameObject> fuelPanel;     // hidden while the ship is in port
  engine::Ref<engine::UiImage> _slider;          // the gauge: fill = reserve / tank size
  float _fuelForDriving = 0;                     // fuel used by one consumption step
  float _curretFuel = 0;                         // the reserve
  engine::Ref<LevelController> levelController;  // the layout's; the nearest one above when not set
  engine::Ref<CargoContainer> cargoContainer;    // the ship's hold; the one on this object when not set
  PrefsValue<int32_t> _levelFuel{kLevelKey, 0};  // tank upgrades bought
  float _maxFuelReserve = 0;                     // the tank size
  bool onPort = false;

  engine::Event<Fuel, bool> FuelAvailabilityChanged;  // false when the tank has run dry
  engine::Event<Fuel> OnEmptyFuelTank;                // the tank has run dry
  engine::Event<Fuel, bool> OnEmptyFuelAllTank;       // true when the tank has run dry
  engine::Event<Fuel> OnRunDry;                       // the step that emptied the tank (the ship rocks)

  void Visit(engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnFirstFrame() override;
  void OnActivate() override;
  void OnDeactivate() override;
  void OnPhysicsStep() override;  // settles the last step's dry tank, after its triggers
  void OnFrame() override;        // the same, when the frame had no further step

  engine::GameObject* FuelPanel() const { return fuelPanel.Get(); }
  // Shows the panel when given an object, hides it when given none (the panel itself stays the same).
  void SetFuelPanel(engine::GameObject* value);
  // The stored number of tank upgrades; a negative one (no purchase lowers it: a damaged store)
  // counts as none, and is stored as 0 with a warning.
  int32_t GetLevel();
  float CurrentFuel() const { return _curretFuel; }
  float MaxFuelReserve() const { return _maxFuelReserve; }
  bool OnPort() const { return onPort; }
  void SetOnPort(bool value) { onPort = value; }

  // One consumption step (the ship calls it every physics step in which the player steers).
  void ChangeValueFuel();
  // A full tank.
  void RestoreFuel();
  // A tank upgrade: the stored level goes up by one, the tank grows by the level's step and is filled.
  void ChangeMaxFuelReserve();

 private:
  void SettleDryTank();
  bool dryPending_ = false;  // a step emptied the tank; its triggers may still refill it
  void ActiveFuel();         // shows the panel again (the camera has turned back to sailing)
  void SetGauge(float fill);
  float Share();  // reserve / tank size, 0 for a tank of no size
  void EmptyStep();
  void RaiseEmpty();
  void SubscribeCamera(bool on);
  void SubscribePorts(bool on);
  void OnPortVisit(Port& port, engine::GameObject& ship, PortVisit what);

  engine::Ref<class CameraController> camera_;  // whose ActiveFuel shows the panel again
  bool started_ = false;
  bool portsHeard_ = false;
  bool warnedSize_ = false;
  engine::Color gaugeColor_;  // the gauge's own colour, shown above the last quarter
  bool gaugeColorTaken_ = false;
};
