#include "samples/sandbox/model_render_manager.h"

#include "engine/core/application.h"
#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/type_registry.h"
#include "engine/render/texture.h"
#include "engine/rx/observable.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <system_error>

ENGINE_REGISTER_COMPONENT(ModelRenderManager);

namespace {

// The direct child of `parent` named `name`, inactive ones included; null if none.
engine::GameObject* ChildNamed(const engine::Transform& parent, std::string_view name) {
  for (engine::Transform* child : parent.Children())
    if (child->gameObject().Name() == name) return &child->gameObject();
  return nullptr;
}

bool WriteBytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes, std::string& error) {
  if (bytes.empty()) {
    error = "the picture could not be encoded";
    return false;
  }
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) {
    error = "the file cannot be opened for writing";
    return false;
  }
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    error = "writing the file failed";
    return false;
  }
  return true;
}

}  // namespace

void ModelRenderManager::Visit(engine::FieldVisitor& v) {
  Singleton::Visit(v);
  v.Field("modelRenderUnitsParent", modelRenderUnitsParent);
  v.Field("modelRenderUnitTemplate", modelRenderUnitTemplate);
  v.Field("unitsOffset", unitsOffset);
}

RenderUnit* ModelRenderManager::RegisterModel(const std::string& key, const engine::GameObject& modelTemplate,
                                              engine::Vec3 offset, engine::Quat rotation, engine::Vec3 size,
                                              RenderSize renderSize, bool renderOnce) {
  // Refused before anything is built: a studio built for a key that cannot be stored would linger in
  // the column with its texture and be captured under the first studio's name.
  if (GetModel(key)) {
    engine::Log::Error(fmt::format("ModelRenderManager: a model is registered under \"{}\" already", key), this);
    return nullptr;
  }
  engine::Transform* parent = modelRenderUnitsParent.Get();
  if (!parent || !modelRenderUnitTemplate || !modelRenderUnitTemplate->Root()) {
    engine::Log::Error(fmt::format("ModelRenderManager: cannot build a studio for \"{}\": the units parent or the studio "
                                   "template is not set",
                                   key),
                       this);
    return nullptr;
  }
  if (renderSize.x < 1 || renderSize.y < 1) {
    engine::Log::Error(
        fmt::format("ModelRenderManager: render size {} x {} for \"{}\" is not a picture", renderSize.x, renderSize.y, key),
        this);
    return nullptr;
  }

  engine::GameObject& studio = engine::Instantiate(*modelRenderUnitTemplate->Root(), parent);
  studio.SetName(key);
  engine::Camera* camera = studio.GetComponentInChildren<engine::Camera>(true);
  studio.transform().SetLocalPosition(engine::Vec3(0, unitsOffset * static_cast<float>(registeredModels.size()), 0));

  std::shared_ptr<engine::RenderTexture> texture = engine::RenderTexture::GetTemporary(renderSize.x, renderSize.y, 24);
  texture->SetDepthBits(24);
  if (camera) {
    camera->SetTargetTexture(texture);
    camera->SetCullingMask(engine::LayerMask(kStudioCullingMask));
  } else {
    engine::Log::Error(fmt::format("ModelRenderManager: the studio template has no camera; \"{}\" stays blank", key), this);
  }

  engine::GameObject& model = engine::Instantiate(modelTemplate, &studio.transform());
  model.transform().SetLocalPosition(offset);
  model.transform().SetRotation(rotation);
  model.transform().SetLocalScale(size);

  RenderUnit* unit = studio.GetComponent<RenderUnit>();
  if (!unit) {
    unit = &studio.AddComponent<RenderUnit>();
    unit->SetRenderCamera(camera);
  }
  unit->Initialize(texture, &model);

  if (renderOnce) {
    // Two frames let the camera draw the model once it is in place; the texture then keeps that picture.
    engine::Ref<RenderUnit> frozen(unit);
    engine::rx::TimerFrames(2)
        .Subscribe([frozen] {
          if (RenderUnit* u = frozen.Get()) u->ToggleRender(false);
        })
        .AddTo(&studio);
  }

  registeredModels.emplace_back(key, engine::Ref<RenderUnit>(unit));
  return unit;
}

