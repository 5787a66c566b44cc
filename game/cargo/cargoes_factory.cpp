/*
 * Fills a port's stack with copies of one template box, laid out as layers of rows.
 * CreateNewCargoes resets the cursor and the layer count, AddCargo then empties the stack and
 * walks the grid, and PlaceBox adds one copy at the cursor. The port's own list serves as the
 * running count, so it has to be cleared before the fill.
 */
#include "game/cargo/cargoes_factory.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/serialize/scene_file.h"
#include "game/cargo/cargo.h"

CargoesFactory::CargoesFactory(CargoStack* port, int columnLength, int columnWidth) {
  if (columnLength <= 0 || columnWidth <= 0) return;
  _port = port;
  // Template and box size are read once, so a template changed on the port later is not picked up.
  _cargo = port ? port->GetCargoTemplate() : nullptr;
  if (_cargo) _cargoSize = _cargo->GetCargoSize();
  _columnLength = columnLength;
  _columnWidth = columnWidth;
  _amountCargoesAtLevel = columnLength * columnWidth;
}

void CargoesFactory::CreateNewCargoes() {
  if (_columnLength <= 0 || _columnWidth <= 0) return;
  _posX = _posY = _posZ = 0;
  _cellHeight = _cellLength = _cellWidth = 0;
  _columnHight = 1;
  AddCargo();
}

void CargoesFactory::AddCargo() {
  CargoStack* port = _port;
  if (!port) return;
  std::vector<engine::Ref<Cargo>>& boxes = port->StackBoxes();
  for (const engine::Ref<Cargo>& box : boxes)
    if (Cargo* c = box.Get()) engine::Destroy(&c->gameObject());
  boxes.clear();

  // Layers are rounded up: with 10 boxes a layer, a capacity of 23 gives 3 layers, the last
  // holding 3 boxes. Without a template nothing is added, and the layer count ends the loops.
  const int capacity = port->GetAmountCargoes();
  while (_columnHight * _amountCargoesAtLevel < capacity) ++_columnHight;

  for (_cellHeight = 0; _cellHeight < _columnHight; ++_cellHeight) {
    for (_cellLength = 0; _cellLength < _columnLength; ++_cellLength) {
      for (_cellWidth = 0; _cellWidth < _columnWidth; ++_cellWidth) {
        if (_cellWidth > 0) _posZ += _cargoSize.z + OFFSET;
        _creationPos = engine::Vec3(_posX, _posY, _posZ);
        // Returning here leaves the cursor mid-grid, which is why CreateNewCargoes zeroes it
        // first.
        if (static_cast<int>(boxes.size()) >= capacity) return;
        PlaceBox();
      }
      _posZ = 0;
      _cellWidth = 0;
      _posX += _cargoSize.x + OFFSET;
    }
    _posX = 0;
    _cellLength = 0;
    _posY += _cargoSize.y + OFFSET;
  }
  _cellHeight = 0;
  _creationPos = engine::Vec3(_posX, _posY, _posZ);
}

void CargoesFactory::PlaceBox() {
  CargoStack& port = *_port;
  engine::Transform* point = port.GetPointForSpawnCargo();
  if (!_cargo || !point) return;
  const engine::Quat rotation = point->Rotation();
  engine::GameObject& box = engine::Instantiate(_cargo->gameObject(), engine::Vec3(0), engine::Quat(1, 0, 0, 0), nullptr);
  box.transform().SetRotation(rotation);
  box.transform().SetParent(point, true);
  box.transform().SetLocalPosition(_creationPos);
  Cargo* created = box.GetComponent<Cargo>();
  port.StackBoxes().push_back(created);
  _cargoCreated = created;
}
