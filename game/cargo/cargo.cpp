/*
 * Dresses a box in a random material pair and measures it for stacking. SetRandomMaterials runs
 * before the first frame and can be called again for a new draw; CargoContainer uses the local
 * size to space boxes on the deck.
 */
#include "game/cargo/cargo.h"

#include "engine/core/random.h"
#include "engine/core/transform.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/core/type_registry.h"

ENGINE_REGISTER_COMPONENT(Cargo);

void Cargo::CargoMaterial::Visit(engine::FieldVisitor& v) {
  v.Field("_firstMaterial", _firstMaterial);
  v.Field("_secondMaterial", _secondMaterial);
}

std::vector<std::shared_ptr<engine::Material>> Cargo::CargoMaterial::GetMaterials() const {
  // The order matters: the first goes to the body's sub-mesh, the second to the straps and lid.
  return {_firstMaterial.Shared(), _secondMaterial.Shared()};
}

void Cargo::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("_meshRenderer", _meshRenderer);
  v.Field("_cargoMaterials", _cargoMaterials);
}

engine::Vec3 Cargo::GetCargoSize() const {
  const engine::MeshRenderer* renderer = _meshRenderer.Get();
  // This grows as the box turns: a unit cube turned 45 degrees about y measures about 1.41 along x
  // and z.
  return renderer ? renderer->WorldBounds().Size() : engine::Vec3(0);
}

engine::Vec3 Cargo::GetLocalCargoSize() const {
  const engine::MeshRenderer* renderer = _meshRenderer.Get();
  const engine::Mesh* mesh = renderer ? renderer->LocalMesh() : nullptr;
  if (!mesh) return engine::Vec3(0);
  // A mirrored box has a negative scale, and abs keeps its size positive: bounds of (1, 2, 1) at
  // scale (2, 1, -1) give (2, 2, 1).
  return mesh->LocalBounds().Size() * glm::abs(renderer->transform().LossyScale());
}

const Cargo::CargoMaterial& Cargo::GetRandomMaterial() const {
  // The list must not be empty, or there is no entry to return; SetRandomMaterials checks that
  // first.
  return _cargoMaterials[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(_cargoMaterials.size())))];
}

void Cargo::SetRandomMaterials() {
  engine::MeshRenderer* renderer = _meshRenderer.Get();
  if (_cargoMaterials.empty() || !renderer) return;
  // Both materials come from one entry, so colours of different pairs are never mixed.
  renderer->SetSharedMaterials(GetRandomMaterial().GetMaterials());
}
