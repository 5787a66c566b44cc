#include "engine/debug/imgui_layer.h"

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/render/graphics.h"
#include "engine/render/platform_window.h"
#include "engine/render/screen.h"
#include "engine/ui/font_asset.h"

#include <SDL2/SDL.h>

// Built with the ImGui back ends (engine/debug/imgui_build.cmake defines this); without them the
// layer never comes up and the console still works headless.
#if HARBOR_HAS_IMGUI
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>
#endif

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace engine {

namespace {

struct LayerState {
  std::vector<std::pair<int, ImGuiLayer::Draw>> tools;
  int next = 1;
  bool up = false;
  int overlay = 0, listener = 0, closeHook = 0;
  float scale = 1;
  std::vector<Rect> covered;  // what the tools' windows covered in the last frame
  // ImGui's pointer, in rendering pixels (bottom-left origin): the mouse, or the finger that
  // touched first while no other finger was down.
  Vec2 pointer{-1e9f};
  bool pointerDown = false;
  bool pressedSinceFrame = false;  // a press shorter than a frame still reaches ImGui as one
  bool captured = false;           // the press began on a tool's window: the game sees none of it
  SDL_FingerID finger = 0;
  bool fingerDriving = false;
  bool inFrame = false;  // between NewFrame and Render: taking ImGui down waits until after
};

LayerState& L() {
  static LayerState* s = new LayerState();
  return *s;
}

void Down();

#if HARBOR_HAS_IMGUI

bool OverTool(Vec2 p) {
  return std::any_of(L().covered.begin(), L().covered.end(),
                     [p](const Rect& r) { return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height; });
}

void Press(Vec2 p) {
  LayerState& s = L();
  s.pointer = p;
  s.pointerDown = true;
  s.pressedSinceFrame = true;
  s.captured = OverTool(p);
}

// Returns whether the game must not see the event.
bool OnEvent(const SDL_Event& e) {
  LayerState& s = L();
  if (!s.up) return false;
  // Keys, text, the wheel and focus go to ImGui as its back end reads them; its pointer is set by
  // hand each frame (below), since ImGui works in rendering pixels and the window may be scaled.
  ImGui_ImplSDL2_ProcessEvent(&e);
  ImGuiIO& io = ImGui::GetIO();
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
      Press(PlatformWindow::WindowToRender(Vec2(e.button.x, e.button.y)));
      return s.captured;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID || s.fingerDriving) return false;
      s.pointer = PlatformWindow::WindowToRender(Vec2(e.motion.x, e.motion.y));
      return s.captured;
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
      s.pointer = PlatformWindow::WindowToRender(Vec2(e.button.x, e.button.y));
      s.pointerDown = false;
      return std::exchange(s.captured, false);
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      int ww = 0, wh = 0;
      SDL_GetWindowSize(static_cast<SDL_Window*>(PlatformWindow::Window()), &ww, &wh);
      Vec2 p = PlatformWindow::WindowToRender(Vec2(e.tfinger.x * ww, e.tfinger.y * wh));
      if (e.type == SDL_FINGERDOWN) {
        if (s.fingerDriving || s.pointerDown) return false;  // a second finger is the game's
        s.finger = e.tfinger.fingerId;
        s.fingerDriving = true;
        Press(p);
        return s.captured;
      }
      if (!s.fingerDriving || e.tfinger.fingerId != s.finger) return false;
      s.pointer = p;
      if (e.type == SDL_FINGERMOTION) return s.captured;
      s.pointerDown = false;
      s.fingerDriving = false;
      return std::exchange(s.captured, false);
    }
    case SDL_MOUSEWHEEL: return OverTool(s.pointer);
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
    case SDL_TEXTEDITING:
      // Typing into the filter field must not steer the ship or toggle the console.
      return io.WantCaptureKeyboard || io.WantTextInput;
    default: return false;
  }
}

