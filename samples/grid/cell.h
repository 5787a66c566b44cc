// Cell: one place of a Grid. IsFree is for the game that fills the grid (the grid itself never
// reads it).
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

class Cell : public engine::Component {
 public:
  bool IsFree = true;

  void Visit(engine::FieldVisitor& v) override;  // IsFree
  void SetSize(const engine::Vec3& newSize);     // the cell's local scale
};
