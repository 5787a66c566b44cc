// Cargo: one box of a port's stack or of the ship's hold. Before its first frame it takes a random
// pair of colours from its list, so that a stack reads as many different parcels.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/field_visitor.h"

#include <memory>
#include <vector>

namespace engine {
class Material;
class MeshRenderer;
}  // namespace engine

class Cargo : public engine::Component {
 public:
  // Two materials: the box's body and its straps and lid (the renderer's two sub-meshes).
  class CargoMaterial {
   public:
    engine::AssetRef<engine::Material> _firstMaterial;
    engine::AssetRef<engine::Material> _secondMaterial;

    void Visit(engine::FieldVisitor& v);
    std::vector<std::shared_ptr<engine::Material>> GetMaterials() const;
  };

  engine::Ref<engine::MeshRenderer> _meshRenderer;
  std::vector<CargoMaterial> _cargoMaterials;

  void Visit(engine::FieldVisitor& v) override;
  void OnFirstFrame() override { SetRandomMaterials(); }

  // The size of the renderer's world box; zero without a renderer.
  engine::Vec3 GetCargoSize() const;
  // The box's own size along its own axes (mesh bounds times scale), whatever way it is turned.
  engine::Vec3 GetLocalCargoSize() const;
  void SetRandomMaterials();

 private:
  const CargoMaterial& GetRandomMaterial() const;
};
