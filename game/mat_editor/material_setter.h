// MaterialSetter: on every object whose materials follow the pattern. Its slot in the registry
// (`index`) and its label are recorded when it is hashed; dressing puts the slot's materials for the
// selected pattern on every renderer of its object.
// Content may leave `index` at -1: the setter then hashes itself when the scene is built (recording
// its current materials under the selected pattern), as the content tools would have done.
// ToHash, ApplyAllMaterials and the joining work against the selector and are defined with it
// (material_selector.cpp).
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/render/renderer.h"
#include "game/mat_editor/initialize_mode.h"

#include <string>
#include <vector>

namespace MatEditor {

class MaterialSetter : public engine::Component {
 public:
  int index = -1;                                             // slot in the registry; -1: not hashed yet
  InitializeMode _InitializeMode = InitializeMode::OnCreate;  // NOLINT(bugprone-reserved-identifier): the stored field name
  std::vector<engine::Ref<engine::Renderer>> allRenderers;    // the renderers of this object
  std::string lable;                                          // "Root/Parent/Name::RendererType"

  void Visit(engine::FieldVisitor& v) override;  // index, _InitializeMode, allRenderers, lable
  void OnEdited() override;                      // hashes an unhashed setter; takes the renderers when none are listed
  void OnCreate() override;                      // joins the selector's list (copies made at run time); dresses in OnCreate mode
  void OnFirstFrame() override;                  // dresses in BeforeFirstFrame mode

  const std::string& Lable() const { return lable; }
  // Puts the registry's materials for the selected pattern on every renderer; logs and keeps the
  // materials when the setter was never hashed or its entry is gone.
  void ApplyAllMaterials();
  // Takes this object's renderers, builds the label, records the first renderer's materials under the
  // selected pattern and stores the slot.
  void ToHash();
  // The label of an object for its renderer type: ancestors' names and "/" in front of the name.
  static std::string BuildLable(const engine::GameObject& object, const std::string& rendererType);

 private:
  void JoinSelector();  // onto Self's list of setters, with this object's renderers when none are listed
};

}  // namespace MatEditor
