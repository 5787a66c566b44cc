// Private to engine/render: the GL objects that every pass shares (programs, the frame uniform
// buffer, the screen target, default textures). Graphics owns them; RenderSystem draws with them.
#pragma once

#include "engine/core/math.h"
#include "engine/render/gl.h"

#include <cstdint>

namespace engine {

class Texture;
class UiBatch;

struct LitProgram {
  GLuint id = 0;
  GLint uvST = -1, color = -1, emission = -1, lit = -1, tex = -1, facets = -1;
  GLint water = -1, shallow = -1, foam = -1, shoreTex = -1, shoreRect = -1;
  GLint blobs = -1, blobDirs = -1, blobCount = -1;
};
struct SkyProgram {
  GLuint id = 0;
  GLint viewport = -1, tex = -1;
};
struct UiProgram {
  GLuint id = 0;
  GLint screen = -1, tex = -1;
};
struct LineProgram {
  GLuint id = 0;
  GLint viewProj = -1;
};

// std140 layout of the per-camera uniform block "Frame".
struct FrameUniforms {
  float viewProj[16];
  float lightDir[4];       // xyz: the direction light travels
  float lightColor[4];     // rgb * intensity
  float ambient[4];        // the sky half of the hemisphere
  float groundAmbient[4];  // the ground half
  float fogColor[4];       // a: 1 with fog, 0 without
  float fogParams[4];      // fog start, fog end, the engine's time (s), unused
  float cameraPos[4];
};

// The first of the mesh program's instance attributes: 4-7 the model matrix's columns, 8-10 the
// normal matrix's (RenderSystem::InstanceData).
inline constexpr GLuint kInstanceAttrib = 4;

struct Device {
  bool available = false;
  uint32_t generation = 0;
  LitProgram lit;
  SkyProgram sky;
  UiProgram ui;
  LineProgram line;
  GLuint frameUbo = 0;
  GLuint emptyVao = 0;
  GLuint whiteTex = 0;
  GLuint farShoreTex = 0;  // the shore map when no water baked one: open sea everywhere
  // The screen target at the rendering resolution: drawn into through screenFbo. With multisampling
  // the window is usually shown straight from it (the blit resolves); resolveFbo, a single-sampled
  // copy, is made only when something reads the picture back or the window needs it scaled, and is
  // brought up to date lazily (resolveStale) so that frames nobody reads cost no second buffer.
  GLuint screenFbo = 0, screenColor = 0, screenDepth = 0;
  GLuint resolveFbo = 0, resolveColor = 0;
  bool resolveStale = false;
  bool directPresentFails = false;  // the driver refused a resolving blit into the window's buffer
  // The last present resolved straight into a window buffer of the picture's size: between presents
  // that buffer is scratch (each present clears it), so a read-back can resolve into it as well.
  bool windowFitsPicture = false;
  int screenW = 0, screenH = 0, screenSamples = 0;
  int wantSamples = 0;
  // Streams for the UI batch and debug lines.
  GLuint uiVao = 0, uiVbo = 0, uiIbo = 0;
  size_t uiVboBytes = 0, uiIboBytes = 0;
  GLuint lineVao = 0, lineVbo = 0;
  size_t lineVboBytes = 0;
  // Per-instance data of the mesh draws (model and normal matrices), refilled for every camera.
  GLuint instanceVbo = 0;
  size_t instanceVboBytes = 0;
};

Device& GetDevice();
// Binds the screen target, (re)creating it at Screen::Width() x Screen::Height() as needed.
void BindScreenTarget();
// Marks the finished picture as changed: the resolved copy, where one exists, is refreshed when read.
void ResolveScreenTarget();
// Draws the sky texture over the current viewport (x, y, w, h pixels); depth untouched.
void DrawSky(const Texture& sky, const Vec4& viewport);
// Draws a UI batch over the screen target; returns the number of draw calls.
int DrawUiBatch(const UiBatch& batch, int screenW, int screenH);

}  // namespace engine