void Frame() {
  LayerState& s = L();
  if (!s.up) return;
  ImGuiIO& io = ImGui::GetIO();
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  const float w = static_cast<float>(std::max(1, Screen::Width())), h = static_cast<float>(std::max(1, Screen::Height()));
  io.DisplaySize = ImVec2(w, h);
  io.DisplayFramebufferScale = ImVec2(1, 1);  // ImGui draws into the rendering target, pixel for pixel
  io.MousePos = s.pointer.x > -1e8f ? ImVec2(s.pointer.x, h - s.pointer.y) : ImVec2(-FLT_MAX, -FLT_MAX);
  io.MouseDown[0] = s.pointerDown || s.pressedSinceFrame;
  s.pressedSinceFrame = false;
  ImGui::NewFrame();
  s.inFrame = true;
  std::vector<Rect> covered;
  auto tools = s.tools;  // a tool may remove itself while it draws
  for (auto& [id, draw] : tools) {
    std::vector<Rect> r = draw();
    covered.insert(covered.end(), r.begin(), r.end());
  }
  s.covered = std::move(covered);
  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  s.inFrame = false;
  if (s.tools.empty()) Down();
}

bool Up() {
  LayerState& s = L();
  if (s.up) return true;
  SDL_Window* window = PlatformWindow::Window();
  if (!window || !Graphics::Available()) return false;
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // no imgui.ini dropped into whatever folder the game runs in
  io.LogFilename = nullptr;
  io.ConfigWindowsMoveFromTitleBarOnly = true;  // a finger on the list scrolls it, not the window
  s.scale = std::max(1.f, static_cast<float>(Screen::Height()) / 640.f);
  ImGui::StyleColorsDark();
  ImGuiStyle& style = ImGui::GetStyle();
  style.WindowRounding = 4;
  style.ScrollbarSize = 16;  // fat enough for a finger once scaled
  style.ScaleAllSizes(s.scale);
  // The game's own font reads better than the built-in pixel font once scaled up. It is checked
  // first: ImGui takes a broken file on trust and fails only when it builds its atlas.
  std::filesystem::path font = Application::ContentDir() / "Fonts" / "DejaVuSans.ttf";
  std::error_code ec;
  if (std::filesystem::exists(font, ec)) {
    std::ifstream in(font, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    FontFace face;
    std::string error;
    if (face.Init(std::move(bytes), error)) {
      // Latin and Cyrillic: the game's texts (and so its log lines) come in both.
      io.Fonts->AddFontFromFileTTF(font.string().c_str(), std::round(13 * s.scale), nullptr, io.Fonts->GetGlyphRangesCyrillic());
    } else {
      Log::Error(fmt::format("ImGui: the font Fonts/DejaVuSans.ttf is broken ({}); the log console uses ImGui's own", error));
    }
  }
  if (io.Fonts->Fonts.empty()) {
    ImFontConfig cfg;
    cfg.SizePixels = std::round(13 * s.scale);
    io.Fonts->AddFontDefault(&cfg);
  }
  if (!ImGui_ImplSDL2_InitForOpenGL(window, PlatformWindow::GlContext()) || !ImGui_ImplOpenGL3_Init("#version 300 es")) {
    Log::Error("ImGui: the SDL2 / OpenGL ES 3 back ends did not start; the log console stays closed");
    ImGui::DestroyContext();
    return false;
  }
  s.up = true;
  s.overlay = Graphics::AddOverlay(1000, [](UiBatch&) { Frame(); });
  s.listener = PlatformWindow::AddEventListener(OnEvent);
  s.closeHook = PlatformWindow::AddCloseHook([] { Down(); });
  return true;
}

void Down() {
  LayerState& s = L();
  if (!s.up || s.inFrame) return;
  s.up = false;
  Graphics::RemoveOverlay(s.overlay);
  PlatformWindow::RemoveEventListener(s.listener);
  PlatformWindow::RemoveCloseHook(s.closeHook);
  s.overlay = s.listener = s.closeHook = 0;
  s.covered.clear();
  s.captured = s.pointerDown = s.fingerDriving = false;
  // GPU objects first, while the context is still current (the window closes after this).
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
}

#else

bool Up() { return false; }
void Down() {}

#endif

}  // namespace

int ImGuiLayer::Add(Draw draw) {
  if (!PlatformWindow::Open() || !Graphics::Available()) return 0;
  LayerState& s = L();
  int id = s.next++;
  s.tools.emplace_back(id, std::move(draw));
  if (!Up()) {
    s.tools.pop_back();
    return 0;
  }
  return id;
}

void ImGuiLayer::Remove(int id) {
  if (id == 0) return;
  LayerState& s = L();
  std::erase_if(s.tools, [id](const auto& t) { return t.first == id; });
  if (s.tools.empty()) Down();
}

bool ImGuiLayer::Active() { return L().up; }

float ImGuiLayer::Scale() { return L().scale; }

}  // namespace engine
