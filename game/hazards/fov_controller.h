// FoVController: switches all vision cones of a shark together: off the moment one of them has seen
// the ship (so the shark attacks once per sighting), on again when the shark starts a new patrol.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"

#include <vector>

class FieldOfView;

class FoVController : public engine::Component {
 public:
  void Visit(engine::FieldVisitor& v) override;
  void OnFirstFrame() override;  // listens to every cone, then switches them on

  void FovEnable();   // activates every cone's object
  void DisableFov();  // deactivates them; before the first frame (an idle shark) they stay off then

  std::vector<engine::Ref<FieldOfView>> _fieldOfViews;

 private:
  bool off_ = false;  // the last switch was DisableFov
};
