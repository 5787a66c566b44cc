// How a game ended.
#pragma once

#include "engine/core/field_visitor.h"

struct EndGameStatus {
  bool win = false;  // true for a won game, false for a lost one

  void Visit(engine::FieldVisitor& v) { v.Field("win", win); }
};
