/*
 * Manages a renderer's material slots, its registration with the scene's RenderSystem and its
 * bounds. Slots start out pointing at shared assets; Materials() swaps them in place for private
 * copies, and `ownCopies_` records which kind they hold until a setter or a load resets it.
 */
#include "engine/render/renderer.h"

#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/render/mesh.h"
#include "engine/render/render_system.h"

namespace engine {

void Renderer::Visit(FieldVisitor& v) {
  std::vector<AssetRef<Material>> list;
  list.reserve(materials_.size());
  for (auto& m : materials_) list.emplace_back(m);
  v.Field("materials", list);
  if (v.IsLoading()) {
    materials_.clear();
    for (auto& m : list) materials_.push_back(m.Shared());
    ownCopies_ = false;
  }
}

void Renderer::OnActivate() {
  // The flag keeps repeated activation from adding the renderer twice; without a scene it stays
  // unregistered.
  if (Scene* s = gameObject().GetScene(); s && !registered_) {
    s->System<RenderSystem>().Add(this);
    registered_ = true;
  }
}

void Renderer::OnDeactivate() {
  if (Scene* s = gameObject().GetScene(); s && registered_) s->System<RenderSystem>().Remove(this);
  registered_ = false;
}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
  materials_ = std::move(materials);
  ownCopies_ = false;
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
  if (materials_.empty()) materials_.push_back(std::move(material));
  else materials_[0] = std::move(material);
  ownCopies_ = false;
}

// Since the copies replace the slots, SharedMaterials() returns them too from then on. Null slots
// stay null, so indices still match the sub-meshes.
const std::vector<std::shared_ptr<Material>>& Renderer::Materials() {
  if (!ownCopies_) {
    for (auto& m : materials_) {
      if (!m) continue;
      auto copy = std::make_shared<Material>(*m);
      copy->name = (m->name.empty() ? m->AssetPath() : m->name) + " (Instance)";
      m = std::move(copy);
    }
    ownCopies_ = true;
  }
  return materials_;
}

// Even a read through here makes the copies; SharedMaterial() does not.
Material* Renderer::GetMaterial() {
  auto& list = Materials();
  return list.empty() ? nullptr : list[0].get();
}

// Uses the unblended mesh, so asking for bounds never triggers a blend-shape bake.
Bounds Renderer::WorldBounds() const {
  const Mesh* mesh = LocalMesh();
  if (!mesh || !HasGameObject()) return Bounds(HasGameObject() ? transform().Position() : Vec3(0), Vec3(0));
  return mesh->LocalBounds().Transformed(transform().LocalToWorld());
}

}  // namespace engine
