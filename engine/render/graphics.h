// Graphics: the GL ES 3.0 device and the frame. Whoever owns a GL context (the window runner, the
// offscreen test context) makes it current and calls Init; from then on Render draws the active
// scene's cameras and the screen overlays into the screen target (a framebuffer at the rendering
// resolution, Screen::Width() x Screen::Height()), and Present shows it in the window.
// Without Init (headless) every call here is a cheap no-op and every rendering component still works
// on the CPU side: meshes, bounds, blend shapes, camera math.
#pragma once

#include "engine/render/image.h"

#include <cstdint>
#include <functional>

namespace engine {

class Scene;
class UiBatch;

struct FrameStats {
  int drawCalls = 0;     // glDraw* calls of the last frame (scene, sky and overlays)
  int sceneItems = 0;    // mesh renderers drawn (after culling)
  int culled = 0;        // mesh renderers skipped by culling mask or frustum
  int triangles = 0;     // triangles submitted
  int cameras = 0;       // cameras rendered
  int overlayQuads = 0;  // UI triangles / 2
};

class Graphics {
 public:
  // Prepares the renderer on the current GL ES 3 context: shaders, buffers, default textures.
  // False (and a log error saying what failed) when the context cannot serve.
  static bool Init();
  // Releases every GPU object while the context is still current; Available() is false after.
  static void Shutdown();
  static bool Available();  // Init succeeded and Shutdown has not run
  // Changes whenever a new context is initialised; GPU handles made under another are stale.
  static uint32_t ContextGeneration();

  // Adds Render of the active scene to the player loop's Render stage (once; later calls do nothing).
  static void Install();

  // Draws `scene` into the screen target: render-texture cameras first, then screen cameras by
  // depth, then the overlays. With no camera the target is cleared to black.
  static void Render(Scene& scene);
  // Copies the screen target to the window's framebuffer (0), scaled to fit with its aspect kept.
  static void Present(int windowWidth, int windowHeight);
  // The last frame of the screen target (bottom row first); empty without GL.
  static Image ReadScreen();

  // Screen overlays (the UI canvas, the debug console) draw after the scene's cameras, lowest
  // order first. Each gets a cleared batch to fill; the renderer draws it right after the callback
  // returns. A callback may also issue raw GL itself (ImGui): the renderer restores its own state.
  using Overlay = std::function<void(UiBatch& batch)>;
  static int AddOverlay(int order, Overlay draw);
  static void RemoveOverlay(int id);

  static const FrameStats& Stats();  // of the last Render

  // Multisampled anti-aliasing of the screen target: 0 (off, the default, exact pixels for tests)
  // or a sample count, clamped to what the context supports. The window runner turns it on.
  static void SetMultisample(int samples);
  static int Multisample();
};

}  // namespace engine
