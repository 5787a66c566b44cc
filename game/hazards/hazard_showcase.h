// HazardShowcase: starts shark cells in a scene that has no level to do it (the hazards showcase),
// before its first frame, as a layout's hazard settings would.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"

#include <vector>

class SharkSpawner;

class HazardShowcase : public engine::Component {
 public:
  void Visit(engine::FieldVisitor& v) override;
  void OnFirstFrame() override;

  std::vector<engine::Ref<SharkSpawner>> spawners;
};
