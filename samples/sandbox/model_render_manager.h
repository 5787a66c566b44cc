// ModelRenderManager: shows 3D models in the UI. Each registered model gets a studio of its own (a copy
// of the studio template: a RenderUnit with a camera on its child "Camera") under
// `modelRenderUnitsParent`, stacked `unitsOffset` apart so that no studio's camera sees another's model.
// The camera draws into a render texture that UI images display; a model registered `renderOnce` is
// drawn for two frames and then frozen. CaptureRender saves every studio's picture as a PNG under
// <data dir>/Data/Render/<key>.png.
//
//   RenderUnit* boat = ModelRenderManager::Instance()->RegisterModel("Boat", *boatTemplate->Root(), {0, -1, 3},
//                                                                    Quat(1, 0, 0, 0), Vec3(1), {256, 256}, true);
//   image.SetSprite(std::make_shared<Sprite>(boat->RenderTexturePtr()));
#pragma once

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/serialize/scene_file.h"
#include "game/core/singleton.h"
#include "samples/sandbox/render_unit.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class ModelRenderManager : public Singleton<ModelRenderManager> {
 public:
  struct RenderSize {
    int x = 256, y = 256;  // pixels wide, high
  };

  void Visit(engine::FieldVisitor& v) override;  // modelRenderUnitsParent, modelRenderUnitTemplate, unitsOffset

  // Builds a studio for `modelTemplate` under `key` and returns its unit. The model sits at local
  // `offset` in the studio, with world `rotation` and local scale `size`. A key that is registered
  // already is refused with a log error (null), and nothing is built.
  RenderUnit* RegisterModel(const std::string& key, const engine::GameObject& modelTemplate, engine::Vec3 offset,
                            engine::Quat rotation, engine::Vec3 size, RenderSize renderSize, bool renderOnce);
  // Forgets the unit's key, drops its render texture and destroys the studio with its model.
  void UnRegisterModel(RenderUnit* unit);
  // The unit registered under `key`, or null.
  RenderUnit* GetModel(std::string_view key) const;
  // Registered units in the order they were registered.
  const std::vector<std::pair<std::string, engine::Ref<RenderUnit>>>& RegisteredModels() const { return registeredModels; }

  // Renders every live studio once (a frozen one keeps its last picture) and writes its picture to CaptureFolder()/<key>.png,
  // creating the folder. A key that would not name a plain file in that folder is refused with a log error and skipped; a file
  // that cannot be written stops the capture there. False when any studio was not saved.
  bool CaptureRender();
  // <data dir>/Data/Render.
  static std::filesystem::path CaptureFolder();
  // Whether `key` can name a capture file in that folder and nowhere else: not empty, no separator
  // ('/', '\\', ':'), no control character, no leading dot ("..", hidden files), no device name
  // (CON, NUL, COM1...), at most 251 bytes. Spaces, brackets and every script's letters are fine.
  static bool IsSafeCaptureKey(std::string_view key);

  engine::Transform* UnitsParent() const { return modelRenderUnitsParent.Get(); }
  void SetUnitsParent(engine::Transform* parent) { modelRenderUnitsParent = parent; }
  void SetUnitTemplate(std::shared_ptr<engine::Template> studio) {
    modelRenderUnitTemplate = engine::AssetRef<engine::Template>(std::move(studio));
  }
  float UnitsOffset() const { return unitsOffset; }
  void SetUnitsOffset(float offset) { unitsOffset = offset; }

  // Every layer but the last: a studio's camera leaves layer 31 to the scene's own cameras.
  static constexpr uint32_t kStudioCullingMask = 0x7FFFFFFFu;

 private:
  engine::Ref<engine::Transform> modelRenderUnitsParent;
  engine::AssetRef<engine::Template> modelRenderUnitTemplate;
  float unitsOffset = 10;                                                         // world units between studios
  std::vector<std::pair<std::string, engine::Ref<RenderUnit>>> registeredModels;  // in registration order
};
