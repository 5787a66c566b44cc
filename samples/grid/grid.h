// Grid: lays out columns × rows of cells in its own plane (x across, y up), each a copy of the cell
// prototype, with a margin either side of every cell, and puts a copy of the collider prototype in
// each. Cell (i, j) stands at (i + (2i + 1) × widthMargin, j + (2j + 1) × heightMargin, 0): cells are
// taken as one unit wide, and _cellSize scales them without widening the pitch.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

#include <vector>

class ArcadeCollider;
class ArcadeRigidbody;
class Cell;
class CellComponent;

class Grid : public engine::Component {
 public:
  engine::Ref<Cell> _cell;                        // the cell prototype (an inactive object of the scene)
  engine::Ref<ArcadeRigidbody> _arcadeRigidbody;  // kept for the game's own fills
  engine::Ref<ArcadeCollider> _arcadeCollider;    // copied into every cell
  int _widthCellCount = 1;
  int _heightCellCount = 1;
  float _widthMargin = 0;
  float _heightMargin = 0;
  engine::Vec3 _cellSize{1};
  std::vector<engine::Ref<Cell>> _cells;

  void Visit(engine::FieldVisitor& v) override;  // _cell, _arcadeRigidbody, _arcadeCollider, counts, margins, _cellSize
  void OnFirstFrame() override;
  // Lays the cells out (the counts come from the fields; the arguments are not used).
  void Initialize(int width, int height);
  // Puts a copy of `component`'s object at the origin of every cell when `free` is set.
  void SetCells(CellComponent* component, bool free);

 private:
  float _currentMarginWidth = 0;
  float _currentMarginHeight = 0;
};
