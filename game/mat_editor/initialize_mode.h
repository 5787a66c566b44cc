// When a MaterialSetter dresses its object in the selected pattern.
#pragma once

#include "engine/core/field_visitor.h"

namespace MatEditor {

enum class InitializeMode {
  OnCreate = 0,          // when its object is created
  BeforeFirstFrame = 1,  // before its object's first frame
  Script = 2,            // only when ApplyAllMaterials is called
};

}  // namespace MatEditor

template <>
struct engine::EnumNames<MatEditor::InitializeMode> {
  static std::vector<std::string_view> Get() { return {"OnCreate", "BeforeFirstFrame", "Script"}; }
};
