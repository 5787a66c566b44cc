/*
 * Builds the grid before the first frame: Initialize copies the cell prototype for each column and
 * row, and SetCells then puts a copy of the collider prototype inside each cell. Two running
 * margins carry the spacing from one cell to the next. The _cells list links the two steps, so it
 * has to be filled before SetCells runs.
 */
#include "samples/grid/grid.h"

#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/serialize/scene_file.h"
#include "samples/grid/arcade_collider.h"
#include "samples/grid/arcade_rigidbody.h"
#include "samples/grid/cell.h"

#include <fmt/format.h>

ENGINE_REGISTER_COMPONENT(Grid);

void Grid::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("_cell", _cell);
  v.Field("_arcadeRigidbody", _arcadeRigidbody);
  v.Field("_arcadeCollider", _arcadeCollider);
  v.Field("_widthCellCount", _widthCellCount);
  v.Field("_heightCellCount", _heightCellCount);
  v.Field("_widthMargin", _widthMargin);
  v.Field("_heightMargin", _heightMargin);
  v.Field("_cellSize", _cellSize);
}

void Grid::OnFirstFrame() {
  _currentMarginWidth = _widthMargin;
  _currentMarginHeight = _heightMargin;
  Initialize(_widthCellCount, _heightCellCount);
}

void Grid::Initialize(int, int) {
  if (!_cell) {
    if (_widthCellCount > 0 && _heightCellCount > 0)
      engine::Log::Error("Grid on " + gameObject().Name() + ": no cell prototype (_cell); no cells made", this);
    return;
  }
  for (int i = 0; i < _widthCellCount; ++i) {
    for (int j = 0; j < _heightCellCount; ++j) {
      engine::GameObject& copy = engine::Instantiate(_cell->gameObject(), &transform());
      // The prototype is kept inactive in the scene, so the copy is switched on here.
      copy.SetActive(true);
      copy.transform().SetLocalPosition(
          engine::Vec3(_currentMarginWidth + static_cast<float>(i), _currentMarginHeight + static_cast<float>(j), 0));
      copy.SetName(fmt::format("Cell-{}:{}", i, j));
      copy.transform().SetLocalScale(_cellSize);
      _cells.emplace_back(copy.GetComponent<Cell>());
      // Neighbours are separated by one margin from each side: with a height margin of 0.1, the
      // rows stand at 0.1, 1.3 and 2.5.
      _currentMarginHeight += 2 * _heightMargin;
    }
    // The next column starts again from the bottom row.
    _currentMarginHeight = _heightMargin;
    _currentMarginWidth += 2 * _widthMargin;
  }
  // Initialize starts from whatever these hold, so they go back to their first values.
  _currentMarginWidth = _widthMargin;
  _currentMarginHeight = _heightMargin;
  SetCells(_arcadeCollider.Get(), true);
}

void Grid::SetCells(CellComponent* component, bool free) {
  // With no collider prototype this ends quietly and the cells stay empty.
  if (!free || !component) return;
  for (auto& cell : _cells) {
    if (!cell) continue;
    engine::GameObject& copy = engine::Instantiate(component->gameObject(), &cell->transform());
    copy.SetActive(true);
    // The local origin is the cell's own pivot; as a child, the copy also takes on the cell's
    // scale.
    copy.transform().SetLocalPosition(engine::Vec3(0));
  }
}
