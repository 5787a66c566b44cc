// RenderSystem: the renderer's state for one scene: the cameras, mesh renderers and lights that are
// active, kept up to date by the components themselves, and the frame's draw list. Graphics::Render
// drives it; headless it is never asked to draw.
//
// The draw list: visible renderers (culling mask, frustum) become one item per sub-mesh, sorted
// opaque first by material then mesh, transparent last far to near; per-frame values live in one
// uniform buffer, per-item matrices are instance attributes, and items that share a mesh, sub-mesh
// and material are drawn as one instanced call; every mesh has its own vertex array object.
#pragma once

#include "engine/core/math.h"
#include "engine/core/scene.h"
#include "engine/render/graphics.h"

#include <vector>

namespace engine {

class Camera;
class Renderer;
class Light;
class Material;
class Mesh;

class RenderSystem : public SceneSystem {
 public:
  explicit RenderSystem(Scene& scene) : scene_(scene) {}

  void Add(Camera* c);
  void Remove(Camera* c);
  void Add(Renderer* r);
  void Remove(Renderer* r);
  void Add(Light* l);
  void Remove(Light* l);

  const std::vector<Camera*>& Cameras() const { return cameras_; }
  const std::vector<Renderer*>& Renderers() const { return renderers_; }
  Light* MainLight() const;  // the first active light, or null

  // Draws one camera into its target (the screen target when it has none). GL only.
  void RenderCamera(Camera& camera, FrameStats& stats);

  struct DrawItem;
  // The camera's draw list, CPU only (no GL needed): the active renderers its culling mask and
  // frustum let through, one item per non-empty sub-mesh, sorted for drawing. Blend shapes are
  // baked here. Counts items and culled renderers into `stats`. Valid until the next call.
  const std::vector<DrawItem>& BuildDrawList(const Camera& camera, FrameStats& stats);

  // Lines drawn by every camera in the next rendered frame only (debug drawing: colliders, paths).
  void DrawLine(const Vec3& a, const Vec3& b, const Color& color);
  void DrawBox(const Vec3& center, const Vec3& size, const Color& color);
  const std::vector<Vec3>& PendingLinePoints() const { return linePoints_; }
  void ClearLines() {
    linePoints_.clear();
    lineColors_.clear();
  }

  void OnObjectDestroyed(GameObject& object) override;  // drops its components from the lists

  struct InstanceData {  // per instance of a draw: matrices of one renderer
    float model[16];
    float normal[9];
  };

  struct DrawItem {  // one sub-mesh of one renderer with its material
    uint64_t key;    // sort key
    const Mesh* mesh;
    const Material* material;
    Renderer* renderer;
    int subMesh;
    float distance;  // camera distance for transparent sorting
  };

 private:
  const std::vector<DrawItem>& BuildDrawList(const Camera& camera, const Mat4& viewProj, FrameStats& stats);

  Scene& scene_;
  std::vector<Camera*> cameras_;
  std::vector<Renderer*> renderers_;
  std::vector<Light*> lights_;
  std::vector<DrawItem> items_;
  std::vector<InstanceData> instances_;
  std::vector<Vec3> linePoints_;
  std::vector<Color> lineColors_;
};

}  // namespace engine
