/*
 * Keeps a scene's canvases and runs them as a group: layout and drawing go from the lowest sorting
 * order up, raycasts from the top down. All three start from Canvases, which filters and sorts the
 * registered list on each call.
 */
#include "engine/ui/ui_system.h"

#include "engine/input/input.h"
#include "engine/render/graphics.h"
#include "engine/render/screen.h"
#include "engine/ui/canvas.h"

#include <algorithm>

namespace engine {

UiSystem::UiSystem(Scene&) {
  // One overlay for the process: it draws whichever scene is active when the frame renders.
  static const int overlay = Graphics::AddOverlay(0, [](UiBatch& batch) {
    if (UiSystem* ui = UiSystem::Active()) ui->Draw(batch);
  });
  (void)overlay;
}

UiSystem* UiSystem::Active() { return Scene::Active().FindSystem<UiSystem>(); }

void UiSystem::Register(Canvas* canvas) {
  Ref<Canvas> r(canvas);
  if (std::find(canvases_.begin(), canvases_.end(), r) == canvases_.end()) canvases_.push_back(r);
}

void UiSystem::Unregister(Canvas* canvas) {
  Ref<Canvas> r(canvas);
  // Also sweeps out canvases that have died.
  std::erase_if(canvases_, [&](const Ref<Canvas>& c) { return c == r || !c.IsAlive(); });
}

std::vector<Canvas*> UiSystem::Canvases() const {
  std::vector<Canvas*> out;
  out.reserve(canvases_.size());
  for (const Ref<Canvas>& r : canvases_)
    if (Canvas* c = r.Get(); c && c->IsActiveAndEnabled() && c->IsRootCanvas()) out.push_back(c);
  // Stable, so canvases with equal orders keep their order of registration.
  std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->SortingOrder() < b->SortingOrder(); });
  return out;
}

void UiSystem::Layout() {
  Vec2 screen = Screen::Size();
  for (Canvas* c : Canvases()) c->Layout(screen);
}

Graphic* UiSystem::Raycast(Vec2 p) const {
  auto list = Canvases();
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    if (Graphic* g = (*it)->Raycast(p)) return g;
  return nullptr;
}

void UiSystem::Draw(UiBatch& batch) {
  Layout();
  for (Canvas* c : Canvases()) c->Draw(batch);
}

}  // namespace engine
