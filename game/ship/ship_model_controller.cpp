/*
 * Turns the stored ship level into what the player sees: one model instance, a collider fitted to
 * it and the side effects tied to certain levels. UpgradeShip raises the level and SwitchModel
 * applies it; OnCreate applies the saved level through the same path. SwitchModel first brings the
 * level into range, since everything after that, including the index into ships, relies on it. The
 * new model then takes over the old one's pose before FitCollider measures it.
 */
#include "game/ship/ship_model_controller.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/bounds.h"
#include "engine/core/transform.h"
#include "engine/physics/box_collider.h"
#include "engine/render/mesh.h"
#include "engine/render/procedural_mesh.h"
#include "engine/render/renderer.h"
#include "engine/core/type_registry.h"
#include "game/cargo/cargo_container.h"
#include "game/levels/level_controller.h"

#include <fmt/format.h>

ENGINE_REGISTER_COMPONENT(ShipModelController)
    .Method("UpgradeShip", &ShipModelController::UpgradeShip)
    .Method("SwitchModel", &ShipModelController::SwitchModel);

void ShipModelController::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("ships", ships);
  v.Field("currentModel", currentModel);
  v.Field("levelController", levelController);
  v.Field("cargoContainer", cargoContainer);
  v.Field("newPointForCargo", newPointForCargo);
  v.Field("shipLevel", shipLevel);
}

void ShipModelController::OnCreate() {
  if (!levelController) levelController = gameObject().GetComponentInParent<LevelController>(true);
  if (!cargoContainer) cargoContainer = gameObject().GetComponentInParent<CargoContainer>(true);
  // Every model's meshes now, so buying the next ship swaps objects and builds no hull mid-level.
  for (const auto& ship : ships)
    if (ship && ship->Root()) engine::ProceduralMesh::Prewarm(*ship->Root());
  SwitchModel();
}

// Repairs the lower bound only; callers compare the result with the model count themselves.
int32_t ShipModelController::CheckedLevel() {
  const int32_t stored = shipLevel.Value();
  if (stored < 0) {
    // No purchase lowers the level, so this is a damaged store; the first model is the safe reading.
    engine::Log::Warning(fmt::format("ShipModelController: stored \"{}\" is {}; using 0", kShipLevelKey, stored), this);
    shipLevel.SetValue(0);
  }
  return shipLevel.Value();
}

void ShipModelController::SwitchModel() {
  const int32_t count = static_cast<int32_t>(ships.size());
  if (count == 0) {
    engine::Log::Error("ShipModelController: no ship models (ships is empty)", this);
    return;
  }
  if (CheckedLevel() >= count) shipLevel.SetValue(count - 1);
  if (LevelController* level = levelController.Get()) {
    // This runs on every switch at or above the threshold, so loading a saved level opens the
    // passage again, not just the purchase that reached it.
    if (shipLevel.Value() >= level->levelToRelocate) level->YOUSHALLPASS();
  }
  CargoContainer* hold = cargoContainer.Get();
  if (shipLevel.Value() == 1 && hold && newPointForCargo) hold->SetNewPointFotCargo(newPointForCargo.Get());
  if (shipLevel.Value() == 2 && hold) {
    if (engine::Transform* deck = hold->NewPointFotCargo()) deck->Translate(engine::Vec3(0, 1, 0), engine::Space::World);
  }

  const engine::Template* model = ships[static_cast<size_t>(shipLevel.Value())].Get();
  if (!model || !model->Root()) {
    engine::Log::Error(fmt::format("ShipModelController: ship model {} is missing", shipLevel.Value()), this);
    return;
  }
  // The first model has no predecessor and takes the ship's position, an identity rotation and its
  // template's scale. Later ones copy all three from the old model, which is therefore destroyed
  // only after the copying. A missing template has already returned above, so the old model stays
  // in place.
  engine::GameObject* old = currentModel.Get();
  const engine::Vec3 position = old ? old->transform().Position() : transform().Position();
  engine::GameObject& shown = engine::Instantiate(*model->Root(), position, engine::Quat(1, 0, 0, 0), &transform());
  if (old) {
    shown.transform().SetLocalScale(old->transform().LocalScale());
    shown.transform().SetRotation(old->transform().Rotation());
    gameObject().GetScene()->Destroy(old);
  }
  currentModel = &shown;
  // Measured after the scale and rotation are copied, as both change the hull's extent.
  FitCollider(shown);
}

void ShipModelController::FitCollider(engine::GameObject& model) {
  // The ship's box grows with its model (4 to 9 long), so that a big ship meets islands and ports
  // where its hull does; its height stays as the template has it.
  engine::BoxCollider* box = gameObject().GetComponentInParent<engine::BoxCollider>(true);
  if (!box) return;
  const engine::Mat4 toShip = box->transform().WorldToLocal();
  bool any = false;
  engine::Bounds hull;
  for (engine::Renderer* r : model.GetComponentsInChildren<engine::Renderer>(true)) {
    const engine::Mesh* mesh = r->LocalMesh();
    if (!mesh) continue;
    const engine::Bounds b = mesh->LocalBounds().Transformed(toShip * r->transform().LocalToWorld());
    // The first box replaces the default Bounds, so that its initial value does not count towards
    // the hull.
    if (any) hull.Encapsulate(b);
    else hull = b;
    any = true;
  }
  if (!any) return;
  // Extents are half sizes: 2 by 4.5 gives a box 4 wide and 9 long.
  const engine::Vec3 size = hull.extents * 2.f;
  // Written as a negation so that NaN is rejected along with zero and negative sizes, leaving the
  // box as it was.
  if (!(size.x > 0) || !(size.z > 0)) return;
  box->SetSize(engine::Vec3(size.x, box->Size().y, size.z));
  box->SetCenter(engine::Vec3(hull.center.x, box->Center().y, hull.center.z));
}

void ShipModelController::UpgradeShip() {
  const int32_t count = static_cast<int32_t>(ships.size());
  // At the last of three models the level goes from 2 to 3, then SwitchModel brings it back to 2
  // and builds that model again.
  if (CheckedLevel() < count) shipLevel.SetValue(shipLevel.Value() + 1);
  SwitchModel();
}