void ModelRenderManager::UnRegisterModel(RenderUnit* unit) {
  if (!unit) return;
  const std::string& key = unit->gameObject().Name();
  auto it = std::find_if(registeredModels.begin(), registeredModels.end(), [&](const auto& e) { return e.first == key; });
  if (it != registeredModels.end()) registeredModels.erase(it);
  // The texture is not handed back to the pool: an image that still shows it must not start showing
  // another studio's model.
  if (engine::Camera* camera = unit->gameObject().GetComponentInChildren<engine::Camera>(true)) camera->SetTargetTexture(nullptr);
  if (engine::RenderTexture::Active() == unit->RenderTexture()) engine::RenderTexture::SetActive(nullptr);
  unit->Initialize(nullptr, unit->RenderModel());
  if (engine::Scene* scene = unit->gameObject().GetScene()) scene->Destroy(&unit->gameObject());
}

RenderUnit* ModelRenderManager::GetModel(std::string_view key) const {
  for (const auto& [k, unit] : registeredModels)
    if (k == key) return unit.Get();
  return nullptr;
}

std::filesystem::path ModelRenderManager::CaptureFolder() { return engine::Application::DataDir() / "Data" / "Render"; }

bool ModelRenderManager::IsSafeCaptureKey(std::string_view key) {
  // Room for ".png" within the 255 bytes most file systems allow a name.
  if (key.empty() || key.size() > 251) return false;
  // A leading dot: ".", "..", and hidden files. Separators (':' too: "C:x" is relative to a drive).
  if (key.front() == '.') return false;
  for (char c : key) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || c == ':' || u < 0x20 || u == 0x7F) return false;
  }
  // Names Windows keeps for devices, with any extension and in any case: "CON.png" opens the console.
  std::string stem(key.substr(0, key.find('.')));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  for (char& c : stem) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  static constexpr std::string_view kDevices[] = {"CON", "PRN", "AUX", "NUL"};
  if (std::find(std::begin(kDevices), std::end(kDevices), stem) != std::end(kDevices)) return false;
  if (stem.size() == 4 && (stem.rfind("COM", 0) == 0 || stem.rfind("LPT", 0) == 0) && stem[3] >= '1' && stem[3] <= '9')
    return false;
  return true;
}

bool ModelRenderManager::CaptureRender() {
  engine::Transform* parent = modelRenderUnitsParent.Get();
  if (!parent) {
    engine::Log::Error("ModelRenderManager: no units parent to capture from", this);
    return false;
  }
  const std::filesystem::path folder = CaptureFolder();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    engine::Log::Error(fmt::format("ModelRenderManager: cannot create the capture folder {}: {}", folder.string(), ec.message()),
                       this);
    return false;
  }

  bool all = true;
  for (const auto& [key, unitRef] : registeredModels) {
    // The key becomes a file name: anything that could reach outside the folder is refused.
    if (!IsSafeCaptureKey(key)) {
      engine::Log::Error(fmt::format("ModelRenderManager: the key \"{}\" cannot name a capture file (no separators, "
                                     "control characters, leading dot or device name); not saved",
                                     key),
                         this);
      all = false;
      continue;
    }
    engine::GameObject* studio = ChildNamed(*parent, key);
    engine::GameObject* cameraObject = studio ? ChildNamed(studio->transform(), "Camera") : nullptr;
    engine::Camera* camera = cameraObject ? cameraObject->GetComponent<engine::Camera>() : nullptr;
    engine::RenderTexture* target = camera ? camera->TargetTexture() : nullptr;
    if (!target) {
      engine::Log::Error(
          fmt::format("ModelRenderManager: the studio \"{}\" has no camera drawing into a texture; not saved", key), this);
      all = false;
      continue;
    }

    engine::RenderTexture* previous = engine::RenderTexture::Active();
    engine::RenderTexture::SetActive(target);
    // A frozen studio (renderOnce) is inactive: its model would not be drawn again, so the picture it
    // kept is the one to save.
    if (studio->ActiveInHierarchy()) camera->Render();
    engine::Texture picture(target->Width(), target->Height());
    picture.ReadPixels(engine::Rect{0, 0, static_cast<float>(target->Width()), static_cast<float>(target->Height())}, 0, 0);
    picture.Apply();
    engine::RenderTexture::SetActive(previous);

    const std::filesystem::path file = folder / (key + ".png");
    std::string error;
    if (!WriteBytes(file, picture.EncodeToPNG(), error)) {
      engine::Log::Error(
          fmt::format("ModelRenderManager: cannot save {}: {}; the studios after it are not saved", file.string(), error), this);
      return false;
    }
  }
  return all;
}
