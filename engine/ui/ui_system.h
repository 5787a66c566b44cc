// UiSystem: the active canvases of a scene, in drawing order, and the one overlay that draws them.
// Layout, raycasts and drawing all go through it; it needs no GL.
#pragma once

#include "engine/core/math.h"
#include "engine/core/scene.h"

#include <vector>

namespace engine {

class Canvas;
class Graphic;
class UiBatch;

class UiSystem : public SceneSystem {
 public:
  explicit UiSystem(Scene& scene);

  void Register(Canvas* canvas);
  void Unregister(Canvas* canvas);

  // Lays out every root canvas for the current screen (Screen::Size()).
  void Layout();
  // Root canvases, lowest sorting order first (drawing order).
  std::vector<Canvas*> Canvases() const;
  // The topmost raycast target under `screenPoint` over all canvases, as of the last layout.
  Graphic* Raycast(Vec2 screenPoint) const;
  // Lays out and fills `batch` with every canvas.
  void Draw(UiBatch& batch);

  // The active scene's system, or null when it has no canvas yet.
  static UiSystem* Active();

 private:
  std::vector<Ref<Canvas>> canvases_;  // in registration order
};

}  // namespace engine
