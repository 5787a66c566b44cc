// CargoesFactory: builds a port's stack of boxes, one layer of rows after another under the port's
// stack point, until the stack holds as many boxes as the ship's hold can carry. Each rebuild
// throws the old boxes away and starts from an empty cursor.
#pragma once

#include "engine/core/math.h"
#include "engine/core/object.h"

#include <vector>

namespace engine {
class Transform;
}
class Cargo;

// What a factory builds into: a port's stack. Port is one; the factory knows only this much of it.
class CargoStack {
 public:
  virtual ~CargoStack() = default;
  virtual std::vector<engine::Ref<Cargo>>& StackBoxes() = 0;     // the boxes standing in the stack
  virtual int GetAmountCargoes() const = 0;                      // how many the stack should hold
  virtual engine::Transform* GetPointForSpawnCargo() const = 0;  // origin and axes of the stack
  virtual const Cargo* GetCargoTemplate() const = 0;             // the box to copy; null for none
};

class CargoesFactory {
 public:
  static constexpr float OFFSET = 0.05f;  // gap between neighbouring boxes on every axis

  // Counts of 0 or less make a factory that never builds anything.
  CargoesFactory(CargoStack* port, int columnLength, int columnWidth);

  // Rebuilds the port's stack at the hold's present capacity.
  void CreateNewCargoes();
  // The fill: clears the stack and places boxes until the port has no place left.
  void AddCargo();

  int Layers() const { return _columnHight; }
  engine::Vec3 CargoSize() const { return _cargoSize; }

 private:
  void PlaceBox();

  CargoStack* _port = nullptr;    // the port that owns this factory, and so outlives it
  const Cargo* _cargo = nullptr;  // the template's box (a prototype outside the scene)
  engine::Ref<Cargo> _cargoCreated;
  engine::Vec3 _creationPos{0};
  engine::Vec3 _cargoSize{0};
  int _cellHeight = 0, _cellLength = 0, _cellWidth = 0;
  int _columnHight = 1;
  int _columnLength = 0;
  int _columnWidth = 0;
  int _amountCargoesAtLevel = 0;
  float _posX = 0, _posY = 0, _posZ = 0;
};
