// Reads or sets one named field of a component through its Visit, for wiring a component whose class
// this code cannot include (it lives in another module, or does not exist in every build). Only
// fields of the component itself are reached; the field must have exactly the given type.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

#include <string_view>

namespace field_patch {
// True when the component has a field `name` of that type and it was set.
bool SetBool(engine::Component& component, std::string_view name, bool value);
// True when the component has a field `name` of that type; its value is put into `value`.
bool GetBool(engine::Component& component, std::string_view name, bool& value);
}  // namespace field_patch

// The first component on `object` whose registered type name is `typeName`, or nullptr.
engine::Component* FindComponentByTypeName(const engine::GameObject& object, std::string_view typeName);
