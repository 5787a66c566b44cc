/*
 * Visits just the camera reference as a field; the texture and the model arrive at run time
 * through Initialize.
 */
#include "samples/sandbox/render_unit.h"

#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"

ENGINE_REGISTER_COMPONENT(RenderUnit);

void RenderUnit::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("renderCamera", renderCamera);
}

// The unit shares ownership of the texture, so passing null, as UnRegisterModel does, gives up its
// share.
void RenderUnit::Initialize(std::shared_ptr<engine::RenderTexture> renderTexture, engine::GameObject* renderModel) {
  renderTexture_ = std::move(renderTexture);
  renderModel_ = renderModel;
}

void RenderUnit::ToggleRender(bool active) { gameObject().SetActive(active); }
